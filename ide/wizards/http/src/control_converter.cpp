// The numeric control converter: the box and picture markup, the forms
// entry and form call, the expressions, the static variable, the image
// item and the range procedure with its call.
#include <cstdio>
#include <string>

#include "qk_vinst/instrument.h"
#include "qkw_http/control_converter.h"

namespace qkw_http {

namespace {

constexpr const char* kEditBox = "edit_box";
constexpr const char* kCountBox = "count_box";
constexpr const char* kKnob = "knob";
constexpr const char* kTurn = "turn";
constexpr const char* kHorizontalSlider = "horizontal_slider";
constexpr const char* kVerticalSlider = "vertical_slider";
constexpr const char* kMinContent = "min";
constexpr const char* kMinCode = "0";
constexpr const char* kOtherCode = "11";

// The marks are filled from left to right out of the list given to WriteValues, so the values in
// WriteBoxForm must keep this order: left, top, width, height.
constexpr const char* kBoxDiv = "  <DIV STYLE=\"position:absolute; LEFT:@; TOP:@; WIDTH: @; HEIGHT: @\">";
// The submit handler calls RefreshAll one second after the form is sent. GeneratePass writes that
// script function near the end of the main page, so the name has to stay the same in both places.
constexpr const char* kBoxForm =
    "    <FORM onsubmit=\"setTimeout( 'RefreshAll();', 1000 )\" action=\"/nocontent\" method=\"post\">   ";
// The first mark is the tag name itself. With access checks on it holds the login expression,
// whose two texts are 'ac' and 'input', so this one line yields either an input field or an
// element browsers do not treat as a field.
constexpr const char* kBoxInput =
    "      <@ type =\"text\" STYLE=\"position:absolute; TOP: 0; WIDTH: @; HEIGHT: @\" name=\"@\" "
    "value=\"form_get_value_@_\">";
constexpr const char* kBoxInputWithoutHeight =
    "      <@ type =\"text\" STYLE=\"position:absolute; TOP: 0; WIDTH: @\" name=\"@\" value=\"form_get_value_@_\">";
// A printf format, unlike the "@" templates around it. Its arguments are four integers for the
// place and size, three strings (event attribute, number, code) and then the number four times;
// the snprintf call in WritePageHTML must keep that order.
constexpr const char* kKnobFormat =
    "  <DIV STYLE=\"position:absolute; LEFT:%d; TOP:%d; WIDTH: %d; HEIGHT: %d\" %s=\"setControlKnob( this, %s, %s, "
    "get_range_%d_ )\"><img onload=\"loadControl(this)\" ID=\"control_img_%d_\" ALT=\"\" src=\"/instrImg_%d_\" "
    "STYLE=\"osrc:/instrImg_%d_\">";
constexpr DWORD kKnobLineChars = 511;
constexpr const char* kHorizontalLine =
    "  <DIV STYLE=\"position:absolute; LEFT:@; TOP:@; WIDTH: @; HEIGHT: @\" onClick=\"setControlHSlider( this, @, @, "
    "get_range_@_ )\"><img onload=\"loadControl(this)\" ID=\"control_img_@_\" ALT=\"\" src=\"/instrImg_@_\" "
    "STYLE=\"osrc:x\">";
constexpr const char* kVerticalLine =
    "  <DIV STYLE=\"position:absolute; LEFT:@; TOP:@; WIDTH: @; HEIGHT: @\" onClick=\"setControlVSlider( this, @, @, "
    "get_range_@_ )\"><img onload=\"loadControl(this)\" ID=\"control_img_@_\" ALT=\"\" src=\"/instrImg_@_\" "
    "STYLE=\"osrc:x\">";
constexpr const char* kChangeLine =
    "  <DIV STYLE=\"position:absolute; LEFT:@; TOP:@; WIDTH: @; HEIGHT: @\" ondblclick=\"setControlChBox( this, @, @, "
    "get_range_@_ )\"><img ID=\"control_img_@_\" ALT=\"\" src=\"/instrImg_@_\" STYLE=\"osrc:x\">";
constexpr const char* kPictureForm = "    <FORM action=\"/nocontent\" method=\"post\"  ID=\"control_form_ID_@_\">";
constexpr const char* kPictureInput =
    "      <input type =\"hidden\" name=\"formsendvalue@x\" value=\"form_get_value_@_\" ID=\"control_form_input_ID_@_\">";
constexpr const char* kCallInput = "      <input type=\"hidden\" name=\"call_qk\" value=\"formcall@x\">";

constexpr const char* kBoxLoginFormat =
    "  _login_%u_ = %s.AccessAllowed( self.GetClientUID() );  { 'ac', 'input' };";
constexpr const char* kRangeProcedure[] = {
    "procedure GetRange@();",
    "var a : real; b : real;",
    "begin",
    "  @.GetRange( &a, &b );",
    "  self.PutHTML( str( a, 10 ) + ',' + str( b, 10 ) );",
    "end_procedure;",
};
// The left side is the name that the picture markup passes to its script as get_range_@_. For
// number 5 the line reads get_range_5_ = self.GetRange5(); and so needs the procedure written from
// kRangeProcedure.
constexpr const char* kRangeCall = "get_range_@_ = self.GetRange@();";

}  // namespace

// Without a reader the mode is unknown and the answer is false, as in PictureMode. The copy into
// std::string makes the comparisons work on the text and not on pointers.
bool CNumericControlConverter::BoxMode() const {
  if (Reader == nullptr) return false;
  const std::string mode = Reader->Mode;
  return mode == kEditBox || mode == kCountBox;
}

bool CNumericControlConverter::PictureMode() const {
  if (Reader == nullptr) return false;
  const std::string mode = Reader->Mode;
  return mode == kKnob || mode == kTurn || mode == kHorizontalSlider || mode == kVerticalSlider || mode == kChangeBoxMode;
}

// The base call has to come first, because it makes Reader, which both mode tests need, and sets
// the number used in the names below. An instrument in neither mode has therefore used up a number
// although no markup follows.
void CNumericControlConverter::WritePageHTML(CPageWriter* writer, INT refresh) {
  CInstrumentConverter::WritePageHTML(writer, refresh);
  if (!Chosen || Reader == nullptr || (!BoxMode() && !PictureMode())) return;
  CPageWriter& w = *writer;
  WriteNameComment(w);
  INT x, y;
  OwnerPosition(x, y);
  // The control is placed one pixel higher than the sum says: y 40 with OffsetY 10 gives a top of
  // 49. WriteBoxForm repeats the same formula.
  const INT left = x + OffsetX, top = y + OffsetY - 1;
  const INT width = Instrument->Rect.w, height = Instrument->Rect.h;
  const std::string n = NumberText;
  const std::string login = "_login_" + n + "_";
  if (BoxMode()) {
    // The field name, for example formsendvalue5x, is the left side of the entry WriteForms
    // writes, which ties the submitted value to its target. The box branch returns here because
    // WriteBoxForm closes its own form and block.
    WriteBoxForm(w, "formsendvalue" + n + "x", true);
    return;
  }
  {
    // With access checks the attribute name is an expression. For number 5 it is _login_5_, and
    // WriteLoginExpression gives it either onclick or a text ending in nac, so the script call
    // lands in an attribute that reacts to clicks or in one that does not.
    const std::string attribute = AccessChecksEnabled() ? login : "onclick";
    const std::string code = std::string(Reader->Slot(psContent)) == kMinContent ? kMinCode : kOtherCode;
    const std::string mode = Reader->Mode;
    if (mode == kKnob || mode == kTurn) {
      char line[kKnobLineChars + 1] = {};
      const INT number = INT(Number);
      // The size passed here bounds the line to 511 characters and a terminator; a longer one
      // loses its end.
      std::snprintf(line, sizeof line, kKnobFormat, left, top, width, height, attribute.c_str(), NumberText,
                    code.c_str(), number, number, number, number);
      w.WriteLine(kKnobLineChars, line);
    } else {
      // The last choice stands for kChangeBoxMode alone: the box modes have returned, knob and
      // turn took the branch above, and PictureMode let no other mode through.
      const char* templ = mode == kHorizontalSlider ? kHorizontalLine
                          : mode == kVerticalSlider ? kVerticalLine
                                                    : kChangeLine;
      w.WriteValues(templ, {Decimal(left), Decimal(top), Decimal(width), Decimal(height), n, code, n, n, n});
    }
    w.WriteValue(kPictureForm, n);
    w.WriteValue(kPictureInput, n);
  }
  // This and the two end lines serve the picture modes together. They stay in this order because
  // the form was opened inside the block.
  w.WriteValue(kCallInput, n);
  w.WriteLine(kLineHigh, kFormEndLine);
  w.WriteLine(kLineHigh, kDivEndLine);
}

// Works out position and size again, so a caller supplies just the field name and whether the
// input gets a HEIGHT. It writes a complete block, from the opening DIV to its end.
void CNumericControlConverter::WriteBoxForm(CPageWriter& w, const std::string& field, bool withHeight) {
  INT x, y;
  OwnerPosition(x, y);
  const INT left = x + OffsetX, top = y + OffsetY - 1;
  const INT width = Instrument->Rect.w, height = Instrument->Rect.h;
  const std::string n = NumberText;
  const std::string tag = AccessChecksEnabled() ? "_login_" + n + "_" : std::string("input");
  w.WriteValues(kBoxDiv, {Decimal(left), Decimal(top), Decimal(width), Decimal(height)});
  w.WriteLine(kLineHigh, kBoxForm);
  // The two templates differ by one mark, so the lists differ by one value: five with the height,
  // four without it.
  if (withHeight)
    w.WriteValues(kBoxInput, {tag, Decimal(width), Decimal(height), field, n});
  else
    w.WriteValues(kBoxInputWithoutHeight, {tag, Decimal(width), field, n});
  w.WriteValue(kCallInput, n);
  w.WriteLine(kLineHigh, kFormEndLine);
  w.WriteLine(kLineHigh, kDivEndLine);
}

// Writes the expression that WriteBoxForm used as a tag name. Both ask AccessChecksEnabled; were
// they to disagree, the page would name an expression that does not exist.
void CNumericControlConverter::WriteBoxLogin(dv_note::CTextView* view) {
  if (!AccessChecksEnabled()) return;
  char line[kLineChars + 1] = {};
  std::snprintf(line, sizeof line, kBoxLoginFormat, unsigned(Number), InstrumentName());
  AppendLine(view, line);
}

// The variable is declared just when the instrument has no output of its own. WriteForms and
// WriteFormCalls test Output in the same way, and the three must stay in step or an entry would
// refer to an undeclared name.
void CNumericControlConverter::WriteUpdateVariable(dv_note::CTextView* view, const char* type) {
  if (Reader == nullptr || view == nullptr || Reader->Output[0] != '\0') return;
  AppendLine(view, std::string("UpdateInstrument_") + NumberText + " : " + type + ";");
}

void CNumericControlConverter::WriteForms(dv_note::CTextView* view) {
  if (Reader == nullptr || view == nullptr) return;
  // For number 5 the submitted value goes to the output when there is one, otherwise to
  // UpdateInstrument_5.
  const std::string target =
      Reader->Output[0] != '\0' ? std::string(Reader->Output) : std::string("UpdateInstrument_") + NumberText;
  AppendLine(view, std::string("formsendvalue") + NumberText + "x = " + target + ";");
}

void CNumericControlConverter::WriteFormCalls(dv_note::CTextView* view) {
  if (Reader == nullptr || view == nullptr) return;
  // With an output the form entry has already stored the value there and the instrument is told to
  // update. Without one the value waits in the variable and is handed over through SetValue.
  const std::string call = Reader->Output[0] != '\0'
                               ? std::string(".Update();")
                               : std::string(".SetValue( UpdateInstrument_") + NumberText + " );";
  AppendLine(view, std::string("item id='formcall") + NumberText + "x'; call = " + InstrumentName() + call + "end_item;");
}

// Both login variants define the same name, _login_N_, with different texts, so exactly one may be
// written: the tag variant for boxes, the attribute variant otherwise.
void CNumericControlConverter::WriteExpressions(dv_note::CTextView* view) {
  if (Reader == nullptr) return;
  CInstrumentConverter::WriteExpressions(view);
  if (!BoxMode()) {
    WriteLoginExpression(view);
    return;
  }
  WriteBoxLogin(view);
}

void CNumericControlConverter::WriteStatic(dv_note::CTextView* view) { WriteUpdateVariable(view, "real"); }

// The base entry serves the image at /instrImg_N_, which the picture markup asks for and the box
// markup does not.
void CNumericControlConverter::WriteInstruments(dv_note::CTextView* view) {
  if (Reader == nullptr || view == nullptr || !PictureMode()) return;
  CInstrumentConverter::WriteInstruments(view);
}

void CNumericControlConverter::WriteProcedures(dv_note::CTextView* view) {
  if (Reader == nullptr || !PictureMode()) return;
  for (std::size_t i = 0; i < std::size(kRangeProcedure); ++i) {
    // Each template line has at most one mark, so the address of this single pointer serves as a
    // list of one value.
    const char* value = i == 0 ? NumberText : InstrumentName();
    WriteTemplateToView(view, kLineHigh, kRangeProcedure[i], &value, 1);
  }
}

void CNumericControlConverter::WriteCalls(dv_note::CTextView* view) {
  if (Reader == nullptr || !PictureMode()) return;
  const char* values[] = {NumberText, NumberText};
  WriteTemplateToView(view, kLineHigh, kRangeCall, values, 2);
}

}  // namespace qkw_http
