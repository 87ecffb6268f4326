// The contract of the data inspector's section editors (namespace
// qk_dicom): CAbstractDataEditor, the base of every editor shown right of
// the inspector's tree, and CCommentView, the header most editors place
// across their top (an icon, a bold title and a wrapped description).
//
// An editor is created once (Init), learns every new compiler (InitData),
// is shown and left through Activate, DataOK and Deactivate, and is told to
// move to an error (GoToError). It notifies the inspector by calling the
// event handler's ReceiveEvent directly with command events of kind 8192
// (Notify).
//
// Ownership: every pointer an editor keeps is borrowed (the environment,
// the inspector, its settings, the compiler). A comment view does not copy
// its texts: they must live as long as the view (the editors pass
// constant texts). Threads: the GUI thread. Errors: DataOK and Deactivate
// report a refusal through their result and a message in the caller's
// buffer.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "views/vgr.h"
#include "views/vview.h"

namespace qke_di {
class CdiIDE;
}
namespace qk_comp {
class CCompiler;
}

namespace qk_dicom {

using qk::DWORD;
class CInspectorSettings;
class CErrorItem;

// The kind of the notifications editors send the inspector.
inline constexpr std::uint32_t kNotificationKind = 8192;
// An editor's context before it sets its own.
inline constexpr DWORD kNoEditorContext = 0xFFFFFFFFu;
// The height editors give their comment view.
inline constexpr std::int32_t kCommentViewHeight = 50;

class CAbstractDataEditor : public view::CNodeView {
 public:
  qke_di::CdiIDE* diIDE = nullptr;
  view::CEventHandler* eventHandler = nullptr;  // the inspector
  CInspectorSettings* settings = nullptr;
  qk_comp::CCompiler* compiler = nullptr;       // null until the first InitData
  DWORD editorContext = kNoEditorContext;
  bool active = false;

  // Keeps the three pointers and initialises the view over the rectangle;
  // editors' own Init calls it first.
  void Init(const view::TRect& rect, qke_di::CdiIDE* ide, view::CEventHandler* handler,
            CInspectorSettings* inspectorSettings);

  // Stores the compiler.
  virtual void InitData(qk_comp::CCompiler* newCompiler);
  // FALSE: no changes are held.
  virtual bool DataModified();
  virtual void SetModified(bool modified);
  virtual DWORD GetEditorContext();
  // active := TRUE (treeItemKind: the TTreeItemKind shown).
  virtual void Activate(DWORD treeItemKind);
  // active := FALSE, an empty message, TRUE.
  virtual bool Deactivate(DWORD high, char* message, bool keepModified);
  // An empty message, TRUE.
  virtual bool DataOK(DWORD high, char* message);
  virtual void GoToError(CErrorItem* error);

  // Sends the inspector a notification (kind 8192) with two parameters.
  void Notify(std::uint32_t code, std::uintptr_t p1 = 0, std::uintptr_t p2 = 0);
};

// The two parameters of a notification: p1 travels in the event's Data,
// p2 in its Y (low half) and Info (high half) words, so that both hold an
// object's address.
std::uintptr_t NotificationP1(const vcore::TEvent& event);
std::uintptr_t NotificationP2(const vcore::TEvent& event);
void SetNotificationParameters(vcore::TEvent& event, std::uintptr_t p1, std::uintptr_t p2);

class CCommentView : public view::CView {
 public:
  // The longest title painted.
  static constexpr DWORD kTitleLimit = 79;
  static constexpr std::int32_t kMargin = 5;
  static constexpr std::int32_t kTitleY = 2;

  const char* title = nullptr;
  DWORD titleLength = 0;
  const char* description = nullptr;
  DWORD descriptionLength = 0;
  vgr::TIcon icon = nullptr;
  std::int32_t iconX = 0, iconY = 0, iconW = 0, iconH = 0;
  std::int32_t titleX = 0, titleY = 0;
  std::int32_t descX = 0, descY = 0, descW = 0, descH = 0;

  void Init(const view::TRect& rect, DWORD titleLen, const char* titleText, DWORD descLen, const char* descText,
            vgr::TIcon titleIcon);
  // Keeps the pointers, lays the view out again and repaints it.
  void SetComment(DWORD titleLen, const char* titleText, DWORD descLen, const char* descText, vgr::TIcon titleIcon);
  // Where the description is painted: its top, below the title, or lower
  // to centre it when it is shorter than its area.
  std::int32_t DescriptionTop();
  void PaintView() override;
};

}  // namespace qk_dicom
