// Opening the text editor at an instrument's source (CcomIDE::
// ShowInstrumentSource): the trees' procedure entries lead there.
//
// The instrument's section is the line that reads its class keyword, its
// name and ";" (the form the source writer gives every instrument
// section); its end is the line "end_" + the class keyword + ";". A
// procedure is the first line of the section that starts with "procedure"
// and the procedure's name (followed by "(", ";" or a blank). Names and
// keywords are compared case-blind, as the compiler reads them. The cursor
// goes to the line's first character that is not a blank.
#include <cstring>
#include <string>
#include <vector>

#include "qk_vinst/instrument.h"
#include "qke_com/com_ide.h"
#include "qke_com/text_views.h"
#include "rtbase/case.h"

namespace qke_com {

namespace {

struct TLine {
  std::string Text;
  DWORD Indent = 0;  // the first character that is not a blank
};

std::vector<TLine> LinesOf(const char* chars, DWORD length) {
  std::vector<TLine> lines;
  std::string current;
  auto finish = [&] {
    TLine line;
    line.Text = current;
    while (line.Indent < line.Text.size() && (line.Text[line.Indent] == ' ' || line.Text[line.Indent] == '\t'))
      ++line.Indent;
    lines.push_back(std::move(line));
    current.clear();
  };
  for (DWORD i = 0; i < length; ++i) {
    if (chars[i] == '\n') finish();
    else if (chars[i] != '\r') current += chars[i];
  }
  finish();
  return lines;
}

bool SameCaseBlind(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (rtbase::CharUpper(a[i]) != rtbase::CharUpper(b[i])) return false;
  return true;
}

bool IsWordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// The words of a line (runs of word characters between blanks) up to its
// first other character, which the last word keeps as its Next (0: none).
struct TWord {
  std::string Text;
  char Next = 0;
};
std::vector<TWord> WordsOf(const std::string& line) {
  std::vector<TWord> words;
  std::size_t i = 0;
  for (;;) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) break;
    if (!IsWordChar(line[i])) {
      // The first other character ends the words.
      if (!words.empty()) words.back().Next = line[i];
      break;
    }
    std::size_t j = i;
    while (j < line.size() && IsWordChar(line[j])) ++j;
    words.push_back(TWord{line.substr(i, j - i), 0});
    i = j;
  }
  return words;
}

}  // namespace

bool CcomIDE::ShowInstrumentSource(qk_vinst::CInstrument* instrument, DWORD kind, DWORD high, const char* text) {
  if (instrument == nullptr || SourceView == nullptr) return false;
  // The names are taken before the page changes (the structures may go).
  const std::string name = instrument->Name.Text;
  std::string procedure;
  if (kind == kSourceAtProcedure) {
    if (text == nullptr) return false;
    procedure.assign(text, ::strnlen(text, high));
    while (!procedure.empty() && (procedure.back() == ' ' || procedure.back() == '\t')) procedure.pop_back();
    while (!procedure.empty() && (procedure.front() == ' ' || procedure.front() == '\t')) procedure.erase(0, 1);
    if (procedure.empty()) return false;
  }
  if (Tabs.GetSelected() != INT(pgText) - 1) SwitchEditor(pgText, false);
  if (Tabs.GetSelected() != INT(pgText) - 1) return false;
  // Reading the whole text moves the cursor: it is put back unless found.
  const DWORD line = SourceView->Line, column = SourceView->Column;
  const char* chars = nullptr;
  DWORD length = 0;
  SourceView->GetTextBlock(chars, length);
  const std::vector<TLine> lines = LinesOf(chars != nullptr ? chars : "", chars != nullptr ? length : 0);
  SourceView->SetLineIndex(line, column);
  for (std::size_t at = 0; at < lines.size(); ++at) {
    const std::vector<TWord> head = WordsOf(lines[at].Text);
    if (head.size() != 2 || head[1].Next != ';' || !SameCaseBlind(head[1].Text, name)) continue;
    if (kind != kSourceAtProcedure) {
      SourceView->SetPosition(DWORD(at), lines[at].Indent);
      SourceView->Select();
      return true;
    }
    const std::string end = "end_" + head[0].Text;
    for (std::size_t p = at + 1; p < lines.size(); ++p) {
      const std::vector<TWord> words = WordsOf(lines[p].Text);
      if (words.empty()) continue;
      if (words.size() == 1 && words[0].Next == ';' && SameCaseBlind(words[0].Text, end)) break;
      if (words.size() >= 2 && SameCaseBlind(words[0].Text, "procedure") && SameCaseBlind(words[1].Text, procedure) &&
          (words[1].Next == '(' || words[1].Next == ';' || words[1].Next == 0)) {
        SourceView->SetPosition(DWORD(p), lines[p].Indent);
        SourceView->Select();
        return true;
      }
    }
    return false;
  }
  return false;
}

}  // namespace qke_com
