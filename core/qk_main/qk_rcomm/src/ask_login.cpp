// The client's login window for a remote server.
#include "qk_rcomm/ask_login.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "ipclink/netstatus.h"
#include "qk/cp1250.h"
#include "qk_main/core.h"
#include "qk_serv/user_data.h"
#include "utilkit/rect.h"
#include "qk_main/log.h"
#include "views/vdlg.h"
#include "views/view.h"
#include "views/vmsg.h"
#include "w32/codepage.h"

namespace qk_rcomm {

namespace {

// Asks for the name and password that a remote server wants and writes them into the caller's
// buffers. AskLogin picks the source: the dialog script in a headless run, unless
// ShowLoginWindowHeadless turned the window on, and otherwise a modal CLoginWindow. Init builds
// that window, and the command that ends the modal run decides the result: the login command gives
// status 0, anything else stAuthorizationRefused. The two edit boxes carry the answer, so they are
// read and emptied before the window is ended.
constexpr std::uint32_t kAskLoginOptions = 2819;
constexpr std::int32_t kAskUnit = 10;
constexpr std::int32_t kAskButtonWidth = 80;
constexpr std::uint32_t kAskLoginCommand = 4;

// The questions of the login in the dialog script of a headless run, and
// the log line of a login nobody could answer.
std::atomic<bool> g_windowHeadless{false};

const char* const kLoginNameQuestion = "Přihlášení QuorvikLab - Jméno:"_cz;
const char* const kLoginPasswordQuestion = "Přihlášení QuorvikLab - Heslo:"_cz;
const char* const kLoginCancelledHeadless = "Přihlášení k serveru bez displeje zrušeno (bez odpovědi skriptu dialogů): "_cz;

}  // namespace

CLoginWindow::~CLoginWindow() { Done(); }

void CLoginWindow::Init(const char16_t* serverName, const char* address) {
  std::u16string wide;
  // Stops at a zero unit or after kServerTextHigh units, so a name without a terminator is not
  // read past that limit; a null name gives an empty text.
  for (DWORD i = 0; serverName != nullptr && i < kServerTextHigh && serverName[i] != 0; ++i) wide += serverName[i];
  qk_serv::AssignUserText(kServerTextHigh, ServerName, w32::Utf16ToCp1250(wide).c_str());
  qk_serv::AssignUserText(kServerTextHigh, ServerAddress, address != nullptr ? address : "");

  std::int32_t u = kAskUnit, uy = kAskUnit;
  utilkit::ScaleToDisplay(u, uy);
  const std::int32_t line = 2 * uy, groupW = 28 * u, labelW = 7 * u, fieldW = groupW - labelW - 3 * u;
  const std::int32_t width = groupW + 3 * u + kAskButtonWidth, height = 16 * uy + 3 * uy;
  vwin::CWindow::Init(vcore::TRect{vcore::ScreenWidth / 2 - width / 2, vcore::ScreenDepth / 2 - height / 2, width, height},
                      kAskLoginOptions, "Přihlášení QuorvikLab"_cz);

  // The group frames stand behind the texts and fields: added last.
  std::vector<std::pair<std::int32_t, const char*>> groups;
  // Only notes the frame's position and title; the loop at the end of Init creates the frames.
  auto group = [&](std::int32_t y, const char* title) { groups.emplace_back(y, title); };
  auto label = [&](std::int32_t y, const char* text) {
    auto* t = new vcont::CStaticText;
    t->Init(vcore::TRect{2 * u, y, labelW, line - 2}, text);
    Views.Add(this, t);
  };
  group(uy, "Server");
  label(uy + line, "Jméno:"_cz);
  label(uy + 2 * line, "Adresa:"_cz);
  auto* name = new vcont::CStaticText;
  name->Init(vcore::TRect{2 * u + labelW, uy + line, fieldW, line - 2}, ServerName);
  Views.Add(this, name);
  auto* where = new vcont::CStaticText;
  where->Init(vcore::TRect{2 * u + labelW, uy + 2 * line, fieldW, line - 2}, ServerAddress);
  Views.Add(this, where);

  // The first frame covers uy to uy + 3 * line, and one more unit separates the two: with units of
  // 10 it spans 10 to 70 and this one starts at 80.
  const std::int32_t userY = 2 * uy + 3 * line;
  group(userY, "Uživatel"_cz);
  label(userY + line, "Jméno:"_cz);
  label(userY + 2 * line, "Heslo:"_cz);
  NameBox = new vcont::CEditBox;
  NameBox->Init(vcore::TRect{2 * u + labelW, userY + line, fieldW, line - 2}, kLoginTextHigh, "");
  Views.Add(this, NameBox);
  PasswordBox = new qk_serv::CMaskedEditBox;
  PasswordBox->Init(vcore::TRect{2 * u + labelW, userY + 2 * line, fieldW, line - 2}, kLoginTextHigh, "");
  Views.Add(this, PasswordBox);

  auto* ok = new vcont::CButton;
  // The button's command is the value AskLogin compares the modal result with, so the two must
  // stay the same constant.
  ok->Init(vcore::TRect{groupW + 2 * u, uy, kAskButtonWidth, line + 3}, "Přihlásit se"_cz, kAskLoginCommand, true);
  Views.Add(this, ok);
  auto* cancel = new vcont::CButton;
  cancel->Init(vcore::TRect{groupW + 2 * u, 2 * uy + line + 3, kAskButtonWidth, line + 3}, vmsg_::_Cancel,
               vcore::cmCancel);
  Views.Add(this, cancel);
  for (const auto& [y, title] : groups) {
    auto* g = new vcont::CButtonGroup;
    g->Init(vcore::TRect{u, y, groupW, 3 * line}, title);
    Views.Add(this, g);
  }
  NameBox->Select();
}

// Runs twice for a window of AskLogin, once by the explicit call and once from the destructor;
// ended_ makes the second call do nothing.
void CLoginWindow::Done() {
  if (ended_) return;
  ended_ = true;
  vwin::CWindow::Done();
  Views.Clear();
}

// Closing the window counts as cancelling: the close command ends the modal run with cmCancel,
// which AskLogin reports as a refusal. The event is stopped and not passed on to the base class.
void CLoginWindow::ReceiveEvent(vcore::TEvent* event) {
  if (event != nullptr && (event->Kind & vcore::evAnyCommand) != 0 && event->Code == vcore::cmClose) {
    StopEvent(event);
    EndModal(vcore::cmCancel);
    return;
  }
  vwin::CWindow::ReceiveEvent(event);
}

std::uint32_t CLoginWindow::Exec() { return vwin::CWindow::Exec(); }

void ShowLoginWindowHeadless(bool show) { g_windowHeadless = show; }

// Returns 0 with both texts filled in, or stAuthorizationRefused with both left empty. Either
// buffer may be null and is then skipped; one that is given needs room for at least the
// terminator, which is written before anything is asked.
DWORD AskLogin(const char16_t* serverName, const char* address, DWORD nameHigh, char* name, DWORD passwordHigh,
               char* password) {
  if (name != nullptr) name[0] = 0;
  if (password != nullptr) password[0] = 0;
  if (view::IsHeadless() && !g_windowHeadless.load()) {
    // Nobody can type into a dialog: the name and the password come from
    // the dialog script, and without them the login is cancelled at once.
    std::string n, p;
    // The password is looked up only after the name was answered and is not the cancel answer. A
    // missing answer and a cancel answer to either question end the same way, as a refused login.
    const bool answered = vdlg::ScriptedAnswer(kLoginNameQuestion, n) && n != vdlg::kCancelAnswer &&
                          vdlg::ScriptedSecret(kLoginPasswordQuestion, p) && p != vdlg::kCancelAnswer;
    DWORD status = vnet::stAuthorizationRefused;
    if (answered) {
      // Two limits apply: the text is cut to kLoginTextHigh, as the window's edit boxes are set up
      // with, and then assigned under the caller's own limit.
      if (name != nullptr) qk_serv::AssignUserText(nameHigh, name, n.substr(0, kLoginTextHigh).c_str());
      if (password != nullptr) qk_serv::AssignUserText(passwordHigh, password, p.substr(0, kLoginTextHigh).c_str());
      status = 0;
    } else {
      const std::string line = std::string(kLoginCancelledHeadless) + (address != nullptr ? address : "");
      qk_main::AddLogError(1, static_cast<DWORD>(line.size()), line.c_str());
    }
    std::fill(p.begin(), p.end(), '\0');
    return status;
  }
  CLoginWindow window;
  window.Init(serverName, address);
  // Without a background view to run the window in, the window runs its own modal loop; both ways
  // yield the ending command.
  const std::uint32_t result =
      qk_main::PBackground != nullptr ? qk_main::PBackground->RunModal(&window, view::rmAsIs) : window.Exec();
  DWORD status = vnet::stAuthorizationRefused;
  if (result == kAskLoginCommand) {
    const std::string n = window.NameBox->Text().substr(0, kLoginTextHigh);
    std::string p = window.PasswordBox->Text().substr(0, kLoginTextHigh);
    if (name != nullptr) qk_serv::AssignUserText(nameHigh, name, n.c_str());
    if (password != nullptr) qk_serv::AssignUserText(passwordHigh, password, p.c_str());
    std::fill(p.begin(), p.end(), '\0');
    status = 0;
  }
  // Must come before Done, which clears the view list the box belongs to. It runs after a cancel
  // too, since something may have been typed by then.
  window.PasswordBox->SetText("");
  window.Done();
  return status;
}

}  // namespace qk_rcomm
