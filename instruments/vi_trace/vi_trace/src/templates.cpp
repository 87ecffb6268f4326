// The trend's archive in the trend viewer (vi_trace/trend.h): the
// template the trend writes for the viewer (its look, items and archive),
// the update of a template the application names, the viewer window that
// opens it or prints it, and the flows of CopyToViewer and Print.
//
// A temporary template has a name of its own for each use, is made
// exclusively and readable by its owner only, and is deleted once the
// viewer has read it, also when opening failed: two trends never write
// into one file, and no enciphered password stays behind.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "qk_ardt/ardt.h"
#include "qk_comp/redirection.h"
#include "qk_err/record.h"
#include "qk/cp1250.h"
#include "qk_main/core.h"
#include "qk_odbc/common.h"
#include "qk_odbc_/texts.h"
#include "qk_serv/run_messages.h"
#include "qk_tool/colors.h"
#include "qk_tool/fonts.h"
#include "rtbase/convert.h"
#include "rtbase/file.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"
#include "utilkit/textscan.h"
#include "vi_trace/trend.h"
#include "views/vdata.h"
#include "views/vdlg.h"
#include "views/vscreen.h"
#include "views/vwin.h"

using namespace qk::literals;

namespace vi_trace {

namespace {

QK_RECORD(_Warning, "Upozornění");
QK_RECORD(_NoDataView, "Nebylo nalezeno požadované DataView");
QK_RECORD(_CannotOpen, "Nelze otevřít soubor");
QK_RECORD(_WindowTitle, "Trend ");
QK_RECORD(_InternalError, "Vnitřní chyba - Nelze vytvořit soubor šablony pro DataView");
QK_RECORD(_NoTemplate, "Nelze vytvořit soubor šablony pro TrendViewer");

// The archive file box's choices: DataView, caption key and default, flags.
struct TBrowserChoice {
  vdata::TStr3_ TypeId;
  const char* Key;
  const char* Caption;
  DWORD Flags;
};
// The key finds a caption in the message texts, and the caption here is the fallback. Of these
// entries only the one whose id equals kViewerId can have a template made by PrepareTemplateFile.
const TBrowserChoice kBrowserChoices[] = {
    {{'.', 'D', 'B', 'F'}, "_DBF", "Výpis v dBase prohlížeči"_cz, qk_odbc::dvForDBF},
    {{'.', 'O', 'D', 'B'}, "_ODBC", "Výpis v ODBC prohlížeči"_cz, qk_odbc::dvDefaultTemplate | qk_odbc::dvForODBC},
    {{'.', 'T', 'V', 'I'}, "_TVI", "Trend v prohlížeči trendů"_cz,
     qk_odbc::dvDefault | qk_odbc::dvOwnTemplate | qk_odbc::dvForDBF | qk_odbc::dvForODBC},
    {{'.', 'T', 'B', 'L'}, "_TBW", "Tabulku v Sheetwright", qk_odbc::dvForDBF},
};
constexpr vdata::TStr3_ kViewerId = {'.', 'T', 'V', 'I'};

constexpr char kTemplatePrefix[] = "~T~M~P~";
constexpr char kTemplateExt[] = ".TVI";
constexpr DWORD kPathHigh = 259;
constexpr DWORD kTextHigh256 = 256;
// The viewer window's size and the distance of a printing viewer beyond
// the screen's edge.
constexpr INT kViewerWidth = 512, kViewerHeight = 384, kOffScreen = 14;
// The viewer's print command (event kind and code).
constexpr std::uint32_t kPrintCommand = 502;
// The dBase header's record count: 4 bytes at offset 4.
constexpr DWORD kRecordCountOffset = 4;
// The line styles of printed items, by the item's place.
constexpr const char* kPrintLines[] = {"full", "dot", "dashed", "dashdot", "dashdotdot"};

// Tells apart the templates of one process; the atomic step gives two threads different numbers.
std::atomic<unsigned> gTemplateSerial{0};

// A new empty file of a name no other use has, readable by its owner
// only; empty when none can be made.
std::string NewTemplateFile() {
  // Each attempt draws a new serial number, so a leftover file with the same process number and
  // serial only costs one attempt.
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Process 812 starts with "~T~M~P~812_0.TVI". The name has no folder, so the file goes into
    // the working directory.
    const std::string name = std::string(kTemplatePrefix) + std::to_string(::getpid()) + "_" +
                             std::to_string(gTemplateSerial.fetch_add(1)) + kTemplateExt;
    // O_EXCL makes finding a free name and taking it one step, so no other process can slip in
    // between a test and the creation.
    const int fd = ::open(name.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0600);
    if (fd >= 0) {
      ::close(fd);
      return name;
    }
    // Only a name already taken is worth another attempt; other errors, such as a folder that
    // cannot be written, would come back each time.
    if (errno != EEXIST) break;
  }
  return {};
}

// The section writer: the first key that cannot be written ends writing.
struct TWriter {
  // The writer holds a reference, so the scanner must outlive it. Ok stays false after a failure
  // and turns the later calls into no-ops, which lets a caller write a long run of keys and test
  // once at the end.
  vscan::CTextScanner& File;
  bool Ok = true;
  void Section(const char* name) {
    // An existing section is selected and only an absent one is created, so the same calls serve a
    // new template and the update of one already there.
    if (Ok && !File.SetSection(DWORD(std::strlen(name)), name)) Ok = File.CreateSection(DWORD(std::strlen(name)), name);
  }
  void Text(const char* key, const std::string& value) {
    if (Ok) Ok = File.SetKeyStr(DWORD(std::strlen(key)), key, DWORD(value.size()), value.c_str());
  }
  void Flag(const char* key, bool on) {
    if (Ok) Ok = File.SetKeyBool(DWORD(std::strlen(key)), key, on);
  }
  void Card(const char* key, DWORD value) {
    if (Ok) Ok = File.SetKeyCard(DWORD(std::strlen(key)), key, value);
  }
};

std::string ColorText(DWORD color) {
  char text[64] = "";
  qk_tool::CreateColorString(color, false, sizeof text - 1, text);
  return text;
}

std::string FontText(vgr::HFONT font) {
  char text[kTextHigh256 + 1] = "";
  (void)qk_tool::CreateFontStringHandle(font, false, kTextHigh256, text);
  return text;
}

}  // namespace

// --- The keys of the time axis -------------------------------------------------------------

void CTrend::WriteTimeAxis(vscan::CTextScanner& file, bool withCursor) {
  // Writes with a writer of its own, so a failure here does not reach the caller's writer or its
  // result. It also leaves the scanner in the x_axis section; a caller must select its own section
  // before writing further keys.
  TWriter w{file};
  w.Section("x_axis");
  // Written without the check of the other sections.
  w.Text("date_item", "DATE");
  // Ok is set back after each key, so one refused key does not hold back the next.
  w.Ok = true;
  w.Text("time_item", "TIME");
  w.Ok = true;
  w.Text("time_mask", qk_odbc::TimeFormat);
  w.Ok = true;
  // A locked trend hands over the stamps it is showing, not those the run has gone on to since.
  const TTimeStamp* stamps = Locked ? LockedStamps : Stamps;
  // With withCursor false the section ends after the column names and the time mask, and the
  // viewer gets no starting moment.
  if (!withCursor || stamps == nullptr) return;
  std::string time, date;
  // Position 1 is the oldest sample in the graph, so the viewer begins at the same left edge.
  StampTexts(stamps[1], time, date);
  w.Text("data_from", date + ", " + time);
  if (Locked) {
    w.Ok = true;
    w.Flag("show_cursor", true);
    w.Ok = true;
    w.Card("cursor_pos", DWORD(CursorPos));
  }
}

// --- The template ----------------------------------------------------------------------------

bool CTrend::CreateTemplateFile(bool withCount, bool printClose, const std::string& archive, std::string& path) {
  // Builds a complete template in a new temporary file and returns its name in path. withCount
  // true means the archive is one file whose own record count sets the graph length, and then no
  // starting moment or cursor is written. With false the archive is a mask, and the viewer is to
  // show what the trend shows. On failure the file is removed again.
  path = NewTemplateFile();
  if (path.empty()) return false;
  vscan::CTextScanner file;
  if (!file.Create(4, "main", DWORD(path.size()), path.c_str())) {
    (void)std::remove(path.c_str());
    return false;
  }
  TWriter w{file};
  // main
  w.Text("title", Has(cnTitle) && Title[0] != 0 ? std::string(Title) : std::string(Name.Text));
  w.Text("title_font", FontText(TitleFont));
  w.Text("axis_font", FontText(MainContext.Font));
  w.Card("h_grid", DWORD(HGrid));
  w.Card("v_grid", DWORD(VGrid));
  w.Flag("show_grid", Graph.ShowGrid != 0);
  w.Text("grid_line", "dot");
  // The list names only what the trend itself shows; a time stamp is added only together with the
  // x axis. A trend with an x axis and a time stamp but no side rulers gives "title, x_axis,
  // time_stamp, legend".
  std::string content = "title";
  if (Has(cnLeftRuler)) content += ", left_y_axis";
  if (Has(cnRightRuler)) content += ", right_y_axis";
  if (Has(cnXRuler)) content += Has(cnTimeStamp) ? ", x_axis, time_stamp" : ", x_axis";
  content += ", legend";
  // Values belong to a cursor position, which only a locked trend passes on.
  if (Locked) content += ", values";
  w.Text("content", content);
  // The trend's own length holds unless a record count is read from the file below.
  DWORD length = Samples;
  if (Descriptor.Enable) {
    // The file name part without its extension.
    std::string name = archive.substr(archive.find_last_of("\\/") == std::string::npos ? 0 : archive.find_last_of("\\/") + 1);
    // With ODBC the mask is a bare name: "arch/TREND.DBF" becomes "TREND". The dot is looked for
    // after the folder is cut off, so a dot in a folder name does no harm.
    if (const std::size_t dot = name.rfind('.'); dot != std::string::npos) name.resize(dot);
    w.Text("file_mask", name);
    w.Flag("odbc_enable", true);
    char dsn[kPathHigh + 1] = "";
    const DWORD n = rtbase::StrLength(kPathHigh, Descriptor.DSN);
    // The source name may stand for a file that the redirection can find; if it yields no path,
    // the name is written as configured.
    if (PRed == nullptr || !PRed->GetFullPath(n, Descriptor.DSN, kPathHigh, dsn) || dsn[0] == 0)
      rtbase::StrAssign(kPathHigh, dsn, kPathHigh, Descriptor.DSN);
    w.Text("odbc_dsn", dsn);
    w.Text("odbc_username", Descriptor.UserName);
    // Only the stored form of the password goes into a template.
    char hidden[2 * qk_odbc::kLoginHigh + 2] = "";
    if (Descriptor.Password[0] != 0)
      (void)qk_odbc::EncryptPassword(rtbase::StrLength(qk_odbc::kLoginHigh, Descriptor.Password), Descriptor.Password,
                                     sizeof hidden - 1, hidden);
    w.Text("odbc_password", hidden);
  } else {
    w.Text("file_mask", archive);
    if (withCount) {
      rtbase::HFILE h = rtbase::FileOpenRead(DWORD(archive.size()), archive.c_str(), 0);
      std::uint8_t count[4] = {};
      // If the file cannot be opened, positioned or fully read, the length stays at Samples and
      // the template is still made.
      if (h != rtbase::INVALID_FILE) {
        if (rtbase::FileSeek(h, kRecordCountOffset) == kRecordCountOffset &&
            rtbase::FileRead(h, sizeof count - 1, count, sizeof count) == sizeof count)
          length = DWORD(count[0]) | DWORD(count[1]) << 8 | DWORD(count[2]) << 16 | DWORD(count[3]) << 24;
        rtbase::FileClose(h);
      }
    }
  }
  w.Card("graph_length", length);
  w.Card("series", Items.count);
  // print
  w.Section("print");
  // These two keys are written only when set, unlike done_after_print, which is written either
  // way.
  if (BWPrint) w.Flag("bw_print", true);
  if (Landscape) w.Flag("landscape", true);
  w.Flag("done_after_print", printClose);
  // time stamp
  w.Section("time stamp");
  w.Text("time_format", TimeFormat);
  w.Text("date_format", DateFormat);
  w.Flag("show_time", ShowTime != 0);
  w.Flag("show_date", ShowDate != 0);
  // colors
  w.Section("colors");
  w.Text("text", ColorText(MainContext.TextColor));
  w.Text("grid", ColorText(Graph.HGridColor));
  w.Text("graph", ColorText(Graph.Background));
  w.Text("border", ColorText(MainContext.PaperColor));
  bool ok = w.Ok;
  // The result so far is kept in ok first; the time axis uses a separate writer and does not
  // change it.
  if (ok) WriteTimeAxis(file, !withCount);
  DWORD number = 1;
  vlist::CListElem* e;
  // The loop also ends at the first key that fails, since the file will be discarded anyway.
  for (bool more = ok && Items.GetFirst(e); more && w.Ok; more = Items.GetNext(e), ++number) {
    const auto* item = static_cast<CTrendItem*>(e);
    // Sections are numbered from 1 in item order: serie_1, serie_2 and so on, up to the count
    // written as series.
    w.Section(("serie_" + std::to_string(number)).c_str());
    w.Text("item_name", item->Name);
    w.Text("item_type", "numeric");
    w.Card("item_prec", item->DecPlaces);
    w.Text("label", item->Label);
    w.Text("units", item->Units);
    // Both ends of the range are written with the item's own decimal places, taken from the
    // displayed range and not the configured one.
    for (const auto& [key, value] : {std::pair{"range_from", item->DisplayFrom}, std::pair{"range_to", item->DisplayTo}}) {
      char text[kTextHigh + 1] = "";
      bool fits = false;
      rtbase::FixLngRealToStr(INT(item->DecPlaces), value, kTextHigh, text, fits);
      w.Text(key, text);
    }
    w.Text("color", ColorText(item->Color));
    // Printed lines take the styles in turn, so that they can be told apart without colour: item 1
    // is full, item 5 dashdotdot, and item 6 is full again, as (6 - 1) % 5 is 0.
    w.Text("line", printClose ? kPrintLines[(number - 1) % std::size(kPrintLines)] : "full");
    std::string status;
    // Both states may hold at once and then read "selected, invisible".
    if ((item->Status >> isSelect) & 1u) status = "selected";
    if ((item->Status >> isInvisible) & 1u) status += status.empty() ? "invisible" : ", invisible";
    w.Text("status", status);
  }
  // Nothing is saved after a failed key, but the scanner is closed on either path before the file
  // is removed.
  ok = ok && w.Ok && file.Save();
  file.Done();
  if (!ok) {
    (void)std::remove(path.c_str());
    path.clear();
  }
  return ok;
}

// Changes only what depends on the moment in a template the application supplies: the graph
// length, the time axis and whether the viewer closes after printing. Its other keys stay as they
// were. False tells CopyToNamedViewer to fall back to a temporary template.
bool CTrend::UpdateTemplateFile(const std::string& path, bool print) {
  vscan::CTextScanner file;
  if (!file.Init(DWORD(path.size()), path.c_str())) return false;
  TWriter w{file};
  w.Section("main");
  w.Card("graph_length", Samples);
  WriteTimeAxis(file, true);
  // A failure in the main section does not keep the print section from being written; the result
  // depends on the save alone.
  w.Ok = true;
  w.Section("print");
  w.Flag("done_after_print", print);
  const bool saved = file.Save();
  file.Done();
  return saved;
}

// --- The viewer window -----------------------------------------------------------------------

void CTrend::OpenViewer(const std::string& path, bool print) {
  // Opens a viewer on the template, either in a window near the trend or, for printing, out of
  // sight. The steps are in order: the viewer must have read its file before it is placed, and it
  // gets the print command last.
  if (Owner == nullptr) return;
  vdata::Init_();
  vdata::CDataView* viewer = vdata::DataViewBase != nullptr ? vdata::DataViewBase->InitDataView(".TVI") : nullptr;
  if (viewer == nullptr) {
    vdlg::DoMessageBox(this, _Warning, _NoDataView, nullptr, nullptr, vdlg::mbOK, vdlg::miExclamation);
    return;
  }
  char err[kTextHigh256 + 1] = "";
  if (!viewer->Open(DWORD(path.size()), path.c_str(), kTextHigh256, err)) {
    // A viewer that could not open its file is disposed of here, since it has not yet been
    // registered with a parent that would take care of it.
    vdata::DoneDataView(viewer);
    vdlg::DoMessageBox(this, _Warning, _CannotOpen, path.c_str(), nullptr, vdlg::mbOK, vdlg::miExclamation);
    return;
  }
  // The cast gives null when the root is not a node view; the viewer is then not registered with
  // it.
  auto* root = dynamic_cast<view::CNodeView*>(GetRoot());
  if (print) {
    // A viewer needs a place among the views to print, but should not be seen. On a screen 1920 by
    // 1080 it goes to 1934, 1094, beyond the lower right corner, with its size unchanged.
    viewer->NewRect(view::TRect{vcore::ScreenWidth + kOffScreen, vcore::ScreenDepth + kOffScreen, viewer->Rect.w,
                                viewer->Rect.h});
    if (root != nullptr) root->RegisterFirst(viewer);
    viewer->SetSaved(true);
  } else {
    viewer->SetSaved(false);
    // The window's corner starts at the middle of the trend.
    INT x = Rect.x + Rect.w / 2, y = Rect.y + Rect.h / 2;
    x = std::min(x, vcore::ScreenWidth - kViewerWidth);
    y = std::min(y, vcore::ScreenDepth - kViewerHeight);
    Owner->ConvertToAbs(x, y);
    // Checked after the conversion to screen coordinates, so the corner cannot lie left of or
    // above the screen.
    x = std::max(x, 0);
    y = std::max(y, 0);
    vwin::CWindow* window = vdata::GetDataWindow(viewer, view::TRect{x, y, kViewerWidth, kViewerHeight});
    if (window != nullptr && root != nullptr) {
      root->Register(window);
      window->Show();
      window->Select();
    }
  }
  // The viewer's file names are emptied, since CopyToTrendViewer deletes the template as soon as
  // this returns. The window is titled after the trend instead.
  viewer->FileName[0] = 0;
  viewer->FileName2[0] = 0;
  const std::string title = std::string(_WindowTitle) + Name.Text;
  viewer->SetWinTitle(title.c_str());
  if (print) {
    viewer->Show();
    // Sent after the viewer is shown and titled. The template's done_after_print key then tells it
    // to finish once printed.
    view::CEventHandler::Send(viewer, vcore::evBroadcast, kPrintCommand);
  }
}

// --- The archive file box's choices --------------------------------------------------------

void CTrend::FillBrowserChoices() {
  // The list is emptied first, because SetDefaults calls this again for each reading of the
  // section and the choices would otherwise pile up.
  Descriptor.DataViews.DisposeList();
  qk_serv::CRuntimeMessageScanner& texts = qk_main::RunMsgScanner;
  for (const TBrowserChoice& c : kBrowserChoices) {
    // The scanner is shared by the whole program, so the section is selected anew before each
    // lookup.
    texts.Scanner.SetSection(qk_err::High(qk_odbc_::_MessageSection), qk_odbc_::_MessageSection);
    const char* caption = texts.GetKeyPMsg(DWORD(std::strlen(c.Key)), c.Key, DWORD(std::strlen(c.Caption)), c.Caption);
    auto* choice = utilkit::StorageNew<CTrendDataViewDescriptor>();
    choice->Init(c.TypeId, qk_odbc::kDataViewNameHigh, caption, c.Flags);
    // The way back to the trend, without which PrepareTemplateFile refuses to work.
    choice->Trend = this;
    Descriptor.DataViews.Append(choice);
  }
}

// Called for a choice of the archive file box with the chosen file as source. On success the
// template stays on disk and the caller has its path; on failure the caller has an empty name and
// an error text.
bool CTrendDataViewDescriptor::PrepareTemplateFile(DWORD sourceHigh, const char* source, DWORD templateHigh,
                                                   char* templateFile, DWORD errorHigh, char* error) {
  if (templateFile != nullptr) templateFile[0] = 0;
  if (Trend == nullptr || TypeId != kViewerId) {
    rtbase::StrAssign(errorHigh, error, qk_err::High(_InternalError), _InternalError);
    return false;
  }
  std::string path;
  // The source is one file, so its record count sets the graph length, and the template is not
  // meant for printing. The source need not end in a terminator within sourceHigh.
  if (!Trend->CreateTemplateFile(true, false, std::string(source, ::strnlen(source, std::size_t(sourceHigh) + 1)),
                                 path)) {
    rtbase::StrAssign(errorHigh, error, qk_err::High(_NoTemplate), _NoTemplate);
    return false;
  }
  rtbase::StrAssign(templateHigh, templateFile, DWORD(path.size()), path.c_str());
  return true;
}

// --- The flows -------------------------------------------------------------------------------

void CTrend::CopyToTrendViewer(bool print) {
  // The engine supplies the path mask of the archive, so without one there is nothing to open.
  if (Engine == nullptr) return;
  char mask[kPathHigh + 1] = "";
  Engine->CreatePathMask(kPathHigh, mask);
  std::string path;
  if (!CreateTemplateFile(false, print, mask, path)) return;
  OpenViewer(path, print);
  (void)std::remove(path.c_str());
}

// Uses a template supplied by the application, which is updated in place and never deleted here.
// An empty name, or a file that cannot be updated, leads to the temporary template instead.
void CTrend::CopyToNamedViewer(const std::string& name, bool print) {
  if (name.empty()) return CopyToTrendViewer(print);
  char path[kPathHigh + 1] = "";
  const DWORD n = DWORD(name.size());
  // A name the redirection cannot resolve is used as it was given.
  if (PRed == nullptr || !PRed->Resolve(n, name.c_str(), kPathHigh, path) || path[0] == 0)
    rtbase::StrAssign(kPathHigh, path, n, name.c_str());
  if (!UpdateTemplateFile(path, print)) return CopyToTrendViewer(print);
  OpenViewer(path, print);
}

}  // namespace vi_trace
