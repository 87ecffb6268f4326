// The plug-in through the instrument manager: the class the map names is
// listed with its flags and description, made by name (exactly), and the
// exports refuse another interface version, another index and another
// spelling of the name.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "qk_err/messages.h"
#include "qk_serv/instrument_library.h"
#include "../viewer_kit.h"
#include "viewer_host.h"
#include "vi_deview/viewer.h"
#include "w32/codepage.h"
#include "w32/module.h"

namespace vi_deview_test {
namespace {

using qk::DWORD;

using viewer_test_kit::CListedClasses;
using viewer_test_kit::ExportOf;

// Both tests work on the one qk_main::PInstrumentManager, so each takes a handle, makes an
// instrument from it and gives both back before it ends.
class ViewerPlugin : public CPluginSuite {};

TEST_F(ViewerPlugin, TheManagerListsAndMakesTheClassByItsExactName) {
  CListedClasses listed;
  qk_main::PInstrumentManager->DescribeClasses(qk_serv::drPlugins, listed);
  const CListedClasses::TClass* viewer = nullptr;
  // The pointer kept here points into listed.Classes, so it is good only while listed lives; it
  // stays null when no entry has the name, and the assertion then ends the test before it is used.
  for (const auto& c : listed.Classes)
    if (c.Name == "data_viewer") viewer = &c;
  ASSERT_NE(viewer, nullptr);
  EXPECT_EQ(viewer->Flags, 0x1000301u);
  EXPECT_EQ(viewer->Description, "Datový prohlížeč umožňující zobrazování dat ve formě tabulek a grafů");
  EXPECT_TRUE(viewer->Icons) << "the class pictures 1001 and 1000";

  // The number before the name is the index of its last character, not its length: "data_viewer"
  // has 11 characters, at 0 to 10.
  const DWORD handle = qk_main::PInstrumentManager->GetClassHandle(10, "data_viewer");
  DWORD flags = 0;
  qk_vinst::CInstrument* made = qk_main::PInstrumentManager->MakeInstrument(handle, nullptr, flags);
  ASSERT_NE(made, nullptr);
  // v is a second pointer to the same object as made, so only one of them is deleted.
  auto* v = dynamic_cast<vi_deview::CViewer*>(made);
  ASSERT_NE(v, nullptr) << "a data viewer of the plug-in";
  EXPECT_EQ(v->SystemMethods, 0x3F85u);
  EXPECT_EQ(v->SystemEvents, 0xFF807u);
  EXPECT_NE(v->InstrumentOptions & qk_vinst::ioSequencer, 0u) << "option bit 9";
  v->InitInstrument();
  EXPECT_EQ(v->Rect.w, 400);
  EXPECT_EQ(v->Rect.h, 240);
  // Undone in the reverse order of the making: Done, then the delete, and the class handle last.
  made->Done();
  delete made;
  qk_main::PInstrumentManager->DoneInstrument(handle);
}

TEST_F(ViewerPlugin, TheExportsRefuseAnotherVersionIndexOrSpelling) {
  // A class made first, so that the manager holds the library.
  const DWORD handle = qk_main::PInstrumentManager->GetClassHandle(10, "data_viewer");
  DWORD flags = 0;
  qk_vinst::CInstrument* made = qk_main::PInstrumentManager->MakeInstrument(handle, nullptr, flags);
  ASSERT_NE(made, nullptr);
  w32::HMODULE module = PluginModule();
  ASSERT_NE(module, nullptr);
  auto check = ExportOf<qk_serv::TLibCheck>(module, qk_serv::kExportCheck);
  auto name = ExportOf<qk_serv::TLibGetInstrumentName>(module, qk_serv::kExportGetInstrumentName);
  auto make = ExportOf<qk_serv::TLibMakeInstrument>(module, qk_serv::kExportMakeInstrument);
  auto info = ExportOf<qk_serv::TLibGetInstrumentInfo>(module, qk_serv::kExportGetInstrumentInfo);
  auto version = ExportOf<qk_serv::TLibVersion>(module, qk_serv::kExportVersion);
  // All five are checked before the first call, as calling a null function pointer would crash.
  ASSERT_TRUE(check && name && make && info && version);
  EXPECT_NE(w32::GetProcAddress(module, "_INIT_DLL"), nullptr);
  EXPECT_NE(w32::GetProcAddress(module, "_DONE_DLL"), nullptr);
  EXPECT_NE(w32::GetProcAddress(module, qk_serv::kExportGetDLLInfo), nullptr);
  EXPECT_EQ(version(), 0x40000u);

  char error[256] = {};
  // The buffer's last index is passed, 255 for 256 bytes. Version 4 is refused with 0 and a text,
  // version 5 below is accepted with 1.
  EXPECT_EQ(check(sizeof error - 1, error, 0, 0, 0, 4, 0), 0);
  EXPECT_STREQ(error, qk_err_::_Wrong_API_version);
  // The text arrives in code page 1250, so it is converted before it is compared with the UTF-8
  // literal.
  EXPECT_EQ(w32::Cp1250ToUtf8(error), "Nepřípustná verze API");
  EXPECT_EQ(check(sizeof error - 1, error, 0, 0, 0, 5, 0), 1);

  char text[64] = "untouched";
  EXPECT_EQ(name(1, sizeof text - 1, text), 0);
  EXPECT_STREQ(text, "untouched") << "index 1 writes nothing";
  EXPECT_EQ(name(0, sizeof text - 1, text), 1);
  EXPECT_STREQ(text, "data_viewer");

  // The right length with other capitals, then a mere beginning of the name: neither may match.
  EXPECT_EQ(make(10, "Data_Viewer"), nullptr);
  EXPECT_EQ(make(8, "data_vie"), nullptr);
  vgr::TIcon small = nullptr, large = nullptr;
  // Preset to 7, as the description is to a word, so that a write by the refused call would show.
  DWORD classFlags = 7;
  char description[512] = "untouched";
  EXPECT_EQ(info(10, "Data_Viewer", &small, &large, &classFlags, sizeof description - 1, description), 0);
  EXPECT_EQ(classFlags, 7u) << "nothing written for another name";
  EXPECT_STREQ(description, "untouched");
  // The instrument is kept until here because the exports called above live in the library it
  // holds.
  made->Done();
  delete made;
  qk_main::PInstrumentManager->DoneInstrument(handle);
}

}  // namespace
}  // namespace vi_deview_test
