// The places of the drawing tools: the floating tool window "Nástroj" and
// the functions that read and set the tool column's buttons, with the
// tools' and fill modes' positions in both.
#include <algorithm>
#include <cstring>

#include "dv_sketch/draw_db_dialogs.h"
#include "dv_sketch/draw_fv.h"
#include "dv_sketch/draw_obj.h"
#include "dv_sketch/dv_sketch.h"
#include "qk/cp1250.h"
#include "views/vgr.h"

namespace draw_fv {

// Holds the tables that tie each tool and fill mode to its button positions, and builds the tool
// window from them. Both the window and the column keep the pressed buttons as a bit set in their
// tool box; setters turn a code into one bit, getters turn the bit back into a code, and the
// position field passed in decides which layout is meant. Clicks in the window are forwarded to
// the document as settings.
const char* const _ToolWindowTitle = "Nástroj"_cz;

// The window adds its buttons in row order, so WindowPos must equal the row's index. ColumnPos is
// free of that but must be different for each tool. A line, for example, is bit 5 in the window
// and bit 2 in the column.
const TToolPlace kTools[kToolCount] = {
    {draw_obj::kNgon, "Kreslení pravidelných n-úhelníků"_cz, 611, 0, 14},
    {draw_obj::kPolygon, "Kreslení nepravidelných n-úhelníků"_cz, 612, 1, 13},
    {dv_sketch::kPointerTool, "Ukazovátko pro výběr a ediatci objektů"_cz, 600, 2, 0},
    {draw_obj::kBezier, "Kreslení beziérových křivek"_cz, 613, 3, 4},
    {draw_obj::kPolyline, "Kreslení lomených čar"_cz, 610, 4, 1},
    {draw_obj::kLine, "Kreslení čar"_cz, 601, 5, 2},
    {draw_obj::kRoundRect, "Kreslení obdélníků s kulatými rohy"_cz, 604, 6, 8},
    {draw_obj::kSquare, "Kreslení čtverců"_cz, 603, 7, 5},
    {draw_obj::kRectangle, "Kreslení obdélníků"_cz, 602, 8, 6},
    {draw_obj::kShadowFrame, "Kreslení stínovaných rámečků"_cz, 605, 9, 7},
    {draw_obj::kCircle, "Kreslení kružnic"_cz, 607, 10, 9},
    {draw_obj::kEllipse, "Kreslení elips"_cz, 606, 11, 10},
    {draw_obj::kArc, "Kreslení elipsových oblouků"_cz, 609, 12, 11},
    {draw_obj::kSector, "Kreslení elipsových výsečí"_cz, 608, 13, 12},
    {draw_obj::kText, "Kreslení textů"_cz, 614, 14, 3},
};

// FillMode and the getters address these rows by index: 0 is fill with outline, 1 fill alone, 2
// outline alone. Reordering them means changing those functions too.
const TFillModePlace kFillModes[kFillModeCount] = {
    {1, 1, "Kreslení plochy a obrysu objektů"_cz, 616, 0, 2},
    {1, 0, "Kreslení pouze plochy objektů"_cz, 615, 1, 1},
    {0, 0, "Kreslení pouze obrysu objektů"_cz, 617, 2, 0},
};

namespace {

constexpr std::uint32_t kToolWindowStyle = 851;
constexpr std::int32_t kToolBoxH = 152;
// One pixel below the tool box, which is 152 high.
constexpr std::int32_t kFillBoxTop = 153;
constexpr std::int32_t kFillBoxH = 32;
constexpr std::int32_t kSizeLimitW = 90;
constexpr std::int32_t kSizeLimitH = 180;
constexpr std::uint32_t kToolsPerRow = 3;

// The 1 is 64 bits wide to match the box's data; position must stay below 64.
std::uint64_t Bit(std::uint32_t position) { return std::uint64_t{1} << position; }

// The code at the first pressed position of a set, by a position field.
template <class Field>
std::uint8_t ToolAt(std::uint64_t set, Field field) {
  for (std::uint32_t pos = 0; pos < kToolCount; ++pos)
    if (set & Bit(pos))
      for (const TToolPlace& t : kTools)
        if (t.*field == pos) return t.Code;
  return 0;
}

template <class Field>
std::uint64_t ToolSet(std::uint8_t code, Field field) {
  for (const TToolPlace& t : kTools)
    if (t.Code == code) return Bit(t.*field);
  return 0;
}

// The fill mode of FillOn and OutlineOn, as its row of kFillModes.
const TFillModePlace& FillMode(std::uint8_t fillOn, std::uint8_t outlineOn) {
  // With fill off, outlineOn makes no difference: the mode is outline alone, and the getters then
  // report 0 for both flags.
  if (!fillOn) return kFillModes[2];
  return outlineOn ? kFillModes[0] : kFillModes[1];
}

}  // namespace

// Empty, so that the inherited PaintView does not run for this box.
void CFillModeToolBox::PaintView() {}

CToolWindow::~CToolWindow() {
  // The window owns both boxes and both icons, and releases them here.
  delete ToolBox;
  delete FillModeBox;
  vgr::DoneIcons(smallIcon_, largeIcon_);
}

// The order matters: the window must exist before its client area can be measured, and it must
// have its final size before InteriorRect places the boxes.
void CToolWindow::Init() {
  SetMinMaxSize(kSizeLimitW, kSizeLimitH, kSizeLimitW, kSizeLimitH);
  vwin::CWindow::Init({0, 0, kToolWindowW, kToolWindowH}, kToolWindowStyle, _ToolWindowTitle);
  // The window's own icon in both sizes; without the library's resources
  // it keeps the framework's.
  smallIcon_ = dv_sketch::LibraryIconSized(draw_db::kToolWindowIcon, 16);
  largeIcon_ = dv_sketch::LibraryIconSized(draw_db::kToolWindowIcon, 32);
  if (smallIcon_ != nullptr || largeIcon_ != nullptr) SetWinIcon(smallIcon_, largeIcon_);
  // The frame and title bar come on top of the room the two boxes need.
  std::int32_t cw = 0, ch = 0;
  GetClientSize(cw, ch);
  // The boxes need 153 + 32 = 185 in height, more than the first limit of 180 allows.
  const std::int32_t needW = kToolWindowW, needH = kFillBoxTop + kFillBoxH;
  if (cw < needW || ch < needH) {
    // The limits are widened before the window grows by what is missing. A client height of 160,
    // for example, adds 185 - 160 = 25.
    SetMinMaxSize(kSizeLimitW, kSizeLimitH, kToolWindowW + needW, kToolWindowH + needH);
    NewRect({Rect.x, Rect.y, Rect.w + std::max(0, needW - cw), Rect.h + std::max(0, needH - ch)});
  }
  const vcore::TRect inside = InteriorRect();
  ToolBox = new vtool::CToolBox;
  ToolBox->ButtonW = ToolBox->ButtonH = kToolButtonSide;
  ToolBox->Init({inside.x, inside.y, kToolWindowW, kToolBoxH});
  for (const TToolPlace& t : kTools) {
    vgr::TIcon icon = dv_sketch::LibraryIcon(t.Icon);
    ToolBox->AddRadio(icon, icon, dv_sketch::cmTool, t.Tip);
    // Starts a new row after positions 2, 5, 8 and 11. Position 14 also ends a row but is the
    // last, so no empty row follows it.
    if (t.WindowPos % kToolsPerRow == kToolsPerRow - 1 && t.WindowPos + 1u < kToolCount) ToolBox->NewRow();
  }
  RegisterFirst(ToolBox);
  FillModeBox = new vtool::CToolBox;
  FillModeBox->ButtonW = FillModeBox->ButtonH = kToolButtonSide;
  FillModeBox->Init({inside.x, inside.y + kFillBoxTop, kToolWindowW, kFillBoxH});
  for (const TFillModePlace& m : kFillModes) {
    vgr::TIcon icon = dv_sketch::LibraryIcon(m.Icon);
    FillModeBox->AddRadio(icon, icon, dv_sketch::cmFillMode, m.Tip);
  }
  RegisterFirst(FillModeBox);
}

// Choices and the close command stop here, with or without a document; the rest goes to the base
// class.
void CToolWindow::ReceiveEvent(vcore::TEvent* event) {
  if (event != nullptr && (event->Kind & vcore::evAnyCommand)) {
    if (event->Code == dv_sketch::cmTool || event->Code == dv_sketch::cmFillMode) {
      if (Document != nullptr) {
        vcore::TEvent e = *event;
        // The document gets the choice as a setting instead of a command. The change is made on a
        // copy, and the original is stopped afterwards.
        e.Kind = vcore::evSettings;
        Document->ReceiveEvent(&e);
      }
      StopEvent(event);
      return;
    }
    if (event->Code == vcore::cmClose) {
      if (Document != nullptr) {
        vcore::TEvent e = *event;
        // Closing becomes a cmToolPlace command, so the document decides what happens to the
        // window; nothing is closed or hidden here.
        e.Code = dv_sketch::cmToolPlace;
        Document->ReceiveEvent(&e);
      }
      StopEvent(event);
      return;
    }
  }
  vwin::CWindow::ReceiveEvent(event);
}

void CToolWindow::SetTool(std::uint8_t tool) {
  if (ToolBox != nullptr) ToolBox->SetData(ToolSet(tool, &TToolPlace::WindowPos));
}

// Each call replaces the whole set with one bit, so the previous mode's button is released.
void CToolWindow::SetFillMode(std::uint8_t fillOn, std::uint8_t outlineOn) {
  if (FillModeBox != nullptr) FillModeBox->SetData(Bit(FillMode(fillOn, outlineOn).WindowPos));
}

std::uint8_t CToolWindow::GetTool() { return ToolBox != nullptr ? ToolAt(ToolBox->GetData(), &TToolPlace::WindowPos) : 0; }

std::uint8_t CToolWindow::GetFillOn() {
  // Reads fill as on unless the outline-alone button is pressed, so a box with no button pressed
  // counts as on. A missing box gives 0.
  return FillModeBox != nullptr && !(FillModeBox->GetData() & Bit(kFillModes[2].WindowPos)) ? 1 : 0;
}

std::uint8_t CToolWindow::GetOutlineOn() {
  // Only the first row's button counts as outline on; outline alone gives 0, matching that row's
  // flags.
  return FillModeBox != nullptr && (FillModeBox->GetData() & Bit(kFillModes[0].WindowPos)) ? 1 : 0;
}

void CToolColumn::NewRect(const vcore::TRect& rect) {
  vtool::CToolBox::NewRect(rect);
  // If the box has settled on another height than the one asked for, the requested height is set
  // through CNodeView, past the box's own NewRect. A height of 0 or less leaves the box's choice.
  if (rect.h > 0 && Rect.h != rect.h) view::CNodeView::NewRect({Rect.x, Rect.y, Rect.w, rect.h});
}

// The column functions take the box as an argument because the column belongs to the caller. They
// mirror the window's methods but use ColumnPos.
void SetColumnTool(std::uint8_t tool, vtool::CToolBox* box) {
  if (box != nullptr) box->SetData(ToolSet(tool, &TToolPlace::ColumnPos));
}

std::uint8_t GetColumnTool(vtool::CToolBox* box) {
  return box != nullptr ? ToolAt(box->GetData(), &TToolPlace::ColumnPos) : 0;
}

void SetColumnFillMode(std::uint8_t fillOn, std::uint8_t outlineOn, vtool::CToolBox* box) {
  // Fill with outline is position 2 in the column but 0 in the window, so a set from one must not
  // be given to the other.
  if (box != nullptr) box->SetData(Bit(FillMode(fillOn, outlineOn).ColumnPos));
}

std::uint8_t GetColumnFillOn(vtool::CToolBox* box) {
  return box != nullptr && !(box->GetData() & Bit(kFillModes[2].ColumnPos)) ? 1 : 0;
}

std::uint8_t GetColumnOutlineOn(vtool::CToolBox* box) {
  return box != nullptr && (box->GetData() & Bit(kFillModes[0].ColumnPos)) ? 1 : 0;
}

}  // namespace draw_fv
