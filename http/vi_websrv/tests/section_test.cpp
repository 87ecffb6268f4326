// The httpd instrument's section read by the real compiler: every simple
// key with its default and range, the short and long forms of the lists,
// the messages of missing fields, duplicates and bad separators, the index
// file rules against real folders, the access lists files inherit, and
// the calls bound after compilation.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "httpd_fixtures.h"
#include "qk_comp/acl.h"
#include "qk_vinst/instrument.h"
#include "w32/winsock.h"

namespace {

using vi_websrv::CHttpd;
using vi_websrv_test::CWebCompiler;
using vi_websrv_test::TMode;
using vi_websrv_test::WebApplication;

// Compiles short application texts with the real compiler and then reads either the fields of the
// httpd instrument it built or the messages it collected. Each test makes its own CWebCompiler,
// gives it a text and looks at the result, while the host started in SetUp supplies the
// instrument's library. Tests of keys and lists compile in Syntax mode, which needs no folder on
// disk. HttpdRunSection adds a temporary folder and mostly compiles in Run mode, where the index
// file is searched, paths are normalised, access lists are inherited and calls are bound.
class HttpdSection : public ::testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body, so no text is compiled without the
  // library that supplies httpd.
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(vi_websrv_test::StartHost(host_, error)) << error;
  }
  // Lives as long as the fixture object, so the compilers local to a test body are destroyed, and
  // their instruments cleared, while the host is still there.
  vi_basic_test::CTestHost host_;
};

// The first message of a compile (error or, without one, nothing).
std::string FirstError(CWebCompiler& c) { return c.Errors.empty() ? "" : c.Errors[0]; }

// A path as the redirection writes it (every separator a backslash).
std::string Native(std::string path) {
  // Works on the by-value copy, so the caller's string stays as it was. "/tmp/a" becomes "\tmp\a",
  // the spelling RootDir has after a Run compile.
  for (char& ch : path)
    if (ch == '/') ch = '\\';
  return path;
}

// The body is empty, yet the compile succeeds: Syntax mode asks for neither a root folder nor an
// index file.
TEST_F(HttpdSection, AnEmptySectionKeepsEveryDefault) {
  CWebCompiler c;
  ASSERT_TRUE(c.Compile(WebApplication(""), TMode::Syntax)) << FirstError(c);
  CHttpd* web = c.Web();
  ASSERT_NE(web, nullptr);
  EXPECT_STREQ(web->RootDir, "");
  EXPECT_STREQ(web->IndexFile, "");
  EXPECT_EQ(web->Connections, 32u);
  EXPECT_EQ(web->Port, 80u);
  EXPECT_EQ(web->Address, 0u);
  EXPECT_DOUBLE_EQ(web->CacheTime, 0.5);
  // Compares the whole flag word, so both bits must be set and no other. Giving root_dir and
  // index_file clears them, as the next test shows with 0.
  EXPECT_EQ(web->Flags, vi_websrv::hfNoRootDir | vi_websrv::hfNoIndexFile);
  // With no event procedure in the section the id holds this marker value.
  EXPECT_EQ(web->OnFormDataId, qk_vinst::kNoEventProcedure);
}

// Works in two halves: the table tries the values on both sides of each limit and looks only at
// messages, then one section with all the keys checks what is stored.
TEST_F(HttpdSection, SimpleKeysTakeTheirValuesAndRefuseTheirRanges) {
  struct TCase {
    std::string Body;
    // Compared with the first message only; errors that follow from the first are not looked at.
    std::string Error;  // empty: accepted
  };
  const std::string connections = "Počet spojení může být 1 až 256";
  const std::string ports = "IP porty 1024 až 5120 jsou dočasné a > 16384 nejsou povoleny";
  for (const TCase& t : {
           // The port rows mark out two accepted ranges, 0 to 1023 and 5121 to 16383. The second
           // is the one FreeServerPort picks from, so a change of these limits must be made there
           // too.
           TCase{"connections = 0;", connections},
           TCase{"connections = 257;", connections},
           TCase{"connections = 256;", ""},
           TCase{"connections = 1;", ""},
           TCase{"ip_port = 0;", ""},
           TCase{"ip_port = 1023;", ""},
           TCase{"ip_port = 1024;", ports},
           TCase{"ip_port = 5120;", ports},
           TCase{"ip_port = 5121;", ""},
           TCase{"ip_port = 16383;", ""},
           TCase{"ip_port = 16384;", ports},
           TCase{"ip_port = 70000;", ports},
           TCase{"nonsense = 1;", "Neznámé klíčové slovo"},
           TCase{"'text';", "Očekáván identifikátor"},
       }) {
    // A new compiler for each row, because Compile does not empty Errors and a message of one row
    // would show up in the next.
    CWebCompiler c;
    c.Compile(WebApplication(t.Body), TMode::Syntax);
    // An accepted row must leave no error at all. The result of Compile is not used, so the row is
    // judged by its messages alone.
    if (t.Error.empty())
      EXPECT_TRUE(c.Errors.empty()) << t.Body << ": " << FirstError(c);
    else
      EXPECT_EQ(FirstError(c), t.Error) << t.Body;
  }
  CWebCompiler c;
  // Takes 256 and 5121, values right at a limit, and gives every key something other than its
  // default, so a key that was read but not stored is noticed.
  ASSERT_TRUE(c.Compile(WebApplication("connections = 256; ip_port = 5121; ip_address = '10.0.0.1';\n"
                                       "cache_time = 2.5; root_dir = '/srv/www'; index_file = 'start.htm';"),
                        TMode::Syntax))
      << FirstError(c);
  CHttpd* web = c.Web();
  ASSERT_NE(web, nullptr);
  EXPECT_EQ(web->Connections, 256u);
  EXPECT_EQ(web->Port, 5121u);
  EXPECT_EQ(web->Address, w32::htonl(0x0A000001));
  EXPECT_DOUBLE_EQ(web->CacheTime, 2.5);
  EXPECT_STREQ(web->RootDir, "/srv/www");
  EXPECT_STREQ(web->IndexFile, "start.htm");
  EXPECT_EQ(web->Flags, 0u);
  // An address that is none becomes 255.255.255.255 (binding it fails).
  CWebCompiler bad;
  // The compile still succeeds for such a text, so the stored address is where the bad value
  // shows.
  ASSERT_TRUE(bad.Compile(WebApplication("ip_address = 'localhost';"), TMode::Syntax)) << FirstError(bad);
  EXPECT_EQ(bad.Web()->Address, vi_websrv::kInvalidAddress);
}

// Every list in both of its forms (where it has a short one).
// Every list in both of its forms (where it has a short one). The first
// token after a list's word decides its form, so a list given in both forms
// is written twice.
constexpr char kAllLists[] = R"(
    procedure Page();
    begin
    end_procedure;
    procedure Text();
    begin
    end_procedure;
    expressions
      temp = x + 1;
      state = b; { 'off', 'on' };
      level = x; '###.#';
    end_expressions;
    expressions
      item id = 'long'; expression = x * 2; strings = 'a', 'b', 'c'; mask = '#'; end_item;
    end_expressions;
    calls
      text_here = self.Text();
    end_calls;
    calls
      item id = 'other'; call = self.Text(); end_item;
    end_calls;
    pages
      item path = '/page.htm'; call = self.Page(); end_item;
    end_pages;
    instruments
      pic = other;
      pic2 = other, exclude_frame;
    end_instruments;
    instruments
      item path = '/p3.png'; instrument = other; options = exclude_frame, exclude_windows; end_item;
    end_instruments;
    receivers
      rec = other, third;
    end_receivers;
    receivers
      item id = 'rec2'; receivers = other; end_item;
    end_receivers;
    forms
      fx = x;
    end_forms;
    forms
      item id = 'fb'; output = b; end_item;
    end_forms;
    form_receivers
      frec = other;
    end_form_receivers;
    form_receivers
      item id = 'frec2'; receivers = third; end_item;
    end_form_receivers;
    form_calls
      item id = 'go'; call = self.Text(); end_item;
    end_form_calls;
    files
      item path = '/a.htm'; cache_time = 3; end_item;
      item path = '/b.htm'; access = [1..5]; end_item;
    end_files;
    folders
      item path = '/secure'; access = [2]; end_item;
    end_folders;
    folders
    end_folders;
)";

// The lists refer to x and b, so this block has to stand in front of the instrument block. The
// real and the boolean let the forms and expressions use both types.
constexpr char kData[] = "var\n  x : real {init_value = 0};\n  b : boolean {init_value = false};\nend_var;\n";
// Targets for the instruments, receivers and form_receivers lists. They go in through the second
// argument of WebApplication, which puts them before the httpd section.
constexpr char kOthers[] = "  switch other; end_switch;\n  switch third; end_switch;\n";

// Most lists are written as two blocks, and the expected sizes are the sums of both: a second
// block of the same list adds to the first and does not replace it.
TEST_F(HttpdSection, EveryListReadsItsShortAndItsLongForm) {
  CWebCompiler c;
  ASSERT_TRUE(c.Compile(kData + WebApplication(kAllLists, kOthers), TMode::Syntax)) << FirstError(c);
  EXPECT_TRUE(c.Errors.empty()) << FirstError(c);
  CHttpd* web = c.Web();
  ASSERT_NE(web, nullptr);
  // Three short items and one long one, in the order of the text, so index 3 is the item with the
  // id 'long'.
  ASSERT_EQ(web->Expressions.size(), 4u);
  EXPECT_STREQ(web->Expressions[0].Id, "temp");
  EXPECT_NE(web->Expressions[0].Expression, nullptr);
  // The braces of the short form and the strings key of the long form fill the same field, as
  // index 3 shows below.
  EXPECT_EQ(web->Expressions[1].Strings, (std::vector<std::string>{"off", "on"}));
  EXPECT_STREQ(web->Expressions[2].Mask, "###.#");
  EXPECT_STREQ(web->Expressions[3].Id, "long");
  EXPECT_EQ(web->Expressions[3].Strings, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_STREQ(web->Expressions[3].Mask, "#");
  ASSERT_EQ(web->Calls.size(), 2u);
  EXPECT_STREQ(web->Calls[0].Id, "text_here");
  // Index 1 comes from the long form; a call must be kept whichever form gave it.
  EXPECT_NE(web->Calls[1].Call, nullptr);
  ASSERT_EQ(web->Pages.size(), 1u);
  EXPECT_STREQ(web->Pages[0].Path, "/page.htm");  // a syntax check keeps paths as written
  ASSERT_EQ(web->Instruments.size(), 3u);
  // The short form gives a bare identifier instead of a path, so the name pic gets a leading
  // separator and becomes "\pic" even in a syntax check.
  EXPECT_STREQ(web->Instruments[0].Path, "\\pic");
  EXPECT_STREQ(web->Instruments[0].InstrumentName, "other");
  EXPECT_EQ(web->Instruments[0].Options, 0u);
  EXPECT_EQ(web->Instruments[1].Options, vi_websrv::ioExcludeFrame);
  // Options are bits joined by OR: none for pic, the frame bit for pic2, and both bits when the
  // long form lists two words.
  EXPECT_EQ(web->Instruments[2].Options, vi_websrv::ioExcludeFrame | vi_websrv::ioExcludeWindows);
  ASSERT_EQ(web->Receivers.size(), 2u);
  // One item can name several receivers; "other, third" gives a count of 2 inside a single entry.
  EXPECT_EQ(web->Receivers[0].Receivers.count, 2u);
  ASSERT_EQ(web->Forms.size(), 2u);
  EXPECT_STREQ(web->Forms[1].Id, "fb");
  EXPECT_EQ(web->FormReceivers.size(), 2u);
  ASSERT_EQ(web->FormCalls.size(), 1u);
  EXPECT_STREQ(web->FormCalls[0].Id, "go");
  ASSERT_EQ(web->Files.size(), 2u);
  // The section gives seconds and the field holds milliseconds, so 3 becomes 3000.
  EXPECT_EQ(web->Files[0].CacheTimeMs, 3000u);
  // Marks a cache time the item gave itself, as against one taken over from the section. The
  // access flag on the next line does the same for access lists.
  EXPECT_TRUE(web->Files[0].Flags & vi_websrv::feOwnCacheTime);
  EXPECT_TRUE(web->Files[1].Flags & vi_websrv::feOwnAccess);
  // The second folders block is empty, which is allowed and adds no entry.
  ASSERT_EQ(web->Folders.size(), 1u);
  EXPECT_EQ(web->Folders[0].ACLCount, 1u);
}

// One fault per row, in groups: mandatory parameters left out, a wrong first token in a list,
// unknown keys inside an item, bad string mappings, and last a call that is none, an unknown
// option and a repeated path.
TEST_F(HttpdSection, FaultsOfTheListsGiveTheirMessages) {
  struct TCase {
    std::string Body;
    std::string Error;
  };
  for (const TCase& t : {
           TCase{"expressions item id = 'a'; end_item; end_expressions;", "Chybí povinný parametr expression"},
           TCase{"calls item id = 'a'; end_item; end_calls;", "Chybí povinný parametr call"},
           TCase{"pages item call = self.P(); end_item; end_pages;", "Chybí povinný parametr path"},
           TCase{"pages item path = '/p'; end_item; end_pages;", "Chybí povinný parametr call"},
           TCase{"instruments item path = '/p'; end_item; end_instruments;", "Chybí povinný parametr instrument"},
           TCase{"instruments item instrument = other; end_item; end_instruments;", "Chybí povinný parametr path"},
           TCase{"receivers item id = 'a'; end_item; end_receivers;", "Chybí povinný parametr receivers"},
           TCase{"receivers item receivers = other; end_item; end_receivers;", "Chybí povinný parametr id"},
           TCase{"forms item id = 'a'; end_item; end_forms;", "Chybí povinný parametr output"},
           TCase{"forms item output = x; end_item; end_forms;", "Chybí povinný parametr id"},
           TCase{"form_receivers item id = 'a'; end_item; end_form_receivers;", "Chybí povinný parametr receivers"},
           TCase{"form_calls item call = self.P(); end_item; end_form_calls;", "Chybí povinný parametr id"},
           TCase{"form_calls item id = 'a'; end_item; end_form_calls;", "Chybí povinný parametr call"},
           TCase{"files item cache_time = 1; end_item; end_files;", "Chybí povinný parametr path"},
           TCase{"folders item access = [1]; end_item; end_folders;", "Chybí povinný parametr path"},
           TCase{"expressions 'x'; end_expressions;", "Očekáváno item end_expressions"},
           TCase{"calls 5 end_calls;", "Očekáváno item end_calls"},
           TCase{"pages p = self.P(); end_pages;", "Očekáváno item end_pages"},
           TCase{"instruments ; ; end_instruments;", "Očekáváno item end_instruments"},
           TCase{"receivers 1 end_receivers;", "Očekáváno item end_receivers"},
           TCase{"forms 1 end_forms;", "Očekáváno item end_forms"},
           TCase{"form_receivers 1 end_form_receivers;", "Očekáváno item end_form_receivers"},
           TCase{"form_calls go = self.P(); end_form_calls;", "Očekáváno item end_form_calls"},
           TCase{"files f end_files;", "Očekáváno item end_files"},
           TCase{"folders f end_folders;", "Očekáváno item end_folders"},
           TCase{"pages item path = '/p'; size = 1; end_item; end_pages;", "Očekáváno end_item"},
           TCase{"files item path = '/p'; size = 1; end_item; end_files;", "Očekáván identifikátor"},
           TCase{"expressions item id = 'a'; expression = 1; strings = 'x'; end_item; end_expressions;",
                 "Pro mapování výrazů jsou nutné alespoň dva řetězce"},
           TCase{"expressions item id = 'a'; expression = 1; strings = 'x' 'y'; end_item; end_expressions;",
                 "Očekávána , ;"},
           TCase{"expressions a = 1; { 'x' }; end_expressions;", "Pro mapování výrazů jsou nutné alespoň dva řetězce"},
           TCase{"expressions a = 1; { 'x'; 'y' }; end_expressions;", "Ocekávána , }"},
           TCase{"calls c = 1 + 2; end_calls;", "Očekáván zápis volání procedury"},
           TCase{"instruments p = other, shadow; end_instruments;", "Neznámý identifikátor"},
           TCase{"files item path = '/a'; end_item; item path = '/a'; end_item; end_files;",
                 "Jméno souboru duplikováno"},
       }) {
    CWebCompiler c;
    // The text is written out here so that the switch and the procedure P exist for each row.
    // Without them a row naming other or self.P could fail for a different reason than the one it
    // tests.
    c.Compile(std::string(kData) + "instrument\n  switch other; end_switch;\n  httpd web;\n"
                                   "    procedure P(); begin end_procedure;\n" +
                  t.Body + "\n  end_httpd;\nend_instrument;\n",
              TMode::Syntax);
    EXPECT_EQ(FirstError(c), t.Error) << t.Body;
  }
}

// Ids of expressions and calls are searched in pages byte for byte: one
// that holds another (or an empty one) would be replaced ambiguously.
TEST_F(HttpdSection, OverlappingOrEmptyIdsAreCompileErrorsAndReadingGoesOn) {
  const std::string duplicate = "Identifikační řetězec nebo podřetězec duplikován";
  const std::string empty = "Řetězec nulové délky není přípustný";
  struct TCase {
    std::string Body;
    std::vector<std::string> Errors;
  };
  // Covers the overlap at the start (TEMP in TEMP1), at the end with the longer id first (TEMP in
  // ATEMP), and in the middle across two lists (TEMP in XTEMPX). The last row shows that reading
  // goes on: the bad port after the empty id is still reported.
  for (const TCase& t : {
           TCase{"expressions TEMP = 1; TEMP1 = 2; end_expressions;", {duplicate}},
           TCase{"expressions ATEMP = 1; TEMP = 2; end_expressions;", {duplicate}},
           TCase{"expressions TEMP = 1; end_expressions; calls XTEMPX = self.P(); end_calls;", {duplicate}},
           TCase{"expressions TEMP = 1; HUMID = 2; end_expressions;", {}},
           TCase{"expressions item id = ''; expression = 1; end_item; end_expressions; ip_port = 1024;",
                 {empty, "IP porty 1024 až 5120 jsou dočasné a > 16384 nejsou povoleny"}},
       }) {
    CWebCompiler c;
    c.Compile(std::string(kData) + WebApplication("    procedure P(); begin end_procedure;\n" + t.Body),
              TMode::Syntax);
    // Compares the complete list, so an additional or missing message fails the row, and the order
    // of the messages counts.
    EXPECT_EQ(c.Errors, t.Errors) << t.Body;
  }
}

// --- Compiled for running ----------------------------------------------------------------

class HttpdRunSection : public HttpdSection {
 protected:
  // Overriding SetUp replaces the inherited one, so the host is started by an explicit call. If
  // that fails, only the base function returns early; the folder is still made and gtest skips the
  // body.
  void SetUp() override {
    HttpdSection::SetUp();
    dir_ = vi_websrv_test::TempFolder("section");
  }
  // Run by gtest after a failed test as well, so the folder does not stay behind.
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // Spelled with the system's own separator, ready to be put into a section; expected values go
  // through Native first.
  std::string Dir() const { return dir_.string(); }
  std::filesystem::path dir_;
};

// Each subfolder stands for one rule: two default names side by side, a single later default name,
// a name that only index_file can find, and no file at all.
TEST_F(HttpdRunSection, TheIndexFileIsFoundByItsRules) {
  using vi_websrv_test::WriteFile;
  WriteFile(dir_ / "both" / "index.html", "x");
  WriteFile(dir_ / "both" / "index.htm", "x");
  WriteFile(dir_ / "late" / "welcome.html", "x");
  WriteFile(dir_ / "given" / "start.htm", "x");
  std::filesystem::create_directories(dir_ / "empty");
  struct TCase {
    std::string Body;
    // Root and Index count only in rows whose Error is empty.
    std::string Error, Root, Index;
  };
  const std::string d = Dir();
  const std::string n = Native(d);
  // In the accepted rows the root ends in a backslash and the index is a bare file name. A full
  // path in index_file is split into the two: "/given/start.htm" below the folder gives the root
  // "\given\" and the index "start.htm", even with no root_dir.
  for (const TCase& t : {
           TCase{"root_dir = '" + d + "/both';", "", n + "\\both\\", "index.htm"},
           TCase{"root_dir = '" + d + "/late';", "", n + "\\late\\", "welcome.html"},
           TCase{"root_dir = '" + d + "/empty';", "Implicitní indexový soubor nenalezen v kořenovém adresáři", "", ""},
           TCase{"root_dir = '" + d + "/given'; index_file = 'start.htm';", "", n + "\\given\\", "start.htm"},
           TCase{"root_dir = '" + d + "/given'; index_file = '" + d + "/given/start.htm';", "", n + "\\given\\",
                 "start.htm"},
           TCase{"root_dir = '" + d + "/given'; index_file = '" + d + "/both/index.htm';",
                 "Cesty definované v index_file a root_dir se liší", "", ""},
           TCase{"root_dir = '" + d + "/given'; index_file = 'missing.htm';",
                 "Indexový soubor nenalezen v adresářích RED souboru", "", ""},
           TCase{"index_file = '" + d + "/given/start.htm';", "", n + "\\given\\", "start.htm"},
           TCase{"index_file = '" + d + "/given/none.htm';", "Indexový soubor nenalezen v adresářích RED souboru", "",
                 ""},
       }) {
    CWebCompiler c;
    c.Compile(WebApplication(t.Body), TMode::Run);
    EXPECT_EQ(FirstError(c), t.Error) << t.Body;
    // A refused section has no result worth reading, so the fields are checked only for accepted
    // rows.
    if (!t.Error.empty()) continue;
    CHttpd* web = c.Web();
    ASSERT_NE(web, nullptr) << t.Body;
    EXPECT_EQ(std::string(web->RootDir), t.Root) << t.Body;
    EXPECT_EQ(std::string(web->IndexFile), t.Index) << t.Body;
  }
}

// A page whose path is '/' takes the place of the index file, so neither a missing file nor a
// missing root is an error any more; each becomes a warning.
TEST_F(HttpdRunSection, AProcedureIndexPageIgnoresTheIndexFileWithAWarning) {
  const std::string pages = "procedure P(); begin end_procedure;\npages item path = '/'; call = self.P(); end_item; end_pages;\n";
  CWebCompiler given;
  // The file does not exist and the folder holds no default index either. Without the page this
  // same setting would be an error, as the rules above show.
  given.Compile(WebApplication(pages + "root_dir = '" + Dir() + "'; index_file = 'missing.htm';"), TMode::Run);
  EXPECT_TRUE(given.Errors.empty()) << FirstError(given);
  EXPECT_EQ(given.Warnings, std::vector<std::string>{
                                "Indexový soubor definován jako stránka generovaná procedurou, parametr index_file ignorován"});
  ASSERT_NE(given.Web(), nullptr);
  EXPECT_STREQ(given.Web()->IndexFile, "");
  // Only index_file is dropped; root_dir is still used and normalised with its closing backslash.
  EXPECT_EQ(std::string(given.Web()->RootDir), Native(Dir()) + "\\");
  EXPECT_FALSE(given.Web()->Flags & vi_websrv::hfNoRoot);

  CWebCompiler rootless;
  // Neither key is given, so this compile warns about the missing root and not about an ignored
  // index file.
  rootless.Compile(WebApplication(pages), TMode::Run);
  EXPECT_TRUE(rootless.Errors.empty()) << FirstError(rootless);
  EXPECT_EQ(rootless.Warnings,
            std::vector<std::string>{"Nedefinovaný kořenový adresář - jakýkoliv pokus zpřístupnit soubor na disku "
                                     "způsobí chybu \"404 Not Found\""});
  ASSERT_NE(rootless.Web(), nullptr);
  EXPECT_TRUE(rootless.Web()->Flags & vi_websrv::hfNoRoot);
}

TEST_F(HttpdRunSection, FilesAreNormalisedAndInheritTheirCacheTimeAndAccessList) {
  // Present only so that the Run compile finds a default index; without one the section would end
  // in an error before the files could be checked.
  vi_websrv_test::WriteFile(dir_ / "index.htm", "x");
  CWebCompiler c;
  c.Compile(WebApplication("root_dir = '" + Dir() + "'; cache_time = 1.5; access = [7];\n"
                           "files\n"
                           "  item path = '/secure/inner/a%41.htm'; end_item;\n"
                           "  item path = '/secure/b.htm'; cache_time = 4; end_item;\n"
                           "  item path = '/open.htm'; access = [9]; end_item;\n"
                           "  item path = '/nolist/x.htm'; end_item;\n"
                           "  item path = '/secure'; end_item;\n"
                           "end_files;\n"
                           "folders\n"
                           "  item path = '/secure'; access = [2]; end_item;\n"
                           "  item path = '/secure/inner'; access = [3]; end_item;\n"
                           "  item path = '/nolist'; end_item;\n"
                           "end_folders;\n"),
            TMode::Run);
  ASSERT_TRUE(c.Errors.empty()) << FirstError(c);
  CHttpd* web = c.Web();
  ASSERT_NE(web, nullptr);
  ASSERT_EQ(web->Files.size(), 5u);
  // The escape %41 is decoded to the letter A and the slashes turn into backslashes, so "a%41.htm"
  // is stored as "aA.htm".
  EXPECT_STREQ(web->Files[0].Path, "\\secure\\inner\\aA.htm");
  // The item has no cache_time, so it takes the section's 1.5 seconds, stored as 1500 ms. The
  // second file keeps its own 4 seconds.
  EXPECT_EQ(web->Files[0].CacheTimeMs, 1500u);
  // A count of one shows that lists are not merged: the file lies below /secure and /secure/inner,
  // but takes only the list [3] of the inner one.
  ASSERT_EQ(web->Files[0].ACLCount, 1u);
  EXPECT_EQ(web->Files[0].ACL[0].From, 3u);  // the longest folder that holds it
  EXPECT_EQ(web->Files[1].CacheTimeMs, 4000u);
  ASSERT_EQ(web->Files[1].ACLCount, 1u);
  // This file lies directly in /secure, so the list of /secure/inner does not touch it.
  EXPECT_EQ(web->Files[1].ACL[0].From, 2u);
  EXPECT_EQ(web->Files[2].ACL[0].From, 9u);  // its own
  // Under a folder without a list, and the folder's own path (no proper
  // prefix of itself): the instrument's own list.
  for (int i : {3, 4}) {
    ASSERT_EQ(web->Files[i].ACLCount, 1u) << web->Files[i].Path;
    EXPECT_EQ(web->Files[i].ACL[0].From, 7u) << web->Files[i].Path;
  }
}

// The paths of the lists take the one form requests are looked up by: one
// separator, no empty or "." parts, the case of the disk.
TEST_F(HttpdRunSection, ListPathsAreSpelledAsOnDiskAndAccessWithoutLoginWarns) {
  vi_websrv_test::WriteFile(dir_ / "index.htm", "x");
  // The case on disk differs on purpose from both spellings in the section below, so the stored
  // paths can only have come from the disk.
  vi_websrv_test::WriteFile(dir_ / "Plant" / "Data.txt", "x");
  const std::string section = "root_dir = '" + Dir() + "';\n"
                              "files item path = '/plant//./DATA.TXT'; access = [2]; end_item; end_files;\n"
                              "folders item path = '//PLANT/'; access = [3]; end_item; end_folders;\n";
  CWebCompiler open;
  open.Compile(WebApplication(section), TMode::Run);
  ASSERT_TRUE(open.Errors.empty()) << FirstError(open);
  // Two paths carry an access list, yet the warning is given once for the whole section.
  EXPECT_EQ(open.Warnings,
            std::vector<std::string>{"Přístupová práva bez přihlašovacího systému - chráněné cesty budou nepřístupné všem"});
  ASSERT_NE(open.Web(), nullptr);
  // From '/plant//./DATA.TXT' the doubled separator and the "." part are gone and both names have
  // the case of the disk.
  EXPECT_STREQ(open.Web()->Files[0].Path, "\\Plant\\Data.txt");
  // The doubled separator in front and the one at the end are dropped as well, leaving no closing
  // backslash, unlike RootDir.
  EXPECT_STREQ(open.Web()->Folders[0].Path, "\\Plant");

  CWebCompiler guarded;
  guarded.Compile("settings\n  login\n    login_system_enabled = true;\n  end_login;\nend_settings;\n" +
                      WebApplication(section),
                  TMode::Syntax);
  EXPECT_TRUE(guarded.Errors.empty()) << FirstError(guarded);
  // Indexing the empty vector does no harm here: gtest evaluates the streamed text only when the
  // check fails, and then there is a warning to show.
  EXPECT_TRUE(guarded.Warnings.empty()) << guarded.Warnings[0];
}

// After compilation the calls are bound to the procedures they name; a
// call that names none is a compile error of the instrument.
TEST_F(HttpdRunSection, CallsAreBoundAfterCompilation) {
  vi_websrv_test::WriteFile(dir_ / "index.htm", "x");
  const std::string head = "root_dir = '" + Dir() + "';\nprocedure Known(); begin end_procedure;\n";
  CWebCompiler good;
  // A short and a long item of two different lists name the same procedure; both must be bound
  // without a message.
  good.Compile(WebApplication(head + "calls c = self.Known(); end_calls;\n"
                                     "form_calls item id = 'go'; call = self.Known(); end_item; end_form_calls;\n"),
               TMode::Run);
  EXPECT_TRUE(good.Errors.empty()) << FirstError(good);
  CWebCompiler bad;
  // The section itself is well formed, so Run mode is needed: Compile binds calls only there,
  // after the code has been compiled.
  bad.Compile(WebApplication(head + "pages item path = '/p.htm'; call = self.Unknown(); end_item; end_pages;\n"),
              TMode::Run);
  // Exactly one message is expected. If the compiler reports none itself, Compile adds the text of
  // the error record, so a failed binding is visible in Errors either way.
  EXPECT_EQ(bad.Errors, std::vector<std::string>{"Volání neexistující metody (neznámé jméno metody nebo nesouhlasí "
                                                 "počet nebo typ argumentů)"});
}

}  // namespace

namespace {

// The section the web wizard of the development environment writes: its
// static variables and procedures stand between the keys and the lists.
TEST_F(HttpdSection, TheWebWizardsSectionIsRead) {
  // The fixture is a complete application text with its own instrument name, so it is compiled as
  // it is, without WebApplication, and the instrument is searched by name instead of through Web.
  const std::string text = vi_basic_test::ReadFile(vi_basic_test::FixturePath("wizard_httpd.qk"));
  ASSERT_FALSE(text.empty());
  CWebCompiler c;
  c.Compile(text, TMode::Syntax);
  EXPECT_TRUE(c.Errors.empty()) << FirstError(c);
  qk_vinst::CInstrument* found = nullptr;
  // The first argument is the length of the name: "httpd_wizard1" has 13 characters, just as Web
  // passes 3 for "web".
  ASSERT_TRUE(c.Administrator.GetFirstInstrumentByName(13, "httpd_wizard1", found));
  auto* web = static_cast<CHttpd*>(found);
  EXPECT_EQ(web->Port, 8080u);
  // Zero differs from the default of 0.5, so it shows that the key was read.
  EXPECT_DOUBLE_EQ(web->CacheTime, 0);
  ASSERT_EQ(web->Instruments.size(), 1u);
  EXPECT_EQ(web->Instruments[0].Options, vi_websrv::ioExcludeFrame | vi_websrv::ioExcludeWindows);
  ASSERT_EQ(web->Expressions.size(), 3u);
  EXPECT_EQ(web->Expressions[2].Strings, (std::vector<std::string>{"hidden", "inherit"}));
}

}  // namespace
