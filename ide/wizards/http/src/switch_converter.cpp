// The switch converter: the markup of the image button, the text button
// and the change box, the two form calls and the value expression.
#include <cstdio>
#include <cstring>
#include <string>

#include "qk_serv/run_messages.h"
#include "qk_vinst/instrument.h"
#include "qkw_http/switch_converter.h"
#include "qkw_http/texts.h"
#include "rtbase/str.h"

namespace qkw_http {

namespace {

// Turns a switch into page markup and the script lines that feed it. WritePageHTML picks one of
// three looks by the reader's Mode, and an unknown mode adds nothing to the base's part. The
// markup reads the switch's state from a script variable named form_get_value_, the instrument
// number and an underscore, which WriteExpressions defines, so the two spellings must change
// together. Pictures are converted in the reader's own slots before their names are written, which
// makes the order of steps in the writers matter.
constexpr const char* kIconButton = "icon_button";
constexpr const char* kTextButton = "text_button";
constexpr const char* kSetTrue = "set_true";
constexpr const char* kSetFalse = "set_false";

// Action codes of the two script functions.
enum TIconAction : INT { iaOther = 0, iaTrue = 1, iaFalse = 2 };
// Not interchangeable with TIconAction: true is 1 in both, but false is 0 here and 2 there, and
// the other way round for the remaining case.
enum TTextAction : INT { taFalse = 0, taTrue = 1, taOther = 2 };

constexpr DWORD kSwitchTextHigh = 63;
// The box line of the image button.
constexpr DWORD kBoxLineChars = 511;

// The event attribute's name is itself an argument, so one format serves both the plain click and
// the login variant. The instrument number goes in three times, at the ID, in the call and in the
// status.
constexpr const char* kBoxFormat =
    "  <DIV ID=\"control_form_DIV_ID_%d_\" %s=\"switchChange( %d, this, %d, %s )\" STYLE=\"background-color: silver; "
    "position:absolute; LEFT:%d; TOP:%d; WIDTH: %d; HEIGHT: %d; status: form_get_value_%d_\">";
constexpr const char* kIconForm = "    <FORM ID=\"form_ID_@_\" action=\"/nocontent\" method=\"post\">";
constexpr const char* kIconInput =
    "      <input ID=\"form_input_ID_@_\" type=\"hidden\" name=\"call_qk\" value=\"formcall@false\">";
// The list given to WriteValues has one entry for each @, in the order of the text: here the
// number three times, then left, top and picture. Adding an @ means adding an entry at the call.
constexpr const char* kTrueImage =
    "    <IMG onload=\"switchLoad( @, form_get_value_@_ )\" ID=\"form_input_timg_ID_@_\" STYLE=\"position:absolute; "
    "LEFT: @; TOP: @\" SRC=\"@\">";
constexpr const char* kFalseImage =
    "    <IMG ID=\"form_input_fimg_ID_@_\" STYLE=\"position:absolute; LEFT: @; TOP: @\" SRC=\"@\">";
constexpr const char* kDefaultTrueImage = "sw_on.gif";
constexpr const char* kDefaultFalseImage = "sw_off.gif";
constexpr const char* kDefaultChangeImage = "sw_ch.gif";

constexpr const char* kTextDiv =
    "  <DIV ID=\"control_form_DIV_ID_@_\" STYLE=\"status:0; position:absolute; LEFT:@; TOP:@\">";
constexpr const char* kTextForm =
    "  <FORM onsubmit=\"tswitchChange( @, '@', '@', @ )\" action=\"/nocontent\" method=\"post\">";
constexpr const char* kTextSubmit =
    "    <input ID=\"form_submit_ID_@_\" type=\"submit\" STYLE=\"status: form_get_value_@_; WIDTH: @; HEIGHT: @\">";
constexpr const char* kTextInput = "    <input ID=\"form_input_ID_@_\" type=\"hidden\" name=\"call_qk\">";
constexpr const char* kTextScript =
    "  </FORM><SCRIPT language=JavaScript type=\"text/javascript\"> tswitchLoad( @, form_get_value_@_, '@', '@' ); "
    "</SCRIPT>";
constexpr const char* kDefaultTrueText = "TRUE";
constexpr const char* kDefaultFalseText = "FALSE";

constexpr const char* kChangeDiv =
    "  <DIV ID=\"control_form_DIV_ID_@_\" STYLE=\"position:absolute; LEFT:@; TOP:@; WIDTH: @; HEIGHT: @\">";
constexpr const char* kChangeInput =
    "      <input ID=\"form_input_ID_@_\" type=\"hidden\" name=\"call_qk\" value=\"formcall@\">";
// Ten entries: eight arguments of the handler, then the number for the status and the picture.
constexpr const char* kChangeImage =
    "    <IMG ondblclick=\"cswitchChange( this, @, @, @, @, @, @, @, @ )\" STYLE=\"status:form_get_value_@_\" "
    "SRC=\"@\">";

// The runtime message texts of the value dialog.
constexpr const char* kBasicSection = "vi_basic";
constexpr const char* kCommonSection = "common";
struct TMessage {
  const char* Section;
  const char* Key;
  const char* Default;
};
// WriteChangeBox passes these to the handler by position, so their order is the order of its last
// four arguments.
constexpr TMessage kDialogTexts[] = {
    {kBasicSection, "_OldValue", "Actual value:"},
    {kBasicSection, "_NewValue", "New value:"},
    {kCommonSection, "_OK", "OK"},
    {kCommonSection, "_Cancel", "Cancel"},
};

// The escape functions change a char array in place, so the text is copied into a line buffer,
// which also gives it room to grow.
std::string Escaped(const std::string& text, void (*escape)(DWORD, char*)) {
  char b[kLineChars + 1] = {};
  rtbase::StrAssign(kLineHigh, b, DWORD(text.size()), text.c_str());
  escape(kLineHigh, b);
  return b;
}

// Takes the instrument's own text or, failing that, the default, by way of a buffer of 64
// characters with the closing zero.
std::string SwitchText(const char* value, const char* defaultText) {
  char b[kSwitchTextHigh + 1] = {};
  AppendOrDefault(kSwitchTextHigh, b, value, defaultText);
  return TextOf(kSwitchTextHigh, b);
}

// Converts the picture of the slot in place; the size, or the built-in
// one when the conversion fails.
void ConvertSlot(CPageWriter& w, char* slot, std::int32_t& width, std::int32_t& height) {
  // Set before the test for an empty slot, because the callers centre their default picture by
  // this size.
  width = height = kBuiltInPictureSize;
  if (slot[0] == '\0') return;
  ConvertImageToGif(w.GetLocator(), w.Directory, kSlotHigh, slot, width, height);
}

}  // namespace

void CSwitchConverter::WritePageHTML(CPageWriter* writer, INT refresh) {
  CInstrumentConverter::WritePageHTML(writer, refresh);
  if (!Chosen || Reader == nullptr) return;
  const std::string mode = Reader->Mode;
  if (mode == kIconButton) WriteIconButton(*writer, RefreshText(refresh));
  else if (mode == kTextButton) WriteTextButton(*writer);
  else if (mode == kChangeBoxMode) WriteChangeBox(*writer, RefreshText(refresh));
}

// Writes a box with a hidden form and the pictures of both states. Each picture is centred by its
// own size, as the two may differ.
void CSwitchConverter::WriteIconButton(CPageWriter& w, const std::string& refresh) {
  std::int32_t tw, th, fw, fh;
  // The conversion rewrites the slot, so it has to come before the picture names are read for the
  // SRC texts further down.
  ConvertSlot(w, Reader->Slots[psIpPortOrTrueIcon - 1], tw, th);
  ConvertSlot(w, Reader->Slots[psFalseIcon - 1], fw, fh);
  WriteNameComment(w);
  INT x, y;
  OwnerPosition(x, y);
  const INT width = Instrument->Rect.w, height = Instrument->Rect.h;
  const std::string logic = Reader->Slot(psLogic);
  // A logic text that is neither set_true nor set_false, an empty one included, gives iaOther.
  const INT action = logic == kSetTrue ? iaTrue : logic == kSetFalse ? iaFalse : iaOther;
  // For instrument 7 the handler stands under _login_7_ while access checks are on, and under
  // onclick otherwise.
  const std::string attribute = AccessChecksEnabled() ? "_login_" + Decimal(INT(Number)) + "_" : "onclick";
  char box[kBoxLineChars + 1] = {};
  // The box lies two units inside the instrument on every side, hence + 2 and - 4: an instrument
  // of 100 by 40 gives 96 by 36. A line longer than the buffer is cut and still ends with a zero.
  std::snprintf(box, sizeof box, kBoxFormat, INT(Number), attribute.c_str(), action, INT(Number), refresh.c_str(),
                x + OffsetX + 2, y + OffsetY + 2, width - 4, height - 4, INT(Number));
  w.WriteLine(kBoxLineChars, box);
  w.WriteValue(kIconForm, NumberText);
  w.WriteValue(kIconInput, NumberText);
  w.WriteLine(kLineHigh, kFormEndLine);
  const std::string n = NumberText;
  // Centres a picture inside the reduced box: width 100 and a picture of 32 give 48 - 16 = 32. A
  // picture wider than the box gets a negative offset and sticks out evenly on both sides.
  const auto left = [&](std::int32_t pw) { return Decimal((width - 4) / 2 - pw / 2); };
  const auto top = [&](std::int32_t ph) { return Decimal((height - 4) / 2 - ph / 2); };
  // A name from the slot is escaped for use in the attribute; the built-in name goes in as it
  // stands.
  const std::string trueImage = Reader->Slot(psIpPortOrTrueIcon)[0] != '\0'
                                    ? Escaped(Reader->Slot(psIpPortOrTrueIcon), EscapeFileName)
                                    : kDefaultTrueImage;
  const std::string falseImage =
      Reader->Slot(psFalseIcon)[0] != '\0' ? Escaped(Reader->Slot(psFalseIcon), EscapeFileName) : kDefaultFalseImage;
  w.WriteValues(kTrueImage, {n, n, n, left(tw), top(th), trueImage});
  w.WriteValues(kFalseImage, {n, left(fw), top(fh), falseImage});
  w.WriteLine(kLineHigh, kDivEndLine);
}

void CSwitchConverter::WriteTextButton(CPageWriter& w) {
  const std::string falseText = SwitchText(Reader->Slot(psFalseText), kDefaultFalseText);
  const std::string trueText = SwitchText(Reader->Slot(psTrueText), kDefaultTrueText);
  WriteNameComment(w);
  INT x, y;
  OwnerPosition(x, y);
  const std::string logic = Reader->Slot(psLogic);
  // Uses the codes of the text button's script functions, where an unknown logic is 2 and not 0.
  const INT action = logic == kSetTrue ? taTrue : logic == kSetFalse ? taFalse : taOther;
  const std::string n = NumberText;
  w.WriteValues(kTextDiv, {n, Decimal(x + OffsetX), Decimal(y + OffsetY)});
  // Here the texts are script strings inside an HTML attribute, so they need a different escape
  // from the one in the SCRIPT element below. Both calls take the false text before the true one.
  w.WriteValues(kTextForm,
            {n, Escaped(falseText, EscapeScriptInAttribute), Escaped(trueText, EscapeScriptInAttribute), Decimal(action)});
  w.WriteValues(kTextSubmit, {n, n, Decimal(Instrument->Rect.w), Decimal(Instrument->Rect.h)});
  w.WriteValue(kTextInput, n);
  w.WriteValues(kTextScript, {n, n, Escaped(falseText, EscapeScript), Escaped(trueText, EscapeScript)});
  w.WriteLine(kLineHigh, kDivEndLine);
}

// Writes one picture whose double click calls the value dialog with all its texts as arguments, so
// the page script needs no texts of its own.
void CSwitchConverter::WriteChangeBox(CPageWriter& w, const std::string& refresh) {
  std::int32_t pw, ph;
  // The page shows the true state's picture; the switch's change_icon is
  // its face in the panel, which reaches the page in the panel's picture.
  ConvertSlot(w, Reader->Slots[psIpPortOrTrueIcon - 1], pw, ph);
  WriteNameComment(w);
  INT x, y;
  OwnerPosition(x, y);
  const std::string n = NumberText;
  w.WriteValues(kChangeDiv, {n, Decimal(x + OffsetX), Decimal(y + OffsetY), Decimal(Instrument->Rect.w), Decimal(Instrument->Rect.h)});
  w.WriteValue(kIconForm, n);
  w.WriteValue(kChangeInput, n);
  w.WriteLine(kLineHigh, kFormEndLine);
  // The texts stand in script strings of the ondblclick attribute.
  const auto quoted = [](const std::string& text) {
    // Escaping comes before QuoteText; the other way round it would also work on the quotes that
    // enclose the string.
    char b[kLineChars + 1] = {};
    const std::string e = Escaped(text, EscapeScriptInAttribute);
    rtbase::StrAssign(kLineHigh, b, DWORD(e.size()), e.c_str());
    QuoteText(kLineHigh, b);
    return std::string(b);
  };
  std::string texts[std::size(kDialogTexts)];
  for (std::size_t i = 0; i < std::size(kDialogTexts); ++i) {
    const TMessage& m = kDialogTexts[i];
    // The section is chosen anew for each text because the table spans two of them. Lengths go in
    // as the last index, so _OK is passed as 2, and an empty string in the table would wrap round.
    qk_main::RunMsgScanner.Scanner.SetSection(DWORD(std::strlen(m.Section)) - 1, m.Section);
    texts[i] = quoted(qk_main::RunMsgScanner.GetKeyPMsg(DWORD(std::strlen(m.Key)) - 1, m.Key,
                                                        DWORD(std::strlen(m.Default)) - 1, m.Default));
  }
  const std::string image =
      Reader->Slot(psIpPortOrTrueIcon)[0] != '\0' ? Escaped(Reader->Slot(psIpPortOrTrueIcon), EscapeFileName)
                                                   : kDefaultChangeImage;
  // The number and refresh go in bare, while the texts arrive already quoted, since the format has
  // no quotes round its arguments.
  w.WriteValues(kChangeImage,
            {n, refresh, quoted(SwitchText(Reader->Slot(psTrueText), kDefaultTrueText)),
             quoted(SwitchText(Reader->Slot(psFalseText), kDefaultFalseText)), texts[0], texts[1], texts[2], texts[3],
             n, image});
  w.WriteLine(kLineHigh, kDivEndLine);
}

// Writes one item per state. For number 7 and an instrument named sw the first is item
// id='formcall7_true'; call = sw.SetValue( true );end_item;
void CSwitchConverter::WriteFormCalls(dv_note::CTextView* view) {
  if (Reader == nullptr || view == nullptr) return;
  for (const char* state : {"true", "false"})
    AppendLine(view, std::string("item id='formcall") + NumberText + "_" + state + "'; call = " + InstrumentName() +
                         ".SetValue( " + state + " );end_item; ");
}

void CSwitchConverter::WriteExpressions(dv_note::CTextView* view) {
  if (Reader == nullptr || view == nullptr) return;
  // For number 7 this defines form_get_value_7_, the name that the templates build from
  // form_get_value_@_.
  AppendLine(view, std::string("form_get_value_") + NumberText + "_ = " + InstrumentName() + ".GetValue(); { '0', '1' }; ");
  WriteLoginExpression(view);
}

}  // namespace qkw_http
