// The drawing document: the DataView class CPicture with its paper,
// palette, coordinate system, zoom and object list; the library's DataView
// entry points and its load and unload hooks; opening, saving and copying
// drawings and the native file image (a fixed header, the document record,
// then the objects, each written by itself); painting the paper, the grid
// and the objects; the logical coordinates the framework scrolls and prints
// in, the paper stretched to a read-only window, and printing fitted to the
// page or in overlapping tiles; the help pages.
//
// The editor's commands, the clipboard and the friend views of the
// drawing's own window are the document's too (edit*.cpp, clipboard.cpp,
// draw_friends.cpp).
//
// Ownership: the caller of InitDataView (or Copy) owns the view
// (vdata::DoneDataView ends it). A CPicture owns the objects of Objects and
// disposes each through its Dispose, the help windows it opened, the
// floating tool and palette windows and the fonts chosen for its
// attributes (Done ends them), and the friend views it made for its window
// (DoneFriendViews and DoneFriendWinViews end them). Threads: the GUI thread only. Errors: Open and Save answer
// FALSE with one of the system's messages in the caller's buffer; OpenDoc
// answers FALSE with an empty document for a damaged image; SaveDoc answers
// FALSE at the first failed write; CopyData does nothing for a source of
// another kind; a missing help page is reported in a message box.
#pragma once

#include <cstdint>
#include <vector>

#include "dv_sketch/draw_obj.h"
#include "dv_sketch/sk_cnst.h"
#include "utilkit/list.h"
#include "views/vdata.h"

namespace vwin {
class CWindow;
}
namespace vtool {
class CToolBox;
}
namespace view {
class CMenuBar;
}
namespace draw_fv {
class CStatusBar;
class CRuler;
class CToolWindow;
class CColorBand;
class CPaletteWindow;
}

namespace dv_sketch {

// The paper: 78 bytes in the native file.
struct TPaperSetup {
  std::int32_t Width = 826;
  std::int32_t Height = 1169;
  std::int32_t ShadowWidth = 0;
  std::int32_t FrameWidth = 0;
  std::uint8_t SizeCode = 4;
  std::uint8_t FrameOn = 0;
  std::uint8_t ShadowOn = 0;
  sk_cnst::TAttributes PaperAttributes;
};

// Layout of the native file image.
inline constexpr std::uint32_t kHeaderSize = 30;          // text, space, chunk id
inline constexpr std::uint32_t kEndOffsetPos = 1333;
inline constexpr std::uint32_t kPaperPos = 1337;
inline constexpr std::uint32_t kObjectsPos = 1415;        // also the size of an empty drawing
inline constexpr std::uint32_t kPaperSetupSize = 78;

// Writers of SaveDoc.
enum : std::uint8_t { sfDrawInstrument = 2, sfNative = 4 };
// Display units.
enum : std::uint8_t { unPoints = 0, unCentimetres = 1, unInches = 2 };

inline constexpr float kMinScale = 0.01f;
inline constexpr float kMaxScale = 10.0f;
// Paper units a centimetre and an inch.
inline constexpr double kUnitsPerCm = 39.37007874015748;
inline constexpr double kUnitsPerInch = 100.0;
// The zoom of a page printed fitted, against the zoom shown.
inline constexpr float kPrintFitScale = 0.77f;

// Commands of the document (the editor's vocabulary; menu texts in the
// editor's sources).
enum : std::uint32_t {
  cmPaletteWindow = 34,     // framework window commands passed on to the
  cmPaletteWindow2 = 38,    // palette and tool windows
  cmEditCut = 209,
  cmEditCopy = 210,
  cmEditPaste = 211,
  cmEditDelete = 212,
  cmClipboardChanged = 261,
  cmGroup = 1201,           // "Seskup"
  cmSelectNext = 1202,
  cmColours = 1204,
  cmFont = 1205,
  cmObjectParameters = 1206,
  cmZoomPopup = 1208,
  cmTool = 1210,            // a tool button was pressed
  cmFillMode = 1211,        // a fill-mode button was pressed
  cmFitPage = 1229,
  cmZoomOut = 1230,
  cmZoomIn = 1231,
  cmScaleDialog = 1233,
  cmVertexCount = 1234,
  cmInsertFirst = 1235,     // "Ikonu..." ... "Oblouk..."
  cmInsertLast = 1248,
  cmAlignLeft = 1249,
  cmAlignRight = 1250,
  cmAlignCentreH = 1251,
  cmAlignTop = 1252,
  cmAlignBottom = 1253,
  cmAlignCentreV = 1254,
  cmGridDialog = 1255,
  cmPointInsert = 1256,
  cmPointDelete = 1257,
  cmPointSymmetric = 1258,
  cmPointBroken = 1259,
  cmToFront = 1260,         // "Na povrch"
  cmToBack = 1261,          // "Na dno"
  cmOneUp = 1262,           // "O jeden nahoru"
  cmOneDown = 1263,         // "O jeden dolů"
  cmToolPlace = 1264,       // tools between the column and the tool window
  cmUnitsDialog = 1265,
  cmShowRulers = 1266,
  cmFollowFrame = 1267,     // "Sleduj rámeček"
  cmGroupAll = 1268,
  cmSplitGroup = 1269,      // "Rozděl skupinu"
  cmBandColour = 1274,
  cmBandFill = 1275,
  cmShowPalette = 1276,
  cmShowColourBand = 1278,
  cmFlipH = 1279,
  cmFlipV = 1280,
  cmPickOrigin = 1281,
  cmFlipXAxis = 1282,
  cmFlipYAxis = 1283,
  cmCoordinates = 1284,
  cmAbout = 1285,
  cmHelpContents = 1286,    // the help's contents page
  cmHelpIndex = 1287,       // the help's index page
  cmPageSetup = 1288,
  cmPrintOptions = 1289,
};
// The tool that selects (any other is the kind the next drag makes).
inline constexpr std::uint8_t kPointerTool = 1;
// The stock context painted beside the paper; the pattern of the handles
// while another tool than the pointer is chosen.
inline constexpr std::uint32_t kBesidePaperContext = 4;
inline constexpr std::uint32_t kOtherToolHandlePattern = 9;
// The help pages and the help window.
inline constexpr char kHelpContentsPage[] = "DV_SKETCH.HTM";
inline constexpr char kHelpIndexPage[] = "PAGE2.HTM";
inline constexpr std::int32_t kHelpWindowW = 500;
inline constexpr std::int32_t kHelpWindowH = 380;
// The clipboard format of drawings, by name.
inline constexpr char kClipboardFormatName[] = "Sketra pro Windows";

class CPicture : public vdata::CDataView {
 public:
  vlist::CBList Objects;
  TPaperSetup Paper;
  std::uint8_t SaveFormat = sfNative;
  std::uint8_t ColourBandShown = 1;
  std::uint8_t PaletteShown = 0;
  std::uint8_t RulersShown = 1;
  std::uint8_t Empty = 1;
  std::uint8_t FollowFrame = 1;
  std::uint8_t FollowFrameStored = 1;
  std::uint8_t InContainer = 0;
  std::uint8_t FillOn = 0;
  std::uint8_t OutlineOn = 0;
  std::uint8_t NgonVertices = 3;
  sk_cnst::TAttributes Attributes;
  std::uint8_t Tool = 1;
  float ScaleX = 1.0f;
  float ScaleY = 1.0f;
  float ZoomBackScale = 1.0f;
  float SavedScale = 1.0f;
  float PrintSavedScale = 0.77f;
  vdata::TLogCoord ZoomBackPos;
  vdata::TLogCoord SavedPos;
  std::uint8_t Unit = unPoints;
  float PointerX = 0;
  float PointerY = 0;
  std::int32_t OriginX = 0;
  std::int32_t OriginY = 0;
  std::int32_t SavedOrigin[2] = {0, 0};
  std::int32_t PrintSavedOrigin[2] = {0, 0};
  std::uint8_t XAxisRight = 1;
  std::uint8_t YAxisDown = 1;
  std::uint8_t SavedAxes[2] = {1, 1};
  std::uint8_t PrintSavedAxes[2] = {1, 1};
  std::uint8_t HandlesShown = 1;
  std::uint8_t SelectionPainted = 1;
  std::uint8_t Scrolled = 0;
  draw_obj::CDrawingObject* Selected = nullptr;
  std::uint8_t GridShown = 0;
  std::uint8_t GridKind = 1;
  std::uint8_t GridSnap = 0;
  double GridStep = 0;
  sk_cnst::TAttributes GridAttributes;
  sk_cnst::TPaletteEntry Palette[sk_cnst::kPaletteEntries];
  std::uint8_t PrintTile = 0;
  std::uint8_t PrintFit = 0;
  vdata::TLogCoord PrintPos;
  vdata::TLogCoord PrintStep;
  std::uint32_t PrintOverlap = 5;
  std::uint32_t ClipboardFormat = 0;
  std::uint32_t CursorHandle = 0;
  view::CMenuBar* FriendMenuBar = nullptr;
  vtool::CToolBox* FriendToolBox = nullptr;
  draw_fv::CStatusBar* FriendStatusBar = nullptr;
  draw_fv::CColorBand* ColourBand = nullptr;
  draw_fv::CPaletteWindow* ColourPalette = nullptr;
  std::uint8_t ToolsInColumn = 1;
  vtool::CToolBox* ToolColumn = nullptr;
  vtool::CToolBox* FillModeColumn = nullptr;
  draw_fv::CToolWindow* ToolWindow = nullptr;
  draw_fv::CRuler* HorizontalRuler = nullptr;
  draw_fv::CRuler* VerticalRuler = nullptr;

  CPicture();
  // Refills the default records, the base's Init, saved, the logical size
  // of the rectangle at the zoom, the dimension and the title.
  void Init(const vdata::TRect& rect);

  void Done() override;
  // The help commands; then, after the framework's DataView has seen the
  // event, the editor: pointer moves, presses, commands and keys of an
  // editable view (a read-only one takes only "Sleduj rámeček").
  void ReceiveEvent(vcore::TEvent* event) override;
  // The framework's SetSaved, and the status bar's modification mark.
  void SetSaved(bool saved) override;

  // Selection housekeeping. The selection's rectangle in view coordinates
  // with a margin for its line width (empty without a selection).
  vcore::TRect GetObjectRect();
  // Editable, with a selection: the selection leaves the drawing (a
  // temporary group's members leave it, the rest keep their order), its
  // rectangle is repainted and the drawing is modified.
  void DeleteSelected();
  // The fill mode of new objects given to the selection (every member of
  // a group).
  void UpdateFillBorder();
  // The commands that need a selection, enabled for the selection there is
  // (nothing without one) or all disabled.
  void EnableOpWithSelObj();
  void DisableOpWithSelObj();
  // Disposes the selection when it is a temporary group (its members stay
  // in the drawing) and clears it, repainting its rectangle.
  void DropSelection();
  // Paints a rectangle of the view at once (nothing when it cannot paint).
  void RepaintRect(const vcore::TRect& rect);
  // The temporary group of a multiple selection: a selected group that the
  // object list does not hold (its members stay in the list, marked).
  draw_obj::CDrawingObject* TemporaryGroup() const;
  // Selected: paste is offered exactly when the clipboard holds a drawing.
  void SetSelect(bool on) override;
  // The framework's NewRect; a read-only view that follows the frame
  // places its objects in the new window.
  void NewRect(const vdata::TRect& rect) override;
  // The paper, the grid (edit mode only), the objects in the area to
  // repaint and the selection's handles; printing paints every object.
  void PaintView() override;
  void LoadModule() override;
  // Printing starts (the position, zoom, origin and axes are remembered)
  // or ends (they come back and the view is laid out again).
  void SetDocumentPrinting(bool printing) override;
  vdata::TStr3_ GetDataId() override;
  // Read-only: a temporary selection ends, the selection is cleared.
  void SetEditable(bool editable) override;
  // Put in a container: follow-frame goes off (the zoom from before the
  // stretching and the kept origin come back); taken out: the option in
  // force is applied again.
  void ContainerRegister(vdata::CDataContainer* container) override;
  // The framework's logical size; a read-only view that follows the frame
  // stretches the paper to it, each axis on its own.
  void CalcLogSize(std::int32_t width, std::int32_t height, vdata::TLogCoord& size) override;
  // Fitted: the paper on the page at 0.77 of the zoom; tiled: tiles of the
  // view's size less the overlap, row by row; else one page at zoom 1.
  // A read-only view prints as shown, on one page.
  bool FirstPrintLogPos(vdata::TLogCoord& pos) override;
  bool NextPrintLogPos(vdata::TLogCoord& pos) override;
  // Copies another drawing (the objects cloned, in order); a source of
  // another kind changes nothing.
  void CopyData(vdata::CDataView* source) override;
  void NewLogDim(vdata::TLogCoord dim) override;
  // Outside printing, a position that would show the window beyond the
  // document's end is pulled back to show the end.
  void NewLogPos(vdata::TLogCoord pos) override;
  void Clear() override;
  bool DataEmpty() override;
  bool Open(std::uint32_t high, const char* name, std::uint32_t errHigh, char* err) override;
  bool Save(std::uint32_t high, const char* name, std::uint32_t errHigh, char* err) override;
  std::uint32_t DocSize() override;
  bool OpenDoc(vstream::CStream* stream) override;
  bool SaveDoc(vstream::CStream* stream) override;
  bool AbleOpen(std::uint32_t high, const char* id) override;
  bool AbleSave(std::uint32_t high, const char* id) override;
  // The file kinds of the open and save dialogs, one a call: NilId gives
  // the first, any other id the one after the last given; after the last
  // the id becomes NilId and the description empty.
  void GetOpenId(std::uint32_t high, char* id, std::uint32_t descHigh, char* desc) override;
  void GetSaveId(std::uint32_t high, char* id, std::uint32_t descHigh, char* desc) override;

  // The friend views of the drawing's own window: the menu bar, the tool
  // box, the tool column with the fill modes and the status bar; beside
  // the drawing (editable only) the colour band, the vertical ruler and
  // the horizontal ruler, one a call, each taking its strip from the free
  // area while shown. Each answers null once its view exists; the Done
  // operations end them.
  view::CView* InitFriendView(vdata::TRect& rect) override;
  void DoneFriendViews() override;
  view::CMenuBar* InitFriendMenu() override;
  view::CView* InitFriendToolBox() override;
  view::CView* InitFriendVToolBox() override;
  view::CView* InitFriendStatusBar() override;
  void DoneFriendWinViews() override;

  // The selection to the clipboard as a drawing of one object at zoom 1
  // with the origin at (0, 0); nothing without a selection or when the
  // clipboard cannot be opened and emptied. TRUE when the drawing went on
  // the clipboard.
  bool CopyToClipboard();
  // A drawing on the clipboard: its object becomes the selection, on top
  // of the drawing at the same coordinates from the origin. A block whose
  // length field does not fit the block, or whose drawing does not read,
  // pastes nothing.
  void PasteFromClipboard();
  // Keeps a font chosen for the attributes until the document ends.
  void KeepFont(vgr::HFONT font);

  // Disposes every object and empties the list.
  virtual void DisposePicture();
  // Clears the selection before the document is saved, copied, cleared or
  // made read-only. The temporary group of a multiple selection hands its
  // members back (they stay in Objects) and is disposed.
  void DissolveSelection();
  // A new drawing view with this one's rulers, rectangle, unit and
  // document; the caller owns it.
  virtual vdata::CDataView* Copy();

  // Painted by PaintView: the paper with its shadow and frame and, on the
  // screen, the window beside it; the grid through the origin.
  void PaintPaper();
  void PaintGrid();
  // Follow-frame on: the zoom, position, origin and axes are kept and the
  // paper is stretched to the window; off: the kept zoom and position
  // come back.
  void SetFollowFill(bool on);
  // Opens a help page in a window of the HTML viewer (the run directory's
  // "DOC\SKETRA\", then "DOC\", then the run directory itself); a page
  // that is missing or does not load is reported in a message box.
  void ShowHelp(const char* page);

  // Reads a slide of the CAD program (".SLD") into the cleared document:
  // lines, polylines, polygons and filled polygons in the slide's colours,
  // in slide dots. FALSE for a stream that is no slide or is damaged (the
  // objects read so far stay until the caller clears the document).
  bool OpenSLD(vstream::CStream* stream);

  // A new origin and axis directions; the objects keep their place on the
  // paper (their coordinates change by the opposite amount).
  void SetCentre(std::int32_t x, std::int32_t y, std::uint8_t xAxisRight, std::uint8_t yAxisDown);
  // A new zoom per axis; a value outside kMinScale .. kMaxScale leaves its
  // axis unchanged, and when neither axis takes its value nothing changes.
  // The origin is scaled with the zoom; unless keepPosition, a position
  // that would show the window beyond the document's end is pulled back.
  void SetScale(vdata::TLogCoord position, float scaleX, float scaleY, bool keepPosition);
  // Each ruler that exists takes the zoom, origin and direction of its axis.
  void RulersFollow();

  // The document's extent: the paper at the zoom, truncated.
  vdata::TLogCoord Dimension() const;
  // Appends an object read or made for this document.
  void AppendObject(draw_obj::CDrawingObject* object);

 private:
  bool ReadNative(vstream::CStream& s, std::uint8_t format, std::uint32_t& end);
  // The older drawing file after its chunk id; end is its end offset.
  bool ReadOlder(vstream::CStream& s, std::uint32_t& end);
  // What every drawing file's record gives the view: its position, zoom
  // (checked), origin and palette (256 entries of 5 bytes).
  void TakeViewRecord(vdata::TLogCoord pos, float scale, std::int32_t originX, std::int32_t originY,
                      const std::uint8_t* palette);
  // The objects up to the end offset in an object format, appended.
  bool ReadObjects(vstream::CStream& s, std::uint8_t format, std::uint32_t end);
  // The container state of ContainerRegister without the framework's part.
  void ApplyContainerState(bool inContainer);
  void ApplyRelativeAll(vdata::TLogCoord dim);
  void SetFollowFrameMark(bool on);
  // Closes and forgets the floating tool window and the colour palette
  // window, where they are open.
  void CloseFloatingWindows();
  // Paints one object as PaintView does (a member through its group).
  void PaintObject(draw_obj::CDrawingObject* o, draw_obj::CDrawingObject* group);
  vdata::TLogCoord printSavedPos_;
  std::vector<vwin::CWindow*> helpWindows_;
  bool WriteNative(vstream::CStream& s);
  // The draw instrument's drawing file (SaveFormat sfDrawInstrument).
  bool WriteDrawInstrument(vstream::CStream& s);
  void SetTitleFromName(const char* name);
  std::uint32_t openCursor_ = 0;
  std::uint32_t saveCursor_ = 0;
  std::vector<vgr::HFONT> chosenFonts_;
  std::vector<view::CView*> columnViews_;
};

// A stored zoom that is no finite number within kMinScale .. kMaxScale
// reads as 1.0.
float CheckedScale(float scale);

// The DataView entry points.
vdata::CDataView* InitDataView();
void ScanDataId(vdata::TStr3_& id);
void ScanOpenId(std::uint32_t high, char* id);
void ScanPrependId(vdata::TStr3_& id);
std::uint32_t Version();
void GetDataViewInfo(std::uint32_t high, char* name, vgr::TIcon& icon);
void Init_();

// The library's DataView icon (resource kDataViewIcon), made by the load
// hook; null before it and after the unload hook.
inline constexpr std::uint32_t kDataViewIcon = 1000;
vgr::TIcon DataViewIcon();
// One of the library's icon resources (the tools, the status bar's modes,
// the rulers' buttons); it lives as long as the library. Null when the
// library has no such icon.
vgr::TIcon LibraryIcon(std::uint32_t id);
// A made icon of the library's icon id at side x side pixels (the caller
// frees it with vgr::DoneIcon); null when the library has none.
vgr::TIcon LibraryIconSized(std::uint32_t id, std::int32_t side);
// The library icons of the tool box, the point menu and the zoom pop-up.
enum : std::uint32_t {
  kToolPlaceIcon = 618,
  kColoursIcon = 623,
  kPageSetupIcon = 624,
  kFontIcon = 625,
  kZoomPopupIcon = 626,
  kPointInsertIcon = 627,
  kPointAsymmetricIcon = 628,
  kPointSymmetricIcon = 629,
  kPointContinuousIcon = 630,
  kPointBrokenIcon = 631,
  kFitPageIcon = 632,
  kZoomOutIcon = 633,
  kZoomInIcon = 634,
  kScaleEntryIcon = 640,
};

// The system's messages of Open and Save.
extern const char* const _OpenError;
extern const char* const _DataCorrupt;
extern const char* const _WrongFormat;
extern const char* const _CannotCreate;
extern const char* const _NotSaved;

// Told by the framework after loading the library: the icons are made and
// the default attribute records filled; before unloading: the icons are
// freed. Either may come any number of times.
extern "C" void _INIT_DLL();
extern "C" void _DONE_DLL();

}  // namespace dv_sketch
