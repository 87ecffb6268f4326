// The plug-in through the instrument manager: the class is listed with its
// flags and description, made by name, placed at its edit-time size, and
// the exports refuse another interface version, another index and another
// spelling of the name; the family dialogs' icons are the library's own,
// and its entry loads its outline's item icons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qk_err/messages.h"
#include "qk_serv/instrument_library.h"
#include "vi_alarmview/frame.h"
#include "vi_deview_/icons.h"
#include "views/vtool.h"
#include "viewer_host.h"
#include "w32/codepage.h"
#include "w32/module.h"

namespace vi_alarmview_test {
namespace {

class CAlarmListedClasses : public qk_serv::IClassEnumerator {
 public:
  // One listed class. The texts are copied into strings, so a record does not depend on the
  // manager's buffers after the call.
  struct TClass {
    std::string Name;
    DWORD Flags;
    std::string Description;
    bool Icons;
  };
  std::vector<TClass> Classes;
  void Class(DWORD, DWORD, const char* name, vgr::TIcon smallIcon, vgr::TIcon icon, DWORD classFlags, DWORD,
             const char* description, DWORD, const char*, vgr::TIcon, vgr::TIcon) override {
    // The description comes in code page 1250 and is converted to UTF-8, so that it can be
    // compared with the literals in this source. Icons is true only if both the small and the
    // large picture are there.
    Classes.push_back({name, classFlags, w32::Cp1250ToUtf8(description), smallIcon != nullptr && icon != nullptr});
  }
};

// Returns null for a name the module does not export. Nothing checks that TFunction fits the
// export, so the type named by the caller has to agree with the library's declaration.
template <class TFunction>
TFunction AlarmExport(w32::HMODULE module, const char* name) {
  return reinterpret_cast<TFunction>(reinterpret_cast<void*>(w32::GetProcAddress(module, name)));
}

class AlarmPlugin : public CAlarmPluginSuite {};

TEST_F(AlarmPlugin, TheManagerListsTheClassAndMakesItByName) {
  CAlarmListedClasses listed;
  // The manager calls Class on the enumerator for the classes it lists; the search below then
  // picks the viewer by its exact name.
  qk_main::PInstrumentManager->DescribeClasses(qk_serv::drPlugins, listed);
  const CAlarmListedClasses::TClass* viewer = nullptr;
  for (const auto& c : listed.Classes)
    if (c.Name == "alarm_viewer") viewer = &c;
  ASSERT_NE(viewer, nullptr);
  EXPECT_EQ(viewer->Flags, 0x01000201u);
  EXPECT_EQ(viewer->Description, "Přístroj pro prohlížení a potvrzování alarmů");
  EXPECT_TRUE(viewer->Icons) << "the class pictures 1001 and 1000";

  // The 11 is the index of the last character of the twelve-character name, not its length.
  const DWORD handle = qk_main::PInstrumentManager->GetClassHandle(11, "alarm_viewer");
  DWORD flags = 0;
  qk_vinst::CInstrument* made = qk_main::PInstrumentManager->MakeInstrument(handle, nullptr, flags);
  ASSERT_NE(made, nullptr);
  // The cast gives a second pointer to the same object for looking at the viewer's fields; the
  // object is ended and deleted once, through made.
  auto* v = dynamic_cast<vi_alarmview::CAlarmViewer*>(made);
  ASSERT_NE(v, nullptr) << "an alarm viewer of the plug-in";
  EXPECT_EQ(v->SystemMethods, 0x00001E85u);
  EXPECT_EQ(v->SystemEvents, 0x000FF807u);
  EXPECT_NE(v->InstrumentOptions & (1u << 7), 0u);
  EXPECT_EQ(v->GroupChangedId, vi_alarmview::kNoProcedure);
  ASSERT_NE(v->PGContext, nullptr);
  EXPECT_EQ(v->PGContext->PaperColor, 0xBFBFBFu);
  EXPECT_TRUE(v->NeedsTiming());
  BYTE out = 0;
  EXPECT_FALSE(v->GetInstrumentInfo(0, 0, 0, out));

  // The edit-time placement: 320 x 200 with the default panes.
  v->InitInstrument();
  EXPECT_EQ(v->Rect.w, 320);
  EXPECT_EQ(v->Rect.h, 200);
  ASSERT_NE(v->ToolBar, nullptr) << "the default tool content";
  ASSERT_NE(v->MainSplitter, nullptr);
  // The splitter starts exactly where the tool bar ends, so the two neither overlap nor leave a
  // gap, whatever height the bar takes.
  EXPECT_EQ(v->MainSplitter->Rect.y, v->ToolBar->Rect.h) << "the tables below the tool bar";
  EXPECT_FALSE(v->MainSplitter->SecondShown) << "no history in the default content";
  ASSERT_NE(v->UpperFrame, nullptr);
  EXPECT_EQ(v->UpperFrame->Rect.h, v->MainSplitter->Rect.h - 4) << "the current table alone fills the splitter";
  // The object is ended and deleted before the class handle is given back, because its code lives
  // in the library that the handle stands for.
  made->Done();
  delete made;
  qk_main::PInstrumentManager->DoneInstrument(handle);
}

TEST_F(AlarmPlugin, TheExportsRefuseAnotherVersionIndexOrSpellingAndTheEntryLoadedTheOutlineIcons) {
  // A class made first, so that the manager holds the library.
  const DWORD handle = qk_main::PInstrumentManager->GetClassHandle(11, "alarm_viewer");
  DWORD flags = 0;
  qk_vinst::CInstrument* made = qk_main::PInstrumentManager->MakeInstrument(handle, nullptr, flags);
  ASSERT_NE(made, nullptr);
  w32::HMODULE module = PluginModule();
  ASSERT_NE(module, nullptr);
  auto check = AlarmExport<qk_serv::TLibCheck>(module, qk_serv::kExportCheck);
  auto name = AlarmExport<qk_serv::TLibGetInstrumentName>(module, qk_serv::kExportGetInstrumentName);
  auto make = AlarmExport<qk_serv::TLibMakeInstrument>(module, qk_serv::kExportMakeInstrument);
  auto info = AlarmExport<qk_serv::TLibGetInstrumentInfo>(module, qk_serv::kExportGetInstrumentInfo);
  auto version = AlarmExport<qk_serv::TLibVersion>(module, qk_serv::kExportVersion);
  auto dllInfo = AlarmExport<qk_serv::TLibGetDLLInfo>(module, qk_serv::kExportGetDLLInfo);
  ASSERT_TRUE(check && name && make && info && version && dllInfo);
  EXPECT_NE(w32::GetProcAddress(module, "_INIT_DLL"), nullptr);
  EXPECT_NE(w32::GetProcAddress(module, "_DONE_DLL"), nullptr);
  // The entry loaded the item icons of the library's own outline widget
  // (OutlineItemIcon(int, bool)), which its element trees show.
  using TItemIcon = vgr::TIcon (*)(qk::INT, bool);
  // The export is found by its C++ mangled name, which encodes the 15 letters of OutlineItemIcon
  // and the parameters int and bool. Changing the name or the parameters changes this string, and
  // the lookup then returns null.
  const auto outlineIcon = w32::ProcAs<TItemIcon>(w32::GetProcAddress(module, "_Z15OutlineItemIconib"));
  ASSERT_NE(outlineIcon, nullptr);
  for (qk::INT which : {0, 1})
    for (bool grey : {false, true}) EXPECT_NE(outlineIcon(which, grey), nullptr) << which << " " << grey;
  EXPECT_EQ(version(), 0x40000u);

  char error[256] = {};
  // The two calls differ in one argument: 4 is refused with the message, 5 is accepted. The size
  // passed on leaves the last byte of the zeroed buffer as terminator.
  EXPECT_EQ(check(sizeof error - 1, error, 0, 0, 0, 4, 0), 0);
  EXPECT_EQ(w32::Cp1250ToUtf8(error), "Nepřípustná verze API");
  EXPECT_EQ(check(sizeof error - 1, error, 0, 0, 0, 5, 0), 1);

  // The buffer, like classFlags and description below, starts with a recognisable value, so a
  // refused call that still wrote something would show.
  char text[64] = "untouched";
  EXPECT_EQ(name(1, sizeof text - 1, text), 0);
  EXPECT_STREQ(text, "untouched") << "index 1 writes nothing";
  EXPECT_EQ(name(0, sizeof text - 1, text), 1);
  EXPECT_STREQ(text, "alarm_viewer");

  vgr::TIcon small = nullptr, large = nullptr;
  DWORD classFlags = 7;
  char description[512] = "untouched";
  EXPECT_EQ(info(12, "alarm_viewer ", &small, &large, &classFlags, sizeof description - 1, description), 0)
      << "a trailing blank is another name";
  // A name that is one letter short is refused as well, so neither a longer nor a shorter spelling
  // matches.
  EXPECT_EQ(info(10, "alarm_viewe", &small, &large, &classFlags, sizeof description - 1, description), 0);
  EXPECT_EQ(classFlags, 7u) << "nothing written for another name";
  EXPECT_EQ(info(11, "alarm_viewer", &small, &large, &classFlags, sizeof description - 1, description), 1);
  EXPECT_EQ(classFlags, 0x01000201u);

  BYTE flag = 9;
  // The earlier successful call was given these same variables, so they are cleared; otherwise an
  // old icon could satisfy the check on small.
  small = large = nullptr;
  dllInfo(sizeof text - 1, text, &small, &large, &flag);
  EXPECT_EQ(w32::Cp1250ToUtf8(text), "Prohlížeč alarmů");
  EXPECT_EQ(flag, 0);
  EXPECT_NE(small, nullptr);

  // The one class is made whatever the name says.
  qk_vinst::CInstrument* other = make(7, "anything");
  ASSERT_NE(other, nullptr);
  other->Done();
  delete other;
  // The first instrument is kept until here, since the function pointers used above are valid only
  // while the library stays loaded.
  made->Done();
  delete made;
  qk_main::PInstrumentManager->DoneInstrument(handle);
}

TEST(AlarmFamilyIcons, OnlyTheSharedDialogsIconsAreLoaded) {
  // The test program holds the library's resource table.
  vi_deview_::SetIconModule(nullptr);
  // The module is chosen before loading, as the pictures are taken from it; null stands for the
  // running program itself.
  vi_deview_::LoadDialogIcons();
  for (DWORD id : vi_deview_::kDialogIcons) {
    EXPECT_NE(vi_deview_::ToolIcon(id), nullptr) << id;
    EXPECT_NE(vi_deview_::GreyToolIcon(id), nullptr) << id;
  }
  EXPECT_EQ(vi_deview_::ToolIcon(1002), nullptr) << "the data viewer's tool pictures are not in this library";
  vi_deview_::FreeIcons();
  // After freeing, a lookup gives null and not a handle that has already been released.
  EXPECT_EQ(vi_deview_::ToolIcon(1035), nullptr);
}

}  // namespace
}  // namespace vi_alarmview_test
