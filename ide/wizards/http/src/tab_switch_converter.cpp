// The tab switch converter: the frame, interior and tab lines of the three
// layouts with their border colour pairs, and the colour expressions.
#include <cstdio>
#include <string>
#include <vector>

#include "qk_vinst/instrument.h"
#include "qkw_http/tab_switch_converter.h"
#include "qkw_http/texts.h"

namespace qkw_http {

namespace {

// Draws a tab switch as HTML boxes whose border colours make the frame and tabs look raised or
// sunken. Mode is reduced to a layout and a frame flag, and the layout then indexes the tables of
// colours and line formats. Colours stand in the markup as names of script variables, built by
// Style, and WriteExpressions defines those variables from the instrument's colours. Titles and
// panels are walked side by side to give each tab the page it opens.
constexpr const char* kRightMode = "right";
constexpr const char* kTopMode = "top";
constexpr const char* kTopNoFrameMode = "top_no_frame";
constexpr const char* kBottomNoFrameMode = "bottom_no_frame";

// The values index kFramed, kInterior, kTab and kTabLines, so a new layout needs a row in each, at
// the same place.
enum TLayout { lyRight, lyTop, lyBottom };

// Colour numbers: 1 background, 2 top shadow, 3 bottom shadow.
constexpr const char* kColorPrefix[] = {"get_color_001_", "get_color_002_", "get_color_003_"};
// Runs parallel to kColorPrefix: entry i of both goes into one colour expression.
constexpr const char* kColorNames[] = {"background", "top_shadow", "bottom_shadow"};

constexpr const char* kRight = "border-right-color";
constexpr const char* kBottom = "border-bottom-color";
constexpr const char* kLeft = "border-left-color";
constexpr const char* kTop = "border-top-color";

// Color is the colour number counted from one; Style subtracts one to reach the prefix.
struct TPair {
  const char* Property;
  int Color;
};
using TPairs = std::vector<TPair>;

// By layout: right, top, bottom.
const TPairs kFramed[] = {
    {{kRight, 1}, {kBottom, 1}, {kLeft, 3}, {kTop, 1}},
    {{kRight, 3}, {kBottom, 3}, {kLeft, 2}, {kTop, 1}},
    {{kRight, 3}, {kBottom, 1}, {kLeft, 2}, {kTop, 2}},
};
// All four borders take the background colour, which hides the frame without removing its borders.
const TPairs kUnframed = {{kRight, 1}, {kBottom, 1}, {kLeft, 1}, {kTop, 1}};
// The right layout has no interior, but its empty row must stay so that the others keep their
// index.
const TPairs kInterior[] = {
    {},
    {{kRight, 1}, {kBottom, 2}, {kLeft, 1}, {kTop, 1}},
    {{kRight, 1}, {kBottom, 1}, {kLeft, 1}, {kTop, 3}},
};
const TPairs kTab[] = {
    {{kRight, 3}, {kBottom, 3}, {kTop, 2}, {kLeft, 3}},
    {{kRight, 3}, {kBottom, 2}, {kLeft, 2}, {kTop, 2}},
    {{kRight, 3}, {kBottom, 3}, {kTop, 3}, {kLeft, 2}},
};

constexpr DWORD kTabLineChars = 2000;
constexpr const char* kPosition = "LEFT:%d; TOP:%d; WIDTH: %d; HEIGHT: %d; ";
constexpr const char* kRightFrame = "  <DIV class=\"clTabSwitchRight\" ID=\"control_form_DIV_ID_%s_\" STYLE=\"%s%s\">";
constexpr const char* kTopFrame = "  <DIV class=\"clTabSwitchTop\" STYLE=\"%s%s\">";
constexpr const char* kBottomFrame = "  <DIV class=\"clTabSwitchBottom\" ID=\"control_form_DIV_ID_%d_\" STYLE=\"%s%s\">";
constexpr const char* kTopInterior =
    "  <DIV class=\"clTabSwitchTopInterior\" ID=\"control_form_DIV_ID_%s_\" STYLE=\"WIDTH: %d; %s\">";
constexpr const char* kBottomInterior =
    "  <DIV class=\"clTabSwitchBottomInterior\" ID=\"control_form_DIV_ID_%s_\" STYLE=\"TOP: %d; WIDTH: %d; %s\">";
// The bottom interior stands this much above the instrument's lower edge.
constexpr INT kBottomTabsHeight = 17;
// Holds the end of the tab's opening tag as well as its text, and becomes the second argument of a
// kTabLines format.
constexpr const char* kClickPage = "onclick=\"setTabSwitch( %d, this )\" >&nbsp;%s&nbsp;";
constexpr const char* kClickNone = "onclick=\"setTabSwitch( null, this )\" >&nbsp;%s&nbsp;";
constexpr const char* kTabLines[] = {
    "    <DIV STYLE=\"%s\" class=\"clTabSwitchElemRight\" %s</DIV>",
    "    <SPAN STYLE=\"%s\" class=\"clTabSwitchElemTop\" %s</SPAN>",
    "    <SPAN STYLE=\"%s\" class=\"clTabSwitchElemBottom\" %s</SPAN>",
};
// Closes the frame alone; the other layouts also have an interior open and need two closing tags.
constexpr const char* kRightEnd = "  </DIV>";
constexpr const char* kOtherEnd = "  </DIV></DIV>";
// For number 7 and an instrument named tabs the first line is get_color_001_7x =
// CreateColor(tabs.GetColor( 'background' ));
constexpr const char* kColorExpression = "%s%dx = CreateColor(%s.GetColor( '%s' ));";

// Text beyond kTabLineChars is cut. The arguments reach snprintf unchecked, so a std::string has
// to be passed as c_str().
template <typename... A>
std::string Format(const char* format, A... args) {
  std::vector<char> b(kTabLineChars + 1, '\0');
  std::snprintf(b.data(), b.size(), format, args...);
  return b.data();
}

// Starts with the background and adds one property per pair. For number 7 the pair {kTop, 3} adds
// border-top-color:get_color_003_7x; to the text.
std::string Style(const TPairs& pairs, INT number) {
  std::string s = Format("%s %s:%s%dx;", "", "background-color", kColorPrefix[0], number);
  for (const TPair& p : pairs)
    s = Format("%s %s:%s%dx;", s.c_str(), p.Property, kColorPrefix[p.Color - 1], number);
  return s;
}

}  // namespace

void CTabSwitchConverter::WritePageHTML(CPageWriter* writer, INT refresh) {
  CInstrumentConverter::WritePageHTML(writer, refresh);
  if (!Chosen || Reader == nullptr) return;
  CPageWriter& w = *writer;
  const std::string mode = Reader->Mode;
  NoFrame = mode == kTopNoFrameMode || mode == kBottomNoFrameMode ? 1 : 0;
  // A mode that is not recognised ends up as the bottom layout, with a frame.
  const TLayout layout = mode == kRightMode ? lyRight : mode == kTopMode || mode == kTopNoFrameMode ? lyTop : lyBottom;
  const INT number = INT(Number);
  const auto line = [&](const std::string& text) { w.WriteLine(kTabLineChars, text.c_str()); };
  WriteNameComment(w);
  INT x, y;
  OwnerPosition(x, y);
  const INT width = Instrument->Rect.w, height = Instrument->Rect.h;
  const std::string position = Format(kPosition, x + OffsetX, y + OffsetY, width, height);
  const std::string frame = Style(NoFrame ? kUnframed : kFramed[layout], number);
  if (layout == lyRight) line(Format(kRightFrame, NumberText, position.c_str(), frame.c_str()));
  else if (layout == lyTop) line(Format(kTopFrame, position.c_str(), frame.c_str()));
  else line(Format(kBottomFrame, number, position.c_str(), frame.c_str()));
  const std::string interior = Style(kInterior[layout], number);
  // The right layout writes no interior, so its tabs stand directly in the frame. For the bottom
  // layout and a height of 100 the interior starts at 83.
  if (layout == lyTop) line(Format(kTopInterior, NumberText, width, interior.c_str()));
  else if (layout == lyBottom)
    line(Format(kBottomInterior, NumberText, height - kBottomTabsHeight, width, interior.c_str()));
  // The tabs need the page document: a tab selects a page among the chosen
  // panels of the wizard that made it.
  if (Page != nullptr && Reader->TitleList != nullptr) {
    const std::string tab = Style(kTab[layout], number);
    // Titles lead the loop and panels follow in step, so the n-th title belongs to the n-th panel.
    // When the panels run out first, the remaining tabs are written with null in place of a page.
    const vlist::CListElem* panel = Reader->PanelList != nullptr ? Reader->PanelList->first : nullptr;
    for (const vlist::CListElem* t = Reader->TitleList->first; t != nullptr; t = t->next) {
      char title[kLineChars + 1] = {};
      // EscapeHTML works in place, so it gets a copy and the title in the reader's list stays as
      // it was.
      CopyText(kListTextHigh, static_cast<const CTextElem*>(t)->Text, kLineHigh, title);
      EscapeHTML(kLineHigh, title);
      INT page = 0;
      // PanelPages is tested before the call because it may not be set. The page number counts
      // only when the call answers true.
      const bool found = panel != nullptr && PanelPages &&
                         PanelPages(static_cast<const CTextElem*>(panel)->Text, page);
      const std::string click = found ? Format(kClickPage, page, title) : Format(kClickNone, title);
      line(Format(kTabLines[layout], tab.c_str(), click.c_str()));
      // Moves on even if the panel had no page. Otherwise one missing panel would shift the pages
      // of all tabs after it.
      if (panel != nullptr) panel = panel->next;
    }
  }
  line(layout == lyRight ? kRightEnd : kOtherEnd);
}

// Defines the three variables that Style names, under the same condition of a chosen instrument
// with a reader as the markup.
void CTabSwitchConverter::WriteExpressions(dv_note::CTextView* view) {
  if (Instrument == nullptr || Reader == nullptr || !Chosen) return;
  for (int i = 0; i < 3; ++i)
    AppendLine(view, Format(kColorExpression, kColorPrefix[i], INT(Number), InstrumentName(), kColorNames[i]));
}

// This and the overrides below write nothing: a tab is switched by the page's script alone,
// without a form or a call.
void CTabSwitchConverter::WriteForms(dv_note::CTextView*) {}
void CTabSwitchConverter::WriteFormCalls(dv_note::CTextView*) {}
void CTabSwitchConverter::WriteStatic(dv_note::CTextView*) {}
void CTabSwitchConverter::WriteInstruments(dv_note::CTextView*) {}
void CTabSwitchConverter::WriteProcedures(dv_note::CTextView*) {}
void CTabSwitchConverter::WriteCalls(dv_note::CTextView*) {}

}  // namespace qkw_http
