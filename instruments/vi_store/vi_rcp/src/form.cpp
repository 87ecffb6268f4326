// The recipe's form and its conversions (vi_rcp/recipe.h): the layout of
// labels and controls over the optional pane in a scroller, the four
// conversions between controls, item values and the field texts of the
// current record, the number boxes' limits, and the user's short date
// format the date items are shown in.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "qk_ardt/ardt.h"
#include "qk_expr/convert.h"
#include "qk_net/value.h"
#include "qk_serv/param_file.h"
#include "rtbase/convert.h"
#include "rtbase/str.h"
#include "qk_comp/compiler.h"
#include "vi_rcp/recipe.h"
#include "views/vdata.h"
#include "views/vgr.h"
#include "views/vscreen.h"
#include "w32/locale.h"

namespace vi_rcp {

namespace {

// The layout's starting points and steps.
constexpr INT kLabelStartX = 10, kLabelStartY = 8, kControlStartY = 5, kStep = 5;
constexpr INT kColumnGap = 20, kExtentMargin = 10, kDefaultControlWidth = 100, kCheckSide = 20;
constexpr INT kScrollStep = 8;
// The edit field's frame and margin around a line of text.
constexpr INT kFieldMargin = 2;
constexpr std::uint32_t kImageCommand = 571;
constexpr char kImageId[] = ".IMG";
constexpr DWORD kPaneErrorHigh = 31;

vgr::HFONT FontOf(const vgr::TGContext& gc) { return gc.Font != nullptr ? gc.Font : vgr::DefaultFont(); }

// Strips spaces only, at both ends; a text of nothing but spaces becomes empty.
std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A value of another type reads as an empty text; it is not converted.
std::string StringOf(const qk_def::TValue& v) {
  if (v.Type != qk_def::vtString) return "";
  char text[kValueHigh + 1] = "";
  (void)qk_def::GetValueString(v, kValueHigh, text);
  return text;
}

void SetString(qk_def::TValue& v, const std::string& text) {
  // The old content is released before the new text is set. The length passed is the index of the
  // last character, so an empty text passes 0 instead of wrapping around.
  qk_def::DoneValue(&v);
  qk_def::SetValueString(&v, text.empty() ? 0 : DWORD(text.size() - 1), text.c_str());
}

// A number stored into a value of a numeric type: through a 64-bit
// integer clamped to its range for the integer types, then cut to the
// width.
void StoreNumber(qk_def::TValue& v, double x) {
  const DWORD type = v.Type;
  std::int64_t whole = 0;
  if (!std::isnan(x)) {
    const double t = std::trunc(x);
    // Converting a double outside the 64-bit range to an integer is undefined, so both ends are
    // tested first. The maximum rounds up to 2^63 as a double, which is why the test is >= and not
    // >. NaN never gets here and leaves 0.
    whole = t <= double(std::numeric_limits<std::int64_t>::min())   ? std::numeric_limits<std::int64_t>::min()
            : t >= double(std::numeric_limits<std::int64_t>::max()) ? std::numeric_limits<std::int64_t>::max()
                                                                     : std::int64_t(t);
  }
  switch (type) {
    case qk_def::vtCard8: qk_def::SetValueCard8(&v, std::uint8_t(whole)); break;
    case qk_def::vtCard16: qk_def::SetValueCard16(&v, std::uint16_t(whole)); break;
    case qk_def::vtCard32: qk_def::SetValueCard32(&v, std::uint32_t(whole)); break;
    case qk_def::vtInt8: qk_def::SetValueInt8(&v, std::int8_t(whole)); break;
    case qk_def::vtInt16: qk_def::SetValueInt16(&v, std::int16_t(whole)); break;
    case qk_def::vtInt32: qk_def::SetValueInt32(&v, std::int32_t(whole)); break;
    // Clamped first because a double beyond the range of float has no defined conversion.
    case qk_def::vtReal: qk_def::SetValueReal(&v, float(std::clamp(x, -double(FLT_MAX), double(FLT_MAX)))); break;
    default: qk_def::SetValueLongReal(&v, x); break;
  }
}

std::string FixedText(double x, DWORD places) {
  // A zero byte past the room: a number cut to it stays terminated.
  char text[kDateHigh + 2] = {};
  bool ok = true;
  rtbase::FixLngRealToStr(INT(places), x, kDateHigh, text, ok);
  return text;
}

// A date number yyyymmdd as the user sees it.
std::string LocalOfNumber(double x) {
  const std::string digits = FixedText(x, 0);
  char local[kDateHigh + 1] = "";
  DateToLocal(kDateHigh, digits.c_str(), local);
  return local;
}

// The user's date text as the number yyyymmdd (0 for no valid date).
double NumberOfLocal(const std::string& text) {
  DWORD day = 0, month = 0, year = 0;
  ParseLocalDate(DWORD(text.size()), text.c_str(), day, month, year);
  if (!qk_ardt::ValidDate(INT(day), INT(month), INT(year))) return 0.0;
  return double(year) * 10000 + double(month) * 100 + double(day);
}

}  // namespace

// --- Building the form -------------------------------------------------------------------------

namespace {

// A check button standing alone on the form: its raised frame is drawn
// also while it is up.
class CRecipeCheckBox : public vtool::CToolCheckBox {
 public:
  void PaintView() override {
    vtool::CToolCheckBox::PaintView();
    // Drawn over the base class's painting, and only while the button is neither checked nor
    // pressed; in those states the base's look stands alone.
    if (!Checked() && !IsPressed()) {
      UseContext(vcont::gckToolButton);
      vgr::BorderFrame(0, 0, Rect.w, Rect.h, 1, 0);
    }
  }
};

}  // namespace

// Takes down all that BuildForm creates, from the inside out: controls and labels, then the pane,
// then the form view, and the scroller holding it last. The null tests let it run before any form
// was built.
void CRecipe::DisposeForm() {
  if (scroller != nullptr) scroller->Done();
  for (vlist::CListElem* e = items.first; e != nullptr; e = e->next) {
    auto* item = static_cast<CRecipeItem*>(e);
    EndView(item->control);
    EndView(item->label);
  }
  if (paneView != nullptr) vdata::DoneDataView(paneView);
  paneView = nullptr;
  EndView(formView);
  EndView(scroller);
}

void CRecipe::BuildForm() {
  // Makes a rebuild possible: the old views go before the items are given new ones.
  DisposeForm();
  const view::TRect area{0, 0, Rect.w, Rect.h};
  // Scroller and form view start at the recipe's own size; their real extent is known only after
  // items and pane are placed, and is set at the end.
  scroller = new view::CScroller;
  scroller->PGContext = &formGC;
  scroller->Init(area, Rect.w, Rect.h, kScrollStep, kScrollStep);
  scroller->TrackMode = true;
  Register(scroller);
  formView = new view::CDBNodeView;
  formView->Init(area);
  formView->PGContext = &formGC;
  scroller->SetContent(formView);

  const vgr::HFONT font = FontOf(formGC);
  INT column = 0;
  for (vlist::CListElem* e = items.first; e != nullptr; e = e->next)
    column = std::max(column, vgr::GetTextW(font, kLabelHigh, static_cast<CRecipeItem*>(e)->labelText));
  // All controls share one column to the right of the widest label. If that label is 80 wide, the
  // labels run from x = 10 to 90 and the controls start at x = 100.
  column += kColumnGap;
  INT labelX = kLabelStartX, labelY = kLabelStartY, controlX = column, controlY = kControlStartY;
  INT lastHeight = 0, extentW = 0, extentH = 0;
  // One line of text, with the field frame and the margin counted above and below.
  const INT lineHeight = vgr::GetTextD(FontOf(editGC)) + 2 * (vcore::HeightOfFieldFrame + kFieldMargin);
  const bool running = CompiledForRun();
  // Collects the right and bottom edges of everything placed, which become the scrolled area.
  const auto grow = [&](const view::TRect& r) {
    extentW = std::max(extentW, r.x + r.w);
    extentH = std::max(extentH, r.y + r.h);
  };
  for (vlist::CListElem* e = items.first; e != nullptr; e = e->next) {
    auto* item = static_cast<CRecipeItem*>(e);
    if (item->labelText[0] != '\0') {
      // A label position of 0,0 means "place it automatically", below the previous item.
      // lastHeight is still the height of the previous control here, as it changes only once this
      // item's control is in place.
      view::TRect r = item->labelPos.x != 0 || item->labelPos.y != 0
                          ? view::TRect{item->labelPos.x, item->labelPos.y, 0, 0}
                          : view::TRect{labelX, labelY + lastHeight + kStep, 0, 0};
      // An explicit position moves the running one too, so automatic labels after it continue from
      // there. The controls do the same with controlX and controlY.
      labelX = r.x, labelY = r.y;
      r.w = vgr::GetTextW(font, kLabelHigh, item->labelText);
      r.h = vgr::GetTextD(font);
      auto* label = new vcont::CStaticText;
      label->PGContext = &formGC;
      label->Init(r, item->labelText);
      // Without a running program, labels and controls alike lose all their option bits,
      // ofSelectable among them.
      if (!running) label->Options = 0;
      formView->Register(label);
      item->label = label;
      grow(label->Rect);
    }
    const view::TRect& p = item->position;
    // Automatic only if the position is 0,0 and a side of the size is missing; 0,0 with a full
    // size is taken literally. The first automatic control lands at y = 5 + 0 + 5 = 10, and if it
    // is 20 high the next at 10 + 20 + 5 = 35.
    view::TRect r = p.x == 0 && p.y == 0 && (p.w <= 0 || p.h <= 0)
                        ? view::TRect{controlX, controlY + lastHeight + kStep, 0, 0}
                        : p;
    controlX = r.x, controlY = r.y;
    view::CView* control = nullptr;
    // The class created for a type is a contract: FormToValues and ValuesToForm cast item->control
    // by the same type without checking. A change here needs the same change there.
    switch (item->type) {
      case itNumeric: {
        auto* box = new CRecipeNumberBox;
        box->SetContexts(&editGC, &selectGC);
        if (r.w == 0) r.w = kDefaultControlWidth;
        if (r.h <= 0) r.h = lineHeight;
        box->Init(r, item->decPlaces);
        // The limits combine field length, value type and configured range, see MinValue and
        // MaxValue.
        box->SetRange(0, 1.0, item->MinValue(), item->MaxValue(), false);
        if (item->protect) box->SetOptions(0);
        control = box;
        break;
      }
      case itLogical: {
        auto* box = new CRecipeCheckBox;
        // If either side is missing, both are replaced, so the button stays square.
        if (r.w <= 0 || r.h <= 0) r.w = r.h = kCheckSide;
        box->Init(r, nullptr, nullptr, "", 0, "");
        control = box;
        break;
      }
      // Character and date items both end up here; a date is edited as plain text and interpreted
      // only when the values are read back.
      default: {
        auto* box = new CRecipeEditBox;
        box->SetContexts(&editGC, &selectGC);
        if (r.w == 0) r.w = kDefaultControlWidth;
        if (r.h <= 0) r.h = lineHeight;
        box->Init(r, kValueHigh, "");
        box->FieldKind = vcont::gckField;
        control = box;
        break;
      }
    }
    // Protection takes the control out of selection; a check button is disabled as well.
    if (item->protect) {
      control->Options &= ~view::ofSelectable;
      if (item->type == itLogical) control->SetDisable(true);
    }
    if (!running) control->Options = 0;
    formView->Register(control);
    item->control = control;
    // Taken from the control as built, so default sizes count in the next item's automatic
    // position.
    lastHeight = control->Rect.h;
    grow(control->Rect);
  }
  // The margin belongs to the items; with none, the extent is left to the pane alone.
  if (!items.IsEmpty()) extentW += kExtentMargin, extentH += kExtentMargin;

  if (paneFile[0] != '\0' && vdata::DataViewBase != nullptr) {
    char path[kValueHigh + 1] = "";
    qk_serv::CParamFile files;
    // If no full path can be made, the file name is used as configured.
    if (!files.GetFullPath(PRed, kFileHigh, paneFile, kValueHigh, path))
      rtbase::StrAssign(kValueHigh, path, kFileHigh, paneFile);
    path[kValueHigh] = '\0';
    vdata::CDataView* pane = nullptr;
    if (dataViewId[0] != '\0') {
      vdata::TStr3_ id{};
      // The id may be configured with or without its leading dot. "IMG" is copied behind the dot
      // already set, ".IMG" from index 0, and both give the same id.
      const bool dotted = dataViewId[0] == '.';
      id[0] = '.';
      for (std::size_t i = dotted ? 0 : 1, from = 0; i < id.size(); ++i, ++from) id[i] = dataViewId[from];
      pane = vdata::DataViewBase->InitDataView(id);
      char error[kPaneErrorHigh + 1] = "";
      if (pane != nullptr) (void)pane->Open(DWORD(std::strlen(path)) - 1, path, kPaneErrorHigh, error);
    } else {
      // Without a configured id the view is chosen from the file itself.
      pane = vdata::DataViewBase->InitDataViewFile(DWORD(std::strlen(path)) - 1, path);
    }
    if (pane != nullptr && pane->DataEmpty()) vdata::DoneDataView(pane);
    if (pane != nullptr) {
      formView->RegisterFirst(pane);
      formView->MoveToLast(pane);
      // The id is asked of the pane, not taken from the configuration, because a pane chosen by
      // file has no configured id.
      const vdata::TStr3_ id = pane->GetDataId();
      if (std::memcmp(id.data(), kImageId, id.size()) == 0) {
        vcore::TEvent command;
        command.Kind = vcore::evBroadcast;
        command.Code = kImageCommand;
        pane->ReceiveEvent(&command);
      }
      // Shown at its own size: a picture larger than the form widens the
      // scrolled area to the whole picture.
      std::int32_t pictureW = 0, pictureH = 0;
      pane->GetOriginalSize(pictureW, pictureH);
      // Each side is the largest of the items' extent, the form and the picture. With items to 300
      // x 200, a form of 400 x 250 and a picture of 800 x 100 the pane becomes 800 x 250, and grow
      // then widens the scrolled area to match.
      pane->NewRect({0, 0, std::max({extentW, Rect.w, INT(pictureW)}), std::max({extentH, Rect.h, INT(pictureH)})});
      pane->Options = 0;
      grow(pane->Rect);
      paneView = pane;
    }
  }

  formView->NewRect({0, 0, extentW, extentH});
  // Second Init of the same scroller, at the same place but now with the final extent as the area
  // to scroll over.
  scroller->Init(scroller->Rect, extentW, extentH, kScrollStep, kScrollStep);
  NewRect(Rect);
}

// --- Conversions -------------------------------------------------------------------------------

void CRecipe::FormToValues() {
  for (vlist::CListElem* e = items.first; e != nullptr; e = e->next) {
    auto* item = static_cast<CRecipeItem*>(e);
    if (item->control == nullptr) continue;
    switch (item->type) {
      case itCharacter:
        SetString(item->value, Trimmed(static_cast<CRecipeEditBox*>(item->control)->Text()));
        break;
      // StoreNumber keeps the value's type, so that type must already be there, as RecordToValues
      // and ClearValues set it.
      case itNumeric: StoreNumber(item->value, static_cast<CRecipeNumberBox*>(item->control)->GetValue()); break;
      case itLogical:
        qk_def::DoneValue(&item->value);
        qk_def::SetValueBoolean(&item->value, static_cast<vtool::CToolButton*>(item->control)->Checked());
        break;
      case itDate: {
        const std::string text = Trimmed(static_cast<CRecipeEditBox*>(item->control)->Text());
        // A date held as a string keeps the text as typed and is checked only on its way to the
        // record. A date held as a number is converted now, and an invalid one becomes 0.
        if (item->value.Type == qk_def::vtString) SetString(item->value, text);
        else StoreNumber(item->value, NumberOfLocal(text));
        break;
      }
      default: break;
    }
  }
}

void CRecipe::ValuesToForm() {
  for (vlist::CListElem* e = items.first; e != nullptr; e = e->next) {
    auto* item = static_cast<CRecipeItem*>(e);
    if (item->control == nullptr) continue;
    switch (item->type) {
      case itCharacter: static_cast<CRecipeEditBox*>(item->control)->SetText(StringOf(item->value).c_str()); break;
      case itNumeric:
        static_cast<CRecipeNumberBox*>(item->control)->SetValue(qk_def::ValueToLongReal(item->value, 0));
        break;
      case itLogical: {
        auto* box = static_cast<vtool::CToolButton*>(item->control);
        // A value that isn't boolean shows as unchecked.
        box->SetChecked(item->value.Type == qk_def::vtBoolean && item->value.Boolean != 0);
        box->InvalidateView();
        break;
      }
      case itDate: {
        const std::string text = item->value.Type == qk_def::vtString
                                     ? StringOf(item->value)
                                     : LocalOfNumber(qk_def::ValueToLongReal(item->value, 0));
        static_cast<CRecipeEditBox*>(item->control)->SetText(text.c_str());
        break;
      }
      default: break;
    }
  }
}

// Turns the current record's field texts into values. With an empty table or no record pointer it
// returns early and the values keep their old content.
void CRecipe::RecordToValues() {
  if (table.GetRecordCount() == 0) return;
  const std::uint8_t* record = table.GetRecordPtr(table.GetRecordNumber());
  if (record == nullptr) return;
  for (vlist::CListElem* e = items.first; e != nullptr; e = e->next) {
    auto* item = static_cast<CRecipeItem*>(e);
    if (item->field == nullptr) continue;
    char buffer[kValueHigh + 1] = {};
    // Fields are copied out by offset and length. The buffer starts zeroed and has one byte more
    // than the copy can fill, so the text is always terminated, even when a field fills its whole
    // length.
    std::memcpy(buffer, record + item->field->Offset, std::min<DWORD>(item->field->Length, kValueHigh));
    switch (item->type) {
      case itCharacter: SetString(item->value, buffer); break;
      case itNumeric: {
        const std::string text = Trimmed(buffer);
        qk_def::DoneValue(&item->value);
        // The type is set anew before parsing, since both the switch below and StoreNumber go by
        // it.
        qk_expr::SetValueType(&item->value, ValueTypeOf(*item), 0, nullptr);
        bool ok = true;
        const DWORD high = text.empty() ? 0 : DWORD(text.size() - 1);
        switch (item->value.Type) {
          case qk_def::vtCard8:
          case qk_def::vtCard16:
          case qk_def::vtCard32: {
            // An empty or unreadable number becomes 0, here and in the two branches below.
            const DWORD x = text.empty() ? 0 : rtbase::StrToCard(high, text.c_str(), 10, ok);
            StoreNumber(item->value, ok ? double(x) : 0.0);
            break;
          }
          case qk_def::vtInt8:
          case qk_def::vtInt16:
          case qk_def::vtInt32: {
            const qk::LONG x = text.empty() ? 0 : rtbase::StrToInt(high, text.c_str(), 10, ok);
            StoreNumber(item->value, ok ? double(x) : 0.0);
            break;
          }
          default: {
            const double x = text.empty() ? 0.0 : rtbase::StrToReal(high, text.c_str(), ok);
            StoreNumber(item->value, ok ? x : 0.0);
            break;
          }
        }
        break;
      }
      case itLogical:
        qk_def::DoneValue(&item->value);
        // Only the first character counts, and T or Y in either case means true. strchr also finds
        // the terminator of its set, so without the second test an empty field would read as true.
        qk_def::SetValueBoolean(&item->value, std::strchr("TtYy", buffer[0]) != nullptr && buffer[0] != '\0');
        break;
      case itDate:
        if (item->value.Type == qk_def::vtString) {
          char local[kDateHigh + 1] = "";
          // The field's "yyyymmdd" goes to the user's format, and a text that is no date gives an
          // empty string. The numeric branch keeps yyyymmdd as a plain number, which ValuesToForm
          // formats later.
          DateToLocal(kDateHigh, buffer, local);
          SetString(item->value, local);
        } else {
          const std::string text = Trimmed(buffer);
          bool ok = true;
          const double x = text.empty() ? 0.0 : rtbase::StrToReal(DWORD(text.size() - 1), text.c_str(), ok);
          StoreNumber(item->value, ok ? x : 0.0);
        }
        break;
      default: break;
    }
  }
}

// The reverse of RecordToValues, writing every item that has a field into the current record.
// Record number 0 means there is no current record, and nothing is written.
void CRecipe::ValuesToRecord() {
  const DWORD record = table.GetRecordNumber();
  if (record == 0) return;
  for (vlist::CListElem* e = items.first; e != nullptr; e = e->next) {
    auto* item = static_cast<CRecipeItem*>(e);
    if (item->field == nullptr) continue;
    // Stays empty if no branch below fills it, and the field is then written with an empty text.
    char text[kValueHigh + 1] = "";
    bool ok = true;
    const qk_def::TValue& v = item->value;
    switch (item->type) {
      case itCharacter:
        rtbase::StrAssign(kValueHigh, text, kValueHigh, StringOf(v).c_str());
        text[kValueHigh] = '\0';
        break;
      case itNumeric:
        // Unsigned types get a conversion of their own because values above 2147483647 don't fit
        // the signed one. Anything else is written with the item's decimals: 12.5 with 2 places
        // gives "12.50".
        switch (v.Type) {
          case qk_def::vtCard8:
          case qk_def::vtCard16:
          case qk_def::vtCard32: rtbase::CardToStr(qk_def::ValueToCard32(v, 0), kValueHigh, text, 10, ok); break;
          case qk_def::vtInt8:
          case qk_def::vtInt16:
          case qk_def::vtInt32: rtbase::IntToStr(qk_def::ValueToInt32(v, 0), kValueHigh, text, 10, ok); break;
          default: rtbase::FixLngRealToStr(INT(item->decPlaces), qk_def::ValueToLongReal(v, 0), kValueHigh, text, ok);
        }
        break;
      case itLogical: text[0] = v.Type == qk_def::vtBoolean && v.Boolean != 0 ? 'T' : 'F', text[1] = '\0'; break;
      case itDate:
        // The user's text is checked here; an invalid date leaves the text empty, so the field is
        // written empty.
        if (v.Type == qk_def::vtString) LocalToDate(kValueHigh, StringOf(v).c_str(), text);
        else if (qk_def::IsNumericType(v.Type))
          rtbase::FixLngRealToStr(0, qk_def::ValueToLongReal(v, 0), kValueHigh, text, ok);
        break;
      default: break;
    }
    (void)table.SetFieldValueOf(record, item->field, kValueHigh, text);
  }
}

// Resets the values alone. Controls and record keep their content until ValuesToForm or
// ValuesToRecord passes the cleared values on.
void CRecipe::ClearValues() {
  for (vlist::CListElem* e = items.first; e != nullptr; e = e->next) {
    auto* item = static_cast<CRecipeItem*>(e);
    switch (item->type) {
      case itCharacter: SetString(item->value, ""); break;
      case itNumeric:
        qk_def::DoneValue(&item->value);
        // Sets the item's proper numeric type before the zero is stored, so later StoreNumber
        // calls find it.
        qk_expr::SetValueType(&item->value, ValueTypeOf(*item), 0, nullptr);
        StoreNumber(item->value, 0.0);
        break;
      case itLogical:
        qk_def::DoneValue(&item->value);
        qk_def::SetValueBoolean(&item->value, 0);
        break;
      case itDate:
        // A date keeps the kind it has, string or number, because the other conversions choose
        // their path by it.
        if (item->value.Type == qk_def::vtString) SetString(item->value, "");
        else StoreNumber(item->value, 0.0);
        break;
      default: break;
    }
  }
}

}  // namespace vi_rcp
