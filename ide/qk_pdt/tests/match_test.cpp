// Matching value texts against item sequences, the options item, channel
// attributes, definition nodes, keys and sections.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "qk/cp1250.h"
#include "qk_pdt/containers.h"
#include "qk_pdt/document.h"
#include "qk_pdt/groups.h"
#include "qk_pdt/items.h"
#include "qk_pdt/keys.h"
#include "qk_pdt/match.h"
#include "qk_pdt/options.h"
#include "qk_pdt/variables.h"
#include "views/vcont.h"
#include "views/view.h"
#include "recording_document.h"

namespace qk_pdt {
namespace match_test {

// Passes the character count, so an empty text gives 0. SetText and SetValueFromText below take
// the index of the last character instead, so the two kinds of length must not be mixed.
void Attr(CValueItem& item, DWORD keyword, DWORD kind, const char* text, CVarScope* scope = nullptr) {
  item.SetAttribute(keyword, kind, static_cast<DWORD>(std::strlen(text)), text, scope);
}

// The buffer starts zeroed because the item appends to what is already there. An item that writes
// nothing therefore gives "", which several tests use to recognise an undefined or disabled item.
std::string Written(CValueItem* item) {
  char text[kTextHigh + 1] = {};
  item->AppendValueText(kTextHigh, text);
  return text;
}

// A pattern built from a short description: L<text> literal, l<text>
// literal without case, N number (range 0 to 4294967295), S string.
struct Pattern {
  CItemGroup group;
  // The first letter of a part picks the item and the rest is its text. For a literal, size - 2 is
  // the index of the last character: "LCOM" has size 4 and gives 2, the M of "COM". A literal
  // needs at least one character after its letter, or the subtraction wraps.
  explicit Pattern(std::vector<std::string> parts) {
    for (auto& p : parts) {
      CValueItem* item = nullptr;
      if (p[0] == 'L' || p[0] == 'l') {
        auto* l = new CLiteralItem;
        l->SetText(static_cast<DWORD>(p.size() - 2), p.c_str() + 1);
        if (p[0] == 'l') l->caseSensitive = 0;
        item = l;
      } else if (p[0] == 'N') {
        // A number of the whole unsigned range, as the definitions give
        // it: without a range a clone is clamped to 0.
        auto* n = new CNumberItem;
        Attr(*n, kwRangeTo, vkNumber, "4294967295");
        item = n;
      } else {
        item = new CStringItem;
      }
      group.AppendItem(item);
    }
  }
  ~Pattern() { group.Done(); }
  // A raw pointer into the group, valid while the Pattern lives. A pattern without parts gives
  // null, which Start refuses.
  CValueItem* First() { return static_cast<CValueItem*>(group.items.first); }
};

// The written values of a result group, item by item, "/" between.
std::string Values(CItemGroup* g) {
  // Every item ends in "/", so an empty result group gives "" and stays distinct from "-", the
  // sign for no match. A literal writes its own spelling: "com12" against l"COM" reads back as
  // "COM/12/".
  std::string out;
  for (vlist::CListElem* e = g->items.first; e; e = e->next) out += Written(static_cast<CValueItem*>(e)) + "/";
  return out;
}

// The first state of a match at position 0, in the list when it starts.
void StartFirst(CMatchStateList& list, Pattern& p, const std::string& text, int& tag) {
  // The tag comes in by reference because its address goes into the state. With a parameter by
  // value that address would dangle as soon as this helper returned. A state whose Start succeeds
  // goes into the list; one that fails was never linked and is deleted here.
  auto* s = new CMatchState;
  if (s->Start(nullptr, &list, text.c_str(), 0, DWORD(text.size()), p.First(), &tag, nullptr, nullptr))
    list.Append(s);
  else
    delete s;
}

// "-" when nothing matched, else the values.
std::string MatchPruned(Pattern& p, const std::string& text, DWORD* states = nullptr) {
  CMatchStateList list;
  int tag = 0;
  StartFirst(list, p, text, tag);
  CMatchState* winner = list.FindWinner();
  // Read before the test for a winner, so the caller gets the count for a failed match too. It
  // counts the states appended over the whole search and not those left at the end.
  if (states) *states = list.appended;
  if (winner == nullptr) return "-";
  // The result is taken out of the winner before the winner is deleted. From then on the group
  // belongs to this function, which has to call Done before deleting it.
  CItemGroup* g = winner->TakeResult();
  delete winner;
  std::string v = Values(g);
  g->Done();
  delete g;
  return v;
}

// The search without pruning: every state advanced in list order, the
// list growing behind the walk.
std::string MatchPlain(Pattern& p, const std::string& text) {
  // The reference answer for the pruned search. Each round advances the states from the front of
  // the list, and the first one to complete gives the result. When the last state has died the
  // loop ends and nothing matched.
  CMatchStateList list;
  int tag = 0;
  StartFirst(list, p, text, tag);
  while (list.first) {
    vlist::CListElem* prev = nullptr;
    for (vlist::CListElem* e = list.first; e;) {
      auto* st = static_cast<CMatchState*>(e);
      CMatchState* branch = nullptr;
      bool dead = false;
      // True means this state has matched the whole text. Otherwise the call may hand back a
      // second state to follow in branch, and sets dead when this one cannot go on; both can
      // happen in one step.
      if (st->Advance(branch, dead)) {
        CItemGroup* g = st->TakeResult();
        std::string v = Values(g);
        g->Done();
        delete g;
        return v;
      }
      // The branch must be appended before next is read. If the only state both branches and dies,
      // next then points at the branch and becomes the new head. Read earlier, next would be null,
      // the head would be set to null and the branch would be lost.
      if (branch) list.Append(branch);
      vlist::CListElem* next = e->next;
      if (dead) {
        // Unlinking by hand: without a predecessor the head moves, and if the dead state was the
        // tail the tail moves back. The state is deleted last, after its next pointer has been
        // saved.
        if (prev) prev->next = next; else list.first = next;
        if (list.last == e) list.last = prev;
        list.count--;
        delete st;
      } else {
        // prev moves only over states that stay, so it remains the true predecessor after a
        // removal.
        prev = e;
      }
      e = next;
    }
  }
  return "-";
}

TEST(Match, Table) {
  // A text may end before its pattern does: "10:" against number, ":", number gives "10/:/". The
  // reverse fails: "12:x" leaves an x that no item takes. An empty text does not satisfy even a
  // lone number.
  struct { std::vector<std::string> pattern; const char* text; const char* values; } cases[] = {
      {{"LCOM", "N"}, "COM12", "COM/12/"},
      {{"N", "L:", "N"}, "10:20", "10/:/20/"},
      {{"N", "L:", "N"}, "10:", "10/:/"},
      {{"S", "N"}, "abc12", "abc/12/"},
      {{"lCOM", "N"}, "com12", "COM/12/"},
      {{"LCOM", "N"}, "XCOM1", "-"},
      {{"N"}, "", "-"},
      {{"N", "L:"}, "12:x", "-"},
  };
  for (auto& c : cases) {
    Pattern p(c.pattern);
    EXPECT_EQ(MatchPruned(p, c.text), c.values) << c.text;
    EXPECT_EQ(MatchPlain(p, c.text), c.values) << c.text;
  }
}

// A leading literal is compared inside Start, so "LPT1" against "COM" fails before any state
// reaches the list. That is what lets StartFirst delete a failed state without unlinking it. A
// null first item fails the same way.
TEST(Match, FailedFirstLiteralFailsInStart) {
  Pattern p({"LCOM", "N"});
  CMatchStateList list;
  CMatchState s;
  int tag = 0;
  EXPECT_FALSE(s.Start(nullptr, &list, "LPT1", 0, 4, p.First(), &tag, nullptr, nullptr));
  EXPECT_EQ(list.count, 0u);
  CItemGroup empty;
  EXPECT_FALSE(s.Start(nullptr, &list, "x", 0, 1, nullptr, &tag, nullptr, nullptr));
}

TEST(Match, EmptyVariableTextLetsNextItemStartInPlace) {
  CVarScope scope;
  CVarRefItem* declared = scope.Resolve(1, "vx", true);
  CValueItem* d = declared;
  // Resolve with true declares the variable and returns a reference item that the test has to
  // dispose of. The variable itself stays in the scope, where LookupRef finds it below.
  DisposeItem(d);
  bool accepted = true;
  scope.SetVariableValue(1, "vx", TextValue(0, ""), accepted);
  CItemGroup g;
  g.AppendItem(scope.LookupRef(1, "vx", false));
  g.AppendItem(new CNumberItem);
  Pattern holder({});
  CMatchStateList list;
  int tag = 0;
  auto* s = new CMatchState;
  // The reference stands for an empty text and takes no characters, so the number after it must
  // begin at position 0 as well and receive the whole "42".
  ASSERT_TRUE(s->Start(nullptr, &list, "42", 0, 2, static_cast<CValueItem*>(g.items.first), &tag, nullptr, nullptr));
  list.Append(s);
  CMatchState* w = list.FindWinner();
  ASSERT_NE(w, nullptr);
  CItemGroup* r = w->TakeResult();
  delete w;
  EXPECT_EQ(Written(r->LastItem()), "42");
  r->Done();
  delete r;
  g.Done();
}

// Every text up to 8 characters over a small alphabet: the pruned search
// gives the same answer as the plain one.
TEST(Match, PrunedEqualsPlainOnShortTexts) {
  std::vector<std::vector<std::string>> patterns = {{"S", "N", "S"}, {"N", "L:", "N"}, {"N", "S", "N", "S"}};
  const char alphabet[] = {'a', '1', ':'};
  for (auto& parts : patterns) {
    Pattern p(parts);
    std::vector<std::string> texts = {""};
    // The vector grows while it is walked, so the loop uses an index; an iterator would be
    // invalidated by push_back. Each text is extended by the three letters, which yields the texts
    // in order of length.
    for (size_t i = 0; i < texts.size(); i++) {
      if (texts[i].size() == 7 && parts.size() == 4) continue;
      // Patterns of three items see texts up to 8 characters, 9841 in all. The pattern of four
      // items stops at 6 characters, which is 1093 texts, because the plain search follows every
      // branch.
      if (texts[i].size() < 8 && (parts.size() < 4 || texts[i].size() < 6))
        for (char c : alphabet) texts.push_back(texts[i] + c);
    }
    for (auto& t : texts) ASSERT_EQ(MatchPruned(p, t), MatchPlain(p, t)) << t;
  }
}

// Values built to branch at nearly every position. The exact split is not checked here, only that
// a match is found and that the states appended stay within the cap.
TEST(Match, LongCraftedValuesStayWithinTheCap) {
  std::string text(120, 'a');
  text += std::string(10, '1') + std::string(120, 'b');
  Pattern three({"S", "N", "S"});
  DWORD states = 0;
  std::string v = MatchPruned(three, text, &states);
  EXPECT_NE(v, "-");
  EXPECT_LE(states, kMatchStateCap);
  // 250 characters can be cut into five non-empty pieces in about 156 million ways, so a search
  // that kept every way open could not finish within the cap.
  Pattern five({"S", "S", "S", "S", "S"});
  v = MatchPruned(five, std::string(250, 'x'), &states);
  EXPECT_NE(v, "-");
  EXPECT_LE(states, kMatchStateCap);
}

// --- Options -----------------------------------------------------------------------------------

void Option(COptionsItem& o, const char* value, const char* label = nullptr) {
  // The label is given before the value it belongs to. Without a label the cell shows the value
  // itself.
  if (label) Attr(o, kwOption, kwLabel, label);
  Attr(o, kwOption, vkString, value);
}

TEST(Options, LongestMatchCaseAndLabels) {
  COptionsItem abc;
  Option(abc, "A");
  Option(abc, "AB");
  Option(abc, "ABC");
  DWORD next = 0;
  bool complete = false, repeatable = true;
  // All of "A", "AB" and "ABC" are tried and the longest that fits wins. At "ABX" that is "AB", so
  // next is 2, the position just after it.
  ASSERT_TRUE(abc.MatchStep("ABX", 0, next, complete, repeatable));
  EXPECT_EQ(next, 2u);
  EXPECT_TRUE(complete);
  EXPECT_FALSE(repeatable);
  EXPECT_FALSE(abc.MatchStep("XYZ", 0, next, complete, repeatable));
  abc.caseSensitive = 0;
  ASSERT_TRUE(abc.MatchStep("abc", 0, next, complete, repeatable));
  // The range 0 to 2 names the first and last character, both included. The item takes over the
  // option and not the typed text, so "abc" is written back as "ABC".
  abc.SetValueFromText("abc", 0, 2);
  EXPECT_EQ(Written(&abc), "ABC");

  COptionsItem onOff;
  Option(onOff, "1", "On");
  Option(onOff, "0");
  char text[kTextHigh + 1] = {};
  DWORD index = 1;
  bool disabled = false;
  onOff.GetCellText(index, kTextHigh, text, 1, disabled);
  // The cell shows the label while the file gets the value: "On" on screen, "1" in the text.
  // Mixing the two up would write labels into the parameter file.
  EXPECT_STREQ(text, "On");
  EXPECT_EQ(Written(&onOff), "1");
  onOff.SetValueFromText("0", 0, 0);
  index = 1;
  onOff.GetCellText(index, kTextHigh, text, 1, disabled);
  EXPECT_STREQ(text, "0");
  EXPECT_EQ(Written(&onOff), "0");

  COptionsItem none;
  EXPECT_FALSE(none.MatchStep("A", 0, next, complete, repeatable));
  EXPECT_EQ(Written(&none), "");
  abc.Done();
  onOff.Done();
  none.Done();
}

TEST(Options, CloneKeepsChoiceAndCopyFromLongerList) {
  // A clone keeps the chosen index. CopyValue also goes by position and not by text: "B" at index
  // 1 selects "Y", and "C" at index 2 has no counterpart in a list of two.
  COptionsItem longer, shorter;
  for (const char* v : {"A", "B", "C"}) Option(longer, v);
  for (const char* v : {"X", "Y"}) Option(shorter, v);
  longer.SetValueFromText("C", 0, 0);
  CValueItem* c = nullptr;
  longer.Clone(c);
  EXPECT_EQ(Written(c), "C");
  EXPECT_EQ(static_cast<COptionsItem*>(c)->currentIndex, 2u);
  CValueItem* src = &longer;
  shorter.CopyValue(src);
  EXPECT_EQ(Written(&shorter), "X");  // the source's option lies beyond this list
  longer.SetValueFromText("B", 0, 0);
  shorter.CopyValue(src);
  EXPECT_EQ(Written(&shorter), "Y");
  DisposeItem(c);
  longer.Done();
  shorter.Done();
}

TEST(Options, OptionalComboAndDisabledFeedsVariable) {
  CVarScope scope;
  COptionsItem o;
  Attr(o, kwOptional, vkIdentifier, "optional");
  Option(o, "1", "On");
  Option(o, "0", "Off");
  Attr(o, kwId, vkIdentifier, "v", &scope);
  // Declare so the binding resolves.
  CValueItem* r = scope.Resolve(0, "v", true);
  DisposeItem(r);
  if (o.idBinding == nullptr) Attr(o, kwId, vkIdentifier, "v", &scope);
  EXPECT_EQ(Written(&o), "");  // undefined writes nothing
  // The item now has a value, but its condition is false, and a disabled item writes nothing
  // either. Both reasons for an empty text are thus checked apart.
  o.undefined = 0;
  o.condition = new CCondition;  // no expression: false
  EXPECT_EQ(Written(&o), "");
  // The default reaches the bound variable even though the item is disabled. The variable receives
  // the value "1" and not the label "On".
  o.ApplyDefault();
  TParValue v;
  scope.GetVariableValue(0, "v", v);
  EXPECT_EQ(v.type, ptText);
  EXPECT_STREQ(v.Text(), "1");
  // The condition is taken off again so that the item is enabled for the combo part. The pointer
  // is cleared so that nothing reaches the deleted condition.
  o.condition->Done();
  delete o.condition;
  o.condition = nullptr;

  // The combo lists the labels, the undefined text first for an optional
  // item; choosing an entry selects its option, the first one undefines.
  ASSERT_TRUE(view::Init_());
  // One complete edit: open the editor, select, accept, free the context. The context belongs to
  // the caller, so it is deleted here after it has been accepted.
  auto choose = [&](int entry, std::vector<std::string>* shown) {
    DWORD index = 1;
    CCellEditContext* context = nullptr;
    view::CView* editor = nullptr;
    o.CreateCellEditor(index, context, editor);
    ASSERT_NE(nullptr, context);
    if (shown)
      for (int i = 0; i < context->comboBox->Count(); ++i) {
        // An entry's text is read by selecting it, so listing the entries moves the selection. The
        // real choice must therefore come after this loop.
        context->comboBox->SetSel(i);
        shown->push_back(context->comboBox->GetText());
      }
    context->comboBox->SetSel(entry);
    o.AcceptCellEditor(context, true);
    delete context;
  };
  std::vector<std::string> shown;
  // The undefined text takes entry 0 and shifts the options by one, so entry 2 is the second
  // option, "Off", whose value is "0".
  choose(2, &shown);
  EXPECT_EQ((std::vector<std::string>{o.undefinedText, "On", "Off"}), shown);
  EXPECT_EQ(o.undefined, 0);
  EXPECT_EQ(Written(&o), "0");
  choose(0, nullptr);
  EXPECT_EQ(o.undefined, 1);
  EXPECT_EQ(Written(&o), "");
  o.Done();
}

// --- Nodes -------------------------------------------------------------------------------------

class CBlockDocument : public CParDocument {
 public:
  struct Block { DWORD first, last, type, direction; };
  struct Change { DWORD first, keyword, old, now; };
  std::vector<Block> blocks;
  std::vector<Change> changes;
  std::vector<std::string> errors;
  std::vector<DWORD> selected;
  bool refuse = false;
  DWORD AllocateChannel(DWORD, DWORD) override { return 0; }
  void SelectChannel(DWORD channel) override { selected.push_back(channel); }
  CDefNode* VariableChanged(CVariable*, const TParValue&, bool&) override { return nullptr; }
  bool ChangeChannelBlock(DWORD first, DWORD keyword, const TParValue& old, const TParValue& now) override {
    // A refused change is not recorded, so a test can tell from the size of changes whether an
    // edit went through.
    if (refuse) return false;
    changes.push_back({first, keyword, old.Number(), now.Number()});
    // Moving the last channel also updates the recorded block with that first channel. The test of
    // a widened new block reads its result from there.
    for (auto& b : blocks)
      if (b.first == first && keyword == kwChTo) b.last = now.Number();
    return true;
  }
  void LinkScope(CVarScope*) override {}
  void UnlinkScope() override {}
  bool ReserveBlock(DWORD first, DWORD last, DWORD type, DWORD direction) override {
    blocks.push_back({first, last, type, direction});
    return true;
  }
  void ReportBadChannelNumber() override {}
  void LoadLibraryPdt(CLoadedSectionList*, DWORD, const char*) override {}
  void ReleaseBlock(DWORD) override {}
  void AppendSingleChannel(DWORD type, DWORD direction, DWORD& first, DWORD& last, bool) override {
    // Every new block starts as the single channel 100, which gives the tests a fixed number to
    // count from.
    first = last = 100;
    blocks.push_back({first, last, type, direction});
  }
  void AddError(DWORD high, const char* text, DWORD, const char*, DWORD line) override {
    EXPECT_EQ(line, kNoLine);
    // high is the index of the last character, so the message has high + 1 characters.
    errors.emplace_back(text, high + 1);
  }
};

// A key with "channels" whose single parameter holds numbers carrying the
// given attributes.
CKeyDef* ChannelKey(CBlockDocument& doc, std::vector<std::pair<DWORD, DWORD>> attrs, bool channels = true) {
  // Builds the smallest key that can lay a block. The items keep the order of attrs, which is what
  // Item(key, index) counts on. The caller owns the key and must call Done before deleting it.
  auto* key = new CKeyDef;
  key->document = &doc;
  if (channels) key->flags |= nfChannels;
  auto* par = new CParDef;
  par->pattern = new CValuePattern;
  for (auto [keyword, value] : attrs) {
    auto* n = new CNumberItem;
    // The attribute only marks what the number means; its text "1" is replaced by the wanted value
    // on the next line.
    Attr(*n, keyword, vkNumber, "1");
    n->value = value;
    par->pattern->group.AppendItem(n);
  }
  key->AppendPar(par);
  par->pattern->group.SetOwner(par, key);  // as the definition reader links them
  return key;
}

// A key shows its block in the channel table from its first channel,
// "ch_from" before "ch_number"; only a key of channels with a document,
// and only when it has a first channel.
TEST(Nodes, AKeyOfChannelsShowsItsFirstChannel) {
  const struct {
    const char* name;
    std::vector<std::pair<DWORD, DWORD>> attrs;
    bool channels, document;
    std::vector<DWORD> selected;
  } cases[] = {
      {"from", {{kwChFrom, 10}, {kwChTo, 12}}, true, true, {10}},
      {"number", {{kwChNumber, 7}}, true, true, {7}},
      {"from before number", {{kwChNumber, 7}, {kwChFrom, 20}}, true, true, {20}},
      {"no first channel", {{kwChTo, 12}}, true, true, {}},
      {"not a key of channels", {{kwChFrom, 10}}, false, true, {}},
      {"no document", {{kwChFrom, 10}}, true, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CBlockDocument doc;
    CKeyDef* key = ChannelKey(doc, c.attrs, c.channels);
    if (!c.document) key->document = nullptr;
    key->ShowChannels();
    EXPECT_EQ(c.selected, doc.selected);
    key->Done();
    delete key;
  }
}

TEST(Nodes, RegisterChannelsTable) {
  const std::string noNumbers = qk::Cp1250<"Chybí definice čísel kanálů v PDT.">::data();
  const std::string noTo = qk::Cp1250<"Chybí definice parametru ch_to v PDT.">::data();
  const std::string inverted = qk::Cp1250<"Horní index bloku kanálů je větší než dolní index.">::data();
  // "ch_number" alone is not enough: without a count it is reported like a key with no numbers at
  // all. An inverted block, 15 to 10, is reported and registered all the same. A key without the
  // channels flag does neither.
  struct { std::vector<std::pair<DWORD, DWORD>> attrs; bool channels; std::string error; int blocks; DWORD first, last; } cases[] = {
      {{{kwChFrom, 10}, {kwChTo, 15}}, true, "", 1, 10, 15},
      {{{kwChNumber, 10}}, true, noNumbers, 0, 0, 0},
      {{}, true, noNumbers, 0, 0, 0},
      {{{kwChFrom, 10}}, true, noTo, 0, 0, 0},
      {{{kwChFrom, 15}, {kwChTo, 10}}, true, inverted, 1, 15, 10},
      {{{kwChFrom, 10}, {kwChTo, 15}}, false, "", 0, 0, 0},
  };
  for (auto& c : cases) {
    CBlockDocument doc;
    CKeyDef* key = ChannelKey(doc, c.attrs, c.channels);
    key->RegisterChannels();
    key->RegisterChannels();  // reports and registers once
    ASSERT_EQ(doc.errors.size(), c.error.empty() ? 0u : 1u);
    if (!c.error.empty()) {
      EXPECT_EQ(doc.errors[0], c.error);
    }
    ASSERT_EQ(doc.blocks.size(), size_t(c.blocks));
    if (c.blocks) {
      EXPECT_EQ(doc.blocks[0].first, c.first);
      EXPECT_EQ(doc.blocks[0].last, c.last);
      EXPECT_EQ(doc.blocks[0].type, kNoNumber);
    }
    key->Done();
    delete key;
  }
}

TEST(Nodes, NumberWithCount) {
  CBlockDocument doc;
  CKeyDef* key = ChannelKey(doc, {{kwChNumber, 10}});
  auto* count = new CNumberItem;
  Attr(*count, kwChCount, vkNumber, "4");
  static_cast<CParDef*>(key->pars.first)->pattern->group.AppendItem(count);
  // The last channel is first + count - 1: 10 + 4 - 1 = 13.
  key->RegisterChannels();
  ASSERT_EQ(doc.blocks.size(), 1u);
  EXPECT_EQ(doc.blocks[0].first, 10u);
  EXPECT_EQ(doc.blocks[0].last, 13u);
  key->Done();
  delete key;
}

TEST(Nodes, ZeroCountIsReported) {
  const std::string zero = qk::Cp1250<"Nulový počet kanálů.">::data();
  CBlockDocument doc;
  CKeyDef* key = ChannelKey(doc, {{kwChNumber, 10}});
  auto* count = new CNumberItem;
  Attr(*count, kwChCount, vkNumber, "0");
  static_cast<CParDef*>(key->pars.first)->pattern->group.AppendItem(count);
  // The error does not stop the registration: 10 + 0 - 1 gives a last channel of 9, one below the
  // first.
  key->RegisterChannels();
  ASSERT_EQ(1u, doc.errors.size());
  EXPECT_EQ(zero, doc.errors[0]);
  // The last channel is computed modulo 2^32 all the same.
  ASSERT_EQ(1u, doc.blocks.size());
  EXPECT_EQ(9u, doc.blocks[0].last);
  key->Done();
  delete key;
}

TEST(Nodes, BlockTypeAndDirectionFromTheValues) {
  CBlockDocument doc;
  CKeyDef* key = ChannelKey(doc, {{kwChFrom, 10}, {kwChTo, 15}});
  // The type from an option's value, the direction from a mapping of one
  // empty text, which maps every value.
  auto* type = new COptionsItem;
  Option(*type, "int");
  Option(*type, "real");
  // A mapping is given in pairs, first the text and then the channel type it stands for. The order
  // ties them together: "int" goes with kwInteger and "real" with kwReal.
  Attr(*type, kwChType, vkString, "int");
  Attr(*type, kwChType, kwInteger, "");
  Attr(*type, kwChType, vkString, "real");
  Attr(*type, kwChType, kwReal, "");
  type->SetValueFromText("real", 0, 3);
  auto* direction = new COptionsItem;
  Option(*direction, "any");
  Attr(*direction, kwChDirection, vkString, "");
  Attr(*direction, kwChDirection, kwOutput, "");
  direction->SetValueFromText("any", 0, 2);
  for (CValueItem* i : {static_cast<CValueItem*>(type), static_cast<CValueItem*>(direction)})
    static_cast<CParDef*>(key->pars.first)->pattern->group.AppendItem(i);
  key->RegisterChannels();
  ASSERT_EQ(1u, doc.blocks.size());
  EXPECT_EQ(10u, doc.blocks[0].first);
  EXPECT_EQ(15u, doc.blocks[0].last);
  EXPECT_EQ(kwReal, doc.blocks[0].type);
  EXPECT_EQ(kwOutput, doc.blocks[0].direction);
  key->Done();
  delete key;
}

// A channel group that fails to lay its block: an assertion of the
// module, and the next group is still asked.
class CFailingGroup : public CChannelGroupItem {
 public:
  bool fail = false;
  int asked = 0;
  void AllocateBlock(bool& ok) override {
    ++asked;
    // Reports failure through ok and counts the call, so the test can see that the walk went on to
    // the next group.
    ok = !fail;
  }
};

TEST(Nodes, FailingChannelGroupIsNoStopAndScopesAreReleasedUnlinked) {
  CBlockDocument doc;
  CKeyDef node;
  node.document = &doc;
  auto* failing = new CFailingGroup;
  failing->fail = true;
  auto* next = new CFailingGroup;
  node.AddChannelGroup(failing);
  node.AddChannelGroup(next);
  node.CheckChannelGroups();
  EXPECT_EQ(1, failing->asked);
  EXPECT_EQ(1, next->asked);
  EXPECT_TRUE(doc.errors.empty()) << "no message to the user";
  // A new instance whose group fails allocates nothing.
  EXPECT_FALSE(node.AllocateChannels());

  CRecordingDocument linking;
  CVarScope root;
  // The link is needed both ways before the section declares a variable: the document knows the
  // root scope and the root scope knows its document.
  linking.root = &root;
  root.SetOwner(&linking);
  CSectionDef section;
  section.document = &linking;
  CVariable* v = section.DeclareVariable(1, "x");
  ASSERT_NE(nullptr, v);
  EXPECT_EQ(v, section.DeclareVariable(1, "x")) << "declared once";
  // While the section is locked, ReleaseScope leaves its scope in place. After Unlock the same
  // call drops it and clears the pointer.
  section.Lock();
  section.ReleaseScope();
  EXPECT_NE(nullptr, section.scope) << "still linked: kept";
  section.Unlock();
  section.ReleaseScope();
  EXPECT_EQ(nullptr, section.scope);
  node.Done();
  section.Done();
}

TEST(Nodes, NewInstanceWithFixedCountIsWidened) {
  CBlockDocument doc;
  // kNoNumber marks a number not yet given. The document hands out the single channel 100, and the
  // fixed count of 8 then moves the last channel to 100 + 8 - 1 = 107.
  CKeyDef* key = ChannelKey(doc, {{kwChNumber, kNoNumber}});
  auto* count = new CNumberItem;
  Attr(*count, kwChCount, vkNumber, "8");
  static_cast<CParDef*>(key->pars.first)->pattern->group.AppendItem(count);
  EXPECT_TRUE(key->AllocateChannels());
  ASSERT_EQ(doc.blocks.size(), 1u);
  EXPECT_EQ(doc.blocks[0].first, 100u);
  EXPECT_EQ(doc.blocks[0].last, 107u);
  key->Done();
  delete key;
}

// --- Channel attributes ------------------------------------------------------------------------

// The document of the edits, as the items find it.
struct ConfigFixture : ::testing::Test {
  CBlockDocument doc;
  void SetUp() override {
    ASSERT_TRUE(view::Init_());
    // The items reach the document through this global pointer. TearDown clears it because doc is
    // a member and dies with the fixture.
    ConfigDocument = &doc;
  }
  void TearDown() override { ConfigDocument = nullptr; }
};

CValueItem* Item(CKeyDef* key, int index) {
  // The index counts from 0 and must lie within the group; the walk does not check for the end.
  vlist::CListElem* e = static_cast<CParDef*>(key->pars.first)->pattern->group.items.first;
  while (index-- > 0) e = e->next;
  return static_cast<CValueItem*>(e);
}

// Edits a number item through its count box: the new value, accepted.
void EditNumber(CValueItem* item, DWORD value) {
  DWORD index = 1;
  CCellEditContext* context = nullptr;
  view::CView* editor = nullptr;
  item->CreateCellEditor(index, context, editor);
  ASSERT_NE(nullptr, context);
  ASSERT_NE(nullptr, context->countBox);
  // The count box takes a signed number, so values above 2147483647 would arrive negative. The new
  // value reaches the item only through the accept that follows, which the document may still
  // refuse.
  context->countBox->SetValue(static_cast<std::int32_t>(value));
  item->AcceptCellEditor(context, true);
  delete context;
}

DWORD ValueOf(CValueItem* item) {
  TParValue v;
  item->GetValue(v);
  return v.Number();
}

TEST_F(ConfigFixture, FirstAndLastChannelDragEachOther) {
  CKeyDef* key = ChannelKey(doc, {{kwChFrom, 1}, {kwChTo, 8}});
  CValueItem* from = Item(key, 0);
  CValueItem* to = Item(key, 1);
  EditNumber(from, 20);
  ASSERT_EQ(1u, doc.changes.size());
  // A change of the first channel carries no block number of its own; the old value, 1, tells
  // which block is meant. A change of the last channel names the block by its first channel, here
  // 20.
  EXPECT_EQ(kNoNumber, doc.changes[0].first);
  EXPECT_EQ(kwChFrom, doc.changes[0].keyword);
  EXPECT_EQ(1u, doc.changes[0].old);
  EXPECT_EQ(20u, doc.changes[0].now);
  EXPECT_EQ(20u, ValueOf(from));
  // The block ran from 1 to 8, and a first channel of 20 lies above 8, so the last one is pulled
  // up to 20. Below, a last channel of 5 pulls the first down in the same way. The document is
  // told of one change per edit, not two.
  EXPECT_EQ(20u, ValueOf(to)) << "the last channel follows";
  EditNumber(to, 5);
  ASSERT_EQ(2u, doc.changes.size());
  EXPECT_EQ(20u, doc.changes[1].first);
  EXPECT_EQ(kwChTo, doc.changes[1].keyword);
  EXPECT_EQ(5u, ValueOf(to));
  EXPECT_EQ(5u, ValueOf(from)) << "the first channel follows";
  // A refused block change fails the edit: the value stays.
  doc.refuse = true;
  EditNumber(from, 30);
  EXPECT_EQ(5u, ValueOf(from));
  key->Done();
  delete key;
}

TEST_F(ConfigFixture, FirstValueOfANumberDefinesTheBlock) {
  CKeyDef* key = ChannelKey(doc, {{kwChNumber, 0}});
  auto* number = static_cast<CNumberItem*>(Item(key, 0));
  // An undefined number has no block yet, so its first value must reserve one, 10 to 13 for a
  // count of 4, and not report a change to an existing block.
  number->undefined = 1;
  auto* count = new CNumberItem;
  Attr(*count, kwChCount, vkNumber, "4");
  static_cast<CParDef*>(key->pars.first)->pattern->group.AppendItem(count);
  EditNumber(number, 10);
  ASSERT_EQ(1u, doc.blocks.size());
  EXPECT_EQ(10u, doc.blocks[0].first);
  EXPECT_EQ(13u, doc.blocks[0].last);
  EXPECT_EQ(kNoNumber, doc.blocks[0].type) << "undefined until given";
  EXPECT_EQ(10u, number->value);
  key->Done();
  delete key;
  // Without a "ch_count" beside it no block is reserved (its last channel
  // would wrap below the first).
  CKeyDef* alone = ChannelKey(doc, {{kwChNumber, 0}});
  static_cast<CNumberItem*>(Item(alone, 0))->undefined = 1;
  EditNumber(Item(alone, 0), 10);
  // doc is shared with the first key, so the one block counted here is still that key's.
  EXPECT_EQ(1u, doc.blocks.size());
  alone->Done();
  delete alone;
}

TEST_F(ConfigFixture, DirectionFromTheMappingAndAnUnmappedOneRefused) {
  CKeyDef* key = ChannelKey(doc, {{kwChFrom, 3}});
  auto* direction = new COptionsItem;
  for (const char* v : {"in", "out", "sideways"}) Option(*direction, v);
  Attr(*direction, kwChDirection, vkString, "in");
  Attr(*direction, kwChDirection, kwInput, "");
  Attr(*direction, kwChDirection, vkString, "out");
  Attr(*direction, kwChDirection, kwOutput, "");
  static_cast<CParDef*>(key->pars.first)->pattern->group.AppendItem(direction);
  auto choose = [&](int entry) {
    DWORD index = 1;
    CCellEditContext* context = nullptr;
    view::CView* editor = nullptr;
    direction->CreateCellEditor(index, context, editor);
    ASSERT_NE(nullptr, context);
    context->comboBox->SetSel(entry);
    direction->AcceptCellEditor(context, true);
    delete context;
  };
  // This item is not optional, so no undefined entry comes first and entry 1 is "out".
  choose(1);
  ASSERT_EQ(1u, doc.changes.size());
  EXPECT_EQ(3u, doc.changes[0].first);
  EXPECT_EQ(kwChDirection, doc.changes[0].keyword);
  EXPECT_EQ(kwOutput, doc.changes[0].now);
  EXPECT_EQ("out", Written(direction));
  // "sideways" is a valid option but has no direction mapped to it. The edit must leave both the
  // document and the item as they were.
  choose(2);
  EXPECT_EQ(1u, doc.changes.size()) << "no mapping for sideways";
  EXPECT_EQ("out", Written(direction)) << "the edit is refused";
  key->Done();
  delete key;
}

TEST_F(ConfigFixture, TypeFollowsItsVariable) {
  CVarScope scope;
  CKeyDef* key = ChannelKey(doc, {{kwChFrom, 7}});
  CValueItem* ref = scope.Resolve(0, "t", true);
  DisposeItem(ref);
  auto* type = new CStringItem;
  // The type is tied to a variable here, so a new value of the variable is what drives it. The
  // mapping then turns that value into a channel type. The key is deleted before the scope that
  // holds the variable goes.
  Attr(*type, kwChType, vkIdentifier, "t", &scope);
  Attr(*type, kwChType, vkString, "real");
  Attr(*type, kwChType, kwReal, "");
  static_cast<CParDef*>(key->pars.first)->pattern->group.AppendItem(type);
  EXPECT_FALSE(type->IsChannelItem()) << "the block is not registered yet";
  // Set by hand because the key has "ch_from" without "ch_to", which RegisterChannels would report
  // as an error.
  key->channelsRegistered = 1;
  ASSERT_TRUE(type->IsChannelItem());
  CVariable* t = scope.FindVariable(0, "t");
  ASSERT_NE(nullptr, t);
  bool ok = true;
  // A value without a mapping, "other", is passed over without a change to the block. "real" maps
  // to kwReal and is reported for the block that starts at 7.
  type->VariableChanged(t, TextValue(4, "other"), ok);
  EXPECT_TRUE(doc.changes.empty()) << "not in the mapping";
  type->VariableChanged(t, TextValue(3, "real"), ok);
  ASSERT_EQ(1u, doc.changes.size());
  EXPECT_EQ(7u, doc.changes[0].first);
  EXPECT_EQ(kwChType, doc.changes[0].keyword);
  EXPECT_EQ(kwReal, doc.changes[0].now);
  key->Done();
  delete key;
}

// A section whose name pattern holds numbers with the given attributes,
// holding one key with its own "channels" block 10 to 12.
CSectionDef* ChannelSection(CBlockDocument& doc, bool channels) {
  auto* section = new CSectionDef;
  section->document = &doc;
  if (channels) section->flags |= nfChannels;
  section->namePattern = new CValuePattern;
  for (auto [keyword, value] : {std::pair{kwChFrom, 1u}, std::pair{kwChTo, 4u}}) {
    auto* n = new CNumberItem;
    Attr(*n, keyword, vkNumber, "1");
    n->value = value;
    section->namePattern->group.AppendItem(n);
  }
  // The numbers belong to the section's name, so there is no parameter to give as owner, only the
  // section.
  section->namePattern->group.SetOwner(nullptr, section);
  // The section takes the key over: the test frees the section alone.
  section->AppendKey(ChannelKey(doc, {{kwChFrom, 10}, {kwChTo, 12}}));
  return section;
}

TEST(Sections, SectionWideBlockAndKeysWithTheirOwn) {
  for (bool channels : {true, false}) {
    SCOPED_TRACE(channels);
    CBlockDocument doc;
    CSectionDef* section = ChannelSection(doc, channels);
    auto* key = static_cast<CKeyDef*>(section->keys.first);
    section->RegisterChannels();
    // One block comes out either way. A section with the channels flag lays its own, 1 to 4, and
    // leaves the key's unregistered; without the flag the key lays 10 to 12.
    ASSERT_EQ(1u, doc.blocks.size());
    EXPECT_EQ(channels ? 1u : 10u, doc.blocks[0].first);
    EXPECT_EQ(channels ? 4u : 12u, doc.blocks[0].last);
    EXPECT_EQ(channels ? 0 : 1, key->channelsRegistered);
    if (channels) {
      // The section's first channel changes; the key keeps its own.
      bool changed = false;
      section->SetChannelAttribute(kwChFrom, 2, 0, "", changed);
      DWORD n = kNoNumber;
      section->GetChannelAttribute(kwChFrom, n);
      EXPECT_EQ(2u, n);
      EXPECT_EQ(10u, ValueOf(Item(key, 0)));
      EXPECT_EQ(12u, ValueOf(Item(key, 1)));
      // Without a name pattern of its own the key answers "ch_from" from
      // the section's name.
      key->GetChannelAttribute(kwChFrom, n);
      EXPECT_EQ(2u, n);
      // With a name pattern the key answers from its own name.
      key->namePattern = new CValuePattern;
      auto* own = new CNumberItem;
      Attr(*own, kwChFrom, vkNumber, "1");
      own->value = 30;
      key->namePattern->group.AppendItem(own);
      // The owner is set after the item has been appended, as in the helpers above, so that the
      // number is linked to the key.
      key->namePattern->group.SetOwner(nullptr, key);
      key->GetChannelAttribute(kwChFrom, n);
      EXPECT_EQ(30u, n);
    }
    section->Done();
    delete section;
  }
}

TEST(Sections, MultipleKeysAndLayout) {
  CSectionDef def;
  auto* a = new CKeyDef;
  auto* b = new CKeyDef;
  b->flags |= nfMultiple;
  def.AppendKey(a);
  def.AppendKey(b);
  CSectionDef* inst = nullptr;
  // The key marked multiple is left out of the new instance, which so holds one key of two. It
  // makes keys addable in both the definition and the instance.
  def.Clone(inst, true);
  EXPECT_EQ(inst->keys.count, 1u);
  EXPECT_EQ(def.keysAddable, 1);
  EXPECT_EQ(inst->keysAddable, 1);
  EXPECT_EQ(inst->GetKeyRowCount(), 1u);
  EXPECT_EQ(inst->tabular, 1);
  CSectionDef* empty = nullptr;
  CSectionDef none;
  none.Clone(empty, true);
  // A section without keys has no key rows and still counts as tabular.
  EXPECT_EQ(empty->keyRowCount, 0u);
  EXPECT_EQ(empty->tabular, 1);
  // The clones were allocated by Clone and are deleted here. The definitions live on the stack and
  // need Done alone.
  for (CSectionDef* s : {inst, empty}) {
    s->Done();
    delete s;
  }
  def.Done();
  none.Done();
}

}  // namespace match_test
}  // namespace qk_pdt
