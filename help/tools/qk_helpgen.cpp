// Writes the help tree of the run directory:
//   qk_helpgen RUN-DIR SOURCE-DIR OUTPUT-DIR [DRIVER...]
// The hand-written pages of the named helps (SOURCE-DIR/Main and
// SOURCE-DIR/Sheetwright, in UTF-8) are copied into OUTPUT-DIR in code
// page 1250; every instrument class (the built-in ones and those of the
// run directory's class map) gets its page OUTPUT-DIR/Instruments/<class>/
// instr/<class>.htm from its own description (with the paragraph
// SOURCE-DIR/instr/<class>.htm when there is one) and, for a class with a
// face, the picture <class>.png of a new instrument of it, and the instrument
// overview's list mark is replaced by the list of the classes. Each
// driver named (a shipped driver's library RUN-DIR/<DRIVER>.so) gets its
// page Main/driver/<DRIVER>.htm from what its library says of itself and
// the hand-written SOURCE-DIR/driver/<DRIVER>.htm, which it must have; the
// drivers' overview lists them. The pages of SOURCE-DIR/DOC (the drawing
// editor's) go to RUN-DIR/DOC, where the editor looks for them. The
// messages' page Main/core/messages.htm lists every record of the core's
// message tables (message_tables.inc, written from their headers) under
// the hand-written group of SOURCE-DIR/messages whose name prefix fits it
// best.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <algorithm>
#include <chrono>
#include <map>
#include <sstream>
#include <string_view>
#include <string>
#include <system_error>
#include <vector>

#include "class_page.h"
#include "qk_err/codes.h"
#include "qk_err/messages.h"
#include "qk_proc/messages.h"
#include "qk5run/run_services.h"
#include "qk_serv/driver_manager.h"
#include "qk_serv/instrument_manager.h"
#include "qk_vinst/instrument.h"
#include <QImage>
#include <QString>

#include "qk_3d/instrument.h"
#include "qk_3d/render.h"
#include "views/vcore.h"
#include "views/vgr.h"
#include "views/vshown.h"
#include "views/view.h"
#include "views/vwin.h"
#include "w32/codepage.h"
#include "w32/sync.h"
#include "w32/thread.h"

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

// --- Messages ------------------------------------------------------------------------------

// One record of the message tables: its namespace and name, its text and
// the status code it is the text of (0 for none).
struct TMessage {
  const char* Name;
  const char* Text;
  DWORD High;
  DWORD Code;
};
const TMessage kMessages[] = {
#define QK_HELP_MESSAGE(space, name) {#space "::" #name, space::name, qk_err::High(space::name), 0},
#define QK_HELP_STATUS(name, code) {"qk_err_::" #name, qk_err_::name, qk_err::High(qk_err_::name), code},
#include "message_tables.inc"
#undef QK_HELP_MESSAGE
#undef QK_HELP_STATUS
};

constexpr char kMessagesFolder[] = "messages";
constexpr char kMessagesPage[] = "Main/core/messages.htm";
constexpr char kGroupNamesMark[] = "<!-- names:";
constexpr char kGroupListMark[] = "<!-- groups -->";

struct TMessageGroup {
  std::string Text, Id, Title;
  std::vector<std::string> Prefixes;
  std::vector<const TMessage*> Messages;
};

std::string Between(const std::string& text, const std::string& open, const std::string& close) {
  const std::size_t a = text.find(open);
  if (a == std::string::npos) return {};
  const std::size_t b = text.find(close, a + open.size());
  return b == std::string::npos ? std::string() : text.substr(a + open.size(), b - a - open.size());
}

// The messages' page: the introduction, then each group with its messages.
// False with the message when a record fits no group.
bool WriteMessagesPage(const fs::path& source, std::map<std::string, std::string>& pages) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(source / kMessagesFolder, ec))
    if (e.is_regular_file()) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  std::string intro;
  std::vector<TMessageGroup> groups;
  for (const fs::path& file : files) {
    const std::string text = w32::Utf8ToCp1250(ReadFile(file));
    const std::string names = Between(text, kGroupNamesMark, "-->");
    if (names.empty()) {
      intro += text;
      continue;
    }
    TMessageGroup g;
    g.Text = text.substr(text.find("-->") + 3);
    g.Id = Between(g.Text, "id=\"", "\"");
    g.Title = Between(g.Text, ">", "</h2>");
    std::istringstream words(names);
    for (std::string w; words >> w;) g.Prefixes.push_back(w);
    groups.push_back(std::move(g));
  }
  for (const TMessage& m : kMessages) {
    TMessageGroup* best = nullptr;
    std::size_t length = 0;
    for (TMessageGroup& g : groups)
      for (const std::string& prefix : g.Prefixes)
        if (std::string_view(m.Name).starts_with(prefix) && prefix.size() > length) {
          best = &g;
          length = prefix.size();
        }
    if (best == nullptr) {
      std::fprintf(stderr, "qk_helpgen: the message %s belongs to no group of %s\n", m.Name,
                   (source / kMessagesFolder).c_str());
      return false;
    }
    best->Messages.push_back(&m);
  }
  std::string list, body;
  for (const TMessageGroup& g : groups) {
    if (g.Messages.empty()) continue;
    list += "<li><a href=\"#" + g.Id + "\">" + g.Title + "</a> (" + std::to_string(g.Messages.size()) + ")</li>\n";
    body += g.Text + "<table border=\"1\">\n<tr><th>Code</th><th>Message</th></tr>\n";
    for (const TMessage* m : g.Messages) {
      char code[16] = "";
      if (m->Code != 0) std::snprintf(code, sizeof code, "0x%08X", unsigned(m->Code));
      body += std::string("<tr><td>") + code + "</td><td>" + qk_help::HtmlText(std::string(m->Text, m->High)) +
              "</td></tr>\n";
    }
    body += "</table>\n";
  }
  const std::size_t mark = intro.find(kGroupListMark);
  if (mark != std::string::npos) intro.replace(mark, sizeof kGroupListMark - 1, list);
  pages[kMessagesPage] = std::string("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"windows-1250\">\n") +
                         "<title>Messages</title>\n</head>\n<body>\n" + intro + body + "</body>\n</html>\n";
  return true;
}

// --- Pictures ------------------------------------------------------------------------------

// The size a class's picture is painted at.
constexpr std::int32_t kPictureWidth = 160, kPictureHeight = 120;
constexpr char kPictureExtension[] = ".png";
// The colour a picture's place is filled with first: what keeps it all
// over was not painted.
constexpr vgr::TColor kUnpainted = 0x808080;
// How long a 3D instrument's first frame may take on a loaded machine, by
// the clock (the render thread draws it; software rasterising under the
// sanitizers, beside a parallel build).
constexpr auto kFrameWait = std::chrono::minutes(2);
constexpr DWORD kFramePollMs = 10;

// The window the pictures are painted in: a top window of a background of
// its own (offscreen, as the build runs headless), which holds one new
// instrument at a time as a panel's window holds it, so that its controls
// and its 3D view (its own GL context, drawn by the shared render thread)
// paint with it.
class CPictureWindow {
 public:
  CPictureWindow() {
    window_.Init(vcore::TRect{0, 0, kPictureWidth + kFrameRoom, kPictureHeight + kFrameRoom},
                 vwin::wsTitle | vwin::wsFrame, "pictures");
    // The window never takes the framework's selection when the desktop
    // activates it, so that no instrument in it is drawn selected.
    window_.Options &= ~view::ofSelectable;
    background_.Register(&window_);
    window_.Show();
  }
  ~CPictureWindow() {
    background_.Forget(&window_);
    window_.Done();
    background_.Done();
  }
  CPictureWindow(const CPictureWindow&) = delete;
  CPictureWindow& operator=(const CPictureWindow&) = delete;

  // The picture of a new instrument at the picture's size, painted in the
  // window with its children (a 3D instrument in its own GL view, after
  // its first frame); a null image for a class without a face and for an
  // instrument that paints one colour all over.
  QImage Paint(qk_vinst::CInstrument* instrument) {
    if (!qk_help::HasAFace(instrument)) return QImage();
    // What the instrument before left in the window goes first.
    if (window_.InitGC()) {
      vgr::SetGCWriteMode(vgr::wmPaint);
      vgr::SetGCSolidPaper(true);
      vgr::SetGCPaperColor(kUnpainted);
      vgr::Rectangle(0, 0, window_.Rect.w, window_.Rect.h);
      window_.DoneGC();
    }
    // As the layout editor drops it: its reading is over.
    instrument->ReadFinalized();
    instrument->NewRect(vcore::TRect{0, 0, kPictureWidth, kPictureHeight});
    window_.Register(instrument);
    auto* threeD = dynamic_cast<qk_3d::C3DInstrument*>(instrument);
    instrument->InvalidateView();
    view::ProcessPending();
    if (threeD != nullptr) {
      instrument->CreatePeerWindow();
      WaitForFrame(threeD);
    }
    // What it shows in the window, the 3D frame as the render thread
    // presented it (painting it again would draw it on this thread).
    QImage image(kPictureWidth, kPictureHeight, QImage::Format_RGB32);
    image.fill(QColor(QRgb(kUnpainted)));
    view::CopyShown(instrument, &image, 0, 0);
    window_.Forget(instrument);
    view::ProcessPending();
    // One colour all over: nothing was painted.
    const QRgb first = image.pixel(0, 0);
    for (std::int32_t y = 0; y < kPictureHeight; ++y)
      for (std::int32_t x = 0; x < kPictureWidth; ++x)
        if (image.pixel(x, y) != first) return image;
    return QImage();
  }

 private:
  // Room for the window's frame and title around the picture.
  static constexpr std::int32_t kFrameRoom = 64;
  // Without a rendering context (no offscreen display) the instrument
  // paints the reason in its place at once, and no frame comes.
  void WaitForFrame(qk_3d::C3DInstrument* instrument) {
    if (instrument->PGLView == nullptr || instrument->PGLView->HRC == nullptr) return;
    instrument->InvalidateView();
    qk_3d::CShownFrames shown({instrument});
    const auto until = std::chrono::steady_clock::now() + kFrameWait;
    while (!shown()) {
      if (std::chrono::steady_clock::now() >= until) {
        std::fputs("qk_helpgen: a 3D instrument drew no frame in time; its page goes without a picture\n", stderr);
        break;
      }
      view::ProcessPending();
      w32::Sleep(kFramePollMs);
    }
  }
  view::CBackground background_;
  vwin::CWindow window_;
};

bool WritePicture(const QImage& image, const fs::path& file) {
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  return image.save(QString::fromStdString(file.string()), "PNG");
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
  qk_help::CClassList list;
  manager.DescribeClasses(qk_help::kClassRequest, list);

  std::error_code ec;
  fs::remove_all(output / kInstrumentsFolder, ec);
  std::string overview;
  CPictureWindow pictures;
  for (const qk_help::TClass& c : list.Classes) {
    qk_help::TClassDescription d;
    d.Name = c.Name;
    d.Description = c.Description;
    d.Library = c.Library;
    if (qk_vinst::CInstrument* instrument = qk_help::NewInstrument(manager, c)) {
      const bool systemPart = c.SystemPart();
      qk_help::DescribeInstrument(instrument, d);
      const fs::path picture = output / kInstrumentsFolder / c.Name / "instr" / (c.Name + kPictureExtension);
      if (!systemPart) {
        const QImage image = pictures.Paint(instrument);
        if (!image.isNull() && WritePicture(image, picture)) d.Picture = c.Name + kPictureExtension;
      }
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
  if (!WriteMessagesPage(source, pages)) return 1;
  for (const char* help : kHandWrittenHelps) fs::remove_all(output / help, ec);
  if (!WritePages(output, pages) || !WritePages(run, runPages)) return 1;
  std::printf("qk_helpgen: %zu class pages, %zu other pages\n", list.Classes.size(),
              pages.size() + runPages.size());
  return 0;
}
