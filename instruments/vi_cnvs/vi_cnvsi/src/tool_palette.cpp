// The drawing tab's tool palette, its four merged menus and its tool bar
// buttons, and the pictures they show.
#include "vi_cnvsi/tool_palette.h"

#include <map>
#include <utility>

#include "qk/cp1250.h"
#include "vi_cnvsi/editor.h"
#include "vi_cnvsi/pickers.h"
#include "views/vmenu.h"
#include "views/vmsg.h"
#include "views/vstock.h"
#include "views/vtool.h"
#include "w32/resource.h"

namespace vi_cnvsi {

using vcore::TRect;

namespace {

// --- Pictures ------------------------------------------------------------------------------------

std::map<DWORD, std::pair<vgr::TIcon, vgr::TIcon>>& LoadedIcons() {
  // Being local to the function, the map is built on the first call, so it is ready however early
  // an icon is asked for. The loader and FreeEditorIcons share this one map.
  static std::map<DWORD, std::pair<vgr::TIcon, vgr::TIcon>> icons;
  return icons;
}

// Loads a picture and its grey form on the first request for an id and answers from the map
// afterwards. Map nodes do not move when others are added, so the reference stays good until
// FreeEditorIcons clears the map.
const std::pair<vgr::TIcon, vgr::TIcon>& IconPair(DWORD id) {
  auto& icons = LoadedIcons();
  auto it = icons.find(id);
  if (it == icons.end()) {
    std::pair<vgr::TIcon, vgr::TIcon> p{nullptr, nullptr};
    // The address of a constant serves to find the module whose resources hold the pictures.
    // Whatever comes back is stored, even a null pair, so a load that fails is not tried again
    // until the map is cleared.
    vgr::InitResIconsNum(w32::ModuleOfAddress(&kPaletteButtonSize), id, &p.first, &p.second);
    it = icons.emplace(id, p).first;
  }
  return it->second;
}

// --- The palette ---------------------------------------------------------------------------------

struct TPaletteTool {
  // Shown as the button's hint only; the tool itself is told by its place in the table.
  const char* Hint;
  DWORD Icon;
  // The next button starts a new row: the first two tools share a row, while the text tool stands
  // alone in the third place because the entry before it ends a row too.
  bool EndsRow;
};

// The radios in palette order; a tool's position (from 0) is its tool
// number in the editor.
const TPaletteTool kPaletteTools[kPaletteToolButtons] = {
    {"Výběr"_cz, kIconToolSelect, false},
    {"Zjistit/nastavit barvy, styly, výplně..."_cz, kIconToolPipette, true},
    {"Text"_cz, kIconToolText, true},
    {"Lomená čára"_cz, kIconToolPolyline, false},
    {"Čára"_cz, kIconToolLine, true},
    {"Mnohoúhelník"_cz, kIconToolPolygon, false},
    {"Obdélník"_cz, kIconToolBox, true},
    {"Obdélník se stíny"_cz, kIconToolShadowBox, false},
    {"Obdélník se zakulacenými rohy"_cz, kIconToolRoundedBox, true},
    {"Prstenec"_cz, kIconToolRing, false},
    {"Elipsa"_cz, kIconToolEllipse, true},
    {"Oblouk"_cz, kIconToolArc, false},
    {"Oblouková výplň"_cz, kIconToolPie, true},
};

const char* const kHintOutline = "Průhledný objekt"_cz;
const char* const kHintBorderFill = "Ohraničený vyplněný objekt"_cz;
const char* const kHintFill = "Vyplněný objekt bez ohraničení"_cz;

// The pixels above and below the separator line.
constexpr INT kSeparatorSpace = 3;
// One row for the light edge and one for the dark. PaintView draws exactly these two, so a larger
// value would only add empty space below them.
constexpr INT kSeparatorLine = 2;

}  // namespace

// The handle still belongs to the shared map: callers do not free it, and it is dead once
// FreeEditorIcons has run.
vgr::TIcon EditorIcon(DWORD id) { return IconPair(id).first; }
vgr::TIcon EditorGreyIcon(DWORD id) { return IconPair(id).second; }

// Call this only when no menu or button will paint these pictures again, since they were given the
// bare handles. A later request for an id loads it anew, because the map is left empty.
void FreeEditorIcons() {
  for (auto& [id, p] : LoadedIcons()) vgr::DoneIcons(p.first, p.second);
  LoadedIcons().clear();
}

void CPaletteSeparator::PaintView() {
  const vgr::TGContext* gc = vgr::GetPGraphicsContext();
  // Without a graphics context to take the shadow colours from, the line falls back to white over
  // mid grey.
  const vgr::TColor top = gc ? gc->TShadow : 0xFFFFFF, bottom = gc ? gc->BShadow : 0x808080;
  const INT y = kSeparatorSpace;
  vgr::SetGCWriteMode(vgr::wmPaint);
  vgr::SetGCInkStyle(vgr::isSolid);
  vgr::SetGCInkWidth(1);
  // Raised: the light edge above the dark one.
  vgr::SetGCInkColor(top);
  vgr::Line(0, y, Rect.w - 1, y);
  vgr::SetGCInkColor(bottom);
  vgr::Line(0, y + 1, Rect.w - 1, y + 1);
}

namespace {

// The palette's radios and checks: they change their state as the tool
// box's own do, then report to the palette's receiver.
class CPaletteRadio : public vtool::CToolRadio {
 public:
  void Fire() override {
    // The state changes before the report, so the receiver already finds this radio checked and
    // the others cleared when it handles the command.
    SetChecked(true);
    auto* palette = dynamic_cast<CToolPalette*>(Owner);
    // Outside a CToolPalette there is no receiver to report to, so the button's plain firing takes
    // over.
    if (!palette) return vtool::CToolButton::Fire();
    palette->UncheckOtherRadios(this);
    palette->Report(this);
  }
};

class CPaletteCheck : public vtool::CToolCheckBox {
 public:
  void Fire() override {
    // A check only flips itself. Unlike the radio it leaves its neighbours alone, so keeping the
    // three modes exclusive is not done here.
    SetChecked(!Checked());
    auto* palette = dynamic_cast<CToolPalette*>(Owner);
    if (!palette) return vtool::CToolButton::Fire();
    palette->Report(this);
  }
};

}  // namespace

CToolPalette::~CToolPalette() {
  // Deletes what Own recorded. Each view is first taken out of the node that holds it, so that the
  // base destructors, which run after this body, do not meet a pointer to a deleted view. A view
  // without an owner is simply deleted.
  for (view::CView* v : owned_) {
    if (v->Owner) v->Owner->Forget(v);
    delete v;
  }
}

// Views added here are deleted by the palette's destructor, so they must come from new and must
// not be deleted elsewhere.
void CToolPalette::Own(view::CView* view, std::uint32_t flags) {
  owned_.push_back(view);
  AddView(view, flags);
}

// The tool box may settle on a height of its own. If it does, the second call goes past it to
// CNodeView and sets the height asked for, keeping the position and width the tool box chose.
// Asked for 400 and left at 260, the palette ends at 400.
void CToolPalette::NewRect(const TRect& rect) {
  vtool::CToolBox::NewRect(rect);
  if (Rect.h != rect.h) view::CNodeView::NewRect(TRect{Rect.x, Rect.y, Rect.w, rect.h});
}

// Delivers the button's command by a direct call, so the receiver has finished when this returns.
// The event lives on the stack and must not be kept; its Data carries the button, which lets the
// receiver see who fired. A null button or receiver means nothing is sent.
void SendButtonCommand(vtool::CToolButton* button, view::CEventHandler* to) {
  if (!button || !to) return;
  vcore::TEvent ev;
  ev.Kind = vcore::evCommand;
  ev.Code = button->Command;
  ev.Data = button;
  ev.Target = to;
  to->ReceiveEvent(&ev);
}

void CToolPalette::Report(vtool::CToolButton* button) {
  // The qualified name is needed: a virtual call would land in the palette button's own Fire,
  // which calls Report again without end.
  if (!Receiver) return button->vtool::CToolButton::Fire();
  SendButtonCommand(button, Receiver);
}

void CToolPalette::Fill() {
  // Set before the first button is added, so that the box and its buttons agree on the size.
  ButtonW = ButtonH = kPaletteButtonSize;
  const TRect button{0, 0, kPaletteButtonSize, kPaletteButtonSize};
  // Every radio carries the same command, so the receiver has to find out which one is checked;
  // the command alone does not tell the tool. The checks below have a command each.
  const auto radio = [&](DWORD icon, const char* hint) {
    auto* b = new CPaletteRadio;
    b->Init(button, EditorIcon(icon), EditorGreyIcon(icon), kCmdToolChanged, hint);
    Own(b, 0);
  };
  const auto check = [&](DWORD icon, DWORD command, const char* hint) {
    auto* b = new CPaletteCheck;
    b->Init(button, EditorIcon(icon), EditorGreyIcon(icon), command, hint);
    Own(b, 0);
  };
  for (const TPaletteTool& t : kPaletteTools) {
    radio(t.Icon, t.Hint);
    if (t.EndsRow) NewRow();
  }
  auto* separator = new CPaletteSeparator;
  // The height is 2 * 3 + 2 = 8 pixels. PaintView draws on rows 3 and 4, which leaves rows 0 to 2
  // free above and 5 to 7 below. The width spans two buttons.
  separator->Init(TRect{0, 0, 2 * kPaletteButtonSize, 2 * kSeparatorSpace + kSeparatorLine});
  Own(separator, vtool::tvFill);
  NewRow();
  check(kIconModeOutline, kCmdModeOutline, kHintOutline);
  check(kIconModeBorderFill, kCmdModeBorderFill, kHintBorderFill);
  NewRow();
  // The third mode stands under the second.
  auto* gap = new view::CView;
  // An empty view as wide as a button takes the first column; without it the last check would
  // slide to the left edge. It is one pixel high so that it does not add to the row's height.
  gap->Init(TRect{0, 0, kPaletteButtonSize, 1});
  Own(gap, 0);
  check(kIconModeFill, kCmdModeFill, kHintFill);
  SetData(1);
}

// --- Menus ---------------------------------------------------------------------------------------

namespace {

struct TMenuEntry {
  const char* Text;      // null: a separator line
  const char* Shortcut;  // null: none
  // The position of the underlined letter in Text, counted from 0, or -1 for none: 9 picks the "v"
  // of "Zrcadlit vodorovně" and the "s" of "Zrcadlit svisle". Recount it whenever a text changes.
  INT Mnemonic;
  DWORD Icon;   // 0: none
  bool OneImage;  // the picture serves as the grey one too
  DWORD Command;
};

// Appends the entries in table order to whatever the menu already holds, so one menu can be filled
// from several tables. For a null Text the other fields are not read.
void AddEntries(view::CAbstractMenu* menu, const TMenuEntry* entries, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const TMenuEntry& e = entries[i];
    if (!e.Text) {
      menu->AddLine();
      continue;
    }
    // Id 0 is kept away from the icon loader, which would otherwise look for a resource of that
    // number and store the result.
    const vgr::TIcon icon = e.Icon ? EditorIcon(e.Icon) : nullptr;
    const vgr::TIcon grey = e.Icon ? (e.OneImage ? icon : EditorGreyIcon(e.Icon)) : nullptr;
    menu->AddItem(e.Text, e.Shortcut, e.Mnemonic, icon, grey, e.Command);
  }
}

// The length comes from the array type, so a table can grow without a count to update. It takes
// real arrays only, not pointers.
template <std::size_t N>
view::CPopUpMenu* MakeMenu(const TMenuEntry (&entries)[N]) {
  auto* menu = new view::CPopUpMenu;
  AddEntries(menu, entries, N);
  return menu;
}

}  // namespace

void MergeEditorMenus(view::CAbstractMenu* bar, CDrawingEditor* editor) {
  if (!bar) return;
  // The file menu, under the framework's own texts.
  auto* file = new view::CPopUpMenu;
  file->AddItem(vmsg_::_FileOpen, nullptr, 0, vstock::siconOpen, vstock::siconGOpen, kCmdOpenFile);
  file->AddItem(vmsg_::_FileSave, nullptr, 0, vstock::siconSave, vstock::siconGSave, kCmdSaveFile);
  file->AddItem(vmsg_::_FileSaveAs, nullptr, 1, nullptr, nullptr, kCmdSaveFileAs);
  file->AddLine();
  // The same picture is passed twice, so the item looks alike whether enabled or disabled.
  file->AddItem("Import metafile...", nullptr, 7, EditorIcon(kIconImport), EditorIcon(kIconImport), kCmdImportMetafile);
  bar->AddMenu(vmsg_::_File, 0, nullptr, nullptr, file);

  static const TMenuEntry kTransform[] = {
      {"Zrcadlit vodorovně"_cz, nullptr, 9, kIconMirrorH, false, kCmdMirrorH},
      {"Zrcadlit svisle"_cz, nullptr, 9, kIconMirrorV, false, kCmdMirrorV},
      {"Otočit vlevo"_cz, nullptr, 0, kIconRotateLeft, false, kCmdRotateLeft},
  };
  static const TMenuEntry kArrangeTop[] = {
      {"Seskupit"_cz, "Ctrl+G", 0, kIconGroup, false, kCmdGroup},
      {"Rozdělit"_cz, "Ctrl+U", 0, kIconUngroup, false, kCmdUngroup},
      {nullptr, nullptr, -1, 0, false, 0},
      {"Na povrch"_cz, "Ctrl+PgUp", 3, kIconToTop, false, kCmdBringToFront},
      {"Na dno"_cz, "Ctrl+PgDn", 3, kIconToBottom, false, kCmdSendToBack},
      {"O jeden nahoru"_cz, "PgUp", 8, kIconOneUp, false, kCmdBringForward},
      {"O jeden dolů"_cz, "PgDn", 10, kIconOneDown, false, kCmdSendBackward},
      {nullptr, nullptr, -1, 0, false, 0},
  };
  static const TMenuEntry kArrangeBottom[] = {
      {nullptr, nullptr, -1, 0, false, 0},
      {"Označit vše"_cz, "Ctrl+A", 3, 0, false, kCmdSelectAll},
      {"Duplikovat výběr"_cz, "Ctrl+D", -1, kIconDuplicate, false, kCmdDuplicate},
      {"Smazat"_cz, "Del", -1, kIconDelete, false, kCmdDelete},
  };
  // A table entry cannot describe a submenu, so this menu is built in three steps: the top table,
  // the transform submenu, then the bottom table, whose first entry draws the line under the
  // submenu. The order of the calls is the order on screen.
  auto* arrange = MakeMenu(kArrangeTop);
  arrange->AddMenu("Transformace"_cz, -1, nullptr, nullptr, MakeMenu(kTransform));
  AddEntries(arrange, kArrangeBottom, std::size(kArrangeBottom));
  bar->AddMenu("Uspořádání"_cz, 0, nullptr, nullptr, arrange);

  static const TMenuEntry kLibraries[] = {
      {"Zobrazit paletu"_cz, nullptr, 9, kIconPaletteWindow, true, kCmdPaletteWindow},
      {"Vložit do knihovny..."_cz, nullptr, 0, kIconLibraryInsert, true, kCmdInsertIntoLibrary},
  };
  bar->AddMenu("Knihovny"_cz, 0, nullptr, nullptr, MakeMenu(kLibraries));
  // Grouping starts disabled and stays so when there is no editor. The calls go through the bar,
  // so the menu holding these items has to be attached first.
  bar->Disable(kCmdGroup);
  bar->Disable(kCmdUngroup);

  static const TMenuEntry kOptions[] = {
      {"Zobrazit rastr"_cz, nullptr, 9, kIconGrid, false, kCmdShowGrid},
      {"Zobrazit vodicí čáry"_cz, nullptr, 9, kIconGuides, false, kCmdShowGuides},
      {nullptr, nullptr, -1, 0, false, 0},
      {"Přichytávat k rastru"_cz, nullptr, 0, 0, false, kCmdSnapGrid},
      {"Přichytávat k vodicím čarám"_cz, nullptr, 15, 0, false, kCmdSnapGuides},
      {nullptr, nullptr, -1, 0, false, 0},
      {"Nastavení"_cz, nullptr, 0, 0, false, kCmdSettings},
      {"Uchovat nastavení pro přístroje"_cz, nullptr, 0, 0, false, kCmdKeepSettings},
  };
  bar->AddMenu("Volby"_cz, 0, nullptr, nullptr, MakeMenu(kOptions));

  if (editor) {
    // Set before the two commands are sent, so that the editor's handlers can already reach this
    // bar while they run.
    editor->Menu = bar;
    view::CEventHandler::Send(editor, vcore::evCommand, kCmdSelectionState);
    view::CEventHandler::Send(editor, vcore::evCommand, kCmdViewChecks);
  }
}

// --- Tool bar ------------------------------------------------------------------------------------

namespace {

// The narrow check button beside a show toggle: its snap toggle.
vtool::CToolCheckBox* NarrowCheck(vtool::CToolBox* box, DWORD command, const char* hint) {
  auto* b = new vtool::CToolCheckBox;
  // The height follows the box's buttons, so ButtonH must have its final value before this is
  // called.
  b->Init(TRect{0, 0, kNarrowCheckWidth, box->ButtonH}, EditorIcon(kIconSnap), EditorIcon(kIconSnap), command, hint);
  box->AddView(b, 0);
  return b;
}

}  // namespace

// Takes the three views out of their box and deletes them. The pointers are then cleared, so a
// second call does nothing and the struct can be filled again.
void TToolBarViews::Free() {
  for (view::CView* v : {static_cast<view::CView*>(SnapGrid), static_cast<view::CView*>(SnapGuides),
                         static_cast<view::CView*>(Zoom)}) {
    if (!v) continue;
    if (v->Owner) v->Owner->Forget(v);
    delete v;
  }
  SnapGrid = SnapGuides = nullptr;
  Zoom = nullptr;
}

void MergeEditorToolBar(vtool::CToolBox* box, CDrawingEditor* editor, TToolBarViews& views) {
  if (!box) return;
  // A repeated merge first drops the views of the previous one, whose pointers would be
  // overwritten below. With a null box the function has already returned and the old views stay.
  views.Free();
  // With grey false the button gets no grey picture at all, whereas the menu entries for the same
  // two library commands reuse the normal one.
  const auto tool = [&](DWORD command, DWORD icon, const char* hint, bool grey = true) {
    box->AddTool(EditorIcon(icon), grey ? EditorGreyIcon(icon) : nullptr, command, hint);
  };
  box->AddSpace();
  tool(kCmdProperties, kIconProperties, "Vlastnosti");
  box->AddSpace();
  tool(kCmdGroup, kIconGroup, "Seskupit");
  tool(kCmdUngroup, kIconUngroup, "Rozdělit"_cz);
  box->Disable(kCmdGroup);
  box->Disable(kCmdUngroup);
  tool(kCmdDuplicate, kIconDuplicate, "Duplikovat výběr"_cz);
  tool(kCmdDelete, kIconDelete, "Smazat");
  box->AddSpace();
  tool(kCmdMirrorH, kIconMirrorH, "Zrcadlit vodorovně"_cz);
  tool(kCmdMirrorV, kIconMirrorV, "Zrcadlit svisle");
  tool(kCmdRotateLeft, kIconRotateLeft, "Otočit vlevo"_cz);
  box->AddSpace();
  tool(kCmdPaletteWindow, kIconPaletteWindow, "Zobrazit paletu", false);
  tool(kCmdInsertIntoLibrary, kIconLibraryInsert, "Vložit do knihovny..."_cz, false);
  box->AddSpace();
  box->AddCheck(EditorIcon(kIconGrid), nullptr, kCmdShowGrid, "Zobrazit rastr");
  // Added directly after its show toggle, so the two stand side by side; another view added
  // between them would part the pair. The guides below follow the same pattern.
  views.SnapGrid = NarrowCheck(box, kCmdSnapGrid, "Přichytávat k rastru"_cz);
  box->AddCheck(EditorIcon(kIconGuides), EditorGreyIcon(kIconGuides), kCmdShowGuides, "Zobrazit vodicí čáry"_cz);
  views.SnapGuides = NarrowCheck(box, kCmdSnapGuides, "Přichytávat k vodicím čarám"_cz);
  box->AddSpace();
  box->AddCheck(EditorIcon(kIconZoomFrame), EditorGreyIcon(kIconZoomFrame), kCmdZoomMode, "Změna měřítka"_cz);
  views.Zoom = new CZoomComboBox;
  views.Zoom->Init();
  views.Zoom->Receiver = editor;
  box->AddView(views.Zoom, vtool::tvCenterY);
  if (editor) {
    // Both pointers are in place before the commands go out, so the handlers can bring the new
    // buttons and the zoom box up to date.
    editor->ToolBar = box;
    editor->ZoomCombo = views.Zoom;
    view::CEventHandler::Send(editor, vcore::evCommand, kCmdSelectionState);
    view::CEventHandler::Send(editor, vcore::evCommand, kCmdViewChecks);
  }
}

}  // namespace vi_cnvsi
