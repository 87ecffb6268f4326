// The icon object's dialog: its position and the icon file it shows, the
// checked reading of a chosen file, and the icon object's Properties.
#include "dv_sketch/draw_do.h"

#include "dv_sketch/draw_obj.h"
#include "qk/cp1250.h"
#include "views/vdlg.h"
#include "views/vgr.h"
#include "views/vview.h"

namespace draw_do {

namespace {

const char* const _IconTitle = "Ikona";
const char* const _IconChosen = "Vybraná ikona"_cz;
const char* const _IconPlace = "Umístění"_cz;
const char* const _IconX = "x:";
const char* const _IconY = "y:";
const char* const _IconChoose = "Výběr ikony..."_cz;

constexpr std::uint32_t kIconNameHigh = 79;
constexpr std::uint32_t kIconPaletteMode = 2;

}  // namespace

// Tests the bytes by making an icon from them and releasing it at once. A null pointer or a zero
// size is refused before the trial.
bool IsIconBlock(const std::uint8_t* data, std::size_t size) {
  if (data == nullptr || size == 0) return false;
  vgr::TIcon icon = vgr::IconFromData(data, size);
  const bool made = icon != nullptr;
  vgr::DoneIcon(icon);
  return made;
}

// Gives an empty vector for a file whose bytes make no icon, so ChooseIcon can tell success by
// empty() alone.
std::vector<std::uint8_t> ReadIconBlock(const char* path) {
  std::vector<std::uint8_t> data = vgr::ReadIconFile(path);
  if (!IsIconBlock(data.data(), data.size())) data.clear();
  return data;
}

// Keeps x, y and newData as pointers, so what they point at must outlive the dialog. iconData is
// read just here and may be null or empty. Clearing newData at the start lets an empty vector mean
// that no new icon was picked.
void CIconDialog::Init(const vcore::TRect& rect, std::uint32_t* x, std::uint32_t* y, std::uint8_t unit,
                       std::uint8_t xAxisRight, std::uint8_t yAxisDown, const std::vector<std::uint8_t>* iconData,
                       std::vector<std::uint8_t>* newData) {
  x_ = x;
  y_ = y;
  newData_ = newData;
  newData_->clear();
  Keep(unit, xAxisRight, yAxisDown, &Record, nullptr, nullptr);
  Open(rect, 250, 205, _IconTitle, draw_db::kObjectIcon);
  if (iconData != nullptr && !iconData->empty()) preview_ = vgr::IconFromData(iconData->data(), iconData->size());
  Frame(10, 10, 120, 125, _IconChosen);
  Preview = Make<vcont::CIconView>();
  Preview->Init(vcore::TRect{20, 28, 100, 100}, preview_);
  Body.Register(Preview);
  Frame(140, 10, 100, 70, _IconPlace);
  XBox = CoordinateBox(vcore::TRect{170, 27, 60, 0}, 150, _IconX, -1, *x, false);
  YBox = CoordinateBox(vcore::TRect{170, 52, 60, 0}, 150, _IconY, -1, *y, true);
  Choose = Make<vcont::CButton>();
  Choose->Init(vcore::TRect{10, 145, 120, 24}, _IconChoose, cmChooseIcon);
  Choose->SetHotPos(0);
  Body.Register(Choose);
  Buttons(150, 105, 150, 145);
  XBox->Select();
}

void CIconDialog::ChooseIcon() {
  char folder[kIconNameHigh + 1] = {}, name[kIconNameHigh + 1] = {};
  std::int32_t first = 0, selected = 0, columns = 0, size = 0;
  // An answer other than cmOK leaves before newData_ and preview_ are touched, so an earlier
  // choice stands.
  if (vdlg::DoIconPalette(Rect, Owner, kIconPaletteMode, kIconNameHigh, folder, kIconNameHigh, name, first, selected,
                          columns, size) != vcore::cmOK)
    return;
  // A new choice replaces the last one, even when it loads nothing.
  *newData_ = ReadIconBlock(name);
  // The old icon is released before preview_ takes the new one; afterwards its handle would be
  // lost.
  vgr::DoneIcon(preview_);
  if (!newData_->empty()) preview_ = vgr::IconFromData(newData_->data(), newData_->size());
  Preview->SetIcon(preview_);
  Preview->InvalidateView();
}

// Takes cmChooseIcon for itself and stops it here; a null event and everything else go on to the
// base class.
void CIconDialog::ReceiveEvent(vcore::TEvent* event) {
  if (event != nullptr && (event->Kind & vcore::evAnyCommand) && event->Code == cmChooseIcon) {
    StopEvent(event);
    ChooseIcon();
    return;
  }
  CObjectDialog::ReceiveEvent(event);
}

// Drops the chosen bytes unless the answer is cmOK. The view lets go of the icon before it is
// released, so that it does not keep a dead handle.
std::uint32_t CIconDialog::Exec() {
  const std::uint32_t answer = CObjectDialog::Exec();
  if (answer != vcore::cmOK) newData_->clear();
  Preview->SetIcon(nullptr);
  vgr::DoneIcon(preview_);
  return answer;
}

void CIconDialog::Done() {
  if (Preview != nullptr) Preview->SetIcon(nullptr);
  vgr::DoneIcon(preview_);
  CObjectDialog::Done();
}

void CIconDialog::Apply() {
  *x_ = ReadCoordinate(XBox, false);
  *y_ = ReadCoordinate(YBox, true);
}

}  // namespace draw_do

namespace draw_obj {

// The dialog gets the addresses of X and Y, so its Apply writes the position straight into the
// object, while the picked icon comes back through chosen.
std::uint32_t CIconObject::Properties(view::CNodeView* owner, std::uint8_t unit, std::uint8_t xAxisRight,
                                      std::uint8_t yAxisDown, std::uint32_t w, std::uint32_t h) {
  if (owner == nullptr) return vcore::cmCancel;
  std::vector<std::uint8_t> chosen;
  draw_do::CIconDialog dialog;
  dialog.Init(vcore::TRect{owner->Rect.x, owner->Rect.y, 0, 0}, &X, &Y, unit, xAxisRight, yAxisDown, &IconData,
              &chosen);
  const std::uint32_t answer = owner->RunModal(&dialog, view::rmAsIs);
  if (answer == vcore::cmOK) {
    // An empty chosen keeps the present icon, as after an OK that changed just the position.
    if (!chosen.empty()) SetIconData(std::move(chosen));
    UpdateRelative(w, h);
  }
  dialog.Done();
  return answer;
}

}  // namespace draw_obj
