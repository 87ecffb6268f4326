// The grid dialog: the grid shown or not, as dots or lines, snapped to,
// its step in the display unit and its colour and line kind.
#include "dv_sketch/draw_db_dialogs.h"

#include "qk/cp1250.h"

namespace draw_db {

namespace {

const char* const _GridTitle = "Nastavení mřížky"_cz;
const char* const _GridFrame = "Parametry";
const char* const _GridLines = "Čáry"_cz;
const char* const _GridPoints = "Body";
const char* const _GridSnap = "Zarovnávat"_cz;
const char* const _GridShown = "Zobrazit";
const char* const _GridLineKind = "druh";
const char* const _GridStep = "Krok";
const char* const _GridColour = "Barva";

}  // namespace

// The pointers are kept and written through only in Apply, so what they point to must stay valid
// until then. Editing works on Record, a copy of the attributes: a dialog closed without Apply
// leaves the caller's values as they were.
void CGridDialog::Init(const vcore::TRect& rect, sk_cnst::TAttributes* attributes, std::uint8_t* kind,
                       std::uint8_t* snap, std::uint8_t* shown, std::uint8_t unit, double* step) {
  attributes_ = attributes;
  kind_ = kind;
  snap_ = snap;
  shown_ = shown;
  step_ = step;
  Record = *attributes;
  Open(rect, 390, 240, _GridTitle, kGridIcon);
  Frame(10, 10, 280, 220, _GridFrame);
  // The two radio buttons are the body's only ones: one choice.
  Lines = Toggle<vcont::CRadioButton>(170, 30, _GridLines, *kind == 0, 0);
  Points = Toggle<vcont::CRadioButton>(170, 50, _GridPoints, *kind != 0, 0);
  Snap = Toggle<vcont::CCheckBox>(20, 55, _GridSnap, *snap != 0, 1);
  LineKinds = Make<vcont::CListBox>();
  LineKinds->Init(vcore::TRect{170, 90, 95, 77});
  LineKinds->Receiver = this;
  FillLineKinds(LineKinds, Record.LineKind);
  Label(170, 75, 0, 0, _GridLineKind, LineKinds, 0);
  Body.Register(LineKinds);
  Step = UnitBox(70, 90, 75);
  const TUnitRow& u = UnitRow(unit);
  // The step goes in as it is, in the display unit, with no conversion from stored units. The low
  // bound of 0 lets the user enter a zero step, which Apply takes as no grid.
  Step->SetValues(*step, u.Step, 0, u.Limit, 0);
  Step->SetDecimals(static_cast<std::int32_t>(u.Decimals));
  Label(25, 93, 0, 0, _GridStep, Step, 1);
  Body.Register(Step);
  Shown = Toggle<vcont::CCheckBox>(20, 30, _GridShown, *shown != 0, 0);
  Sample = Make<CSampleView>();
  Sample->Init(vcore::TRect{42, 117, 90, 40});
  Sample->GridMode = 1;
  // A kind other than 0 counts as points, as for the radio buttons above. Apply writes back only 0
  // or 1, so a kind of 2 would return as 1.
  Sample->GridPoints = *kind != 0 ? 1 : 0;
  Sample->SetAttributes(Record);
  Body.Register(Sample);
  Colours = Make<vcolor::CColorBoxWin>();
  Colours->Init(vcore::TRect{22, 180, 0, 0}, 1);
  Colours->Receiver = this;
  Colours->SetColorSelect(Record.InkColor);
  // The hot key lies past the text: no letter is marked.
  Label(22, 163, 0, 0, _GridColour, Colours, 5);
  Body.Register(Colours);
  Buttons(300, 25, 300, 60);
  Shown->Select();
}

// The branches change only Record and the sample. No branch stops the event, so the base class
// sees it in every case.
void CGridDialog::ReceiveEvent(vcore::TEvent* event) {
  if (event != nullptr && (event->Kind & vcore::evAnyCommand)) {
    if (event->Code == vcont::ncRadioChanged && (event->Data == Points || event->Data == Lines)) {
      Sample->SetGridPoints(event->Data == Points ? 1 : 0);
    } else if (event->Code == vcont::ncSelectionMoved && event->Data == LineKinds) {
      Record.LineKind = SelectedLineKind(LineKinds, Record.LineKind);
      Sample->SetAttributes(Record);
    } else if (event->Code == vcont::ncColorChosen && event->Data == Colours) {
      const vgr::TColor c = Colours->GetSelColor();
      // With no colour selected the ink keeps its last value.
      if (c != vcolor::CColorBoxWin::kNoColor) Record.InkColor = c;
      Sample->SetAttributes(Record);
    }
  }
  CDocumentDialog::ReceiveEvent(event);
}

void CGridDialog::Apply() {
  Step->UpdateText();
  // A zero step turns snapping and showing off, even with both boxes ticked: step 0 stores snap 0
  // and shown 0.
  const bool some = Step->value != 0.0;
  *kind_ = Points->Checked() ? 1 : 0;
  *snap_ = some && Snap->Checked() ? 1 : 0;
  *shown_ = some && Shown->Checked() ? 1 : 0;
  *step_ = Step->value;
  *attributes_ = Record;
}

}  // namespace draw_db
