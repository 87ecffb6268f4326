// The text engine against std::string on the same data: typing in the
// middle of a 4 MB text (characters and line ends at the cursor, as a user
// types them) against std::string::insert at the same positions, and a
// whole-text search against std::string_view::find.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <string_view>

#include "dv_note/textengine.h"
#include "quiet_view.h"
#include "ratio.h"

namespace {

using dv_note::DWORD;
using dv_note::INT;
using dv_note::TLogCoord;

using dv_note_bench::QuietView;

constexpr std::size_t kTextSize = 4u << 20;
constexpr int kTyped = 100000;
constexpr int kLineEvery = 64;  // an Enter after every 63 characters

struct Data {
  std::string text;  // CR LF lines of words
  std::string typed;
  std::string pattern = "needle_in_the_haystack";
  Data() {
    std::mt19937 rng(2026);
    static const char* words[] = {"value", "begin", "end", "if", "then", "else", "x1", ":=", "counter", "(* note *)"};
    std::string line;
    while (text.size() < kTextSize) {
      line += words[rng() % 10];
      line += ' ';
      if (line.size() > 50) {
        text += line + "\r\n";
        line.clear();
      }
    }
    text.insert(text.size() - 1000, pattern);
    for (int i = 0; i < kTyped; ++i) typed += (i % kLineEvery == kLineEvery - 1) ? '\n' : char('a' + i % 26);
  }
};

const Data& D() {
  static const Data d;
  return d;
}

void OursTyping() {
  const Data& d = D();
  QuietView view;
  dv_note::CTextEngine e(&view);
  e.LineHeight = 16;
  e.Flags &= ~dv_note::tfAutoIndent;
  e.Clear();
  e.InsertText(d.text.data(), DWORD(d.text.size()));
  e.SetLineIndex(e.LineCount() / 2, 0);
  for (char c : d.typed) {
    if (c == '\n')
      e.NewLine();
    else
      e.InsertChar(c);
  }
  qkbench::Keep(e.TextLength);
}

void TheirsTyping() {
  const Data& d = D();
  std::string s = d.text;
  // The same position: the start of the middle line.
  std::size_t lines = 0;
  for (char c : s) lines += c == '\n';
  std::size_t at = 0;
  for (std::size_t l = 0; l < (lines + 1) / 2; ++l) at = s.find('\n', at) + 1;
  for (char c : d.typed) {
    if (c == '\n') {
      s.insert(at, "\r\n", 2);
      at += 2;
    } else {
      s.insert(at, 1, c);
      ++at;
    }
  }
  qkbench::Keep(s.size());
}

struct Searcher {
  QuietView view;
  dv_note::CTextEngine engine{&view};
  Searcher() {
    engine.LineHeight = 16;
    engine.Clear();
    engine.InsertText(D().text.data(), DWORD(D().text.size()));
  }
};

Searcher& S() {
  static Searcher s;
  return s;
}

void OursFind() {
  std::string pattern = D().pattern;
  DWORD line = 0, column = 0;
  for (int r = 0; r < 20; ++r) {
    const bool found = S().engine.Find(pattern.data(), DWORD(pattern.size()),
                                       dv_note::foWholeText | dv_note::foForward | dv_note::foCaseSensitive, line,
                                       column);
    qkbench::Keep(found);
    qkbench::Keep(line);
  }
}

void TheirsFind() {
  const std::string_view text = D().text;
  for (int r = 0; r < 20; ++r) qkbench::Keep(text.find(D().pattern));
}

QK_RATIO("typing", OursTyping, TheirsTyping);
QK_RATIO("find", OursFind, TheirsFind);

}  // namespace
