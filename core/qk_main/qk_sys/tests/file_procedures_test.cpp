// The `files` procedures on names: existence, copying, deleting,
// directories, directory entries, full paths, renaming, temporary files,
// paths, enciphering in place and to a target (also when the cipher fails
// half-way), and file checksums, in a temporary folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "qk/cp1250.h"
#include "qk_file/file_ops.h"
#include "qk_sys/file_procedures.h"
#include "qk_sys/system.h"
#include "testkit/own_process.h"
#include "views/view.h"
#include "views/vtest.h"
#include "w32/path.h"

namespace {

using qk::DWORD;
using qk_def::TValue;
namespace fs = std::filesystem;

// Makes an input text. The characters are assigned by pointer and length, so the text needs no
// terminator. An empty text skips that step and stays as SetValueString left it.
TValue FileArgText(const std::string& s) {
  TValue v{};
  qk_def::SetValueString(&v, 0, "");
  if (!s.empty()) utilkit::DStrAssignChars(v.String, s.data(), DWORD(s.size()));
  return v;
}
// Numeric inputs such as a kind or a search handle all go in as long reals, even where the test
// holds them as a DWORD.
TValue FileArgNum(double x) {
  TValue v{};
  qk_def::SetValueLongReal(&v, x);
  return v;
}
// Makes an output slot of the given type whose content starts at zero. A test that must tell an
// output left alone from one set to 0 has to put its own mark there first, as ChecksumsOfAFile
// does with 9.
TValue FileOut(DWORD type) {
  TValue v{};
  v.Type = type;
  v.LongReal = 0;
  if (type == qk_def::vtString) v.String = nullptr;
  return v;
}
// Reads the value through a buffer of 1024 bytes. The limit passed is 1023, which leaves a byte
// for the terminator, and the returned string ends at the first zero byte.
std::string FileText(const TValue& v) {
  char buf[1024] = "";
  qk_def::GetValueString(v, sizeof buf - 1, buf);
  return buf;
}
// A file that is missing or can't be opened gives an empty string, not an error. The wait for the
// background copy relies on this, because it may read async.dat before the file exists.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
// Replaces whatever the file held. The stream closes on return, so the bytes are written out
// before the procedure under test opens the file.
void WriteAll(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}

// Gives each test its own folder and system instrument. A test fills args in the procedure's order
// of parameters, runs Call, and reads outputs from the same positions in args or from result.
class FileProcedures : public ::testing::Test {
 protected:
  fs::path dir;
  // Released by DestroyInstrument in TearDown, not by delete.
  qk_sys::CSystem* system = new qk_sys::CSystem;
  // Arguments of the current call, inputs and outputs together. Their contents are released by
  // Clear, which therefore has to run before the vector is given a new list.
  std::vector<TValue> args;
  TValue result{};
  char err[256] = "";

  void SetUp() override {
    ASSERT_TRUE(view::Init_());
    qk_sys::RegisterFileProcedures();
    // The process id and the test's name keep tests that run at the same time out of each other's
    // folders.
    dir = fs::temp_directory_path() / ("qk_files_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids are reused, so a folder left by an earlier run may already bear this name. Tests
    // that count or list entries need it empty.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    // The values go first, while the instrument that filled them still exists.
    Clear();
    qk_vinst::DestroyInstrument(system);
    fs::remove_all(dir);
  }
  // Releases every argument and the result, then zeroes the result, so that the next call can't
  // pass on an answer left by the last one. It is harmless when there are no arguments.
  void Clear() {
    for (TValue& v : args) qk_def::DoneValue(&v);
    args.clear();
    qk_def::DoneValue(&result);
    result = TValue{};
  }
  // Asserts only that the procedure could be invoked. Its own failure shows in result or in the
  // outputs, which the test checks itself. A failed assertion here leaves this helper but not the
  // test that called it.
  void Call(DWORD id) { ASSERT_TRUE(system->InvokeProcedure(id, args.data(), &result, sizeof err - 1, err)) << id; }
  std::string P(const char* name) { return (dir / name).string(); }
  // Sorted, because a directory iterator gives entries in no fixed order. Subdirectories are
  // listed as well as files.
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // One path argument and the outputs of the form: the older one (ok,
  // ErrorCode) or the newer one (ErrorCode, ErrorText, result), after the
  // outputs `before` of the procedure.
  void PathCall(DWORD id, bool newer, const std::string& path, std::vector<TValue> before = {}) {
    Clear();
    args = {FileArgText(path)};
    // With one value in `before`, the path is args[0], that output args[1], and the form's pair
    // args[2] and args[3]. With none, the pair moves down to args[1] and args[2].
    args.insert(args.end(), before.begin(), before.end());
    if (newer)
      args.insert(args.end(), {FileOut(qk_def::vtCard32), FileOut(qk_def::vtString)});
    else
      args.insert(args.end(), {FileOut(qk_def::vtBoolean), FileOut(qk_def::vtCard32)});
    Call(id);
  }
  // Success and code of the last call in either form.
  bool Ok(bool newer) const { return newer ? result.Boolean != 0 : args[args.size() - 2].Boolean != 0; }
  // Both forms end in two outputs, (ok, code) in the older and (code, text) in the newer. Counting
  // from the end finds the code however many outputs stand before the pair.
  DWORD Code(bool newer) const { return newer ? args[args.size() - 2].Card32 : args.back().Card32; }

  // CryptFile / DecryptFile, newer form: the code and the text.
  DWORD Cipher(DWORD id, DWORD kind, const std::string& src, const std::string& dst, const std::string& key,
               std::string* text = nullptr) {
    Clear();
    args = {FileArgNum(kind), FileArgText(src), FileArgText(dst), FileArgText(key), FileOut(qk_def::vtCard32),
            FileOut(qk_def::vtString)};
    // The answer of InvokeProcedure is not asserted here. The check below ties the procedure's two
    // reports together instead: code 0 must come with a true result, and any other code with a
    // false one.
    system->InvokeProcedure(id, args.data(), &result, sizeof err - 1, err);
    // Copied out now, because the next Clear releases the value.
    if (text) *text = FileText(args[5]);
    EXPECT_EQ(args[4].Card32 == 0, result.Boolean != 0);
    return args[4].Card32;
  }
};

TEST_F(FileProcedures, ChecksumsOfAFile) {
  WriteAll(dir / "abc.bin", "abc");
  const struct {
    DWORD Kind, Crc;
  } cases[] = {{1, 12252}, {2, 29516}, {3, 1086304233}};
  for (const auto& c : cases) {
    // The order is kind, path, checksum, error code, error text. The checksum is therefore args[2]
    // and the code args[3].
    args = {FileArgNum(c.Kind), FileArgText(P("abc.bin")), FileOut(qk_def::vtCard32), FileOut(qk_def::vtCard32),
            FileOut(qk_def::vtString)};
    Call(130);
    EXPECT_TRUE(result.Boolean);
    EXPECT_EQ(c.Crc, args[2].Card32) << c.Kind;
    Clear();
  }
  args = {FileArgNum(4), FileArgText(P("abc.bin")), FileOut(qk_def::vtCard32), FileOut(qk_def::vtCard32),
          FileOut(qk_def::vtString)};
  // A mark other than zero, so that the check below can tell an output left alone from one cleared
  // to 0.
  args[2].Card32 = 9;
  Call(130);
  EXPECT_FALSE(result.Boolean);
  EXPECT_EQ(0xFFFFFFFFu, args[3].Card32);
  EXPECT_EQ("Neznámý typ CRC"_cz, FileText(args[4]));
  EXPECT_EQ(9u, args[2].Card32) << "CRC unchanged";
  Clear();
  args = {FileArgNum(1), FileArgText(P("missing.bin")), FileOut(qk_def::vtCard32), FileOut(qk_def::vtCard32),
          FileOut(qk_def::vtString)};
  Call(130);
  EXPECT_FALSE(result.Boolean);
  EXPECT_EQ(2u, args[3].Card32);
  // Only the presence of a text is checked here, not its wording.
  EXPECT_NE("", FileText(args[4]));
}

TEST_F(FileProcedures, CipherRoundTripsInPlaceAndToATarget) {
  std::string content;
  // Steps of 7 modulo 256 pass through every byte value, zero and line ends included: i = 0 gives
  // 3, i = 36 gives 255, i = 37 gives 6. A cipher that treated the file as text would not bring
  // this back.
  for (int i = 0; i < 1000; ++i) content += char(i * 7 + 3);
  WriteAll(dir / "plain.bin", content);
  // The 8 characters serve kind 1 and the 32 serve kind 2. Both are the shortest lengths accepted,
  // since CipherCodesForKeysKindsAndMissingFiles has 7 and 31 refused.
  const std::string gostKey = "12345678", desKey(32, 'k');

  // To a target and back.
  EXPECT_EQ(0u, Cipher(126, 1, P("plain.bin"), P("secret.bin"), gostKey));
  EXPECT_NE(content, ReadAll(dir / "secret.bin"));
  EXPECT_EQ(0u, Cipher(128, 1, P("secret.bin"), P("back.bin"), gostKey));
  EXPECT_EQ(content, ReadAll(dir / "back.bin"));

  // In place (an empty target), keeping the file's time, and back.
  const auto time = fs::last_write_time(dir / "plain.bin") - std::chrono::hours(24);
  // A day back, so that a file rewritten with the current time would be about 24 hours off and
  // fail the check below.
  fs::last_write_time(dir / "plain.bin", time);
  EXPECT_EQ(0u, Cipher(126, 2, P("plain.bin"), "", desKey));
  EXPECT_NE(content, ReadAll(dir / "plain.bin"));
  EXPECT_LT(std::chrono::abs(time - fs::last_write_time(dir / "plain.bin")), std::chrono::nanoseconds(100))
      << "the platform keeps times in steps of 100 ns";
  // Naming the source as its own target also works in place, just as the empty target does above.
  EXPECT_EQ(0u, Cipher(128, 2, P("plain.bin"), P("plain.bin"), desKey));
  EXPECT_EQ(content, ReadAll(dir / "plain.bin"));
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir)) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ((std::vector<std::string>{"back.bin", "plain.bin", "secret.bin"}), left) << "no temporary file left";

  // The older form reports through ok and ErrorCode.
  Clear();
  // The order is kind, source, target, key, ok, code. The empty target again means in place.
  args = {FileArgNum(1), FileArgText(P("plain.bin")), FileArgText(""), FileArgText(gostKey),
          FileOut(qk_def::vtBoolean), FileOut(qk_def::vtCard32)};
  Call(125);
  EXPECT_TRUE(args[4].Boolean);
  EXPECT_EQ(0u, args[5].Card32);
}

// A cipher that writes half of the target and then fails, as a full disk does.
std::uint32_t HalfWrittenCipher(bool, std::uint32_t, std::uint32_t, const void*, const char* source,
                                const char* target) {
  const std::string bytes = ReadAll(source);
  // For the 32 bytes stored by the test below this writes 16 times X, which can't be mistaken for
  // the source.
  WriteAll(target, std::string(bytes.size() / 2, 'X'));
  return 4;  // a write failed
}

// Were the cipher pointed straight at the source, data.bin would end as 16 times X. The unchanged
// content shows that its output goes elsewhere until it has succeeded.
TEST_F(FileProcedures, AnInPlaceCipherThatFailsHalfWayLeavesTheSource) {
  WriteAll(dir / "data.bin", "the original content of the file");
  // The cipher is set for the whole process, not for this system instrument, so the previous one
  // is kept and put back right after the call. An ASSERT between the two would skip the restoring.
  const qk_sys::TFileCipher saved = qk_sys::SetFileCipher(HalfWrittenCipher);
  std::string text;
  // Kind 1 with 8 characters passes the check of the key, so the call gets as far as the replaced
  // cipher, and its code 4 comes back as it is.
  EXPECT_EQ(4u, Cipher(126, 1, P("data.bin"), "", "12345678", &text));
  qk_sys::SetFileCipher(saved);
  EXPECT_NE("", text);
  EXPECT_EQ("the original content of the file", ReadAll(dir / "data.bin"));
  EXPECT_EQ(1, std::distance(fs::directory_iterator(dir), fs::directory_iterator())) << "the temporary file is gone";
}

TEST_F(FileProcedures, CipherCodesForKeysKindsAndMissingFiles) {
  WriteAll(dir / "a.bin", "x");
  std::string text;
  // One character short of the 8 that kind 1 needs. The next check of a key is one short of the 32
  // for kind 2.
  EXPECT_EQ(qk_sys::kCipherKeyTooShort, Cipher(126, 1, P("a.bin"), "", "1234567", &text));
  EXPECT_EQ("Heslo je příliš krátké"_cz, text);
  EXPECT_EQ(qk_sys::kCipherKeyTooShort, Cipher(126, 2, P("a.bin"), "", std::string(31, 'k')));
  // The key is long enough for either known kind, so only the kind can be the reason for the
  // refusal.
  EXPECT_EQ(qk_sys::kCipherUnknownKind, Cipher(126, 3, P("a.bin"), "", std::string(32, 'k'), &text));
  EXPECT_EQ("Neznámý typ šifry"_cz, text);
  EXPECT_EQ(qk_sys::kCipherFileNotFound, Cipher(128, 1, P("none.bin"), "", "12345678", &text));
  EXPECT_EQ("Zdrojový nebo cílový soubor neexistuje"_cz, text);
  // None of the refused calls has touched the file, although the empty target asked for work in
  // place.
  EXPECT_EQ("x", ReadAll(dir / "a.bin"));
}

TEST_F(FileProcedures, PathsRenamingAndTemporaryFiles) {
  // The head keeps its closing backslash, so head and tail put together give the path again. A
  // bare name has an empty head.
  const struct {
    const char *Path, *Head, *Tail;
  } splits[] = {{"C:\\data\\a.txt", "C:\\data\\", "a.txt"}, {"a.txt", "", "a.txt"}, {"C:\\a.txt", "C:\\", "a.txt"}};
  for (const auto& s : splits) {
    args = {FileArgText(s.Path), FileOut(qk_def::vtString), FileOut(qk_def::vtString)};
    Call(123);
    EXPECT_EQ(s.Head, FileText(args[1])) << s.Path;
    EXPECT_EQ(s.Tail, FileText(args[2])) << s.Path;
    Clear();
  }
  args = {FileArgText(dir.string()), FileArgText("b.txt"), FileOut(qk_def::vtString)};
  Call(124);
  std::string joined = P("b.txt");
  // The joined path has backslashes throughout, also inside the folder's part, so the expected
  // path is turned to the same form.
  std::replace(joined.begin(), joined.end(), '/', '\\');
  EXPECT_EQ(joined, FileText(args[2])) << "the redirection's form";
  Clear();

  WriteAll(dir / "old.txt", "moved");
  args = {FileArgText(P("old.txt")), FileArgText(P("new.txt")), FileOut(qk_def::vtCard32), FileOut(qk_def::vtString)};
  Call(108);
  EXPECT_TRUE(result.Boolean);
  EXPECT_EQ("moved", ReadAll(dir / "new.txt"));
  EXPECT_FALSE(fs::exists(dir / "old.txt"));
  // The same arguments again, without Clear: the renaming must now fail and write its code over
  // the 0 of the first call.
  Call(108);
  EXPECT_FALSE(result.Boolean) << "the old name is gone";
  EXPECT_EQ(2u, args[2].Card32);
  EXPECT_NE("", FileText(args[3]));
  Clear();

  // Takes no arguments. The path comes back in result, and the file already exists by then.
  Call(110);
  const fs::path temp = FileText(result);
  // rfind with position 0 looks only at the start, so this checks the prefix of the name.
  EXPECT_EQ(0u, temp.filename().string().rfind("qka", 0)) << temp;
  EXPECT_TRUE(fs::exists(temp));
  fs::remove(temp);
}

// In a process of its own that starts with the dialog script's setting.
TEST_F(FileProcedures, FileBrowseWritesTheChosenPath) {
  // Not in dir, because that name contains the process id and would differ between the starting
  // process and the one it starts.
  const fs::path script = fs::path(::testing::TempDir()) / "qk_sys_browse_answers.txt";
  // Where this returns false the test is over. The rest runs only in the process that has the
  // variable set.
  if (!testkit::RunInOwnProcess({{"QK_DIALOG_ANSWERS", script.string()}})) return;
  // One line for each dialog: the first call gets the path, the second is cancelled.
  WriteAll(script, P("chosen.txt") + "\ncancel\n");
  args = {FileArgText("Open"), FileArgText("*.txt; *.log"), FileArgText("Texts; Logs"), FileArgText(P("start.txt"))};
  Call(131);
  EXPECT_TRUE(result.Boolean);
  EXPECT_EQ(P("chosen.txt"), FileText(args[3]));
  // Called without Clear, so args[3] still holds the first answer and shows whether a cancelled
  // dialog writes to it.
  Call(131);
  EXPECT_FALSE(result.Boolean) << "cancelled";
  EXPECT_EQ(P("chosen.txt"), FileText(args[3])) << "Path stays";
  fs::remove(script);
}

TEST_F(FileProcedures, FileExistsInBothForms) {
  WriteAll(dir / "here.txt", "x");
  fs::create_directory(dir / "sub");
  // A directory does not count as an existing file, but its code is 0 while a missing name gives
  // 2. The code thus tells the two cases apart.
  const struct {
    const char* Name;
    bool Exists;
    DWORD Code;
  } cases[] = {{"here.txt", true, 0}, {"missing.txt", false, 2}, {"sub", false, 0}};
  for (const bool newer : {false, true}) {
    for (const auto& c : cases) {
      PathCall(newer ? 102 : 101, newer, P(c.Name), {FileOut(qk_def::vtBoolean)});
      EXPECT_EQ(c.Exists, args[1].Boolean != 0) << c.Name;
      EXPECT_TRUE(Ok(newer)) << c.Name << " a missing file is no failure";
      EXPECT_EQ(c.Code, Code(newer)) << c.Name;
      if (newer) {
        EXPECT_EQ("", FileText(args[3])) << c.Name;
      }
    }
  }
}

TEST_F(FileProcedures, CopyAndDeleteWithWildcards) {
  WriteAll(dir / "a.dat", "first");
  WriteAll(dir / "b.dat", "second");
  WriteAll(dir / "c.txt", "other");
  fs::create_directory(dir / "out");

  // The older form copies every match of the source's directory, each
  // named by the target's pattern.
  args = {FileArgNum(0), FileArgText(P("*.dat")), FileArgText(P("out/*.*")), FileOut(qk_def::vtBoolean),
          FileOut(qk_def::vtCard32)};
  Call(103);
  EXPECT_TRUE(args[3].Boolean);
  EXPECT_EQ(0u, args[4].Card32);
  EXPECT_EQ("first", ReadAll(dir / "out" / "a.dat"));
  EXPECT_EQ("second", ReadAll(dir / "out" / "b.dat"));
  EXPECT_FALSE(fs::exists(dir / "out" / "c.txt"));
  Clear();

  // The newer form; a missing source fails with the system's code and text.
  args = {FileArgNum(0), FileArgText(P("c.txt")), FileArgText(P("copy.txt")), FileOut(qk_def::vtCard32),
          FileOut(qk_def::vtString)};
  Call(104);
  EXPECT_TRUE(result.Boolean);
  EXPECT_EQ("other", ReadAll(dir / "copy.txt"));
  Clear();
  // A target name not used before, since copy.txt already exists and would hide a file made by the
  // failing call.
  args = {FileArgNum(0), FileArgText(P("none.txt")), FileArgText(P("copy2.txt")), FileOut(qk_def::vtCard32),
          FileOut(qk_def::vtString)};
  Call(104);
  EXPECT_FALSE(result.Boolean);
  EXPECT_NE(0u, args[3].Card32);
  EXPECT_NE("", FileText(args[4]));
  EXPECT_FALSE(fs::exists(dir / "copy2.txt"));
  Clear();

  // In the background the call returns while the copy runs.
  args = {FileArgNum(0), FileArgText(P("a.dat")), FileArgText(P("async.dat")), FileOut(qk_def::vtCard32),
          FileOut(qk_def::vtString)};
  Call(105);
  EXPECT_TRUE(result.Boolean) << FileText(args[4]);
  // A file that is missing or only partly written reads as something other than "first", so the
  // wait ends only when the copy is complete.
  EXPECT_TRUE(vtest::PumpUntil([&] { return ReadAll(dir / "async.dat") == "first"; }));
  // The comma makes the condition true after one pass, so the finished windows are reaped once and
  // nothing is waited for.
  EXPECT_TRUE(vtest::PumpUntil([] { return qk_file::ReapProgressWindows(), true; }));

  // Deleting: a wildcard in both forms, then a name that is gone.
  PathCall(106, false, P("out/*.dat"));
  EXPECT_TRUE(Ok(false));
  EXPECT_TRUE(fs::is_empty(dir / "out"));
  PathCall(107, true, P("*.txt"));
  EXPECT_TRUE(Ok(true));
  EXPECT_EQ((std::vector<std::string>{"a.dat", "async.dat", "b.dat", "out"}), Names());
  // copy.txt went with the wildcard above, so this name no longer exists.
  PathCall(107, true, P("copy.txt"));
  EXPECT_FALSE(Ok(true));
  EXPECT_NE(0u, Code(true));
  EXPECT_NE("", FileText(args[2]));
}

TEST_F(FileProcedures, CreateAndDeleteDirectories) {
  // One call makes both levels, and the closing backslash is accepted.
  PathCall(111, false, P("one/two") + "\\");
  EXPECT_TRUE(Ok(false));
  EXPECT_TRUE(fs::is_directory(dir / "one" / "two"));
  PathCall(112, true, P("one/two"));
  EXPECT_TRUE(Ok(true)) << "an existing directory";

  WriteAll(dir / "one" / "file", "x");
  // The directory holds both a file and a subdirectory, and the refusal must leave them in place.
  PathCall(114, true, P("one"));
  EXPECT_FALSE(Ok(true)) << "it still holds files";
  EXPECT_NE(0u, Code(true));
  EXPECT_NE("", FileText(args[2]));
  EXPECT_TRUE(fs::exists(dir / "one" / "file"));
  PathCall(113, false, P("one/two"));
  EXPECT_TRUE(Ok(false));
  EXPECT_FALSE(fs::exists(dir / "one" / "two"));
}

TEST_F(FileProcedures, DirectoryEntriesSharedAndByHandle) {
  WriteAll(dir / "x1.log", "1");
  WriteAll(dir / "x2.log", "2");
  WriteAll(dir / "y.txt", "3");
  fs::create_directory(dir / "z.log");  // directories are skipped
  // Entries are the directory joined with the name by a backslash.
  const std::vector<std::string> wanted = {dir.string() + "\\x1.log", dir.string() + "\\x2.log"};

  // The shared search: 115, then 117 until it fails.
  args = {FileArgText("*.log"), FileArgText(dir.string()), FileOut(qk_def::vtString), FileOut(qk_def::vtBoolean),
          FileOut(qk_def::vtCard32)};
  Call(115);
  ASSERT_TRUE(args[3].Boolean) << args[4].Card32;
  std::vector<std::string> found = {FileText(args[2])};
  // The limit turns a search that never ends into a failed comparison instead of a test that
  // hangs.
  for (int i = 0; i < 10; ++i) {
    Clear();
    args = {FileOut(qk_def::vtString), FileOut(qk_def::vtBoolean), FileOut(qk_def::vtCard32)};
    Call(117);
    // Leaves before the next Clear, so the outputs of the failing call are still in args for the
    // check after the loop.
    if (!args[1].Boolean) break;
    found.push_back(FileText(args[0]));
  }
  EXPECT_EQ("", FileText(args[0])) << "no entry at the end";
  std::sort(found.begin(), found.end());
  EXPECT_EQ(wanted, found);
  Clear();

  // Its own handle: the handle ends with the search.
  args = {FileArgText("*.log"), FileArgText(dir.string()), FileOut(qk_def::vtCard32), FileOut(qk_def::vtString),
          FileOut(qk_def::vtCard32), FileOut(qk_def::vtString)};
  Call(116);
  ASSERT_TRUE(result.Boolean) << FileText(args[5]);
  // Copied out, because next() clears args before each call.
  const DWORD handle = args[2].Card32;
  EXPECT_NE(qk_file::kSharedEnumeration, handle);
  found = {FileText(args[3])};
  // Leaves the entry in args[1], the code in args[2] and the text in args[3] until it runs again.
  const auto next = [&] {
    Clear();
    args = {FileArgNum(handle), FileOut(qk_def::vtString), FileOut(qk_def::vtCard32), FileOut(qk_def::vtString)};
    Call(118);
    return result.Boolean != 0;
  };
  while (found.size() < 10 && next()) found.push_back(FileText(args[1]));
  std::sort(found.begin(), found.end());
  EXPECT_EQ(wanted, found);
  // The loop above already ran into the end of the search, which closed the handle. This further
  // call therefore finds no such handle and gets the module's own code and message.
  EXPECT_FALSE(next()) << "the handle ended";
  EXPECT_EQ(qk_file::kOwnError, args[2].Card32);
  EXPECT_EQ("Špatný GetFirst/NextEntry handle"_cz, FileText(args[3]));
  EXPECT_EQ(0u, qk_file::OpenEnumerations());
  Clear();

  // No directory given: the module's message with the code -1.
  args = {FileArgText("*.log"), FileArgText(""), FileOut(qk_def::vtCard32), FileOut(qk_def::vtString),
          FileOut(qk_def::vtCard32), FileOut(qk_def::vtString)};
  Call(116);
  EXPECT_FALSE(result.Boolean);
  EXPECT_EQ(qk_file::kOwnError, args[4].Card32);
  EXPECT_EQ("Není zadána počáteční cesta."_cz, FileText(args[5]));
}

TEST_F(FileProcedures, FullOpenAndCreatePaths) {
  WriteAll(dir / "have.txt", "x");
  for (const bool newer : {false, true}) {
    PathCall(newer ? 120 : 119, newer, P("have.txt"), {FileOut(qk_def::vtString)});
    EXPECT_TRUE(Ok(newer));
    // The answer is in the redirection's form and has to be mapped before the file system can use
    // it. Comparing the files themselves accepts a different spelling of the same path.
    EXPECT_TRUE(fs::equivalent(dir / "have.txt", w32::MapPathA(FileText(args[1]).c_str()))) << FileText(args[1]);

    PathCall(newer ? 120 : 119, newer, P("gone.txt"), {FileOut(qk_def::vtString)});
    EXPECT_FALSE(Ok(newer));
    EXPECT_EQ(qk_file::kOwnError, Code(newer));
    EXPECT_EQ("", FileText(args[1]));
    if (newer) {
      EXPECT_EQ("GetREDFullPath - cesta nenalezena.", FileText(args[3]));
    }

    PathCall(newer ? 122 : 121, newer, P("new.txt"), {FileOut(qk_def::vtString)});
    EXPECT_TRUE(Ok(newer));
    // new.txt is not created by the call, so the paths are compared and not the files, which
    // equivalent would need to exist.
    EXPECT_EQ(fs::path(P("new.txt")), fs::path(w32::MapPathA(FileText(args[1]).c_str())));
  }
}

}  // namespace
