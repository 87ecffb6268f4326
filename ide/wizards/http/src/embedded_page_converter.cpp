// The embedded page converter (embedded_page_converter.h): the inline
// frame, the procedure that writes the alarm table's document and the
// page item that serves it.
#include "qkw_http/embedded_page_converter.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <iterator>
#include <string>

#include "qk_vinst/instrument.h"

namespace qkw_http {

namespace {

// Given both to Format and to WriteLine, so a line that Format has cut to size is within the
// writer's limit as well.
constexpr DWORD kHtmlLineChars = 511;
// The procedure's lines are longer than the page writer's.
constexpr std::size_t kProcedureLineChars = 2000;
// The time step's unit per second of the refresh.
constexpr DWORD kStepsPerRefreshSecond = 100;

constexpr const char* kComment = "<!-- quorvik lab panel - instrument name:%s -->";
constexpr const char* kDiv = "<DIV ID=\"\" STYLE=\"background-color: silver; position:absolute; %s \">";
constexpr const char* kPosition = "LEFT:%d; TOP:%d; WIDTH: %d; HEIGHT: %d; ";
// The path has to match kPageItem, which serves the document under it. The style is filled in
// beforehand from kSize and passed as one string.
constexpr const char* kFrame = "<iframe src=\"/embed_file%d_.htm\" STYLE=\"%s\"></iframe>";
constexpr const char* kSize = "WIDTH: %d; HEIGHT: %d; ";
constexpr const char* kDivEnd = "</DIV>";

constexpr const char* kProcedure = "procedure CreateFile%d();";
constexpr const char* kDeclarations[] = {"var",
                                         "  r    : cardinal;",
                                         "  rows : cardinal;",
                                         "  c    : cardinal;",
                                         "  s    : string;",
                                         "  b    : boolean;"};
// An index into kHead: the one line there that is a printf format. Adding or removing a line
// before it means changing this number. The other lines are written as they stand, which matters
// for the table's width="100%", whose percent sign would be misread as a conversion.
constexpr std::size_t kRefreshHeadLine = 2;
constexpr const char* kHead[] = {
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">",
    "<HTML><HEAD><META http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1250\">",
    "<META http-equiv=\"Refresh\" content=\"%d\">",
    "<META http-equiv=\"Content-Style-Type\" content=\"text/css\">",
    "<META http-equiv=\"imagetoolbar\" content=\"no\">",
    "<LINK href=\"styles.2.3.1.css\" rel=\"STYLESHEET\" type=\"text/css\">",
    "</HEAD><BODY STYLE=\"margin:0\">",
    ("<SCRIPT language=JavaScript type=\"text/javascript\">  document.onmouseup = new "  // one line, split
     "Function(\"parent.window.elDragged = null;\");  </SCRIPT>"),
    "<table class=\"alarmTable\" cellspacing=0 cellpadding=2 width=\"100%\">"};
// The statements that make the text in s safe between tags (indented as
// the statement that writes it).
constexpr const char* kEscapes[] = {"s = subst( s, '&', '&amp;' );", "s = subst( s, '<', '&lt;' );",
                                    "s = subst( s, '>', '&gt;' );", "s = subst( s, '\"', '&quot;' );",
                                    "s = subst( s, '''', '&#39;' );"};
// The body; "%s" stands for the instrument's name, "@escape" for the
// escapes at the indentation of the line after it.
constexpr const char* kBody[] = {"  c = 1;",
                                 "  b = %s.GetColumnName( c, s );",
                                 "  self.PutHTML('<tr>');",
                                 "  while b do",
                                 "    self.PutHTML('<td class=\"alarmTitleTD\"><div nowrap>');",
                                 "    @escape",
                                 "    self.PutHTML( s );",
                                 "    self.PutHTML('</div></td>');",
                                 "    c = c + 1;",
                                 "    b = %s.GetColumnName( c, s );",
                                 "  end;",
                                 "  self.PutHTML('</tr>');",
                                 "  rows = %s.GetRowsCount();",
                                 "  for r = 1 to rows do",
                                 "    c = 1;",
                                 "    b = %s.GetDataString( r, c, s );",
                                 "    self.PutHTML('<tr>');",
                                 "    while b do",
                                 "      self.PutHTML('<td class=\"alarmTD\"><div nowrap>');",
                                 "      if s = '' then",
                                 "        self.PutHTML( '&nbsp;' );",
                                 "      else",
                                 "        @escape",
                                 "        self.PutHTML( s );",
                                 "      end;",
                                 "      self.PutHTML('</div></td>');",
                                 "      c = c + 1;",
                                 "      b = %s.GetDataString( r, c, s );",
                                 "    end;",
                                 "    self.PutHTML('</tr>');",
                                 "  end;",
                                 "  self.PutHTML('</table>');    "};
constexpr const char* kEscapeMark = "@escape";
constexpr const char* kBodyEnd = "</BODY></HTML>";
constexpr const char* kProcedureEnd = "end_procedure;";
constexpr const char* kPageItem = "item path = '/embed_file%d_.htm'; call = self.CreateFile%d(); end_item;";

// Declared apart from the definition because GCC does not accept the attribute in this position on
// a definition. It lets the compiler check the arguments against literal formats.
std::string Format(std::size_t chars, const char* format, ...) __attribute__((format(printf, 2, 3)));
std::string Format(std::size_t chars, const char* format, ...) {
  // One character more than the limit, for the terminator vsnprintf writes.
  std::string out(chars + 1, '\0');
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(out.data(), out.size(), format, args);
  va_end(args);
  // vsnprintf returns the length the full text would have had, so it is held to the limit: 14
  // characters with a limit of 10 leave 10. A negative result, an encoding error, leaves an empty
  // string.
  out.resize(n < 0 ? 0 : std::min<std::size_t>(std::size_t(n), chars));
  return out;
}

// The HTML ends up inside an apostrophe-quoted string of the application language and is not
// changed on the way, so the texts passed in must contain no apostrophe of their own.
std::string Wrapped(const std::string& html) { return "  self.PutHTML('" + html + "');"; }

void AppendLong(dv_note::CTextView* view, const std::string& line) { AppendLine(view, line, kProcedureLineChars); }

}  // namespace

// The frame's path needs Number, which the base call sets, so the markup is written after it. The
// position does not depend on that call and may be read earlier.
void CEmbeddedPageConverter::WritePageHTML(CPageWriter* writer, INT refresh) {
  if (Instrument == nullptr || writer == nullptr) return;
  INT x = 0, y = 0;
  OwnerPosition(x, y);
  CInstrumentConverter::WritePageHTML(writer, refresh);
  if (!Chosen) return;
  const INT w = Instrument->Rect.w, h = Instrument->Rect.h;
  // Position and size are built first and then set into the DIV and the iframe. Both carry the
  // same width and height, so the frame fills its block.
  const std::string position = Format(kLineChars, kPosition, x + OffsetX, y + OffsetY, w, h);
  const std::string size = Format(kLineChars, kSize, w, h);
  writer->WriteLine(kHtmlLineChars, Format(kHtmlLineChars, kComment, InstrumentName()).c_str());
  writer->WriteLine(kHtmlLineChars, Format(kHtmlLineChars, kDiv, position.c_str()).c_str());
  writer->WriteLine(kHtmlLineChars, Format(kHtmlLineChars, kFrame, INT(Number), size.c_str()).c_str());
  writer->WriteLine(kHtmlLineChars, kDivEnd);
}

// Writes a procedure whose number comes from WritePageHTML, so that must have run before. When
// called, the procedure puts out a whole HTML document: the head, one title row, a row per data
// row and the end tags.
void CEmbeddedPageConverter::WriteProcedures(dv_note::CTextView* view) {
  if (Instrument == nullptr || view == nullptr) return;
  AppendLine(view, Format(kHtmlLineChars, kProcedure, INT(Number)), kHtmlLineChars);
  for (const char* line : kDeclarations)
    AppendLong(view, line);
  AppendLong(view, "begin");
  DWORD step = 0, offset = 0;
  // When the instrument has no effective time step, the refresh line is left out and the page does
  // not reload by itself.
  const bool timed = Instrument->GetEffectiveTimeStep(step, offset);
  for (std::size_t i = 0; i < std::size(kHead); ++i) {
    if (i != kRefreshHeadLine) {
      AppendLong(view, Wrapped(kHead[i]));
    } else if (timed) {
      // Integer division drops the remainder: a step of 250 gives a refresh of 2 seconds.
      AppendLong(view, Wrapped(Format(kProcedureLineChars, kHead[i], INT(step / kStepsPerRefreshSecond))));
    }
  }
  const std::string name = InstrumentName();
  // A body line is one of three kinds: an escape mark, a line naming the instrument, or plain
  // text. A line with the name may hold one %s and no other percent sign, since it goes through
  // Format with a single argument.
  for (const char* line : kBody) {
    const std::string l = line;
    const std::size_t mark = l.find(kEscapeMark);
    if (mark != std::string::npos) {
      // The text before the mark is repeated as indentation, so a mark after four spaces becomes
      // five statements indented by four. The ampersand must be replaced first: done after the
      // others, it would turn the &lt; just made from "<" into &amp;lt;.
      for (const char* e : kEscapes)
        AppendLong(view, l.substr(0, mark) + e);
    } else if (l.find("%s") != std::string::npos) {
      AppendLong(view, Format(kProcedureLineChars, line, name.c_str()));
    } else {
      AppendLong(view, l);
    }
  }
  AppendLong(view, Wrapped(kBodyEnd));
  AppendLong(view, kProcedureEnd);
}

// For number 5 this binds /embed_file5_.htm, the address in the iframe, to CreateFile5, the
// procedure from WriteProcedures. All three take the same Number.
void CEmbeddedPageConverter::WritePages(dv_note::CTextView* view) {
  if (Instrument == nullptr || view == nullptr) return;
  AppendLine(view, Format(kHtmlLineChars, kPageItem, INT(Number), INT(Number)), kHtmlLineChars);
}

// These empty overrides keep the base class's entries out. Without them the instrument would also
// get a value expression and an image item, neither of which its markup uses.
void CEmbeddedPageConverter::WriteForms(dv_note::CTextView*) {}
void CEmbeddedPageConverter::WriteFormCalls(dv_note::CTextView*) {}
void CEmbeddedPageConverter::WriteExpressions(dv_note::CTextView*) {}
void CEmbeddedPageConverter::WriteStatic(dv_note::CTextView*) {}
void CEmbeddedPageConverter::WriteInstruments(dv_note::CTextView*) {}
void CEmbeddedPageConverter::WriteCalls(dv_note::CTextView*) {}

}  // namespace qkw_http
