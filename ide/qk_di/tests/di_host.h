// The inspectors' test host, on the editors' test host of the core
// (qk_edit_host): the core started once for the test program as the
// development environment starts it, with CRecordingIDE, an environment
// window of the editors' interface (qke_di::CdiIDE) as its environment;
// for each test the fixture inspector.qk compiled as the environment
// compiles before it shows the data page (data in full-edit mode, code and
// code binding, with the real instrument and driver managers), and the
// inspector in an 800 x 600 window handed that compiler.
//
// CRecordingIDE registers the fixed editors 1, 2, 3, 5, 6 and 7 as the
// environment does when its window is made, records every call of the
// eleven operations with their arguments (a driver as its address),
// answers BuildCodeRequest and DriverIsConfigurable as a test sets them,
// lets Enable and Disable reach the registered menus, and loads imported
// modules from their files.
//
// WrittenBack(): the module generated from the compiler with the landed
// source generation, compiled by a second compiler and generated again;
// both texts must be equal, so that a test finds every edit in the
// application's own source.
//
// Ownership: the process's host and environment live from the first test
// to the end of the program (a gtest environment ends them); a CHost owns
// its window and inspector, the compile is the process host's. Threads:
// the GUI thread.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "edit_host.h"
#include "qk_comp/compiler.h"
#include "qk_di/inspector.h"
#include "qke_com/editor_ide.h"
#include "qke_com/icons.h"
#include "views/view.h"
#include "views/vmenu.h"
#include "views/vtest.h"
#include "views/vwin.h"
#include "w32/codepage.h"

namespace di_host {

using qk::DWORD;

inline std::string DataPath(const std::string& name) { return std::string(QK_TEST_DATA_DIR) + "/" + name; }

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The fixed editors the environment registers when its window is made:
// the text, data and visual pages, the main window and the window's two
// tool-box entries.
inline constexpr DWORD kFixedEditors[] = {1, 2, 3, 5, 6, 7};
// Those that come with a menu bar of their own (the main menu, the
// visual page's Arrange menu).
inline bool FixedEditorHasMenu(DWORD id) { return id == 3 || id == 5; }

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

  CRecordingIDE() {
    Hide();
    for (DWORD id : kFixedEditors) {
      view::CMenuBar* menu = FixedEditorHasMenu(id) ? new view::CMenuBar : nullptr;
      RegisterEditor(id, 0, menu, nullptr, nullptr);
    }
  }
  // The calls of one operation.
  std::vector<Call> CallsOf(const std::string& name) const {
    std::vector<Call> out;
    for (const Call& c : calls)
      if (c.name == name) out.push_back(c);
    return out;
  }
  DWORD LoadModule(qk_main::CProjectElement*, qk_main::CProjectElement* module,
                   qk_expr::CSourceTextBuffer*& buffer) override {
    return loader_->LoadModule(nullptr, module, buffer);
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
  // The editors' environment of the host loads module files; its loader
  // is kept there (its file list is a type of the host's own).
  struct TLoaderEnd {
    void operator()(qk_edit_host::CEditorsIDE* e) const {
      e->Done();
      delete e;
    }
  };
  std::unique_ptr<qk_edit_host::CEditorsIDE, TLoaderEnd> loader_{new qk_edit_host::CEditorsIDE};
};

// The core started once for the program, with the recording environment.
class CProcessHost : public ::testing::Environment {
 public:
  void SetUp() override {
    ide = new CRecordingIDE;
    host = new qk_edit_host::CEditHost(ide, qk_edit_host::EditorsSetup());
    started = host->Start();
  }
  void TearDown() override {
    delete host;
    host = nullptr;
    ide->Done();
    delete ide;
    ide = nullptr;
  }
  static inline CRecordingIDE* ide = nullptr;
  static inline qk_edit_host::CEditHost* host = nullptr;
  static inline bool started = false;
};
inline ::testing::Environment* const kProcessHost = ::testing::AddGlobalTestEnvironment(new CProcessHost);

// The fixture compiled anew and the inspector in its window, showing it.
class CHost {
 public:
  // fixture: the application compiled (inspector.qk by default).
  explicit CHost(const std::string& fixture = DataPath("inspector.qk"))
      : ide(*CProcessHost::ide), edit(*CProcessHost::host) {
    ok = CProcessHost::started && edit.Compile(fixture);
    compiler = edit.Compiler();
    // The environment lets the compilers it edits with describe every
    // attribute an element of a kind can have.
    if (compiler != nullptr) compiler->Flags |= qk_expr::efDescriptions;
    win.Init(vcore::TRect{0, 0, 800, 600}, vwin::wsFrame, "");
    std::int32_t cw = 0, ch = 0;
    win.GetClientSize(cw, ch);
    inspector = static_cast<qk_di::CDataInspector*>(qk_di::MakeDataInspector({0, 0, cw, ch}, &ide, nullptr, nullptr));
    win.Register(inspector);
    edit.Background().Register(&win);
    if (ok) inspector->RebuildData(compiler);
    ide.calls.clear();
  }
  ~CHost() {
    inspector->Done();
    delete inspector;
    win.Done();
  }
  CHost(const CHost&) = delete;
  CHost& operator=(const CHost&) = delete;

  // The compile's messages (UTF-8), or why the host did not start.
  std::string Messages() const {
    std::string all = CProcessHost::started ? "" : "the core did not start: " + edit.Error + "\n";
    for (const qk_edit_host::TMessage& m : edit.Messages) all += (m.Error ? "error: " : "warning: ") + m.Text + "\n";
    return all + edit.Error;
  }
  // The module written from the compiler, compiled by a second compiler
  // and written again: both texts must be equal.
  std::string WrittenBack() {
    std::string first, second;
    std::vector<qk_edit_host::TMessage> messages;
    const bool written = edit.WrittenBack(first, second, messages);
    if (const char* keep = std::getenv("QK_DI_KEEP_WRITTEN")) std::ofstream(keep, std::ios::binary) << first;
    // Warnings of the second compile are the core's (it generates an
    // archive element without its timer); errors fail the test.
    std::string errors;
    for (const qk_edit_host::TMessage& m : messages)
      if (m.Error) errors += m.Text + "\n";
    EXPECT_TRUE(written) << edit.Error;
    EXPECT_EQ("", errors);
    EXPECT_EQ(first, second);
    return first;
  }
  // The module written from the compiler as it is now.
  std::string Generate() {
    std::string first, second;
    std::vector<qk_edit_host::TMessage> messages;
    if (!edit.WrittenBack(first, second, messages)) return "generation failed: " + edit.Error;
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

  CRecordingIDE& ide;
  qk_edit_host::CEditHost& edit;
  bool ok = false;
  qk_comp::CCompiler* compiler = nullptr;
  vwin::CWindow win;
  qk_di::CDataInspector* inspector = nullptr;
};

}  // namespace di_host
