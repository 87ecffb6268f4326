// The document model: key order of the records, copies that share
// nothing, disposal of trees and lists, and the walk over compiled text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dv_markup/records.h"
#include "rtbase/storage.h"
#include "utilkit/storage_new.h"

namespace dv_markupb::records_test {

// Checks the document model record by record: how keys order and find records, what a copy owns,
// and how the walk cuts compiled bytes into items. Records that go into a tree or list are made
// with StorageNew, because disposing of the container also frees them; keys used only for
// comparing live on the stack. Several ownership checks have no expectation of their own and rely
// on the address and leak sanitizers to report a block freed twice or not at all.
TEST(Records, PositionKeysCompareAsUnsignedNumbers) {
  struct Case {
    std::uint32_t lowA, highA, lowB, highB;
    int expected;
  } cases[] = {
      {1, 0, 2, 0, -1},       {2, 0, 1, 0, 1},           {5, 0, 5, 0, 0},
      {0, 1, 0xFFFF, 0, 1},   // (1 << 16) > 0xFFFF
      {0, 0x8000, 1, 0, 1},   // 0x80000000 is large, not negative
      {0xFFFFFFFF, 0, 0, 0, 1},
  };
  for (const Case& c : cases) {
    CPositionTreeElem a, b;
    a.KeyLow = c.lowA;
    a.KeyHigh = c.highA;
    b.KeyLow = c.lowB;
    b.KeyHigh = c.highB;
    EXPECT_EQ(a.Compare(&b), c.expected) << c.lowA << "/" << c.highA;
  }
}

TEST(Records, AnAnchorKeyFindsTheLinkWhoseRangeHoldsIt) {
  vtree::CAVLTree anchors;
  // Both ends belong to a link, so the last range covers exactly one offset.
  for (auto [from, to] : {std::pair{10u, 20u}, {30u, 35u}, {50u, 50u}}) {
    auto* a = utilkit::StorageNew<CAnchorTreeElem>();
    a->From = from;
    a->To = to;
    anchors.Insert(a);
  }
  // No link starts at 0, so 0 can stand for nothing found.
  struct Case {
    std::uint32_t offset;
    std::uint32_t found;  // the From of the link found, 0 for none
  } cases[] = {{9, 0}, {10, 10}, {15, 10}, {20, 10}, {21, 0}, {35, 30}, {50, 50}, {51, 0}};
  for (const Case& c : cases) {
    CAnchorTreeElem key;
    // Only From is set: comparing the key with a link treats an offset inside the range as equal.
    // So 20 still finds 10 to 20, while 21 falls into the gap before 30.
    key.From = c.offset;
    vtree::CAVLTreeElem* out = nullptr;
    const bool ok = anchors.Find(&key, out);
    EXPECT_EQ(ok ? static_cast<CAnchorTreeElem*>(out)->From : 0u, c.found) << c.offset;
  }
  anchors.DisposeTree();
}

TEST(Records, LabelsAndMapsCompareTheirNamesByUnsignedCodes) {
  // Puts both texts into a pair of labels and a pair of maps and insists that the two kinds agree.
  auto cmp = [](const char* a, const char* b) {
    CAnchorLabelTreeElem x, y;
    std::strcpy(x.URL.data(), a);
    std::strcpy(y.URL.data(), b);
    CMapLabelTreeElem m, n;
    std::strcpy(m.MapName.data(), a);
    std::strcpy(n.MapName.data(), b);
    EXPECT_EQ(x.Compare(&y), m.Compare(&n));
    return x.Compare(&y);
  };
  EXPECT_EQ(cmp("A.HTM", "B.HTM"), -1);
  // Where one name is the beginning of the other, the longer one is greater.
  EXPECT_EQ(cmp("A.HTM#X", "A.HTM"), 1);
  EXPECT_EQ(cmp("A.HTM", "A.HTM"), 0);
  // 0xC8 is 200 against 90 for Z; as a signed char it would be -56 and sort first.
  EXPECT_EQ(cmp("\xC8", "Z"), 1);  // a CP1250 letter above ASCII
}

// The caller owns the result and must end it with Done before freeing its block.
CParagraphTreeElem* ParagraphWithTwoObjectsAndLines() {
  auto* p = utilkit::StorageNew<CParagraphTreeElem>();
  p->KeyLow = p->Start = 100;
  p->End = 180;
  p->Level = 2;
  p->Indent = 7;
  // Different keys keep both objects in the tree, and widths of 40 and 41 tell them apart after
  // copying.
  for (std::uint32_t k : {0u, 1u}) {
    auto* o = utilkit::StorageNew<CDataViewTreeElem>();
    o->KeyLow = k;
    o->ObjWidth = 40 + static_cast<std::int32_t>(k);
    std::strcpy(o->Src.data(), "PIC.GIF");
    p->Objects.Insert(o);
  }
  for (std::uint32_t s : {100u, 140u}) {
    auto* l = utilkit::StorageNew<CLineListElem>();
    l->Start = s;
    // End is the line's last offset here: 100 to 139, then 140 to 179.
    l->End = s + 39;
    l->Baseline = static_cast<std::int32_t>(s);
    p->Lines.Append(l);
  }
  return p;
}

TEST(Records, ACopiedParagraphSharesNoObjectOrLine) {
  CParagraphTreeElem* source = ParagraphWithTwoObjectsAndLines();
  auto* copy = utilkit::StorageNew<CParagraphTreeElem>();
  // A copy first lets go of what it held.
  auto* old = utilkit::StorageNew<CLineListElem>();
  copy->Lines.Append(old);
  copy->Copy(source);
  EXPECT_EQ(copy->Start, 100u);
  EXPECT_EQ(copy->Level, 2);
  EXPECT_EQ(copy->Indent, 7);
  EXPECT_EQ(copy->Key(), 100u);
  // Two and not three: the line the copy held before is gone.
  ASSERT_EQ(copy->Lines.count, 2u);
  ASSERT_EQ(source->Lines.count, 2u);
  // The equal counts asserted above keep b from running out before a.
  for (vlist::CListElem *a = source->Lines.first, *b = copy->Lines.first; a; a = a->next, b = b->next) {
    EXPECT_NE(a, b);
    EXPECT_EQ(static_cast<CLineListElem*>(a)->Start, static_cast<CLineListElem*>(b)->Start);
    EXPECT_EQ(static_cast<CLineListElem*>(a)->Baseline, static_cast<CLineListElem*>(b)->Baseline);
  }
  vtree::CAVLTreeElem *a = nullptr, *b = nullptr;
  ASSERT_TRUE(source->Objects.GetFirst(a));
  ASSERT_TRUE(copy->Objects.GetFirst(b));
  int n = 0;
  for (; a && b; source->Objects.GetNext(a, a), copy->Objects.GetNext(b, b), ++n) {
    EXPECT_NE(a, b);
    EXPECT_EQ(static_cast<CDataViewTreeElem*>(a)->ObjWidth, static_cast<CDataViewTreeElem*>(b)->ObjWidth);
    EXPECT_STREQ(static_cast<CDataViewTreeElem*>(b)->Src.data(), "PIC.GIF");
  }
  // The loop also ends when either tree runs out early, so the number of steps has to be checked.
  EXPECT_EQ(n, 2);
  // Both end on their own (ASan would see a shared record freed twice).
  for (CParagraphTreeElem* p : {source, copy}) {
    // Done first, as it needs the record to reach its objects and lines; only then may the block
    // itself go.
    p->Done();
    void* block = p;
    rtbase::StorageFree(block);
  }
}

TEST(Records, ObjectsFreeAPendingMapNameAndCopiesOwnTheirs) {
  auto* o = utilkit::StorageNew<CDataViewTreeElem>();
  // kMapNameHigh is the highest index, so the buffer needs one byte more.
  rtbase::StorageAllocate(o->Map, kMapNameHigh + 1);
  std::memset(o->Map, 0, kMapNameHigh + 1);
  std::strcpy(static_cast<char*>(o->Map), "#MAP");
  // The flag says that Map holds a name buffer belonging to this object.
  o->MapNamePending = 1;
  auto* copy = utilkit::StorageNew<CDataViewTreeElem>();
  copy->Copy(o);
  EXPECT_NE(copy->Map, o->Map);
  EXPECT_STREQ(static_cast<const char*>(copy->Map), "#MAP");
  // The copy must not end a view that it shares with its source.
  EXPECT_FALSE(copy->OwnsView);
  vtree::CAVLTree tree;
  tree.Insert(o);
  tree.DisposeTree();  // LSan reports the name buffer if Done leaves it
  // The source and its buffer are already freed, so this works only if the copy has a buffer of
  // its own.
  copy->Done();
  void* c = copy;
  rtbase::StorageFree(c);
}

TEST(Records, AMapCopyHasAreasOfItsOwnAndDisposalFreesThem) {
  vtree::CAVLTree maps;
  auto* m = utilkit::StorageNew<CMapLabelTreeElem>();
  std::strcpy(m->MapName.data(), "#A");
  for (int i = 0; i < 3; ++i) {
    auto* area = utilkit::StorageNew<CAreaListElem>();
    area->AreaRect.Init(i, i, 10, 10);
    m->Areas.Append(area);
  }
  auto* n = utilkit::StorageNew<CMapLabelTreeElem>();
  n->Copy(m);
  EXPECT_EQ(n->Areas.count, 3u);
  EXPECT_NE(n->Areas.first, m->Areas.first);
  // The areas were given x 0, 1 and 2, so a 2 at the end shows that the copy keeps their order.
  EXPECT_EQ(static_cast<CAreaListElem*>(n->Areas.last)->AreaRect.x, 2);
  // The tree is ordered by name, so the copy needs another one to stand beside its source.
  std::strcpy(n->MapName.data(), "#B");
  maps.Insert(m);
  maps.Insert(n);
  maps.DisposeTree();
}

// --- The compiled text ---------------------------------------------------------------------------------

std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

TEST(CompiledText, WalkGivesWordsBlanksSequencesAndLineEnds) {
  // "Ab" blank, a font change, "\x8Ac" (a CP1250 letter), line end, "d".
  const auto t = Bytes(std::string("Ab \x1B\x01\x05\0\0\0\x8A" "c\nd", 13));
  // The items start at offsets 0, 2, 3, 9, 11 and 12.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> items;  // kind, length
  for (std::uint32_t off = 0;;) {
    const TTextItem it = WalkItem(t.data(), static_cast<std::uint32_t>(t.size()), off, static_cast<std::uint32_t>(t.size()));
    if (it.Kind == tiEnd) break;
    items.push_back({it.Kind, it.Length});
    if (it.Kind == tiEscape) {
      EXPECT_EQ(it.Code, escFont);
    }
    // The walk keeps no state: the caller adds each length to find the next item.
    off += it.Length;
  }
  // The lengths add up to the 13 bytes of the text, so no byte is skipped or given twice.
  const std::vector<std::pair<std::uint32_t, std::uint32_t>> expected = {
      {tiWord, 2}, {tiBlank, 1}, {tiEscape, 6}, {tiWord, 2}, {tiLineEnd, 1}, {tiWord, 1}};
  EXPECT_EQ(items, expected);
}

TEST(CompiledText, ACutOffSequenceOrAnUnknownCodeEndsTheWalk) {
  const auto cut = Bytes(std::string("\x1B\x01\x05\0", 4));
  // A font change takes 6 bytes and only 4 are there.
  EXPECT_EQ(WalkItem(cut.data(), 4, 0, 4).Kind, tiEnd);
  // Complete in the text but past the paragraph's end.
  const auto full = Bytes(std::string("\x1B\x09\0\0\0\0", 6));
  // The same 6 bytes give an item or the end depending only on the last argument, the paragraph's
  // end.
  EXPECT_EQ(WalkItem(full.data(), 6, 0, 5).Kind, tiEnd);
  EXPECT_EQ(WalkItem(full.data(), 6, 0, 6).Kind, tiEscape);
  // A paragraph end past the text is cut at the text.
  EXPECT_EQ(WalkItem(full.data(), 5, 0, 6).Kind, tiEnd);
  const auto unknown = Bytes(std::string("\x1B\x0A\0\0\0\0", 6));
  // Code 10 lies just past the table of ten lengths, whose last index is 9, so the walk cannot
  // know how far to go.
  EXPECT_EQ(WalkItem(unknown.data(), 6, 0, 6).Kind, tiEnd);
  const auto lone = Bytes("\x1B");
  // There is no code byte after the 0x1B, and none may be read.
  EXPECT_EQ(WalkItem(lone.data(), 1, 0, 1).Kind, tiEnd);
}

TEST(CompiledText, ScanWordEndsAtTheCountOrAtBytesUpToBlank) {
  const auto t = Bytes("word\x1Bxx longer\ntext");
  // The result points at the word's last byte, not behind it: here the word has 3 - 0 + 1 = 4
  // bytes.
  EXPECT_EQ(ScanWord(t.data(), 20) - t.data(), 3);       // 0x1B ends it
  EXPECT_EQ(ScanWord(t.data() + 8, 20) - t.data(), 13);  // 0x0A ends it
  EXPECT_EQ(ScanWord(t.data() + 8, 3) - t.data(), 10);   // End − 1
  // A one-letter word also gives its own start, so the result alone does not tell it from a blank.
  EXPECT_EQ(ScanWord(t.data() + 7, 5) - t.data(), 7);    // a blank: itself
  // Indexed by the code, and each length includes the 0x1B and the code byte; entry 1, the font
  // change, is 6.
  EXPECT_EQ(escLen, (TESCSize{2, 6, 2, 6, 6, 2, 6, 2, 7, 6}));
}

}  // namespace dv_markupb::records_test
