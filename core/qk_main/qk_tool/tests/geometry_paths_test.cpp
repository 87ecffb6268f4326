// Instrument geometry, element lists and file paths: relative paths,
// whether an application finds a file, stock contexts, the minimum window
// sizes, position conversion, the list fillers over a compiled fixture, the
// project and example folders, and the set-path dialog run headless with
// scripted choices.
#include <gtest/gtest.h>

#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "../../qk_expr/tests/element_fixture.h"
#include "qk/cp1250.h"
#include "qk_comp/redirection.h"
#include "rtbase/wildcard.h"
#include "qk_tool/element_lists.h"
#include "qk_tool/file_paths.h"
#include "qk_tool/instrument_views.h"
#include "qk_tool/set_path_window.h"
#include "testkit/own_process.h"
#include "testkit/settings.h"
#include "views/vcont.h"
#include "views/view.h"
#include "views/vscreen.h"
#include "views/vtest.h"
#include "../../../../platform/views/tests/golden_files.h"

namespace {

namespace fs = std::filesystem;
using qk::DWORD;
using qk::INT;

// The first row shares "C:\app" and leaves "sub" by one "..", giving "..\data\x.txt". A trailing
// backslash on the base changes nothing. Two drives, or two paths with just the leading backslash
// in common, are refused, while equal paths succeed with an empty result.
TEST(ToolPaths, RelativePaths) {
  const struct {
    const char* base;
    const char* path;
    bool ok;
    const char* result;
  } cases[] = {
      {"C:\\app\\sub", "C:\\app\\data\\x.txt", true, "..\\data\\x.txt"},
      {"C:\\app", "C:\\app\\x.txt", true, ".\\x.txt"},
      {"C:\\app\\", "C:\\app\\x.txt", true, ".\\x.txt"},
      {"C:\\app\\a\\b", "C:\\app\\x.txt", true, "..\\..\\x.txt"},
      {"/home/u/app/sub", "/home/u/app/data/x.txt", true, "..\\data\\x.txt"},  // '/' separates as well
      {"C:\\app", "D:\\app\\x.txt", false, ""},
      {"\\a", "\\b", false, ""},
      {"C:\\app\\x.txt", "C:\\app\\x.txt", true, ""},
  };
  for (const auto& c : cases) {
    // The old content shows that a refused pair empties the result instead of leaving it as it
    // was.
    char result[64] = "old";
    EXPECT_EQ(qk_tool::CreateRelativePath(63, c.base, 63, c.path, sizeof result - 1, result), c.ok) << c.base;
    EXPECT_STREQ(result, c.result) << c.base << " " << c.path;
  }
}

// A compiler whose redirection sends *.bmp to a folder of a temporary tree.
class RedirectedFiles : public ::testing::Test {
 protected:
  // The process id keeps the trees of test processes running at the same time apart.
  fs::path root = fs::path(::testing::TempDir()) / ("qk_tool_paths_" + std::to_string(::getpid()));
  qk_test::CElementCompiler compiler;

  // The same file name lies in two folders, so a test can tell whether a path is the very place
  // the redirection leads to. The file lone.wav matches no rule at first, which leaves it out of
  // reach by its bare name.
  void SetUp() override {
    fs::create_directories(root / "pictures");
    fs::create_directories(root / "elsewhere");
    std::ofstream(root / "pictures" / "pic.bmp") << "BM";
    std::ofstream(root / "elsewhere" / "pic.bmp") << "BM";
    std::ofstream(root / "elsewhere" / "lone.wav") << "RIFF";
    qk_comp::CQKRed& red = compiler.Redirection;
    // The rule's "pictures" is a relative directory, so the base directory has to be the temporary
    // root for the lookup to end in this tree.
    rtbase::StrAssign(sizeof red.baseDir - 1, red.baseDir, DWORD(root.string().size()), root.string().c_str());
    FIOR::TRedRule* rule = red.AppendRule(5, "*.bmp");
    red.AppendDirectory(rule, 8, "pictures");
  }
  void TearDown() override { fs::remove_all(root); }
  std::string Path(const char* relative) { return (root / relative).string(); }
};

TEST_F(RedirectedFiles, FileOnPath) {
  const std::string found = Path("pictures/pic.bmp");
  const std::string other = Path("elsewhere/pic.bmp");
  const std::string lone = Path("elsewhere/lone.wav");
  const struct {
    std::string name;
    bool onPath;
  } cases[] = {
      {"", true},
      {"pic.bmp", true},        // a bare name found anywhere
      {found, true},            // the very place the redirection finds
      {other, false},           // found through the redirection, but in another directory
      {"missing.bmp", false},
      {lone, false},            // exists, but full paths are not kept
  };
  for (const auto& c : cases)
    EXPECT_EQ(qk_tool::FileOnPath(&compiler, DWORD(c.name.size()), c.name.c_str()), c.onPath) << c.name;
  // With full paths kept, a file that exists is acceptable where it stands, so the answer for
  // lone.wav turns from false to true with no new rule.
  compiler.Flags |= qk_comp::kModeFullPaths;
  EXPECT_TRUE(qk_tool::FileOnPath(&compiler, DWORD(lone.size()), lone.c_str()));
  // Without a compiler there is no redirection to ask, and even the name found above is refused.
  EXPECT_FALSE(qk_tool::FileOnPath(nullptr, 7, "pic.bmp"));
}

TEST(ToolGeometry, ContextsMinimumSizesAndPositions) {
  ASSERT_TRUE(view::Init_());
  // Indexes 0 to 35 select an entry of IGCArray; 36 is the first one past them and falls back to
  // DefaultGC.
  EXPECT_EQ(qk_tool::GetPQKGContext(0), &vcore::IGCArray[0]);
  EXPECT_EQ(qk_tool::GetPQKGContext(35), &vcore::IGCArray[35]);
  EXPECT_EQ(qk_tool::GetPQKGContext(36), &vcore::DefaultGC);

  // Reset puts fixed sizes in place, and Init later replaces them with sizes worked out from the
  // view metrics. The order matters here: the literal numbers below hold just between the two
  // calls.
  qk_tool::ResetMinWindowSizes();
  qk_tool::TSize size;
  qk_tool::GetMinWindowSize(false, size);
  EXPECT_EQ(size.Width, 128);
  EXPECT_EQ(size.Height, 32);
  qk_tool::GetMinClientSize(true, size);
  EXPECT_EQ(size.Width, 100);
  EXPECT_EQ(size.Height, 24);
  qk_tool::Init();
  qk_tool::GetMinWindowSize(false, size);
  EXPECT_EQ(size.Width, vcore::MinTrackWidth);
  EXPECT_EQ(size.Height, vcore::MinTrackHeight);
  qk_tool::GetMinClientSize(false, size);
  EXPECT_EQ(size.Width, vcore::MinTrackWidth - 2 * vcore::NoZoomFrameWidth);
  // The client area is the window less a frame on both sides and, in height, less the title and
  // one more pixel.
  EXPECT_EQ(size.Height, vcore::MinTrackHeight - 2 * vcore::NoZoomFrameWidth - (vcore::HeightOfTitle + 1));
  // For a tool window the sum runs the other way: the client area is fixed at 2 x 2, and the
  // window size is that plus the frames, the small title and one pixel.
  qk_tool::GetMinWindowSize(true, size);  // a 2 x 2 client area in a tool window
  EXPECT_EQ(size.Width, 2 + 2 * vcore::NoZoomFrameWidth);
  EXPECT_EQ(size.Height, 2 + 2 * vcore::NoZoomFrameWidth + vcore::SmallTitleHeight + 1);
  qk_tool::GetMinClientSize(true, size);
  EXPECT_EQ(size.Width, 2);
  EXPECT_EQ(size.Height, 2);
  // The rectangle equals the client minimum of a tool window, so a size exactly at the limit
  // passes. The same rectangle is too small for a normal window.
  qk_test::CTestInstrument small("small");
  small.Rect = vcore::TRect{0, 0, 2, 2};
  EXPECT_TRUE(qk_tool::CheckMinWindowSize(true, &small));
  EXPECT_FALSE(qk_tool::CheckMinWindowSize(false, &small));

  // Positions between owners: the same owner twice changes nothing.
  qk_test::CTestInstrument owner("owner"), inner("inner");
  owner.Rect = vcore::TRect{40, 30, 200, 100};
  inner.PVOwner = &owner;
  // The result tells whether the position was changed. Converting between equal owners, or from a
  // null owner, returns false and must leave x and y as they are.
  INT x = 5, y = 7;
  EXPECT_FALSE(qk_tool::IConvertPositionFromVOwnerToVOwner(&owner, &owner, x, y));
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 7);
  EXPECT_FALSE(qk_tool::IConvertPositionFromVOwnerToVOwner(nullptr, &owner, x, y));
  EXPECT_EQ(x, 5);
  // Made absolute and back again through the same chain.
  view::CBackground background;
  // Registering the owner completes the chain from inner through owner to the background, which
  // both conversions below walk.
  background.Register(&owner);
  const INT x0 = x, y0 = y;
  const bool moved = qk_tool::IConvertToAbs(&inner, false, x, y);
  // The offset depends on the view metrics, so the expected result is taken from the coordinates
  // themselves: true exactly when at least one of them moved.
  EXPECT_EQ(moved, x != x0 || y != y0);
  // The way back must report the same result as the way there and restore both starting values.
  EXPECT_EQ(qk_tool::IConvertToRel(&inner, false, x, y), moved);
  EXPECT_EQ(x, x0);
  EXPECT_EQ(y, y0);
  background.Forget(&owner);

  EXPECT_EQ(qk_tool::GetInstrFromView(nullptr), nullptr);
  EXPECT_EQ(qk_tool::GetInstrFromView(&owner), &owner);
  // A background is a view but no instrument, so it gives null just as a null view does.
  EXPECT_EQ(qk_tool::GetInstrFromView(&background), nullptr);
}

// --- List fillers -----------------------------------------------------------------------

class ElementListTest : public ::testing::Test {
 protected:
  qk_test::CElementCompiler compiler;
  qk_expr::CStackFrame frame;
  vcont::CListBox list;
  // Remembers the section made in each tree, so that Add creates it once and puts later elements
  // of that tree into it.
  std::map<qk_expr::CDataElementTree*, qk_expr::CIdSection*> sections;

  // Each element differs from its neighbours in type, kind bits or tree, so a filler that ignores
  // one of its filters shows up as an extra name. The elements go into the compiler's global frame
  // except local_const, which lives in the local frame and is listed when that frame is passed.
  void SetUp() override {
    ASSERT_TRUE(view::Init_());
    list.Init(vcore::TRect{0, 0, 100, 100});
    frame.Init(qk_expr::itkInstrument, &compiler);
    Add(compiler.GlobalFrame.Identifiers, "const_a", qk_def::vtLongReal, qk_tool::kElementConstant);
    Add(compiler.GlobalFrame.Identifiers, "const_flag", qk_def::vtLongReal,
        qk_tool::kElementConstant | qk_tool::kElementFlagged);
    Add(compiler.GlobalFrame.Identifiers, "const_text", qk_def::vtString, qk_tool::kElementConstant);
    Add(compiler.GlobalFrame.Identifiers, "var_a", qk_def::vtInt32, qk_tool::kElementVariable);
    Add(compiler.GlobalFrame.Identifiers, "var_16", qk_def::vtCard16,
        qk_tool::kElementVariable | qk_tool::kElement16Bit);
    Add(compiler.GlobalFrame.Identifiers, "in_a", qk_def::vtCard16,
        qk_tool::kElementChannel | qk_tool::kElementInputChannel);
    Add(compiler.GlobalFrame.Identifiers, "out_a", qk_def::vtCard16,
        qk_tool::kElementChannel | qk_tool::kElementOutputChannel);
    // A variable that can be read and written, as the compiler makes one.
    Add(compiler.GlobalFrame.Identifiers, "var_rw", qk_def::vtInt32,
        qk_tool::kElementVariable | qk_tool::kElementInputChannel | qk_tool::kElementOutputChannel);
    Add(compiler.GlobalFrame.Identifiers, "chan_16", qk_def::vtCard16,
        qk_tool::kElementChannel | qk_tool::kElement16Bit | qk_tool::kElementInputChannel);
    Add(frame.Identifiers, "local_const", qk_def::vtReal, qk_tool::kElementConstant);
  }
  void TearDown() override {
    list.Done();
    frame.DeallocateData();
  }

  // Kind is extended and not overwritten, which keeps the bits the element was constructed with. A
  // failed ASSERT leaves just this helper, so SetUp would go on with the next element.
  void Add(qk_expr::CDataElementTree& tree, const char* name, DWORD type, DWORD kind) {
    auto* e = utilkit::StorageNew<qk_test::CTestValueElement>();
    e->Type = type;
    e->Kind |= kind;
    e->SetId(DWORD(std::strlen(name)), name);
    // This is a reference into the map: assigning a new section below also stores it for the next
    // call with the same tree.
    qk_expr::CIdSection*& section = sections[&tree];
    if (section == nullptr) section = tree.AddSection(0, qk_expr::skHasAttributes, 0, 5, "lists");
    ASSERT_NE(section, nullptr);
    ASSERT_TRUE(tree.AddElementToSection(0, nullptr, section, e)) << name;
  }
  // Reading also empties the list box, so each expectation sees the output of the last filler
  // alone. Sorting makes the comparison independent of the order in which trees and sections are
  // walked.
  std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (std::int32_t i = 0; i < list.Count(); ++i) out.push_back(list.Item(i)->Text);
    list.DeleteAll();
    std::sort(out.begin(), out.end());
    return out;
  }
  using Names_ = std::vector<std::string>;
};

TEST_F(ElementListTest, PatternsTypeSetsFlagsAndChannels) {
  const DWORD numeric = qk_tool::kNumericTypeSet;
  // The type set drops const_text and the false argument drops const_flag. The next call differs
  // in that argument alone and gets const_flag back.
  qk_tool::AddConstToListBox(&list, numeric, 1, "*", false, &compiler, &frame);
  EXPECT_EQ(Names(), (Names_{"lists.const_a", "lists.local_const"}));
  qk_tool::AddConstToListBox(&list, numeric, 1, "*", true, &compiler, &frame);
  EXPECT_EQ(Names(), (Names_{"lists.const_a", "lists.const_flag", "lists.local_const"}));
  // Types are bits numbered by the type code, so adding the string bit admits const_text by type.
  // The pattern still refuses it, because the question mark stands for one character, and the null
  // frame leaves out local_const.
  qk_tool::AddConstToListBox(&list, numeric | (1u << qk_def::vtString), 13, "lists.const_?", false, &compiler, nullptr);
  EXPECT_EQ(Names(), (Names_{"lists.const_a"}));
  qk_tool::AddConstToListBox(&list, 1u << qk_def::vtString, 1, "*", false, &compiler, &frame);
  EXPECT_EQ(Names(), (Names_{"lists.const_text"}));

  // An empty pattern lets all names through, so type and kind alone decide here.
  qk_tool::AddVarToListBox(&list, numeric, 0, 0, "", false, false, &compiler, &frame);
  EXPECT_EQ(Names(), (Names_{"lists.var_a", "lists.var_rw"}));  // 16-bit variables need flag 16
  qk_tool::AddVarToListBox(&list, numeric, qk_tool::kFlag16BitAllowed, 0, "", false, false, &compiler, &frame);
  EXPECT_EQ(Names(), (Names_{"lists.var_16", "lists.var_a", "lists.var_rw"}));
  // The true argument asks for 16-bit variables alone and works even though the flags do not
  // include kFlag16BitAllowed.
  qk_tool::AddVarToListBox(&list, numeric, 0, 0, "", true, false, &compiler, &frame);
  EXPECT_EQ(Names(), (Names_{"lists.var_16"}));

  const DWORD all16 = qk_tool::kFlag16BitAllowed;
  // Channels (0x400) by the directions asked for; 16-bit channels only
  // when flag 16 allows them; a variable that can be read and written is
  // not a channel.
  qk_tool::AddChannelToListBox(&list, numeric, all16 | qk_tool::kFlagInputs, 0, "", false, &compiler);
  EXPECT_EQ(Names(), (Names_{"lists.chan_16", "lists.in_a"}));
  qk_tool::AddChannelToListBox(&list, numeric, qk_tool::kFlagOutputs, 0, "", false, &compiler);
  EXPECT_EQ(Names(), (Names_{"lists.out_a"}));
  // Both directions are asked for, but the true argument keeps 16-bit channels alone. The elements
  // in_a and out_a drop out, since the 16-bit kind bit decides and not their vtCard16 type.
  qk_tool::AddChannelToListBox(&list, numeric, all16 | qk_tool::kFlagInputs | qk_tool::kFlagOutputs, 0, "", true,
                               &compiler);
  EXPECT_EQ(Names(), (Names_{"lists.chan_16"}));
  qk_tool::AddChannelToListBox(&list, numeric, all16, 0, "", false, &compiler);
  EXPECT_TRUE(Names().empty());  // no direction asked for

  // The combo box form fills the box's own list; no box, nothing.
  vcont::CComboBox combo;
  combo.Init(vcore::TRect{0, 0, 100, 20}, 0, 1);
  qk_tool::AddConstToComboBox(&combo, numeric, 1, "*", false, &compiler, &frame);
  // The list is dereferenced on the next line, so a missing one has to end the test here. The two
  // entries expected are const_a and local_const, as in the first list box call.
  ASSERT_NE(combo.List, nullptr);
  EXPECT_EQ(combo.List->Count(), 2);
  combo.Done();
  // There is nothing to compare after these two calls; the test passes when they return without
  // using the null target.
  qk_tool::AddConstToListBox(nullptr, numeric, 1, "*", false, &compiler, &frame);
  qk_tool::AddConstToComboBox(nullptr, numeric, 1, "*", false, &compiler, &frame);
}

// --- Project and example folders -------------------------------------------------------

// Each test in a process of its own, whose settings are made before
// anything starts a thread.
class SysPathTest : public testkit::TOwnProcessTest {
 protected:
  fs::path root = fs::path(::testing::TempDir()) / ("qk_tool_syspath_" + std::to_string(::getpid()));
  void Set(const char* name, const std::string& value) { Settings.Set(name, value); }
  // HOME and both QK homes point into the temporary tree, so a test writes its registry there and
  // not into the store of the user who runs it.
  void SetUp() override {
    fs::create_directories(root / "home" / ".config");
    fs::create_directories(root / "qk");
    fs::create_directories(root / "machine");
    Set("HOME", (root / "home").string());
    Set("QK_HOME", (root / "qk").string());
    Set("QK_MACHINE_HOME", (root / "machine").string());
    Set("XDG_CONFIG_HOME", "");
  }
  void TearDown() override { fs::remove_all(root); }
  // The buffer starts with a known text, so the returned string also shows whether a refused call
  // left it alone.
  std::string Get(DWORD kind, bool expected = true) {
    char path[300] = "unchanged";
    EXPECT_EQ(qk_tool::GetSysPath(kind, sizeof path - 1, path), expected) << kind;
    return path;
  }
};

TEST_F(SysPathTest, ProjectRootFromTheSettingsElseTheDocumentsFolder) {
  const std::string home = (root / "home").string();
  // Without a user-dirs.dirs file the project folder stands directly in the home directory.
  EXPECT_EQ(Get(qk_tool::kSysPathProjects), home + "/Projekty Quorvik Lab");
  // The stream is a temporary that closes at the end of the statement, so the file is complete
  // before the next Get. That call must notice the new file, which means the first answer may not
  // be kept for later ones.
  std::ofstream(root / "home" / ".config" / "user-dirs.dirs")
      << "# user folders\nXDG_DESKTOP_DIR=\"$HOME/Plocha\"\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumenty\"\n";
  EXPECT_EQ(Get(qk_tool::kSysPathProjects), home + "/Dokumenty/Projekty Quorvik Lab");

  // A stored path takes precedence over the documents folder and comes back exactly as it was set,
  // with no folder name added.
  ASSERT_TRUE(qk_tool::SetSysPath(qk_tool::kSysPathProjects, 63, "C:\\Projekty"));
  EXPECT_EQ(Get(qk_tool::kSysPathProjects), "C:\\Projekty");
  EXPECT_TRUE(fs::exists(root / "qk" / "registry"));  // written to the user's store

  // The examples folder can be neither set nor, in this setup, read. An unknown kind such as 300
  // fails the same way, and both leave the caller's buffer untouched.
  EXPECT_FALSE(qk_tool::SetSysPath(qk_tool::kSysPathExamples, 63, "C:\\Examples"));
  EXPECT_EQ(Get(qk_tool::kSysPathExamples, false), "unchanged");
  EXPECT_EQ(Get(300, false), "unchanged");
}

// --- The set-path dialog ---------------------------------------------------------------

class SetPathDialogTest : public RedirectedFiles {
 protected:
  view::CBackground background;

  void SetUp() override {
    ASSERT_TRUE(view::Init_());
    RedirectedFiles::SetUp();
  }

  // Runs the dialog for a name; steps act on it one by one from a timer.
  bool Run(char* name, std::vector<std::function<void(qk_tool::CSetPathWindow&)>> steps, size_t* done = nullptr) {
    size_t next = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
      // Ticks may come before the dialog is registered or after the last step; both are ignored.
      if (next >= steps.size() || background.Children().empty()) return;
      // The counter moves on before the step is called, so a step that opens another box, with
      // timer ticks arriving meanwhile, is not started twice. If the front child is some other
      // window, the step waits for a later tick.
      if (auto* d = dynamic_cast<qk_tool::CSetPathWindow*>(background.Children().front())) steps[next++](*d);
    });
    timer.start(1);
    const bool ok = qk_tool::DoSetPathBox(&background, &compiler, qk_tool::kFileNameHigh, name);
    if (done) *done = next;
    return ok;
  }
  // The point 4, 4 lies just inside the control. It is made absolute and then relative to the
  // dialog, because the click is sent to the dialog and not to the control itself.
  static void Click(qk_tool::CSetPathWindow& d, view::CView& v) {
    std::int32_t x = 4, y = 4;
    v.ConvertToAbs(x, y);
    vtest::Click(&d, x - d.Rect.x, y - d.Rect.y);
  }
};

// The dialogs here are initialised but not run, since the test reads just the states that Init
// derives from the file, the redirection and the compiler's flags.
TEST_F(SetPathDialogTest, RadioStatesFollowTheFileTheTargetAndTheOption) {
  const std::string lone = Path("elsewhere/lone.wav");
  qk_tool::CSetPathWindow d;
  char name[qk_tool::kFileNameHigh + 1] = {};
  rtbase::StrAssign(qk_tool::kFileNameHigh, name, DWORD(lone.size()), lone.c_str());
  d.Init(&compiler, name);
  EXPECT_TRUE(d.FileExists);
  EXPECT_TRUE(d.AddPath.Checked());
  EXPECT_FALSE(d.AddPath.IsDisabled());
  // No rule places *.wav files: a new one goes to the base directory.
  EXPECT_FALSE(d.CopyFile.IsDisabled());
  // The pattern wants at least one character before the name, so a target holding the bare name
  // alone would fail.
  EXPECT_TRUE(rtbase::StrMatch(DWORD(std::strlen(d.Target)), d.Target, 11, "*?lone.wav")) << d.Target;
  EXPECT_FALSE(d.FullPaths.IsDisabled());
  EXPECT_TRUE(d.Ok.IsDefault);
  d.Done();

  // A rule for *.wav gives a target; full paths already on.
  FIOR::TRedRule* rule = compiler.Redirection.AppendRule(5, "*.wav");
  compiler.Redirection.AppendDirectory(rule, 6, "sounds");
  compiler.Flags |= qk_comp::kModeFullPaths;
  // A second window is needed because the rule and the flag were changed after the first one had
  // worked out its states.
  qk_tool::CSetPathWindow d2;
  d2.Init(&compiler, name);
  EXPECT_FALSE(d2.CopyFile.IsDisabled());
  EXPECT_NE(std::string(d2.Target).find("sounds"), std::string::npos) << d2.Target;
  // Full paths are already on, so choosing them would change nothing and the button is disabled.
  EXPECT_TRUE(d2.FullPaths.IsDisabled());
  d2.Done();

  // A name that does not exist: nothing to choose, Cancel is the default.
  char missing[qk_tool::kFileNameHigh + 1] = "pictures\\gone.bmp";
  qk_tool::CSetPathWindow d3;
  d3.Init(&compiler, missing);
  EXPECT_FALSE(d3.FileExists);
  EXPECT_TRUE(d3.AddPath.IsDisabled());
  EXPECT_TRUE(d3.CopyFile.IsDisabled());
  EXPECT_TRUE(d3.FullPaths.IsDisabled());
  EXPECT_TRUE(d3.Ok.IsDisabled());
  EXPECT_TRUE(d3.Cancel.IsDefault);
  d3.Done();
}

// OK is clicked without choosing a button first, so this runs the preselected choice, which adds
// the file's directory to the redirection. The name then shrinks to its bare form, as the
// redirection can find it from there.
TEST_F(SetPathDialogTest, OkAddsTheDirectoryToAMatchingRuleOrANewOne) {
  // *.bmp matches the rule that has directories: the directory joins it.
  const std::string other = Path("elsewhere/pic.bmp");
  char name[qk_tool::kFileNameHigh + 1] = {};
  rtbase::StrAssign(qk_tool::kFileNameHigh, name, DWORD(other.size()), other.c_str());
  size_t done = 0;
  EXPECT_TRUE(Run(name, {[](qk_tool::CSetPathWindow& d) { Click(d, d.Ok); }}, &done));
  EXPECT_EQ(done, 1u);
  EXPECT_STREQ(name, "pic.bmp");
  FIOR::TRedRule* bmp = compiler.Redirection.rules;
  ASSERT_NE(bmp, nullptr);
  // The rule must hold a second directory before its text is read. The new one goes behind
  // "pictures", so files found there earlier are still found first.
  ASSERT_NE(bmp->dirs->next, nullptr);
  EXPECT_STREQ(bmp->dirs->next->dir, ".\\elsewhere");  // relative to the base directory

  // No rule for *.wav: a new rule at the end.
  const std::string lone = Path("elsewhere/lone.wav");
  rtbase::StrAssign(qk_tool::kFileNameHigh, name, DWORD(lone.size()), lone.c_str());
  EXPECT_TRUE(Run(name, {[](qk_tool::CSetPathWindow& d) { Click(d, d.Ok); }}));
  EXPECT_STREQ(name, "lone.wav");
  ASSERT_NE(bmp->next, nullptr);
  EXPECT_STREQ(bmp->next->pattern, "*.wav");
  EXPECT_STREQ(bmp->next->dirs->dir, ".\\elsewhere");
  // The new rule holds the one directory and nothing copied from the *.bmp rule.
  EXPECT_EQ(bmp->next->dirs->next, nullptr);

  // A name the redirection does not find and no file: the error box alone.
  char gone[qk_tool::kFileNameHigh + 1] = "gone.txt";
  EXPECT_FALSE(qk_tool::DoSetPathBox(&background, &compiler, qk_tool::kFileNameHigh, gone));
  // The name survives this failure, unlike a cancelled dialog, which empties it.
  EXPECT_STREQ(gone, "gone.txt");
}

TEST_F(SetPathDialogTest, AFailedCopyKeepsTheDialogOpenAndCancelEmptiesTheName) {
  // *.wav files go to a folder that cannot be written: the copy fails.
  FIOR::TRedRule* rule = compiler.Redirection.AppendRule(5, "*.wav");
  // This folder does not exist in the temporary tree, so the target cannot be opened for the copy.
  compiler.Redirection.AppendDirectory(rule, 20, "no_such_folder\\deep");
  const std::string lone = Path("elsewhere/lone.wav");
  char name[qk_tool::kFileNameHigh + 1] = {};
  rtbase::StrAssign(qk_tool::kFileNameHigh, name, DWORD(lone.size()), lone.c_str());
  size_t done = 0;
  ::testing::internal::CaptureStderr();
  // The first step picks the copy and the second confirms it, which fails and shows the error box.
  // The third can run just because the dialog is still there afterwards.
  const bool ok = Run(name,
                      {
                          [](qk_tool::CSetPathWindow& d) { Click(d, d.CopyFile); },
                          [](qk_tool::CSetPathWindow& d) {
                            EXPECT_TRUE(d.CopyFile.Checked());
                            Click(d, d.Ok);
                          },
                          // Still open after the box: Cancel.
                          [](qk_tool::CSetPathWindow& d) { Click(d, d.Cancel); },
                      },
                      &done);
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(ok);
  // Three steps done proves that the failed copy did not close the dialog; with two, it would have
  // ended on OK.
  EXPECT_EQ(done, 3u);
  EXPECT_STREQ(name, "");
  EXPECT_NE(log.find("Chyba"), std::string::npos) << log;  // the box's title went to the log

}

TEST_F(SetPathDialogTest, ACopyGoesWhereTheRedirectionPlacesTheKind) {
  fs::create_directories(root / "sounds");
  // An older file of the name is there already: the copy replaces it.
  std::ofstream(root / "sounds" / "lone.wav") << "an older and longer sound";
  compiler.Redirection.AppendDirectory(compiler.Redirection.AppendRule(5, "*.wav"), 6, "sounds");
  const std::string lone = Path("elsewhere/lone.wav");
  char name[qk_tool::kFileNameHigh + 1] = {};
  rtbase::StrAssign(qk_tool::kFileNameHigh, name, DWORD(lone.size()), lone.c_str());
  EXPECT_TRUE(Run(name, {[](qk_tool::CSetPathWindow& d) { Click(d, d.CopyFile); },
                         [](qk_tool::CSetPathWindow& d) { Click(d, d.Ok); }}));
  EXPECT_STREQ(name, "lone.wav");
  std::ifstream copied(root / "sounds" / "lone.wav");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copied), {}), "RIFF");

  // The third choice switches full paths on and keeps the name.
  rtbase::StrAssign(qk_tool::kFileNameHigh, name, DWORD(lone.size()), lone.c_str());
  EXPECT_TRUE(Run(name, {[](qk_tool::CSetPathWindow& d) { Click(d, d.FullPaths); },
                         [](qk_tool::CSetPathWindow& d) { Click(d, d.Ok); }}));
  EXPECT_NE(compiler.Flags & qk_comp::kModeFullPaths, 0u);
  // The path stays whole because with this option the file is used from where it lies; no rule or
  // copy is involved.
  EXPECT_EQ(std::string(name), lone);
}

TEST_F(SetPathDialogTest, Snapshot) {
  // A name that is nowhere, so that the picture does not depend on the
  // machine's folders.
  qk_tool::CSetPathWindow d;
  char name[qk_tool::kFileNameHigh + 1] = "C:\\data\\pic.bmp";
  d.Init(&compiler, name);
  // The window is drawn as a child of the background, and it is taken out again before Done so
  // that the background does not keep a finished window.
  background.Register(&d);
  const QImage image = vtest::WindowImage(&d);
  // A null image would make the comparison below meaningless, so the test stops here.
  ASSERT_FALSE(image.isNull());
  std::int32_t w = 0, h = 0;
  d.GetClientSize(w, h);
  EXPECT_EQ(w, 480);
  EXPECT_EQ(h, 210);
  ExpectGolden("set_path_window", image, 48, 0.03);
  background.Forget(&d);
  d.Done();
}

}  // namespace
