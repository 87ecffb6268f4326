// The text printer: formatting into the copy file byte for byte, the four
// character sets against their golden bytes, output in pieces, and jobs
// through the recording spooler commands or into the print folder.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "printer_fixture.h"
#include "qk_main/log.h"
#include "qk_prn/ascii_printer.h"
#include "rtbase/redir.h"

namespace {

namespace fs = std::filesystem;
using qk_prn::CASCIIPrinter;
using qk_prn_test::PrinterEnvironment;
using qk_prn_test::ReadWhole;
using qk::DWORD;

class TextPrinter : public PrinterEnvironment {
 protected:
  CASCIIPrinter printer;
  void SetUp() override {
    // The base class sets copyFile, so it has to run before the name is handed to the printer.
    PrinterEnvironment::SetUp();
    const std::string copy = copyFile.string();
    printer.SetPrintToFile(true, DWORD(copy.size()), copy.c_str());
  }
  void TearDown() override {
    // The printer finishes before the base class deletes the folder that holds its files.
    printer.Done();
    PrinterEnvironment::TearDown();
  }
};

// Counts how often the copy file is looked up: once for every piece.
class CCountingRed : public FIOR::CRed2A {
 public:
  int Lookups = 0;
  // Counts the call and leaves the lookup itself to the base class, so the result is the usual
  // one.
  qk::BOOL Locate(DWORD n, const char* name, DWORD np, char* path) override {
    ++Lookups;
    return CRed2A::Locate(n, name, np, path);
  }
};

// Expected is a std::string because some results contain zero bytes, which would end a C string
// early.
struct TFormatCase {
  const char* Name;
  std::function<void(CASCIIPrinter&)> Action;
  std::string Expected;
};

TEST_F(TextPrinter, FormatsTextsNumbersAndCommandsByteForByte) {
  const std::string letters7 = "abcdefg";
  const std::string long300(300, 'a');
  // A positive width aligns right, a negative one left, and 0 adds no filling: -42 in width 6 gets
  // three fill characters. With chop-off, seven letters in width 5 become five asterisks, and in
  // width 0 nothing. Command lists are decimal codes of which the low byte is sent: 321 is 0x141,
  // so 0x41, "A"; an item that is no number sends a zero byte.
  const std::vector<TFormatCase> cases = {
      {"int right-aligned", [](CASCIIPrinter& p) { p.SetPrefixChar('<'); p.PrintInt32(nullptr, -42, 6); }, "<<<-42"},
      {"int left-aligned", [](CASCIIPrinter& p) { p.SetSufixChar('>'); p.PrintInt32(nullptr, -42, -6); }, "-42>>>"},
      {"blanks by default", [](CASCIIPrinter& p) { p.PrintInt16(nullptr, -42, 6); }, "   -42"},
      {"chopped to asterisks",
       [&](CASCIIPrinter& p) { p.SetChopOff(true); p.PrintStrAdj(nullptr, 6, letters7.c_str(), 5); }, "*****"},
      {"too long without chop-off", [&](CASCIIPrinter& p) { p.PrintStrAdj(nullptr, 6, letters7.c_str(), 5); },
       "abcdefg"},
      {"chop-off in width 0",
       [&](CASCIIPrinter& p) { p.SetChopOff(true); p.PrintStrAdj(nullptr, 6, letters7.c_str(), 0); }, ""},
      {"booleans", [](CASCIIPrinter& p) { p.PrintBool(nullptr, true, -6); p.PrintBool(nullptr, false, 0); },
       "TRUE  FALSE"},
      {"own boolean texts cut at 31",
       [](CASCIIPrinter& p) {
         // 39 is the index of the last of 40 characters; the first 31 of them are kept.
         p.SetTrueStr(39, "0123456789012345678901234567890123456789");
         p.PrintBool(nullptr, true, 0);
       },
       "0123456789012345678901234567890"},
      {"cardinals and hex",
       [](CASCIIPrinter& p) { p.PrintCard8(nullptr, 200, 4); p.PrintHex32(nullptr, 0xBEEF, 0); }, " 200BEEF"},
      {"fixed-point real", [](CASCIIPrinter& p) { p.PrintFixLngReal(nullptr, 3.14159, 2, 6); }, "  3.14"},
      {"all digits of a real", [](CASCIIPrinter& p) { p.PrintLngReal(nullptr, 1.5, 0xFFFFFFFF, 0); }, "1.5E+0"},
      {"no digits of a real", [](CASCIIPrinter& p) { p.PrintLngReal(nullptr, 1.5, 0, 0); }, "2E+000"},
      {"engineering notation",
       [](CASCIIPrinter& p) { p.SetEngNotation(true); p.PrintLngReal(nullptr, 12000, 0xFFFFFFFF, 0); }, "12E+3"},
      {"line end", [](CASCIIPrinter& p) { p.PrintLn(nullptr); }, "\r\n"},
      {"command list", [](CASCIIPrinter& p) { p.PrintCommandStr(nullptr, 6, "27, 15"); }, "\x1b\x0f"},
      {"command zero", [](CASCIIPrinter& p) { p.PrintCommandStr(nullptr, 1, "0"); }, std::string(1, '\0')},
      {"command item that is no number", [](CASCIIPrinter& p) { p.PrintCommandStr(nullptr, 5, "27, x"); },
       std::string("\x1b", 1) + std::string(1, '\0')},
      {"command low byte", [](CASCIIPrinter& p) { p.PrintCommandStr(nullptr, 3, "321"); }, "A"},
      {"empty command", [](CASCIIPrinter& p) { p.PrintCommandStr(nullptr, 0, ""); }, ""},
      {"form feed", [](CASCIIPrinter& p) { p.FormFeed(nullptr); }, "\x0c"},
      {"condensed commands are empty", [](CASCIIPrinter& p) { p.SetCondensedPrint(nullptr, true); }, ""},
      {"text cut at 256", [&](CASCIIPrinter& p) { p.PrintStr(nullptr, 299, long300.c_str()); }, std::string(256, 'a')},
      {"repeated character", [](CASCIIPrinter& p) { p.PrintCharRep(nullptr, 'x', 600); }, std::string(600, 'x')},
  };
  // Each case gets a new printer and no copy file: settings such as chop-off would carry over, and
  // since printing appends, so would the bytes of the case before.
  for (const TFormatCase& c : cases) {
    std::error_code ec;
    fs::remove(copyFile, ec);
    CASCIIPrinter p;
    const std::string copy = copyFile.string();
    p.SetPrintToFile(true, DWORD(copy.size()), copy.c_str());
    c.Action(p);
    // Read before Done, so the bytes must be in the file as soon as the print call returns.
    EXPECT_EQ(CopyBytes(), c.Expected) << c.Name;
    p.Done();
  }
}

TEST_F(TextPrinter, CharacterSetsTranslateEveryHighCodeToTheirGoldenBytes) {
  std::ifstream in(std::string(QK_TEST_DATA_DIR) + "/printer/charsets.txt");
  std::vector<std::string> golden;
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') golden.push_back(line);
  // One line for each character set; the loop below indexes this list, so a wrong count ends the
  // test here.
  ASSERT_EQ(golden.size(), 4u);
  std::string high;
  // The 128 codes from 0x80 to 0xFF in order, so position i of the output belongs to code 0x80 +
  // i.
  for (int c = 0x80; c <= 0xFF; ++c) high += char(c);
  for (DWORD set = qk_prn::csKamenicky; set <= qk_prn::csLast; ++set) {
    std::error_code ec;
    fs::remove(copyFile, ec);
    printer.SetCodePage(set);
    printer.PrintStr(nullptr, 127, high.c_str());
    printer.PrintStr(nullptr, 2, "Az~");  // below 0x80 unchanged
    std::string hex;
    const std::string bytes = CopyBytes();
    // 128 translated characters and the three of "Az~". The loop below reads the first 128 by
    // index, so a shorter output must stop the test.
    ASSERT_EQ(bytes.size(), 131u) << set;
    for (int i = 0; i < 128; ++i) {
      char two[3];
      // Without the cast a negative char would widen to an int and print as FFFFFF80 instead of
      // 80. The buffer holds two digits and the closing zero.
      std::snprintf(two, sizeof two, "%02X", static_cast<unsigned char>(bytes[i]));
      hex += two;
    }
    // Sets count from 1 and lines from 0, so set 1 is compared with the first line.
    EXPECT_EQ(hex, golden[set - 1]) << "set " << set;
    EXPECT_EQ(bytes.substr(128), "Az~") << set;
  }
  // Set 0 and an unknown set send code page 1250 unchanged.
  for (DWORD set : {qk_prn::csNone, qk_prn::csLast + 1}) {
    std::error_code ec;
    fs::remove(copyFile, ec);
    printer.SetCodePage(set);
    printer.PrintStr(nullptr, 127, high.c_str());
    EXPECT_EQ(CopyBytes(), high) << set;
  }
}

TEST_F(TextPrinter, EachPieceOpensAndAppendsToTheCopyFile) {
  // Text already in the file must survive, which shows that the printer appends.
  Write(copyFile, "old");
  CCountingRed red;
  printer.PrintStr(&red, 1, "ab");
  printer.PrintStr(&red, 1, "cd");
  EXPECT_EQ(CopyBytes(), "oldabcd");
  EXPECT_EQ(red.Lookups, 2);
  // 600 repeated characters go as 254 + 254 + 92.
  red.Lookups = 0;
  fs::remove(copyFile);
  printer.PrintCharRep(&red, '-', 600);
  EXPECT_EQ(red.Lookups, 3);
  EXPECT_EQ(CopyBytes(), std::string(600, '-'));
  // A file removed between pieces is made again by the next one.
  fs::remove(copyFile);
  printer.PrintStr(&red, 0, "z");
  EXPECT_EQ(CopyBytes(), "z");
  // A copy file that can be neither opened nor created is skipped.
  const std::string bad = (dir / "missing" / "copy.txt").string();
  // The folder "missing" does not exist, so the file cannot be created; the print call must simply
  // return.
  printer.SetPrintToFile(true, DWORD(bad.size()), bad.c_str());
  printer.PrintStr(&red, 0, "y");
  EXPECT_FALSE(fs::exists(bad));
}

TEST_F(TextPrinter, DisabledPrintingReachesOnlyTheCopyFile) {
  // There is no spooler here, so the job is a file whose bytes can be compared with those of the
  // copy.
  ASSERT_TRUE(printer.OpenPrinterName(5, "laser", 3, "doc1"));
  // Asked for while the job is open, since the file is read only after ClosePrinter.
  const fs::path jobFile = printer.JobDestination();
  printer.SetDisablePrint(true);
  printer.PrintStr(nullptr, 2, "abc");
  printer.PrintCommandStr(nullptr, 0, "0");
  printer.SetDisablePrint(false);
  printer.PrintStr(nullptr, 2, "def");
  printer.ClosePrinter();
  // The copy holds all three pieces, the zero byte of the command included; the job holds only
  // what was printed while printing was enabled.
  EXPECT_EQ(CopyBytes(), std::string("abc") + '\0' + "def");
  EXPECT_EQ(ReadWhole(jobFile), "def");
}

TEST_F(TextPrinter, ClearRestoresTheSettingsButKeepsTheCopyFileName) {
  // The default differs from the printer chosen below, so the name read after Clear shows which of
  // the two is in force.
  WithSpooler("laser inkjet", "inkjet");
  printer.SetChopOff(true);
  printer.SetEngNotation(true);
  printer.SetPrefixChar('#');
  printer.SetSufixChar('#');
  printer.SetTrueStr(2, "ANO");
  printer.SetFalseStr(2, "NE");
  printer.SetCodePage(qk_prn::csAscii);
  printer.SetDisablePrint(true);
  printer.SetPrinterName(5, "laser");
  printer.Clear();
  EXPECT_FALSE(printer.ChopOff());
  EXPECT_FALSE(printer.EngNotation());
  EXPECT_EQ(printer.PrefixChar(), ' ');
  EXPECT_EQ(printer.SufixChar(), ' ');
  EXPECT_STREQ(printer.TrueStr(), "TRUE");
  EXPECT_STREQ(printer.FalseStr(), "FALSE");
  EXPECT_EQ(printer.CodePage(), qk_prn::csNone);
  EXPECT_STREQ(printer.FormFeedCommand(), "12");
  // The copy option switched on in SetUp is gone as well, though the file name stays.
  EXPECT_EQ(printer.Options(), qk_prn::poDefault);
  EXPECT_EQ(std::string(printer.OutputFile()), copyFile.string());
  char name[256] = "";
  printer.GetPrinterName(255, name);
  EXPECT_STREQ(name, "inkjet");
  // Without the copy option nothing reaches the file.
  printer.PrintStr(nullptr, 0, "x");
  EXPECT_FALSE(fs::exists(copyFile));
}

TEST_F(TextPrinter, SpoolerJobsGetExactArgumentVectorsAndTheBytesOfTheCopy) {
  WithSpooler("laser inkjet", "inkjet");
  const fs::path pwned = dir / "pwned";
  // Quotes, semicolons and a tilde would mean something to a shell. The name must reach `lp` as
  // one unchanged argument, and the file "pwned" must not appear.
  const std::string document = "x\"; touch " + pwned.string() + "; echo 'y ; rm -rf ~";
  ASSERT_TRUE(printer.OpenPrinterName(5, "laser", DWORD(document.size()), document.c_str()));
  EXPECT_TRUE(printer.IsOpen());
  printer.BeginPage();
  printer.PrintStr(nullptr, 4, "hello");
  printer.PrintCommandStr(nullptr, 6, "27, 0");
  printer.EndPage();
  // Opening again ends the first job before the second starts.
  ASSERT_TRUE(printer.OpenPrinterName(6, "inkjet", 3, "next"));
  printer.ClosePrinter();
  EXPECT_FALSE(printer.IsOpen());

  using V = std::vector<std::string>;
  // Each opening asks twice, for any printers and then for the named one; `lp` runs only when the
  // job ends. The first `lp` therefore stands before the second job's questions.
  const std::vector<V> expected = {
      V{"lpstat", "-p"},
      V{"lpstat", "-p", "laser"},
      V{"lp", "-d", "laser", "-t", document, "-o", "raw"},
      V{"lpstat", "-p"},
      V{"lpstat", "-p", "inkjet"},
      V{"lp", "-d", "inkjet", "-t", "next", "-o", "raw"},
  };
  EXPECT_EQ(Commands(), expected);
  EXPECT_FALSE(fs::exists(pwned));
  // Six characters, "hello" and code 27, then the zero byte; the page calls add nothing.
  const std::string sent = std::string("hello\x1b", 6) + '\0';
  EXPECT_EQ(JobBytes(), sent);
  EXPECT_EQ(CopyBytes(), sent);
}

TEST_F(TextPrinter, DefaultAndUnknownPrintersComeFromTheSpooler) {
  WithSpooler("laser inkjet", "inkjet");
  char name[256] = "";
  EXPECT_TRUE(printer.GetDefaultPrinterName(255, name));
  EXPECT_STREQ(name, "inkjet");
  ASSERT_TRUE(printer.OpenDefaultPrinter(1, "d1"));
  EXPECT_EQ(printer.JobDestination(), "inkjet");
  printer.ClosePrinter();
  // An empty name selects the default printer, so the spooler's answer comes back.
  printer.SetPrinterName(0, "");
  printer.GetPrinterName(255, name);
  EXPECT_STREQ(name, "inkjet");

  // Unknown names, also one that looks like an option, answer FALSE and
  // start no job.
  fs::remove(dir / "spool.log");
  // The log is removed first, so the list below holds only the commands of these two calls. No
  // `lp` is among them, and "-h" arrives joined to its option as "-p-h".
  EXPECT_FALSE(printer.OpenPrinterName(5, "nobody", 1, "d2"));
  EXPECT_FALSE(printer.OpenPrinterName(2, "-h", 1, "d3"));
  EXPECT_FALSE(printer.IsOpen());
  using V = std::vector<std::string>;
  EXPECT_EQ(Commands(), (std::vector<V>{V{"lpstat", "-p"}, V{"lpstat", "-p", "nobody"}, V{"lpstat", "-p"},
                                        V{"lpstat", "-p-h"}}));

  // Without a default printer there is none.
  Write(dir / "default", "");
  EXPECT_FALSE(printer.GetDefaultPrinterName(255, name));
  EXPECT_STREQ(name, "");
}

TEST_F(TextPrinter, WithoutASpoolerJobsLandInThePrintFolderUnderSafeNames) {
  qk_main::TakeLogEntries();
  // Starts non-empty to show that a failed query clears it.
  char name[256] = "x";
  EXPECT_FALSE(printer.GetDefaultPrinterName(255, name));
  EXPECT_STREQ(name, "");
  ASSERT_TRUE(printer.OpenPrinterName(5, "laser", 3, "../x"));
  const fs::path file = printer.JobDestination();
  EXPECT_EQ(file.parent_path(), printDir);
  // Only the start of the name is compared, which leaves the job number open.
  EXPECT_EQ(file.filename().string().rfind(".._x-", 0), 0u) << file;
  printer.PrintStr(nullptr, 2, "abc");
  printer.ClosePrinter();
  EXPECT_EQ(ReadWhole(file), "abc");
  // Unchanged, "../x" would lead from the print folder to this path.
  EXPECT_FALSE(fs::exists(dir / "x"));
  int naming = 0;
  for (const auto& entry : qk_main::TakeLogEntries())
    if (entry.Text.find(file.string()) != std::string::npos) ++naming;
  // Opening the job logs the file's path once; writing and closing must not name it again.
  EXPECT_EQ(naming, 1);

  // Names keep letters, digits, "-", "_" and "."; a second job of the same
  // document gets a file of its own.
  EXPECT_EQ(qk_prn::PrintFileName("a b/c\\d:e-f_g.h", 7), "a_b_c_d_e-f_g.h-7.prn");
  EXPECT_EQ(qk_prn::PrintFileName("", 2), "print-2.prn");
  // Without a spooler the default printer also means a file, even though no default exists.
  ASSERT_TRUE(printer.OpenDefaultPrinter(3, "../x"));
  EXPECT_NE(printer.JobDestination(), file.string());
  EXPECT_EQ(fs::path(printer.JobDestination()).parent_path(), printDir);
}

}  // namespace
