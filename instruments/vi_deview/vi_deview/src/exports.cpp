// The plug-in's exports, as the instrument manager binds them by name, and
// the module start of the data viewer.
#include <cstring>

#include "dv_leaf/sheet.h"
#include "ipclink/libserv.h"
#include "qk/cp1250.h"
#include "qk_attr/attributes.h"
#include "qk_comp/module.h"
#include "qk_data/module.h"
#include "qk_desc/module.h"
#include "qk_err/messages.h"
#include "qk_err/record.h"
#include "qk_err/status.h"
#include "qk_keyw/keywords.h"
#include "qk_main/core.h"
#include "qk_msg_/module.h"
#include "qk_pal/thumbnail_container.h"
#include "qk_proc/module.h"
#include "qk_sdi/module.h"
#include "qk_serv/instrument_library.h"
#include "qk_tool/module.h"
#include "qk_vinst/module.h"
#include "rtbase/str.h"
#include "vchart/init.h"
#include "vchtool/chtool.h"
#include "vi_cdeview/form.h"
#include "vi_deview/viewer.h"
#include "vi_deview_/icons.h"
#include "vi_deviewdl/chart.h"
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

namespace vi_deview {

namespace {

constexpr DWORD kInstrumentInterface = 5;
constexpr DWORD kClassFlags = 0x1000301;
const char* const _ClassDescription = "Datový prohlížeč umožňující zobrazování dat ve formě tabulek a grafů"_cz;
const char* const _LibraryDescription = "Prohlížeč datových elementů"_cz;

// Gives the index of the last character, the form in which StrAssign takes the length of its
// source text: a text of 7 characters gives 6. The text must not be empty, since 0 - 1 wraps to
// the largest DWORD.
DWORD High(const char* text) { return DWORD(std::strlen(text)) - 1; }

// True only for the whole class name. The strncmp over high + 1 characters would accept a shorter
// high that covers just a prefix, so the last test demands that high reaches the final character;
// the strlen test turns down names that merely begin with the class name. A null name gives false.
bool IsClass(DWORD high, const char* name) {
  return name != nullptr && std::strncmp(name, kClassName, std::size_t(high) + 1) == 0 &&
         std::strlen(name) == sizeof kClassName - 1 && high + 1 >= sizeof kClassName - 1;
}

}  // namespace

void Init_() {
  static int runs = 0;
  // Only the first call gets past this line, so MakeInstrument can call Init_ for each viewer it
  // creates. The counter is raised before the modules start, so a nested call would return at once
  // as well.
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
  qk_msg_::Init_();
  qk_attr::Init_();
  qk_data::Init_();
  qk_proc::Init_();
  qk_comp::Init_();
  qk_main::Init_();
  qk_tool::Init_();
  qk_keyw::Init_();
  qk_sdi::Init_();
  vchtool::Init_();
  vchart::Init_();
  vi_cdeview::Init_();
  vi_dlg::Init_();
  vi_deview_::Init_();
  vi_deviewdl::Init_();
}

}  // namespace vi_deview

extern "C" {

qk::DWORD Version() { return qk_serv::kInstrumentLibraryVersion; }

// Only the instrument interface (the fourth number) is looked at.
qk::BOOL Check(qk::DWORD errorHigh, char* error, qk::DWORD, qk::DWORD, qk::DWORD, qk::DWORD interfaceVersion,
               qk::DWORD) {
  if (interfaceVersion == vi_deview::kInstrumentInterface) return 1;
  // The error text is written only on refusal; with an interface of 5 the caller's buffer stays as
  // it was.
  rtbase::StrAssign(errorHigh, error, qk_err::High(qk_err_::_Wrong_API_version), qk_err_::_Wrong_API_version);
  return 0;
}

void _INIT_DLL() {}
void _DONE_DLL() {}

// All the output pointers are written without a null test, so the caller must supply each of them.
void GetDLLInfo(qk::DWORD high, char* text, vgr::TIcon* smallIcon, vgr::TIcon* icon, qk::BYTE* flag) {
  rtbase::StrAssign(high, text, vi_deview::High(vi_deview::_LibraryDescription), vi_deview::_LibraryDescription);
  *smallIcon = vi_deview_::PiconSmall;
  *icon = vi_deview_::PiconLarge;
  *flag = 0;
}

// The library holds one instrument class, at index 0. A caller that counts upwards gets 0 at index
// 1, with the name buffer untouched.
qk::BOOL GetInstrumentName(qk::DWORD index, qk::DWORD high, char* name) {
  if (index != 0) return 0;
  // The size of the array counts the terminating zero, so taking off 2 gives the index of the last
  // character, as High does for a plain pointer.
  rtbase::StrAssign(high, name, sizeof vi_deview::kClassName - 2, vi_deview::kClassName);
  return 1;
}

qk::BOOL GetInstrumentInfo(qk::DWORD nameHigh, const char* name, vgr::TIcon* smallIcon, vgr::TIcon* icon,
                           qk::DWORD* classFlags, qk::DWORD descriptionHigh, char* description) {
  // A foreign class name is refused before anything is written, so the outputs are valid only when
  // the result is 1.
  if (!vi_deview::IsClass(nameHigh, name)) return 0;
  *smallIcon = vi_deview_::PiconSmall;
  *icon = vi_deview_::PiconLarge;
  *classFlags = vi_deview::kClassFlags;
  rtbase::StrAssign(descriptionHigh, description, vi_deview::High(vi_deview::_ClassDescription),
                    vi_deview::_ClassDescription);
  return 1;
}

// The name is tested first, so a foreign one yields null without starting the modules. Init_ has
// to run before the constructor, which may rely on the started modules. No reference to the new
// viewer is kept here: its lifetime is the caller's concern.
qk_vinst::CInstrument* MakeInstrument(qk::DWORD nameHigh, const char* name) {
  if (!vi_deview::IsClass(nameHigh, name)) return nullptr;
  vi_deview::Init_();
  return new vi_deview::CViewer;
}

}  // extern "C"
