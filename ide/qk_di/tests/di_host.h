// The inspectors' test host: the compiled fixture inspector.qk (data,
// code and code binding in full-edit mode, as the environment compiles
// before it shows the data page), an environment window that records the
// calls the inspector makes of it, the inspector in an 800 x 600 window,
// and WrittenBack(): the application's data blocks generated again from
// the compiler, checked by a second compile.
//
// The instruments come from the core's instrument manager with its
// built-in classes (an empty class map), so the compiler, scheduler, data
// elements, sections and drivers are the core's own. Ownership: the host owns the compiler, the window and the
// inspector. Threads: the GUI thread.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "di_module.h"
#include "qk_di/inspector.h"
#include "qke_com/editor_ide.h"
#include "qke_com/icons.h"
#include "views/view.h"
#include "views/vtest.h"
#include "views/vwin.h"

namespace di_host {

inline std::string DataPath(const std::string& name) { return std::string(QK_TEST_DATA_DIR) + "/" + name; }

// The environment window: records every call of the eleven operations
// editors and the inspector make of it, with their arguments (a driver as
// its address), answers BuildCodeRequest and DriverIsConfigurable as a
// test sets them, and lets Enable and Disable reach the registered menus.
class CRecordingIDE : public qke_di::CdiIDE {
 public:
  struct Call {
    std::string name;
    std::uintptr_t a;
    std::uintptr_t b;
    bool operator==(const Call&) const = default;
  };
  std::vector<Call> calls;
  bool buildCodeAnswer = false;
  bool configurableAnswer = false;
  // The calls of one operation.
  std::vector<Call> CallsOf(const std::string& name) const {
    std::vector<Call> out;
    for (const Call& c : calls)
      if (c.name == name) out.push_back(c);
    return out;
  }
  bool CheckEditorChange(DWORD id, DWORD key) override {
    calls.push_back({"CheckEditorChange", id, key});
    return true;
  }
  bool BuildCodeRequest() override {
    calls.push_back({"BuildCodeRequest", 0, 0});
    return buildCodeAnswer;
  }
  void Enable(DWORD id, DWORD key, DWORD command) override {
    calls.push_back({"Enable", id, command});
    qke_di::CdiIDE::Enable(id, key, command);
  }
  void Disable(DWORD id, DWORD key, DWORD command) override {
    calls.push_back({"Disable", id, command});
    qke_di::CdiIDE::Disable(id, key, command);
  }
  void DoLoginUserEditor() override { calls.push_back({"DoLoginUserEditor", 0, 0}); }
  bool DriverIsConfigurable(qk_data::CDriversTreeElem* driver) override {
    calls.push_back({"DriverIsConfigurable", Address(driver), 0});
    return configurableAnswer;
  }
  void ConfigureDriver(qk_data::CDriversTreeElem* driver) override {
    calls.push_back({"ConfigureDriver", Address(driver), 0});
  }
  void DriverModified(qk_data::CDriversTreeElem* driver) override {
    calls.push_back({"DriverModified", Address(driver), 0});
  }
  void DriverWillBeDeleted(qk_data::CDriversTreeElem* driver) override {
    calls.push_back({"DriverWillBeDeleted", Address(driver), 0});
  }
  void OpenDriverDocumentation(qk_data::CDriversTreeElem* driver) override {
    calls.push_back({"OpenDriverDocumentation", Address(driver), 0});
  }
  void SetSaved(DWORD editor, bool saved) override { calls.push_back({"SetSaved", editor, saved ? 1u : 0u}); }

 private:
  static std::uintptr_t Address(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }
};

// The fixture compiled and the inspector in its window, showing it.
class CHost {
 public:
  CHost() : module(DataPath("inspector.qk"), DataPath("instr.ini")) {
    ok = module.Compile(ReadFile(DataPath("inspector.qk")));
    win.Init(vcore::TRect{0, 0, 800, 600}, vwin::wsFrame, "");
    std::int32_t cw = 0, ch = 0;
    win.GetClientSize(cw, ch);
    inspector = new qk_di::CDataInspector;
    inspector->Init({0, 0, cw, ch}, &ide, nullptr, nullptr);
    win.Register(inspector);
    bg.Register(&win);
    if (ok) inspector->RebuildData(&module.compiler);
    ide.calls.clear();
  }
  ~CHost() {
    inspector->Done();
    delete inspector;
    win.Done();
  }
  // The data blocks written from the compiler, compiled by a second
  // compiler and written again: both texts must be equal.
  std::string WrittenBack() {
    const std::string first = module.Generate();
    if (const char* keep = std::getenv("QK_DI_KEEP_WRITTEN")) std::ofstream(keep, std::ios::binary) << first;
    CModule again(DataPath("inspector.qk"), DataPath("instr.ini"));
    const bool compiled = again.Compile(first);
    std::string messages;
    for (const std::string& m : again.Messages()) messages += m + "\n";
    EXPECT_TRUE(compiled) << messages;
    EXPECT_EQ(first, again.Generate());
    return first;
  }
  // The item of a selection path, null when the path names none exactly.
  qk_dicom::CDITreeViewerItem* ItemOf(const std::string& path) {
    qk_dicom::CDITreeViewer* t = inspector->tree;
    vcont::CTreeViewerTreeElem* keep = t->GetSelectedItem();
    t->SetSelPath(DWORD(path.size()), path.c_str());
    char got[qk_di::kTreePathHigh + 1];
    t->GetSelPath(qk_di::kTreePathHigh, got);
    auto* item = static_cast<qk_dicom::CDITreeViewerItem*>(t->GetSelectedItem());
    t->SelectItem(keep);
    return path == got ? item : nullptr;
  }
  // A point of an item's label in the window (frame coordinates).
  void PointOf(qk_dicom::CDITreeViewerItem* item, std::int32_t& x, std::int32_t& y) {
    vcore::TRect r;
    inspector->tree->SelectItem(inspector->tree->GetSelectedItem());
    inspector->tree->GetItemRect(item, vcont::CTreeViewerPane::erLabel, r);
    x = r.x + 6;
    y = r.y + r.h / 2;
    inspector->tree->ConvertToAbs(x, y);
    x -= win.Rect.x;
    y -= win.Rect.y;
  }
  // Drags one item onto another (with modifiers: Ctrl copies).
  void Drag(qk_dicom::CDITreeViewerItem* from, qk_dicom::CDITreeViewerItem* to, std::uint32_t modifiers = 0,
            QImage* during = nullptr) {
    std::int32_t fx = 0, fy = 0, tx = 0, ty = 0;
    PointOf(from, fx, fy);
    PointOf(to, tx, ty);
    vtest::MousePress(&win, fx, fy, vcore::mbLeft, modifiers);
    vtest::MouseMove(&win, fx, fy + 6, vcore::mbLeft, modifiers);
    vtest::MouseMove(&win, tx, ty, vcore::mbLeft, modifiers);
    if (during != nullptr) *during = vtest::WindowImage(&win);
    vtest::MouseRelease(&win, tx, ty, vcore::mbLeft, modifiers);
  }

  CModule module;
  bool ok = false;
  CRecordingIDE ide;
  view::CBackground bg;
  vwin::CWindow win;
  qk_di::CDataInspector* inspector = nullptr;
};

}  // namespace di_host
