// The help tree of the run directory, checked like code: every link of
// every page leads to a page (and its anchor) that exists, every page the
// environment opens exists (the Help menu's, the classes', the shipped
// drivers' once registered, the drawing editor's), every example of the
// pages compiles with the real compiler, the language's blocks and
// statements and the settings the code reads are all shown, a class page
// follows its class's description, and every class with a face has a
// painted picture of a new instrument.
#include <gtest/gtest.h>
#include <QImage>
#include <QString>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "check.h"
#include "drvreg/registration.h"
#include "dv_sketch/dv_sketch.h"
#include "class_page.h"
#include "qk_serv/driver_manager.h"
#include "qk_serv/instrument_manager.h"
#include "qk_vinst/instrument.h"
#include "qk_vinst/neighbours.h"
#include "qk_err/messages.h"
#include "qk_keyw/keywords.h"
#include "qk_proc/messages.h"
#include "qk_proc/keywords.h"
#include "qke_com/help_services.h"
#include "views/vcore.h"
#include "views/vdata.h"
#include "views/vhelp.h"
#include "views/view.h"
#include "views/vview.h"
#include "views/vwin.h"
#include "w32/codepage.h"
#include "w32/module.h"

namespace {

namespace fs = std::filesystem;

const fs::path kHelp = QK_HELP_DIR;

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The drawing editor's pages, in the run directory itself.
const fs::path kDrawingHelp = kHelp.parent_path() / "DOC";

// The pages of the help tree and the drawing editor's (".htm" in any case).
std::vector<fs::path> Pages() {
  std::vector<fs::path> pages;
  for (const fs::path& root : {kHelp, kDrawingHelp})
    for (const auto& e : fs::recursive_directory_iterator(root)) {
      std::string extension = e.path().extension().string();
      for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
      if (e.is_regular_file() && extension == ".htm") pages.push_back(e.path());
    }
  return pages;
}

// The folder a page's links must stay in.
fs::path RootOf(const fs::path& page) {
  return page.string().rfind(kDrawingHelp.string(), 0) == 0 ? kDrawingHelp : kHelp;
}

bool HasAnchor(const std::string& page, const std::string& anchor) {
  return page.find("id=\"" + anchor + "\"") != std::string::npos ||
         page.find("name=\"" + anchor + "\"") != std::string::npos;
}

// The classes of the run directory's class map: the lines indented below
// a library's line, up to its "end".
std::vector<std::string> MapClasses() {
  std::istringstream map(ReadFile(kHelp.parent_path() / "instr.ini"));
  std::vector<std::string> classes;
  std::string line;
  bool inLibrary = false;
  while (std::getline(map, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t indent = line.find_first_not_of(' ');
    if (indent == std::string::npos) continue;
    const std::string word = line.substr(indent);
    if (word == "end") inLibrary = false;
    else if (indent == 2) inLibrary = true;
    else if (indent > 2 && inLibrary) classes.push_back(word);
  }
  return classes;
}

// Every class the environment may ask a page for: the core's built-in
// classes (but its internal schedulers, whose names hold a space) and
// those of the map.
std::vector<std::string> EnvironmentClasses() {
  std::vector<std::string> classes;
  for (const qk_main::TSystemClassInfo& info : qk_main::SystemClassInfo)
    if (std::string(info.Name).find(' ') == std::string::npos) classes.push_back(info.Name);
  for (const std::string& name : MapClasses()) classes.push_back(name);
  return classes;
}

std::string Unescape(std::string text) {
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""},
                                 {"&amp;", "&"}})
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
      text.replace(at, from.size(), to);
  return text;
}

TEST(HelpTree, EveryLinkOfEveryPageLeadsToAPageAndItsAnchor) {
  const std::regex link("(?:href|src)=\"([^\"]*)\"", std::regex::icase);
  std::size_t links = 0;
  const std::vector<fs::path> pages = Pages();
  ASSERT_FALSE(pages.empty());
  for (const fs::path& page : pages) {
    const std::string text = ReadFile(page);
    for (std::sregex_iterator m(text.begin(), text.end(), link), end; m != end; ++m) {
      const std::string target = (*m)[1];
      if (target.rfind("http:", 0) == 0 || target.rfind("https:", 0) == 0 || target.rfind("mailto:", 0) == 0)
        continue;
      ++links;
      const std::size_t hash = target.find('#');
      const std::string file = target.substr(0, hash);
      const fs::path resolved = file.empty() ? page : (page.parent_path() / file).lexically_normal();
      SCOPED_TRACE(page.string() + " -> " + target);
      if (!fs::is_regular_file(resolved)) {
        ADD_FAILURE() << "no such page";
        continue;
      }
      EXPECT_EQ(resolved.string().rfind(RootOf(page).string(), 0), 0u) << "a link leaves the help tree";
      if (hash != std::string::npos) {
        EXPECT_TRUE(HasAnchor(ReadFile(resolved), target.substr(hash + 1)));
      }
    }
  }
  EXPECT_GT(links, pages.size()) << "every page links at least to the contents";
}

TEST(HelpTree, EveryPageTheEnvironmentOpensExists) {
  vcore::SetRunPath(kHelp.parent_path().string() + "/");
  char found[vhelp::kHelpFileHigh + 1] = {};
  // The main help: its contents (index, search) and the topic pages the
  // Help menu and the description commands name.
  ASSERT_EQ(vhelp::kHelpFound, vhelp::FindHelp(sizeof qke_com::kMainHelp - 1, qke_com::kMainHelp,
                                               vhelp::kHelpFileHigh, found));
  for (const char* page :
       {vhelp::kIndexPage, qke_com::kEnvironmentPage, qke_com::kInstrumentsOverview, qke_com::kDriversOverview})
    EXPECT_TRUE(fs::is_regular_file(kHelp / qke_com::kMainHelp / page)) << page;
  // The help of every class, as the instrument description
  // command and F1 resolve it: the help file <class>.chm beside the help
  // "Instruments", its page instr/<class>.htm with the procedures' anchor.
  ASSERT_EQ(vhelp::kHelpFound, vhelp::FindHelp(sizeof qke_com::kInstrumentsHelp - 1, qke_com::kInstrumentsHelp,
                                               vhelp::kHelpFileHigh, found));
  std::string directory = found;
  directory = directory.substr(0, directory.find_last_of("\\/"));
  const std::vector<std::string> classes = EnvironmentClasses();
  ASSERT_GT(classes.size(), MapClasses().size());
  for (const std::string& name : classes) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(vhelp::HelpFileExists((directory + "\\" + name + vhelp::kHelpFileExtension).c_str()));
    const fs::path page = kHelp / qke_com::kInstrumentsHelp / name /
                          (std::string(qke_com::kInstrumentPagePrefix) + name + qke_com::kPageExtension);
    ASSERT_TRUE(fs::is_regular_file(page));
    EXPECT_TRUE(HasAnchor(ReadFile(page), qke_com::kProceduresAnchor + 1));
  }
}

TEST(HelpTree, AClassPageHoldsItsHandWrittenParagraph) {
  // Every paragraph of the source tree stands in its class's page, as the
  // page's code page has it.
  std::size_t paragraphs = 0;
  for (const auto& e : fs::directory_iterator(fs::path(QK_HELP_SOURCE_DIR) / "instr")) {
    const std::string name = e.path().stem().string();
    SCOPED_TRACE(name);
    ++paragraphs;
    const std::string paragraph = w32::Utf8ToCp1250(ReadFile(e.path()));
    const std::string page = ReadFile(kHelp / qke_com::kInstrumentsHelp / name / "instr" / (name + ".htm"));
    ASSERT_FALSE(page.empty()) << "a paragraph for a class without a page";
    EXPECT_NE(page.find(paragraph), std::string::npos);
  }
  EXPECT_GT(paragraphs, 0u);
  // Every class of the map has its paragraph.
  for (const std::string& name : MapClasses())
    EXPECT_TRUE(fs::is_regular_file(fs::path(QK_HELP_SOURCE_DIR) / "instr" / (name + ".htm"))) << name;
}

// The examples of the pages, unescaped.
std::vector<std::string> Examples() {
  const std::regex example("<pre class=\"qk\">\\n?([\\s\\S]*?)</pre>");
  std::vector<std::string> examples;
  for (const fs::path& page : Pages()) {
    const std::string text = ReadFile(page);
    for (std::sregex_iterator m(text.begin(), text.end(), example), end; m != end; ++m)
      examples.push_back(Unescape((*m)[1]));
  }
  return examples;
}

TEST(HelpTree, EveryBlockAndStatementOfTheLanguageHasAnExample) {
  const std::vector<std::string> examples = Examples();
  const auto shown = [&](const std::string& word) {
    const std::regex whole("(^|[^A-Za-z0-9_])" + word + "($|[^A-Za-z0-9_])");
    for (const std::string& e : examples)
      if (std::regex_search(e, whole)) return true;
    return false;
  };
  // Every block: its closing word. Not shown here: the blocks of a class's
  // own properties (its page shows them) and the words no reader takes.
  const std::set<std::string> elsewhere = {"end_colors", "end_blink_colors", "end_item", "end_case", "end_module",
                                           "end_network"};
  constexpr char kEnd[] = "end_";
  std::size_t blocks = 0;
  for (const qk_err::TRecordRef& record : qk_keyw::AllKeywords) {
    // A record's highest index is its length.
    const std::string word(record.Text, record.High);
    if (word.rfind(kEnd, 0) != 0 || word.size() == sizeof kEnd - 1 || elsewhere.count(word)) continue;
    ++blocks;
    EXPECT_TRUE(shown(word)) << word;
  }
  EXPECT_GT(blocks, 20u);
  // Every statement of procedures: a word of an example gives each token.
  std::set<qk_proc::TProcToken> tokens;
  const std::regex word("[A-Za-z_][A-Za-z0-9_]*");
  for (const std::string& e : examples)
    for (std::sregex_iterator m(e.begin(), e.end(), word), end; m != end; ++m) {
      const std::string w = m->str();
      tokens.insert(qk_proc::IdToProcToken(qk::DWORD(w.size() - 1), w.c_str()));
    }
  for (qk::DWORD t = qk_proc::ptLabel; t <= qk_proc::ptMove; ++t) EXPECT_TRUE(tokens.count(qk_proc::TProcToken(t))) << t;
  EXPECT_TRUE(tokens.count(qk_proc::ptEndProcedure));
}

TEST(HelpTree, TheSettingsPageNamesEverySettingTheCodeReads) {
  // The names the system's sources (not their tests) read: the QK_
  // settings they spell out and the variables they hand to getenv.
  const std::string page = ReadFile(kHelp / qke_com::kMainHelp / "core" / "settings.htm");
  ASSERT_FALSE(page.empty());
  // A name: the upper-case letters, digits and "_" from the mark's
  // character skip on, up to the closing quotation mark.
  const auto collect = [](const std::string& text, const std::string& mark, std::size_t skip,
                          std::set<std::string>& into) {
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1)) {
      const std::size_t begin = at + skip;
      std::size_t end = begin;
      while (end < text.size() && (std::isupper(static_cast<unsigned char>(text[end])) ||
                                   std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '_'))
        ++end;
      // A name that ends in "_" is the start of names made at run time.
      if (end < text.size() && text[end] == '"' && end > begin && text[end - 1] != '_')
        into.insert(text.substr(begin, end - begin));
    }
  };
  std::set<std::string> names;
  for (const char* top : {"base", "platform", "net", "core", "db", "dataviews", "instruments", "gl", "drivers", "http",
                          "ide", "programs", "hosts"})
    for (auto e = fs::recursive_directory_iterator(fs::path(QK_SOURCE_ROOT) / top);
         e != fs::recursive_directory_iterator(); ++e) {
      if (e->is_directory() && e->path().filename() == "tests") {
        e.disable_recursion_pending();
        continue;
      }
      const std::string extension = e->path().extension().string();
      if (!e->is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
      const std::string text = ReadFile(e->path());
      collect(text, "\"QK_", 1, names);
      collect(text, "getenv(\"", 8, names);
    }
  EXPECT_GT(names.size(), 20u);
  for (const std::string& name : names) EXPECT_NE(page.find("<code>" + name + "</code>"), std::string::npos) << name;
}

// The records of the core's message tables, as the generator lists them.
struct TTableMessage {
  const char* Name;
  std::string Text;
};
const TTableMessage kTableMessages[] = {
#define QK_HELP_MESSAGE(space, name) {#name, std::string(space::name, qk_err::High(space::name))},
#define QK_HELP_STATUS(name, code) {#name, std::string(qk_err_::name, qk_err::High(qk_err_::name))},
#include "message_tables.inc"
#undef QK_HELP_MESSAGE
#undef QK_HELP_STATUS
};

TEST(HelpTree, TheMessagesPageHoldsEveryMessageOfTheTablesUnderACause) {
  const std::string page = ReadFile(kHelp / qke_com::kMainHelp / "core" / "messages.htm");
  ASSERT_GT(std::size(kTableMessages), 400u);
  for (const TTableMessage& m : kTableMessages) {
    SCOPED_TRACE(m.Name);
    const std::size_t at = page.find("<td>" + qk_help::HtmlText(m.Text) + "</td>");
    ASSERT_NE(at, std::string::npos);
    // Its group's cause and remedy stand above it.
    const std::size_t cause = page.rfind("<b>What to do:</b>", at);
    ASSERT_NE(cause, std::string::npos);
    EXPECT_EQ(page.find("<table", cause), page.rfind("<table", at)) << "the remedy of its own group";
  }
  // A status code's text stands beside its code.
  EXPECT_NE(page.find(std::string("<tr><td>0x21200489</td><td>") + qk_help::HtmlText(qk_err_::_ecBackupAlreadyExists)),
            std::string::npos);
}

TEST(HelpTree, EveryExampleOfThePagesCompiles) {
  const std::regex example("<pre class=\"qk\">\\n?([\\s\\S]*?)</pre>");
  const fs::path folder = fs::temp_directory_path() / ("qk_help_examples_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  // An example may name the plant example's channel map and parameter file.
  for (const char* file : {"plant.dmf", "plant.par"})
    fs::copy_file(fs::path(QK_EXAMPLES_DIR) / "plant" / file, folder / file);
  std::size_t examples = 0;
  for (const fs::path& page : Pages()) {
    const std::string text = ReadFile(page);
    for (std::sregex_iterator m(text.begin(), text.end(), example), end; m != end; ++m) {
      ++examples;
      const std::string source = Unescape((*m)[1]);
      const std::string shown = page.filename().string() + "#" + std::to_string(examples);
      std::ostringstream messages;
      EXPECT_EQ(qk_check::kCheckClean,
                qk_check::CheckText(source, (folder / ("example" + std::to_string(examples) + ".qk")).string(), shown,
                                    messages))
          << shown << ":\n"
          << w32::Cp1250ToUtf8(source) << "\n"
          << messages.str();
    }
  }
  fs::remove_all(folder);
  EXPECT_GT(examples, 0u);
}

// What the environment's help services open, shown as the environment
// shows them: in the system's own HTML viewer, from the run directory.
class EnvironmentHelp : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("QK_HEADLESS", "1", 1);
    ASSERT_TRUE(view::Init_());
    vcore::SetRunPath(kHelp.parent_path().string() + "/");
  }
  void TearDown() override { help_.Done(); }
  // The control's last page: its request, opened in a window.
  void ExpectShown(qke_com::DWORD kind, const std::string& page) {
    vhelp::CLegacyDocControl* control = help_.Controls[kind];
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->LastRequest().Page, page);
    EXPECT_FALSE(control->LastRequest().Resolved.empty()) << page << ": no such page";
    EXPECT_NE(control->Window(), nullptr) << page << ": the viewer did not open it";
  }
  // A driver's request that found no page.
  void ExpectNothingShown() {
    vhelp::CLegacyDocControl* control = help_.Controls[qke_com::hcComponents];
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(control->LastRequest().Resolved.empty()) << control->LastRequest().Resolved;
    EXPECT_EQ(control->Window(), nullptr);
  }
  qke_com::CHelpServices help_;
};

TEST_F(EnvironmentHelp, TheHelpMenuAndTheDescriptionCommandsOpenTheirPages) {
  for (const auto& [kind, page] : {std::pair<qke_com::DWORD, std::string>{qke_com::hkContents, ""},
                                   {qke_com::hkIndex, ""},
                                   {qke_com::hkSearch, ""},
                                   {qke_com::hkEnvironment, qke_com::kEnvironmentPage}}) {
    SCOPED_TRACE(kind);
    help_.ShowHelpCommand(kind);
    ExpectShown(qke_com::hcMain, page);
  }
  help_.ShowReferenceHelp(true, qke_com::kNoClassIndex, "", false);
  ExpectShown(qke_com::hcMain, qke_com::kInstrumentsOverview);
  help_.ShowReferenceHelp(false, qke_com::kNoClassIndex, "", false);
  ExpectShown(qke_com::hcMain, qke_com::kDriversOverview);
}

TEST_F(EnvironmentHelp, EveryClassOpensItsPageAndItsProcedures) {
  const std::vector<std::string> classes = EnvironmentClasses();
  ASSERT_FALSE(classes.empty());
  for (const std::string& name : classes) {
    SCOPED_TRACE(name);
    const std::string page = qke_com::kInstrumentPagePrefix + name + qke_com::kPageExtension;
    help_.ShowReferenceHelp(true, qke_com::kNoClassIndex, name.c_str(), false);
    ExpectShown(qke_com::hcComponents, page);
    help_.ShowReferenceHelp(true, qke_com::kNoClassIndex, name.c_str(), true);
    ExpectShown(qke_com::hcComponents, page + qke_com::kProceduresAnchor);
  }
}

// The shipped drivers, as the build names them.
std::vector<std::string> ShippedDrivers() {
  std::vector<std::string> drivers;
  std::istringstream list(QK_SHIPPED_DRIVERS);
  for (std::string name; std::getline(list, name, ',');)
    if (!name.empty()) drivers.push_back(name);
  return drivers;
}

TEST_F(EnvironmentHelp, EveryShippedDriverRegisteredOpensItsPage) {
  // The driver registers itself in a machine store of the test's own.
  const fs::path machine = fs::temp_directory_path() / ("qk_help_machine_" + std::to_string(::getpid()));
  fs::create_directories(machine);
  ::setenv("QK_MACHINE_HOME", machine.c_str(), 1);
  const std::vector<std::string> drivers = ShippedDrivers();
  ASSERT_FALSE(drivers.empty());
  for (const std::string& name : drivers) {
    SCOPED_TRACE(name);
    // Loaded by a relative name, as from the run directory.
    const std::string library = (kHelp.parent_path() / (name + ".so")).string();
    const fs::path relative = fs::relative(library);
    // Not registered: no page to open.
    help_.ShowReferenceHelp(false, qke_com::kNoClassIndex, name.c_str(), false);
    ExpectNothingShown();

    w32::HMODULE module = w32::LoadLibraryA(relative.c_str());
    ASSERT_NE(module, nullptr);
    const auto registration = w32::ProcAs<drvreg::TRegisterEntry>(w32::GetProcAddress(module, drvreg::kRegisterEntry));
    const auto removal = w32::ProcAs<drvreg::TRegisterEntry>(w32::GetProcAddress(module, drvreg::kUnregisterEntry));
    ASSERT_NE(registration, nullptr);
    ASSERT_NE(removal, nullptr);
    EXPECT_EQ(drvreg::kRegistered, registration());
    char doc[vhelp::kHelpFileHigh + 1] = {};
    ASSERT_TRUE(qk_serv::GetComponentDocumentation(qk::DWORD(name.size()), name.c_str(), sizeof doc - 1, doc));
    EXPECT_EQ(drvreg::DocumentationReference(library), doc);
    // The description command opens the driver's page of the main help.
    help_.ShowReferenceHelp(false, qke_com::kNoClassIndex, name.c_str(), false);
    ExpectShown(qke_com::hcComponents, std::string(qke_com::kSystemPagePrefix) + name + qke_com::kPageExtension);
    EXPECT_TRUE(fs::equivalent(kHelp / qke_com::kMainHelp / "driver" / (name + ".htm"),
                               help_.Controls[qke_com::hcComponents]->LastRequest().Resolved));
    // Removed again.
    EXPECT_EQ(drvreg::kRegistered, removal());
    help_.ShowReferenceHelp(false, qke_com::kNoClassIndex, name.c_str(), false);
    ExpectNothingShown();
    w32::FreeLibrary(module);
  }
  ::unsetenv("QK_MACHINE_HOME");
  fs::remove_all(machine);
}

TEST(HelpTree, TheDriversOverviewListsEveryShippedDriver) {
  const std::string overview = ReadFile(kHelp / qke_com::kMainHelp / qke_com::kDriversOverview);
  for (const std::string& name : ShippedDrivers()) {
    SCOPED_TRACE(name);
    EXPECT_NE(overview.find("href=\"" + name + ".htm\""), std::string::npos);
    // The page says what the library says of itself, and the hand-written part.
    const std::string page = ReadFile(kHelp / qke_com::kMainHelp / "driver" / (name + ".htm"));
    EXPECT_NE(page.find("<h2>Parameter file</h2>"), std::string::npos);
    EXPECT_NE(page.find("<h2>Channels</h2>"), std::string::npos);
    EXPECT_NE(page.find(name + ".dll"), std::string::npos);
  }
}

// The drawing editor's Help commands, as its menu sends them: each opens
// its page from the run directory in a window beside the drawing, with no
// message box.
TEST_F(EnvironmentHelp, TheDrawingEditorsHelpCommandsOpenTheirPages) {
  vhelp::Init_();
  vdata::DataViewBase->Scan(kHelp.parent_path().string());
  vdata::CDataView* drawing = vdata::DataViewBase->InitDataView(".SKR");
  ASSERT_NE(drawing, nullptr);
  view::CBackground background;
  for (const std::uint32_t command : {dv_sketch::cmHelpContents, dv_sketch::cmHelpIndex}) {
    SCOPED_TRACE(command);
    const std::size_t before = background.Children().size();
    vcore::TEvent event;
    event.Kind = vcore::evCommand;
    event.Code = command;
    testing::internal::CaptureStderr();
    drawing->ReceiveEvent(&event);
    const std::string log = testing::internal::GetCapturedStderr();
    // The editor's box (its title) would name a missing page.
    EXPECT_EQ(log.find("[Upozornění]"), std::string::npos) << log;
    EXPECT_EQ(background.Children().size(), before + 1) << log;
  }
  vdata::DoneDataView(drawing);
  background.Done();
}

// The table view's help: its contents and its formula page, as its Help
// commands ask for them.
TEST_F(EnvironmentHelp, TheTableViewsHelpOpensItsPages) {
  constexpr char kTableHelp[] = "Sheetwright";
  constexpr char kTablePage[] = "Sheetwright/page70.htm";
  vhelp::CLegacyDocControl control;
  control.Init();
  EXPECT_TRUE(control.ShowContents(kTableHelp, 2));
  EXPECT_FALSE(control.LastRequest().Resolved.empty());
  EXPECT_TRUE(control.ShowTopic(kTableHelp, kTablePage));
  EXPECT_FALSE(control.LastRequest().Resolved.empty());
  control.Done();
}

// A class as the inspector and the procedure browser hear it: one
// property with its value, one procedure and one event.
std::string PageOf(const char* value, const char* procedure) {
  qk_help::TClassDescription d;
  d.Name = "meter";
  qk_help::CPropertyRecorder properties(d);
  d.Blocks.push_back({});
  properties.Rule(qk_desc::stKeyword, 0, 8, "max_value", 10, "upper limit", 0, qk_desc::eaNone, 0, "", nullptr);
  properties.Rule(qk_desc::stEqual, 0, 2, " = ", 0, "", 0, qk_desc::eaNone, 0, "", nullptr);
  properties.Rule(qk_desc::stNumber, 0, 10, value, 0, "", 0, qk_desc::eaNone, 0, "", nullptr);
  qk_help::CProcedureRecorder procedures(d);
  procedures.EnumeratedSignature2(true, qk_desc::PEKToPEKSet(qk_desc::pekMethod), 100, procedure, 0, "", nullptr,
                                  nullptr);
  procedures.EnumeratedSignature2(true, qk_desc::PEKToPEKSet(qk_desc::pekEvent), 100, "procedure OnActivate();", 0,
                                  "", nullptr, nullptr);
  return qk_help::ClassPage(d, "", "../../../Main");
}

// The classes whose new instrument, as the layout editor drops it, paints
// one colour all over, so that their pages have no picture: a panel, a
// tab switch and a drawing are their background until subordinates, tabs
// or shapes are given; the web server and the SQL instrument show a plain
// place; the XY recorder an empty plot.
const std::set<std::string> kBlankClasses = {"panel", "tab_switch", "draw", "httpd", "sql", "crt"};

// The colours of a picture (every pixel).
std::set<QRgb> Colours(const QImage& picture) {
  std::set<QRgb> colours;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) colours.insert(picture.pixel(x, y));
  return colours;
}

TEST(HelpTree, AClassPageShowsAPictureOfANewInstrument) {
  // Every class the manager lists, its kind as a new instrument of it
  // states it: one with a face has a PNG picture beside its page, painted
  // (more than one colour), unless its new instrument paints one colour;
  // one without a face has none, and its page says so.
  ::setenv("QK_HEADLESS", "1", 1);
  ASSERT_TRUE(view::Init_());
  vcore::SetRunPath(kHelp.parent_path().string() + "/");
  qk_serv::CInstrumentManager manager;
  char error[qk_serv::kErrorHigh + 1] = {}, detail[qk_serv::kErrorHigh + 1] = {};
  ASSERT_TRUE(manager.Init(sizeof error - 1, error, sizeof detail - 1, detail, sizeof qk_serv::fileInstrIni - 1,
                           qk_serv::fileInstrIni))
      << error << " " << detail;
  qk_vinst::SetInstrumentManager(&manager);
  qk_help::CClassList list;
  manager.DescribeClasses(qk_help::kClassRequest, list);
  std::size_t pictured = 0, faceless = 0;
  for (const qk_help::TClass& c : list.Classes) {
    SCOPED_TRACE(c.Name);
    qk_vinst::CInstrument* instrument = qk_help::NewInstrument(manager, c);
    ASSERT_NE(instrument, nullptr);
    const bool face = qk_help::HasAFace(instrument);
    qk_vinst::DestroyInstrument(instrument);
    const fs::path folder = kHelp / qke_com::kInstrumentsHelp / c.Name / "instr";
    const std::string page = ReadFile(folder / (c.Name + ".htm"));
    const fs::path png = folder / (c.Name + ".png");
    if (face && !kBlankClasses.contains(c.Name)) {
      ++pictured;
      EXPECT_NE(page.find("<img src=\"" + c.Name + ".png\""), std::string::npos);
      const std::string bytes = ReadFile(png);
      ASSERT_GT(bytes.size(), 8u);
      EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
      const QImage picture(QString::fromStdString(png.string()));
      ASSERT_FALSE(picture.isNull());
      EXPECT_EQ(picture.size(), QSize(160, 120));
      EXPECT_GT(Colours(picture).size(), 1u);
      continue;
    }
    EXPECT_FALSE(fs::exists(png));
    EXPECT_EQ(page.find("<img"), std::string::npos);
    EXPECT_NE(page.find(face ? qk_help::kBlankText : qk_help::kNoFaceText), std::string::npos);
    if (!face) ++faceless;
  }
  qk_vinst::SetInstrumentManager(nullptr);
  // Both kinds are there: the 2D and 3D libraries' classes and the timers,
  // files and system parts.
  EXPECT_GT(pictured, 50u);
  EXPECT_GT(faceless, 10u);
}

TEST(ClassPage, FollowsTheClassDescription) {
  const std::string page = PageOf("100", "procedure SetRange(low, high : real);");
  const std::size_t procedures = page.find("id=\"procNative\"");
  const std::size_t events = page.find("id=\"events\"");
  ASSERT_NE(procedures, std::string::npos);
  ASSERT_NE(events, std::string::npos);
  EXPECT_NE(page.find("<code>max_value</code></td><td>number</td><td><code>100</code>"), std::string::npos) << page;
  const std::size_t setRange = page.find("SetRange");
  EXPECT_TRUE(setRange > procedures && setRange < events) << "the procedure stands in the procedures' part";
  EXPECT_GT(page.find("OnActivate"), events);

  const std::string changed = PageOf("250", "procedure SetLimit(high : real);");
  EXPECT_NE(changed.find("<code>250</code>"), std::string::npos);
  EXPECT_EQ(changed.find("<code>100</code>"), std::string::npos);
  EXPECT_NE(changed.find("SetLimit"), std::string::npos);
  EXPECT_EQ(changed.find("SetRange"), std::string::npos);
}

}  // namespace
