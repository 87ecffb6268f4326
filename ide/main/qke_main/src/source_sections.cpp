// The source's sections and the section-level write of a save from the
// visual editor (see qke_main/source_sections.h).
#include "qke_main/source_sections.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string_view>
#include <utility>

#include "views/vtape.h"

namespace qke_main {

namespace {

// The blocks whose instruments are sections of their own.
constexpr std::string_view kInstrumentBlocks[] = {"instrument", "timer", "framework"};
// The data block, whose sections (var, channel, expression, alarm NAME
// ...) are sections of their own; and the blocks a source may hold on
// their own that the generator writes as sections of the data block.
constexpr std::string_view kDataBlock = "data";
constexpr std::string_view kDataSectionBlocks[] = {"const", "var", "channel"};
// The blocks a source may hold on their own that the generator writes
// inside another block (the block, the one it goes into).
constexpr std::pair<std::string_view, std::string_view> kWrittenInside[] = {{"login", "settings"}};
constexpr std::string_view kEndPrefix = "end_";
constexpr char kKeySeparator = '/';
constexpr char kOwnerSeparator = '@';
constexpr std::string_view kClosingKey = "end";

// A character of a name as the language reads names (the letters of code
// page 1250 among them): anything but a blank, an operator or a quote.
bool IsWordChar(char c) { return !vtape::IsDelimiter(c); }

bool IsWord(std::string_view s) { return !s.empty() && std::all_of(s.begin(), s.end(), IsWordChar); }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  return s;
}

// One line of the text: [start, end) with its line end, and its text
// without it.
struct TLine {
  std::size_t Start = 0, End = 0;
  std::string_view Text;
};

std::vector<TLine> Lines(const std::string& text) {
  std::vector<TLine> lines;
  std::size_t p = 0;
  while (p < text.size()) {
    const std::size_t nl = text.find('\n', p);
    const std::size_t end = nl == std::string::npos ? text.size() : nl + 1;
    const std::size_t textEnd = nl == std::string::npos ? text.size() : nl;
    lines.push_back({p, end, TrimRight(std::string_view(text).substr(p, textEnd - p))});
    p = end;
  }
  return lines;
}

// "CLASS NAME;" after its indentation, alone on its line or followed by
// the instrument's statements and its "end_CLASS;" (an instrument on one
// line): the class and the name.
bool InstrumentHeading(std::string_view line, std::string_view& indent, std::string_view& cls,
                       std::string_view& name, bool& oneLine) {
  const std::string_view rest = TrimLeft(line);
  if (rest.size() == line.size() || rest.empty()) return false;
  indent = line.substr(0, line.size() - rest.size());
  const std::size_t semicolon = rest.find(';');
  if (semicolon == std::string_view::npos) return false;
  const std::string_view words = rest.substr(0, semicolon);
  const std::size_t gap = words.find(' ');
  if (gap == std::string_view::npos) return false;
  cls = words.substr(0, gap);
  name = TrimLeft(words.substr(gap));
  if (!IsWord(cls) || !IsWord(name)) return false;
  oneLine = semicolon + 1 < rest.size();
  return !oneLine || rest.substr(rest.size() - cls.size() - kEndPrefix.size() - 1) ==
                         std::string(kEndPrefix) + std::string(cls) + ";";
}

// The owner a line's statement "owner = NAME" names ("" when none).
std::string_view OwnerOf(std::string_view line) {
  constexpr std::string_view kOwner = "owner";
  while (!line.empty()) {
    const std::size_t semicolon = line.find(';');
    if (semicolon == std::string_view::npos) return {};
    std::string_view t = TrimLeft(line.substr(0, semicolon));
    line.remove_prefix(semicolon + 1);
    if (t.substr(0, kOwner.size()) != kOwner) continue;
    t = TrimLeft(t.substr(kOwner.size()));
    if (t.empty() || t.front() != '=') continue;
    t = TrimRight(TrimLeft(t.substr(1)));
    if (IsWord(t)) return t;
  }
  return {};
}

// Whether a line closes the block of word: it ends in
// "end_WORD;", alone or after a blank.
bool Closes(std::string_view line, std::string_view word) {
  const std::string end = std::string(kEndPrefix) + std::string(word) + ";";
  if (line.size() < end.size() || line.substr(line.size() - end.size()) != end) return false;
  const std::size_t before = line.size() - end.size();
  return before == 0 || !IsWordChar(line[before - 1]);
}

// The leading word of a line's text after its indentation and the word
// after it ("" when none): "alarm alarms" of "  alarm alarms {...};".
std::string_view LeadingWord(std::string_view text) {
  std::size_t n = 0;
  while (n < text.size() && IsWordChar(text[n])) ++n;
  return text.substr(0, n);
}

// A section of the data block opens on a line of its own, indented: its
// keyword, maybe its name, maybe its common part or ";". The section's
// key (keyword and name) and its closing line "end_KEYWORD;".
bool DataSectionHeading(std::string_view line, std::string_view& indent, std::string& key, std::string& closing) {
  const std::string_view rest = TrimLeft(line);
  if (rest.size() == line.size() || rest.empty()) return false;
  indent = line.substr(0, line.size() - rest.size());
  const std::string_view word = LeadingWord(rest);
  if (word.empty()) return false;
  if (const char after = word.size() < rest.size() ? rest[word.size()] : ' ';
      !IsBlank(after) && after != '{' && after != ';')
    return false;
  key = std::string(word);
  const std::string_view name = LeadingWord(TrimLeft(rest.substr(word.size())));
  if (!name.empty()) key += " " + std::string(name);
  closing = std::string(kEndPrefix) + std::string(word) + ";";
  return true;
}

// The text with up to `width` blanks taken off the start of each line.
std::string Unindented(std::string_view text, std::size_t width) {
  std::string out;
  out.reserve(text.size());
  bool lineStart = true;
  std::size_t taken = 0;
  for (const char c : text) {
    if (lineStart && c == ' ' && taken < width) {
      ++taken;
      continue;
    }
    lineStart = c == '\n';
    taken = 0;
    out += c;
  }
  return out;
}

// The generated lines with the source's line ends.
std::string WithLineEnds(std::string_view text, bool crlf) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!crlf && text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

// The sections of a text by key; false when a key comes twice.
bool Index(const std::vector<TSourceSection>& sections, std::map<std::string, const TSourceSection*>& byKey) {
  for (const TSourceSection& s : sections)
    if (!byKey.emplace(s.Key, &s).second) return false;
  return true;
}

// The first line from `from` on that is `closing` after `indent`
// (lines.size() when none).
std::size_t ClosingLine(const std::vector<TLine>& lines, std::size_t from, std::string_view indent,
                        std::string_view closing) {
  std::size_t k = from;
  while (k < lines.size() &&
         !(lines[k].Text.substr(0, indent.size()) == indent && lines[k].Text.substr(indent.size()) == closing))
    ++k;
  return k;
}

// A block cut into its opening line, the sections that `section` finds
// in it and its closing line (at the start of a line); i ends on the
// closing line. section(j, key, k) answers whether line j opens a
// section, its key (after "WORD/") and its last line k (lines.size() when
// it has no end). False when a section or the block has no end.
template <class Section>
bool CutBlock(const std::vector<TLine>& lines, std::string_view word, std::size_t& i, std::size_t& lead,
              std::vector<TSourceSection>& sections, Section section) {
  const std::string prefix = std::string(word) + kKeySeparator;
  sections.push_back({std::string(word), lead, lines[i].Start, lines[i].End});
  lead = lines[i].End;
  std::size_t j = i + 1;
  for (; j < lines.size(); ++j) {
    const std::string_view line = lines[j].Text;
    if (TrimLeft(line).size() == line.size() && Closes(line, word)) break;
    std::string key;
    std::size_t k = 0;
    if (!section(j, key, k)) continue;
    if (k == lines.size()) return false;
    sections.push_back({prefix + key, lead, lines[j].Start, lines[k].End});
    lead = lines[k].End;
    j = k;
  }
  if (j == lines.size()) return false;
  sections.push_back({prefix + std::string(kClosingKey), lead, lines[j].Start, lines[j].End});
  lead = lines[j].End;
  i = j;
  return true;
}

// --- Statements of a changed section ----------------------------------------------------------

// One statement of a section's text: [Start, End) up to and with its
// ";", and its text with the blanks between its tokens taken out (one
// blank kept between two words), so that the same statement laid out
// otherwise compares equal.
struct TStatement {
  std::size_t Start = 0, End = 0;
  std::string Text;
};

constexpr char kQuote = '\'';
constexpr std::string_view kProcedureWord = "procedure ";
constexpr std::string_view kProcedureEnd = "end_procedure;";

// The statements of a text in their order, the procedures' left out (their
// statements are the procedure's, not the section's); a block's word that
// opens a statement ("item" of "item name = 'A';") is no part of it.
// False when the text ends inside a string, a brace or a statement.
bool StatementsOf(std::string_view text, const std::vector<std::string_view>& blockWords,
                  std::vector<TStatement>& out) {
  out.clear();
  TStatement current;
  bool quoted = false, started = false, inProcedure = false, blankBefore = false;
  int braces = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool blank = !quoted && (IsBlank(c) || c == '\r' || c == '\n');
    if (!started) {
      if (blank) continue;
      started = true;
      current = TStatement{i, i, {}};
      blankBefore = false;
    }
    if (blank) {
      blankBefore = true;
      continue;
    }
    if (blankBefore && !current.Text.empty() && IsWordChar(current.Text.back()) && IsWordChar(c)) {
      if (std::find(blockWords.begin(), blockWords.end(), current.Text) != blockWords.end()) current = TStatement{i, i, {}};
      else current.Text += ' ';
    }
    blankBefore = false;
    current.Text += c;
    if (c == kQuote) quoted = !quoted;
    if (quoted) continue;
    if (c == '{') ++braces;
    else if (c == '}') --braces;
    if (c != ';' || braces != 0) continue;
    current.End = i + 1;
    started = false;
    if (inProcedure) {
      const std::string& t = current.Text;
      inProcedure = !(t.size() >= kProcedureEnd.size() &&
                      t.compare(t.size() - kProcedureEnd.size(), kProcedureEnd.size(), kProcedureEnd) == 0 &&
                      (t.size() == kProcedureEnd.size() || !IsWordChar(t[t.size() - kProcedureEnd.size() - 1])));
      continue;
    }
    if (current.Text.compare(0, kProcedureWord.size(), kProcedureWord) == 0) {
      inProcedure = true;
      continue;
    }
    out.push_back(std::move(current));
  }
  return !started && !quoted && braces == 0;
}

// The word a statement opens with.
std::string_view StatementWord(std::string_view statement) { return LeadingWord(statement); }

// The one statement of a generated line, or false.
bool LineStatement(std::string_view line, TStatement& statement) {
  std::vector<TStatement> s;
  if (!StatementsOf(line, {}, s) || s.size() != 1 || StatementWord(s[0].Text).empty()) return false;
  statement = s[0];
  return true;
}

// The word a statement opens with and the word after it ("text HotText"
// of "text HotText 80, 120, 'Teplota', ...;"): a named object's
// statement.
std::string_view NamedWord(std::string_view statement) {
  const std::size_t n = LeadingWord(statement).size();
  if (n == 0 || n + 1 >= statement.size() || statement[n] != ' ') return statement.substr(0, n);
  const std::size_t m = LeadingWord(statement.substr(n + 1)).size();
  return statement.substr(0, m == 0 ? n : n + 1 + m);
}

// The statements of a list with the same opening and following word.
std::vector<std::size_t> MatchingNamed(const std::vector<TStatement>& list, const TStatement& s) {
  std::vector<std::size_t> at;
  for (std::size_t k = 0; k < list.size(); ++k)
    if (NamedWord(list[k].Text) == NamedWord(s.Text)) at.push_back(k);
  return at;
}

// The statements of a list with the text (match) or with the word
// (!match) of a statement.
std::vector<std::size_t> Matching(const std::vector<TStatement>& list, const TStatement& s, bool match) {
  std::vector<std::size_t> at;
  for (std::size_t k = 0; k < list.size(); ++k)
    if (match ? list[k].Text == s.Text : StatementWord(list[k].Text) == StatementWord(s.Text)) at.push_back(k);
  return at;
}

// The lines of a and b aligned by their longest common subsequence of
// texts: each step is a line of both (both set), of a alone or of b
// alone (the other kNoLine), in their order.
constexpr std::size_t kNoLine = std::size_t(-1);
std::vector<std::pair<std::size_t, std::size_t>> AlignLines(const std::vector<TLine>& a, const std::vector<TLine>& b) {
  const std::size_t n = a.size(), m = b.size();
  std::vector<std::vector<std::uint32_t>> common(n + 1, std::vector<std::uint32_t>(m + 1, 0));
  for (std::size_t i = n; i-- > 0;)
    for (std::size_t j = m; j-- > 0;)
      common[i][j] = a[i].Text == b[j].Text ? common[i + 1][j + 1] + 1 : std::max(common[i + 1][j], common[i][j + 1]);
  std::vector<std::pair<std::size_t, std::size_t>> steps;
  std::size_t i = 0, j = 0;
  while (i < n || j < m) {
    if (i < n && j < m && a[i].Text == b[j].Text) steps.emplace_back(i++, j++);
    else if (j < m && (i == n || common[i][j + 1] >= common[i + 1][j])) steps.emplace_back(kNoLine, j++);
    else steps.emplace_back(i++, kNoLine);
  }
  return steps;
}

// The blanks a line is indented by.
std::size_t Width(std::string_view line) { return line.size() - TrimLeft(line).size(); }

// Whether each line lies in a procedure (its opening and closing lines
// included): its lines are the procedure's code, not the section's
// statements.
std::vector<bool> ProcedureLines(const std::vector<TLine>& lines) {
  std::vector<bool> inside(lines.size(), false);
  bool inProcedure = false;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const std::string_view line = TrimLeft(lines[k].Text);
    if (line.compare(0, kProcedureWord.size(), kProcedureWord) == 0) inProcedure = true;
    inside[k] = inProcedure;
    if (inProcedure && line.size() >= kProcedureEnd.size() &&
        line.substr(line.size() - kProcedureEnd.size()) == kProcedureEnd)
      inProcedure = false;
  }
  return inside;
}

// A changed section written as its own text with only the statements
// that changed touched. The baseline's and the generated lines are
// aligned; each line that differs must be one statement outside the
// procedures, and each baseline statement touched must stand for one
// statement of the source: the one statement of the source of the same
// text (or, when the source writes it otherwise, the one of the same
// word) that the baseline also holds once. A changed line (a line gone
// and one come of the same opening word and indentation) replaces its
// statement in its place; a line gone removes its statement (with its line when it stood
// alone there); a new line comes as a line of its own after the line of
// the source statement its baseline predecessor stands for (before the
// one its successor stands for, when it comes first), indented as that
// line and as much deeper as the generated text puts it; the generated lines of one word open blocks. False when
// the changes are of another kind (a block opened or closed, a statement
// without its place): the section is then written in the generated form.
bool ReplaceChangedStatements(std::string_view source, std::string_view baseline, std::string_view generated,
                              std::string& out) {
  const std::string b(baseline), g(generated);
  const std::vector<TLine> bl = Lines(b), gl = Lines(g);
  // The blocks' words: the generated lines of one word.
  std::vector<std::string_view> blockWords;
  for (const TLine& l : bl)
    if (IsWord(TrimLeft(l.Text))) blockWords.push_back(TrimLeft(l.Text));
  std::vector<TStatement> inSource, inBaseline;
  if (!StatementsOf(source, blockWords, inSource) || !StatementsOf(baseline, blockWords, inBaseline)) return false;
  const std::vector<bool> bProc = ProcedureLines(bl), gProc = ProcedureLines(gl);
  const std::string src(source);
  const std::vector<TLine> sl = Lines(src);
  const std::string eol = src.find("\r\n") != std::string::npos ? "\r\n" : "\n";
  const auto lineOf = [&](std::size_t at) {
    std::size_t k = 0;
    while (k + 1 < sl.size() && sl[k].End <= at) ++k;
    return k;
  };
  // The statement that ends on a baseline line it began above (a text
  // written over three lines), with nothing after it there; the line it
  // begins on in *first.
  const auto endingOn = [&](std::size_t line, TStatement& statement, std::size_t* first) {
    const TLine& l = bl[line];
    for (const TStatement& st : inBaseline) {
      if (st.End <= l.Start || st.End > l.Start + l.Text.size() || st.Start >= l.Start) continue;
      if (!TrimLeft(std::string_view(b).substr(st.End, l.Start + l.Text.size() - st.End)).empty()) return false;
      statement = st;
      if (first) {
        *first = line;
        while (*first > 0 && bl[*first].Start > st.Start) --*first;
      }
      return true;
    }
    return false;
  };
  // The source statement a baseline line's one statement stands for (or
  // the statement that ends on it); the baseline line that statement
  // begins on in *first.
  const auto sourceOf = [&](std::size_t baselineLine, std::size_t& at, std::size_t* first = nullptr) {
    TStatement was;
    if (baselineLine == kNoLine || bProc[baselineLine]) return false;
    // A line that goes on with the statement of the line above (which
    // ends neither it nor opens a block) is that statement's end, though
    // it may read as a statement of its own ("font = ...;").
    const std::string_view above = baselineLine > 0 ? TrimRight(TrimLeft(bl[baselineLine - 1].Text)) : "";
    const bool goesOn = !above.empty() && above.back() != ';' && !IsWord(above);
    if (goesOn && endingOn(baselineLine, was, first)) {
    } else if (LineStatement(bl[baselineLine].Text, was)) {
      if (first) *first = baselineLine;
    } else {
      return false;
    }
    std::vector<std::size_t> found = Matching(inSource, was, true);
    if (found.size() != 1 || Matching(inBaseline, was, true).size() != 1) {
      found = Matching(inSource, was, false);
      if (found.size() != 1 || Matching(inBaseline, was, false).size() != 1) {
        // A named object's statement written otherwise: by its name.
        found = MatchingNamed(inSource, was);
        if (found.size() != 1 || MatchingNamed(inBaseline, was).size() != 1) return false;
      }
    }
    at = found[0];
    return true;
  };
  // The edits of the source: at a position, characters replaced by a
  // text; applied from the end, those at one position in their order.
  struct TEdit {
    std::size_t At, Length;
    std::string Text;
    std::size_t Order;
  };
  std::vector<TEdit> edits;
  std::vector<std::size_t> touched;
  const auto touch = [&](std::size_t statement) {
    if (std::find(touched.begin(), touched.end(), statement) != touched.end()) return false;
    touched.push_back(statement);
    return true;
  };
  const auto indentOf = [&](std::size_t line) {
    const std::string_view t = sl[line].Text;
    return std::string(t.substr(0, t.size() - TrimLeft(t).size()));
  };
  const auto steps = AlignLines(bl, gl);
  for (std::size_t k = 0; k < steps.size();) {
    if (steps[k].first != kNoLine && steps[k].second != kNoLine) {
      ++k;
      continue;
    }
    // A run of lines gone and lines come between two kept ones.
    std::vector<std::size_t> gone, come;
    const std::size_t runStart = k;
    for (; k < steps.size() && (steps[k].first == kNoLine || steps[k].second == kNoLine); ++k) {
      if (steps[k].first != kNoLine) gone.push_back(steps[k].first);
      else come.push_back(steps[k].second);
    }
    for (std::size_t line : gone)
      if (bProc[line]) return false;
    for (std::size_t line : come)
      if (gProc[line]) return false;
    // The lines come, each paired with the first line gone of its word;
    // the new ones grouped after the source statement that stands for the
    // line before them (none: before the run's first paired or kept line).
    std::vector<bool> paired(gone.size(), false);
    struct TGroup {
      bool After;              // after the anchor's line, else before it
      std::size_t Anchor;      // a source statement, or kNoLine: the kept line after the run
      std::size_t AnchorWidth; // the indentation of the anchor's first generated line
      std::vector<std::size_t> Lines;
    };
    std::vector<TGroup> groups;
    std::size_t anchor = kNoLine, anchorWidth = 0;
    if (std::size_t at = 0, first = 0; sourceOf(runStart > 0 ? steps[runStart - 1].first : kNoLine, at, &first)) {
      anchor = at;
      anchorWidth = Width(bl[first].Text);
    }
    for (std::size_t line : come) {
      TStatement now;
      if (!LineStatement(gl[line].Text, now)) return false;
      std::size_t match = kNoLine;
      for (std::size_t q = 0; q < gone.size() && match == kNoLine; ++q) {
        TStatement was;
        if (!paired[q] && Width(bl[gone[q]].Text) == Width(gl[line].Text) && LineStatement(bl[gone[q]].Text, was) &&
            StatementWord(was.Text) == StatementWord(now.Text))
          match = q;
      }
      if (match == kNoLine) {
        if (groups.empty() || groups.back().Anchor != anchor || groups.back().After != (anchor != kNoLine))
          groups.push_back({anchor != kNoLine, anchor, anchorWidth, {}});
        groups.back().Lines.push_back(line);
        continue;
      }
      paired[match] = true;
      std::size_t at = 0;
      if (!sourceOf(gone[match], at) || !touch(at)) return false;
      edits.push_back({inSource[at].Start, inSource[at].End - inSource[at].Start, std::string(TrimLeft(gl[line].Text)),
                       edits.size()});
      // New lines before the first anchor go before this statement.
      for (TGroup& group : groups)
        if (!group.After && group.Anchor == kNoLine) {
          group.Anchor = at;
          group.AnchorWidth = Width(gl[line].Text);
        }
      anchor = at;
      anchorWidth = Width(gl[line].Text);
    }
    // The lines gone unpaired: their statements go.
    for (std::size_t q = 0; q < gone.size(); ++q) {
      if (paired[q]) continue;
      std::size_t at = 0;
      if (!sourceOf(gone[q], at) || !touch(at)) return false;
      const TStatement& st = inSource[at];
      const std::size_t line = lineOf(st.Start);
      if (lineOf(st.End - 1) != line) {
        edits.push_back({st.Start, st.End - st.Start, "", edits.size()});
        continue;
      }
      const std::size_t textEnd = sl[line].Start + sl[line].Text.size();
      const std::string_view before = std::string_view(src).substr(sl[line].Start, st.Start - sl[line].Start);
      const std::string_view after = std::string_view(src).substr(st.End, textEnd - st.End);
      const std::size_t blanksAfter = after.size() - TrimLeft(after).size();
      const std::size_t blanksBefore = before.size() - TrimRight(before).size();
      if (TrimLeft(before).empty() && TrimLeft(after).empty())
        edits.push_back({sl[line].Start, sl[line].End - sl[line].Start, "", edits.size()});  // the line alone
      else if (!TrimLeft(after).empty())
        edits.push_back({st.Start, st.End - st.Start + blanksAfter, "", edits.size()});
      else
        edits.push_back({st.Start - blanksBefore, st.End - st.Start + blanksBefore + blanksAfter, "", edits.size()});
    }
    for (TGroup& group : groups) {
      if (group.Anchor == kNoLine) {
        // Before the kept line after the run.
        std::size_t at = 0;
        if (!sourceOf(k < steps.size() ? steps[k].first : kNoLine, at)) return false;
        group.Anchor = at;
        group.AnchorWidth = Width(gl[steps[k].second].Text);
      }
      const TStatement& st = inSource[group.Anchor];
      const std::size_t indentLine = lineOf(st.Start);
      std::size_t place = 0;
      if (group.After) {
        place = sl[lineOf(st.End - 1)].End;
        if (place == src.size() && (src.empty() || src.back() != '\n')) return false;
        // Not past the section's closing statement (an instrument on one line).
        if (place > inSource.back().Start) return false;
      } else {
        place = sl[indentLine].Start;
        if (!TrimLeft(std::string_view(src).substr(place, st.Start - place)).empty()) return false;
      }
      // Indented as the source indents the anchor, and as much deeper or
      // less deep as the generated text puts it.
      const std::size_t anchorWidth = group.AnchorWidth;
      std::string lines;
      for (std::size_t line : group.Lines) {
        std::string indent = indentOf(indentLine);
        const std::size_t own = Width(gl[line].Text);
        if (own > anchorWidth) indent.append(own - anchorWidth, ' ');
        else indent.resize(indent.size() - std::min(indent.size(), anchorWidth - own));
        lines += indent + std::string(TrimLeft(gl[line].Text)) + eol;
      }
      edits.push_back({place, 0, lines, edits.size()});
    }
  }
  if (edits.empty()) return false;
  // At one position the characters replaced first, then the new lines.
  std::sort(edits.begin(), edits.end(), [](const TEdit& x, const TEdit& y) {
    if (x.At != y.At) return x.At > y.At;
    if ((x.Length != 0) != (y.Length != 0)) return x.Length != 0;
    return x.Order > y.Order;
  });
  out = src;
  for (const TEdit& e : edits) out.replace(e.At, e.Length, e.Text);
  return true;
}

// The parts of an instrument's key "WORD/CLASS NAME[@OWNER]"; false for
// any other key.
bool InstrumentKey(std::string_view key, std::string_view& word, std::string_view& cls, std::string_view& name,
                   std::string_view& owner) {
  const std::size_t slash = key.find(kKeySeparator);
  if (slash == std::string_view::npos) return false;
  word = key.substr(0, slash);
  if (std::find(std::begin(kInstrumentBlocks), std::end(kInstrumentBlocks), word) == std::end(kInstrumentBlocks))
    return false;
  const std::string_view rest = key.substr(slash + 1);
  const std::size_t gap = rest.find(' ');
  if (gap == std::string_view::npos) return false;
  cls = rest.substr(0, gap);
  const std::size_t at = rest.find(kOwnerSeparator, gap);
  name = rest.substr(gap + 1, at == std::string_view::npos ? std::string_view::npos : at - gap - 1);
  owner = at == std::string_view::npos ? std::string_view() : rest.substr(at + 1);
  return true;
}

// Whether the instrument of key then is the one of key now under a new
// name or in a renamed owner: the same block and class, and only the name
// or only the owner changed.
bool Renamed(std::string_view then, std::string_view now) {
  std::string_view w1, c1, n1, o1, w2, c2, n2, o2;
  if (!InstrumentKey(then, w1, c1, n1, o1) || !InstrumentKey(now, w2, c2, n2, o2)) return false;
  return w1 == w2 && c1 == c2 && ((n1 != n2) != (o1 != o2));
}

}  // namespace

bool CutSections(const std::string& text, std::vector<TSourceSection>& sections) {
  sections.clear();
  const std::vector<TLine> lines = Lines(text);
  std::size_t lead = 0;
  // A section of the data block: "data/KEYWORD NAME".
  auto dataSection = [&](std::size_t j, std::string& key, std::size_t& k) {
    std::string_view indent;
    std::string closing;
    if (!DataSectionHeading(lines[j].Text, indent, key, closing)) return false;
    k = ClosingLine(lines, j + 1, indent, closing);
    return true;
  };
  // An instrument: "WORD/CLASS NAME@OWNER".
  auto instrument = [&](std::size_t j, std::string& key, std::size_t& k) {
    std::string_view indent, cls, name;
    bool oneLine = false;
    if (!InstrumentHeading(lines[j].Text, indent, cls, name, oneLine)) return false;
    k = oneLine ? j : ClosingLine(lines, j + 1, indent, std::string(kEndPrefix) + std::string(cls) + ";");
    if (k == lines.size()) return true;
    // Names are the owner's: two panels may each hold a "pump".
    std::string_view owner;
    for (std::size_t m = j; m <= k && owner.empty(); ++m) owner = OwnerOf(lines[m].Text);
    key = std::string(cls) + " " + std::string(name);
    if (!owner.empty()) key += std::string(1, kOwnerSeparator) + std::string(owner);
    return true;
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view word = lines[i].Text;
    if (!IsWord(word)) continue;
    if (word == kDataBlock) {
      if (!CutBlock(lines, word, i, lead, sections, dataSection)) return false;
      continue;
    }
    if (std::find(std::begin(kInstrumentBlocks), std::end(kInstrumentBlocks), word) != std::end(kInstrumentBlocks)) {
      if (!CutBlock(lines, word, i, lead, sections, instrument)) return false;
      continue;
    }
    std::size_t j = i + 1;
    while (j < lines.size() && !Closes(lines[j].Text, word)) ++j;
    if (j == lines.size()) return false;
    // A var, const or channel block stands for that section of the data
    // block, where the generator writes it.
    std::string key(word);
    if (std::find(std::begin(kDataSectionBlocks), std::end(kDataSectionBlocks), word) != std::end(kDataSectionBlocks))
      key = std::string(kDataBlock) + kKeySeparator + key;
    sections.push_back({key, lead, lines[i].Start, lines[j].End});
    lead = lines[j].End;
    i = j;
  }
  return true;
}

bool MergeSections(const std::string& source, const std::string& baseline, const std::string& generated,
                   std::string& merged) {
  std::vector<TSourceSection> o, b, c;
  if (!CutSections(source, o) || !CutSections(baseline, b) || !CutSections(generated, c)) return false;
  std::map<std::string, const TSourceSection*> oKeys, bKeys, cKeys;
  if (!Index(o, oKeys) || !Index(b, bKeys) || !Index(c, cKeys)) return false;
  // Every instrument and data section the generator wrote from the
  // source is found in it; otherwise the source was not cut as the
  // generator sees it. A block the source does not have is the
  // generator's own (its defaults), and so is the data block around the
  // var, const and channel blocks of a source without one.
  for (const TSourceSection& s : b) {
    const std::size_t slash = s.Key.find(kKeySeparator);
    if (oKeys.count(s.Key) || slash == std::string::npos) continue;
    if (s.Key.substr(0, slash) == kDataBlock && s.Key.substr(slash + 1) == kClosingKey &&
        !oKeys.count(std::string(kDataBlock)))
      continue;
    return false;
  }
  // Edits that reordered the sections (the order of instruments is their
  // order on the panel) are written whole.
  std::vector<std::string> bOrder, cOrder;
  for (const TSourceSection& s : b)
    if (cKeys.count(s.Key)) bOrder.push_back(s.Key);
  for (const TSourceSection& s : c)
    if (bKeys.count(s.Key)) cOrder.push_back(s.Key);
  if (bOrder != cOrder) return false;
  // Instruments renamed (or moved with their renamed owner): between two
  // sections that both texts hold, the sections gone from the structures
  // and those new in them stand, one for one in their order, for the same
  // instruments when each pair differs only in its name or only in its
  // owner. The source's section under the old key then takes the edit, so
  // that a rename rewrites its heading alone.
  std::map<std::string, std::string> renamed;  // the source's key -> the generated one
  std::map<std::string, std::string> renamedFrom;
  for (std::size_t ib = 0, ic = 0; ib < b.size() || ic < c.size(); ++ib, ++ic) {
    std::vector<const TSourceSection*> gone, come;
    for (; ib < b.size() && !cKeys.count(b[ib].Key); ++ib) gone.push_back(&b[ib]);
    for (; ic < c.size() && !bKeys.count(c[ic].Key); ++ic) come.push_back(&c[ic]);
    if (gone.empty() || gone.size() != come.size()) continue;
    bool pairs = true;
    for (std::size_t k = 0; k < gone.size() && pairs; ++k)
      pairs = oKeys.count(gone[k]->Key) && !oKeys.count(come[k]->Key) && Renamed(gone[k]->Key, come[k]->Key);
    if (!pairs) continue;
    for (std::size_t k = 0; k < gone.size(); ++k) {
      renamed[gone[k]->Key] = come[k]->Key;
      renamedFrom[come[k]->Key] = gone[k]->Key;
    }
  }

  const bool crlf = source.find("\r\n") != std::string::npos;
  auto body = [](const std::string& text, const TSourceSection& s) {
    return std::string_view(text).substr(s.Body, s.End - s.Body);
  };
  auto block = [](const std::string& key) { return key.substr(0, key.find(kKeySeparator)); };
  // The blocks in the generator's order, those it does not write before
  // the block that follows them in the source; and the block before each
  // in the source.
  std::vector<std::string> blocks, sourceBlocks;
  for (const TSourceSection& s : c)
    if (blocks.empty() || blocks.back() != block(s.Key)) blocks.push_back(block(s.Key));
  for (const TSourceSection& s : o)
    if (sourceBlocks.empty() || sourceBlocks.back() != block(s.Key)) sourceBlocks.push_back(block(s.Key));
  // The sections of a block lie together in the source (a var block
  // after the data block would have to move into it).
  for (std::size_t i = 0; i < sourceBlocks.size(); ++i)
    if (std::find(sourceBlocks.begin() + std::ptrdiff_t(i) + 1, sourceBlocks.end(), sourceBlocks[i]) !=
        sourceBlocks.end())
      return false;
  // A block the generator writes inside another stays as the source has
  // it only while that other block keeps the source's text.
  for (const auto& [inner, host] : kWrittenInside) {
    if (!oKeys.count(std::string(inner))) continue;
    const auto then = bKeys.find(std::string(host)), now = cKeys.find(std::string(host));
    if ((then == bKeys.end()) != (now == cKeys.end()) ||
        (then != bKeys.end() && body(baseline, *then->second) != body(generated, *now->second)))
      return false;
  }
  // A section of the data block that the source holds as a block of its
  // own (var, const, channel), outside the data block.
  const std::string dataPrefix = std::string(kDataBlock) + kKeySeparator;
  auto outsideData = [&](const std::string& key) {
    const auto it = oKeys.find(key);
    return it != oKeys.end() && key.compare(0, dataPrefix.size(), dataPrefix) == 0 &&
           it->second->Body < source.size() && !IsBlank(source[it->second->Body]);
  };
  std::map<std::string, std::string> before;
  for (std::size_t i = 0; i < sourceBlocks.size(); ++i) {
    before[sourceBlocks[i]] = i == 0 ? std::string() : sourceBlocks[i - 1];
    if (std::find(blocks.begin(), blocks.end(), sourceBlocks[i]) != blocks.end()) continue;
    auto next = blocks.end();
    for (std::size_t j = i + 1; j < sourceBlocks.size() && next == blocks.end(); ++j)
      next = std::find(blocks.begin(), blocks.end(), sourceBlocks[j]);
    blocks.insert(next, sourceBlocks[i]);
  }
  const std::string eol = crlf ? "\r\n" : "\n";
  // The new sections after the section of the source that precedes them
  // in the generated text (the block's name for those before any).
  std::map<std::string, std::vector<const TSourceSection*>> added;
  std::string anchor;
  for (const TSourceSection& s : c) {
    if (oKeys.count(s.Key)) anchor = s.Key;
    else if (const auto from = renamedFrom.find(s.Key); from != renamedFrom.end())
      anchor = from->second;
    else if (const auto then = bKeys.find(s.Key);
             then != bKeys.end() && body(baseline, *then->second) == body(generated, s))
      continue;  // the generator's own block, unchanged: the source goes on without it
    else if (block(s.Key) == kDataBlock) {
      // A new section of the data block goes inside the source's data
      // block: after the section before it there, else after its opening.
      if (anchor.empty() || block(anchor) != kDataBlock || outsideData(anchor)) {
        if (!oKeys.count(std::string(kDataBlock))) return false;
        added[std::string(kDataBlock)].push_back(&s);
      } else {
        added[anchor].push_back(&s);
      }
    } else if (anchor.empty() || block(anchor) != block(s.Key)) added[block(s.Key) + kKeySeparator].push_back(&s);
    else added[anchor].push_back(&s);
  }
  merged.clear();
  auto addNew = [&](const std::string& after) {
    for (const TSourceSection* s : added[after])
      merged += WithLineEnds(std::string_view(generated).substr(s->Start, s->End - s->Start), crlf);
  };
  // One section of the source: its lead (or the one given), then its own
  // text or, when its structures changed, the generated one; gone from
  // the structures, it is dropped with its lead.
  auto emit = [&](const TSourceSection& s, const std::string* lead) {
    const auto to = renamed.find(s.Key);
    const auto now = cKeys.find(to != renamed.end() ? to->second : s.Key);
    const auto then = bKeys.find(s.Key);
    if (now == cKeys.end() && then != bKeys.end()) return;
    if (lead != nullptr) merged += *lead;
    // Empty lines that followed a dropped first section do not open the
    // text.
    else if (!merged.empty() || s.Start == 0 || source.find_first_not_of("\r\n", s.Start) < s.Body)
      merged.append(source, s.Start, s.Body - s.Start);
    if (now == cKeys.end() || (then != bKeys.end() && body(baseline, *then->second) == body(generated, *now->second))) {
      merged.append(source, s.Body, s.End - s.Body);
    } else if (std::string own; then != bKeys.end() &&
                                ReplaceChangedStatements(body(source, s), body(baseline, *then->second),
                                                         body(generated, *now->second), own)) {
      merged += own;
    } else {
      std::string_view text = body(generated, *now->second);
      // Written where the source has it, outside the data block: without
      // the indentation the data block gives it.
      if (outsideData(s.Key)) {
        own = Unindented(text, text.size() - TrimLeft(text).size());
        text = own;
      }
      merged += WithLineEnds(text, crlf);
    }
    addNew(s.Key);
  };
  std::string last;
  for (const std::string& name : blocks) {
    addNew(name + kKeySeparator);
    // A block that no longer follows the one before it in the source
    // takes one empty line before it in place of the empty lines it had
    // there (none at the start).
    bool moved = before.count(name) != 0 && before[name] != last;
    last = name;
    for (const TSourceSection& s : o) {
      if (block(s.Key) != name) continue;
      const bool blankLead = source.find_first_not_of("\r\n", s.Start) >= s.Body;
      const std::string lead = merged.empty() ? std::string() : eol;
      emit(s, moved && blankLead ? &lead : nullptr);
      moved = false;
    }
  }
  merged.append(source, o.empty() ? 0 : o.back().End, std::string::npos);
  return true;
}

}  // namespace qke_main
