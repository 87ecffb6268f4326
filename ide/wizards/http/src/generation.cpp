// The HTTP wizard's generation pass (CHttpWizard::GeneratePass): the page
// files of the web application (the index page, the main page with the
// chosen panels, the tool page with their tree) and the frame of the
// httpd instrument's text, then the text saved beside the pages and
// handed to the environment, which inserts the instrument.
#include <cstring>
#include <string>

#include "dv_note/textview.h"
#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_vinst/instrument.h"
#include "qk_vinst/error_record.h"
#include "qk_wiz/requests.h"
#include "qkw_http/httpd_text.h"
#include "qkw_http/page_writer.h"
#include "qkw_http/texts.h"
#include "qkw_http/wizard.h"
#include "rtbase/file.h"
#include "rtbase/redir.h"
#include "rtbase/str.h"

namespace qkw_http {

namespace {

// The start page in both layouts: a frameset over the main and tool pages when there is a tool
// panel, otherwise the main page itself.
constexpr char kIndexPage[] = "index.htm";
constexpr char kMainPage[] = "main.htm";
constexpr char kToolPage[] = "tool.htm";
constexpr char kLogFile[] = "qkw_http.log";
constexpr DWORD kLogPathHigh = 259;
constexpr DWORD kLogShareMode = rtbase::FILE_SHARE_WRITE_;
// The pixels of one tool page row and of one tree-line column.
constexpr DWORD kToolRowHeight = 17;
constexpr INT kTreeColumn = 17;
// The title bar's room for the close box.
constexpr INT kCloseBoxRoom = 18;
constexpr INT kMillisecondsPerSecond = 1000;
constexpr DWORD kIndentDigits = 5;

const char* const kHttpdLinesBeforeSections[] = {"cache_time = 0;"};

// Takes an unsigned number. Values that may be signed, such as the x position in WriteToolEntry,
// go through std::to_string directly.
std::string Decimal(DWORD value) { return std::to_string(value); }

// A text between apostrophes, each apostrophe in it doubled, as the
// application language reads a string.
std::string QuotedText(const char* text) {
  // it's becomes 'it''s'. The text must not be null, as the loop reads it up to its terminator.
  std::string out = "'";
  for (const char* c = text; *c != '\0'; ++c) {
    out += *c;
    if (*c == '\'') out += '\'';
  }
  return out + "'";
}

// The window title of the instrument when it has one, else its name,
// escaped for HTML.
std::string DisplayTitle(qk_vinst::CInstrument* instrument) {
  char title[kWindowTitleHigh + 1] = {};
  // The name is used when the title is absent, empty, cannot be fetched or comes out empty.
  if (instrument->WinTitle == nullptr || instrument->WinTitle[0] == '\0' ||
      !instrument->GetWinTitle(kWindowTitleHigh, title) || title[0] == '\0')
    rtbase::StrAssign(kWindowTitleHigh, title, DWORD(std::strlen(instrument->Name.Text)), instrument->Name.Text);
  // Escaping works in place and can lengthen the text, so it is done in a separate buffer of
  // kLineChars.
  char escaped[kLineChars + 1] = {};
  CopyText(kWindowTitleHigh, title, kLineChars, escaped);
  EscapeHTML(kLineChars, escaped);
  return escaped;
}

std::string Visibility(const CPageDocument& d) {
  switch (d.ShowMode) {
    case smHide: return "hidden";
    // For page 3 this is win_get_visibility_3_, a name in place of a fixed value. WriteToolEntry
    // uses the same name for the eye image, so the two must stay alike.
    case smAsApplication: return "win_get_visibility_" + Decimal(d.PageNumber) + "_";
    default: return "";
  }
}

bool InWindow(qk_vinst::CInstrument* i) { return (i->StateFlags & qk_vinst::sfInWindow) != 0; }

// The tool panel's page: its writer and the level array of first-child
// flags by depth.
struct TToolPage {
  CPageWriter Writer;
  CByteArray Levels;
  explicit TToolPage(FIOR::CRed2A* red) : Writer(red) {}
};

// Everything one pass writes into.
struct TPass {
  CPageWriter* Main = nullptr;
  // Null when the tool panel is switched off, so it is tested before each use.
  TToolPage* Tool = nullptr;
  dv_note::CTextView* Text = nullptr;
};

void WriteToolHead(CPageWriter& w, const std::string& name, DWORD position, bool defaultColor, vgr::TColor color) {
  const char* const lines[] = {"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">",
                               "<HTML>",
                               "<HEAD>",
                               "",
                               "  <META http-equiv=\"Content-Style-Type\" content=\"text/css\">",
                               "  <TITLE>@</TITLE>",
                               "  <SCRIPT language=JavaScript src=\"toollib.2.3.1.js\" type=\"text/javascript\"></SCRIPT>",
                               "  <LINK href=\"styles.2.3.1.css\" rel=\"STYLESHEET\" type=\"text/css\">",
                               "</HEAD>"};
  // The lines go through WriteValue alike, though just the title has a mark. The name must arrive
  // already escaped, as it is placed straight into the markup.
  for (const char* line : lines)
    w.WriteValue(line, name);
  // Stays empty for the default colour, and the second mark of the BODY line then disappears. The
  // leading space of the other case separates the attribute from onload.
  std::string colour;
  if (!defaultColor) {
    char hex[8] = {};
    CPageWriter::ColorToHex(color, sizeof hex - 1, hex);
    colour = std::string(" BGCOLOR=#") + hex;
  }
  // The remainder reduces the position to 0 or 1: position 3 gives 1.
  w.WriteValues("<BODY onload=\"arrangeTree( @ )\"@><DIV nowrap>", {Decimal(position % 2), colour});
}

std::string Indent(DWORD depth) {
  // Pads with zeros on the left, so depth 3 gives 00003. A longer number would be left as it is.
  std::string s = Decimal(depth);
  while (s.size() < kIndentDigits) s = "0" + s;
  return s;
}

void WriteToolEntry(TToolPage& tool, const CPageDocument& d) {
  CPageWriter& w = tool.Writer;
  const std::string n = Decimal(d.PageNumber);
  // Stores this entry's flag at its own depth before the loop below reads the smaller depths. As
  // the walk writes a parent before its children, those places hold the flags of the entry's
  // ancestors.
  tool.Levels.Set(d.Depth, d.FirstAmongSiblings ? 1 : 0);
  // The walk runs from the last sibling to the first, so the first one is written at the bottom of
  // its group. That is why FirstAmongSiblings fills "last". The top follows from the page number:
  // page 3 lies at 3 * 17 = 51.
  w.WriteValues("<DIV class=\"clToolBox\" STYLE=\"indent: @; last: @; status: @; hide_st: 0; TOP: @;\"></DIV>",
                {Indent(d.Depth), d.FirstAmongSiblings ? "1" : "0", d.HasChosenDescendants ? "0" : "2",
                 Decimal(d.PageNumber * kToolRowHeight)});
  switch (d.ShowMode) {
    case smShow:
      w.WriteValue("<img class=\"clToolEye\" ALT=\"\" onclick=\"windowSH(@,this)\" src=\"eye-on.gif\" STYLE=\"v: \">", n);
      break;
    case smHide:
      w.WriteValue(
          "<img class=\"clToolEye\" ALT=\"\" onclick=\"windowSH(@,this)\" src=\"eye-off.gif\" STYLE=\"v: hidden\">", n);
      break;
    // Whether the panel shows is not known while the page is generated, so the style carries the
    // visibility name and a small script passes it on to loadImgElem with the image's number.
    default:
      w.WriteValue("<img ID=\"ToolEyeImg@\" class=\"clToolEye\" ALT=\"\" onclick=\"windowSH(@,this)\" "
                   "src=\"eye-on.gif\" STYLE=\"v: win_get_visibility_@_\"><SCRIPT language=JavaScript "
                   "type=\"text/javascript\">loadImgElem( @, \"win_get_visibility_@_\" ); </SCRIPT>",
                   n);
      break;
  }
  INT x = 0;
  // Written as level + 1 <= Depth because Depth is unsigned: Depth - 1 would wrap at depth 0 and
  // the loop would run on.
  for (DWORD level = 1; level + 1 <= d.Depth; ++level) {
    if (tool.Levels.Get(level) == 0)
      w.WriteValues("<img class=\"clToolNDot\" ALT=\"\" STYLE=\"left:@px\" src=\"@\">", {std::to_string(x), "d_n_d.gif"});
    else
      x += kTreeColumn;
  }
  // One of four images, chosen by whether the entry has chosen descendants to unfold and whether
  // it is the bottom one of its group.
  if (d.HasChosenDescendants)
    w.WriteValues("<img class=\"clToolDot\" ALT=\"\" STYLE=\"left:@px\" src=\"@\">",
                  {std::to_string(x), d.FirstAmongSiblings ? "d_o_t.gif" : "d_o_m.gif"});
  else
    w.WriteValues("<img class=\"clToolNDot\" ALT=\"\" STYLE=\"left:@px\" src=\"@\">",
                  {std::to_string(x), d.FirstAmongSiblings ? "d_n_t.gif" : "d_n_m.gif"});
  // The last DIV stays open on purpose: entries of the chosen descendants go inside it, and
  // WalkPanels closes it after them.
  w.WriteValues("<SPAN nowrap><u  class=\"clToolText\" STYLE=\"left:@px\" onclick=\"windowUp(@)\">@</u></SPAN>"
                "<DIV class=\"clToolChilds\" style=\"display:none\">",
                {std::to_string(x), n, DisplayTitle(d.Panel)});
}

// Leaves its block open for the panel's instruments and children. A panel in a window leaves two
// DIVs open, the window and its body; any other leaves one. WalkPanels closes the same number, so
// a change in nesting here needs one there.
void OpenPanelBlock(CPageWriter& w, const CPageDocument& d) {
  qk_vinst::CInstrument* i = d.Panel;
  const std::string n = Decimal(d.PageNumber);
  if (InWindow(i)) {
    w.WriteValue("<!-- quorvik lab panel in window - instrument name:@ -->", i->Name.Text);
    w.WriteValues("<DIV ID=\"Window_@\" class=\"clWindow\" STYLE=\" WindowLevel: @; LEFT: @; TOP: @; visibility: @\">",
                  {n, Decimal(d.Depth), std::to_string(d.Rect.x), std::to_string(d.Rect.y), Visibility(d)});
    // The close box is placed from the right edge: a window 300 wide puts it at 282.
    w.WriteValues("<DIV ID=\"Window_@_Title\" class=\"clWinTitle\"> <img ALT=\"\" STYLE=\"LEFT:@\" "
                  "class=\"clWinClose\" src=\"dclose.gif\">",
                  {n, std::to_string(d.Rect.width - kCloseBoxRoom)});
    w.WriteValue("  <img  ALT=\"\" class=\"clWinIcon\" src=\"qk.gif\" ><DIV nowrap class=\"clWinTitleText\">@</DIV></DIV>",
                 DisplayTitle(i));
    w.WriteValue("<DIV class=\"clWinBody\"><img ALT=\"\" class=\"clPanelImg\" ID=panel_picture@ src=\"\" "
                 "onload=\"imgLoad( this )\">",
                 n);
  } else {
    w.WriteValue("<!-- quorvik lab panel - instrument name:@ -->", i->Name.Text);
    w.WriteValues("<DIV ID=\"Window_@\" class=\"clPanel\" STYLE=\" WindowLevel: @; LEFT: @; TOP: @; WIDTH: @; "
                  "HEIGHT: @; visibility: @\">",
                  {n, Decimal(d.Depth), std::to_string(d.Rect.x), std::to_string(d.Rect.y),
                   std::to_string(d.Rect.width), std::to_string(d.Rect.height), Visibility(d)});
    w.WriteValue("<img STYLE=\"position:absolute; LEFT:0; TOP:0; \"ALT=\"\" class=\"clPanelImg\" ID=panel_picture@ src=\"\">",
                 n);
  }
  w.WriteValue("<SCRIPT language=JavaScript type=\"text/javascript\">", n);
  // The panel's number is part of the function name, as the functions of the panels share one
  // page.
  w.WriteValue("  function fceRefresh_@(){", n);
  // The image tag has an empty source, and this function is what sets it. A panel that is hidden
  // at that moment does not request its picture.
  w.WriteValue("    if( document.getElementById(\"Window_\"+@).style.visibility != \"hidden\" ) "
               "document.getElementById(\"panel_picture\"+@).src = \"/panel_image_@_\";",
               n);
  w.WriteValue("  };", n);
  // Called once straight away, so the picture does not wait for the first interval. With a period
  // of 0 no timer follows; a period of 5 gives 5000 milliseconds.
  w.WriteValue("  fceRefresh_@();", n);
  if (d.RefreshPeriod > 0)
    w.WriteValues("  window.setInterval(\"fceRefresh_@();\", @ );",
                  {n, std::to_string(INT(d.RefreshPeriod) * kMillisecondsPerSecond)});
  w.WriteValue("</SCRIPT>", n);
}

// The children of the element from the last to the first; a chosen one
// writes its block, its tool entry, its image item and its instruments,
// then its own children inside its block.
void WalkPanels(TPass& pass, vcont::CTreeViewerTreeElem* parent, const vcont::CTreeViewer& tree) {
  // A null parent stands for the top of the tree, which is how GeneratePass starts the walk.
  const auto& children = parent != nullptr ? parent->Children() : tree.Roots();
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    auto* e = static_cast<CPanelTreeElem*>(it->get());
    CPageDocument& d = *e->Document;
    // The document is dereferenced before this test, so each element of the tree needs one, chosen
    // or not.
    const bool chosen = (e->Flags & kTreeMarked) != 0 && !e->NameRedefined && d.Panel != nullptr;
    if (!chosen) {
      // An element that is not chosen writes nothing itself, yet its children are still visited.
      // Their blocks then land in the nearest chosen ancestor's block, or at the top level.
      WalkPanels(pass, e, tree);
      continue;
    }
    // The order makes the nesting: open the block, write the panel's own instruments, then the
    // children, then close. The tool entry is opened and closed alongside, so both pages follow
    // the same tree.
    OpenPanelBlock(*pass.Main, d);
    if (pass.Tool != nullptr) WriteToolEntry(*pass.Tool, d);
    d.WritePanelImageItem(pass.Text);
    d.WritePageHTML(pass.Main);
    pass.Main->Indent();
    WalkPanels(pass, e, tree);
    pass.Main->Unindent();
    pass.Main->WriteLine(kLineHigh, InWindow(d.Panel) ? "</DIV></DIV>" : "</DIV>");
    if (pass.Tool != nullptr) pass.Tool->Writer.WriteLine(kLineHigh, "</DIV>");
  }
}

template <typename F>
void ForChosenPanels(vlist::CList& chosen, F f) {
  // The next pointer is read after f returns, so f must not remove or free the element it is
  // given.
  for (vlist::CListElem* e = chosen.first; e != nullptr; e = e->next) f(*static_cast<CPageDocumentElem*>(e)->Document);
}

// The text of the view into the file (replaced); a file that cannot be
// made is left out, as the generation goes on without it.
void WriteLog(DWORD high, const char* path, dv_note::CTextView& text) {
  const char* chars = nullptr;
  DWORD length = 0;
  text.GetTextBlock(chars, length);
  const rtbase::HFILE file = rtbase::FileCreate(high, path, kLogShareMode);
  if (file == rtbase::INVALID_FILE) return;
  // An empty text still leaves a file, of length zero, in place of the earlier one.
  if (chars != nullptr && length > 0) rtbase::FileWrite(file, length, chars, length);
  rtbase::FileClose(file);
}

// Either keyword may be null: instruments has its opening line written before the tree walk, and
// the procedures stand in the text without any keywords around them.
void Section(dv_note::CTextView* text, vlist::CList& chosen, const char* open, DWORD code, const char* close) {
  if (open != nullptr) AppendLine(text, open);
  ForChosenPanels(chosen, [&](CPageDocument& d) { d.WriteSection(code, text); });
  if (close != nullptr) AppendLine(text, close);
}

}  // namespace

// Returns 0 before writing anything when the compiler, the text or the appearance is missing; past
// that point it runs through and returns 1.
BOOLEAN CHttpWizard::GeneratePass() {
  if (CurrentCompiler == nullptr || httpdText == nullptr || appearance == nullptr) return 0;
  qk_comp::CCompiler& compiler = *CurrentCompiler;
  FIOR::CRed2A* red = &compiler.Redirection;
  const std::string name = nameBox != nullptr ? nameBox->Text() : std::string();
  char escapedName[kLineChars + 1] = {};
  // The escaped copy is for the tool page's title, which takes it as it is. WriteFrameset and
  // WriteHead are given the name unescaped, with its length.
  CopyText(DWORD(name.size()), name.c_str(), kLineChars, escapedName);
  EscapeHTML(kLineChars, escapedName);
  const CAppearanceTable& look = *appearance;

  CPageWriter main(red);
  TToolPage* tool = nullptr;
  char indexName[kPageNameHigh + 1] = {};
  // With a tool panel the main page goes to main.htm and a short-lived third writer makes the
  // frameset. Without one, the main writer opens index.htm itself. Either way indexName is read
  // back from the writer of the start page.
  if (look.ToolPanel) {
    main.Open(DWORD(sizeof kMainPage - 1), kMainPage, TargetDirectory, 0);
    tool = new TToolPage(red);
    tool->Writer.Open(DWORD(sizeof kToolPage - 1), kToolPage, TargetDirectory, 0);
    WriteToolHead(tool->Writer, escapedName, DWORD(look.Position), look.ToolColorDefault != 0, look.ToolColor);
    CPageWriter index(red);
    index.Open(DWORD(sizeof kIndexPage - 1), kIndexPage, TargetDirectory, 1);
    index.GetName(kPageNameHigh, indexName);
    index.WriteFrameset(DWORD(name.size()), name.c_str(), DWORD(look.Position), DWORD(look.Size));
    index.Close();
  } else {
    main.Open(DWORD(sizeof kIndexPage - 1), kIndexPage, TargetDirectory, 1);
    main.GetName(kPageNameHigh, indexName);
  }
  AppendLine(httpdText, "ip_port = " + std::to_string(ipPort) + ";");
  main.WriteHead(DWORD(name.size()), name.c_str(), look.MainColor, look.MainColorDefault);
  // The pages are made findable in one of two ways: a root directory in the text when full paths
  // are in use, otherwise a redirection rule for the index page.
  if ((compiler.Flags & qk_comp::kModeFullPaths) != 0) {
    char dir[kLogPathHigh + 1] = {};
    CopyText(kPathHigh, TargetDirectory, kLogPathHigh, dir);
    AppendLine(httpdText, "root_dir = " + QuotedText(dir) + ";");
  } else {
    AddRedirectionRule(compiler.Redirection, TargetDirectory, DWORD(std::strlen(indexName)), indexName);
  }
  for (const char* line : kHttpdLinesBeforeSections)
    AppendLine(httpdText, line);
  AppendLine(httpdText, "index_file = " + QuotedText(indexName) + ";");
  // Opened here and not by Section, because the walk below already adds the panels' image items to
  // it.
  AppendLine(httpdText, "instruments");

  TPass pass;
  pass.Main = &main;
  pass.Tool = tool;
  pass.Text = httpdText;
  // Must come before the sections. Converters take their numbers and readers in WritePageHTML, and
  // their section entries are built from these, so sections written first would lack the names
  // used in the markup.
  if (tree != nullptr) WalkPanels(pass, nullptr, *tree);

  // Continues the list begun before the walk with the instruments' own image items, then closes
  // it.
  Section(httpdText, chosenPanels, nullptr, scInstruments, "end_instruments;");
  Section(httpdText, chosenPanels, "static", scStatic, "end_static;");
  Section(httpdText, chosenPanels, nullptr, scProcedures, nullptr);
  Section(httpdText, chosenPanels, "calls", scCalls, "end_calls;");
  Section(httpdText, chosenPanels, "pages", scPages, "end_pages;");
  AppendLine(httpdText, "forms");
  ForChosenPanels(chosenPanels, [&](CPageDocument& d) { d.WriteForms(httpdText); });
  AppendLine(httpdText, "end_forms;");
  AppendLine(httpdText, "expressions");
  // Two fixed entries come ahead of the panels' own expressions.
  AppendLine(httpdText, "get_styles_file = 'styles.2.3.1.css';");
  AppendLine(httpdText, "get_lib_file = 'lib.2.3.1.js';");
  ForChosenPanels(chosenPanels, [&](CPageDocument& d) { d.WriteExpressions(httpdText); });
  AppendLine(httpdText, "end_expressions;");
  Section(httpdText, chosenPanels, "form_calls", scFormCalls, "end_form_calls;");
  AppendLine(httpdText, "end_httpd;");

  // The text beside the pages, then the instrument.
  char log[kLogPathHigh + 1] = {};
  rtbase::RedJoinPath(kLogPathHigh, log, DWORD(std::strlen(TargetDirectory)), TargetDirectory, DWORD(sizeof kLogFile - 1),
                      kLogFile);
  // The log is written from the text itself: a view saved under the log's
  // name would hand that name to the application it is pasted into.
  WriteLog(kLogPathHigh, log, *httpdText);
  qk_vinst::TErrorRecord record{};
  void* instrument = nullptr;
  // Runs after end_httpd has been appended and the log written, so both receive the same complete
  // text.
  qk_wiz::CreateInstrumentFromText(&record, &instrument, static_cast<view::CView*>(httpdText));

  // RefreshAll collects one refresh call per chosen panel. The box forms call it after a submit,
  // so a new value shows without waiting for a panel's timer.
  main.WriteLine(kLineHigh, "<SCRIPT language=JavaScript type=\"text/javascript\">");
  main.WriteLine(kLineHigh, "  function RefreshAll()");
  main.WriteLine(kLineHigh, "  {");
  ForChosenPanels(chosenPanels, [&](CPageDocument& d) { d.WriteRefreshCall(&main); });
  main.WriteLine(kLineHigh, "  };");
  main.WriteLine(kLineHigh, "</SCRIPT>");
  main.WriteBodyEnd();
  main.Close();
  // The tool page exists just when the appearance asks for it. It is finished and closed, and its
  // level array freed, before the object is deleted.
  if (tool != nullptr) {
    tool->Writer.WriteBodyEnd();
    tool->Writer.Close();
    tool->Levels.Free();
    delete tool;
  }
  return 1;
}

}  // namespace qkw_http
