// DWX files made by the tests' encoder, expanded into a text view: the
// three versions, protected or not, with the caption, cursor and saved
// state; wrong and cancelled passwords; the header's refusals; a root leaf;
// the progress texts; the output's growth; and files that point outside
// their data area or would expand past the cap.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dv_note/textview.h"
#include "dwx_encoder.h"
#include "qk_err/codes.h"
#include "qk_main/core.h"
#include "qk_main/run_window.h"
#include "qke_com/dwx.h"
#include "views/view.h"
#include "views/vview.h"

namespace dwx_tests {

namespace fs = std::filesystem;
using dwx_test::CDwxEncoder;
using dwx_test::TDwxFile;
using qk::DWORD;

// Records what the loader shows of its progress.
class CRecordingBars : public qk_main::CAbstractBarGraphManager {
 public:
  void SetBarMode(DWORD mode) override { Mode = mode; }
  void BarInit(DWORD, const char* title, DWORD, const char*, DWORD, const char* total, DWORD maximum) override {
    // The strings are copied, so a test can read them after the loader has returned.
    Title = title;
    Total = total;
    Maximum = maximum;
  }
  void BarUpdate(DWORD) override { ++Updates; }
  void BarDone() override { ++Dones; }
  DWORD Mode = 0, Maximum = 0, Updates = 0, Dones = 0;
  std::string Title, Total;
};

class Dwx : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(view::Init_());
    qke_DWX::Init_();
  }
  void SetUp() override {
    // The process id and test name keep parallel runs out of each other's folders; leftovers of an
    // earlier run are removed before the folder is made.
    folder = fs::temp_directory_path() / ("qke_dwx_" + std::to_string(::getpid()) + "_" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
    // The background is a global of the program, so the earlier one is kept here and put back in
    // TearDown.
    previousBackground = qk_main::PBackground;
    qk_main::PBackground = &background;
    view.Init(vcore::TRect{0, 0, 400, 160});
  }
  void TearDown() override {
    view.Done();
    qk_main::PBackground = previousBackground;
    ::unsetenv("QK_DIALOG_ANSWERS");
    std::error_code ec;
    // The form with an error code does not throw, so a failed removal cannot break the teardown.
    fs::remove_all(folder, ec);
  }
  // Writes the scripted dialog answers, one to a line, and names the script in the environment.
  // The stream closes on return, so the file is complete before the next Load.
  void Answers(const std::vector<std::string>& lines) {
    const fs::path script = folder / "answers.txt";
    std::ofstream out(script, std::ios::binary);
    for (const auto& l : lines) out << l << "\n";
    ::setenv("QK_DIALOG_ANSWERS", script.c_str(), 1);
  }
  DWORD Load(const std::string& bytes, const std::string& name = "PLANTAPPLICATION.DWX",
             qk_main::CAbstractBarGraphManager* bars = nullptr) {
    const fs::path p = folder / name;
    // The temporary stream closes at the end of this statement, so the whole file is on disk
    // before the loader opens it.
    std::ofstream(p, std::ios::binary) << bytes;
    const std::string s = p.string();
    return qke_DWX::LoadDWX(DWORD(s.size()), s.c_str(), &view, qk::TRUE_, bars);
  }
  std::string Text() {
    const char* chars = nullptr;
    DWORD n = 0;
    view.GetTextBlock(chars, n);
    return std::string(chars ? chars : "", n);
  }
  static TDwxFile Sample(int version, bool protect) {
    TDwxFile f;
    f.version = version;
    f.protect = protect;
    f.password = "heslo";
    f.pieces = {"var\r\n", "  x : real;\r\n", "end_var;\r\n", "(* DWX *)"};
    // With four pieces the encoder's codes are 11, 10, 01 and 00. This order gives the bits 00 11
    // 10 10 01, ten in all, so the stream ends inside its second byte; piece 1 comes twice to show
    // that a piece can be reused.
    f.sequence = {3, 0, 1, 1, 2};
    return f;
  }

  fs::path folder;
  view::CBackground background;
  view::CNodeView* previousBackground = nullptr;
  dv_note::CTextView view;
};

const char kSampleText[] = "(* DWX *)var\r\n  x : real;\r\n  x : real;\r\nend_var;\r\n";

TEST_F(Dwx, EveryVersionExpandsProtectedOrNot) {
  for (int version : {1, 2, 3}) {
    // An unprotected file gets the answer "cancel": if the loader asked for a password after all,
    // the load would fail.
    for (bool protect : {false, true}) {
      SCOPED_TRACE(std::to_string(version) + (protect ? " protected" : ""));
      // A protected version 1 asks but checks nothing: any answer opens it.
      Answers({protect ? (version == 1 ? "whatever" : "heslo") : "cancel"});
      // Marked unsaved first, so that DataSaved below shows the load itself set the state.
      view.SetSaved(false);
      ASSERT_EQ(0u, Load(CDwxEncoder::Encode(Sample(version, protect))));
      EXPECT_EQ(kSampleText, Text());
      // The caption holds the first 13 of the name's 16 characters and no extension, while
      // FileName keeps the whole name.
      EXPECT_EQ("Text - PLANTAPPLICAT", view.WinTitle);
      EXPECT_TRUE(view.DataSaved());
      EXPECT_EQ(0u, view.Line);
      EXPECT_NE(std::string::npos, std::string(view.FileName).find("PLANTAPPLICATION.DWX"));
    }
  }
}

TEST_F(Dwx, WrongAndCancelledPasswordsLeaveTheViewEmpty) {
  const std::string file = CDwxEncoder::Encode(Sample(3, true));
  Answers({"heslo"});
  // A good load fills the view first, so the empty text after the wrong password shows that the
  // old content was cleared.
  ASSERT_EQ(0u, Load(file));
  Answers({"jine"});
  // A wrong password is reported as a bad file, a cancelled one as a bad password.
  EXPECT_EQ(qk_err::ecBadDWXFile, Load(file));
  EXPECT_EQ("", Text());
  Answers({"cancel"});
  EXPECT_EQ(qk_err::ecBadPassword, Load(file));
  // A script without answers counts as a cancel.
  Answers({});
  EXPECT_EQ(qk_err::ecBadPassword, Load(file));
  EXPECT_EQ("", Text());
}

TEST_F(Dwx, HeaderRefusals) {
  const std::string good = CDwxEncoder::Encode(Sample(3, false));
  std::string version = good;
  // The encoder writes 45 plus the version, so versions 1 to 3 are '.', '/' and '0'; '1' is the
  // first character past them.
  version[0] = '1';
  std::string id = good;
  id[2] = 'Q';
  std::string end = good;
  end[4] = 0x1B;
  // Each case spoils one thing in a good file. The 59 bytes are one short of the 60 of a version 1
  // header; 70 bytes pass that length but are too few for version 3. The last case drops only the
  // final stream byte.
  struct {
    const char* what;
    std::string bytes;
    DWORD code;
  } cases[] = {
      {"empty", "", qk_err::ecFileIsEmpty},
      {"version 1 character", version, qk_err::ecBadDWXVersion},
      {"short header", good.substr(0, 59), qk_err::ecBadDWXFile},
      {"short version 3 header", good.substr(0, 70), qk_err::ecBadDWXFile},
      {"identifier", id, qk_err::ecBadDWXFile},
      {"identifier end", end, qk_err::ecBadDWXFile},
      {"data area cut", good.substr(0, good.size() - 1), qk_err::ecBadDWXFile},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.code, Load(c.bytes));
    EXPECT_EQ("", Text());
  }
  // An empty name must give exactly 2; for a missing file any code but 0 will do.
  EXPECT_EQ(2u, qke_DWX::LoadDWX(0, "", &view, qk::TRUE_, nullptr));
  const std::string missing = (folder / "missing.dwx").string();
  EXPECT_NE(0u, qke_DWX::LoadDWX(DWORD(missing.size()), missing.c_str(), &view, qk::TRUE_, nullptr));
}

TEST_F(Dwx, RootLeafWithoutBitsGivesItsPiece) {
  TDwxFile f;
  // A single piece makes the root a leaf, and the empty sequence gives no bits, yet the piece must
  // come out once.
  f.pieces = {"one piece"};
  EXPECT_EQ(0u, Load(CDwxEncoder::Encode(f)));
  EXPECT_EQ("one piece", Text());
}

TEST_F(Dwx, ProgressNamesTheBytesAndCountsTheBits) {
  // Two pieces: one bit a piece, so B is the sequence's length.
  struct {
    std::size_t bits;
    // Bits are rounded up to bytes, so 9 give 2, 8 give 1 and 41 give 6; the three cases also
    // cover the three endings of the Czech noun.
    const char* total;
  } cases[] = {{9, "2 bajty"}, {8, "1 bajt"}, {41, "6 bajt\xF9"}};
  for (const auto& c : cases) {
    TDwxFile f;
    f.pieces = {"a", "b"};
    f.sequence.assign(c.bits, 0);
    CRecordingBars bars;
    ASSERT_EQ(0u, Load(CDwxEncoder::Encode(f), "P.DWX", &bars));
    EXPECT_EQ(1u, bars.Mode);
    EXPECT_EQ(c.total, bars.Total);
    // The literal is split after \xE1 because the d that follows is a hex digit and would be read
    // into the escape.
    EXPECT_EQ("Zav\xE1" "d\xECn\xED spustiteln\xE9ho programu", bars.Title);
    EXPECT_EQ(c.bits, bars.Maximum);
    EXPECT_EQ(c.bits, bars.Updates);
    EXPECT_EQ(1u, bars.Dones);
    EXPECT_EQ(std::string(c.bits, 'a'), Text());
  }
}

TEST_F(Dwx, OutputGrowsInSteps) {
  qke_huf::CCoder coder;
  // The buffer comes from malloc and is released with free; CorrectHuge takes the pointer and
  // capacity by reference and may replace both.
  char* buffer = static_cast<char*>(std::malloc(qke_huf::kOutputStep));
  DWORD capacity = qke_huf::kOutputStep;
  // The first argument works as a position that must lie inside the buffer: 65535 is the last byte
  // of 65536, while 65536 needs a second step. 200000 goes straight to four steps, 262144.
  EXPECT_TRUE(coder.CorrectHuge(65535, buffer, capacity));
  EXPECT_EQ(65536u, capacity);
  buffer[0] = 'k';
  EXPECT_TRUE(coder.CorrectHuge(65536, buffer, capacity));
  EXPECT_EQ(131072u, capacity);
  EXPECT_EQ('k', buffer[0]);
  EXPECT_TRUE(coder.CorrectHuge(200000, buffer, capacity));
  EXPECT_EQ(262144u, capacity);
  EXPECT_FALSE(coder.CorrectHuge(qke_huf::kMaxOutput, buffer, capacity));
  std::free(buffer);

  TDwxFile f;
  f.pieces = {std::string(1000, 'p'), "q"};
  f.sequence.assign(100, 0);
  ASSERT_EQ(0u, Load(CDwxEncoder::Encode(f)));
  // 100 pieces of 1000 characters pass the first 65536 bytes, so a real load has to grow its
  // output too.
  EXPECT_EQ(100000u, Text().size());
}

// Outside input: references, piece offsets and the stream outside the data
// area, and a small file whose expansion would pass the cap.
TEST_F(Dwx, FilesPointingOutsideOrExpandingTooFarAreBad) {
  TDwxFile f;
  f.pieces = {"a", "b"};
  f.sequence = {0, 1};
  const std::string good = CDwxEncoder::Encode(f);
  const std::size_t header = qke_DWX::kVersion3HeaderSize;
  // The root node takes 4 bytes, two references of 16 bits, and the leaf of "a" follows it. The
  // leaf's piece offset comes after its own 4 bytes of markers, hence tree + 4 + 4 below.
  const std::size_t tree = 4;  // "a\0b\0"
  std::string child = good;
  // References count units of 4 bytes, so 0x7000 points 0x1C000 bytes into the tree, far past this
  // small file.
  dwx_test::Put16(child, header + tree, 0x7000);
  std::string piece = good;
  dwx_test::Put32(piece, header + tree + 4 + 4, 0x10000);
  // A piece at the stream's last byte (not zero): no end inside the area.
  std::string unterminated = good;
  dwx_test::Put32(unterminated, header + tree + 4 + 4, std::uint32_t(good.size() - header - 1));
  std::string treeOut = good;
  dwx_test::Put32(treeOut, qke_huf::kOffTreeOffset, 0x100000);
  for (const std::string* bad : {&child, &piece, &unterminated, &treeOut}) {
    EXPECT_EQ(qk_err::ecBadDWXFile, Load(*bad));
    EXPECT_EQ("", Text());
  }
  // 4 KB of stream over a piece of 2 KB: 32768 pieces, 64 MiB and more.
  TDwxFile big;
  big.pieces = {std::string(2048, 'w'), "x"};
  // 33000 pieces of 2048 bytes make 67584000 bytes, just over 64 MiB (67108864), from 33000 bits
  // or 4125 bytes of stream.
  big.sequence.assign(33000, 0);
  const std::string bomb = CDwxEncoder::Encode(big);
  EXPECT_LT(bomb.size(), 7000u);
  EXPECT_EQ(qk_err::ecBadDWXFile, Load(bomb));
  EXPECT_EQ("", Text());
}

}  // namespace dwx_tests
