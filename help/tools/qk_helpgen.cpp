// Writes the help tree of the run directory:
//   qk_helpgen RUN-DIR SOURCE-DIR OUTPUT-DIR [DRIVER...]
// The hand-written pages of the named helps (SOURCE-DIR/Main and
// SOURCE-DIR/Sheetwright, in UTF-8) are copied into OUTPUT-DIR in code
// page 1250; every instrument class (the built-in ones and those of the
// run directory's class map) gets its page OUTPUT-DIR/Instruments/<class>/
// instr/<class>.htm from its own description (with the paragraph
// SOURCE-DIR/instr/<class>.htm when there is one), and the instrument
// overview's list mark is replaced by the list of the classes. Each
// driver named (a shipped driver's library RUN-DIR/<DRIVER>.so) gets its
// page Main/driver/<DRIVER>.htm from what its library says of itself and
// the hand-written SOURCE-DIR/driver/<DRIVER>.htm, which it must have; the
// drivers' overview lists them. The pages of SOURCE-DIR/DOC (the drawing
// editor's) go to RUN-DIR/DOC, where the editor looks for them.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "class_page.h"
#include "qk5run/run_services.h"
#include "qk_serv/driver_manager.h"
#include "qk_serv/instrument_manager.h"
#include "qk_sys/system.h"
#include "qk_vinst/instrument.h"
#include "views/vcore.h"
#include "views/view.h"
#include "w32/codepage.h"

namespace {

namespace fs = std::filesystem;
using qk::DWORD;

constexpr char kMainFolder[] = "Main";
// The named helps written by hand: the main help and the table editor's.
constexpr const char* kHandWrittenHelps[] = {kMainFolder, "Sheetwright"};
// The pages that lie in the run directory itself.
constexpr char kRunDirectoryPages[] = "DOC";
constexpr char kInstrumentsFolder[] = "Instruments";
constexpr char kParagraphFolder[] = "instr";
constexpr char kOverviewPage[] = "core/c3-05.htm";
// Where the overview's list of classes goes.
constexpr char kClassListMark[] = "<!-- instrument classes -->";
// From a class's page to the main help.
constexpr char kMainFromClassPage[] = "../../../Main";
constexpr char kClassPagesFromOverview[] = "../../Instruments/";
constexpr char kDriverFolder[] = "driver";
constexpr char kDriversOverviewPage[] = "driver/c4-00.htm";
constexpr char kDriverListMark[] = "<!-- drivers -->";
constexpr char kLibraryExtension[] = ".so";

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteFile(const fs::path& file, const std::string& text) {
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  return bool(out);
}

struct TClass {
  DWORD Handle, Flags;
  std::string Name, Description, Library;
};
// The classes of the environment's palettes: the built-in and system ones
// and those of the libraries.
constexpr DWORD kClassRequest = qk_serv::drBuiltin | qk_serv::drSystem | qk_serv::drPlugins;

class CClassList : public qk_serv::IClassEnumerator {
 public:
  std::vector<TClass> Classes;
  void Class(DWORD handle, DWORD nameHigh, const char* name, vgr::TIcon, vgr::TIcon, DWORD flags, DWORD descriptionHigh,
             const char* description, DWORD groupHigh, const char* group, vgr::TIcon, vgr::TIcon) override {
    auto text = [](DWORD high, const char* s) {
      std::string t = s != nullptr ? s : "";
      if (t.size() > std::size_t(high) + 1) t.resize(std::size_t(high) + 1);
      return t;
    };
    const std::string n = text(nameHigh, name);
    // The core's internal schedulers (their names hold a space) are no
    // class an application names.
    if (n.find(' ') != std::string::npos) return;
    Classes.push_back({handle, flags, n, text(descriptionHigh, description), text(groupHigh, group)});
  }
};

// The hand-written pages of the folders of the source (by their paths
// below the source), in code page 1250.
template <std::size_t N>
bool ReadHandWrittenPages(const fs::path& source, const char* const (&folders)[N],
                          std::map<std::string, std::string>& pages) {
  std::error_code ec;
  for (const char* folder : folders)
    for (const auto& entry : fs::recursive_directory_iterator(source / folder, ec)) {
      if (!entry.is_regular_file()) continue;
      pages[fs::relative(entry.path(), source).generic_string()] = w32::Utf8ToCp1250(ReadFile(entry.path()));
    }
  return !ec;
}

bool WritePages(const fs::path& output, const std::map<std::string, std::string>& pages) {
  for (const auto& [relative, text] : pages)
    if (!WriteFile(output / relative, text)) {
      std::fprintf(stderr, "qk_helpgen: cannot write %s\n", (output / relative).c_str());
      return false;
    }
  return true;
}

// Puts the list in place of the page's mark.
void ReplaceMark(std::string& page, const char* mark, const std::string& items) {
  const std::size_t at = page.find(mark);
  if (at != std::string::npos) page.replace(at, std::strlen(mark), "<ul>\n" + items + "</ul>");
}

// The pages of the drivers named: what each library says of itself and
// its hand-written part. False with the message when a driver cannot be
// read or has no hand-written part.
bool WriteDriverPages(const fs::path& run, const fs::path& source, const std::vector<std::string>& drivers,
                      std::map<std::string, std::string>& pages, std::string& overview) {
  qk_serv::CDriverManager manager;
  for (const std::string& name : drivers) {
    const std::string library = (run / (name + kLibraryExtension)).string();
    char error[qk_serv::kErrorHigh + 1] = {}, fileVersion[qk_serv::kDriverFileVersionHigh + 1] = {};
    char description[qk_serv::kDriverDescriptionHigh + 1] = {};
    qk_help::TDriverDescription d;
    d.Name = name;
    if (!manager.CheckDriverValid(DWORD(library.size()), library.c_str(), sizeof error - 1, error,
                                  sizeof fileVersion - 1, fileVersion, d.Version, sizeof description - 1,
                                  description)) {
      std::fprintf(stderr, "qk_helpgen: the driver %s: %s\n", library.c_str(), w32::Cp1250ToUtf8(error).c_str());
      return false;
    }
    d.Description = description;
    d.FileVersion = fileVersion;
    const fs::path paragraph = source / kDriverFolder / (name + ".htm");
    if (!fs::exists(paragraph)) {
      std::fprintf(stderr, "qk_helpgen: the driver %s has no page %s\n", name.c_str(), paragraph.c_str());
      return false;
    }
    pages[std::string(kMainFolder) + "/" + kDriverFolder + "/" + name + ".htm"] =
        qk_help::DriverPage(d, w32::Utf8ToCp1250(ReadFile(paragraph)));
    overview += "<li><a href=\"" + name + ".htm\">" + qk_help::HtmlText(name) + "</a>: " +
                qk_help::HtmlText(d.Description) + "</li>\n";
  }
  manager.Done();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: qk_helpgen RUN-DIR SOURCE-DIR OUTPUT-DIR [DRIVER...]\n");
    return 2;
  }
  const fs::path run = argv[1], source = argv[2], output = argv[3];
  std::map<std::string, std::string> pages, runPages;
  constexpr const char* kRunFolders[] = {kRunDirectoryPages};
  if (!ReadHandWrittenPages(source, kHandWrittenHelps, pages) || !ReadHandWrittenPages(source, kRunFolders, runPages)) {
    std::fprintf(stderr, "qk_helpgen: cannot read the pages of %s\n", source.c_str());
    return 1;
  }

  // The classes of the run directory's map (scanned anew when it is missing).
  if (!view::Init_()) {
    std::fprintf(stderr, "qk_helpgen: the window system does not start\n");
    return 1;
  }
  vcore::SetRunPath(run.string() + "/");
  qk_serv::CInstrumentManager manager;
  char error[qk_serv::kErrorHigh + 1] = {}, detail[qk_serv::kErrorHigh + 1] = {};
  auto init = [&] {
    return manager.Init(sizeof error - 1, error, sizeof detail - 1, detail, sizeof qk_serv::fileInstrIni - 1,
                        qk_serv::fileInstrIni);
  };
  if (!init() && !(manager.ScanInstrumentsWriteIni(sizeof error - 1, error) && init())) {
    std::fprintf(stderr, "qk_helpgen: no class map: %s %s\n", w32::Cp1250ToUtf8(error).c_str(),
                 w32::Cp1250ToUtf8(detail).c_str());
    return 1;
  }
  qk_vinst::SetInstrumentManager(&manager);
  qk5run::CRunModuleServices services;
  services.Install();
  CClassList list;
  manager.DescribeClasses(kClassRequest, list);

  std::error_code ec;
  fs::remove_all(output / kInstrumentsFolder, ec);
  std::string overview;
  for (const TClass& c : list.Classes) {
    qk_help::TClassDescription d;
    d.Name = c.Name;
    d.Description = c.Description;
    d.Library = c.Library;
    // A part of the built-in system instrument (core, files, ...) is
    // described by an instance of `system` told the part's class.
    const bool systemPart = (c.Flags & qk_serv::cfSystemGroup) && (c.Flags & qk_serv::cfNotPlugin);
    const DWORD made = systemPart ? qk_main::SystemClassInfo[qk_main::scSystem].ClassHandle : c.Handle;
    DWORD flags = 0;
    if (qk_vinst::CInstrument* instrument = manager.MakeInstrument(made, nullptr, flags)) {
      if (auto* system = dynamic_cast<qk_sys::CSystem*>(instrument)) system->ClassHandle = c.Handle;
      qk_help::DescribeInstrument(instrument, d);
      // Its end gives its library reference back.
      qk_vinst::DestroyInstrument(instrument);
    }
    const fs::path paragraph = source / kParagraphFolder / (c.Name + ".htm");
    const std::string hand = fs::exists(paragraph) ? w32::Utf8ToCp1250(ReadFile(paragraph)) : std::string();
    const fs::path page = output / kInstrumentsFolder / c.Name / "instr" / (c.Name + ".htm");
    if (!WriteFile(page, qk_help::ClassPage(d, hand, kMainFromClassPage))) {
      std::fprintf(stderr, "qk_helpgen: cannot write %s\n", page.c_str());
      return 1;
    }
    overview += "<li><a href=\"" + std::string(kClassPagesFromOverview) + c.Name + "/instr/" + c.Name + ".htm\">" +
                qk_help::HtmlText(c.Name) + "</a> (" + qk_help::HtmlText(c.Library) + "): " +
                qk_help::HtmlText(c.Description) + "</li>\n";
  }
  services.Uninstall();
  qk_vinst::SetInstrumentManager(nullptr);

  ReplaceMark(pages[std::string(kMainFolder) + "/" + kOverviewPage], kClassListMark, overview);
  std::string drivers;
  if (!WriteDriverPages(run, source, std::vector<std::string>(argv + 4, argv + argc), pages, drivers)) return 1;
  ReplaceMark(pages[std::string(kMainFolder) + "/" + kDriversOverviewPage], kDriverListMark, drivers);
  for (const char* help : kHandWrittenHelps) fs::remove_all(output / help, ec);
  if (!WritePages(output, pages) || !WritePages(run, runPages)) return 1;
  std::printf("qk_helpgen: %zu class pages, %zu written by hand\n", list.Classes.size(),
              pages.size() + runPages.size());
  return 0;
}
