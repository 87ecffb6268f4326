// A driver's configuration from the driver inspector reaching a run: in
// the test host, the network driver of an application is configured from
// its driver page through the real driver inspector, the port of its local
// server is typed over in the inspector's text editor and "Použít" writes the
// parameter file, hands the files to the environment and closes the
// inspector, whose library the environment then unloads; F5 runs the
// application and the network driver serves on the changed port, not on
// the old one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>

#include "dv_note/textview.h"
#include "ide_host.h"
#include "qk/cp1250.h"
#include "qk_di/drivers_editor.h"
#include "qk_di/inspector.h"
#include "qk_main/project_manager.h"
#include "qke_com/com_ide.h"
#include "qke_com/driver_configurator.h"
#include "qke_com/file_services.h"
#include "views/vtab.h"
#include "testkit/port_claim.h"
#include "views/vtest.h"
#include "views/vview.h"
#include "w32/module.h"

using namespace qk::literals;
using namespace qke_com;

namespace driver_inspector_run_tests {

namespace fs = std::filesystem;

constexpr char kInspectorLibrary[] = "qk_pdt.so";
constexpr char kNetworkDriver[] = "qknetdrv.so";
// The inspector's "Použít" and the index of its "Textový editor" tab.
constexpr std::uint32_t kInspectorApply = 1101;
constexpr std::int32_t kTextTabIndex = 1;
// How long the run may take to come up and to serve.
constexpr int kRunWaitMs = 20000;

// Whether something listens on the port of the loopback.
bool Accepts(int port) {
  const w32::SOCKET s = w32::socket(w32::AF_INET, w32::SOCK_STREAM, 0);
  if (s == w32::INVALID_SOCKET) return false;
  w32::sockaddr_in a{};
  a.sin_family = w32::AF_INET;
  a.sin_addr.s_addr = w32::htonl(w32::INADDR_LOOPBACK);
  a.sin_port = w32::htons(std::uint16_t(port));
  const bool connected = w32::connect(s, reinterpret_cast<w32::sockaddr*>(&a), sizeof a) == 0;
  w32::closesocket(s);
  return connected;
}

// The first view of class V under a view, depth first (visible ones only
// when asked).
template <class V>
V* FindView(view::CView* from, bool visibleOnly) {
  if (from == nullptr || (visibleOnly && !from->IsVisible())) return nullptr;
  if (auto* v = dynamic_cast<V*>(from)) return v;
  if (auto* node = dynamic_cast<view::CNodeView*>(from))
    for (view::CView* child : node->Children())
      if (V* found = FindView<V>(child, visibleOnly)) return found;
  return nullptr;
}

std::string ViewText(dv_note::CTextView* text) {
  const char* chars = nullptr;
  qk::DWORD n = 0;
  text->GetTextBlock(chars, n);
  return std::string(chars ? chars : "", chars ? n : 0);
}

// The environment's message list, one line each.
std::string Messages(qke_main::CmainIDE* ide) {
  std::string out;
  for (qk::DWORD i = 0; i < ide->MessageView->LineCount(); ++i) {
    char line[256] = {};
    ide->MessageView->GetLine(255, line, i);
    out += w32::Cp1250ToUtf8(line) + "\n";
  }
  return out;
}

TEST(DriverInspectorRun, APortChangedInTheInspectorIsWhereTheRunningDriverServes) {
  ide_test::CIDEHost host;
  ASSERT_TRUE(host.Start("/I /T")) << host.Error;
  qke_main::CmainIDE* ide = host.IDE;
  host.ScriptMessageBoxes({"ok", "ok", "ok", "ok"});
  for (const char* f : {kInspectorLibrary, kNetworkDriver, "libsheetlib.so"})
    fs::create_symlink(fs::path(QK_RUN_DIR) / f, host.RunDir / f);
  fs::copy_file(ide_test::FixturePath("drivers/network.pdt"), host.RunDir / "qknetdrv.pdt");
  // The driver serves on the loopback, on two claimed ports.
  ::setenv("QK_NETDRV_ADDRESS", "127.0.0.1", 1);
  const int before = int(testkit::ServerPort());
  const int after = int(testkit::ServerPort(unsigned(before)));
  ASSERT_NE(0, before);
  ASSERT_NE(0, after);
  ide_test::WriteFile(host.WorkDir / "net.par", "[options]\r\nmax_exceptions=512\r\n\r\n[local_server]\r\nport=" +
                                                    std::to_string(before) +
                                                    "\r\nclient=ANY\r\nblock=1, 9, REAL, INPUT\r\n");
  ide_test::WriteFile(host.WorkDir / "net.dmf", "begin\r\n  1 - 9 real input\r\nend.\r\n");
  const fs::path app = host.WorkDir / "net.qk";
  ide_test::WriteFile(app, "driver\r\n  net = '" + (host.RunDir / kNetworkDriver).string() +
                               "', 'net.dmf', 'net.par';\r\nend_driver;\r\n\r\nchannel\r\n"
                               "  level : real, 1, net, input;\r\nend_channel;\r\n");
  // The application's relative files are the current folder's. Whatever
  // way the test ends, a run still going is stopped and the folder and the
  // address are given back.
  const fs::path saved = fs::current_path();
  fs::current_path(host.WorkDir);
  struct TRestore {
    fs::path dir;
    qke_main::CmainIDE* ide;
    ~TRestore() {
      if (ide->Running()) {
        vtest::KeyPress(ide, vcore::VK_F5, 0, vcore::kcShift);
        vtest::KeyRelease(ide, vcore::VK_F5, 0, vcore::kcShift);
        ide_test::PumpUntil([&] { return !qk_main::PProjectManager->IsRunning(); }, kRunWaitMs);
      }
      std::error_code ec;
      fs::current_path(dir, ec);
      ::unsetenv("QK_NETDRV_ADDRESS");
    }
  } restore{saved, ide};

  ASSERT_EQ(0u, ide->FileServices->OpenFile(kDialogOpenFlags, ide, nullptr, nullptr, app.c_str()));
  ASSERT_TRUE(ide->ChangeEditorMode(qke_com::pgText, qke_com::pgData));
  auto* inspector = dynamic_cast<qk_di::CDataInspector*>(ide->DataInspector);
  ASSERT_NE(nullptr, inspector);
  const std::string path = std::string("Ovladače\\"_cz) + "net";
  inspector->tree->SetSelPath(qk::DWORD(path.size()), path.c_str());
  inspector->tree->SelectItem(inspector->tree->GetSelectedItem(), true);
  auto* page = dynamic_cast<qk_didrv::CDriverEditor*>(inspector->currentEditor);
  ASSERT_NE(nullptr, page);
  view::CEventHandler::Send(page, vcore::evCommand, qk_didrv::cmConfigureDriver);
  host.Settle();
  CDriverConfiguratorEntry* entry = ide->DriverConfigurator->OpenEntry();
  ASSERT_NE(nullptr, entry);
  ASSERT_NE(nullptr, entry->Window);
  const w32::HMODULE library = entry->Library;
  ASSERT_NE(nullptr, library);

  // The text tab holds the configuration as the inspector writes it; the
  // port is typed over there, by keys.
  auto* tabs = FindView<vtab::CTab>(entry->Window, false);
  ASSERT_NE(nullptr, tabs);
  ASSERT_TRUE(tabs->ActivateTab(kTextTabIndex, false));
  host.Settle();
  auto* text = FindView<dv_note::CTextView>(entry->Window, true);
  ASSERT_NE(nullptr, text);
  const std::regex port(" *port *= *" + std::to_string(before));
  qk::DWORD portLine = 0;
  for (char line[256] = {}; text->GetLine(255, line, portLine); ++portLine)
    if (std::regex_match(line, port)) break;
  ASSERT_TRUE(std::regex_search(ViewText(text), port)) << ViewText(text);
  text->SetLineIndex(portLine, 0);
  text->Select();
  const auto key = [&](std::uint32_t vk, char ch) {
    vtest::KeyPress(entry->Window, vk, std::uint8_t(ch));
    vtest::KeyRelease(entry->Window, vk, std::uint8_t(ch));
  };
  key(vcore::VK_END, 0);
  for (std::size_t i = 0; i < std::to_string(before).size(); ++i) key(vcore::VK_BACK, 0);
  for (char digit : std::to_string(after)) key(std::uint32_t(digit), digit);
  host.Settle();
  ASSERT_TRUE(std::regex_search(ViewText(text), std::regex("port *= *" + std::to_string(after) + "\r\n")))
      << ViewText(text);

  // "Použít": the file written, the inspector closed and its library let go.
  view::CEventHandler::Send(entry->Window, vcore::evCommand, kInspectorApply);
  ASSERT_TRUE(ide_test::RunLoopUntil([&] { return ide->DriverConfigurator->Entries.IsEmpty(); }, kRunWaitMs));
  host.Settle();
  EXPECT_TRUE(w32::FreeLibrary(library) == 0) << "the environment still holds the inspector";
  const std::string written = ide_test::ReadFile(host.WorkDir / "net.par");
  EXPECT_TRUE(std::regex_search(written, std::regex("port *= *" + std::to_string(after)))) << written;

  // F5: the driver of the running application serves on the new port.
  EXPECT_FALSE(Accepts(after));
  vtest::KeyPress(ide, vcore::VK_F5, 0, 0);
  vtest::KeyRelease(ide, vcore::VK_F5, 0, 0);
  host.Settle();
  ASSERT_TRUE(ide_test::PumpUntil([&] { return ide->Running(); }, kRunWaitMs)) << Messages(ide);
  EXPECT_TRUE(ide_test::PumpUntil([&] { return Accepts(after); }, kRunWaitMs)) << after;
  EXPECT_FALSE(Accepts(before)) << before;
  vtest::KeyPress(ide, vcore::VK_F5, 0, vcore::kcShift);
  vtest::KeyRelease(ide, vcore::VK_F5, 0, vcore::kcShift);
  ASSERT_TRUE(ide_test::PumpUntil([&] { return !qk_main::PProjectManager->IsRunning(); }, kRunWaitMs));
  EXPECT_FALSE(ide->Running());
  // The server went with the run.
  EXPECT_TRUE(ide_test::PumpUntil([&] { return !Accepts(after); }, kRunWaitMs));
}

}  // namespace driver_inspector_run_tests
