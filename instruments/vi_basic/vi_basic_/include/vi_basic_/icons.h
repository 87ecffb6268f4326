// The icons of the basic instruments (namespace vi_basic_), all from the
// library's own icon resources (type 4192, vgr::kIconResourceType):
//  - adr_icon...: the resource icons (vgr::ResIconNum) the library hands to
//    the instrument manager, which copies them;
//  - Picon...: icons made from the same resources (vgr::InitIcon) that the
//    instruments paint with; PGiconSwitch40 and PGiconSwitchOn are grey
//    variants (vgr::InitGrayResIconNum).
// A missing resource leaves its pointer null.
//
// Ownership: the library loads them when it is loaded (InitIcons) and
// frees them when it is unloaded (DoneIcons). Threads: the GUI thread.
// Errors: none reported.
#pragma once

#include "qk/types.h"
#include "views/vgr.h"

namespace vi_basic_ {

// Resource ids.
inline constexpr qk::DWORD idBigTurn = 1000;
inline constexpr qk::DWORD idGroup = 1001;
inline constexpr qk::DWORD idIndicator20 = 1002;
inline constexpr qk::DWORD idIndicator40 = 1003;
inline constexpr qk::DWORD idMeter20 = 1004;
inline constexpr qk::DWORD idMeter40 = 1005;
inline constexpr qk::DWORD idChart20 = 1006;
inline constexpr qk::DWORD idChart40 = 1007;
inline constexpr qk::DWORD idControl20 = 1008;
inline constexpr qk::DWORD idControl40 = 1009;
inline constexpr qk::DWORD idSwitch20 = 1010;
inline constexpr qk::DWORD idSwitch40 = 1011;
inline constexpr qk::DWORD idMSwitch20 = 1012;
inline constexpr qk::DWORD idMSwitch40 = 1013;
inline constexpr qk::DWORD idLabel20 = 1014;
inline constexpr qk::DWORD idLabel40 = 1015;
inline constexpr qk::DWORD idMLabel20 = 1016;
inline constexpr qk::DWORD idMLabel40 = 1017;
inline constexpr qk::DWORD idSwLabel20 = 1018;
inline constexpr qk::DWORD idSwLabel40 = 1019;
inline constexpr qk::DWORD idTabSwitch20 = 1020;
inline constexpr qk::DWORD idTabSwitch40 = 1021;
inline constexpr qk::DWORD idPointer = 1022;
inline constexpr qk::DWORD idDigital = 1023;
inline constexpr qk::DWORD idVBar = 1024;
inline constexpr qk::DWORD idHBar = 1025;
inline constexpr qk::DWORD idFlGraph = 1026;
inline constexpr qk::DWORD idSwGraph = 1027;
inline constexpr qk::DWORD idTextDisp = 1028;
inline constexpr qk::DWORD idBulbOn = 1029;
inline constexpr qk::DWORD idBulbOff = 1030;
inline constexpr qk::DWORD idControlChange = 1031;
inline constexpr qk::DWORD idSwitchChange = 1032;
inline constexpr qk::DWORD idKnob = 1033;
inline constexpr qk::DWORD idTurn = 1034;
inline constexpr qk::DWORD idHSlider = 1035;
inline constexpr qk::DWORD idVSlider = 1036;
inline constexpr qk::DWORD idCountBox = 1037;
inline constexpr qk::DWORD idSwitchOn = 1038;
inline constexpr qk::DWORD idMSwSl = 1039;
inline constexpr qk::DWORD idMSwCBox = 1040;
inline constexpr qk::DWORD idMSwCheck = 1041;
inline constexpr qk::DWORD idMSwRadio = 1042;

// The resource icons handed to the manager (ids 1001 to 1021).
extern vgr::TIcon adr_iconGroup;  // 1001
extern vgr::TIcon adr_iconIndicator20;  // 1002
extern vgr::TIcon adr_iconIndicator40;  // 1003
extern vgr::TIcon adr_iconMeter20;  // 1004
extern vgr::TIcon adr_iconMeter40;  // 1005
extern vgr::TIcon adr_iconChart20;  // 1006
extern vgr::TIcon adr_iconChart40;  // 1007
extern vgr::TIcon adr_iconControl20;  // 1008
extern vgr::TIcon adr_iconControl40;  // 1009
extern vgr::TIcon adr_iconSwitch20;  // 1010
extern vgr::TIcon adr_iconSwitch40;  // 1011
extern vgr::TIcon adr_iconMSwitch20;  // 1012
extern vgr::TIcon adr_iconMSwitch40;  // 1013
extern vgr::TIcon adr_iconLabel20;  // 1014
extern vgr::TIcon adr_iconLabel40;  // 1015
extern vgr::TIcon adr_iconMLabel20;  // 1016
extern vgr::TIcon adr_iconMLabel40;  // 1017
extern vgr::TIcon adr_iconSwLabel20;  // 1018
extern vgr::TIcon adr_iconSwLabel40;  // 1019
extern vgr::TIcon adr_iconTabSwitch20;  // 1020
extern vgr::TIcon adr_iconTabSwitch40;  // 1021

// The icons the instruments paint with (ids 1000 to 1042).
extern vgr::TIcon PiconBigTurn;  // 1000
extern vgr::TIcon PiconGroup;  // 1001
extern vgr::TIcon PiconIndicator20;  // 1002
extern vgr::TIcon PiconIndicator40;  // 1003
extern vgr::TIcon PiconMeter20;  // 1004
extern vgr::TIcon PiconMeter40;  // 1005
extern vgr::TIcon PiconChart20;  // 1006
extern vgr::TIcon PiconChart40;  // 1007
extern vgr::TIcon PiconControl20;  // 1008
extern vgr::TIcon PiconControl40;  // 1009
extern vgr::TIcon PiconSwitch20;  // 1010
extern vgr::TIcon PiconSwitch40;  // 1011
extern vgr::TIcon PiconMSwitch20;  // 1012
extern vgr::TIcon PiconMSwitch40;  // 1013
extern vgr::TIcon PiconLabel20;  // 1014
extern vgr::TIcon PiconLabel40;  // 1015
extern vgr::TIcon PiconMLabel20;  // 1016
extern vgr::TIcon PiconMLabel40;  // 1017
extern vgr::TIcon PiconSwLabel20;  // 1018
extern vgr::TIcon PiconSwLabel40;  // 1019
extern vgr::TIcon PiconTabSwitch20;  // 1020
extern vgr::TIcon PiconTabSwitch40;  // 1021
extern vgr::TIcon PiconPointer;  // 1022
extern vgr::TIcon PiconDigital;  // 1023
extern vgr::TIcon PiconVBar;  // 1024
extern vgr::TIcon PiconHBar;  // 1025
extern vgr::TIcon PiconFlGraph;  // 1026
extern vgr::TIcon PiconSwGraph;  // 1027
extern vgr::TIcon PiconTextDisp;  // 1028
extern vgr::TIcon PiconBulbOn;  // 1029
extern vgr::TIcon PiconBulbOff;  // 1030
extern vgr::TIcon PiconControlChange;  // 1031
extern vgr::TIcon PiconSwitchChange;  // 1032
extern vgr::TIcon PiconKnob;  // 1033
extern vgr::TIcon PiconTurn;  // 1034
extern vgr::TIcon PiconHSlider;  // 1035
extern vgr::TIcon PiconVSlider;  // 1036
extern vgr::TIcon PiconCountBox;  // 1037
extern vgr::TIcon PiconSwitchOn;  // 1038
extern vgr::TIcon PiconMSwSl;  // 1039
extern vgr::TIcon PiconMSwCBox;  // 1040
extern vgr::TIcon PiconMSwCheck;  // 1041
extern vgr::TIcon PiconMSwRadio;  // 1042
extern vgr::TIcon PGiconSwitch40;  // grey, 1011
extern vgr::TIcon PGiconSwitchOn;  // grey, 1038

// Frees what is loaded, then loads every icon from the library's resources.
void InitIcons();
// Nulls the resource icons and frees the made ones (the grey ones too).
void DoneIcons();
// Run once (a counter): the modules it builds on. The icons are the
// library's load's business; it never drops icons already loaded.
void Init_();

}  // namespace vi_basic_
