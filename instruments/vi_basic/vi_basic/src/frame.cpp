// The frame of vi_basic: class names, the class table, the exported entry
// points and the module initialiser (vi_basic/frame.h).
#include "vi_basic/frame.h"

#include <cstring>

#include "qk_err/messages.h"
#include "qk_main/core.h"
#include "qk_pal/thumbnail_container.h"
#include "qk_tool/module.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "vi_basic_/icons.h"
#include "vi_basic_/strings.h"
#include "vi_chart/chart.h"
#include "vi_chart/palette.h"
#include "vi_cont/control.h"
#include "vi_cont/palette.h"
#include "vi_indic/indicator.h"
#include "vi_lbl/label.h"
#include "vi_meter/meter.h"
#include "vi_meter/palette.h"
#include "vi_mlbl/multi_label.h"
#include "vi_msw/multi_switch.h"
#include "vi_msw/palette.h"
#include "vi_sw/switch.h"
#include "vi_swlbl/switch_label.h"
#include "vi_tab/palette.h"
#include "vi_tab/tab_switch.h"
#include "views/vcont.h"
#include "views/vgr.h"
#include "views/view.h"

namespace vi_basic {

// The header declares these as references to arrays of a fixed size, terminator included, so
// "meter" needs [6]; a name of another length means changing its declaration as well.
QK_RECORD(kwMETER, "meter");
QK_RECORD(kwCHART, "chart");
QK_RECORD(kwINDICATOR, "indicator");
QK_RECORD(kwCONTROL, "control");
QK_RECORD(kwSWITCH, "switch");
QK_RECORD(kwMULTI_SWITCH, "multi_switch");
QK_RECORD(kwLABEL, "label");
QK_RECORD(kwMULTI_LABEL, "multi_label");
QK_RECORD(kwSWITCH_LABEL, "switch_label");
QK_RECORD(kwTAB_SWITCH, "tab_switch");

w32::HMODULE HThisDLLInstance = nullptr;

namespace {

#define QK_CLASS(name, small, icon, flags, description) \
  TClassInfo { name, qk_err::High(name), small, icon, flags, description, qk_err::High(description), nullptr, nullptr }
// A class whose module has joined the library, with its makers (the
// instrument, and the palette page or null).
#define QK_CLASS_MADE(name, small, icon, flags, description, make, palette)                                \
  TClassInfo {                                                                                            \
    name, qk_err::High(name), small, icon, flags, description, qk_err::High(description), make, palette \
  }

}  // namespace

// The makers are entered by the modules of the classes as they join the
// library.
const TClassInfo ClassTable[kClassCount] = {
    QK_CLASS_MADE(kwMETER, &vi_basic_::adr_iconMeter20, &vi_basic_::adr_iconMeter40, 0x00000101, vi_basic_::htMETER,
                  vi_meter::MakeMeter, vi_meter::MakeMeterPalette),
    QK_CLASS_MADE(kwCHART, &vi_basic_::adr_iconChart20, &vi_basic_::adr_iconChart40, 0x01000101, vi_basic_::htCHART,
                  vi_chart::MakeChart, vi_chart::MakeChartPalette),
    QK_CLASS_MADE(kwINDICATOR, &vi_basic_::adr_iconIndicator20, &vi_basic_::adr_iconIndicator40, 0x00000201, vi_basic_::htINDICATOR, vi_indic::MakeIndicator, nullptr),
    QK_CLASS_MADE(kwCONTROL, &vi_basic_::adr_iconControl20, &vi_basic_::adr_iconControl40, 0x00000102, vi_basic_::htCONTROL, vi_cont::MakeControl, vi_cont::MakeControlPalette),
    QK_CLASS_MADE(kwSWITCH, &vi_basic_::adr_iconSwitch20, &vi_basic_::adr_iconSwitch40, 0x00000202, vi_basic_::htSWITCH, vi_sw::MakeSwitch, nullptr),
    QK_CLASS_MADE(kwMULTI_SWITCH, &vi_basic_::adr_iconMSwitch20, &vi_basic_::adr_iconMSwitch40, 0x01000202, vi_basic_::htMULTI_SWITCH, vi_msw::MakeMultiSwitch, vi_msw::MakeMultiSwitchPalette),
    QK_CLASS_MADE(kwLABEL, &vi_basic_::adr_iconLabel20, &vi_basic_::adr_iconLabel40, 0x00000810, vi_basic_::htLABEL, vi_lbl::MakeLabel, nullptr),
    QK_CLASS_MADE(kwMULTI_LABEL, &vi_basic_::adr_iconMLabel20, &vi_basic_::adr_iconMLabel40, 0x01000201, vi_basic_::htMULTI_LABEL, vi_mlbl::MakeMultiLabel, nullptr),
    QK_CLASS_MADE(kwSWITCH_LABEL, &vi_basic_::adr_iconSwLabel20, &vi_basic_::adr_iconSwLabel40, 0x02000203, vi_basic_::htSWITCH_LABEL, vi_swlbl::MakeSwitchLabel, nullptr),
    QK_CLASS_MADE(kwTAB_SWITCH, &vi_basic_::adr_iconTabSwitch20, &vi_basic_::adr_iconTabSwitch40, 0x01000202, vi_basic_::htTAB_SWITCH, vi_tab::MakeTabSwitch, vi_tab::MakeTabSwitchPalette),
};

#undef QK_CLASS
#undef QK_CLASS_MADE

const TClassInfo* FindClass(DWORD nameHigh, const char* name) {
  if (name == nullptr) return nullptr;
  // The length is measured within the given size, and it has to equal NameHigh, the highest index
  // of the name's array and so its length without the terminator: 5 for "meter". A longer name
  // that merely begins with a class name therefore does not match, nor does an empty one.
  const DWORD length = rtbase::StrLength(nameHigh, name);
  for (const TClassInfo& c : ClassTable)
    if (c.NameHigh == length && std::memcmp(c.Name, name, length) == 0) return &c;
  return nullptr;
}

void Init_() {
  static int runs = 0;
  // The counter is raised before the initialisers run, so a call that comes back here while they
  // are still working returns at once instead of starting them again.
  if (runs++ != 0) return;
  (void)vgr::Init_();
  vcont::Init_();
  (void)view::Init_();
  qk_pal::Init_();
  qk_main::Init_();
  qk_tool::Init_();
  vi_basic_::Init_();
}

void ChkMem() {
  // The pointer is filled in by the allocation and handed straight back, so the call leaves
  // nothing behind.
  void* p = nullptr;
  rtbase::StorageAllocate(p, 1);
  rtbase::StorageFree(p);
}

}  // namespace vi_basic

namespace {

using vi_basic::ClassTable;
using vi_basic::FindClass;
using vi_basic::TClassInfo;

}  // namespace

extern "C" {

// The major number sits in the upper 16 bits: 4 shifted left by 16 is 0x00040000. Check does not
// use this value; it compares the separate interface number.
qk::DWORD Version() { return vi_basic::kLibraryVersion; }

// Only the instrument interface (the fourth number) is looked at.
qk::BOOL Check(qk::DWORD errorHigh, char* error, qk::DWORD, qk::DWORD, qk::DWORD, qk::DWORD interfaceVersion,
               qk::DWORD) {
  // The match must be exact: 5 passes, while 4 and 6 are both refused. On success the error buffer
  // is left untouched, so its text means something only after a 0.
  if (interfaceVersion == vi_basic::kInstrumentInterface) return 1;
  rtbase::StrAssign(errorHigh, error, qk_err::High(qk_err_::_Wrong_API_version), qk_err_::_Wrong_API_version);
  return 0;
}

// The library has a group icon only for the large size; the small one is the meter's. The output
// pointers are written without a test, so the caller must supply all of them.
void GetDLLInfo(qk::DWORD high, char* name, vgr::TIcon* smallIcon, vgr::TIcon* icon, qk::BYTE* flag) {
  rtbase::StrAssign(high, name, qk_err::High(vi_basic_::_LibName), vi_basic_::_LibName);
  *smallIcon = vi_basic_::adr_iconMeter20;
  *icon = vi_basic_::adr_iconGroup;
  *flag = 0;
}

qk::BOOL GetInstrumentName(qk::DWORD index, qk::DWORD high, char* name) {
  // A caller can list the classes by counting up from 0 until the answer is 0: indices 0 to 9 give
  // names, 10 gives an empty one. The index is unsigned, so a negative number passed in becomes a
  // large one and is refused too.
  if (index >= vi_basic::kClassCount) {
    rtbase::StrAssign(high, name, 0, "");
    return 0;
  }
  rtbase::StrAssign(high, name, ClassTable[index].NameHigh, ClassTable[index].Name);
  return 1;
}

// On an unknown name each output is cleared, so no stale icon or description remains with the
// caller. The table holds the addresses of the icon variables rather than their values, so each
// call hands out what those variables hold at that moment.
qk::BOOL GetInstrumentInfo(qk::DWORD nameHigh, const char* name, vgr::TIcon* smallIcon, vgr::TIcon* icon,
                           qk::DWORD* classFlags, qk::DWORD descriptionHigh, char* description) {
  const TClassInfo* c = FindClass(nameHigh, name);
  if (c == nullptr) {
    *smallIcon = nullptr;
    *icon = nullptr;
    *classFlags = 0;
    rtbase::StrAssign(descriptionHigh, description, 0, "");
    return 0;
  }
  *smallIcon = *c->SmallIcon;
  *icon = *c->Icon;
  *classFlags = c->ClassFlags;
  rtbase::StrAssign(descriptionHigh, description, c->DescriptionHigh, c->Description);
  return 1;
}

// Each successful call runs the class's maker, and the table is not changed by it.
qk_vinst::CInstrument* MakeInstrument(qk::DWORD nameHigh, const char* name) {
  const TClassInfo* c = FindClass(nameHigh, name);
  return c != nullptr && c->Make != nullptr ? c->Make() : nullptr;
}

// Null does not prove that the name is unknown: indicator, switch, label, multi_label and
// switch_label are known classes with no palette maker. GetInstrumentInfo tells the two cases
// apart by its answer. The rectangle goes to the maker unchecked.
qk_pal::CAbstractPaletteNode* MakeInstrumentPalette(qk::DWORD nameHigh, const char* name, qk::INT x, qk::INT y,
                                                    qk::INT width, qk::INT height) {
  const TClassInfo* c = FindClass(nameHigh, name);
  return c != nullptr && c->MakePalette != nullptr ? c->MakePalette(x, y, width, height) : nullptr;
}

}  // extern "C"
