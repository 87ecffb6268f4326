// The plug-in through the instrument manager: the class the map names is
// listed with its flags, description and pictures, made by its exact name
// (and only by it), and the exports refuse another interface version,
// another index and another name.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "qk_err/messages.h"
#include "qk_serv/instrument_library.h"
#include "vi_deview3d/viewer.h"
#include "viewer_host.h"
#include "w32/codepage.h"
#include "w32/module.h"

namespace vi_deview3d_test {
namespace {

using qk::DWORD;

using viewer_test_kit::CListedClasses;
using viewer_test_kit::ExportOf;

// Adds nothing to CPluginSuite; it only gives these tests their own suite name. Both tests take
// the class from the manager and hand back the instrument and its handle themselves.
class ViewerPlugin : public CPluginSuite {};

TEST_F(ViewerPlugin, TheManagerListsAndMakesTheClass) {
  CListedClasses listed;
  qk_main::PInstrumentManager->DescribeClasses(qk_serv::drPlugins, listed);
  // Points into listed.Classes, so it is usable only while that list lives unchanged; null after
  // the loop means the name was not listed.
  const CListedClasses::TClass* viewer = nullptr;
  for (const auto& c : listed.Classes)
    if (c.Name == "gl_data_viewer") viewer = &c;
  ASSERT_NE(viewer, nullptr);
  EXPECT_EQ(viewer->Flags, 0x02020101u);
  EXPECT_EQ(viewer->Description, "Datový prohlížeč umožňující zobrazování dat ve formě 3D grafů");
  EXPECT_TRUE(viewer->Icons) << "the class pictures 1001 and 1000";

  // Names go in with the index of their last character, not their length: "gl_data_viewer" has 14
  // characters, hence 13.
  const DWORD handle = qk_main::PInstrumentManager->GetClassHandle(13, "gl_data_viewer");
  DWORD flags = 0;
  qk_vinst::CInstrument* made = qk_main::PInstrumentManager->MakeInstrument(handle, nullptr, flags);
  ASSERT_NE(made, nullptr);
  // The cast proves which type was made; the base pointer is kept for Done and delete.
  auto* v = dynamic_cast<vi_deview3d::CViewer*>(made);
  ASSERT_NE(v, nullptr) << "a 3D data viewer of the plug-in";
  EXPECT_EQ(v->SystemMethods, 0x3B8Du);
  EXPECT_EQ(v->SystemEvents, 0x000FF807u);
  EXPECT_TRUE(v->Has3DState(qk_3d::s3SolvesMouseClicks));
  EXPECT_EQ(v->chart.ToolContent, 0x7F7u) << "the 3D form record's default";
  EXPECT_EQ(v->chart.Options.BackgroundColor, 0xFFFFFFu);
  // Released in the reverse of the making: the instrument is ended and deleted first, the class
  // handle given back last.
  made->Done();
  delete made;
  qk_main::PInstrumentManager->DoneInstrument(handle);
}

TEST_F(ViewerPlugin, TheExportsRefuseAnotherVersionIndexOrName) {
  const DWORD handle = qk_main::PInstrumentManager->GetClassHandle(13, "gl_data_viewer");
  DWORD flags = 0;
  // Held until the last lines, so the exports below are called while an instrument of the class
  // exists.
  qk_vinst::CInstrument* made = qk_main::PInstrumentManager->MakeInstrument(handle, nullptr, flags);
  ASSERT_NE(made, nullptr);
  w32::HMODULE module = PluginModule();
  ASSERT_NE(module, nullptr);
  auto check = ExportOf<qk_serv::TLibCheck>(module, qk_serv::kExportCheck);
  auto name = ExportOf<qk_serv::TLibGetInstrumentName>(module, qk_serv::kExportGetInstrumentName);
  auto make = ExportOf<qk_serv::TLibMakeInstrument>(module, qk_serv::kExportMakeInstrument);
  auto info = ExportOf<qk_serv::TLibGetInstrumentInfo>(module, qk_serv::kExportGetInstrumentInfo);
  auto version = ExportOf<qk_serv::TLibVersion>(module, qk_serv::kExportVersion);
  auto dll = ExportOf<qk_serv::TLibGetDLLInfo>(module, qk_serv::kExportGetDLLInfo);
  // One missing export ends the test here, before a null pointer could be called.
  ASSERT_TRUE(check && name && make && info && version && dll);
  EXPECT_NE(w32::GetProcAddress(module, "_INIT_DLL"), nullptr);
  EXPECT_NE(w32::GetProcAddress(module, "_DONE_DLL"), nullptr);
  auto palette = ExportOf<qk_serv::TLibMakeInstrumentPalette>(module, qk_serv::kExportMakeInstrumentPalette);
  ASSERT_NE(palette, nullptr);
  // The name is the right one, so the null answer does not come from a name mismatch.
  EXPECT_EQ(palette(13, "gl_data_viewer", 0, 0, 100, 100), nullptr) << "the library has no palette";
  EXPECT_EQ(version(), 0x40000u);

  char error[256] = {};
  // The size passed is 255 for 256 bytes, which keeps the final zero of the initialiser out of the
  // callee's range.
  EXPECT_EQ(check(sizeof error - 1, error, 0, 0, 0, 4, 0), 0) << "the fourth word is the interface";
  EXPECT_STREQ(error, qk_err_::_Wrong_API_version);
  // The other words change from 0 to 9 as well, yet the answer follows the 5.
  EXPECT_EQ(check(sizeof error - 1, error, 9, 9, 9, 5, 9), 1);

  char text[64] = "untouched";
  EXPECT_EQ(name(1, sizeof text - 1, text), 0);
  EXPECT_STREQ(text, "untouched") << "index 1 writes nothing";
  EXPECT_EQ(name(0, sizeof text - 1, text), 1);
  EXPECT_STREQ(text, "gl_data_viewer");

  // A tail of the real name, 11 characters and so 10, which a partial comparison might accept.
  EXPECT_EQ(make(10, "data_viewer"), nullptr) << "another class name makes nothing";
  // Same length, only the case differs.
  EXPECT_EQ(make(13, "GL_DATA_VIEWER"), nullptr);
  vgr::TIcon small = nullptr, large = nullptr;
  DWORD classFlags = 7;
  char description[512] = "untouched";
  EXPECT_EQ(info(13, "GL_DATA_VIEWER", &small, &large, &classFlags, sizeof description - 1, description), 0);
  EXPECT_EQ(classFlags, 7u) << "nothing written for another name";
  EXPECT_STREQ(description, "untouched");

  // Starts at 9 so that the 0 expected below must have been written by the call.
  qk::BYTE flag = 9;
  dll(sizeof description - 1, description, &small, &large, &flag);
  // The export fills the buffer with code page 1250 bytes, so they are converted before being
  // compared with the UTF-8 literal.
  EXPECT_EQ(w32::Cp1250ToUtf8(description), "3D prohlížeč datových elementů");
  EXPECT_EQ(flag, 0);
  EXPECT_TRUE(small != nullptr && large != nullptr);
  made->Done();
  delete made;
  qk_main::PInstrumentManager->DoneInstrument(handle);
}

}  // namespace
}  // namespace vi_deview3d_test
