// The page writer: opening a page under a free name, indented lines,
// templates, the page head and end and the frameset document.
#include <cstdio>
#include <cstring>
#include <string>

#include "qkw_http/page_writer.h"
#include "qkw_http/texts.h"
#include "rtbase/path.h"
#include "rtbase/str.h"

namespace qkw_http {

namespace {

// Writes HTML pages to a file line by line, filling the @ places of fixed templates. Open settles
// the name and path and creates the file; the writing methods then work on that handle until Close
// drops it. Templates are filled in memory and go through WriteLine, which adds indentation and
// the line end, and then through WriteRaw. Without an open file WriteRaw does nothing, so the
// result of Open is the place to notice a failure.
constexpr const char* kLineEnd = "\r\n";
constexpr const char* kIndentUnit = "  ";
// The renaming gives up after this many tries.
constexpr DWORD kMaxRenames = 9999;
constexpr const char* kPageExtension = ".htm";
// The writer's files are shared with other writers only.
constexpr DWORD kPageShareMode = rtbase::FILE_SHARE_WRITE_;
constexpr char kPlace = '@';

constexpr const char* kHead[] = {
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">",
    "<HTML>",
    "<HEAD>",
    "",
    "  <META http-equiv=\"Content-Style-Type\" content=\"text/css\">",
    "  <META http-equiv=\"imagetoolbar\" content=\"no\">",
    "  <TITLE>@</TITLE>",
    "  <SCRIPT language=JavaScript src=\"lib.2.3.1.js\" type=\"text/javascript\"></SCRIPT>",
    "  <LINK href=\"styles.2.3.1.css\" rel=\"STYLESHEET\" type=\"text/css\">",
    "</HEAD>",
};
constexpr const char* kBody = "<BODY@>";
constexpr const char* kBackground = " BGCOLOR=#";
constexpr const char* kBodyEnd = "</BODY></HTML>";

// Index 7 is the closing HEAD line. A line added or removed before it also requires a change of
// kFramesetAfter.
constexpr const char* kFrameset[] = {
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Frameset//EN\">",
    "<HTML>",
    "<HEAD>",
    "",
    "  <META http-equiv=\"Content-Style-Type\" content=\"text/css\">",
    "  <SCRIPT language=JavaScript src=\"frame.2.3.1.js\" type=\"text/javascript\"></SCRIPT>",
    "  <TITLE> @ </TITLE>",
    "</HEAD>",
    "</FRAMESET>",
    "</HTML>",
};
// The frameset follows this line of the document.
constexpr std::size_t kFramesetAfter = 7;
constexpr const char* kToolFrame = " <FRAME name=\"toolbar\" src=\"tool.htm\" scrolling=\"auto\">";
constexpr const char* kMainFrame = " <FRAME name=\"main page\" src=\"main.htm\" scrolling=\"auto\">";

// The @ is the toolbar's share, and ToolFirst must agree with its place in the line. With 20
// percent, position 1 gives cols 20%,* and the toolbar frame first, position 2 gives *,20% and the
// main frame first.
struct TFramesetLine {
  const char* Line;
  bool ToolFirst;
};
// By position 1 to 4.
constexpr TFramesetLine kFramesets[] = {
    {"<FRAMESET rows=\"100%\" cols=\"@%,*\" >", true},
    {"<FRAMESET rows=\"100%\" cols=\"*,@%\" >", false},
    {"<FRAMESET rows=\"@%,*\" cols=\"100%\" >", true},
    {"<FRAMESET rows=\"*,@%\" cols=\"100%\" >", false},
};

void Cut(std::string& line) {
  if (line.size() > kLineChars) line.resize(kLineChars);
}

void Join(const char* directory, const char* name, DWORD high, char* path) {
  const char* dir = directory != nullptr ? directory : "";
  rtbase::RedJoinPath(high, path, DWORD(std::strlen(dir)), dir, DWORD(std::strlen(name)), name);
}

}  // namespace

// With rename set, the final name can differ from the one passed in, so callers should read it
// back with GetName.
BOOLEAN CPageWriter::Open(DWORD nameHigh, const char* name, const char* directory, BOOLEAN rename) {
  rtbase::StrAssign(kPageNameHigh, Name, nameHigh, name);
  const std::string folder = directory != nullptr ? directory : "";
  rtbase::StrAssign(kPagePathHigh, Directory, DWORD(folder.size()), folder.c_str());
  Join(directory, Name, kPagePathHigh, Path);
  if (rename && Locator != nullptr) {
    char base[kPageNameHigh + 1] = {};
    rtbase::StrAssign(kPageNameHigh, base, kPageNameHigh, Name);
    rtbase::PathRemoveExt(kPageNameHigh, base);
    char found[kPagePathHigh + 1] = {};
    for (DWORD k = 0; k < kMaxRenames; ++k) {
      std::memset(found, 0, sizeof found);
      if (!Locator->GetFullPath(kPageNameHigh, Name, kPagePathHigh, found)) break;
      char own[kPagePathHigh + 1] = {};
      Locator->FullPath(kPagePathHigh, Path, kPagePathHigh, own);
      // A file found under the page's own path is the page itself, which keeps its name and is
      // written again.
      if (std::strcmp(found, own) == 0) break;
      // Each try starts from the bare name, so main.htm is followed by main0.htm and main1.htm,
      // not main01.htm.
      const std::string renamed = std::string(base) + std::to_string(k) + kPageExtension;
      rtbase::StrAssign(kPageNameHigh, Name, DWORD(renamed.size()), renamed.c_str());
      Join(directory, Name, kPagePathHigh, Path);
    }
  }
  File = rtbase::FileCreate(kPagePathHigh, Path, kPageShareMode);
  Indentation = 0;
  return File != rtbase::INVALID_FILE ? 1 : 0;
}

void CPageWriter::GetName(DWORD high, char* name) const { rtbase::StrAssign(high, name, kPageNameHigh, Name); }

BOOLEAN CPageWriter::Close() {
  const bool ok = File != rtbase::INVALID_FILE && rtbase::FileClose(File);
  // The handle is dropped even if closing fails, so later writes do nothing and a second Close
  // returns 0.
  File = rtbase::INVALID_FILE;
  return ok ? 1 : 0;
}

void CPageWriter::WriteRaw(const char* text, DWORD count) {
  if (File == rtbase::INVALID_FILE || count == 0) return;
  rtbase::FileWrite(File, count, text, count);
}

// Each indentation step adds two spaces. They come on top of the length limit, which the templates
// apply before this call.
void CPageWriter::WriteLine(DWORD high, const char* text) {
  std::string line;
  for (DWORD i = 0; i < Indentation; ++i)
    line += kIndentUnit;
  line += TextOf(high, text);
  line += kLineEnd;
  WriteRaw(line.data(), DWORD(line.size()));
}

// Puts the same value into every place of the template, unlike FillTemplateList, which takes a new
// value for each.
void CPageWriter::WriteTemplate(DWORD high, const char* templ, DWORD valueHigh, const char* value) {
  std::string line = TextOf(high, templ);
  Cut(line);
  const std::string v = TextOf(valueHigh, value);
  std::size_t at = line.find(kPlace);
  while (at != std::string::npos) {
    line.erase(at, 1);
    line.insert(at, v);
    Cut(line);
    const std::size_t next = line.find(kPlace);
    // The search starts at the front again, so it can hit an @ inside the value just inserted. The
    // value a@b put at 7 leaves an @ at 8, below 7 + 3, and the loop stops instead of filling the
    // value into itself forever.
    if (next != std::string::npos && next < at + v.size()) break;
    at = next;
  }
  WriteLine(DWORD(line.size()), line.c_str());
}

// Takes the values in order, and a missing or null one leaves its place empty: f(@,@) with the
// single value 1 becomes f(1,).
std::string FillTemplateList(DWORD high, const char* templ, const char* const* values, DWORD count) {
  std::string line = TextOf(high, templ);
  Cut(line);
  DWORD i = 0;
  std::size_t p = 0;
  while (p < line.size()) {
    if (line[p] != kPlace) {
      ++p;
      continue;
    }
    const std::string v = i < count && i < kTemplateValues && values[i] != nullptr ? values[i] : "";
    ++i;
    line.erase(p, 1);
    line.insert(p, v);
    // The cut can leave the line shorter than the new p, and the loop condition then ends the
    // work.
    Cut(line);
    p += v.size();  // the value is never scanned
  }
  return line;
}

void CPageWriter::WriteTemplateList(DWORD high, const char* templ, const char* const* values, DWORD count) {
  const std::string line = FillTemplateList(high, templ, values, count);
  WriteLine(DWORD(line.size()), line.c_str());
}

void CPageWriter::WriteValues(const char* templ, std::initializer_list<std::string> values) {
  // The pointers refer to the strings of the initializer list, which outlive this call. Values
  // beyond kTemplateValues are dropped.
  const char* v[kTemplateValues] = {};
  DWORD n = 0;
  for (const std::string& value : values)
    if (n < kTemplateValues) v[n++] = value.c_str();
  WriteTemplateList(kLineHigh, templ, v, n);
}

void CPageWriter::WriteValue(const char* templ, const std::string& value) {
  WriteTemplate(kLineHigh, templ, DWORD(value.size()), value.c_str());
}

void CPageWriter::WriteHead(DWORD titleHigh, const char* title, vgr::TColor background, BOOLEAN transparent) {
  char escaped[kLineHigh + 1] = {};
  rtbase::StrAssign(kLineHigh, escaped, titleHigh, title);
  // The title is escaped in a local copy, so the caller's text stays as it was.
  EscapeHTML(kLineHigh, escaped);
  for (const char* line : kHead)
    WriteTemplate(kLineHigh, line, kLineHigh, escaped);
  char body[kLineHigh + 1] = {};
  // A transparent page leaves body empty, which gives a plain BODY tag. Otherwise the colour
  // attribute fills the place, as in BGCOLOR=#FF0000.
  if (!transparent) {
    char hex[8] = {};
    ColorToHex(background, sizeof hex - 1, hex);
    std::snprintf(body, sizeof body, "%s%s", kBackground, hex);
  }
  WriteTemplate(kLineHigh, kBody, kLineHigh, body);
}

// Goes straight to WriteRaw, so the closing line is not indented whatever the current level.
void CPageWriter::WriteBodyEnd() {
  const std::string line = std::string(kBodyEnd) + kLineEnd;
  WriteRaw(line.data(), DWORD(line.size()));
}

void CPageWriter::WriteFrameset(DWORD titleHigh, const char* title, DWORD position, DWORD percent) {
  const std::string share = std::to_string(percent);
  char escaped[kLineHigh + 1] = {};
  rtbase::StrAssign(kLineHigh, escaped, titleHigh, title);
  EscapeHTML(kLineHigh, escaped);
  for (std::size_t i = 0; i < std::size(kFrameset); ++i) {
    WriteTemplate(kLineHigh, kFrameset[i], kLineHigh, escaped);
    // The range check also protects the index into kFramesets, which is the position less tpLeft.
    if (i != kFramesetAfter || position < tpLeft || position > tpBottom) continue;
    const TFramesetLine& f = kFramesets[position - tpLeft];
    WriteTemplate(kLineHigh, f.Line, DWORD(share.size()), share.c_str());
    WriteLine(kLineHigh, f.ToolFirst ? kToolFrame : kMainFrame);
    WriteLine(kLineHigh, f.ToolFirst ? kMainFrame : kToolFrame);
  }
}

// Writes two digits each for red, green and blue in that order, so 255, 128, 0 becomes FF8000. The
// receiver needs room for six digits and the end mark.
void CPageWriter::ColorToHex(vgr::TColor color, DWORD high, char* text) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "%02X%02X%02X", vgr::GetRed(color), vgr::GetGreen(color), vgr::GetBlue(color));
  rtbase::StrAssign(high, text, sizeof hex - 1, hex);
}

}  // namespace qkw_http
