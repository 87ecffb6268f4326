// The plug-in's exports, as the instrument manager binds them by name, and
// the module start of the alarm viewer.
#include <cstring>

#include "dv_leaf/sheet.h"
#include "ipclink/libserv.h"
#include "qk/cp1250.h"
#include "qk_attr/attributes.h"
#include "qk_comp/module.h"
#include "qk_data/module.h"
#include "qk_db/server.h"
#include "qk_desc/module.h"
#include "qk_err/messages.h"
#include "qk_err/record.h"
#include "qk_err/status.h"
#include "qk_keyw/keywords.h"
#include "qk_main/core.h"
#include "qk_net/utc.h"
#include "qk_pal/thumbnail_container.h"
#include "qk_proc/module.h"
#include "qk_sdi/module.h"
#include "qk_serv/instrument_library.h"
#include "qk_tool/module.h"
#include "qk_vinst/module.h"
#include "rtbase/str.h"
#include "vchart/init.h"
#include "vchtool/chtool.h"
#include "vi_alarmview/viewer.h"
#include "vi_aldlg/model.h"
#include "vi_alrm_/icons.h"
#include "vi_deview_/icons.h"
#include "vi_dlg/groupchange.h"
#include "views/vcolor.h"
#include "views/vcont.h"
#include "views/vdata.h"
#include "views/vdate.h"
#include "views/vdlg.h"
#include "views/vgr.h"
#include "views/view.h"
#include "views/vini.h"
#include "views/vsplit.h"
#include "views/vstock.h"
#include "views/vtab.h"
#include "views/vtool.h"
#include "views/vwin_module.h"

namespace vi_alarmview {

namespace {

constexpr DWORD kInstrumentInterface = 5;
constexpr DWORD kClassFlags = 0x01000201;
constexpr BYTE kLibraryFlag = 0;
const char* const _ClassDescription = "Přístroj pro prohlížení a potvrzování alarmů"_cz;
const char* const _LibraryDescription = "Prohlížeč alarmů"_cz;

// Gives the highest index of the text, not its length, as the high parameters here expect: "abc"
// gives 2. The text must not be empty, since 0 - 1 would wrap to the largest DWORD.
DWORD High(const char* text) { return DWORD(std::strlen(text)) - 1; }

// The class name exactly: its own length, no more and no less.
bool IsClass(DWORD high, const char* name) {
  // sizeof counts the closing zero, so one is taken off to get the number of characters.
  constexpr DWORD kLength = sizeof kClassName - 1;
  // A buffer too short for the name is turned away before strncmp reads it. The largest DWORD as
  // high wraps to 0 here and is turned away too.
  if (name == nullptr || high + 1 < kLength) return false;
  // The buffer may be longer than the name if a zero follows it. For a name of 5 characters, high
  // 4 matches without a closing zero, while high 9 needs a zero at index 5.
  return std::strncmp(name, kClassName, kLength) == 0 && (high + 1 == kLength || name[kLength] == 0);
}

// The module's time stamp, cleared at the start.
qk_def::CUTC gModuleStamp;

}  // namespace

void Init_() {
  static int runs = 0;
  // The counter is raised before the work starts, so a call that comes in while the modules are
  // starting returns at once, as do all later ones.
  if (runs++ != 0) return;
  (void)view::Init_();
  vcore::Init_();
  (void)vgr::Init_();
  ipclink::Init_();
  qk_desc::Init_();
  qk_err::Init_();
  qk_pal::Init_();
  qk_vinst::Init_();
  vdata::Init_();
  vwin::Init_();
  vcont::Init_();
  vtool::Init_();
  vtab::Init_();
  vdlg::Init_();
  vstock::Init_();
  vcolor::Init_();
  vdate::Init_();
  vsplit::Init_();
  dv_leaf::Init_();
  qk_db::Init_();
  qk_comp::Init_();
  qk_data::Init_();
  qk_proc::Init_();
  qk_attr::Init_();
  qk_main::Init_();
  qk_tool::Init_();
  qk_keyw::Init_();
  qk_sdi::Init_();
  vi_aldlg::Init_();
  vchtool::Init_();
  vchart::Init_();
  vi_dlg::Init_();
  vi_deview_::Init_();
  vi_alrm_::Init_();
  gModuleStamp.Clear();
}

}  // namespace vi_alarmview

extern "C" {

qk::DWORD Version() { return qk_serv::kInstrumentLibraryVersion; }

// Only the instrument interface (the fourth number) is looked at.
qk::BOOL Check(qk::DWORD errorHigh, char* error, qk::DWORD, qk::DWORD, qk::DWORD, qk::DWORD interfaceVersion,
               qk::DWORD) {
  // On a match the error buffer is left untouched; with 4 or 6 instead of 5 it receives the
  // message and the result is 0.
  if (interfaceVersion == vi_alarmview::kInstrumentInterface) return 1;
  rtbase::StrAssign(errorHigh, error, qk_err::High(qk_err_::_Wrong_API_version), qk_err_::_Wrong_API_version);
  return 0;
}

// Nothing is started on loading: the modules start in MakeInstrument, when the first instrument is
// asked for.
void _INIT_DLL() {}
void _DONE_DLL() {}

void GetDLLInfo(qk::DWORD high, char* text, vgr::TIcon* smallIcon, vgr::TIcon* icon, qk::BYTE* flag) {
  rtbase::StrAssign(high, text, vi_alarmview::High(vi_alarmview::_LibraryDescription),
                    vi_alarmview::_LibraryDescription);
  *smallIcon = vi_alrm_::PiconSmall;
  *icon = vi_alrm_::PiconLarge;
  *flag = vi_alarmview::kLibraryFlag;
}

// Index 0 is the only class, so a caller counting upwards gets 0 at index 1 and can stop there.
qk::BOOL GetInstrumentName(qk::DWORD index, qk::DWORD high, char* name) {
  if (index != 0) return 0;
  // Two are taken off the size, one for the closing zero and one to turn a length into a highest
  // index: a name of 3 characters has size 4 and gives 2.
  rtbase::StrAssign(high, name, sizeof vi_alarmview::kClassName - 2, vi_alarmview::kClassName);
  return 1;
}

qk::BOOL GetInstrumentInfo(qk::DWORD nameHigh, const char* name, vgr::TIcon* smallIcon, vgr::TIcon* icon,
                           qk::DWORD* classFlags, qk::DWORD descriptionHigh, char* description) {
  // With a foreign name the outputs stay as the caller left them.
  if (!vi_alarmview::IsClass(nameHigh, name)) return 0;
  *smallIcon = vi_alrm_::PiconSmall;
  *icon = vi_alrm_::PiconLarge;
  *classFlags = vi_alarmview::kClassFlags;
  rtbase::StrAssign(descriptionHigh, description, vi_alarmview::High(vi_alarmview::_ClassDescription),
                    vi_alarmview::_ClassDescription);
  return 1;
}

// The library holds one class: the name is not examined.
qk_vinst::CInstrument* MakeInstrument(qk::DWORD, const char*) {
  // The modules must be started before the viewer is constructed. If there is no memory for it,
  // the nothrow form returns null instead of throwing.
  vi_alarmview::Init_();
  return new (std::nothrow) vi_alarmview::CAlarmViewer;
}

}  // extern "C"
