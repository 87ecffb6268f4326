// The text view as a DataView: made by the registry, edited with
// synthesized keys and mouse events, text files and the ".TXT" record
// written and read back byte for byte, read-only mode and the entry points.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dv_note/textview.h"
#include "qk/cp1250.h"
#include "utilkit/clipboard.h"
#include "views/vdata.h"
#include "views/view.h"
#include "views/vmenu.h"
#include "views/vstream.h"

using namespace qk::literals;

namespace dv_note::view_test {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
void WriteFile(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// UTF-16 little-endian bytes of a UTF-16 text, with the mark when asked.
std::string Utf16(const std::u16string& s, bool mark = true) {
  std::string out = mark ? std::string("\xFF\xFE", 2) : std::string();
  for (char16_t u : s) {
    out.push_back(char(u & 0xFF));
    out.push_back(char(u >> 8));
  }
  return out;
}

std::string TextOf(const CTextView& v) {
  if (!v.Buffer) return {};
  return std::string(v.Buffer, v.GapStart) + std::string(v.Buffer + v.GapEnd + 1, v.BufferSize - 1 - v.GapEnd);
}

void Key(CTextView* v, std::uint32_t vk, std::uint8_t ch = 0, std::uint32_t mods = 0) {
  vcore::TEvent ev;
  ev.Kind = vcore::evKeyDown;
  ev.Code = vcore::MakeKeyCode(vk, ch, mods);
  ev.Target = v;
  v->ReceiveEvent(&ev);
}
void Command(CTextView* v, std::uint32_t id) {
  vcore::TEvent ev;
  ev.Kind = vcore::evCommand;
  ev.Code = id;
  ev.Target = v;
  v->ReceiveEvent(&ev);
}
constexpr std::uint32_t kShift = vcore::kcShift;
constexpr std::uint32_t kCtrl = vcore::kcCtrl;

class TextView : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The views read and write their histories under a home of their own.
    const fs::path home = fs::path(::testing::TempDir()) / ("qk_dv_note_views_" + std::to_string(::getpid()));
    fs::create_directories(home);
    setenv("QK_HOME", home.c_str(), 1);
    ASSERT_TRUE(view::Init_());
    vdata::Init_();
  }
  void SetUp() override {
    dir_ = fs::path(::testing::TempDir()) / ("qk_dv_note_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    for (CTextView* v : views_) {
      v->Done();
      delete v;
    }
    fs::remove_all(dir_);
  }
  // A selected view on a text (or a file).
  CTextView* Make(const std::string& text = "") {
    auto* v = new CTextView;
    views_.push_back(v);
    v->Init(vcore::TRect{0, 0, 400, 160});
    v->State |= view::sfSelected;
    if (!text.empty()) {
      vstream::CMemoryStream s;
      s.Init(text.data(), std::uint32_t(text.size()));
      char err[256];
      EXPECT_TRUE(v->OpenStream(&s, 255, err)) << err;
    }
    return v;
  }
  std::string Saved(CTextView* v) {
    const fs::path p = dir_ / "saved.txt";
    char err[256] = {};
    EXPECT_TRUE(v->Save(std::uint32_t(p.string().size()), p.string().c_str(), 255, err)) << err;
    return ReadFile(p);
  }
  fs::path dir_;
  std::vector<CTextView*> views_;
};

TEST_F(TextView, RegistryListsTheLibraryAndMakesViewsByIdAndByFile) {
  vdata::CDataViewBase base;
  base.Scan(QK_RUN_DIR);
  ASSERT_TRUE(base.DataViewExists(".TXT"));
  char name[80] = {};
  vgr::TIcon icon = nullptr;
  ASSERT_TRUE(base.GetDataViewProp(kTextId, 79, name, &icon));
  EXPECT_STREQ("Text", name);
  EXPECT_NE(nullptr, icon);  // the library's own editor icon

  vdata::CDataView* byId = base.InitDataView(".txt");
  ASSERT_NE(nullptr, byId);
  EXPECT_EQ(kTextId, byId->GetDataId());
  EXPECT_TRUE(byId->DataEmpty());
  base.DoneDataView(byId);

  const fs::path file = dir_ / "note.txt";
  WriteFile(file, "first\r\nsecond");
  vdata::CDataView* byFile = base.InitDataViewFile(std::uint32_t(file.string().size()), file.string().c_str());
  ASSERT_NE(nullptr, byFile);
  auto* text = dynamic_cast<CTextView*>(byFile);
  ASSERT_NE(nullptr, text);
  EXPECT_EQ("first\r\nsecond", TextOf(*text));
  EXPECT_EQ(2, text->vdata::CDataView::LogDim.y);
  EXPECT_STREQ(file.string().c_str(), text->FileName);
  base.DoneDataView(byFile);
  base.Done();
}

TEST_F(TextView, EntryPointsAnswerTheirSequences) {
  char id[4] = {0, 0, 0, 0};
  ScanOpenId(3, id);
  EXPECT_EQ(0, std::memcmp(id, ".TXT", 4));
  ScanOpenId(3, id);
  EXPECT_EQ(0, std::memcmp(id, vdata::NilId.data(), 4));
  vdata::TStr3_ data;
  ScanDataId(data);
  EXPECT_EQ(kTextId, data);
  ScanPrependId(data);
  EXPECT_EQ(vdata::NilId, data);
  EXPECT_EQ(0x400u, Version());

  const std::uint32_t runs = InitRuns();
  Init_();
  Init_();
  EXPECT_EQ(runs == 0 ? 1u : runs, InitRuns());
  EXPECT_GE(InitCount(), 2u);

  // The open dialog's sequence: all files, the text files, the end.
  CTextView* v = Make();
  char type[4] = {0, 0, 0, 0};
  char desc[80];
  v->GetOpenId(3, type, 79, desc);
  EXPECT_EQ(0, std::memcmp(type, ".*\0\0", 4));
  v->GetOpenId(3, type, 79, desc);
  EXPECT_EQ(0, std::memcmp(type, ".TXT", 4));
  v->GetOpenId(3, type, 79, desc);
  EXPECT_EQ(0, std::memcmp(type, vdata::NilId.data(), 4));
}

// A UTF-16 file edited with keys and saved: FF FE, UTF-16, CR LF.
TEST_F(TextView, Utf16FileEditedWithKeysSavesByteForByte) {
  CTextView* v = Make(Utf16(u"one\r\ntwo\r\nthree"));
  ASSERT_TRUE(v->Flags & tfReadAsUnicode);
  ASSERT_EQ("one\r\ntwo\r\nthree", TextOf(*v));

  // Tab over a selection of two lines indents them, Shift+Tab takes it back.
  Key(v, vcore::VK_DOWN, 0, kShift);
  Key(v, vcore::VK_DOWN, 0, kShift);
  Key(v, vcore::VK_TAB, 9);
  EXPECT_EQ("  one\r\n  two\r\nthree", TextOf(*v));
  Key(v, vcore::VK_TAB, 9, kShift);
  EXPECT_EQ("one\r\ntwo\r\nthree", TextOf(*v));

  // Cut a word and paste it on the next line.
  Key(v, vcore::VK_HOME, 0, kCtrl);
  EXPECT_FALSE(v->SelectActive);
  for (int i = 0; i < 3; ++i) Key(v, vcore::VK_RIGHT, 0, kShift);
  Key(v, 'X', 0x18, kCtrl);
  EXPECT_EQ("\r\ntwo\r\nthree", TextOf(*v));
  Key(v, vcore::VK_DOWN);
  Key(v, 'V', 0x16, kCtrl);
  EXPECT_EQ("\r\nonetwo\r\nthree", TextOf(*v));
  EXPECT_EQ(3u, v->Column);
  for (int i = 0; i < 3; ++i) Key(v, vcore::VK_HOME);
  EXPECT_EQ(0u, v->Column);
  Key(v, 'Z', 0x1A, kCtrl);
  EXPECT_EQ("\r\ntwo\r\nthree", TextOf(*v));
  EXPECT_FALSE(v->Saved);

  EXPECT_EQ(Utf16(u"\r\ntwo\r\nthree"), Saved(v));
  EXPECT_TRUE(v->Saved);
}

// A file keeps its own line ends: lines typed into a file of LF line ends
// (Return in the middle of a line, at its end, on a blank line) are saved
// with LF, in ANSI and in UTF-16; a file of CR LF keeps CR LF.
TEST_F(TextView, TypedLinesTakeTheFilesOwnLineEnds) {
  const struct {
    const char* what;
    std::string file, saved;
  } cases[] = {
      {"LF", "ab\n\ncd\n", "a\nb\n\n\nc\nd\n"},
      {"CR LF", "ab\r\n\r\ncd\r\n", "a\r\nb\r\n\r\n\r\nc\r\nd\r\n"},
      {"UTF-16 LF", Utf16(u"ab\n\ncd\n"), Utf16(u"a\nb\n\n\nc\nd\n")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CTextView* v = Make(c.file);
    // Return after "a", on the blank line, and after "c".
    Key(v, vcore::VK_RIGHT);
    Key(v, vcore::VK_RETURN, '\r');
    Key(v, vcore::VK_DOWN);
    Key(v, vcore::VK_HOME);
    Key(v, vcore::VK_RETURN, '\r');
    Key(v, vcore::VK_DOWN);
    Key(v, vcore::VK_HOME);
    Key(v, vcore::VK_RIGHT);
    Key(v, vcore::VK_RETURN, '\r');
    EXPECT_EQ(c.saved, Saved(v));
  }
  // A text cleared to be written anew takes the engine's CR LF again.
  CTextView* v = Make("ab\ncd\n");
  v->Clear();
  Key(v, 'X', 'x');
  Key(v, vcore::VK_RETURN, '\r');
  Key(v, 'Y', 'y');
  EXPECT_EQ("x\r\ny", Saved(v));
}

TEST_F(TextView, HomeAndBackTabFollowTheirColumnRules) {
  CTextView* v = Make("    abc\r\n");
  v->SetLineIndex(0, 5);  // on the b
  const DWORD homes[] = {4, 0, 4};
  for (DWORD want : homes) {
    Key(v, vcore::VK_HOME);
    EXPECT_EQ(want, v->LogColumn);
  }
  v->SetLineIndex(1, 13);  // virtual space
  const DWORD backTabs[] = {8, 0, 0};
  for (DWORD want : backTabs) {
    Key(v, vcore::VK_TAB, 9, kShift);
    EXPECT_EQ(want, v->LogColumn);
  }
  EXPECT_EQ("    abc\r\n", TextOf(*v));
}

TEST_F(TextView, CharactersOutsideTheCodePageSurviveAnEditAndASave) {
  // ā and a character outside the basic plane stand where the code page
  // shows replacements; the line below is edited.
  const std::u16string original = u"x\u0101y \U0001F600!\r\nend";
  CTextView* v = Make(Utf16(original));
  ASSERT_EQ(2u, v->Originals().size());
  v->SetLineIndex(1, 3);
  Key(v, '1', '1');
  // Type before the replaced characters too: their places move along.
  v->SetLineIndex(0, 0);
  Key(v, '2', '2');
  EXPECT_EQ(Utf16(u"2x\u0101y \U0001F600!\r\nend1"), Saved(v));

  // A replaced character that is deleted is gone like any other.
  v->SetLineIndex(0, 2);
  Key(v, vcore::VK_DELETE);
  EXPECT_EQ(Utf16(u"2xy \U0001F600!\r\nend1"), Saved(v));
  // The clipboard stays ANSI.
  v->SetLineIndex(0, 0);
  for (int i = 0; i < 3; ++i) Key(v, vcore::VK_RIGHT, 0, kShift);
  Key(v, 'C', 0x03, kCtrl);
  char clip[16] = {};
  ASSERT_TRUE(utilkit::GetClipboardText(15, clip));
  EXPECT_STREQ("2xy", clip);
}

TEST_F(TextView, BadAndBorderFilesOpenSafely) {
  struct Case {
    const char* what;
    std::string bytes;
    bool ok;
    std::string text;
    bool unicode;
  };
  const Case cases[] = {
      {"only the mark", std::string("\xFF\xFE", 2), true, "", true},
      {"ends with Ctrl+Z", std::string("ab\r\ncd\x1A"), true, "ab\r\ncd ", false},
      {"one byte", "a", true, "a", false},
      {"UTF-16 without a mark", Utf16(u"hi", false), true, "hi", true},
      {"odd UTF-16 length", Utf16(u"ab") + "c", true, "ab", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CTextView* v = Make();
    vstream::CMemoryStream s;
    s.Init(c.bytes.data(), std::uint32_t(c.bytes.size()));
    char err[256] = {};
    EXPECT_EQ(c.ok, v->OpenStream(&s, 255, err));
    EXPECT_EQ(c.text, TextOf(*v));
    EXPECT_EQ(c.unicode, (v->Flags & tfReadAsUnicode) != 0);
    EXPECT_TRUE(v->Saved);
  }
  // The mark alone saves back as the mark; after Clear a save is ANSI.
  CTextView* v = Make(std::string("\xFF\xFE", 2));
  EXPECT_EQ(std::string("\xFF\xFE", 2), Saved(v));
  v->Clear();
  v->InsertText("z", 1);
  EXPECT_EQ("z", Saved(v));
}

// A stream of 4 GiB or more: the 32-bit size cannot measure it.
class CUnmeasurableStream : public vstream::CMemoryStream {
 public:
  std::uint32_t Size() override { return 0xFFFFFFFFu; }
};

TEST_F(TextView, AFileTooLargeToMeasureIsRefused) {
  CTextView* v = Make("kept?");
  CUnmeasurableStream s;
  s.Init("abc", 3);
  char err[256] = {};
  EXPECT_FALSE(v->OpenStream(&s, 255, err));
  EXPECT_STRNE("", err);
  EXPECT_TRUE(v->DataEmpty());
  EXPECT_TRUE(v->Saved);
}

TEST_F(TextView, RecordIsWrittenAndReadBackByteForByte) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "line " + std::to_string(i) + "\r\n";
  CTextView* v = Make(text);
  v->NewLogPos({0, 12});
  ASSERT_EQ(12, v->vdata::CDataView::LogPos.y);
  vstream::CMemoryStream out;
  out.Init(nullptr, 0);
  ASSERT_TRUE(v->SaveDoc(&out));
  ASSERT_EQ(v->DocSize(), out.Size());
  std::string want(".TXT", 4);
  for (std::uint32_t n : {0u, 12u, std::uint32_t(text.size())})
    for (int b = 0; b < 4; ++b) want.push_back(char((n >> (8 * b)) & 0xFF));
  want += text;
  EXPECT_EQ(want, std::string(reinterpret_cast<const char*>(out.Data()), out.Size()));

  CTextView* back = Make();
  vstream::CMemoryStream in;
  in.Init(out.Data(), out.Size());
  ASSERT_TRUE(back->OpenDoc(&in));
  EXPECT_EQ(text, TextOf(*back));
  EXPECT_EQ(12, back->vdata::CDataView::LogPos.y);

  // Length 0: empty, the position is not restored.
  std::string empty = want.substr(0, 12) + std::string(4, '\0');
  vstream::CMemoryStream zero;
  zero.Init(empty.data(), std::uint32_t(empty.size()));
  ASSERT_TRUE(back->OpenDoc(&zero));
  EXPECT_TRUE(back->DataEmpty());
  EXPECT_EQ(0, back->vdata::CDataView::LogPos.y);

  // A saved position far to the right (another program's record): it is
  // taken as the farthest position, and moving the cursor stays in range.
  std::string far = want;
  for (int b = 0; b < 4; ++b) far[4 + b] = char(b == 3 ? 0x7F : 0xFF);
  vstream::CMemoryStream farIn;
  farIn.Init(far.data(), std::uint32_t(far.size()));
  ASSERT_TRUE(back->OpenDoc(&farIn));
  EXPECT_EQ(dv_note::kMaxLogX, back->vdata::CDataView::LogPos.x);
  back->FitCursor();
  EXPECT_LE(back->vdata::CDataView::LogPos.x, dv_note::kMaxLogX);

  // Another id, or a length the stream does not hold: the view is unchanged.
  CTextView* keep = Make("keep me");
  std::string other = want;
  other[1] = 'B';
  std::string longer = want.substr(0, 12) + std::string("\xFF\xFF\x00\x00", 4) + "short";
  for (const std::string& bad : {other, longer, want.substr(0, 10)}) {
    vstream::CMemoryStream s;
    s.Init(bad.data(), std::uint32_t(bad.size()));
    EXPECT_FALSE(keep->OpenDoc(&s));
    EXPECT_EQ("keep me", TextOf(*keep));
  }
}

TEST_F(TextView, ReservedAddressSpaceViewHoldsALargeDocument) {
  auto* v = new CVMTextView;
  views_.push_back(v);
  v->Init(vcore::TRect{0, 0, 400, 160});
  std::string text;
  while (text.size() < 3u << 20) text += "line of a large document\r\n";
  vstream::CMemoryStream s;
  s.Init(text.data(), std::uint32_t(text.size()));
  char err[256] = {};
  ASSERT_TRUE(v->OpenStream(&s, 255, err)) << err;
  EXPECT_EQ(text, TextOf(*v));
  EXPECT_EQ(0u, v->BufferSize % v->BufferUnit);
  v->SetLineIndex(1, 0);
  v->InsertText("x", 1);
  EXPECT_EQ(text.substr(0, 26) + "x" + text.substr(26), TextOf(*v));
}

TEST_F(TextView, CopyMakesAViewWithTheTextAndPosition) {
  std::string text;
  for (int i = 0; i < 30; ++i) text += "copy " + std::to_string(i) + "\r\n";
  CTextView* v = Make(text);
  v->NewLogPos({0, 9});
  auto* copy = dynamic_cast<CTextView*>(v->Copy());
  ASSERT_NE(nullptr, copy);
  views_.push_back(copy);
  EXPECT_EQ(text, TextOf(*copy));
  EXPECT_EQ(9, copy->vdata::CDataView::LogPos.y);
  EXPECT_NE(v->Buffer, copy->Buffer);
  // Data of another kind is not taken.
  vdata::CDataView other;
  copy->CopyData(&other);
  EXPECT_EQ(text, TextOf(*copy));
}

TEST_F(TextView, ReadOnlyViewCopiesOnCutAndIgnoresEditing) {
  CTextView* v = Make("alpha\r\nbeta");
  Command(v, cmReadOnly);
  ASSERT_FALSE(v->Editable);
  ASSERT_NE(nullptr, v->Menu);
  EXPECT_TRUE(v->Menu->IsChecked(cmReadOnly));
  for (int i = 0; i < 5; ++i) Key(v, vcore::VK_RIGHT, 0, kShift);
  utilkit::SetClipboardText("old", 3);
  Key(v, 'X', 0x18, kCtrl);
  char clip[16] = {};
  ASSERT_TRUE(utilkit::GetClipboardText(15, clip));
  EXPECT_STREQ("alpha", clip);
  Key(v, vcore::VK_DELETE);
  Key(v, vcore::VK_RETURN, 13);
  Key(v, vcore::VK_BACK, 8);
  Key(v, 'V', 0x16, kCtrl);
  Key(v, 'q', 'q');
  EXPECT_EQ("alpha\r\nbeta", TextOf(*v));
  EXPECT_TRUE(v->Saved);
  // The cursor still moves.
  Key(v, vcore::VK_DOWN);
  EXPECT_EQ(1u, v->Line);
}

TEST_F(TextView, InsertToggleTwiceRestoresCheckMarkAndStatusMode) {
  CTextView* v = Make("x");
  ASSERT_NE(nullptr, v->InitFriendStatusBar());
  EXPECT_EQ(nullptr, v->InitFriendStatusBar());
  CStatusBar* bar = v->FriendStatusBar;
  EXPECT_EQ(smInsert, bar->Mode);
  EXPECT_TRUE(v->Menu->IsChecked(cmInsertMode));
  Key(v, vcore::VK_INSERT);
  EXPECT_EQ(smOverwrite, bar->Mode);
  EXPECT_FALSE(v->Menu->IsChecked(cmInsertMode));
  Command(v, cmInsertMode);
  EXPECT_EQ(smInsert, bar->Mode);
  EXPECT_TRUE(v->Menu->IsChecked(cmInsertMode));
  // A change shows "Změna" until the document is saved.
  Key(v, 'a', 'a');
  EXPECT_TRUE(bar->Modified);
  Saved(v);
  EXPECT_FALSE(bar->Modified);
  v->DoneFriendWinViews();
  EXPECT_EQ(nullptr, v->FriendStatusBar);
}

TEST_F(TextView, DoubleClickSelectsTheWordAndDropsFillVirtualSpace) {
  CTextView* v = Make("alpha beta\r\nxy ");
  const std::int32_t cw = vgr::GetCharW(vgr::FixedFont(), 'a');
  vcore::TEvent ev;
  ev.Kind = vcore::evMouseDown;
  ev.Code = std::uint32_t(kTextLeftMargin + 8 * cw + cw / 2);  // on the t of beta
  ev.Y = 1;
  ev.Info = vcore::mbLeft | (vcore::mbLeft << 8);
  v->ReceiveEvent(&ev);
  EXPECT_TRUE(v->SelectActive);
  EXPECT_EQ(6u, v->SelColumn);
  EXPECT_EQ(10u, v->Column);

  // Past the end of the text, after a blank, nothing is selected.
  ev.Kind = vcore::evMouseDown;
  ev.Code = std::uint32_t(kTextLeftMargin + 5 * cw);
  ev.Y = v->LineHeight + 1;
  v->ReceiveEvent(&ev);
  EXPECT_EQ(1u, v->Line);
  EXPECT_EQ(3u, v->Column);
  EXPECT_FALSE(v->SelectActive);

  // A drop at column 5 of the short line pads it with spaces.
  vcore::TEvent drop;
  drop.Kind = vcore::evDragDrop;
  drop.Info = vcore::ddTextDropped;
  drop.Code = std::uint32_t(kTextLeftMargin + 5 * cw + 1);
  drop.Y = v->LineHeight + 1;
  const char text[] = "ZZ";
  drop.Data = const_cast<char*>(text);
  v->ReceiveEvent(&drop);
  EXPECT_EQ("alpha beta\r\nxy   ZZ", TextOf(*v));
  EXPECT_FALSE(v->Saved);
  Key(v, 'Z', 0x1A, kCtrl);
  EXPECT_EQ("alpha beta\r\nxy ", TextOf(*v));

  // Without a NUL in 65,535 bytes a drop is ignored.
  std::vector<char> endless(kMaxDropLength, 'q');
  drop.Data = endless.data();
  v->ReceiveEvent(&drop);
  EXPECT_EQ("alpha beta\r\nxy ", TextOf(*v));
}

TEST_F(TextView, DragBelowTheViewScrollsOneLinePerEvent) {
  std::string text;
  for (int i = 0; i < 30; ++i) text += "row " + std::to_string(i) + "\r\n";
  CTextView* v = Make(text);
  const std::int32_t page = v->LogSize.y;
  ASSERT_GT(page, 2);
  // The moves and the release wait in the queue before the press.
  const int moves = page + 3;
  for (int i = 0; i < moves; ++i) v->MakeEvent(vcore::evMouseMove, 20, v->Rect.h + 10);
  v->MakeEvent(vcore::evMouseUp, 20, v->Rect.h + 10);
  vcore::TEvent press;
  press.Kind = vcore::evMouseDown;
  press.Code = 20;
  press.Y = 1;
  press.Info = vcore::mbLeft;
  v->ReceiveEvent(&press);
  // The first move starts the selection and steps a line like the others.
  EXPECT_EQ(DWORD(moves), v->Line);
  EXPECT_TRUE(v->SelectActive);
  EXPECT_EQ(0u, v->SelLine);
  EXPECT_EQ(moves - page + 1, v->vdata::CDataView::LogPos.y);

  // Releasing on the anchor leaves no selection.
  v->NewLogPos({0, 0});
  v->MakeEvent(vcore::evMouseMove, 20 + 3 * vgr::GetCharW(vgr::FixedFont(), 'r'), 1);
  v->MakeEvent(vcore::evMouseMove, 20, 1);
  v->MakeEvent(vcore::evMouseUp, 20, 1);
  press.Kind = vcore::evMouseDown;
  v->ReceiveEvent(&press);
  EXPECT_EQ(0u, v->Line);
  EXPECT_FALSE(v->SelectActive);
}

}  // namespace dv_note::view_test
