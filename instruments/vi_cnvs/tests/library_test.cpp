// The component library file read and written: fixture libraries made by
// the test writer (a header alone, header lengths 0 and 11, UTF-16 texts,
// an oversize variable part, a damaged item between good ones, item
// length 0, stored and unknown storage bytes, lengths beyond the file,
// every readable version and a newer one), a library of three items
// written against its golden and read back field by field; saving with
// the conversion question, a partial library, a file that cannot be made
// and the saved event; storing drawings as items; identifiers.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "drawlib/library.h"
#include "golden_files.h"
#include "library_writer.h"
#include "qk/cp1250.h"
#include "qk_main/core.h"
#include "test_draw.h"
#include "vi_cnvso/draw_object.h"
#include "vi_cnvso/drawing_view.h"
#include "views/view.h"
#include "views/vstream.h"
#include "w32/codepage.h"

namespace {

namespace fs = std::filesystem;
using drawlib::CLibrary;
using drawlib::CLibraryItem;
using drawlib_test::Bytes;
using drawlib_test::TWriter;
using qk::DWORD;

Bytes FileBytes(const fs::path& path) { return drawlib_test::FileBytes(path.string()); }

// The assertion leaves this helper, not the calling test, which goes on after a failed write.
void PutFile(const fs::path& path, const Bytes& b) { ASSERT_TRUE(drawlib_test::PutFile(path.string(), b)) << path; }

// Returns what Read says. True does not mean that each item was kept: a dropped one shows in the
// library's Partial.
bool ReadLibrary(const Bytes& bytes, CLibrary& library) {
  vstream::CMemoryStream m;
  m.Init(bytes.data(), DWORD(bytes.size()));
  return library.Read(m);
}

// A failed Write is reported but does not stop the test; the bytes written so far are returned.
// They are copied out before the stream goes.
Bytes Written(CLibrary& library) {
  vstream::CMemoryStream m;
  EXPECT_TRUE(library.Write(m));
  return Bytes(m.Data(), m.Data() + m.Size());
}

// Takes a snapshot of the list in file order; a library without a list gives an empty vector. The
// pointers still belong to the library, so take a new snapshot after a call that changes its
// items.
std::vector<CLibraryItem*> ItemsOf(const CLibrary& library) {
  std::vector<CLibraryItem*> items;
  if (library.Items)
    for (vlist::CListElem* e = library.Items->first; e; e = e->next) items.push_back(static_cast<CLibraryItem*>(e));
  return items;
}

std::string TextOf(const Bytes& b) { return std::string(b.begin(), b.end()); }

// The variable part of an item: name, then note, each with its closing zero. An empty note still
// adds its zero.
Bytes Texts(const std::string& name, const std::string& note) {
  Bytes b = drawlib_test::AnsiZ(name);
  const Bytes n = drawlib_test::AnsiZ(note);
  b.insert(b.end(), n.begin(), n.end());
  return b;
}

// These tests work on bytes in memory and need no background view or compiler, unlike LibrarySave
// below.
class LibraryFile : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { view::Init_(); }
};

TEST_F(LibraryFile, HeadersAloneAndTheirLengthRules) {
  {
    CLibrary l;
    const Bytes file = drawlib_test::Header(drawlib::kLibraryVersion, drawlib_test::AnsiZ("Pumps")).b;
    ASSERT_TRUE(ReadLibrary(file, l));
    EXPECT_STREQ(l.Title, "Pumps");
    EXPECT_TRUE(ItemsOf(l).empty());
    const Bytes again = Written(l);
    // 12 fixed bytes, the title's 5 letters and its closing zero make 18.
    EXPECT_EQ(again.size(), 13u + 5u);
    EXPECT_EQ(again, file);
  }
  // Header length 0 and 11: no items whatever follows; 12: no title.
  for (std::int64_t length : {0, 11, 12}) {
    // The given length replaces the true one in the header. The same good item follows each time,
    // so its absence for 0 and 11 comes from the length alone.
    TWriter w = drawlib_test::Header(drawlib::kLibraryVersion, {}, length);
    drawlib_test::Item(w, drawlib::kLibraryVersion, Texts("a", ""), drawlib_test::EmptyDrawing());
    CLibrary l;
    ASSERT_TRUE(ReadLibrary(w.b, l)) << length;
    EXPECT_STREQ(l.Title, "");
    EXPECT_EQ(ItemsOf(l).size(), length == 12 ? 1u : 0u) << length;
  }
  // An 80-byte ANSI title is kept whole, a longer one cut to 80.
  {
    CLibrary l;
    // The 90 letters have no closing zero, so the reader has to end the title by itself.
    ASSERT_TRUE(ReadLibrary(drawlib_test::Header(drawlib::kLibraryVersion, Bytes(90, 'T')).b, l));
    EXPECT_EQ(std::string(l.Title), std::string(80, 'T'));
  }
}

TEST_F(LibraryFile, WideTitleNameAndNoteReadAsAnsi) {
  TWriter title;
  title.Wide(u"Čerpadla");
  TWriter w = drawlib_test::Header(drawlib::kLibraryVersion, title.b);
  TWriter texts;
  texts.Wide(u"Čerpadlo").Wide(u"Odstředivé");
  drawlib_test::Item(w, drawlib::kLibraryVersion, texts.b, drawlib_test::EmptyDrawing());
  CLibrary l;
  ASSERT_TRUE(ReadLibrary(w.b, l));
  // The expected texts are in code page 1250, the form the library holds in memory whatever form
  // the file used.
  EXPECT_STREQ(l.Title, "Čerpadla"_cz);
  ASSERT_EQ(ItemsOf(l).size(), 1u);
  EXPECT_STREQ(ItemsOf(l)[0]->Name, "Čerpadlo"_cz);
  EXPECT_STREQ(ItemsOf(l)[0]->Note, "Odstředivé"_cz);
  // Written back as ANSI with zero bytes.
  const Bytes again = Written(l);
  const std::string text = TextOf(again);
  // The zeros are added as characters because a literal with a zero inside would end there. The
  // search thus proves that name and note stand next to each other, each closed.
  EXPECT_NE(text.find(std::string("Čerpadlo"_cz) + '\0' + "Odstředivé"_cz + '\0'), std::string::npos);
}

TEST_F(LibraryFile, DamagedItemsAreDroppedAndAnOversizeHeaderFailsTheRead) {
  const Bytes drawing = drawlib_test::EmptyDrawing();
  // Puts the extra bytes right after a good drawing, so that the extra alone decides whether the
  // item is read.
  auto withContent = [&](const Bytes& extra) {
    Bytes b = drawing;
    b.insert(b.end(), extra.begin(), extra.end());
    return b;
  };
  // Field read tells whether the middle item survives. In the packed local data the first 32-bit
  // number is the unpacked length and the second the count of packed bytes: the cut text promises
  // 100 bytes from the 3 that follow.
  struct TCase {
    const char* what;
    Bytes content;
    bool read;
  } cases[] = {
      {"unknown storage of the local data", withContent(drawlib_test::LocalChunk("var", 7)), false},
      {"local data of 0xFFFFFFFF stored bytes",
       withContent(TWriter().Text(".LOC").U8(0).U32(0xFFFFFFFF).U32(0xFFFFFFFF).Text("x").b), false},
      {"local data of 0xFFFFFFFF bytes in a few packed ones",
       withContent(TWriter().Text(".LOC").U8(1).U32(0xFFFFFFFF).U32(6).Raw({0, 0xC3, 0x88, 0x19, 0x13, 0x10}).b),
       false},
      {"a table payload beyond the file", withContent(TWriter().Text(".EXP").U8(0).U32(1000).U32(1).b), false},
      {"a stored procedure",
       withContent(drawlib_test::ProceduresChunk({drawlib_test::ProcedureChunk("P", "procedure P();", 0)})), true},
      {"a procedure of storage 2",
       withContent(drawlib_test::ProceduresChunk({drawlib_test::ProcedureChunk("P", "procedure P();", 2)})), false},
      {"a packed text that is cut",
       withContent(TWriter().Text(".LOC").U8(1).U32(100).U32(3).Raw({0, 0xC3, 0x88}).b), false},
      {"a drawing that is cut", Bytes(drawing.begin(), drawing.begin() + 10), false},
  };
  // The case stands between two good items: "first" shows that earlier items stay, "last" that the
  // reader finds the next item after giving one up.
  for (const TCase& k : cases) {
    TWriter w = drawlib_test::Header(drawlib::kLibraryVersion, drawlib_test::AnsiZ("L"));
    drawlib_test::Item(w, drawlib::kLibraryVersion, Texts("first", ""), drawing, 1);
    drawlib_test::Item(w, drawlib::kLibraryVersion, Texts("middle", ""), k.content, 2);
    drawlib_test::Item(w, drawlib::kLibraryVersion, Texts("last", ""), drawing, 3);
    CLibrary l;
    // Damage inside one item does not fail the read as a whole; it costs that item and sets
    // Partial.
    ASSERT_TRUE(ReadLibrary(w.b, l)) << k.what;
    std::vector<std::string> names;
    for (CLibraryItem* i : ItemsOf(l)) names.emplace_back(i->Name);
    // The parentheses keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ(names, k.read ? (std::vector<std::string>{"first", "middle", "last"})
                            : (std::vector<std::string>{"first", "last"}))
        << k.what;
    EXPECT_EQ(l.Partial, !k.read) << k.what;
  }
  // A variable part of 4097 bytes fails the whole read: the items before
  // it stay, the title goes.
  TWriter w = drawlib_test::Header(drawlib::kLibraryVersion, drawlib_test::AnsiZ("L"));
  drawlib_test::Item(w, drawlib::kLibraryVersion, Texts("first", ""), drawing, 1);
  // Here it is the item's own header that is wrong, not its content, so the reader stops instead
  // of going on to a next item.
  drawlib_test::Item(w, drawlib::kLibraryVersion, Bytes(4097, 'n'), drawing, 2);
  CLibrary l;
  EXPECT_FALSE(ReadLibrary(w.b, l));
  EXPECT_STREQ(l.Title, "");
  ASSERT_EQ(ItemsOf(l).size(), 1u);
  EXPECT_TRUE(l.Partial);
}

TEST_F(LibraryFile, ItemLengthZeroGoesOnAfterTheContent) {
  TWriter w = drawlib_test::Header(drawlib::kLibraryVersion, drawlib_test::AnsiZ("L"));
  Bytes content = drawlib_test::EmptyDrawing();
  const Bytes local = drawlib_test::LocalChunk("var\r\n  n : integer;\r\nend_var;\r\n");
  content.insert(content.end(), local.begin(), local.end());
  // The final true writes 0 as the item's length. The reader then has to walk the drawing and the
  // local data to learn where "next" begins.
  drawlib_test::Item(w, drawlib::kLibraryVersion, Texts("zero", ""), content, 1, true);
  drawlib_test::Item(w, drawlib::kLibraryVersion, Texts("next", ""), drawlib_test::EmptyDrawing(), 2);
  CLibrary l;
  ASSERT_TRUE(ReadLibrary(w.b, l));
  ASSERT_EQ(ItemsOf(l).size(), 2u);
  // The local data has to be taken as part of the first item; if the reader stopped at the
  // drawing's end, the chunk would be met where the next item is expected.
  EXPECT_EQ(TextOf(ItemsOf(l)[0]->LocalData), "var\r\n  n : integer;\r\nend_var;\r\n");
  EXPECT_STREQ(ItemsOf(l)[1]->Name, "next");
}

TEST_F(LibraryFile, EveryReadableVersionAndNoNewerOne) {
  // 0x5FFFF and 0x60000 lie on either side of the limit: a higher low word is still readable, a
  // high word of 6 is not.
  for (DWORD version : {0x30000u, 0x40000u, 0x50000u, 0x5FFFFu, 0x60000u}) {
    TWriter w = drawlib_test::Header(version, drawlib_test::AnsiZ("V"));
    drawlib_test::Item(w, version, Texts("a", "b"), drawlib_test::EmptyDrawing(), 0x10);
    CLibrary l;
    const bool read = ReadLibrary(w.b, l);
    if (version >= 0x60000) {
      EXPECT_FALSE(read);
      continue;
    }
    ASSERT_TRUE(read) << std::hex << version;
    EXPECT_EQ(l.Version, version);
    ASSERT_EQ(ItemsOf(l).size(), 1u);
    CLibraryItem* i = ItemsOf(l)[0];
    EXPECT_STREQ(i->Name, "a");
    EXPECT_STREQ(i->Note, "b");
    // Files below 0x40000 carry no identifier, so the 0x10 passed above does not come back and the
    // field stays zero.
    EXPECT_EQ(i->Identifier[0], version >= 0x40000 ? 0x10 : 0) << std::hex << version;
    EXPECT_EQ(drawlib::IsZeroUuid(i->Identifier), version < 0x40000);
    // Readable is not the same as current: 0x5FFFF is read, yet it needs conversion just as
    // 0x30000 does.
    EXPECT_EQ(l.NeedsConversion(), version != 0x50000);
    // An older library with items is not written before its conversion.
    vstream::CMemoryStream m;
    EXPECT_EQ(l.Write(m), version == 0x50000);
  }
}

// The library of three items the golden holds: tables, local data and
// two procedures spread over them.
void FillThreeItems(CLibrary& l) {
  // The number is an upper limit, not the exact length: the title has 11 letters.
  l.SetTitle(12, "Three items");
  // The list has to exist before the first Append below.
  l.Items = new vlist::CList;
  const char* names[] = {"Tank", "Valve", "Čerpadlo"_cz};
  for (int k = 0; k < 3; ++k) {
    auto* i = new CLibraryItem;
    // Fixed identifiers, starting at 0x20, 0x40 and 0x60, keep the golden's bytes the same on each
    // run; random ones from NewUuid would not.
    for (DWORD b = 0; b < drawlib::kUuidSize; ++b) i->Identifier[b] = std::uint8_t(0x20 * (k + 1) + b);
    i->SetName(80, names[k]);
    i->SetNote(80, k == 1 ? "with a note" : "");
    // The widths 100, 101 and 102 make the drawings differ, so a mix-up between items shows in the
    // comparison.
    i->Drawing = drawlib_test::EmptyDrawing(100 + k, 50, 0x00FF00);
    // Tables holds whole chunks, tag and lengths included, one after the other, while LocalData
    // below holds the bare text without its chunk.
    if (k == 0) {
      i->Tables = drawlib_test::TableChunk(".EXP", Bytes(20, 0x41));
      const Bytes colors = drawlib_test::TableChunk(".CLR", Bytes(9, 0x42));
      i->Tables.insert(i->Tables.end(), colors.begin(), colors.end());
    }
    if (k == 1) {
      const std::string local = "var\r\n  level : real;\r\nend_var;\r\n";
      i->LocalData.assign(local.begin(), local.end());
    }
    if (k == 2) {
      const std::string fill = "procedure Fill();\r\nbegin\r\n  level = level + 1\r\nend_procedure;\r\n";
      const std::string drain = "procedure Drain();\r\nbegin\r\n  level = 0\r\nend_procedure;\r\n";
      // The order of the two calls matters: the read-back test compares the procedures position by
      // position.
      i->AddProcedure("Fill#", fill.data(), DWORD(fill.size()));
      i->AddProcedure("Drain#", drain.data(), DWORD(drain.size()));
    }
    l.Items->Append(i);
  }
}

TEST_F(LibraryFile, ThreeItemsAreWrittenAsTheGoldenAndReadBackFieldByField) {
  CLibrary l;
  FillThreeItems(l);
  const Bytes written = Written(l);
  const std::string golden = std::string(QK_TEST_DATA_DIR) + "/library/three_items.ldr";
  // With updating on, the golden is replaced first and the comparison below then reads the new
  // file. The checks after it run in both modes.
  if (UpdateGoldens()) PutFile(golden, written);
  EXPECT_EQ(written, FileBytes(golden));
  CLibrary back;
  ASSERT_TRUE(ReadLibrary(written, back));
  EXPECT_FALSE(back.Partial);
  EXPECT_STREQ(back.Title, "Three items");
  EXPECT_EQ(back.Version, drawlib::kLibraryVersion);
  const std::vector<CLibraryItem*> a = ItemsOf(l), b = ItemsOf(back);
  // Stops here if an item is missing, because the loop indexes both vectors up to 2.
  ASSERT_EQ(b.size(), 3u);
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(0, std::memcmp(a[k]->Identifier, b[k]->Identifier, drawlib::kUuidSize)) << k;
    EXPECT_STREQ(a[k]->Name, b[k]->Name);
    EXPECT_STREQ(a[k]->Note, b[k]->Note);
    EXPECT_EQ(a[k]->Drawing, b[k]->Drawing);
    EXPECT_EQ(a[k]->LocalData, b[k]->LocalData);
    EXPECT_EQ(a[k]->Tables, b[k]->Tables);
    // The loop below tests p alone and moves q along with it; without equal counts q could run off
    // the end of a shorter list.
    ASSERT_EQ(a[k]->Procedures.count, b[k]->Procedures.count);
    for (vlist::CListElem *p = a[k]->Procedures.first, *q = b[k]->Procedures.first; p; p = p->next, q = q->next) {
      EXPECT_STREQ(static_cast<drawlib::CItemProcedure*>(p)->Name, static_cast<drawlib::CItemProcedure*>(q)->Name);
      EXPECT_EQ(static_cast<drawlib::CItemProcedure*>(p)->Text, static_cast<drawlib::CItemProcedure*>(q)->Text);
    }
  }
  // Writing what was read gives the same bytes again, so reading loses nothing that the writer
  // puts out, even in fields not compared above.
  EXPECT_EQ(Written(back), written);
  // Tables of length 0 are not kept; an item without extras ends at its
  // drawing's end mark.
  TWriter w = drawlib_test::Header(drawlib::kLibraryVersion, drawlib_test::AnsiZ("L"));
  Bytes content = drawlib_test::EmptyDrawing();
  // The empty .CLR comes first, so the reader has to pass over it and still find the .EXP after
  // it.
  for (const Bytes& t : {drawlib_test::TableChunk(".CLR", {}), drawlib_test::TableChunk(".EXP", Bytes(3, 7))})
    content.insert(content.end(), t.begin(), t.end());
  drawlib_test::Item(w, drawlib::kLibraryVersion, Texts("t", ""), content);
  CLibrary t;
  ASSERT_TRUE(ReadLibrary(w.b, t));
  ASSERT_EQ(ItemsOf(t).size(), 1u);
  // The kept chunk is equal byte for byte to the one written, with no trace of the empty table.
  EXPECT_EQ(ItemsOf(t)[0]->Tables, drawlib_test::TableChunk(".EXP", Bytes(3, 7)));
}

TEST_F(LibraryFile, IdentifiersAsTextBothWays) {
  drawlib::TUuid id = {};
  // The first three groups are stored low byte first: 00112233 becomes 33 22 11 00, 4455 becomes
  // 55 44 and 6677 becomes 77 66. The last two groups keep their order, hence 0x88 at 8 and 0xFF
  // at 15.
  ASSERT_TRUE(CLibrary::UuidFromText("00112233-4455-6677-8899-AABBCCDDEEFF", id));
  EXPECT_EQ(id[0], 0x33);  // the first field little-endian
  EXPECT_EQ(id[4], 0x55);
  EXPECT_EQ(id[6], 0x77);
  EXPECT_EQ(id[8], 0x88);
  EXPECT_EQ(id[15], 0xFF);
  // One byte more than the limit passed to UuidToText, for the closing zero.
  char text[drawlib::kUuidTextHigh + 1] = "";
  ASSERT_TRUE(CLibrary::UuidToText(id, drawlib::kUuidTextHigh, text));
  // Both letter cases are read, but the text is written in small letters, so a round trip need not
  // give the same string.
  EXPECT_STREQ(text, "00112233-4455-6677-8899-aabbccddeeff");
  // Empty, one digit short, a wrong separator, a letter that is no hex digit, and braces: the
  // parser takes the bare 36-character form and none of these.
  for (const char* bad : {"", "00112233-4455-6677-8899-AABBCCDDEEF", "00112233x4455-6677-8899-AABBCCDDEEFF",
                          "0011223G-4455-6677-8899-AABBCCDDEEFF", "{00112233-4455-6677-8899-AABBCCDDEEFF}"})
    EXPECT_FALSE(CLibrary::UuidFromText(bad, id)) << bad;
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    CLibrary::NewUuid(id);
    // The third group is stored low byte first, so its leading digit, the version of a UUID, is
    // the high half of byte 7 and not of byte 6.
    EXPECT_EQ(id[7] >> 4, 4);  // random form
    CLibrary::UuidToText(id, drawlib::kUuidTextHigh, text);
    seen.insert(text);
  }
  // The set drops duplicates, so 50 entries mean that no identifier came twice.
  EXPECT_EQ(seen.size(), 50u);
  CLibrary::ClockUuid(id);
  // Identifiers of the clock form end in the fixed bytes 0x55 0xAA; the other bytes are not
  // checked here.
  EXPECT_EQ(id[14], 0x55);
  EXPECT_EQ(id[15], 0xAA);
}

// The background view of the saving tests: it keeps the broadcasts it
// gets.
class CSavedEvents : public view::CNodeView {
 public:
  // The code and a copy of the text of each event kept, in order of arrival. The copy lets a test
  // compare the path after Save has returned.
  std::vector<std::pair<std::uint32_t, std::string>> Seen;
  void ReceiveEvent(vcore::TEvent* event) override {
    // Data is read as zero-terminated text, which holds for this kind of event; others are ignored
    // before Data is touched.
    if (event->Kind == 0x4000) Seen.emplace_back(event->Code, static_cast<const char*>(event->Data));
  }
};

class LibrarySave : public ::testing::Test {
 protected:
  // Sets what Save depends on besides the library: a background that receives the saved event, a
  // compiler, and a folder named by the process number so that test programs running side by side
  // do not share files.
  void SetUp() override {
    view::Init_();
    dir_ = fs::temp_directory_path() / ("qk_library_save_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    qk_main::PBackground = &background_;
    qk_main::PDummyCompiler = &compiler_;
  }
  void TearDown() override {
    // The globals point at members of this fixture, so they are cleared before the fixture is
    // destroyed.
    qk_main::PBackground = nullptr;
    qk_main::PDummyCompiler = nullptr;
    ::unsetenv("QK_MSGBOX_ANSWERS");
    // With an error code remove_all does not throw, so a folder that cannot be removed does not
    // fail the test.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // A library of version 0x30000 with two items, in a file.
  fs::path OldLibrary() {
    TWriter w = drawlib_test::Header(0x30000, drawlib_test::AnsiZ("Old"));
    drawlib_test::Item(w, 0x30000, Texts("one", ""), drawlib_test::EmptyDrawing(10, 20));
    // The widths 10 and 30 let the conversion test tell the two drawings apart afterwards.
    drawlib_test::Item(w, 0x30000, Texts("two", ""), drawlib_test::EmptyDrawing(30, 40));
    const fs::path p = dir_ / "old.ldr";
    PutFile(p, w.b);
    return p;
  }
  // Gives the library its path and loads it; Save later writes to that same path. A failed load
  // ends this helper, not the test.
  static void Open(CLibrary& l, const fs::path& p) {
    l.SetPath(DWORD(p.string().size()), p.c_str());
    ASSERT_TRUE(l.Load());
  }
  fs::path dir_;
  CSavedEvents background_;
  vi_cnvs_test::CDrawCompiler compiler_;
};

TEST_F(LibrarySave, AnOlderLibraryIsConvertedOnlyAfterYes) {
  const fs::path p = OldLibrary();
  const Bytes before = FileBytes(p);
  char message[512] = "";
  {
    ::setenv("QK_MSGBOX_ANSWERS", "no", 1);
    CLibrary l;
    Open(l, p);
    // The size passed leaves one byte of the buffer for the closing zero.
    EXPECT_FALSE(l.Save(sizeof message - 1, message));
    // Answering no leaves no trace: the file keeps its bytes and no saved event goes out.
    EXPECT_EQ(FileBytes(p), before);
    EXPECT_TRUE(background_.Seen.empty());
  }
  ::setenv("QK_MSGBOX_ANSWERS", "yes", 1);
  CLibrary l;
  // Loaded afresh into a new object, so the refused attempt above cannot influence this one.
  Open(l, p);
  ASSERT_TRUE(l.Save(sizeof message - 1, message)) << message;
  // One save sends one event, and its text is the path of the file, by which other windows can
  // tell whether it concerns them.
  ASSERT_EQ(background_.Seen.size(), 1u);
  EXPECT_EQ(background_.Seen[0].first, 0x8000FBC0u);
  EXPECT_EQ(background_.Seen[0].second, p.string());
  // The checks below use the file read again, not the object in memory, so they prove what was
  // really written.
  CLibrary back;
  Open(back, p);
  EXPECT_EQ(back.Version, drawlib::kLibraryVersion);
  const std::vector<CLibraryItem*> items = ItemsOf(back);
  ASSERT_EQ(items.size(), 2u);
  // The old file had no identifiers; the conversion has to give each item one of its own, not the
  // same to both.
  EXPECT_FALSE(drawlib::IsZeroUuid(items[0]->Identifier));
  EXPECT_FALSE(drawlib::IsZeroUuid(items[1]->Identifier));
  EXPECT_NE(0, std::memcmp(items[0]->Identifier, items[1]->Identifier, drawlib::kUuidSize));
  for (CLibraryItem* i : items) {
    vstream::CMemoryStream m;
    m.Init(i->Drawing.data(), DWORD(i->Drawing.size()));
    vi_cnvso::CDrawingView v;
    // Reading with the current version proves that the drawing's bytes were converted too, not
    // just the number in the header.
    EXPECT_TRUE(v.ReadDrawing(&m, drawlib::kLibraryVersion));
    EXPECT_EQ(v.Width, i == items[0] ? 10 : 30);
    v.Done();
  }
}

TEST_F(LibrarySave, APartialLibraryAndAFileThatCannotBeMadeAreNotSaved) {
  TWriter w = drawlib_test::Header(drawlib::kLibraryVersion, drawlib_test::AnsiZ("L"));
  drawlib_test::Item(w, drawlib::kLibraryVersion, Texts("good", ""), drawlib_test::EmptyDrawing(), 1);
  Bytes bad = drawlib_test::EmptyDrawing();
  // Storage byte 9 is unknown, so this item is dropped on loading while Load itself still
  // succeeds.
  const Bytes local = drawlib_test::LocalChunk("x", 9);
  bad.insert(bad.end(), local.begin(), local.end());
  drawlib_test::Item(w, drawlib::kLibraryVersion, Texts("bad", ""), bad, 2);
  const fs::path p = dir_ / "partial.ldr";
  PutFile(p, w.b);
  char message[512] = "";
  CLibrary l;
  Open(l, p);
  EXPECT_TRUE(l.Partial);
  // Saving now would write the file without the dropped item and lose it for good; the refusal
  // leaves the bytes on disk as they were.
  EXPECT_FALSE(l.Save(sizeof message - 1, message));
  EXPECT_STREQ(message, "Neplatný nebo poškozený soubor knihovny."_cz);
  EXPECT_EQ(FileBytes(p), w.b);
  CLibrary fresh;
  const std::string nowhere = (dir_ / "missing" / "x.ldr").string();
  fresh.SetPath(DWORD(nowhere.size()), nowhere.c_str());
  // Cleared so that the text of the refusal above cannot satisfy the check below.
  message[0] = '\0';
  EXPECT_FALSE(fresh.Save(sizeof message - 1, message));
  EXPECT_NE(message[0], '\0');
  // A new library (version 0) needs no question and is written current.
  CLibrary made;
  const std::string path = (dir_ / "new.ldr").string();
  made.SetPath(DWORD(path.size()), path.c_str());
  made.SetTitle(3, "New");
  EXPECT_FALSE(made.NeedsConversion());
  ASSERT_TRUE(made.Save(sizeof message - 1, message));
  // No items were added, so the file is the header with its title and nothing after it.
  EXPECT_EQ(FileBytes(path), drawlib_test::Header(drawlib::kLibraryVersion, drawlib_test::AnsiZ("New")).b);
}

// Makes a new drawing on each call, with one object in it and a width chosen by the test so that
// the stored drawing can be recognised. It is handed straight to StoreItem; the tests keep no
// pointer to it.
vi_cnvso::CDrawingView* BoxDrawing(qk::INT width) {
  auto* v = new vi_cnvso::CDrawingView;
  v->Width = width;
  v->Height = 20;
  v->Objects.Append(vi_cnvso::CreateDrawObject(5));
  return v;
}

TEST_F(LibrarySave, StoringKeepsIdentifiersOfCurrentItemsAndNeedsAnInstrumentForItsExtras) {
  TWriter w = drawlib_test::Header(0x40000, drawlib_test::AnsiZ("Four"));
  drawlib_test::Item(w, 0x40000, Texts("kept", ""), drawlib_test::EmptyDrawing(), 0x31);
  CLibrary l;
  ASSERT_TRUE(ReadLibrary(w.b, l));
  // Position 0 replaces the existing item: drawing, name and note are new, while the identifier
  // 0x31 stays because files of version 0x40000 already carry one.
  l.StoreItem(BoxDrawing(50), nullptr, 0, nullptr, false, 4, "over", 0, "");
  std::vector<CLibraryItem*> items = ItemsOf(l);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0]->Identifier[0], 0x31);
  EXPECT_STREQ(items[0]->Name, "over");
  // The item moves to the current version by itself, since its new drawing is in the current
  // format, although the library was read as 0x40000.
  EXPECT_EQ(items[0]->Version, drawlib::kLibraryVersion);
  vstream::CMemoryStream m;
  m.Init(items[0]->Drawing.data(), DWORD(items[0]->Drawing.size()));
  vi_cnvso::CDrawingView v;
  ASSERT_TRUE(v.ReadDrawing(&m, drawlib::kLibraryVersion));
  EXPECT_EQ(v.Width, 50);
  EXPECT_EQ(v.Objects.count, 1u);
  v.Clear();
  // Past the end: a new item with a fresh identifier.
  l.StoreItem(BoxDrawing(60), nullptr, 7, nullptr, false, 3, "new", 0, "");
  // The earlier vector is a snapshot and does not know the new item.
  items = ItemsOf(l);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_FALSE(drawlib::IsZeroUuid(items[1]->Identifier));
  // Data or procedures without an instrument: nothing stored.
  l.StoreItem(BoxDrawing(70), nullptr, -1, nullptr, true, 4, "none", 0, "");
  // A selection with one entry counts as asking for procedures, even though the entry is null; the
  // nullptr passed in the calls above means no selection.
  const std::vector<qk_proc::CProcedureListElem*> selected{nullptr};
  l.StoreItem(BoxDrawing(70), nullptr, -1, &selected, false, 4, "none", 0, "");
  EXPECT_EQ(ItemsOf(l).size(), 2u);
  // Over an item of an older library: a new identifier.
  TWriter o = drawlib_test::Header(0x30000, drawlib_test::AnsiZ("Three"));
  drawlib_test::Item(o, 0x30000, Texts("old", ""), drawlib_test::EmptyDrawing());
  CLibrary old;
  ASSERT_TRUE(ReadLibrary(o.b, old));
  // Replaces position 0 as the first call did, but version 0x30000 has no identifier to keep, so
  // one is made.
  old.StoreItem(BoxDrawing(50), nullptr, 0, nullptr, false, 4, "over", 0, "");
  EXPECT_FALSE(drawlib::IsZeroUuid(ItemsOf(old)[0]->Identifier));
}

}  // namespace
