// The section editor base and the comment view.
#include "qk_di/editor.h"

#include <algorithm>

namespace qk_dicom {

void CAbstractDataEditor::Init(const view::TRect& rect, qke_di::CdiIDE* ide, view::CEventHandler* handler,
                               CInspectorSettings* inspectorSettings) {
  diIDE = ide;
  eventHandler = handler;
  settings = inspectorSettings;
  view::CNodeView::Init(rect);
}

void CAbstractDataEditor::InitData(qk_comp::CCompiler* newCompiler) { compiler = newCompiler; }
bool CAbstractDataEditor::DataModified() { return false; }
void CAbstractDataEditor::SetModified(bool) {}
DWORD CAbstractDataEditor::GetEditorContext() { return editorContext; }
void CAbstractDataEditor::Activate(DWORD) { active = true; }

bool CAbstractDataEditor::Deactivate(DWORD, char* message, bool) {
  active = false;
  if (message != nullptr) message[0] = 0;
  return true;
}

bool CAbstractDataEditor::DataOK(DWORD, char* message) {
  if (message != nullptr) message[0] = 0;
  return true;
}

void CAbstractDataEditor::GoToError(CErrorItem*) {}

void CAbstractDataEditor::Notify(std::uint32_t code, std::uintptr_t p1, std::uintptr_t p2) {
  if (eventHandler == nullptr) return;
  vcore::TEvent ev;
  ev.Kind = kNotificationKind;
  ev.Code = code;
  SetNotificationParameters(ev, p1, p2);
  ev.Target = eventHandler;
  eventHandler->ReceiveEvent(&ev);
}

std::uintptr_t NotificationP1(const vcore::TEvent& event) { return reinterpret_cast<std::uintptr_t>(event.Data); }

std::uintptr_t NotificationP2(const vcore::TEvent& event) {
  return std::uintptr_t(std::uint64_t(std::uint32_t(event.Y)) | std::uint64_t(event.Info) << 32);
}

void SetNotificationParameters(vcore::TEvent& event, std::uintptr_t p1, std::uintptr_t p2) {
  event.Data = reinterpret_cast<void*>(p1);
  event.Y = std::int32_t(std::uint32_t(p2));
  event.Info = std::uint32_t(std::uint64_t(p2) >> 32);
}

void CCommentView::Init(const view::TRect& rect, DWORD titleLen, const char* titleText, DWORD descLen,
                        const char* descText, vgr::TIcon titleIcon) {
  view::CView::Init(rect);
  SetComment(titleLen, titleText, descLen, descText, titleIcon);
}

void CCommentView::SetComment(DWORD titleLen, const char* titleText, DWORD descLen, const char* descText,
                              vgr::TIcon titleIcon) {
  title = titleText;
  titleLength = titleText != nullptr ? titleLen : 0;
  description = descText;
  descriptionLength = descText != nullptr ? descLen : 0;
  icon = titleIcon;
  iconW = iconH = 0;
  if (icon != nullptr) vgr::GetIconSize(icon, iconW, iconH);
  iconX = kMargin;
  iconY = (Rect.h - iconH) / 2;
  titleX = icon != nullptr ? iconX + iconW + kMargin : kMargin;
  titleY = kTitleY;
  const std::int32_t captionH = vgr::GetTextD(vgr::CaptionFont());
  const std::int32_t lineH = std::max(1, vgr::GetTextD(vgr::DefaultFont()));
  descX = titleX;
  descY = kTitleY + captionH + kTitleY;
  descW = Rect.w - descX;
  descH = std::max(0, (Rect.h - kTitleY - captionH - kTitleY) / lineH * lineH);
  InvalidateView();
}

std::int32_t CCommentView::DescriptionTop() {
  descW = Rect.w - descX;
  if (description == nullptr || descriptionLength == 0) return descY;
  const std::int32_t h = vgr::GetParagraphD(vgr::DefaultFont(), descW, descriptionLength, description);
  return h < descH ? descY + (descH - h) / 2 : descY;
}

void CCommentView::PaintView() {
  vgr::Rectangle(0, 0, Rect.w, Rect.h);
  if (icon != nullptr) vgr::PutIcon(iconX, iconY, icon);
  vgr::SetGCTextJustify(vgr::tjLeft | vgr::tjTop);
  vgr::SetGCFont(vgr::CaptionFont());
  vgr::OutTextXY2(titleX, titleY, std::min(titleLength, kTitleLimit), title != nullptr ? title : "");
  vgr::SetGCFont(vgr::DefaultFont());
  if (description != nullptr && descriptionLength > 0) {
    const std::int32_t top = DescriptionTop();
    vgr::OutParagraph(descX, top, descW, descY + descH - top, descriptionLength, description);
  }
}

}  // namespace qk_dicom
