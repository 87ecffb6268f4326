// The drawing document: construction and initialisation, the DataView entry
// points and the library's load hooks, opening, saving and copying files,
// the native file image, painting, the logical coordinates with the
// follow-frame stretching and printing, and the help pages.
#include "dv_sketch/dv_sketch.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <string>

#include "dv_sketch/draw_fv.h"
#include "dv_sketch/draw_pro.h"
#include "qk/cp1250.h"
#include "rtbase/file.h"
#include "rtbase/path.h"
#include "rtbase/redir.h"
#include "rtbase/str.h"
#include "views/vcore.h"
#include "views/vdlg.h"
#include "views/vgr.h"
#include "views/vmenu.h"
#include "views/vwin.h"
#include "w32/clipboard.h"
#include "w32/module.h"
#include "w32/resource.h"
#include "edit.h"
#include "fields.h"

namespace dv_sketch {

// The texts Open and Save hand back through the caller's error buffer. _OpenError means the
// current drawing was left alone; _DataCorrupt comes after it has been cleared.
const char* const _OpenError = "Chyba při otevření souboru"_cz;
const char* const _DataCorrupt = "Porušený formát dat"_cz;
const char* const _WrongFormat = "Špatný formát souboru"_cz;
const char* const _CannotCreate = "Nelze vytvořit soubor"_cz;
const char* const _NotSaved = "Data nebyla uložena"_cz;

namespace {

using namespace sketch_io;

const char* const _Title = "Sketra";
const char* const _FollowFrame = "Sleduj rámeček"_cz;
const char* const _HelpTitle = "Upozornění"_cz;
const char* const _HelpNotFound = "Soubor nápovědy nenalezen."_cz;
const char* const _HelpNotLoaded = "Chyba při načítání souboru nápovědy."_cz;
// Where the help pages are looked for, below the run directory.
const char* const kHelpFolders[] = {"DOC\\SKETRA\\", "DOC\\", ""};
constexpr char kModuleName[] = "dv_sketch.dll";
constexpr std::uint32_t cmPaste = cmEditPaste;
constexpr std::uint32_t cmDelete = cmEditDelete;
constexpr std::uint32_t cmCut = cmEditCut;
constexpr std::uint32_t cmCopy = cmEditCopy;

constexpr vdata::TStr3_ kNativeId = {'.', 'S', 'K', 'W'};
constexpr vdata::TStr3_ kOlderId = {'.', 'S', 'K', 'R'};
constexpr vdata::TStr3_ kSlideId = {'.', 'S', 'L', 'D'};
constexpr vdata::TStr3_ kDrawInstrumentId = {'.', 'V', 'D', 'R'};
constexpr char kChunkKW1[4] = {'.', 'K', 'W', '1'};
constexpr char kChunkKW0[4] = {'.', 'K', 'W', '0'};
constexpr char kChunkKD0[4] = {'.', 'K', 'D', '0'};  // the MS-DOS program's file
// The header text (23 characters and CR LF), then a space and the chunk id.
constexpr char kHeaderText[] = "Sketra format ver. 1.1W\r\n";
constexpr std::uint32_t kHeaderTextSize = 25;
// Offsets count from the start of the image: bytes 0 to 24 are the text, byte 25 the space, bytes
// 26 to 29 the id. OpenDoc seeks straight here and never compares the text before it.
constexpr std::uint32_t kChunkIdPos = 26;
constexpr vdata::TRect kInitialRect{0, 0, 300, 300};
// The name part of a file in the window title, and the title's length.
constexpr std::uint32_t kTitleNameChars = 13;
constexpr std::uint32_t kTitleHigh = 80;
constexpr std::uint32_t kExtHigh = 15;
constexpr std::uint32_t kShareRead = 1;

// Counts the calls of Init_, so that only the first one initialises the libraries below.
int initCount = 0;

struct TFileKind {
  vdata::TStr3_ Id;
  const char* Description;
};
const TFileKind kOpenKinds[] = {
    {kNativeId, "Sketra pro Windows"}, {kOlderId, "Sketra MS-DOS"}, {kSlideId, "AutoCAD SLD formát"_cz}};
const TFileKind kSaveKinds[] = {{kNativeId, "Sketra pro Windows"}, {kDrawInstrumentId, "přístroj draw"_cz}};
constexpr std::uint32_t kDescriptionHigh = 80;

// Steps through a table of file kinds, one per call. A nil id restarts at entry 0; with anything
// else the id's value is not looked up, the cursor just moves on. With three kinds the calls give
// entries 0, 1, 2 and then the nil id with an empty description. The cursor is held at N there, so
// further calls keep answering nil until a nil id comes in.
template <std::size_t N>
void NextKind(const TFileKind (&kinds)[N], std::uint32_t& cursor, std::uint32_t high, char* id,
              std::uint32_t descHigh, char* desc) {
  if (id == nullptr || high < vdata::kIdHigh) return;
  vdata::TStr3_ given;
  std::memcpy(given.data(), id, 4);
  cursor = vdata::SameId(given, vdata::NilId) ? 0 : cursor + 1;
  const bool past = cursor >= N;
  if (past) cursor = N;
  const vdata::TStr3_& next = past ? vdata::NilId : kinds[cursor].Id;
  std::memcpy(id, next.data(), 4);
  const char* text = past ? "" : kinds[cursor].Description;
  if (desc != nullptr) {
    const std::uint32_t room = descHigh < kDescriptionHigh ? descHigh : kDescriptionHigh;
    rtbase::StrAssign(room, desc, static_cast<qk::DWORD>(std::strlen(text)), text);
  }
}

bool SameExt(std::uint32_t high, const char* name, const char* ext) {
  return rtbase::PathHasExt(high, name, static_cast<qk::DWORD>(std::strlen(ext)), ext) != 0;
}

void SetMessage(std::uint32_t errHigh, char* err, const char* text) {
  if (err != nullptr) rtbase::StrAssign(errHigh, err, static_cast<qk::DWORD>(std::strlen(text)), text);
}

// The flag "opened" tells a file that could not be opened from one that opened but could not be
// read in full; Open reacts differently to the two. The stream is filled only when every byte
// arrived.
bool ReadWholeFile(std::uint32_t high, const char* name, vstream::CMemoryStream& into, bool& opened) {
  opened = false;
  const rtbase::HFILE h = rtbase::FileOpenRead(high, name, kShareRead);
  if (h == rtbase::INVALID_FILE) return false;
  opened = true;
  const qk::DWORD size = rtbase::FileSize(h);
  bool ok = size != rtbase::kFileSizeFailed;
  std::string bytes(ok ? size : 0, '\0');
  // The read call takes the buffer's highest index, size - 1, besides the count. For an empty file
  // that would wrap to the largest DWORD, so an empty file skips the read and counts as read.
  if (ok && size > 0) ok = rtbase::FileRead(h, size - 1, bytes.data(), size) == size;
  rtbase::FileClose(h);
  if (ok) into.Init(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  return ok;
}

}  // namespace

// Gives a usable zoom for any float: NaN, an infinity or a value outside kMinScale .. kMaxScale
// becomes 1. The scale is a divisor in ScaleAxis, so a value taken from a file passes through here
// first.
float CheckedScale(float scale) {
  return std::isfinite(scale) && scale >= kMinScale && scale <= kMaxScale ? scale : 1.0f;
}

// --- Construction ----------------------------------------------------------------

CPicture::CPicture()
    : Attributes(sk_cnst::NewObjectAttributes), GridAttributes(sk_cnst::GridAttributes) {
  Paper.PaperAttributes = sk_cnst::PaperAttributes;
  std::memcpy(Palette, sk_cnst::DefaultPalette, sizeof Palette);
  ZoomBackPos = SavedPos = LogPos;
  // Windows gives the same number for the same format name in every process, so separate instances
  // of the program recognise each other's clipboard data.
  ClipboardFormat = w32::RegisterClipboardFormatA(kClipboardFormatName);
}

void CPicture::Init(const vdata::TRect& rect) {
  sk_cnst::InitDefaults();
  vdata::CDataView::Init(rect);
  if (Menu != nullptr) {
    Menu->AddLine();
    Menu->AddItem(_FollowFrame, nullptr, 0, nullptr, nullptr, cmFollowFrame);
    Menu->InitItems();
    if (FollowFrameStored) Menu->Check(cmFollowFrame);
    if (!w32::IsClipboardFormatAvailable(ClipboardFormat)) Menu->Disable(cmPaste);
    // Nothing is selected in a new drawing, so the commands that act on a selection start
    // disabled.
    Menu->Disable(cmDelete);
    Menu->Disable(cmCut);
    Menu->Disable(cmCopy);
  }
  SetSaved(true);
  // The window's size in logical units is the rectangle times the zoom, truncated on each axis. It
  // is set before NewLogDim, which pulls the position against it.
  NewLogSize({static_cast<std::int32_t>(rect.w * ScaleX), static_cast<std::int32_t>(rect.h * ScaleY)});
  NewLogDim(Dimension());
  SetWinTitle(_Title);
}

// Reached both from Done and from SetEditable(false). The pointers are cleared after the delete,
// so a second call finds nothing to do. A window with no Owner is deleted without its Done being
// called.
void CPicture::CloseFloatingWindows() {
  if (ToolWindow != nullptr) {
    if (ToolWindow->Owner != nullptr) ToolWindow->Done();
    delete ToolWindow;
    ToolWindow = nullptr;
  }
  if (ColourPalette != nullptr) {
    if (ColourPalette->Owner != nullptr) ColourPalette->Done();
    delete ColourPalette;
    ColourPalette = nullptr;
  }
}

// The objects go first, then the windows and fonts the drawing owns, and the base class comes
// last. DisposePicture still uses members such as LogDim, so it can't follow the base class's
// Done.
void CPicture::Done() {
  DisposePicture();
  CloseFloatingWindows();
  for (vgr::HFONT f : chosenFonts_) vgr::ReleaseFont(f);
  chosenFonts_.clear();
  for (vwin::CWindow* w : helpWindows_) {
    if (w->Owner != nullptr) w->Done();
    delete w;
  }
  helpWindows_.clear();
  vdata::CDataView::Done();
}


void CPicture::SetSelect(bool on) {
  if (on) OfferPaste(*this);
  vdata::CDataView::SetSelect(on);
}

// The drawing owns the font from here on. Done calls ReleaseFont once for each call made here, so
// hand over a handle once for each reference that is to be given up.
void CPicture::KeepFont(vgr::HFONT font) { chosenFonts_.push_back(font); }

// Loads the library at most once per drawing, however often it is called. After a failed load
// Module stays null, and the next call tries again.
void CPicture::LoadModule() {
  if (Module == nullptr) Module = w32::LoadLibraryA(kModuleName);
}

// Turning editing on needs only the base class. Turning it off also takes away what belongs to
// editing: the selection, the floating windows and the palette's check marks in both menus.
void CPicture::SetEditable(bool editable) {
  vdata::CDataView::SetEditable(editable);
  if (editable) return;
  DissolveSelection();
  CloseFloatingWindows();
  if (Menu != nullptr) Menu->Uncheck(cmShowPalette);
  if (FriendMenuBar != nullptr) FriendMenuBar->Uncheck(cmShowPalette);
  PaletteShown = 0;
  ToolsInColumn = 1;
  if (ToolColumn != nullptr) ToolColumn->SetDisable(false);
}

// The data id is the older ".SKR" one even though files are saved as ".SKW". ScanDataId answers
// the same id and CopyData tests a source against it, so the three have to agree.
vdata::TStr3_ CPicture::GetDataId() { return kOlderId; }

namespace {
// A paper side at the zoom, truncated; a paper read from a file may hold
// any size, so the extent stays within 0 .. 2^31 - 1.
std::int32_t Extent(std::int32_t side, float scale) {
  const double v = std::trunc(static_cast<double>(side) * scale);
  // Written as a negated comparison so that NaN ends here too, along with zero and negative sides.
  // A side of 3 at zoom 1.5 gives 4.5 and comes out as 4.
  if (!(v > 0)) return 0;
  return v >= 2147483647.0 ? 2147483647 : static_cast<std::int32_t>(v);
}
}  // namespace

vdata::TLogCoord CPicture::Dimension() const { return {Extent(Paper.Width, ScaleX), Extent(Paper.Height, ScaleY)}; }

// Objects keep their place relative to the paper. This works out their coordinates anew for the
// given extent, so it has to run after every change of the extent or they stay at the old zoom's
// places.
void CPicture::ApplyRelativeAll(vdata::TLogCoord dim) {
  for (vlist::CBListElem* e = Objects.first; e != nullptr; e = e->next)
    static_cast<draw_obj::CDrawingObject*>(e)->ApplyRelative(static_cast<std::uint32_t>(dim.x),
                                                             static_cast<std::uint32_t>(dim.y));
}

// The argument is ignored: the extent always follows from the paper and the zoom. That is why
// callers may pass the current LogDim after changing a scale and still get the new extent. While
// printing, the position belongs to the walk over the pages and is not pulled.
void CPicture::NewLogDim(vdata::TLogCoord) {
  vdata::CDataView::NewLogDim(Dimension());
  if (!DocPrinting) NewLogPos(LogPos);  // the position stays within the new extent
  ApplyRelativeAll(LogDim);
}

// In a read-only view that follows its frame, the zoom comes from the window instead of the other
// way round. Each axis is fitted by itself: a paper of 300 by 300 in a window of 600 by 300 gets
// scales 2 and 1. A paper side of zero or less would make the division meaningless and leaves the
// zoom as it was.
void CPicture::CalcLogSize(std::int32_t width, std::int32_t height, vdata::TLogCoord& size) {
  vdata::CDataView::CalcLogSize(width, height, size);
  if (!FollowFrame || Editable || Paper.Width <= 0 || Paper.Height <= 0) return;
  ScaleX = static_cast<float>(size.x) / static_cast<float>(Paper.Width);
  ScaleY = static_cast<float>(size.y) / static_cast<float>(Paper.Height);
  // Only the extent is refreshed here; the objects still hold coordinates for the old one until
  // NewRect applies the new size to them.
  LogDim = Dimension();
}

void CPicture::NewRect(const vdata::TRect& rect) {
  vdata::CDataView::NewRect(rect);
  // Uses the window's size, not LogDim: the extent is truncated after a float division and may
  // fall a unit short of the window that the paper is meant to fill.
  if (!Editable && FollowFrame) ApplyRelativeAll(LogSize);
}

void CPicture::SetFollowFrameMark(bool on) {
  if (Menu == nullptr) return;
  if (on) Menu->Check(cmFollowFrame);
  else Menu->Uncheck(cmFollowFrame);
}

// Switches the stretched display. Turning it on first saves the zoom, position, origin and axis
// directions; turning it off brings back only the zoom and the position. A caller that also wants
// the origin and the axes has to call SetCentre with the saved values itself, as
// ApplyContainerState does.
void CPicture::SetFollowFill(bool on) {
  SetFollowFrameMark(on);
  if (on) {
    SavedScale = ScaleX;
    SavedPos = LogPos;
    SavedOrigin[0] = OriginX, SavedOrigin[1] = OriginY;
    SavedAxes[0] = XAxisRight, SavedAxes[1] = YAxisDown;
    SetCentre(0, 0, 1, 1);
    if (Paper.Width > 0 && Paper.Height > 0)
      SetScale(LogPos, static_cast<float>(LogSize.x) / static_cast<float>(Paper.Width),
               static_cast<float>(LogSize.y) / static_cast<float>(Paper.Height), false);
  } else {
    // One saved value serves both axes, which also ends the unequal scales left by the stretching.
    ScaleX = ScaleY = SavedScale;
    NewLogPos(SavedPos);
  }
  // An editable drawing gets the menu mark and the changed view, but its FollowFrame flag stays as
  // it is.
  if (!Editable) FollowFrame = on ? 1 : 0;
  NewLogDim(LogDim);
}

void CPicture::ContainerRegister(vdata::CDataContainer* container) {
  vdata::CDataView::ContainerRegister(container);
  ApplyContainerState(container != nullptr);
}

// Entering a container leaves the stretched display and puts the saved coordinate system back.
// Leaving it stretches the drawing again if FollowFrame is set.
void CPicture::ApplyContainerState(bool inContainer) {
  if (inContainer) {
    InContainer = 1;
    SetFollowFill(false);
    SetCentre(SavedOrigin[0], SavedOrigin[1], SavedAxes[0], SavedAxes[1]);
    return;
  }
  // Saved before SetFollowFill because, with FollowFrame off, that call restores exactly these
  // two. Without this step the view would jump to whatever position and zoom had been saved
  // earlier.
  SavedPos = LogPos;
  SavedScale = ScaleX;
  SetFollowFill(FollowFrame != 0);
  InContainer = 0;
}

// --- Printing --------------------------------------------------------------------

void CPicture::SetDocumentPrinting(bool printing) {
  vdata::CDataView::SetDocumentPrinting(printing);
  if (printing) {
    printSavedPos_ = LogPos;
    if (!Editable) return;
    PrintSavedOrigin[0] = OriginX, PrintSavedOrigin[1] = OriginY;
    PrintSavedAxes[0] = XAxisRight, PrintSavedAxes[1] = YAxisDown;
    PrintSavedScale = ScaleX;
    return;
  }
  if (!Editable) return;
  // The scale comes before the centre: SetScale multiplies the current origin by the change of
  // zoom, and SetCentre then sets the recorded origin exactly, moving the objects by the
  // difference.
  SetScale(printSavedPos_, PrintSavedScale, PrintSavedScale, false);
  SetCentre(PrintSavedOrigin[0], PrintSavedOrigin[1], PrintSavedAxes[0], PrintSavedAxes[1]);
  // Printing in tiles replaced the logical size with the tile step, so it is calculated afresh
  // from the view's rectangle.
  vdata::TLogCoord size;
  CalcLogSize(Rect.w, Rect.h, size);
  NewLogSize(size);
  NewRect(Rect);
}

// Prepares the first page; true means there is one to print. A read-only drawing prints as it
// stands, a fitted one is scaled onto a single page, a tiled one starts at the top left tile, and
// otherwise one page is printed from the paper's corner at zoom 1.
bool CPicture::FirstPrintLogPos(vdata::TLogCoord& pos) {
  pos = {0, 0};
  if (!Editable) return true;
  if (PrintFit) {
    SetCentre(0, 0, 1, 1);
    SetScale({0, 0}, ScaleX * kPrintFitScale, ScaleY * kPrintFitScale, false);
    // Calls the base class directly, because the override would replace the given extent with the
    // paper's. Here the extent has to be the view's rectangle, and the objects are then placed
    // within it.
    vdata::CDataView::NewLogDim({Rect.w, Rect.h});
    ApplyRelativeAll(LogDim);
    return true;
  }
  if (PrintTile) {
    // A tile is at least one unit, so the walk always ends.
    const auto step = [this](std::int32_t side) {
      const std::int64_t s = static_cast<std::int64_t>(side) - PrintOverlap;
      return static_cast<std::int32_t>(s < 1 ? 1 : s);
    };
    PrintPos = {0, 0};
    PrintStep = {step(Rect.w), step(Rect.h)};
    NewLogSize(PrintStep);
    SetCentre(0, 0, 1, 1);
    SetScale(PrintPos, 1.0f, 1.0f, false);
    pos = PrintPos;
    return true;
  }
  SetCentre(0, 0, 1, 1);
  SetScale({0, 0}, 1.0f, 1.0f, false);
  return true;
}

// Walks the tiles from left to right, then down a row. With a width of 1000 and a step of 480 the
// columns start at 0, 480 and 960; the next would be 1440, so x returns to 0 and y moves on. False
// ends the job, and comes at once when there are no tiles.
bool CPicture::NextPrintLogPos(vdata::TLogCoord& pos) {
  if (!Editable || !PrintTile) return false;
  if (static_cast<std::int64_t>(PrintPos.x) + PrintStep.x < LogDim.x) {
    PrintPos.x += PrintStep.x;
  } else {
    if (static_cast<std::int64_t>(PrintPos.y) + PrintStep.y >= LogDim.y) return false;
    PrintPos.y += PrintStep.y;
    PrintPos.x = 0;
  }
  NewLogPos(PrintPos);
  NewLogSize(PrintStep);
  pos = PrintPos;
  return true;
}

// --- Painting --------------------------------------------------------------------

namespace {
// A length of the paper at the zoom, rounded; a paper read from a file may
// hold any value, so the result stays within the 32-bit range.
std::int32_t ScaledLength(std::int32_t length, float scale) {
  const double v = std::trunc(static_cast<double>(length) * scale + 0.5);
  // Only NaN differs from itself. It becomes 0 here because converting it to an integer is
  // undefined.
  if (!(v == v)) return 0;
  return v >= 2147483647.0 ? 2147483647 : v <= -2147483648.0 ? -2147483647 - 1 : static_cast<std::int32_t>(v);
}
// Grid positions of one axis at most (a step finer than a pixel still ends).
constexpr std::uint32_t kMaxGridSteps = 1u << 16;
// a - b modulo 2^32: positions and origins read from a file may hold any value.
std::int32_t Sub(std::int64_t a, std::int64_t b) {
  // The difference goes through unsigned types, where wrapping is defined: 2147483647 - (-1) gives
  // -2147483648 and not undefined behaviour.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(a - b)));
}
}  // namespace

// A selection of several objects is a group that is not itself in Objects, while its members stay
// in the list with the member flag set. A selected group that does stand in the list is an
// ordinary object, and then the answer is null.
draw_obj::CDrawingObject* CPicture::TemporaryGroup() const {
  if (Selected == nullptr || Selected->Kind != draw_obj::kGroup) return nullptr;
  for (const vlist::CBListElem* e = Objects.first; e != nullptr; e = e->next)
    if (e == Selected) return nullptr;
  return Selected;
}

// An object without the member flag paints itself. A flagged one is never painted alone: its
// temporary group paints in its place, and only if SelectionPainted is set. A flag left on an
// object outside the group would therefore make it invisible.
void CPicture::PaintObject(draw_obj::CDrawingObject* o, draw_obj::CDrawingObject* group) {
  const std::int32_t offX = Sub(LogPos.x, OriginX), offY = Sub(LogPos.y, OriginY);
  const auto w = static_cast<std::uint32_t>(LogDim.x), h = static_cast<std::uint32_t>(LogDim.y);
  if (!(o->State & draw_obj::stGroupMember)) o->Paint(offX, offY, w, h);
  else if (group != nullptr && SelectionPainted && static_cast<draw_obj::CGroupObject*>(group)->HasMember(o))
    group->Paint(offX, offY, w, h);
}

void CPicture::PaintView() {
  const bool printing = (State & view::sfPrinting) != 0;
  if (printing) {
    vgr::SetDeviceUnits();
    // A page shows the view's area: the overlap of tiles is what the step leaves.
    vgr::PushClipRect(0, 0, vgr::PtToPxH(Rect.w), vgr::PtToPxV(Rect.h));
  }
  PaintPaper();
  draw_obj::CDrawingObject* group = TemporaryGroup();
  if (!printing) {
    if (GridShown && Editable) PaintGrid();
    // The area to repaint in object coordinates.
    const std::int32_t minX = vgr::GetMinX(), minY = vgr::GetMinY();
    // Object coordinates are unsigned with kBias added, so that places on either side of the
    // origin compare correctly as unsigned numbers. The repaint area gets the same bias before the
    // comparison; without it a point left of the origin would look like a huge value.
    const std::uint32_t ax = static_cast<std::uint32_t>(Sub(std::int64_t{minX} + LogPos.x, OriginX)) + draw_pro::kBias;
    const std::uint32_t ay = static_cast<std::uint32_t>(Sub(std::int64_t{minY} + LogPos.y, OriginY)) + draw_pro::kBias;
    const auto aw = static_cast<std::uint32_t>(vgr::GetMaxX() - minX + 1);
    const auto ah = static_cast<std::uint32_t>(vgr::GetMaxY() - minY + 1);
    for (vlist::CBListElem* e = Objects.first; e != nullptr; e = e->next) {
      auto* o = static_cast<draw_obj::CDrawingObject*>(e);
      const draw_obj::CDrawingObject& box = group != nullptr ? *group : *o;
      const bool inside = box.X <= ax + aw && ax <= box.X + box.Width && box.Y <= ay + ah && ay <= box.Y + box.Height;
      if (inside && (o != Selected || SelectionPainted)) PaintObject(o, group);
    }
    if (HandlesShown && SelectionPainted && Selected != nullptr) {
      sk_cnst::ApplyAttributes(&sk_cnst::HandleAttributes);
      // With any tool but the pointer the handles get another fill pattern. It has to follow
      // ApplyAttributes, which sets up the rest of their look.
      if (Tool != kPointerTool) vgr::SetGCPaperPattern(vgr::GetStockPattern(kOtherToolHandlePattern));
      Selected->PaintHandles(Sub(LogPos.x, OriginX), Sub(LogPos.y, OriginY), static_cast<std::uint32_t>(LogDim.x),
                             static_cast<std::uint32_t>(LogDim.y));
    }
  } else {
    // A page takes every object without an area test; the clip rectangle cuts off what falls
    // outside. The stPainting flag is up only while that object is being painted for print.
    for (vlist::CBListElem* e = Objects.first; e != nullptr; e = e->next) {
      auto* o = static_cast<draw_obj::CDrawingObject*>(e);
      o->State |= draw_obj::stPainting;
      PaintObject(o, group);
      o->State &= static_cast<std::uint8_t>(~draw_obj::stPainting);
    }
    vgr::PopClipRect();
    vgr::SetDisplayUnits();
  }
  // A request to leave the selection out holds for one paint only, since the flag is set again at
  // the end of each.
  SelectionPainted = 1;
}

void CPicture::PaintPaper() {
  sk_cnst::ApplyAttributes(&Paper.PaperAttributes);
  const bool printing = (State & view::sfPrinting) != 0;
  vdata::TLogCoord dim = LogDim;
  // A stretched paper reaches the window's last pixel.
  if (!Editable && FollowFrame) dim = {Sub(dim.x, -1), Sub(dim.y, -1)};
  const std::int32_t x = vgr::PtToPxH(Sub(0, LogPos.x)), y = vgr::PtToPxV(Sub(0, LogPos.y));
  const std::int32_t w = vgr::PtToPxH(dim.x), h = vgr::PtToPxV(dim.y);
  const std::int32_t shadow = vgr::PtToPxH(ScaledLength(Paper.ShadowWidth, ScaleX));
  const std::int32_t frame = vgr::PtToPxH(ScaledLength(Paper.FrameWidth, ScaleX));
  if (Paper.ShadowOn) {
    vgr::ShadedFrame(x, y, w, h, shadow);
    // With a shadow the sheet is drawn inside the shaded frame, moved in by the shadow's width on
    // all four sides: width 300 with shadow 5 leaves 290, starting 5 further in.
    const std::int32_t ix = Sub(x, -std::int64_t{shadow}), iy = Sub(y, -std::int64_t{shadow});
    const std::int32_t iw = Sub(w, 2 * std::int64_t{shadow}), ih = Sub(h, 2 * std::int64_t{shadow});
    if (Paper.FrameOn) vgr::FrameFill(ix, iy, iw, ih, frame);
    else vgr::Rectangle(ix, iy, iw, ih);
  } else if (Paper.FrameOn) {
    vgr::FrameFill(x, y, w, h, frame);
  } else {
    vgr::Rectangle(x, y, w, h);
  }
  // What follows fills the window beside and below the paper. A printed page needs none of it, and
  // a stretched paper leaves no such area.
  if (printing || (!Editable && FollowFrame)) return;
  vgr::SetGContext(GetPGContext(kBesidePaperContext));
  // NewLogPos pulls the position to 0 when the paper is narrower than the window, so this strip
  // starts at the paper's width with no scroll offset. The same holds for the height below.
  if (dim.x < LogSize.x)
    vgr::Rectangle(vgr::PtToPxH(dim.x), 0, vgr::PtToPxH(Sub(LogSize.x, dim.x)), vgr::PtToPxV(LogSize.y));
  if (dim.y < LogSize.y)
    vgr::Rectangle(0, vgr::PtToPxV(dim.y), vgr::PtToPxH(LogSize.x), vgr::PtToPxV(Sub(LogSize.y, dim.y)));
}

void CPicture::PaintGrid() {
  sk_cnst::ApplyAttributes(&GridAttributes);
  const double k = Unit == unCentimetres ? ScaleX * kUnitsPerCm : Unit == unInches ? ScaleX * kUnitsPerInch : ScaleX;
  const double step = GridStep * k;
  // The negated test also refuses NaN. A step of zero would put every position on the origin and
  // run the loop below to its limit.
  if (!(step > 0.0) || !std::isfinite(step)) return;
  const std::int32_t r = LogDim.x < LogSize.x ? LogDim.x : LogSize.x;
  const std::int32_t b = LogDim.y < LogSize.y ? LogDim.y : LogSize.y;
  // The used positions of one axis, outwards from the origin both ways.
  const auto positions = [step](std::int32_t origin, std::int32_t limit, bool horizontal) {
    std::vector<std::int32_t> used;
    for (std::uint32_t n = 0; n < kMaxGridSteps; ++n) {
      // Each position is n times the step and not the previous one plus a step, so the rounding of
      // one line never adds up across the grid.
      const double units = std::trunc(n * step + 0.5);
      if (units > 2147483647.0) break;
      const auto u = static_cast<std::int32_t>(units);
      const std::int32_t off = horizontal ? vgr::PtToPxH(u) : vgr::PtToPxV(u);
      const std::int64_t neg = static_cast<std::int64_t>(origin) - off, pos = static_cast<std::int64_t>(origin) + off;
      // The origin itself (n = 0) is one position of both sides.
      if (neg > 0 && (n != 0 || pos >= limit)) used.push_back(static_cast<std::int32_t>(neg));
      if (pos < limit) used.push_back(static_cast<std::int32_t>(pos));
      if (pos > limit && neg < 0) break;
    }
    return used;
  };
  const std::vector<std::int32_t> xs = positions(vgr::PtToPxH(Sub(OriginX, LogPos.x)), r, true);
  const std::vector<std::int32_t> ys = positions(vgr::PtToPxV(Sub(OriginY, LogPos.y)), b, false);
  // Any kind but 0 plots single points where the lines would cross; kind 0 draws the lines
  // themselves.
  if (GridKind != 0) {
    for (std::int32_t gx : xs)
      for (std::int32_t gy : ys) vgr::Plot(gx, gy);
    return;
  }
  for (std::int32_t gx : xs) vgr::Line(gx, 0, gx, b);
  for (std::int32_t gy : ys) vgr::Line(0, gy, r, gy);
}

// Moves the origin without moving the picture. Object coordinates count from the origin, so each
// object shifts by old minus new origin, as a fraction of the paper: going from 100 to 0 on an
// extent of 400 adds 0.25. With the origin unchanged the shift is 0 and the call only applies the
// present extent to the objects, which SetScale relies on.
void CPicture::SetCentre(std::int32_t x, std::int32_t y, std::uint8_t xAxisRight, std::uint8_t yAxisDown) {
  const vdata::TLogCoord d = Dimension();
  const double dx = static_cast<double>(OriginX) - x, dy = static_cast<double>(OriginY) - y;
  // An extent of 0 has no fractions, so the shift is 0 there and the division is skipped.
  const auto fx = static_cast<float>(d.x != 0 ? dx / d.x : 0.0);
  const auto fy = static_cast<float>(d.y != 0 ? dy / d.y : 0.0);
  for (vlist::CBListElem* e = Objects.first; e != nullptr; e = e->next) {
    auto* o = static_cast<draw_obj::CDrawingObject*>(e);
    if (o->State & draw_obj::stGroupMember) continue;
    o->MoveRelative(fx, fy);
    o->ApplyRelative(static_cast<std::uint32_t>(d.x), static_cast<std::uint32_t>(d.y));
  }
  OriginX = x, OriginY = y;
  XAxisRight = xAxisRight, YAxisDown = yAxisDown;
  // The rulers that exist show the new origin and directions (and the zoom
  // a new scale brought through here).
  RulersFollow();
}

namespace {
// One axis of SetScale: TRUE when the value was taken.
bool ScaleAxis(float value, float& scale, std::int32_t& origin) {
  // NaN fails both comparisons, so it is refused like a value out of range, and the scale and
  // origin of that axis stay as they were.
  if (!(value >= kMinScale && value <= kMaxScale)) return false;
  // The old scale is kept because the origin grows by the ratio of the two: 100 at zoom 1 becomes
  // 150 at zoom 1.5.
  const float old = scale;
  scale = value;
  // Rounded half up: truncating after adding 0.5 moved a negative origin
  // a unit towards 0 at every zoom, even at the same scale.
  const double o = std::floor(static_cast<double>(origin) * (scale / old) + 0.5);
  origin = o >= 2147483647.0 ? 2147483647 : o <= -2147483648.0 ? -2147483647 - 1 : static_cast<std::int32_t>(o);
  return true;
}
// A position that would show the window beyond the document's end.
std::int32_t Pulled(std::int32_t pos, std::int32_t dim, std::int32_t window) {
  if (static_cast<std::uint32_t>(dim) - static_cast<std::uint32_t>(pos) >= static_cast<std::uint32_t>(window))
    return pos;
  // Pulls back to the last position that still fills the window: extent 1000, window 300 and
  // position 800 leave 200 to show, so the answer is 700. A document no larger than its window
  // goes to 0.
  return dim > window ? dim - window : 0;
}
}  // namespace

// Sets the zoom of both axes and carries everything that depends on it along. The order matters:
// the scales and origin first, then the objects through SetCentre, then the extent through
// NewLogDim, and only then the position, which is checked against the new extent.
void CPicture::SetScale(vdata::TLogCoord position, float scaleX, float scaleY, bool keepPosition) {
  const bool x = ScaleAxis(scaleX, ScaleX, OriginX);
  const bool y = ScaleAxis(scaleY, ScaleY, OriginY);
  // One accepted axis is enough to go on; the call is dropped only when both values were refused.
  if (!x && !y) return;
  SetCentre(OriginX, OriginY, XAxisRight, YAxisDown);
  NewLogDim(LogDim);
  // keepPosition skips just this check. Outside printing, NewLogPos still pulls a position that
  // would run past the end.
  if (!keepPosition) {
    position.x = Pulled(position.x, LogDim.x, LogSize.x);
    position.y = Pulled(position.y, LogDim.y, LogSize.y);
  }
  NewLogPos(position);
}

void CPicture::RulersFollow() {
  if (HorizontalRuler != nullptr) {
    HorizontalRuler->SetOrigin(OriginX, XAxisRight);
    HorizontalRuler->SetScale(ScaleX);
  }
  if (VerticalRuler != nullptr) {
    VerticalRuler->SetOrigin(OriginY, YAxisDown);
    VerticalRuler->SetScale(ScaleY);
  }
}

void CPicture::NewLogPos(vdata::TLogCoord pos) {
  // While printing, a position is taken as it is: the last tile of a row may reach past the
  // paper's edge and must not be pulled back over the one before it.
  if (!DocPrinting) {
    const auto pull = [](std::int32_t p, std::int32_t dim, std::int32_t window) {
      // The sum is taken in 64 bits, as a position near the 32-bit limit plus the window's size
      // would overflow.
      if (p == 0 || static_cast<std::int64_t>(p) + window <= dim) return p;
      return dim > window ? dim - window : 0;
    };
    pos.x = pull(pos.x, LogDim.x, LogSize.x);
    pos.y = pull(pos.y, LogDim.y, LogSize.y);
  }
  vdata::CDataView::NewLogPos(pos);
  // The rulers read LogPos after the base class has run, so they follow the position that was
  // actually taken. They scroll only when shown and when both exist.
  if (RulersShown && HorizontalRuler != nullptr && VerticalRuler != nullptr) {
    HorizontalRuler->SetScroll(LogPos.x);
    VerticalRuler->SetScroll(LogPos.y);
  }
}

bool CPicture::DataEmpty() { return Empty != 0; }

void CPicture::AppendObject(draw_obj::CDrawingObject* object) {
  Objects.Append(object);
  Empty = 0;
}

// Breaks up a selection of several objects so that each stands by itself in Objects again. Ungroup
// hands the members back before the group object is disposed of. A single selected object is just
// deselected.
void CPicture::DissolveSelection() {
  if (auto* group = static_cast<draw_obj::CGroupObject*>(TemporaryGroup())) {
    group->Ungroup(static_cast<std::uint32_t>(LogDim.x), static_cast<std::uint32_t>(LogDim.y));
    group->Dispose();
  }
  Selected = nullptr;
}

void CPicture::DisposePicture() {
  // The temporary group is not in Objects, so the loop below would never reach it.
  DissolveSelection();
  while (Objects.first != nullptr) {
    vlist::CBListElem* e = Objects.first;
    // Remove works on the list's current element, so that has to be pointed at the first one
    // before each call.
    Objects.current = e;
    Objects.Remove();
    static_cast<draw_obj::CDrawingObject*>(e)->Dispose();
  }
  Objects.Reset();
}

// Leaves an empty drawing that counts as saved and has the bare title. The paper, the palette, the
// zoom and the origin keep their values.
void CPicture::Clear() {
  NewLogPos({0, 0});
  Attributes = sk_cnst::NewObjectAttributes;
  DisposePicture();
  Empty = 1;
  SetWinTitle(_Title);
  SetSaved(true);
}

void CPicture::CopyData(vdata::CDataView* source) {
  auto* src = dynamic_cast<CPicture*>(source);
  // Copying a drawing onto itself is refused, since its own objects would be disposed of before
  // they could be cloned.
  if (src == nullptr || src == this || !src->DataCompatible(GetDataId())) return;
  if (!Empty) DisposePicture();
  const bool madeEditable = !src->Editable;
  // A read-only source is made editable for the length of the copy and set back at the end. An
  // early return added between the two would leave it editable.
  if (madeEditable) src->SetEditable(true);
  Paper = src->Paper;
  std::memcpy(Palette, src->Palette, sizeof Palette);
  OriginX = src->OriginX, OriginY = src->OriginY;
  XAxisRight = src->XAxisRight, YAxisDown = src->YAxisDown;
  PrintFit = src->PrintFit, PrintTile = src->PrintTile;
  ScaleX = src->ScaleX, ScaleY = src->ScaleY;
  FollowFrame = FollowFrameStored = src->FollowFrameStored;
  SetFollowFrameMark(FollowFrameStored != 0);
  // The scales are already assigned, so the ratio is 1 and the copied origin stays put; the call
  // serves to bring the extent, position and rulers in line with the copied values.
  SetScale(src->LogPos, ScaleX, ScaleY, false);
  Empty = src->Empty;
  SetSaved(Empty != 0);
  // An empty source ends the copy here; it goes back to read-only all the same.
  if (!Empty) {
    src->DissolveSelection();
    // Both extents go to Clone, because the zoom and so the extent may differ between the two
    // drawings. An object that gives no clone is left out and the copy goes on.
    const vdata::TLogCoord from = src->Dimension(), to = Dimension();
    for (vlist::CBListElem* e = src->Objects.first; e != nullptr; e = e->next) {
      draw_obj::CDrawingObject* c = static_cast<draw_obj::CDrawingObject*>(e)->Clone(
          static_cast<std::uint32_t>(from.x), static_cast<std::uint32_t>(from.y), static_cast<std::uint32_t>(to.x),
          static_cast<std::uint32_t>(to.y));
      if (c != nullptr) Objects.Append(c);
    }
    // An editable copy always ends at zoom 1, whatever the zoom of its source.
    if (Editable) SetScale(LogPos, 1.0f, 1.0f, false);
  }
  if (madeEditable) src->SetEditable(false);
  else if (!Editable && !Empty) ApplyContainerState(false);
}

vdata::CDataView* CPicture::Copy() {
  auto* copy = new CPicture;
  copy->RulersShown = RulersShown;
  copy->Init(Rect);
  copy->Unit = Unit;
  copy->CopyData(this);
  return copy;
}

// The exact size of the native image: the fixed part before the objects plus each object's record.
// WriteNative produces the same bytes, so a change of the layout there has to be matched in
// kObjectsPos or RecordSize.
std::uint32_t CPicture::DocSize() {
  std::uint32_t size = kObjectsPos;
  for (vlist::CBListElem* e = Objects.first; e != nullptr; e = e->next)
    size += static_cast<draw_obj::CDrawingObject*>(e)->RecordSize();
  return size;
}

bool CPicture::AbleOpen(std::uint32_t, const char* id) {
  if (id == nullptr) return false;
  vdata::TStr3_ t;
  std::memcpy(t.data(), id, 4);
  return vdata::SameId(t, kNativeId) || vdata::SameId(t, kOlderId) || vdata::SameId(t, kSlideId);
}

// Fewer kinds can be saved than opened: ".SKR" and ".SLD" are read only, and a drawing from either
// is saved under a new extension.
bool CPicture::AbleSave(std::uint32_t, const char* id) {
  if (id == nullptr) return false;
  vdata::TStr3_ t;
  std::memcpy(t.data(), id, 4);
  return vdata::SameId(t, kNativeId) || vdata::SameId(t, kDrawInstrumentId);
}

// The cursor belongs to the drawing, so only one such walk can run at a time; GetSaveId has a
// cursor of its own.
void CPicture::GetOpenId(std::uint32_t high, char* id, std::uint32_t descHigh, char* desc) {
  NextKind(kOpenKinds, openCursor_, high, id, descHigh, desc);
}

void CPicture::GetSaveId(std::uint32_t high, char* id, std::uint32_t descHigh, char* desc) {
  NextKind(kSaveKinds, saveCursor_, high, id, descHigh, desc);
}

void CPicture::SetTitleFromName(const char* name) {
  const char* base = name;
  for (const char* p = name; *p; ++p)
    if (*p == '\\' || *p == '/' || *p == ':') base = p + 1;
  std::string part(base);
  const std::size_t dot = part.rfind('.');
  // Only the stem is shortened, to 13 characters, so the extension stays visible:
  // "LONGDRAWINGNAME.SKW" shows as "Sketra - LONGDRAWINGNA.SKW".
  std::string stem = dot == std::string::npos ? part : part.substr(0, dot);
  const std::string ext = dot == std::string::npos ? std::string() : part.substr(dot);
  if (stem.size() > kTitleNameChars) stem.resize(kTitleNameChars);
  std::string title = std::string(_Title) + " - " + stem + ext;
  if (title.size() > kTitleHigh) title.resize(kTitleHigh);
  SetWinTitle(title.c_str());
}

// --- Open and save -----------------------------------------------------------------

bool CPicture::Open(std::uint32_t high, const char* name, std::uint32_t errHigh, char* err) {
  SetMessage(errHigh, err, "");
  // The extension only decides between a slide and a document. Which version of the document
  // format it is comes from the chunk id, read in OpenDoc.
  const bool slide = SameExt(high, name, "SLD");
  if (!slide && !SameExt(high, name, "SKR") && !SameExt(high, name, "SKW")) {
    SetMessage(errHigh, err, _WrongFormat);
    return false;
  }
  // A slide is read in slide dots from the origin, both axes as the
  // screen's; the coordinate system comes back in every case.
  const std::int32_t originX = OriginX, originY = OriginY;
  const std::uint8_t xRight = XAxisRight, yDown = YAxisDown;
  if (slide) {
    SetCentre(0, 0, 1, 1);
    SetScale(LogPos, 1.0f, 1.0f, false);
  }
  const auto restore = [&] {
    if (slide) SetCentre(originX, originY, xRight, yDown);
  };
  // The whole file is read into memory before the old drawing is touched, so a name that can't be
  // opened costs nothing. From Clear onwards the old drawing is gone, and a failure leaves an
  // empty one.
  vstream::CMemoryStream s;
  bool opened = false;
  const bool read = ReadWholeFile(high, name, s, opened);
  if (!opened) {
    SetMessage(errHigh, err, _OpenError);
    restore();
    return false;
  }
  Clear();
  vgr::SetStockMouse(10);
  if (!read || !(slide ? OpenSLD(&s) : OpenDoc(&s))) {
    Clear();
    vgr::SetStockMouse(0);
    SetMessage(errHigh, err, _DataCorrupt);
    restore();
    return false;
  }
  if (slide) {
    // Slides count upwards: every object is mirrored top to bottom within
    // the whole drawing.
    const auto w = static_cast<std::uint32_t>(LogDim.x), h = static_cast<std::uint32_t>(LogDim.y);
    for (vlist::CBListElem* e = Objects.first; e != nullptr; e = e->next) {
      auto* o = static_cast<draw_obj::CDrawingObject*>(e);
      // The member flag is up only around Flip. It has to come off again, because PaintObject
      // doesn't paint a flagged object that belongs to no group.
      o->State |= draw_obj::stGroupMember;
      o->Flip(1, 0);
      o->State &= static_cast<std::uint8_t>(~draw_obj::stGroupMember);
      o->ApplyRelative(w, h);
    }
    // The drawing can't be saved back as a slide, so it counts as unsaved from the start.
    SetSaved(false);
  }
  SetFileNames(name);
  vgr::SetStockMouse(0);
  SetTitleFromName(name);
  restore();
  return true;
}

namespace {
// The earlier file of a save moves to its name with the extension "BAK",
// unless a backup of that name is there already.
void MoveToBackup(std::uint32_t length, const char* target) {
  // "PLAN.SKW" becomes "PLAN.BAK". The result of the rename is not reported; Save looks afterwards
  // whether the earlier file is still in its place.
  char backup[vdata::kFileNameHigh + 1] = {};
  rtbase::StrAssign(vdata::kFileNameHigh, backup, length, target);
  rtbase::PathSetExt(vdata::kFileNameHigh, backup, 3, "BAK");
  rtbase::FileRename(length, target, vdata::kFileNameHigh, backup);
}
}  // namespace

bool CPicture::Save(std::uint32_t high, const char* name, std::uint32_t errHigh, char* err) {
  SetMessage(errHigh, err, "");
  char* target = const_cast<char*>(name);  // the caller's buffer takes the new extension
  char ext[kExtHigh + 1] = {};
  rtbase::PathGetExt(high, target, kExtHigh, ext);
  if (std::strcmp(ext, "VDR") == 0) {
    SaveFormat = sfDrawInstrument;
  } else {
    if (std::strcmp(ext, "SKW") != 0) rtbase::PathSetExt(high, target, 3, "SKW");
    SaveFormat = sfNative;
  }
  // Measured only now, since setting the extension may have changed the length of the name.
  const std::uint32_t length = rtbase::StrLength(high, target);
  if (Empty) {
    // A drawing without objects writes no file: the earlier file moves to
    // the backup name, as it does before any save, and the save succeeds.
    MoveToBackup(length, target);
    return true;
  }
  // The image goes to a second file first, for example "PLAN.SKW.$$$", so the earlier file stays
  // untouched until the new one is completely written, flushed and closed.
  std::string temp(target, length);
  temp += ".$$$";
  const rtbase::HFILE h = rtbase::RedCreate(static_cast<qk::DWORD>(temp.size()), temp.c_str(), kShareRead);
  if (h == rtbase::INVALID_FILE) {
    SetMessage(errHigh, err, _CannotCreate);
    return false;
  }
  vgr::SetStockMouse(10);
  vstream::CMemoryStream image;
  bool ok = SaveDoc(&image);
  if (ok) ok = rtbase::FileWrite(h, image.Size(), image.Data(), image.Size()) && rtbase::FileFlush(h);
  rtbase::FileClose(h);
  if (ok) {
    MoveToBackup(length, target);
    // When a backup already existed the earlier file could not be renamed and is still here. It is
    // deleted, as the rename that follows needs the name free.
    if (rtbase::FileExists(length, target)) rtbase::FileDelete(length, target);
    ok = rtbase::FileRename(static_cast<qk::DWORD>(temp.size()), temp.c_str(), length, target) != 0;
  }
  if (!ok) rtbase::FileDelete(static_cast<qk::DWORD>(temp.size()), temp.c_str());
  vgr::SetStockMouse(0);
  if (!ok) {
    SetMessage(errHigh, err, _NotSaved);
    return false;
  }
  SetFileNames(target);
  SetTitleFromName(target);
  return true;
}

// --- The native file image ---------------------------------------------------------

bool CPicture::WriteNative(vstream::CStream& s) {
  if (!WriteBytes(s, kHeaderText, kHeaderTextSize) || !WriteU8(s, ' ') || !WriteBytes(s, kChunkKW1, 4)) return false;
  // Only the horizontal zoom is stored, as the bits of the float; reading gives it to both axes.
  if (!WriteU32(s, static_cast<std::uint32_t>(LogPos.x)) || !WriteU32(s, static_cast<std::uint32_t>(LogPos.y)) ||
      !WriteU32(s, std::bit_cast<std::uint32_t>(ScaleX)) || !WriteU32(s, static_cast<std::uint32_t>(OriginX)) ||
      !WriteU32(s, static_cast<std::uint32_t>(OriginY)) || !WriteU8(s, XAxisRight) || !WriteU8(s, YAxisDown) ||
      !WriteU8(s, FollowFrameStored))
    return false;
  for (const auto& e : Palette)
    if (!WriteU32(s, e.Color) || !WriteU8(s, e.Flag)) return false;
  // The end of the objects isn't known yet, so its place is remembered and holds a provisional
  // value. Once the objects are written the real end goes in here. It is a position in the stream,
  // not a length.
  const std::uint32_t patch = s.GetPos();
  if (!WriteU32(s, patch)) return false;
  if (!WriteU32(s, static_cast<std::uint32_t>(Paper.Width)) || !WriteU32(s, static_cast<std::uint32_t>(Paper.Height)) ||
      !WriteU32(s, static_cast<std::uint32_t>(Paper.ShadowWidth)) ||
      !WriteU32(s, static_cast<std::uint32_t>(Paper.FrameWidth)) || !WriteU8(s, Paper.SizeCode) ||
      !WriteU8(s, Paper.FrameOn) || !WriteU8(s, Paper.ShadowOn) || !draw_obj::WriteAttributes(s, Paper.PaperAttributes))
    return false;
  // Every object has to be written as itself, not as a member of a selection that is not in the
  // list.
  DissolveSelection();
  for (vlist::CBListElem* e = Objects.first; e != nullptr; e = e->next)
    if (!static_cast<draw_obj::CDrawingObject*>(e)->Write(s, draw_obj::rfNative)) return false;
  const std::uint32_t end = s.GetPos();
  s.Seek(patch);
  const bool patched = WriteU32(s, end);
  // Goes back to the end, so that the caller can write on behind the image.
  s.Seek(end);
  return patched && s.IOresult() == 0;
}

bool CPicture::SaveDoc(vstream::CStream* stream) {
  // The image's size is known: a stream in memory takes it in one piece.
  if (stream != nullptr && SaveFormat == sfNative) {
    // Added in 64 bits: if the total passes the 32-bit limit, the stream is not sized in advance
    // and the writing starts all the same.
    const std::uint64_t end = static_cast<std::uint64_t>(stream->GetPos()) + DocSize();
    if (end <= UINT32_MAX) stream->Resize(static_cast<std::uint32_t>(end));
  }
  bool ok = false;
  if (stream != nullptr && SaveFormat == sfNative) ok = WriteNative(*stream);
  else if (stream != nullptr && SaveFormat == sfDrawInstrument) ok = WriteDrawInstrument(*stream);
  // The format holds for one save. Whatever the outcome it falls back to native, so a save in the
  // other format has to set it each time.
  SaveFormat = sfNative;
  if (ok) SetSaved(true);
  return ok;
}

bool CPicture::ReadNative(vstream::CStream& s, std::uint8_t format, std::uint32_t& end) {
  std::uint32_t x, y, scale, ox, oy;
  if (!ReadU32(s, x) || !ReadU32(s, y) || !ReadU32(s, scale) || !ReadU32(s, ox) || !ReadU32(s, oy)) return false;
  // FollowFrame is read before TakeViewRecord, which copies it to FollowFrameStored.
  if (!ReadU8(s, XAxisRight) || !ReadU8(s, YAxisDown) || !ReadU8(s, FollowFrame)) return false;
  std::uint8_t palette[sk_cnst::kPaletteEntries * sk_cnst::kPaletteEntrySize];
  if (!ReadExact(s, palette, sizeof palette) || !ReadU32(s, end)) return false;
  TakeViewRecord({static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)}, std::bit_cast<float>(scale),
                 static_cast<std::int32_t>(ox), static_cast<std::int32_t>(oy), palette);
  std::uint32_t pw, ph, sw, fw;
  if (!ReadU32(s, pw) || !ReadU32(s, ph) || !ReadU32(s, sw) || !ReadU32(s, fw) || !ReadU8(s, Paper.SizeCode) ||
      !ReadU8(s, Paper.FrameOn) || !ReadU8(s, Paper.ShadowOn) || !draw_obj::ReadAttributes(s, Paper.PaperAttributes))
    return false;
  Paper.Width = static_cast<std::int32_t>(pw), Paper.Height = static_cast<std::int32_t>(ph);
  Paper.ShadowWidth = static_cast<std::int32_t>(sw), Paper.FrameWidth = static_cast<std::int32_t>(fw);
  // The end offset lies within the stream and after the document record.
  const std::uint32_t recordEnd = s.GetPos();
  if (end < recordEnd || end > s.Size()) return false;
  // Set directly, since ReadObjects places each object by this extent as soon as it is read.
  LogDim = Dimension();
  return ReadObjects(s, format, end);
}

void CPicture::TakeViewRecord(vdata::TLogCoord pos, float scale, std::int32_t originX, std::int32_t originY,
                              const std::uint8_t* palette) {
  LogPos = pos;
  ZoomBackPos = SavedPos = LogPos;
  ScaleX = ScaleY = CheckedScale(scale);
  ZoomBackScale = SavedScale = 1.0f;
  OriginX = originX;
  OriginY = originY;
  SavedOrigin[0] = OriginX, SavedOrigin[1] = OriginY;
  FollowFrameStored = FollowFrame;
  // Each entry takes 5 bytes, the colour in four and then its flag: entry 2 lies at bytes 10 to
  // 14.
  for (std::uint32_t i = 0; i < sk_cnst::kPaletteEntries; ++i) {
    Palette[i].Color = GetU32(palette + 5 * i);
    Palette[i].Flag = palette[5 * i + 4];
  }
}

bool CPicture::ReadObjects(vstream::CStream& s, std::uint8_t format, std::uint32_t end) {
  const auto w = static_cast<std::uint32_t>(LogDim.x), h = static_cast<std::uint32_t>(LogDim.y);
  while (s.IOresult() == 0 && s.GetPos() < end) {
    // The older file gives each object a 16-bit record code, the others
    // its kind byte.
    std::uint8_t kind = 0;
    if (format == draw_obj::rfOlder) {
      std::uint8_t code[2];
      if (!ReadExact(s, code, 2)) return false;
      kind = draw_obj::OlderKind(GetU16(code));
    } else if (!ReadU8(s, kind)) {
      return false;
    }
    draw_obj::CDrawingObject* o = draw_obj::CreateObject(kind);
    // The length of a record is known only to the object that reads it, so an unknown kind can't
    // be skipped and the reading fails.
    if (o == nullptr) return false;
    o->State |= draw_obj::stBeingRead;
    // An object that reads well but runs past the end is refused too. It isn't in the list yet, so
    // it has to be disposed of here; the caller clears only those already appended.
    if (!o->Read(s, format) || s.GetPos() > end) {
      o->Dispose();
      return false;
    }
    o->ApplyRelative(w, h);
    o->State &= static_cast<std::uint8_t>(~draw_obj::stBeingRead);
    AppendObject(o);
  }
  // An I/O error ends the objects; those read so far are the drawing.
  return true;
}

bool CPicture::OpenDoc(vstream::CStream* stream) {
  if (stream == nullptr) return false;
  vstream::CStream& s = *stream;
  // The image may begin anywhere in the stream; the header and the chunk id are located from this
  // position.
  const std::uint32_t start = s.GetPos();
  if (s.Size() < start + kHeaderSize) return true;  // an empty or too short file: an empty drawing
  s.Seek(start + kChunkIdPos);
  char id[4];
  if (!ReadExact(s, id, 4)) return false;
  std::uint8_t format = 0;
  if (std::memcmp(id, kChunkKW1, 4) == 0) format = draw_obj::rfNative;
  else if (std::memcmp(id, kChunkKW0, 4) == 0) format = draw_obj::rfNativeOld;
  const bool older = std::memcmp(id, kChunkKD0, 4) == 0;
  std::uint32_t end = 0;
  // A format still at 0 means that no chunk id was recognised. Any failure clears the objects read
  // so far, so half a drawing is never left behind.
  if (older ? !ReadOlder(s, end) : (format == 0 || !ReadNative(s, format, end))) {
    Clear();
    return false;
  }
  // Leaves the stream right behind the image, wherever the reading of the objects stopped.
  s.Seek(end);
  SetFollowFrameMark(FollowFrame != 0);
  // A read-only drawing stored as following its frame is stretched at once; an editable one only
  // gets the menu mark.
  if (FollowFrame && !Editable) SetFollowFill(true);
  RulersFollow();
  SetSaved(true);
  return true;
}

// --- Help ------------------------------------------------------------------------

void CPicture::ShowHelp(const char* page) {
  // The folders are tried in the order of the table and the first file found wins, so a page in
  // the most specific folder hides one of the same name further up.
  std::string found;
  for (const char* folder : kHelpFolders) {
    const std::string path = vcore::RunPath() + folder + page;
    if (rtbase::FileExists(static_cast<qk::DWORD>(path.size()), path.c_str())) {
      found = path;
      break;
    }
  }
  if (found.empty()) {
    vdlg::DoMessageBox(this, _HelpTitle, page, _HelpNotFound, nullptr, vdlg::mbOK, vdlg::miExclamation);
    return;
  }
  vdata::Init_();
  vdata::CDataView* viewer =
      vdata::DataViewBase != nullptr
          ? vdata::DataViewBase->InitDataViewFile(static_cast<std::uint32_t>(found.size()), found.c_str())
          : nullptr;
  if (viewer == nullptr) {
    vdlg::DoMessageBox(this, _HelpTitle, page, _HelpNotLoaded, nullptr, vdlg::mbOK, vdlg::miExclamation);
    return;
  }
  // The view's own corner in screen terms, where the help window opens.
  std::int32_t x = 0, y = 0;
  ConvertToAbs(x, y);
  vwin::CWindow* window = vdata::GetDataWindow(viewer, vdata::TRect{x, y, kHelpWindowW, kHelpWindowH});
  if (window == nullptr) {
    // Without a window nobody else holds the viewer, so it is released here. A window that was
    // made goes into helpWindows_ and lives until Done closes it.
    vdata::DoneDataView(viewer);
    return;
  }
  helpWindows_.push_back(window);
  auto* root = dynamic_cast<view::CBackground*>(GetRoot());
  if (root == nullptr) root = view::PBackground;
  if (root != nullptr) root->RegisterFirst(window);
  window->Select();
  window->Show();
}

// --- The library's icons -----------------------------------------------------------

namespace {
vgr::TIcon dataViewIcon = nullptr;

// Finds the module that contains this variable, which is the library itself and not the program
// that loaded it. The icons are resources of the library.
w32::HMODULE SelfModule() { return w32::ModuleOfAddress(reinterpret_cast<const void*>(&dataViewIcon)); }

void MakeIcons() {
  if (dataViewIcon == nullptr) dataViewIcon = vgr::InitResIconNum(SelfModule(), kDataViewIcon);
}

void FreeIcons() {
  if (dataViewIcon != nullptr) vgr::DoneIcon(dataViewIcon);
  // Cleared so that a later MakeIcons loads the icon again and a second call here does nothing.
  dataViewIcon = nullptr;
}
}  // namespace

vgr::TIcon DataViewIcon() { return dataViewIcon; }

vgr::TIcon LibraryIcon(std::uint32_t id) { return vgr::ResIconNum(SelfModule(), id); }

vgr::TIcon LibraryIconSized(std::uint32_t id, std::int32_t side) {
  return vgr::InitResIconSized(SelfModule(), id, side);
}

extern "C" void _INIT_DLL() {
  MakeIcons();
  sk_cnst::InitDefaults();
}

extern "C" void _DONE_DLL() { FreeIcons(); }

// --- Entry points ----------------------------------------------------------------

vdata::CDataView* InitDataView() {
  auto* view = new CPicture;
  view->Init(kInitialRect);
  return view;
}

void ScanDataId(vdata::TStr3_& id) { id = kOlderId; }

// Walks the same kinds as GetOpenId but keeps no cursor: the id passed in decides the next one,
// from nil to ".SKW", ".SKR", ".SLD" and back to nil. An unknown id also gives nil. A new kind has
// to be added here as well as in kOpenKinds and AbleOpen.
void ScanOpenId(std::uint32_t high, char* id) {
  if (id == nullptr || high < vdata::kIdHigh) return;
  vdata::TStr3_ current;
  std::memcpy(current.data(), id, 4);
  const vdata::TStr3_& next = vdata::SameId(current, vdata::NilId)  ? kNativeId
                              : vdata::SameId(current, kNativeId) ? kOlderId
                              : vdata::SameId(current, kOlderId)  ? kSlideId
                                                                  : vdata::NilId;
  std::memcpy(id, next.data(), 4);
}

void ScanPrependId(vdata::TStr3_& id) { id = vdata::NilId; }

std::uint32_t Version() { return vdata::kDataViewVersion; }

void GetDataViewInfo(std::uint32_t high, char* name, vgr::TIcon& icon) {
  if (name != nullptr) rtbase::StrAssign(high, name, static_cast<qk::DWORD>(std::strlen(_Title)), _Title);
  // The resource itself: it lives as long as the library does.
  icon = vgr::ResIconNum(SelfModule(), kDataViewIcon);
}

void Init_() {
  if (initCount++ != 0) return;
  vdata::Init_();
  draw_pro::Init_();
}

}  // namespace dv_sketch

QK_DATAVIEW_EXPORTS(dv_sketch)
