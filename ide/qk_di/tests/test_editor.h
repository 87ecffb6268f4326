// A test editor for every tree item kind the inspector has an editor for:
// each records in one shared log what the inspector asks of it (its kind
// first), refuses to be left with the message "bad input" while refuse is
// set, and is made through a maker registered by kind as the editors'
// modules register theirs. CTestEditors registers the makers for the
// lifetime of a test and unregisters them after it.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "qk_di/editor.h"
#include "qk_di/editor_makers.h"
#include "qk_di/kinds.h"
#include "rtbase/str.h"
#include "views/vcore.h"

namespace di_tests {

using qk::DWORD;

class CTestEditor : public qk_dicom::CAbstractDataEditor {
 public:
  CTestEditor(DWORD treeItemKind, std::vector<std::string>& log) : kind(treeItemKind), log_(log) {}
  void InitData(qk_comp::CCompiler* newCompiler) override {
    Note("InitData");
    CAbstractDataEditor::InitData(newCompiler);
  }
  void Activate(DWORD shown) override {
    Note("Activate " + std::to_string(shown));
    CAbstractDataEditor::Activate(shown);
  }
  bool Deactivate(DWORD high, char* message, bool keepModified) override {
    Note(std::string("Deactivate keep=") + (keepModified ? "1" : "0"));
    return CAbstractDataEditor::Deactivate(high, message, keepModified);
  }
  bool DataOK(DWORD high, char* message) override {
    if (!refuse) return CAbstractDataEditor::DataOK(high, message);
    rtbase::StrAssign(high, message, 9, "bad input");
    return false;
  }
  void GoToError(qk_dicom::CErrorItem*) override { Note("GoToError"); }
  void ReceiveEvent(vcore::TEvent* event) override {
    if (event != nullptr && (event->Kind & (vcore::evCommand | qk_dicom::kNotificationKind)) != 0)
      Note("Event " + std::to_string(event->Code));
    CAbstractDataEditor::ReceiveEvent(event);
  }
  void Note(const std::string& what) { log_.push_back(std::to_string(kind) + ": " + what); }

  DWORD kind;
  DWORD context = 0;
  bool flag = false;
  bool refuse = false;
  qk_dicom::CDITreeViewerItem* shownItem = nullptr;

 private:
  std::vector<std::string>& log_;
};

class CTestEditors {
 public:
  // Replaces the makers of every kind; the editors' own come back after.
  CTestEditors() {
    log_ = &log;
    for (const qk_di::TEditorSlot& slot : qk_di::kEditorSlots) {
      const qk_di::TEditorMaker* was = qk_di::DataEditorMaker(slot.treeItemKind);
      saved_.push_back(was != nullptr ? *was : qk_di::TEditorMaker{});
      Register(slot.treeItemKind);
    }
  }
  ~CTestEditors() {
    for (DWORD i = 0; i < qk_di::kEditorSlotCount; ++i)
      qk_di::RegisterDataEditor(qk_di::kEditorSlots[i].treeItemKind, saved_[i]);
    log_ = nullptr;
  }
  CTestEditors(const CTestEditors&) = delete;
  CTestEditors& operator=(const CTestEditors&) = delete;

  std::vector<std::string> log;

 private:
  // The maker of the editor of slot Slot.
  template <std::size_t Slot>
  static qk_dicom::CAbstractDataEditor* Make(const vcore::TRect& rect, qke_di::CdiIDE* ide,
                                             view::CEventHandler* handler, qk_dicom::CInspectorSettings* settings,
                                             DWORD context, bool flag) {
    auto* e = new CTestEditor(qk_di::kEditorSlots[Slot].treeItemKind, *log_);
    e->Init(rect, ide, handler, settings);
    e->context = context;
    e->flag = flag;
    return e;
  }
  static void Show(qk_dicom::CAbstractDataEditor* editor, const qk_di::TEditorShow& show) {
    auto* e = static_cast<CTestEditor*>(editor);
    e->shownItem = show.item;
    e->Note(std::string("Show keep=") + (show.keepModified ? "1" : "0") + " expert=" +
            (show.expertAttributes ? "1" : "0") + " network=" + (show.networkAttributes ? "1" : "0"));
  }
  template <std::size_t... I>
  static constexpr auto Makers(std::index_sequence<I...>) {
    return std::array{&Make<I>...};
  }
  static void Register(DWORD kind) {
    static constexpr auto makers = Makers(std::make_index_sequence<qk_di::kEditorSlotCount>{});
    qk_di::RegisterDataEditor(kind, {makers[qk_di::EditorSlotOfKind(kind)], &Show});
  }
  static inline std::vector<std::string>* log_ = nullptr;
  std::vector<qk_di::TEditorMaker> saved_;
};

}  // namespace di_tests
