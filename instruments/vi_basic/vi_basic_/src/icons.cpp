// The icon globals of vi_basic_ and their loading (vi_basic_/icons.h).
#include "vi_basic_/icons.h"

#include "vi_basic/frame.h"

namespace vi_basic_ {

namespace {

// Fills and clears the library's icon globals from two tables that pair a resource id with the
// address of a global. InitIcons first runs DoneIcons and then walks both tables, so it can be
// called again to reload. The two grey icons stand outside the tables and are named one by one in
// both functions. A new icon therefore needs its id, its global and a table row; without the row
// its pointer stays null. Init_ is separate: it starts the modules underneath and touches no icon.
struct TIconSlot {
  qk::DWORD Id;
  // Address of the global, not its value, so one loop can both assign and clear it; the tables
  // themselves stay constant.
  vgr::TIcon* Icon;
};

}  // namespace

// The null start matters: the first InitIcons runs DoneIcons before anything has been loaded, so
// the cleanup must find null here and not an indeterminate handle.
vgr::TIcon adr_iconGroup = nullptr;
vgr::TIcon adr_iconIndicator20 = nullptr;
vgr::TIcon adr_iconIndicator40 = nullptr;
vgr::TIcon adr_iconMeter20 = nullptr;
vgr::TIcon adr_iconMeter40 = nullptr;
vgr::TIcon adr_iconChart20 = nullptr;
vgr::TIcon adr_iconChart40 = nullptr;
vgr::TIcon adr_iconControl20 = nullptr;
vgr::TIcon adr_iconControl40 = nullptr;
vgr::TIcon adr_iconSwitch20 = nullptr;
vgr::TIcon adr_iconSwitch40 = nullptr;
vgr::TIcon adr_iconMSwitch20 = nullptr;
vgr::TIcon adr_iconMSwitch40 = nullptr;
vgr::TIcon adr_iconLabel20 = nullptr;
vgr::TIcon adr_iconLabel40 = nullptr;
vgr::TIcon adr_iconMLabel20 = nullptr;
vgr::TIcon adr_iconMLabel40 = nullptr;
vgr::TIcon adr_iconSwLabel20 = nullptr;
vgr::TIcon adr_iconSwLabel40 = nullptr;
vgr::TIcon adr_iconTabSwitch20 = nullptr;
vgr::TIcon adr_iconTabSwitch40 = nullptr;
// Ids 1001 to 1021 fill two globals each: idGroup, for instance, sets adr_iconGroup to the
// resource icon and PiconGroup to an icon made from it. The two have different owners, so they
// must not be exchanged when freeing.
vgr::TIcon PiconBigTurn = nullptr;
vgr::TIcon PiconGroup = nullptr;
vgr::TIcon PiconIndicator20 = nullptr;
vgr::TIcon PiconIndicator40 = nullptr;
vgr::TIcon PiconMeter20 = nullptr;
vgr::TIcon PiconMeter40 = nullptr;
vgr::TIcon PiconChart20 = nullptr;
vgr::TIcon PiconChart40 = nullptr;
vgr::TIcon PiconControl20 = nullptr;
vgr::TIcon PiconControl40 = nullptr;
vgr::TIcon PiconSwitch20 = nullptr;
vgr::TIcon PiconSwitch40 = nullptr;
vgr::TIcon PiconMSwitch20 = nullptr;
vgr::TIcon PiconMSwitch40 = nullptr;
vgr::TIcon PiconLabel20 = nullptr;
vgr::TIcon PiconLabel40 = nullptr;
vgr::TIcon PiconMLabel20 = nullptr;
vgr::TIcon PiconMLabel40 = nullptr;
vgr::TIcon PiconSwLabel20 = nullptr;
vgr::TIcon PiconSwLabel40 = nullptr;
vgr::TIcon PiconTabSwitch20 = nullptr;
vgr::TIcon PiconTabSwitch40 = nullptr;
vgr::TIcon PiconPointer = nullptr;
vgr::TIcon PiconDigital = nullptr;
vgr::TIcon PiconVBar = nullptr;
vgr::TIcon PiconHBar = nullptr;
vgr::TIcon PiconFlGraph = nullptr;
vgr::TIcon PiconSwGraph = nullptr;
vgr::TIcon PiconTextDisp = nullptr;
vgr::TIcon PiconBulbOn = nullptr;
vgr::TIcon PiconBulbOff = nullptr;
vgr::TIcon PiconControlChange = nullptr;
vgr::TIcon PiconSwitchChange = nullptr;
vgr::TIcon PiconKnob = nullptr;
vgr::TIcon PiconTurn = nullptr;
vgr::TIcon PiconHSlider = nullptr;
vgr::TIcon PiconVSlider = nullptr;
vgr::TIcon PiconCountBox = nullptr;
vgr::TIcon PiconSwitchOn = nullptr;
vgr::TIcon PiconMSwSl = nullptr;
vgr::TIcon PiconMSwCBox = nullptr;
vgr::TIcon PiconMSwCheck = nullptr;
vgr::TIcon PiconMSwRadio = nullptr;

// Resource icons by id.
const TIconSlot kResourceIcons[] = {
    {idGroup, &adr_iconGroup},
    {idIndicator20, &adr_iconIndicator20},
    {idIndicator40, &adr_iconIndicator40},
    {idMeter20, &adr_iconMeter20},
    {idMeter40, &adr_iconMeter40},
    {idChart20, &adr_iconChart20},
    {idChart40, &adr_iconChart40},
    {idControl20, &adr_iconControl20},
    {idControl40, &adr_iconControl40},
    {idSwitch20, &adr_iconSwitch20},
    {idSwitch40, &adr_iconSwitch40},
    {idMSwitch20, &adr_iconMSwitch20},
    {idMSwitch40, &adr_iconMSwitch40},
    {idLabel20, &adr_iconLabel20},
    {idLabel40, &adr_iconLabel40},
    {idMLabel20, &adr_iconMLabel20},
    {idMLabel40, &adr_iconMLabel40},
    {idSwLabel20, &adr_iconSwLabel20},
    {idSwLabel40, &adr_iconSwLabel40},
    {idTabSwitch20, &adr_iconTabSwitch20},
    {idTabSwitch40, &adr_iconTabSwitch40},
};
// Made icons by id.
const TIconSlot kMadeIcons[] = {
    {idBigTurn, &PiconBigTurn},
    {idGroup, &PiconGroup},
    {idIndicator20, &PiconIndicator20},
    {idIndicator40, &PiconIndicator40},
    {idMeter20, &PiconMeter20},
    {idMeter40, &PiconMeter40},
    {idChart20, &PiconChart20},
    {idChart40, &PiconChart40},
    {idControl20, &PiconControl20},
    {idControl40, &PiconControl40},
    {idSwitch20, &PiconSwitch20},
    {idSwitch40, &PiconSwitch40},
    {idMSwitch20, &PiconMSwitch20},
    {idMSwitch40, &PiconMSwitch40},
    {idLabel20, &PiconLabel20},
    {idLabel40, &PiconLabel40},
    {idMLabel20, &PiconMLabel20},
    {idMLabel40, &PiconMLabel40},
    {idSwLabel20, &PiconSwLabel20},
    {idSwLabel40, &PiconSwLabel40},
    {idTabSwitch20, &PiconTabSwitch20},
    {idTabSwitch40, &PiconTabSwitch40},
    {idPointer, &PiconPointer},
    {idDigital, &PiconDigital},
    {idVBar, &PiconVBar},
    {idHBar, &PiconHBar},
    {idFlGraph, &PiconFlGraph},
    {idSwGraph, &PiconSwGraph},
    {idTextDisp, &PiconTextDisp},
    {idBulbOn, &PiconBulbOn},
    {idBulbOff, &PiconBulbOff},
    {idControlChange, &PiconControlChange},
    {idSwitchChange, &PiconSwitchChange},
    {idKnob, &PiconKnob},
    {idTurn, &PiconTurn},
    {idHSlider, &PiconHSlider},
    {idVSlider, &PiconVSlider},
    {idCountBox, &PiconCountBox},
    {idSwitchOn, &PiconSwitchOn},
    {idMSwSl, &PiconMSwSl},
    {idMSwCBox, &PiconMSwCBox},
    {idMSwCheck, &PiconMSwCheck},
    {idMSwRadio, &PiconMSwRadio},
};
// Kept out of kMadeIcons because they are created by another call; their ids, 1011 and 1038,
// already have a row there for the coloured icons.
vgr::TIcon PGiconSwitch40 = nullptr;
vgr::TIcon PGiconSwitchOn = nullptr;

void DoneIcons() {
  // Resource icons belong to the module's resource table: forgotten only.
  for (const TIconSlot& s : kResourceIcons) *s.Icon = nullptr;
  // Made icons are owned here, so they are released and not merely forgotten. Before the first
  // load this call receives null pointers.
  for (const TIconSlot& s : kMadeIcons) vgr::DoneIcon(*s.Icon);
  vgr::DoneIcon(PGiconSwitch40);
  vgr::DoneIcon(PGiconSwitchOn);
}

void InitIcons() {
  // Releasing comes first because the loops below overwrite the pointers; without it a second load
  // would leak the made icons of the first.
  DoneIcons();
  // The handle is read at the moment of the call, so it has to be set before InitIcons runs; all
  // lookups below search this module.
  void* module = vi_basic::HThisDLLInstance;
  for (const TIconSlot& s : kResourceIcons) *s.Icon = vgr::ResIconNum(module, s.Id);
  // Only the result of InitIcon is stored. The resource icon passed to it stays with the module
  // and needs no release here.
  for (const TIconSlot& s : kMadeIcons) *s.Icon = vgr::InitIcon(vgr::ResIconNum(module, s.Id));
  // Takes the id directly and does not go through PiconSwitch40, so the grey icon has its own
  // lifetime and its own release in DoneIcons.
  PGiconSwitch40 = vgr::InitGrayResIconNum(module, idSwitch40);
  PGiconSwitchOn = vgr::InitGrayResIconNum(module, idSwitchOn);
}

void Init_() {
  static int runs = 0;
  // The first call sees 0 and goes on; the second sees 1 and returns. The count rises before the
  // modules are started, so a call that comes back here during their start returns at once. The
  // counter is a plain int without locking, which relies on calls from one thread.
  if (runs++ != 0) return;
  (void)vgr::Init_();
  // Started after vgr, whose result is deliberately dropped, so a failure there does not stop this
  // step and is not reported to the caller.
  vi_basic::Init_();
}

}  // namespace vi_basic_
