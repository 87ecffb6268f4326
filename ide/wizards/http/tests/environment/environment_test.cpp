// The HTTP wizard as the environment runs it: the plug-in found in the
// run directory with its name, flags and icon, and run by its command's
// mask where the environment has no application to give it.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ide_host.h"
#include "qk/cp1250.h"
#include "qk_wiz/contract.h"
#include "qk_wiz/requests.h"
#include "qk_wiz/wizard.h"
#include "qke_com/com_ide.h"
#include "qke_com/commands.h"
#include "qke_com/wizards.h"
#include "sheetlib/sheetview.h"
#include "views/vcont.h"
#include "views/vtest.h"
#include "w32/module.h"

using namespace qk::literals;

namespace environment_tests {

namespace fs = std::filesystem;

// The mask the wizard's flags bind it to (the environment's command 3047).
constexpr qk::DWORD kBoundMask = 0x40000;
constexpr qk::DWORD kWizardFlags = 0x50008;

class Environment : public ::testing::Test {
 protected:
  void SetUp() override {
    // The plug-in is copied away from the libraries it needs beside it:
    // the ones the environment does not load itself are loaded first.
    sheetlib::Init_();
    host.RunDirFiles = {fs::path(QK_RUN_DIR) / "qkw_http.so",
                        fs::path(QK_RUN_DIR) / "http_test_plugins" / "qkt_http_instr.so"};
    ASSERT_TRUE(host.Start()) << host.Error;
    ide = host.IDE;
  }
  qk_wiz::CWizard* Wizard() {
    for (view::CView* v : ide->Children())
      if (auto* w = dynamic_cast<qk_wiz::CWizard*>(v)) return w;
    return nullptr;
  }
  ide_test::CIDEHost host;
  qke_com::CcomIDE* ide = nullptr;
};

TEST_F(Environment, ThePluginIsListedWithItsNameFlagsAndIcon) {
  const qke_com::CWizardListElem* found = nullptr;
  for (vlist::CListElem* e = ide->Wizards->wizards.first; e != nullptr; e = e->next) {
    auto* w = static_cast<qke_com::CWizardListElem*>(e);
    if (std::strcmp(w->file, "qkw_http.so") == 0) found = w;
  }
  ASSERT_NE(nullptr, found);
  // The environment's menu text: the wizard's name and "...".
  EXPECT_STREQ("Průvodce HTTPD..."_cz, found->menuText);
  EXPECT_EQ(kWizardFlags, found->flags);
  EXPECT_NE(nullptr, found->icon);
}

TEST_F(Environment, WithoutAnApplicationInTheVisualEditorTheRunEndsWithoutAWord) {
  // The text editor: the environment has no current compiler to give.
  ide->SwitchEditor(qke_com::pgText, true);
  testing::internal::CaptureStderr();
  ide->Wizards->RunWizardByFlags(kBoundMask, ide);
  const std::string shown = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::string::npos, shown.find("HTTPD")) << shown;
  EXPECT_EQ(nullptr, Wizard());
  EXPECT_EQ(nullptr, w32::GetModuleHandleA("qkw_http.so"));
}

}  // namespace environment_tests
