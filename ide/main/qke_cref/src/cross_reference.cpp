// The application information text: the overview with its filter, order
// and columns, the timing tree and the visibility tree, and the window
// that shows the text.
#include "qke_cref/cross_reference.h"

#include <algorithm>
#include <cstring>

#include "qk/cp1250.h"
#include "qk_comp/administrator.h"
#include "qk_comp/compiler.h"
#include "qk_main/core.h"
#include "qk_main/ide_text_view.h"
#include "qk_tool/sourcetext.h"
#include "qk_vinst/builtin.h"
#include "qk_vinst/instrument.h"
#include "qke_com/com_ide.h"
#include "qke_com/instrument_services.h"
#include "qke_com/small_services.h"
#include "qke_com/text_views.h"
#include "qke_dlg/cross_reference.h"
#include "qke_dlg/options.h"
#include "rtbase/convert.h"
#include "rtbase/sort.h"
#include "rtbase/str.h"
#include "views/vdata.h"
#include "views/vgr.h"
#include "views/view.h"
#include "views/vwin.h"

using namespace qk::literals;

namespace qke_cref {

namespace {

using qk_vinst::CInstrument;
using qke_dlg::WordTest;
namespace x = qke_dlg;

constexpr const char* kTimingTitle = "// strom časování"_cz;
constexpr const char* kVisibilityTitle = "// strom viditelnosti";
constexpr const char* kSortClasses = "řazeno podle tříd přístrojů, "_cz;
constexpr const char* kSortTimers = "řazeno podle časovaců, "_cz;
constexpr const char* kSortOwners = "řazeno podle vlastníků, "_cz;
constexpr const char* kSortNone = "řazeno abecedně, "_cz;
constexpr const char* kListed = "vypsány přístroje: "_cz;
constexpr const char* kKinds[4] = {"viditelné"_cz, "neviditelné"_cz, "časované"_cz, "nečasované"_cz};
// Runs parallel to kKinds: Overview walks both arrays with one index, so a word and its option
// member must stay at the same position.
constexpr std::uint32_t kKindMembers[4] = {x::xrVisible, x::xrInvisible, x::xrTimed, x::xrUntimed};
constexpr char kJoin[] = ", ";
constexpr char kIndent[] = "  ";
constexpr char kCommentStart[] = "// ";
constexpr char kNone[] = "[none]";
constexpr char kInvisible[] = "[invisible]";
// The trees write this plain word for an instrument without a visual owner, while the table uses
// the bracketed kInvisible.
constexpr char kInvisibleOwner[] = "invisible";
constexpr char kSelectorCase[] = ", selector_case, ";
constexpr char kBackgroundOwner[] = "BACKGROUND";
constexpr std::size_t kColumnGap = 2;
// The highest index of the TimerText buffer, which therefore holds 63 characters and the closing
// zero.
constexpr std::uint32_t kTextHigh = 63;

bool Visible(const CInstrument* i) { return qke_com::HasVisualOwner(i); }
bool Timed(const CInstrument* i) { return qke_com::IsInstrumentTimed(i); }

// The class name comes from the environment's class table by handle. Without the environment, its
// services or the table, or with a handle outside 0 to ClassCount - 1, the result is empty, so
// such instruments compare as having an empty class name. The sign is tested first because the
// cast would turn a negative handle into a large index.
std::string ClassName(const CInstrument* i) {
  qke_com::CcomIDE* ide = qke_com::TheIDE;
  if (ide == nullptr || ide->InstrumentServices == nullptr || i->ClassHandle < 0) return {};
  const qke_com::CInstrumentServices& s = *ide->InstrumentServices;
  if (s.ClassTable == nullptr || qk::DWORD(i->ClassHandle) >= s.ClassCount) return {};
  return s.ClassTable[i->ClassHandle].Name;
}

std::string TimerText(const CInstrument* i) {
  char text[kTextHigh + 1] = {};
  i->TimerInfo.ToString(kTextHigh, text, i->PCompiler, false);
  return text;
}

std::string OwnerOf(const CInstrument* i) { return Visible(i) ? i->OwnerName : kInvisible; }

int Compare(const std::string& a, const std::string& b) {
  return rtbase::StrCompare(qk::DWORD(a.size()), a.c_str(), qk::DWORD(b.size()), b.c_str());
}

// Orders untimed instruments first, then those with a time step of their own by its value, then
// the rest by their timer text. Steps are compared as numbers: 9 comes before 10, which a
// character comparison would reverse.
int CompareTimers(const CInstrument* a, const CInstrument* b) {
  const bool ta = Timed(a), tb = Timed(b);
  if (!ta || !tb) return ta == tb ? 0 : (ta ? 1 : -1);
  const bool oa = qke_com::HasOwnTimeStep(a), ob = qke_com::HasOwnTimeStep(b);
  if (oa != ob) return oa ? -1 : 1;
  const std::string sa = TimerText(a), sb = TimerText(b);
  if (oa) {
    bool ok = false;
    const double va = rtbase::StrToReal(qk::DWORD(sa.size()), sa.c_str(), ok);
    const double vb = rtbase::StrToReal(qk::DWORD(sb.size()), sb.c_str(), ok);
    return va < vb ? -1 : va > vb ? 1 : 0;
  }
  return Compare(sa, sb);
}

// Puts instruments without a visual owner first, then those on BACKGROUND, then the others by
// owner name. Two instruments within either of the first two groups count as equal, so the next
// key decides between them.
int CompareOwners(const CInstrument* a, const CInstrument* b) {
  const bool va = Visible(a), vb = Visible(b);
  if (!va || !vb) return va == vb ? 0 : (va ? 1 : -1);
  const bool ba = std::strcmp(a->OwnerName, kBackgroundOwner) == 0, bb = std::strcmp(b->OwnerName, kBackgroundOwner) == 0;
  if (ba || bb) return ba == bb ? 0 : (ba ? -1 : 1);
  return Compare(a->OwnerName, b->OwnerName);
}

// Equal handles settle the comparison without a table lookup.
int CompareClasses(const CInstrument* a, const CInstrument* b) {
  return a->ClassHandle == b->ClassHandle ? 0 : Compare(ClassName(a), ClassName(b));
}

int CompareNames(const CInstrument* a, const CInstrument* b) { return Compare(a->Name.Text, b->Name.Text); }

// The "less than" of the sort: a chain of four keys whose first is the chosen order and whose
// second is the instrument name, except in the alphabetical order, where the name itself leads. If
// several order options are set, classes win over timers and timers over owners.
bool Before(std::uint32_t options, const CInstrument* a, const CInstrument* b) {
  using F = int (*)(const CInstrument*, const CInstrument*);
  const auto classNames = [](const CInstrument* p, const CInstrument* q) { return Compare(ClassName(p), ClassName(q)); };
  F keys[4];
  if (WordTest(x::xrByClasses, options)) keys[0] = CompareClasses, keys[1] = CompareNames, keys[2] = CompareTimers, keys[3] = CompareOwners;
  else if (WordTest(x::xrByTimers, options)) keys[0] = CompareTimers, keys[1] = CompareNames, keys[2] = classNames, keys[3] = CompareOwners;
  else if (WordTest(x::xrByOwners, options)) keys[0] = CompareOwners, keys[1] = CompareNames, keys[2] = classNames, keys[3] = CompareTimers;
  else keys[0] = CompareNames, keys[1] = classNames, keys[2] = CompareTimers, keys[3] = CompareOwners;
  // The first key that differs decides. Sorted by timers, two instruments with the same timer text
  // fall through to their names, and the class is looked at only if the names are equal too.
  for (F k : keys) {
    const int c = k(a, b);
    if (c != 0) return c < 0;
  }
  // Equal on all four keys means neither comes before the other, which keeps the ordering strict.
  return false;
}

// Widths count bytes. Text that already reaches the width is returned whole, never cut.
std::string Padded(std::string s, std::size_t width) {
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}

// Works in passes over the record: filter, sort, measure the columns, then write. The headings
// written in the last pass rely on the sort having put members of one group next to each other.
void Overview(CCrossReference& g) {
  const std::uint32_t o = g.Options;
  CInstrument* i = nullptr;
  qk_comp::CInstrumentAdministrator& a = g.Compiler->Administrator;
  for (bool have = a.GetFirst(i); have && i != nullptr; have = a.GetNext(i)) {
    // An instrument has to pass both filters. A visible timed one is listed only if the visible
    // and the timed kinds are both chosen, so leaving out both members of a pair empties the
    // table.
    if (!WordTest(Visible(i) ? x::xrVisible : x::xrInvisible, o)) continue;
    if (!WordTest(Timed(i) ? x::xrTimed : x::xrUntimed, o)) continue;
    g.Instruments.push_back(i);
  }
  if (!g.Instruments.empty()) {
    rtbase::QuickSort(
        qk::DWORD(g.Instruments.size()),
        // The sort numbers the elements from 1.
        [&](qk::DWORD p, qk::DWORD q) { return Before(o, g.Instruments[p - 1], g.Instruments[q - 1]); },
        [&](qk::DWORD p, qk::DWORD q) { std::swap(g.Instruments[p - 1], g.Instruments[q - 1]); });
    for (CInstrument* e : g.Instruments) {
      // Each column is as wide as its longest cell among the filtered instruments, measured on the
      // same texts that are written below, including the placeholders.
      g.NameWidth = std::max(g.NameWidth, std::strlen(e->Name.Text));
      g.ClassWidth = std::max(g.ClassWidth, ClassName(e).size());
      g.TimerWidth = std::max(g.TimerWidth, Timed(e) ? TimerText(e).size() : std::strlen(kNone));
      g.OwnerWidth = std::max(g.OwnerWidth, Visible(e) ? std::strlen(e->OwnerName) : std::strlen(kInvisible));
    }
    g.NameWidth += kColumnGap;
    g.ClassWidth += kColumnGap;
    g.TimerWidth += kColumnGap;
    g.OwnerWidth += kColumnGap;
  }
  std::string third = kCommentStart;
  third += WordTest(x::xrByClasses, o) ? kSortClasses
           : WordTest(x::xrByTimers, o) ? kSortTimers
           : WordTest(x::xrByOwners, o) ? kSortOwners
                                        : kSortNone;
  third += kListed;
  bool first = true;
  for (int k = 0; k < 4; ++k)
    if (WordTest(kKindMembers[k], o)) {
      if (!first) third += kJoin;
      third += kKinds[k];
      first = false;
    }
  AddLine(g, kLineHigh, third.c_str());
  AddLine(g, kLineHigh, "");
  for (CInstrument* e : g.Instruments) {
    const std::string timer = Timed(e) ? TimerText(e) : kNone, owner = OwnerOf(e), cls = ClassName(e);
    // The extra 2 makes up for the indent. With a longest name of 10 characters NameWidth is 12;
    // the indented name takes 12 of the 14 padded characters, leaving the gap of 2.
    const std::string name = Padded(std::string(kIndent) + e->Name.Text, g.NameWidth + 2);
    std::string line;
    if (WordTest(x::xrByClasses, o)) {
      // A heading is written whenever the handle changes. GroupKey starts at -1, which no valid
      // handle equals, so the first valid class gets its heading. The grouped column is left out
      // of the rows below it.
      if (e->ClassHandle != g.GroupKey) {
        AddLine(g, kLineHigh, cls.c_str());
        g.GroupKey = e->ClassHandle;
      }
      line = name + Padded(timer, g.TimerWidth) + Padded(owner, g.OwnerWidth);
    } else if (WordTest(x::xrByTimers, o)) {
      if (timer != g.GroupText) {
        AddLine(g, kLineHigh, timer.c_str());
        // A timer text has at most 63 characters, so the limit of 80 does not shorten it and the
        // comparison with the next row stays exact.
        g.GroupText = timer.substr(0, kGroupTextHigh);
      }
      line = name + Padded(cls, g.ClassWidth) + Padded(owner, g.OwnerWidth);
    } else if (WordTest(x::xrByOwners, o)) {
      if (owner != g.GroupText) {
        AddLine(g, kLineHigh, owner.c_str());
        g.GroupText = owner.substr(0, kGroupTextHigh);
      }
      line = name + Padded(cls, g.ClassWidth) + Padded(timer, g.TimerWidth);
    } else {
      line = name + Padded(cls, g.ClassWidth) + Padded(timer, g.TimerWidth) + Padded(owner, g.OwnerWidth);
    }
    AddLine(g, kLineHigh, line.c_str());
  }
}

// Depth counts from 1, which has no indent; depth 3 gives four spaces.
std::string Indent(std::int32_t depth) {
  std::string s;
  for (std::int32_t d = 1; d < depth; ++d) s += kIndent;
  return s;
}

std::string OwnerOrInvisible(const CInstrument* i) { return Visible(i) ? i->OwnerName : kInvisibleOwner; }

// The instruments a timer times, from its ring's first around to its last.
std::vector<CInstrument*> Ring(const qk_vinst::CSequencer* s) {
  std::vector<CInstrument*> out;
  if (s->PTLast == nullptr) return out;
  // PTLast closes the ring, so its successor is the first instrument. With A, B, C and PTLast at
  // C, the walk starts at A and stops after adding C. The guard ends the loop if the links never
  // lead back to PTLast.
  CInstrument* i = s->PTLast->PTNext;
  for (std::size_t guard = 0; i != nullptr && guard < 1000000; ++guard) {
    out.push_back(i);
    if (i == s->PTLast) break;
    i = i->PTNext;
  }
  return out;
}

// Writes the instrument and, for a timer, everything it times, one level deeper. A selector gets
// one line and one subtree per case instead of a single line.
void TimingNode(CCrossReference& g, CInstrument* i, std::int32_t depth, CInstrument* root) {
  const bool isRootTimer = i == g.Compiler->PRootSequencer;
  std::string line = Indent(depth) + (isRootTimer ? std::string(x::kRootTimer) : std::string(i->Name.Text));
  // A selector is also a sequencer, so it has to be recognised before the general branch below,
  // which would list it without its cases.
  if (auto* selector = dynamic_cast<qk_vinst::CSelector*>(i)) {
    if (selector->Cases.first == nullptr) {
      AddLine(g, kLineHigh, line.c_str());
      return;
    }
    // The names are copied first, so the loop that switches cases and recurses holds no pointer
    // into the selector's list.
    std::vector<std::string> cases;
    for (vlist::CListElem* c = selector->Cases.first; c != nullptr; c = c->next)
      cases.push_back(static_cast<qk_vinst::CLastListElem*>(c)->Name);
    for (const std::string& name : cases) {
      // The chosen case narrows only the root. With the root "s.b" only case b of s is written,
      // while selectors further down show all their cases.
      if (i == root && !g.ChosenCase.empty() && name != g.ChosenCase) continue;
      AddLine(g, kLineHigh, (line + "." + name + kSelectorCase + OwnerOrInvisible(i)).c_str());
      // The case is set before Ring reads the selector, so the instruments listed belong to the
      // case named in the line above them.
      selector->SetCaseName(qk::DWORD(name.size()), name.c_str());
      for (CInstrument* t : Ring(selector)) TimingNode(g, t, depth + 1, root);
    }
    return;
  }
  if (!isRootTimer) line += kJoin + ClassName(i) + kJoin + OwnerOrInvisible(i);
  AddLine(g, kLineHigh, line.c_str());
  // Both the type and the ioTimer option are needed to descend; otherwise the instrument is a
  // leaf.
  if (auto* sequencer = dynamic_cast<qk_vinst::CSequencer*>(i); sequencer != nullptr && (i->InstrumentOptions & qk_vinst::ioTimer))
    for (CInstrument* t : Ring(sequencer)) TimingNode(g, t, depth + 1, root);
}

bool TimingTree(CCrossReference& g) {
  AddLine(g, kLineHigh, kTimingTitle);
  AddLine(g, kLineHigh, "");
  CInstrument* root = nullptr;
  if (g.TimerRoot == x::kRootTimer) {
    root = g.Compiler->PRootSequencer;
  } else {
    qk_tool::TNamePart name = {}, part = {}, third = {};
    // A root such as "s.b" splits into the instrument s and the case b. Without a dot the case
    // part is empty and ChosenCase stays as it was.
    qk_tool::SplitByDotAndCopy(qk::DWORD(g.TimerRoot.size()), g.TimerRoot.c_str(), name, part, third);
    if (part[0] != '\0') g.ChosenCase = part;
    g.Compiler->TimerTree.SearchIdInstrument(qk_tool::kNamePartHigh, name, root);
  }
  // The title lines are already in the record here, but the FALSE result keeps
  // GenerateCrossReference from showing them.
  if (root == nullptr) return false;
  TimingNode(g, root, 1, root);
  return true;
}

void VisibilityNode(CCrossReference& g, CInstrument* i, std::int32_t depth) {
  std::string line = Indent(depth) + (i == g.Compiler->PBackground ? std::string(x::kRootPanel) : std::string(i->Name.Text));
  line += kJoin + ClassName(i);
  if (Timed(i)) line += kJoin + TimerText(i);
  AddLine(g, kLineHigh, line.c_str());
  // Only panels have children to walk; other instruments end the branch.
  if (!(i->InstrumentOptions & qk_vinst::ioPanel)) return;
  // Each panel walks its children with a cursor of its own.
  qk::DWORD cursor = 0;
  CInstrument* child = nullptr;
  for (std::size_t guard = 0; guard < 1000000 && i->IEnumerate(cursor, child) && child != nullptr; ++guard)
    VisibilityNode(g, child, depth + 1);
}

bool VisibilityTree(CCrossReference& g) {
  AddLine(g, kLineHigh, kVisibilityTitle);
  AddLine(g, kLineHigh, "");
  CInstrument* root = nullptr;
  if (g.PanelRoot == x::kRootPanel) {
    AddLine(g, kLineHigh, x::kRootPanel);
    root = g.Compiler->PBackground;
  } else {
    g.Compiler->PanelTree.SearchIdInstrument(qk::DWORD(g.PanelRoot.size()), g.PanelRoot.c_str(), root);
  }
  if (root == nullptr) return false;
  // Starting at depth 2 indents the root by two spaces and its children by four.
  VisibilityNode(g, root, 2);
  return true;
}

int initCalls = 0;

}  // namespace

// A null text adds an empty line, as "" does.
void AddLine(CCrossReference& generator, std::uint32_t capacity, const char* text) {
  generator.Lines.emplace_back(text != nullptr ? std::string(text, strnlen(text, capacity)) : std::string());
}

// Only Lines is reset. Overview appends to Instruments and carries on from the stored widths and
// group values, so a second build needs a new record.
bool BuildCrossReference(CCrossReference& g) {
  g.Lines.clear();
  if (g.Compiler == nullptr) return false;
  AddLine(g, kLineHigh, kHeader);
  AddLine(g, kLineHigh, (kCommentStart + g.SourcePath).c_str());
  // The overview takes precedence over the trees, and the timing tree over the visibility tree.
  // The overview succeeds even if no instrument passes the filter; the text then has just its
  // heading lines.
  if (WordTest(x::xrOverview, g.Options)) {
    Overview(g);
    return true;
  }
  if (WordTest(x::xrTimingTree, g.Options)) return TimingTree(g);
  if (WordTest(x::xrVisibilityTree, g.Options)) return VisibilityTree(g);
  return false;
}

namespace {

// The information windows shown: a window that left the background view
// (the user closed it, which ended it) is deleted at the next tick.
class CTextWindows : public view::CEventHandler {
 public:
  // The window must already be registered in the background view, because the sweep deletes any
  // kept window whose Owner is null. The timer is started only when the list goes from empty to
  // one window, matching the ForgetTimer call when it empties again.
  void Keep(vwin::CWindow* window) {
    windows_.push_back(window);
    if (windows_.size() == 1) view::RegisterTimer(this, kTextWindowSweepMs);
  }
  std::size_t Count() const { return windows_.size(); }
  void ReceiveEvent(vcore::TEvent* event) override {
    if (event == nullptr || event->Kind != vcore::evTimer) return;
    // Clearing the kind marks the timer event as handled.
    event->Kind = 0;
    for (auto it = windows_.begin(); it != windows_.end();) {
      if ((*it)->Owner != nullptr) {
        ++it;
        continue;
      }
      delete *it;
      it = windows_.erase(it);
    }
    if (windows_.empty()) view::ForgetTimer(this);
  }

 private:
  std::vector<vwin::CWindow*> windows_;
};

// Made on first use and kept for the program's run (windows still open at
// its end stay with the background view).
CTextWindows& TextWindows() {
  static CTextWindows* windows = new CTextWindows;
  return *windows;
}

}  // namespace

std::size_t KeptTextWindows() { return TextWindows().Count(); }

vwin::CWindow* ShowText(CCrossReference& g) {
  if (qk_main::PBackground == nullptr) return nullptr;
  qk_main::CIDETextView* view = qk_main::CreateIDETextView(true, false);
  if (view == nullptr) return nullptr;
  std::string text;
  // The break goes between lines, so three lines get two breaks and the text does not end with
  // one.
  for (std::size_t n = 0; n < g.Lines.size(); ++n) text += (n == 0 ? "" : "\r\n") + g.Lines[n];
  view->InsertText(text.c_str(), qk::DWORD(text.size()));
  view->SetPosition(0, 0);
  // Editing is switched off after the text has been inserted.
  view->SetEditable(false);
  std::int32_t wx = 0, wy = 0, ww = 0, wh = 0;
  vgr::GetWorkArea(wx, wy, ww, wh);
  // In a work area of 1920 by 1040 the window's corner lands at 704, 328.
  const vcore::TRect place{(ww - kTextWindowW) / 2, (wh - kTextWindowH) / 2, kTextWindowW, kTextWindowH};
  vwin::CWindow* window = vdata::GetDataWindow(view, place);
  // Without a window nobody has taken over the text view, so it is ended and deleted here.
  if (window == nullptr) {
    view->Done();
    delete view;
    return nullptr;
  }
  // The window takes its DataView's size when it is made; the text gets
  // the size of its own.
  window->NewRect(place);
  // Registration comes before Keep so that the window has an owner by the time the sweep first
  // looks at it.
  qk_main::PBackground->Register(window);
  TextWindows().Keep(window);
  window->Select();
  window->Show();
  return window;
}

void GenerateCrossReference(std::uint32_t options, std::uint32_t timerHigh, const char* timerRoot,
                            std::uint32_t panelHigh, const char* panelRoot) {
  qke_com::CcomIDE* ide = qke_com::TheIDE;
  if (ide == nullptr) return;
  CCrossReference g;
  g.Options = options;
  // The high values are highest indexes, so a timerHigh of 79 allows up to 80 characters; a zero
  // byte ends the text earlier. A null pointer gives an empty root.
  g.TimerRoot = timerRoot != nullptr ? std::string(timerRoot, strnlen(timerRoot, std::size_t(timerHigh) + 1)) : "";
  g.PanelRoot = panelRoot != nullptr ? std::string(panelRoot, strnlen(panelRoot, std::size_t(panelHigh) + 1)) : "";
  g.Compiler = ide->Compiler;
  if (ide->SourceView != nullptr) g.SourcePath = ide->SourceView->FileName;
  // A missing compiler also ends here, since BuildCrossReference then returns FALSE.
  if (BuildCrossReference(g)) ShowText(g);
}

void Init_() {
  // Only the first call initialises the modules used here, but the counter rises on each call, so
  // InitCount gives the number of calls.
  if (initCalls++ > 0) return;
  qke_com::Init_();
  vgr::Init_();
  view::Init_();
  qk_main::Init_();
}

int InitCount() { return initCalls; }

}  // namespace qke_cref
