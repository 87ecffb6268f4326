// The wizard library's texts: the window's buttons, title and messages
// (namespace qk_wiz_), and the names of the plug-ins' entry points
// (namespace qk_wiz), each a constant record of code page 1250 as
// qk_err/record.h describes it (pass qk_err::High(name) as its highest
// index).
//
// Threads: the records are constant data, readable from any thread.
#pragma once

namespace qk_wiz_ {

extern const char (&_Back)[8];
extern const char (&_Next)[9];
extern const char (&_Finish)[9];
extern const char (&_Close)[7];
extern const char (&_Title)[29];
extern const char (&_Abstract)[25];
extern const char (&_Error)[6];
extern const char (&_Warning)[11];
extern const char (&_Width)[7];
extern const char (&_Depth)[7];
extern const char (&_Browse)[13];
extern const char (&_InternalError01)[29];
// The question before a wizard makes a missing target folder.
extern const char (&_FolderTitle)[15];
extern const char (&_FolderMissing)[54];
extern const char (&_FolderFailed)[31];
// The timer, owner and position page.
extern const char (&_TOP_Timer)[25];
extern const char (&_TOP_TimerTitle)[128];
extern const char (&_TOP_Owner)[19];
extern const char (&_TOP_OwnerTitle)[120];
extern const char (&_TOP_Position)[17];
extern const char (&_TOP_PositionTitle)[154];
extern const char (&_TOP_Target)[10];
extern const char (&_TOP_TargetText)[185];

}  // namespace qk_wiz_

namespace qk_wiz {

// The entry points a wizard plug-in exports under these names; the driver
// libraries' component information is named beside them.
extern const char (&_GetWizardInfo)[14];
extern const char (&_DoWizard)[9];
extern const char (&_GetDriverInfo)[14];

}  // namespace qk_wiz
