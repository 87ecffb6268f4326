// The access-rights wizard (namespace qkw_log): the wizard window
// (CAccessRightsWizard) with its six pages — the login system switched
// on for the edited application, the login window and the instruments
// activated at each login attempt, a new administrator password, the
// administrator's check and a changed password, the user list, the
// summary — its page graph, the password checks on Next and Finish,
// which stores the user list in the registry and then writes the login
// settings into the application's compiler. Also the plug-in's icons and
// the page-1 check box's text styles (qkw_log_, SetGC).
//
// Ownership: the wizard owns its page controls (ended and freed by
// DoneOldObjects), its receivers list and its user data; the compiler
// belongs to the environment. Threads: the GUI thread, inside the
// wizard's modal run. Errors: the password checks show their boxes and
// keep the page; a failed registry save makes Finish answer FALSE with the
// reason, leaving the application unchanged. Typed passwords are never
// logged and are wiped when the wizard ends.
#pragma once

#include <cstdint>
#include <vector>

#include "qk/types.h"
#include "qk_serv/user_data.h"
#include "qk_wiz/wizard.h"
#include "utilkit/list.h"
#include "views/vcont.h"
#include "w32/handle.h"

namespace qk_comp {
class CCompiler;
}
namespace qk_cont {
class CQKCheckBox;
}
namespace qk_sdiv {
class CReceiversView;
}
namespace qk_serv {
class CUserDataEditor;
}

namespace qkw_log_ {

// The icon resources of the library: the wizard's own, page 1's padlock,
// page 6's two pictures and the arrow between them.
inline constexpr std::uint32_t kWizardIconResource = 1;
inline constexpr std::uint32_t kLockIconResource = 2;       // 40 x 40
inline constexpr std::uint32_t kApplicationIconResource = 3;  // 60 x 60
inline constexpr std::uint32_t kRegistryIconResource = 4;   // 60 x 60
inline constexpr std::uint32_t kArrowIconResource = 5;      // 60 x 21

// Empties the icon pointers (once).
void Init_();
// The attach: the icons of the module; the detach frees them.
void InitIcons(w32::HMODULE module);
void DoneIcons();
vgr::TIcon WizardIcon();
vgr::TIcon LockIcon();
vgr::TIcon ApplicationIcon();
vgr::TIcon RegistryIcon();
vgr::TIcon ArrowIcon();

}  // namespace qkw_log_

namespace qkw_log {

using qk::BOOLEAN;
using qk::DWORD;

// The plug-in's flags (a menu entry of its own, enabled outside text
// mode, run by the environment's command 3117) and name.
inline constexpr DWORD kWizardFlags = 0x90009;
extern const char* const kWizardName;

inline constexpr DWORD kPathHigh = 259;
// The password lines: the stored form keeps kAdminPasswordMax characters,
// so a line takes no more (a longer one would be cut when saved).
inline constexpr DWORD kPasswordHigh = 63;
inline constexpr DWORD kPasswordMax = qk_serv::kAdminPasswordMax;
inline constexpr DWORD kLastPage = 6;

// The pictures (resources of type kPictureType in the plug-in).
inline constexpr char kPictureType[] = "JPEGBinary";
inline constexpr std::uint32_t kActivePicture = 101;
inline constexpr std::uint32_t kInactivePicture = 102;
inline constexpr std::uint32_t kFirstPagePicture = 103;  // page 2; page n: 101 + n

// The controls of the page shown (null: not on this page).
struct TPageControls {
  // Page 1.
  qk_cont::CQKCheckBox* activate = nullptr;
  // Page 2.
  vcont::CCheckBox* invisible = nullptr;
  qk_sdiv::CReceiversView* receivers = nullptr;
  // Page 3.
  vcont::CEditBox* newPassword = nullptr;
  vcont::CEditBox* newPasswordAgain = nullptr;
  // Page 4.
  vcont::CCheckBox* editUsers = nullptr;
  vcont::CStaticText* adminText = nullptr;
  vcont::CEditBox* adminPassword = nullptr;
  vcont::CCheckBox* changePassword = nullptr;
  vcont::CStaticText* changedText = nullptr;
  vcont::CEditBox* changed = nullptr;
  vcont::CStaticText* changedAgainText = nullptr;
  vcont::CEditBox* changedAgain = nullptr;
  // Page 5.
  qk_serv::CUserDataEditor* users = nullptr;
};

class CAccessRightsWizard : public qk_wiz::CWizard {
 public:
  // Asks the environment for the edited application's compiler.
  CAccessRightsWizard();
  // Over a given compiler (null: none, as when the environment has none).
  explicit CAccessRightsWizard(qk_comp::CCompiler* compiler);
  ~CAccessRightsWizard() override;

  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void DoneOldObjects() override;
  void SetNewPage(BOOLEAN forward) override;
  void UpdateActualPage(vcore::TEvent event) override;
  void SetLastPage() override;
  BOOLEAN PrepareFinish(DWORD high, char* message) override;
  BOOLEAN Finish(DWORD high, char* message, DWORD* result) override;

  qk_comp::CCompiler* compiler = nullptr;
  qk_serv::CUserDataStorage userData;
  char filePath[kPathHigh + 1] = {};
  BOOLEAN activate = 1;
  BOOLEAN windowInvisible = 0;
  vlist::CList receivers;  // of qk_vinst::CReceiverListElem
  char newPassword[kPasswordHigh + 1] = {};
  char newPasswordAgain[kPasswordHigh + 1] = {};
  BOOLEAN newPasswordSet = 0;
  BOOLEAN editUserList = 1;
  char adminPasswordTyped[kPasswordHigh + 1] = {};
  BOOLEAN changePassword = 0;
  char changedPassword[kPasswordHigh + 1] = {};
  char changedPasswordAgain[kPasswordHigh + 1] = {};

  const TPageControls& Page() const { return page_; }
  // The picture shown (its resource number).
  std::uint32_t PictureShown() const { return pictureShown_; }

 private:
  DWORD NextPage() const;
  void BuildPage();
  void BuildPage1();
  void BuildPage2();
  void BuildPage3();
  void BuildPage4();
  void BuildPage5();
  void BuildPage6();
  void ShowPicture(std::uint32_t id);
  void WipePasswords();
  template <typename T>
  T* Add(T* view);
  TPageControls page_;
  std::vector<view::CView*> behind_;  // paragraphs registered last
  std::uint32_t pictureShown_ = 0;
  bool finishShown_ = false;
};

// Copies the framework's text styles 22 and 23 with the caption font.
void SetGC();
// The two styles (22, 23) SetGC made.
vgr::TGContext* CheckStyles();

// The wizard's module handle (pictures and icons are loaded from it).
extern w32::HMODULE HThisDLLInstance;
void Init_();

}  // namespace qkw_log
