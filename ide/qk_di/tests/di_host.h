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

#include "check_compiler.h"
#include "qk_comp/buffers.h"
#include "qk_comp/compiler.h"
#include "qk_data/module.h"
#include "qk_di/inspector.h"
#include "qk_main/project.h"
#include "qk_serv/instrument_manager.h"
#include "qk_vinst/error_record.h"
#include "qke_com/editor_ide.h"
#include "qke_com/icons.h"
#include "rtbase/str.h"
#include "string_output.h"
#include "views/view.h"
#include "views/vtest.h"
#include "views/vwin.h"

namespace di_host {

using qk::DWORD;
using qk::INT;

// The messages of a compile.
class CProjectManager : public qk_main::CProjectManager {
 public:
  std::vector<std::string> Messages;
  void AddCompileWarning(qk_main::CProjectElement*, INT, DWORD code, DWORD, const char* label, DWORD high,
                         const char* message) override {
    File("warning", code, label, high, message);
  }
  void AddCompileError(qk_main::CProjectElement*, INT, DWORD code, DWORD, const char* label, DWORD high,
                       const char* message) override {
    File("error", code, label, high, message);
  }
  bool GetTopElement(qk_main::CProjectElement*&) override { return false; }
  bool GetTopCompiler(qk_comp::CCompiler*&) override { return false; }
  bool CompileShouldStop() override { return false; }
  bool CheckStopRequest() override { return false; }
  void ProgressBarInit(DWORD, const char*, DWORD, const char*, DWORD, const char*, DWORD) override {}
  void ProgressBarUpdate(DWORD) override {}
  void ProgressBarDone() override {}
  DWORD SystemSettingsCompiled() override { return 0; }
  void RuntimeError(qk_expr::CExpressionEngine*, DWORD, const char*, DWORD, const char*) override {}

 private:
  void File(const char* what, DWORD code, const char* label, DWORD high, const char* message) {
    std::string text = message != nullptr ? std::string(message, rtbase::StrLength(high, message)) : "";
    if (code != 0) text += " (" + std::to_string(code) + ")";
    Messages.push_back(std::string(what) + ": " + (label != nullptr ? label : "") + ": " + text);
  }
};

// The module's project element: its file.
class CModuleElement : public qk_main::CProjectElement {
 public:
  explicit CModuleElement(std::string path) : path_(std::move(path)) {}
  void GetFilePath(DWORD high, char* buf) override {
    rtbase::StrAssign(high, buf, DWORD(path_.size()), path_.c_str());
  }
  qk_comp::CCompiler* GetCompiler() override { return compiler_; }
  qk_comp::CCompiler* compiler_ = nullptr;

 private:
  std::string path_;
};

// The environment window: records SetSaved and CheckEditorChange.
class CRecordingIDE : public qke_di::CdiIDE {
 public:
  struct Call {
    std::string name;
    DWORD a;
    DWORD b;
    bool operator==(const Call&) const = default;
  };
  std::vector<Call> calls;
  // The calls of one operation.
  std::vector<Call> CallsOf(const std::string& name) const {
    std::vector<Call> out;
    for (const Call& c : calls)
      if (c.name == name) out.push_back(c);
    return out;
  }
  void SetSaved(DWORD editor, bool saved) override { calls.push_back({"SetSaved", editor, saved ? 1u : 0u}); }
  bool CheckEditorChange(DWORD id, DWORD key) override {
    calls.push_back({"CheckEditorChange", id, key});
    return true;
  }
};

inline std::string DataPath(const std::string& name) { return std::string(QK_TEST_DATA_DIR) + "/" + name; }

// A compiled module in full-edit mode.
class CModule {
 public:
  explicit CModule(const std::string& path) : element_(path) {
    qk_data::Init_();
    previous_ = qk_main::GetProjectManager();
    qk_main::SetProjectManager(&manager_);
    char error[256] = {}, detail[256] = {};
    const std::string map = DataPath("instr.ini");
    instruments_.Init(sizeof error - 1, error, sizeof detail - 1, detail, DWORD(map.size()), map.c_str());
    previousInstruments_ = qk_vinst::GetInstrumentManager();
    qk_vinst::SetInstrumentManager(&instruments_);
    element_.compiler_ = &compiler;
    compiler.PModuleElement = &element_;
  }
  ~CModule() {
    compiler.Clear();
    qk_vinst::SetInstrumentManager(previousInstruments_);
    instruments_.DisposeData();
    qk_main::SetProjectManager(previous_);
  }
  bool Compile(const std::string& text) {
    text_ = text;
    buffer_.Init(text_.data(), DWORD(text_.size()));
    qk_vinst::TErrorRecord error;
    const bool ok = compiler.CompileData(error, qk_comp::kModeFullEdit, &buffer_, nullptr) &&
                    compiler.CompileCode(error) && compiler.RemapCode(error);
    if (!ok) manager_.Messages.push_back(std::string("failed: ") + error.Message);
    return ok && compiler.GetErrorCount() == 0;
  }
  // The data blocks of the module as source text.
  std::string Generate() {
    qk_test::CStringOutput out;
    char err[qk_vinst::kErrorTextHigh + 1] = "";
    constexpr DWORD kDataBlocks = 1u << 7;
    if (!compiler.Generate(sizeof err - 1, err, kDataBlocks, &out)) return std::string("generation failed: ") + err;
    return out.Text;
  }
  std::vector<std::string>& Messages() { return manager_.Messages; }

 private:
  CProjectManager manager_;
  qk_main::CProjectManager* previous_ = nullptr;
  CModuleElement element_;
  qk_serv::CInstrumentManager instruments_;
  qk_vinst::IInstrumentManager* previousInstruments_ = nullptr;
  qk_comp::CLinkBuffer buffer_;
  std::string text_;

 public:
  // Last: it ends its compiled data before the element and the
  // instruments it uses end.
  qk_check::CCheckCompiler compiler;
};

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}


// The fixture compiled and the inspector in its window, showing it.
class CHost {
 public:
  CHost() : module(DataPath("inspector.qk")) {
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
    win.Done();
  }
  // The data blocks written from the compiler, compiled by a second
  // compiler and written again: both texts must be equal.
  std::string WrittenBack() {
    const std::string first = module.Generate();
    if (const char* keep = std::getenv("QK_DI_KEEP_WRITTEN")) std::ofstream(keep, std::ios::binary) << first;
    CModule again(DataPath("inspector.qk"));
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
