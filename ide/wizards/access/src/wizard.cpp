// The access-rights wizard's window: its construction over the edited
// application's compiler, the page graph (forward and Back, Finish turned
// back into Next when leaving page 6), the six pages with their enabling
// rules, the password checks on Next, and Finish.
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "dv_pict/imageview.h"
#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_comp/settings.h"
#include "qk_cont/controls.h"
#include "qk_sdiv/instrument_choosers.h"
#include "qk_serv/user_sheet.h"
#include "qk_vinst/instrument.h"
#include "qk_wiz/requests.h"
#include "qk_wiz/texts.h"
#include "qkw_log/wizard.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"
#include "views/vdlg.h"

using namespace qk::literals;

namespace qkw_log {

// ShowPicture names this module as the source of its picture resources.
w32::HMODULE HThisDLLInstance = nullptr;
const char* const kWizardName = "Průvodce přístupovými právy uživatelů"_cz;

namespace {

using vcore::TRect;

// --- Texts ---------------------------------------------------------------------------------------
constexpr const char* kPage1Text =
    "Průvodce přístupovými právy uživatelů vám může pomoci při nastavení parametrů a vlastností "
    "systému kontroly přístupu. Umožní také úpravy seznamu evidovaných uživatelů. Nepřejete-li si "
    "služeb průvodce využít, stiskněte tlačítko <Zrušit>."_cz;
constexpr const char* kInApplication = "V aktuální aplikaci"_cz;
constexpr const char* kIsActive = "je aktivován systém kontroly přístupu."_cz;
constexpr const char* kIsNotActive = "není aktivován systém kontroly přístupu."_cz;
constexpr const char* kActivate = "Aktivovat v této aplikaci systém kontroly přístupu"_cz;

constexpr const char* kPage2Text =
    "Je-li okno systému kontroly přístupu neviditelné, je možno jej vyvolat současným stiskem "
    "kláves <Ctrl>+<Alt>+<Space>. Systém kontroly přístupu může mít definován seznam přístrojů, "
    "které jsou aktivovány při každém pokusu o přihlášení uživatele."_cz;
constexpr const char* kInvisible = "Okno systému kontroly přístupu za běhu aplikace neviditelné"_cz;
constexpr const char* kReceiversFrame = "Seznam přístrojů aktivovaných při každém přihlášení uživatele"_cz;

constexpr const char* kPage3Text =
    "Systém kontroly přístupu dosud nemá zadáno heslo správce systému. Pro bezpečný provoz "
    "systému je nutno heslo správce zadat. Pouze správce systému může přidávat a ubírat uživatele "
    "ze seznamu evidovaných uživatelů a určovat jim úroveň přístupových práv."_cz;
constexpr const char* kPage3Root =
    "Správce systému se za běhu aplikačního programu přihlašuje jménem 'root' a svým heslem."_cz;
constexpr const char* kTypeNew = "Napište nové heslo správce"_cz;
constexpr const char* kRepeatNew = "Zopakujte nové heslo správce"_cz;
constexpr const char* kPage3Match = "Pokračovat lze jen při shodě hesla v obou editačních řádcích."_cz;

constexpr const char* kPage4Text =
    "Seznam evidovaných uživatelů je unikátní pro každou instalaci systému Quorvik Lab a je v něm "
    "bezpečně uschováno přihlašovací jméno, celé jméno, úroveň přístupových práv a heslo každého "
    "evidovaného uživatele. Heslo si může zadat každý uživatel sám. I pro správce systému jsou hesla "
    "uživatelů nepřístupná. Ani správce systému nemůže uživatelům modifikovat hesla, může však "
    "odstraňovat a přidávat uživatele a nastavovat jim jména a přístupová práva."_cz;
constexpr const char* kPage4Admin =
    "Seznam evidovaných uživatelů je oprávněn přenášet a upravovat jen správce systému."_cz;
constexpr const char* kEditUsers = "Editovat seznam evidovaných uživatelů"_cz;
constexpr const char* kTypeAdmin = "Napište heslo správce systému"_cz;
constexpr const char* kChangePassword = "Změnit heslo správce systému"_cz;

constexpr const char* kPage5Text = "Editace záznamů o evidovaných uživatelích"_cz;

constexpr const char* kPage6Cancel =
    "Přejete-li si návrat k původnímu nastavení veškerých údajů bez akceptování úprav provedených "
    "v průvodci, stiskněte tlačítko <Zrušit>."_cz;
constexpr const char* kPage6Later =
    "Data v seznamu evidovaných uživatelů může správce systému měnit i kdykoliv později za běhu "
    "aplikace. Změny je tedy možno včetně importu a exportu dat provádět i při běhu aplikace v "
    "runtime verzi."_cz;
constexpr const char* kPage6Finish =
    "Po stisku klávesy <Dokončit> budou nastavená data uložena do aktuální aplikace a do "
    "systémového registru."_cz;

// Shown both for the new password on page 3 and for the changed one on page 4.
constexpr const char* kDifferent = "Heslo správce je zadáno pokaždé jinak!"_cz;
constexpr const char* kWrongPassword = "Nesprávné heslo"_cz;
// Finish puts this text into its caller's message buffer; no box is opened there.
constexpr const char* kSaveFailed =
    "Seznam uživatelů nebylo možno uložit do systémového registru, aplikace zůstala beze změny."_cz;

// The framework gives static texts and fields no natural height: a text
// line and a field are this high where the page leaves the height open.
constexpr std::int32_t kTextHeight = 16;
constexpr std::int32_t kFieldHeight = 20;
constexpr std::int32_t kPasswordWidth = 180;
// The receivers editor inside its frame.
constexpr std::int32_t kFrameInsetX = 4, kFrameInsetTop = 15, kFrameInsetW = 8, kFrameInsetH = 17;
// The command an image view takes before it loads anything (no busy
// cursor).
constexpr std::uint32_t kQuietPicture = qk_wiz::kPictureQuietCommand;

vcont::CParagraphText* Paragraph(const TRect& r, const char* text) {
  auto* p = new vcont::CParagraphText;
  p->Init(r, text);
  return p;
}
// A height of 0 asks for one text line: TRect{0, 200, PW - 10, 0} becomes 16 high. The rectangle
// is taken by value, so the caller's own stays as it was.
vcont::CStaticText* Static(TRect r, const char* text) {
  auto* s = new vcont::CStaticText;
  if (r.h == 0) r.h = kTextHeight;
  s->Init(r, text);
  return s;
}
// Width and height go in as 0 because the box takes its natural size itself; callers give only the
// position.
template <typename T = vcont::CCheckBox>
T* Check(std::int32_t x, std::int32_t y, const char* text, bool checked) {
  auto* b = new T;
  b->Init(TRect{x, y, 0, 0}, text, checked);
  return b;
}
// The field starts with the text kept in the wizard's member, so a page built again after Back
// shows what was typed before.
vcont::CEditBox* PasswordLine(std::int32_t x, std::int32_t y, const char* text) {
  auto* e = new vcont::CEditBox;
  e->Init(TRect{x, y, kPasswordWidth, kFieldHeight}, kPasswordMax, text);
  e->SetOptions(vcont::eoPassword);
  return e;
}
// Without an icon the view gets the size 0 x 0, and GetIconSize is not asked.
vcont::CIconView* Icon(std::int32_t x, std::int32_t y, vgr::TIcon icon) {
  std::int32_t w = 0, h = 0;
  if (icon != nullptr) vgr::GetIconSize(icon, w, h);
  auto* v = new vcont::CIconView;
  v->Init(TRect{x, y, w, h}, icon);
  return v;
}
// A view centred on the page after it took its own size.
template <typename T>
T* Centre(T* v, std::int32_t left, std::int32_t width) {
  // Needs the final width, so the view must have been through Init. With left 100, width 400 and a
  // view 32 wide, x becomes 100 + 200 - 16 = 284; y and the size stay.
  TRect r = v->Rect;
  r.x = left + width / 2 - r.w / 2;
  v->NewRect(r);
  return v;
}

// Accepts null, since the pointers in page_ are set only for controls of the page being shown. The
// view is invalidated so that the new state gets painted.
void Enable(view::CView* v, bool on) {
  if (v == nullptr) return;
  v->SetDisable(!on);
  v->InvalidateView();
}

// Without the field the buffer keeps its text, so what was typed earlier is not lost when the
// control does not exist.
void TakeText(const vcont::CEditBox* box, char* to) {
  if (box == nullptr) return;
  rtbase::StrAssign(kPasswordHigh, to, DWORD(box->Text().size()), box->Text().c_str());
}

// Writing through a volatile pointer keeps the compiler from dropping the zeros as stores nobody
// reads. Indexes 0 to kPasswordHigh inclusive are cleared, so each buffer passed here must hold at
// least kPasswordHigh + 1 characters.
void Wipe(char* text) {
  volatile char* p = text;
  for (DWORD i = 0; i <= kPasswordHigh; ++i) p[i] = 0;
}

// Goes together with Wipe: if only the member were cleared, the next UpdateActualPage would copy
// the old text back from the field.
void Empty(vcont::CEditBox* box) {
  if (box == nullptr) return;
  box->SetText("");
  box->InvalidateView();
}

// The elements come from the storage service (the compiler's and the
// receivers editor's lists make them so): the list releases them.
void FreeReceivers(vlist::CList& list) { list.DisposeList(); }

// Makes separate elements, so that editing or freeing the wizard's list leaves the application's
// list alone until Finish. The walk ends at from->last and does not count on a null next there, so
// a list closed into a ring is also walked just once. A null source adds nothing.
void CopyReceivers(const vlist::CList* from, vlist::CList& to) {
  if (from == nullptr) return;
  for (vlist::CListElem* e = from->first; e != nullptr; e = e == from->last ? nullptr : e->next) {
    auto* copy = utilkit::StorageNew<qk_vinst::CReceiverListElem>();
    copy->Receiver = static_cast<qk_vinst::CReceiverListElem*>(e)->Receiver;
    to.Append(copy);
  }
}

// Gives null when the environment offers no compiler; the code that uses the member compiler tests
// for that.
qk_comp::CCompiler* AskCompiler() {
  qk_comp::CCompiler* c = nullptr;
  return qk_wiz::GetCurrentCompiler(&c) ? c : nullptr;
}

}  // namespace

// --- Construction --------------------------------------------------------------------------------

CAccessRightsWizard::CAccessRightsWizard() : CAccessRightsWizard(AskCompiler()) {}

// Everything is edited in working copies: the users are loaded from the registry into userData and
// the receivers are copied from the settings. Nothing goes back to either place before Finish,
// which is why cancelling needs no undo.
CAccessRightsWizard::CAccessRightsWizard(qk_comp::CCompiler* c) : compiler(c) {
  rtbase::StrAssign(qk_wiz::kWizardTitleHigh, title, DWORD(std::strlen(kWizardName)), kWizardName);
  userData.LoadDataFromRegistry();
  if (compiler != nullptr) CopyReceivers(compiler->SettingsRecord.LoginReceivers, receivers);
}

// Repeats part of Done, so the list and the typed passwords are also cleared when the wizard is
// destroyed without it.
CAccessRightsWizard::~CAccessRightsWizard() {
  FreeReceivers(receivers);
  WipePasswords();
}

// Lists every password buffer that the pages fill; a new one has to be added here, or its text
// outlives the wizard's work.
void CAccessRightsWizard::WipePasswords() {
  for (char* p : {newPassword, newPasswordAgain, adminPasswordTyped, changedPassword, changedPasswordAgain})
    Wipe(p);
}

void CAccessRightsWizard::Done() {
  FreeReceivers(receivers);
  WipePasswords();
  userData.Done();
  qk_wiz::CWizard::Done();
}

template <typename T>
T* CAccessRightsWizard::Add(T* v) {
  // Paragraphs lie behind the page's controls (their rectangles reach over
  // the controls below them): registered when the page is complete.
  if constexpr (std::is_base_of_v<vcont::CParagraphText, T>) {
    // BuildPage registers the waiting paragraphs and empties behind_ once the page's other
    // controls are in place.
    behind_.push_back(v);
  } else {
    // Registered at once, so the order of the Add calls on a page is also the order of its
    // controls.
    Register(v);
    v->Show();
  }
  return v;
}

void CAccessRightsWizard::ShowPicture(std::uint32_t id) {
  // Noted even when there is no picture view, so the comparison in UpdateActualPage on page 1
  // settles and does not ask for the same picture again.
  pictureShown_ = id;
  if (picture == nullptr) return;
  char message[qk_wiz::kWizardMessageHigh + 1] = {};
  // The length argument is the index of the last character: for a zero-terminated array, a
  // three-letter type takes 4 bytes and gives 2.
  picture->OpenResource(HThisDLLInstance, sizeof kPictureType - 2, kPictureType, 0, 0, "", id,
                        qk_wiz::kWizardMessageHigh, message);
  picture->InvalidateView();
}

// --- The page graph ------------------------------------------------------------------------------

DWORD CAccessRightsWizard::NextPage() const {
  // Looks at the stored password, not at one typed on page 3, which reaches userData only in
  // Finish. After going Back from page 4 to an earlier page, the way forward therefore leads
  // through page 3 again.
  const bool noPassword = userData.AdminPassword[0] == '\0';
  switch (pageNumber) {
    case 0:
      return 1;
    case 1:
      // Page 2 matters only when the control is to be activated. With activation, a stored
      // password and no list editing the path is 1, 2, 4, 6; with neither activation nor a stored
      // password it is 1, 3, 4, 6.
      return activate ? 2 : noPassword ? 3 : 4;
    case 2:
      return noPassword ? 3 : 4;
    case 3:
      return 4;
    case 4:
      // Page 5 is reached only with the editing box ticked, and so only after the password check
      // that ReceiveEvent makes on page 4.
      return editUserList ? 5 : 6;
    case 5:
      return 6;
    default:
      return pageNumber;
  }
}

// The history holds the visited pages with the current one last. After 1, 2, 4 a step Back removes
// 4 and takes 2 from the new last element, so skipped pages stay skipped on the way back.
void CAccessRightsWizard::SetNewPage(BOOLEAN forward) {
  if (forward) {
    if (pageNumber != kLastPage) {
      const DWORD to = NextPage();
      // BuildPage1 disabled the button; this is the matching enable when page 1 is left.
      if (pageNumber == 1 && backButton != nullptr) Enable(backButton, true);
      auto* h = new qk_wiz::CHistoryListElem;
      h->pageNumber = to;
      history.Append(h);
      pageNumber = to;
    }
  } else {
    // There is nothing before page 1, so Back leaves the page and the history untouched.
    if (pageNumber <= 1) return;
    // BuildPage6 gave this button the Finish text and command. Without the change back, the
    // earlier page would offer Finish in place of Next.
    if (pageNumber == kLastPage && nextButton != nullptr) {
      nextButton->Init(nextButton->Rect, qk_wiz_::_Next, qk_wiz::kCmNextPage, false);
      nextButton->InvalidateView();
      finishShown_ = false;
    }
    if (auto* last = static_cast<qk_wiz::CHistoryListElem*>(history.last)) {
      // Remove works on the element that Locate made current, so the two belong together. The
      // element was made with plain new above and is deleted once it is out of the list.
      history.Locate(last);
      history.Remove();
      delete last;
    }
    if (history.last != nullptr) pageNumber = static_cast<qk_wiz::CHistoryListElem*>(history.last)->pageNumber;
  }
  // pageNumber already names the new page here, so the clearing goes by the pointers in page_ and
  // not by the number. It must run before BuildPage, which fills page_ anew. Forward on page 6
  // keeps the number but still rebuilds the page.
  DoneOldObjects();
  BuildPage();
}

void CAccessRightsWizard::DoneOldObjects() {
  // The edited receivers outlive the page in either direction.
  if (page_.receivers != nullptr) {
    // The old elements are released before the editor hands over its list, and this happens while
    // the editor still exists, ahead of the base class's clearing.
    FreeReceivers(receivers);
    page_.receivers->GetData(&receivers);
  }
  qk_wiz::CWizard::DoneOldObjects();
  // Sets all the pointers to null, so the null tests in Enable, TakeText and UpdateActualPage keep
  // off the controls of the page just left.
  page_ = TPageControls{};
}

// Nothing is left to do here, because BuildPage6 itself turns Next into Finish.
void CAccessRightsWizard::SetLastPage() {}

// Sets no condition of its own: the passwords were checked on Next, and a failed save is reported
// by Finish.
BOOLEAN CAccessRightsWizard::PrepareFinish(DWORD, char*) { return 1; }

BOOLEAN CAccessRightsWizard::Finish(DWORD high, char* message, DWORD* result) {
  // A password entered on page 3 takes precedence over a change asked for on page 4. With neither,
  // the stored one stays as loaded.
  if (newPasswordSet)
    qk_serv::AssignUserText(qk_serv::kAdminPasswordHigh, userData.AdminPassword, newPassword);
  else if (changePassword)
    qk_serv::AssignUserText(qk_serv::kAdminPasswordHigh, userData.AdminPassword, changedPassword);
  // The registry first: the application changes only when it took the
  // users and the password.
  if (!userData.SaveDataToRegistry()) {
    if (message != nullptr) rtbase::StrAssign(high, message, DWORD(std::strlen(kSaveFailed)), kSaveFailed);
    *result = qk_wiz::kCmCancelWizard;
    // Returns before the compiler's settings are touched, so a failed save leaves the application
    // as it was.
    return 0;
  }
  // An unticked box means "leave as it is": the login settings already in the application are not
  // switched off.
  if (activate && compiler != nullptr) {
    qk_comp::TSettingsRecord& s = compiler->SettingsRecord;
    // Only the named bits are changed, so other flags in LoginFlags survive. The window bit is set
    // or cleared to follow the choice on page 2.
    s.LoginFlags |= qk_comp::kLoginGiven | qk_comp::kLoginEnabled;
    if (windowInvisible)
      s.LoginFlags |= qk_comp::kLoginWindowInvisible;
    else
      s.LoginFlags &= ~qk_comp::kLoginWindowInvisible;
    // The application's list object is kept when there is one and only its elements are released;
    // otherwise an empty list is made to receive the new ones.
    if (s.LoginReceivers == nullptr)
      s.LoginReceivers = new vlist::CList;
    else
      FreeReceivers(*s.LoginReceivers);
    // The elements themselves are moved, not copied. They are collected first because Append links
    // them anew: with A and B in the list, appending A straight away would lose the way to B.
    std::vector<vlist::CListElem*> moved;
    for (vlist::CListElem* e = receivers.first; e != nullptr; e = e == receivers.last ? nullptr : e->next)
      moved.push_back(e);
    // Lets go of the elements without releasing them, as they now belong to the compiler's list.
    // Otherwise FreeReceivers in Done or the destructor would release them under the application.
    receivers.Reset();
    for (vlist::CListElem* e : moved) s.LoginReceivers->Append(e);
  }
  *result = qk_wiz::kCmFinished;
  return 1;
}

// --- The checks on Next ------------------------------------------------------------------------

void CAccessRightsWizard::ReceiveEvent(vcore::TEvent* event) {
  // Only the Next command is checked here. A failed check stops the event and returns before the
  // base class sees it, so the page does not turn. On page 6 the button sends kCmFinishWizard and
  // passes by these checks.
  if (event != nullptr && (event->Kind & vcore::evAnyCommand) && event->Code == qk_wiz::kCmNextPage) {
    if (pageNumber == 3 && page_.newPassword != nullptr && page_.newPasswordAgain != nullptr) {
      // Brings the members up to date with the fields first, since the comparison below reads the
      // members.
      UpdateActualPage(vcore::TEvent{});
      if (std::strcmp(newPassword, newPasswordAgain) != 0) {
        vdlg::DoMessageBox(this, qk_wiz_::_Error, kDifferent, nullptr, nullptr, vdlg::mbOK, vdlg::miExclamation);
        // Both entries are cleared, in the members and in the fields, because it is not known
        // which one was mistyped.
        Wipe(newPassword);
        Wipe(newPasswordAgain);
        Empty(page_.newPassword);
        Empty(page_.newPasswordAgain);
        StopEvent(event);
        return;
      }
      // From here on page 4 no longer asks for the administrator's password or offers to change
      // it, and Finish stores newPassword.
      newPasswordSet = 1;
    } else if (pageNumber == 4 && page_.adminPassword != nullptr && page_.changed != nullptr &&
               page_.changedAgain != nullptr && (editUserList || changePassword)) {
      UpdateActualPage(vcore::TEvent{});
      // Someone who has just set the password on page 3 need not prove it again. Otherwise the
      // typed text must match the stored one before the list can be edited or the password
      // changed.
      if (!newPasswordSet && !qk_serv::UserPasswordMatches(userData.AdminPassword, adminPasswordTyped)) {
        vdlg::DoMessageBox(this, qk_wiz_::_Error, kWrongPassword, nullptr, nullptr, vdlg::mbOK,
                           vdlg::miExclamation);
        // Only the administrator's field is cleared; the two fields for the changed password keep
        // their text for the next try.
        Wipe(adminPasswordTyped);
        Empty(page_.adminPassword);
        StopEvent(event);
        return;
      }
      // Comes after the administrator check, so with both entries wrong the wrong password is
      // reported first.
      if (changePassword && std::strcmp(changedPassword, changedPasswordAgain) != 0) {
        vdlg::DoMessageBox(this, qk_wiz_::_Error, kDifferent, nullptr, nullptr, vdlg::mbOK, vdlg::miExclamation);
        Wipe(changedPassword);
        Wipe(changedPasswordAgain);
        Empty(page_.changed);
        Empty(page_.changedAgain);
        StopEvent(event);
        return;
      }
    }
  }
  qk_wiz::CWizard::ReceiveEvent(event);
}

// --- The pages -----------------------------------------------------------------------------------

void CAccessRightsWizard::UpdateActualPage(vcore::TEvent) {
  // Works in two steps: the controls are read into the members, then the enabling follows from the
  // members. Pages 5 and 6 have nothing to read here.
  switch (pageNumber) {
    case 1:
      if (page_.activate != nullptr) activate = page_.activate->Checked() ? 1 : 0;
      // The picture is loaded only when the choice really changed it, not on each call.
      if (pictureShown_ != (activate ? kActivePicture : kInactivePicture))
        ShowPicture(activate ? kActivePicture : kInactivePicture);
      break;
    case 2:
      if (page_.invisible != nullptr) windowInvisible = page_.invisible->Checked() ? 1 : 0;
      break;
    case 3:
      TakeText(page_.newPassword, newPassword);
      TakeText(page_.newPasswordAgain, newPasswordAgain);
      break;
    case 4: {
      if (page_.editUsers != nullptr) editUserList = page_.editUsers->Checked() ? 1 : 0;
      TakeText(page_.adminPassword, adminPasswordTyped);
      if (page_.changePassword != nullptr) changePassword = page_.changePassword->Checked() ? 1 : 0;
      TakeText(page_.changed, changedPassword);
      TakeText(page_.changedAgain, changedPasswordAgain);
      // The password is asked for when either box is ticked and none was set on page 3. With
      // editUserList 1 and changePassword 0 the field is enabled; once newPasswordSet is 1 it is
      // disabled whatever the boxes say.
      const bool admin = (editUserList && !newPasswordSet) || (changePassword && !newPasswordSet);
      Enable(page_.adminText, admin);
      Enable(page_.adminPassword, admin);
      Enable(page_.changePassword, !newPasswordSet);
      const bool changed = changePassword && !newPasswordSet;
      // The labels follow their fields. The casts give the list one element type, as its controls
      // are of different classes.
      for (view::CView* v : {static_cast<view::CView*>(page_.changedText), static_cast<view::CView*>(page_.changed),
                             static_cast<view::CView*>(page_.changedAgainText),
                             static_cast<view::CView*>(page_.changedAgain)})
        Enable(v, changed);
      break;
    }
    default:
      break;
  }
}

void CAccessRightsWizard::BuildPage() {
  switch (pageNumber) {
    case 1:
      BuildPage1();
      break;
    case 2:
      BuildPage2();
      break;
    case 3:
      BuildPage3();
      break;
    case 4:
      BuildPage4();
      break;
    case 5:
      BuildPage5();
      break;
    case 6:
      BuildPage6();
      break;
    default:
      return;
  }
  // Comes after the page's own controls, so that the paragraphs end up behind them.
  for (view::CView* v : behind_) {
    Register(v);
    v->Show();
  }
  behind_.clear();
  // Gives the new controls their first enabled state. The fields were just filled from the
  // members, so reading them back changes nothing.
  UpdateActualPage(vcore::TEvent{});
  InvalidateRect(TRect{pageLeft, 0, pageWidth, pageHeight});
}

void CAccessRightsWizard::BuildPage1() {
  const std::int32_t L = pageLeft, PW = pageWidth;
  // Page 1 is the start of the history; SetNewPage enables the button again when the page is left.
  if (backButton != nullptr) Enable(backButton, false);
  ShowPicture(activate ? kActivePicture : kInactivePicture);
  Add(Paragraph(TRect{L, 10, PW - 10, 75}, kPage1Text));
  Add(Centre(Icon(0, 120, qkw_log_::LockIcon()), L, PW));
  Add(Centre(Static(TRect{0, 200, PW - 10, 0}, kInApplication), L, PW));
  if (compiler != nullptr) compiler->GetFilePath(kPathHigh, filePath);
  Add(Centre(Static(TRect{0, 220, PW - 10, 0}, filePath), L, PW));
  // Tells the state the application has now, which is separate from the tick below: that one is
  // the user's choice and takes effect only in Finish.
  const bool active = compiler != nullptr && (compiler->SettingsRecord.LoginFlags & qk_comp::kLoginGiven) != 0;
  Add(Centre(Static(TRect{0, 240, PW - 10, 0}, active ? kIsActive : kIsNotActive), L, PW));
  // Its style given before it takes its natural size from the font it
  // paints with.
  page_.activate = new qk_cont::CQKCheckBox;
  // The box keeps the addresses of the two styles, so they have to live at least as long as it
  // does.
  page_.activate->Contexts[qk_cont::CQKCheckBox::slUp] = &CheckStyles()[0];
  page_.activate->Contexts[qk_cont::CQKCheckBox::slPressed] = &CheckStyles()[1];
  page_.activate->Init(TRect{L + 10, 300, 0, 0}, kActivate, activate != 0);
  Add(page_.activate);
}

void CAccessRightsWizard::BuildPage2() {
  const std::int32_t L = pageLeft, PW = pageWidth, PH = pageHeight;
  // The pictures from page 2 on have consecutive numbers: page 2 shows kFirstPagePicture, page 3
  // the next one, and so on up to + 4 on page 6.
  ShowPicture(kFirstPagePicture);
  Add(Paragraph(TRect{L, 10, PW - 10, 70}, kPage2Text));
  page_.invisible = Add(Check(L, 67, kInvisible, windowInvisible != 0));
  // The frame starts at 87 and is PH - 89 high, so it ends 2 above the bottom of the page.
  const TRect box{L, 87, PW - 10, PH - 89};
  page_.receivers = new qk_sdiv::CReceiversView;
  // The insets leave 4 free on the left and 8 - 4 = 4 on the right, 15 at the top for the frame's
  // caption and 17 - 15 = 2 at the bottom. The editor starts from the wizard's receivers, and
  // DoneOldObjects takes its result back.
  page_.receivers->Init(TRect{L + kFrameInsetX, box.y + kFrameInsetTop, box.w - kFrameInsetW, box.h - kFrameInsetH},
                        compiler, &receivers, 0, "", false);
  Add(page_.receivers);
  // Added after the editor it surrounds, so that it lies behind it, as the paragraphs do.
  auto* frame = new vcont::CButtonGroup;
  frame->Init(box, kReceiversFrame);
  Add(frame);
}

void CAccessRightsWizard::BuildPage3() {
  const std::int32_t L = pageLeft, PW = pageWidth;
  ShowPicture(kFirstPagePicture + 1);
  Add(Paragraph(TRect{L, 10, PW - 10, 70}, kPage3Text));
  Add(Paragraph(TRect{L, 85, PW - 10, 40}, kPage3Root));
  Add(Static(TRect{L, 170, PW - 10, 0}, kTypeNew));
  page_.newPassword = Add(PasswordLine(L, 190, newPassword));
  Add(Static(TRect{L, 230, PW - 10, 0}, kRepeatNew));
  page_.newPasswordAgain = Add(PasswordLine(L, 250, newPasswordAgain));
  Add(Paragraph(TRect{L, 300, PW - 20, 40}, kPage3Match));
}

void CAccessRightsWizard::BuildPage4() {
  const std::int32_t L = pageLeft, PW = pageWidth;
  ShowPicture(kFirstPagePicture + 2);
  Add(Paragraph(TRect{L, 10, PW - 10, 135}, kPage4Text));
  Add(Paragraph(TRect{L, 147, PW - 10, 30}, kPage4Admin));
  page_.editUsers = Add(Check(L, 178, kEditUsers, editUserList != 0));
  // The labels are kept in page_ as well, because UpdateActualPage enables and disables them with
  // their fields.
  page_.adminText = Add(Static(TRect{L, 196, PW - 10, 0}, kTypeAdmin));
  page_.adminPassword = Add(PasswordLine(L, 213, adminPasswordTyped));
  page_.changePassword = Add(Check(L, 237, kChangePassword, changePassword != 0));
  page_.changedText = Add(Static(TRect{L, 255, PW - 10, 0}, kTypeNew));
  page_.changed = Add(PasswordLine(L, 272, changedPassword));
  page_.changedAgainText = Add(Static(TRect{L, 296, PW - 10, 0}, kRepeatNew));
  page_.changedAgain = Add(PasswordLine(L, 313, changedPasswordAgain));
}

void CAccessRightsWizard::BuildPage5() {
  const std::int32_t L = pageLeft, PW = pageWidth, PH = pageHeight;
  ShowPicture(kFirstPagePicture + 3);
  Add(Static(TRect{L, 5, PW - 10, 0}, kPage5Text));
  page_.users = new qk_serv::CUserDataEditor;
  // The editor is given the wizard's own userData, the same object that Finish saves.
  page_.users->Init(TRect{L, 20, PW - 10, PH - 20}, &userData);
  Add(page_.users);
}

void CAccessRightsWizard::BuildPage6() {
  const std::int32_t L = pageLeft, PW = pageWidth;
  ShowPicture(kFirstPagePicture + 4);
  if (nextButton != nullptr) {
    // The button keeps its place and gets a new text and command; SetNewPage undoes this on Back.
    nextButton->Init(nextButton->Rect, qk_wiz_::_Finish, qk_wiz::kCmFinishWizard, true);
    nextButton->InvalidateView();
    finishShown_ = true;
  }
  Add(Paragraph(TRect{L, 10, PW - 10, 50}, kPage6Cancel));
  Add(Paragraph(TRect{L, 60, PW - 10, 60}, kPage6Later));
  Add(Centre(Icon(0, 190, qkw_log_::ArrowIcon()), L, PW));
  auto* application = Icon(0, 170, qkw_log_::ApplicationIcon());
  TRect r = application->Rect;
  // The two icons stand 60 either side of the centre. With L 100, PW 400 and an icon 32 wide, the
  // centre is 300: this one starts at 208 and ends at 240, and the registry icon starts at 360.
  r.x = L + PW / 2 - r.w - 60;
  application->NewRect(r);
  Add(application);
  Add(Icon(L + PW / 2 + 60, 170, qkw_log_::RegistryIcon()));
  Add(Paragraph(TRect{L, 260, PW - 10, 50}, kPage6Finish));
}

}  // namespace qkw_log
