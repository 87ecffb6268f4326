// The dialog box whose controls stand in one dialog body.
#include "dv_grid/dlg_bodybox.h"

namespace sw_dlg {

// InitBox must precede GetClientSize, since the body is sized to the client area of the finished
// box. Label registers its text in Body and so can be called only after this.
void CBodyBox::InitBody(const vcom::CRect& rect, std::int32_t w, std::int32_t h, const char* title,
                        std::uint32_t kind) {
  InitBox(rect, w, h, title, kind);
  Body = Make<view::CDBNodeView>();
  std::int32_t cw = 0, ch = 0;
  GetClientSize(cw, ch);
  Body->Init(vcore::TRect{0, 0, cw, ch});
  Register(Body);
}

vcont::CSelectableText* CBodyBox::Label(std::int32_t x, std::int32_t y, std::int32_t w, const char* text,
                                        view::CView* control) {
  auto* label = Make<vcont::CSelectableText>();
  label->Init(Scaled(x, y, w, 0, kCheckHeight), text, control);
  Body->Register(label);
  return label;
}

vcont::CCheckBox* CBodyBox::AddButton(vcont::CButtonGroup* group, bool radio, std::int32_t x, std::int32_t y,
                                      std::int32_t w, const char* text) {
  vcont::CCheckBox* b = radio ? Make<vcont::CRadioButton>() : Make<vcont::CCheckBox>();
  // The row is counted from below the group's top, so y 0 is the first row under kGroupTop. The
  // caller's order of calls is the order of the buttons in the group.
  b->Init(Scaled(x, y + kGroupTop, w, 0, kCheckHeight), text);
  group->Register(b);
  return b;
}

}  // namespace sw_dlg
