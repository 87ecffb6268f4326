// The 3D data viewer library (vi_deview3d/library.h): its class table and
// the record the frame's exports answer from, the library's module start,
// and the 3D form record of the viewer modules with its hooks (the white
// default background, the 3D chart types, the 3D instrument keywords and
// font_type of the section, the icon module and the 3D module starts).
#include "vi_deview3d/library.h"

#include <cstring>
#include <string_view>

#include "glview/glsettings.h"
#include "ipclink/libserv.h"
#include "qk_err/record.h"
#include "qk_3d/managers.h"
#include "qk_3d_/icons.h"
#include "qk_3dm/light.h"
#include "qk_attr/attributes.h"
#include "qk_comp/module.h"
#include "qk_data/module.h"
#include "qk_db/server.h"
#include "qk_desc/module.h"
#include "qk_err/status.h"
#include "qk_keyw/keywords.h"
#include "qk_main/core.h"
#include "qk_msg_/module.h"
#include "qk_pal/thumbnail_container.h"
#include "qk_proc/module.h"
#include "qk_tool/module.h"
#include "qk_vinst/module.h"
#include "vchart/defaults.h"
#include "vchart/init.h"
#include "vchtool/chtool.h"
#include "vi_cdeview/section.h"
#include "vi_deview3d/viewer.h"
#include "vi_deview_/icons.h"
#include "vi_deviewdl/chart.h"
#include "vi_dlg/groupchange.h"
#include "vi_dlg/readers.h"
#include "vi_frame/frame.h"
#include "views/vcolor.h"
#include "views/vcont.h"
#include "views/vdlg.h"
#include "views/vgr.h"
#include "views/view.h"
#include "views/vini.h"
#include "views/vstock.h"
#include "views/vtab.h"
#include "views/vtool.h"
#include "views/vwin_module.h"

namespace vi_deview3d {

namespace {

constexpr char kFontTypeWord[] = "font_type";
// The longest font_type value read (and dropped).
constexpr qk::DWORD kFontTypeHigh = 79;
constexpr vgr::TColor kWhite = 0xFFFFFF;

QK_RECORD(_ClassDescription, "Datový prohlížeč umožňující zobrazování dat ve formě 3D grafů");
QK_RECORD(_LibraryDescription, "3D prohlížeč datových elementů");

int gInitRuns = 0;

// --- The library's module start ----------------------------------------------------------

void StartView() { view::Init_(); }
void StartVgr() { vgr::Init_(); }

struct TModuleStart {
  const char* Name;
  void (*Start)();
};

// The modules of the start, in order (the framework's, the core's, the 3D
// support's, then the viewer modules').
const TModuleStart kModuleStarts[] = {
    {"view", StartView},          {"vcore", vcore::Init_},       {"vgr", StartVgr},
    {"ipclink", ipclink::Init_},  {"qk_desc", qk_desc::Init_},   {"qk_err", qk_err::Init_},
    {"qk_pal", qk_pal::Init_},    {"qk_vinst", qk_vinst::Init_}, {"vwin", vwin::Init_},
    {"vcont", vcont::Init_},      {"vtool", vtool::Init_},       {"vtab", vtab::Init_},
    {"vdlg", vdlg::Init_},        {"vstock", vstock::Init_},     {"vcolor", vcolor::Init_},
    {"qk_attr", qk_attr::Init_},  {"qk_db", qk_db::Init_},       {"qk_comp", qk_comp::Init_},
    {"qk_data", qk_data::Init_},  {"qk_proc", qk_proc::Init_},   {"qk_msg_", qk_msg_::Init_},
    {"qk_tool", qk_tool::Init_},  {"qk_main", qk_main::Init_},   {"qk_keyw", qk_keyw::Init_},
    {"qk_3d", qk_3d::Init_},      {"glview", glview::Init_},     {"qk_3dm", qk_3dm::Init_},
    {"vchtool", vchtool::Init_},  {"vchart", vchart::Init_},     {"vi_cdeview", vi_cdeview::Init_},
    {"vi_dlg", vi_dlg::Init_},    {"vi_deview_", vi_deview_::Init_}, {"vi_deviewdl", vi_deviewdl::Init_},
};
constexpr qk::DWORD kModuleStartCount = sizeof kModuleStarts / sizeof kModuleStarts[0];

const char* gStarted[kModuleStartCount] = {};
qk::DWORD gStartedCount = 0;

// --- The 3D form record's hooks ----------------------------------------------------------

vgr::TColor WhiteBackground() {
  // The module-wide default, so that whatever takes the default later
  // (the inspector, the description records) sees white too.
  vchart::Defaults.WindowColor = kWhite;
  return kWhite;
}

bool IsKeyword3D(qk_vinst::CInstrument* in, qk::DWORD high, const char* word) {
  if (std::string_view(word) == kFontTypeWord) return true;
  auto* instrument = dynamic_cast<qk_3d::C3DInstrument*>(in);
  qk::DWORD id = 0;
  return instrument != nullptr && instrument->Is3DSystemKeyword(high, word, id);
}

bool ReadKeyword3D(qk_vinst::CInstrument* in, CDataViewerChart&, const char* word, qk::DWORD errHigh, char* err) {
  if (std::string_view(word) == kFontTypeWord) {
    // Read and dropped: the chart's glyph kind is not set from the section.
    char value[kFontTypeHigh + 1] = {};
    return vi_dlg::ReadEquIdentifier(in, errHigh, err, kFontTypeHigh, value);
  }
  auto* instrument = dynamic_cast<qk_3d::C3DInstrument*>(in);
  qk::DWORD id = 0;
  if (instrument == nullptr || !instrument->Is3DSystemKeyword(qk::DWORD(std::strlen(word)) - 1, word, id))
    return false;
  return instrument->Read3DSystemKeyword(errHigh, err, id);
}

void StartModules3D() {
  qk_3d_::Init_();
  qk_3d::Init_();
}

qk_vinst::CInstrument* MakeViewerInstance() { return MakeGLDataViewer(); }

const vi_frame::TClassEntry kViewerClasses[] = {
    VI_FRAME_CLASS(kClassName, &vi_deview_::PiconSmall, &vi_deview_::PiconLarge, kClassFlags, _ClassDescription,
                   MakeViewerInstance),
};

const vi_frame::TLibraryRecord kViewerLibrary = {_LibraryDescription,
                                                 qk_err::High(_LibraryDescription),
                                                 &vi_deview_::PiconSmall,
                                                 &vi_deview_::PiconLarge,
                                                 kViewerClasses,
                                                 1,
                                                 vi_frame::TUnknownIndex::Untouched,
                                                 vi_frame::TUnknownName::Untouched,
                                                 0};

}  // namespace

vi_cdeview::TViewerForm ViewerForm3D() {
  vi_cdeview::TViewerForm form;
  form.Form = vi_cdeview::TViewerFormKind::k3D;
  form.Content = kContentWords3D;
  form.ToolContent = kToolContentWords3D;
  form.DefaultToolContent = vi_cdeview::kDefaultToolContent3D;
  form.DefaultBackgroundColor = WhiteBackground;
  form.TextToChartType = vi_cdeview::TextToChart3DType;
  form.IsExtraKeyword = IsKeyword3D;
  form.ReadExtraKeyword = ReadKeyword3D;
  form.InitIcons = vi_deview_::Init_;
  form.InitModules = StartModules3D;
  return form;
}

void InstallViewerForm() { vi_cdeview::SetViewerForm(ViewerForm3D()); }

void RemoveViewerForm() { vi_cdeview::SetViewerForm(vi_cdeview::DefaultViewerForm()); }

void Init_() {
  if (!vi_frame::FirstRun(gInitRuns)) return;
  for (const TModuleStart& m : kModuleStarts) {
    m.Start();
    gStarted[gStartedCount++] = m.Name;
  }
}

const char* const* StartedModules(qk::DWORD& count) {
  count = gStartedCount;
  return gStarted;
}

qk_vinst::CInstrument* MakeGLDataViewer() {
  Init_();
  return new CViewer;
}

}  // namespace vi_deview3d

extern "C" {
void _INIT_DLL() {}
void _DONE_DLL() {}
}

namespace vi_frame {

const TLibraryRecord& ThisLibrary() { return vi_deview3d::kViewerLibrary; }

}  // namespace vi_frame
