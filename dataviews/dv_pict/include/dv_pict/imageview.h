// The image DataView: a document view that opens a raster image from a
// file, a stream, a resource, a packed bitmap or the clipboard, shows it
// scaled to its rectangle or at its original size with scrolling, plays
// the frames of animated images, copies it to and from the clipboard,
// saves it in the writable formats, stores itself as an IMG document
// inside other documents and gives its pixels to OpenGL as RGB or RGBA
// textures. Other libraries create it through the DataView entry points
// (type ".IMG") or construct it and call Init.
//
// Ownership: the view holds one use of its element of the global image
// list (the image as read) and owns its display record (the screen copy,
// its frames and band bitmaps); Clear and Done release both. Pixel blocks
// that GetGLImageRGB and GetGLImageRGBA return belong to the caller
// (rtbase::StorageFree).
//
// Scrolling: in a data window of its own (not embedded, container
// registration not ignored) the view takes the window's two scroll bars
// and keeps them on its position and its picture's size. At the original
// size the arrow keys scroll by kScrollStep the bars' way: the container's
// scroll command (vdata::cmScrollToX or ...Y) with the new position, then
// vdata::cmUpdateScrollBars; elsewhere they do nothing.
//
// Threads: GUI thread, except the animation worker: it only waits for its
// stop event and then posts kMsgAnimEnd to the view's window. The frame
// fields are reset on the GUI thread before the view registers for the
// framework's idle events, so the worker never touches them.
//
// Errors: operations answer false and leave the library's text
// (dv_pict_::_FileNotFound ...) in the caller's buffer. Outside input (files,
// IMG documents inside other documents, packed bitmaps from the clipboard
// or any caller of OpenBitmap) is checked before use: a bad one is refused
// and changes nothing, or leaves the view empty after an open.
#pragma once

#include <cstdint>

#include "dv_pict/bitmap.h"
#include "dv_pict/dialogs.h"
#include "dv_pict/images.h"
#include "views/vdata.h"
#include "views/vgdi.h"
#include "views/vmenu.h"
#include "views/vtool.h"
#include "w32/handle.h"
#include "w32/window.h"

// The chunk ids of the IMG document (four characters each).
namespace dv_pict_ {
extern const char cImageView[5];
extern const char cImageId[5];
extern const char cVersion[5];
extern const char cCutSize[5];
extern const char cDVSize[5];
extern const char cCompressType[5];
extern const char cPar01[5];
extern const char cBitmap[5];
extern const char cNilId[5];
extern const char cColorTable[5];
extern const char cBPP[5];
}  // namespace dv_pict_

namespace dv_pict {

using vcore::TRect;

// One cut record: the image area in image pixels (width and height are the
// original size after an open), its row length, depth, data size (kept
// only when the read image is dropped) and two words the IMG document
// keeps.
struct TCutRec {
  std::uint32_t x = 0, y = 0, width = 0, height = 0;
  std::uint32_t bytesPerLine = 0, bitsPerPixel = 0, dataSize = 0;
  std::uint32_t extra1 = 0, extra2 = 0;
};
inline constexpr int kCutCount = 9;

// The size of a view without an image.
inline constexpr std::int32_t kEmptySize = 64;
// The graphics context kinds the view paints with: its own, and the frame.
inline constexpr std::uint32_t kViewGCKind = 4;
inline constexpr std::uint32_t kFrameGCKind = 17;
// Scroll steps in pixels.
inline constexpr std::int32_t kScrollStep = 8;
// Device bitmaps are made in bands of at most this many bytes, and at most
// kBandCount (16) of them; taller images show their top rows only.
inline constexpr std::uint64_t kBandBytes = 15000000;
// The window message the animation worker posts when playing ends.
inline constexpr qk::UINT kMsgAnimEnd = 3048;

// state bits.
enum : std::uint32_t {
  stPlaying = 1u << 11,
  stAskOptions = 1u << 12,  // the next Save shows the save dialog
};
// options bits (written directly by embedders).
enum : std::uint32_t {
  opFlag0 = 1u << 0,          // kept and switched by 577/578 (item 1011)
  opFlag1 = 1u << 1,          // kept and switched by 1014
  opDisplayOnly = 1u << 4,    // keep only the display image
  opNoProgress = 1u << 5,     // no progress bar while scaling
  opNoBusyCursor = 1u << 6,
  opViewerButtons = 1u << 7,
  opNoContainer = 1u << 9,    // ignore container registration
  opFrame = 1u << 14,         // a frame round the view
  opSaveDisplaySize = 1u << 15,
};

// Commands of the view besides the framework's File and Edit commands.
enum : std::uint32_t {
  cmOriginalSize = 571,
  cmFillWindow = 572,
  cmBusyCursorOff = 573,
  cmBusyCursorOn = 574,
  cmProgressOn = 575,
  cmProgressOff = 576,
  cmFlag0Off = 577,
  cmFlag0On = 578,
  cmRealizePalette = 584,
  cmOpenBitmap = 1000,
  cmInfo = 1007,
  cmFlag0Item = 1011,
  cmToggleFlag1 = 1014,
  cmAnimStart = 1015,
  cmAnimStop = 1016,
  cmRebuildPlugIns = 1018,
  cmAbout = 1019,
  cmToggleFill = 1020,
  cmViewerList = 1060,
  cmViewerStart = 1061,
  cmViewerStop = 1062,
  cmViewerNext = 1063,
  cmViewerPrev = 1064,
  cmScrollLeft = 2000,
  cmScrollRight = 2001,
  cmScrollUp = 2002,
  cmScrollDown = 2003,
};

// The packed bitmaps this library accepts from outside memory (the
// clipboard, OpenBitmap): a 40-byte header, a depth of 1, 4, 8, 16, 24 or
// 32 with the compression that depth allows, a positive size within the
// pixel limit, and a block of size bytes that holds header, table and
// rows. False for anything else.
bool CheckPackedBitmap(const void* block, std::size_t size);

// The screen copy of a bitmap for a display of screenBits bits per pixel:
// a plain copy for 1-bit bitmaps, a display above 8 bits, or an 8-bit
// bitmap whose table is the standard 256-colour table on an 8-bit display;
// else the bitmap reduced to the display's depth. Null for null.
img_dlg::TPackedBitmap* ScreenCopy(const img_dlg::TPackedBitmap* bitmap, std::uint32_t screenBits);
// The standard 256-colour table (blue, green, red, 0 for each entry): the
// framework's vgr::RGB332B.
const std::uint8_t* StandardColorTable();

// The OpenGL forms of a packed bitmap (bottom row first): RGB rows padded
// to 4 bytes, RGBA rows unpadded, alpha from the brightness shaped by
// gamma. Depths other than 1, 4, 8, 16, 24 and 32 leave the pixels zero;
// 16-bit pixels are read as the device bitmaps read them (5-5-5, or by the
// masks with BI_BITFIELDS). The block is the caller's; null for null.
std::uint8_t* MakeGLImageRGB(const img_dlg::TPackedBitmap* bitmap);
std::uint8_t* MakeGLImageRGBA(const img_dlg::TPackedBitmap* bitmap, double gamma);
// Rewrites the alpha byte of an RGBA image of the bitmap's size.
void SetGLAlpha(const img_dlg::TPackedBitmap* bitmap, std::uint8_t* pixels, double gamma);

class CImageView : public vdata::CDataView {
 public:
  CImageView();
  ~CImageView() override;

  // The view rectangle (current x, y, 64 x 64), title "Obrázek", the Info
  // item in the pop-up, logical size 64 x 64, the plug-in format lists; not
  // editable. The DataView's Init with a rectangle stays reachable for
  // embedders that place the view themselves.
  void Init();
  using vdata::CDataView::Init;

  // --- Operations it adds ---------------------------------------------------------
  virtual void CalcLogDim();
  // Takes over a packed bitmap (storage block) as the image; false when
  // the bitmap is refused (it is then freed) or cannot be shown.
  virtual bool OpenBitmap(img_dlg::TPackedBitmap* header, std::uint32_t msgHigh, char* msg);
  virtual void ZoomImage(const TRect& rect);
  virtual w32::HBITMAP GetMaskHandle(w32::HDC dc);
  virtual w32::HBITMAP GetBitmapHandle(w32::HDC dc);
  virtual w32::HBITMAP GetMaskHandle2(w32::HDC dc, img_dlg::TBmpRec* rec);
  virtual w32::HBITMAP GetBitmapHandle2(w32::HDC dc, img_dlg::TBmpRec* rec);
  virtual void Animate();
  virtual std::uint32_t GetWidth();
  virtual std::uint32_t GetDepth();
  virtual void SetItems();
  virtual bool GetGLImageRGB(std::uint32_t& width, std::uint32_t& height, std::uint8_t*& pixels);
  virtual bool GetGLImageRGBA(std::uint32_t& width, std::uint32_t& height, std::uint8_t*& pixels, double gamma);
  virtual bool SetAlpha(std::uint8_t* pixels, double gamma);

  // --- Node view operations -----------------------------------------------------------
  qk::BOOL ReceiveMsg(qk::UINT msg, qk::WPARAM wParam, qk::LPARAM lParam, qk::LRESULT& result) override;
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void SetSelect(bool on) override;
  void NewRect(const TRect& rect) override;
  void PaintView() override;

  // --- DataView operations ------------------------------------------------------------------
  void LoadModule() override;
  vdata::TStr3_ GetDataId() override;
  void SetEmbedded(bool embedded) override;
  void ContainerRegister(vdata::CDataContainer* container) override;
  void NewLogPos(vdata::TLogCoord pos) override;
  void GetOriginalSize(std::int32_t& width, std::int32_t& height) override;
  bool NextPrintLogPos(vdata::TLogCoord& pos) override;
  void Play(std::uint32_t start) override;
  void CopyData(vdata::CDataView* source) override;
  void Clear() override;
  bool DataEmpty() override;
  bool Open(std::uint32_t high, const char* name, std::uint32_t msgHigh, char* msg) override;
  bool Save(std::uint32_t high, const char* name, std::uint32_t msgHigh, char* msg) override;
  bool OpenStream(vstream::CStream* stream, std::uint32_t msgHigh, char* msg) override;
  bool SaveStream(vstream::CStream* stream, std::uint32_t msgHigh, char* msg) override;
  bool OpenResource(w32::HMODULE module, std::uint32_t typeHigh, const char* type, std::uint32_t typeId,
                    std::uint32_t nameHigh, const char* name, std::uint32_t id, std::uint32_t msgHigh,
                    char* msg) override;
  std::uint32_t DocSize() override;
  bool OpenDoc(vstream::CStream* stream) override;
  bool SaveDoc(vstream::CStream* stream) override;
  bool DataSaved() override;
  bool AbleOpen(std::uint32_t high, const char* id) override;
  bool AbleSave(std::uint32_t high, const char* id) override;
  void GetOpenId(std::uint32_t high, char* id, std::uint32_t descHigh, char* desc) override;
  void GetSaveId(std::uint32_t high, char* id, std::uint32_t descHigh, char* desc) override;
  view::CMenuBar* InitFriendMenu() override;
  view::CView* InitFriendToolBox() override;
  view::CView* InitFriendStatusBar() override;
  void DoneFriendWinViews() override;

  // --- Non-virtual members --------------------------------------------------------------------
  void RunThread();
  void StopThread();
  void SetOptions(std::uint32_t) {}
  void ClipCopy();
  void ClipCut();
  void ClipPaste();
  bool AddElem(std::uint32_t high, const char* name);

  // --- Fields ---------------------------------------------------------------------------------------
  w32::HANDLE animThread = nullptr;
  w32::HANDLE animStopEvent = nullptr;
  std::uint32_t animThreadId = 0;
  img_dlg::TBmpRec* animNext = nullptr;
  img_dlg::TBmpRec* animPrev = nullptr;
  std::uint32_t animDue = 0;
  img_dlg::TBitmap* display = nullptr;
  TCutRec cuts[kCutCount];
  std::int32_t cutLevel = 0;
  img_dlg::TImageElem* image = nullptr;
  std::uint32_t state = 0;
  std::uint32_t options = 0;
  std::uint8_t embedded = 0;
  view::CPopUpMenu* filePopup = nullptr;
  view::CMenuBar* menuBar = nullptr;
  vtool::CToolBox* toolBox = nullptr;
  img_dlg::CIndicator* statusBar = nullptr;
  char title[80] = {};

  // The read bitmap (null when none) and the display bitmap.
  img_dlg::TPackedBitmap* ReadBitmap() const;
  img_dlg::TPackedBitmap* DisplayBitmap() const;

 private:
  bool OriginalSizeMode() const { return (DVFlags & vdata::dfOriginalSize) != 0; }
  void BusyCursor(bool on);
  void ReleaseDisplay();
  void DropImage();
  // A new display record for the read bitmap: its screen copy (with the
  // masks and frames) when the size fits, else zoomed to the view.
  void MakeDisplay(bool screenCopy);
  void SwitchMode(bool originalSize);
  void SetWindowTitle();
  void ScrollBy(std::int32_t dx, std::int32_t dy);
  // Gives the container's bars (while the view has them) its position, the
  // picture's size as their range, its rectangle as their page and the
  // scroll step.
  void UpdateScrollBars();
  void StepAnimation();
  void SetCommand(std::uint32_t command, bool enabled);
  TRect DataRect();
  // The window the worker posts kMsgAnimEnd to (taken on the GUI thread).
  w32::HWND animWindow_ = nullptr;
};

// --- Entry points of the DataView registry ------------------------------------------------
vdata::CDataView* InitDataView();
void ScanDataId(vdata::TStr3_& id);
void ScanOpenId(std::uint32_t high, char* id);
void ScanPrependId(vdata::TStr3_& id);
std::uint32_t Version();
void GetDataViewInfo(std::uint32_t high, char* name, vgr::TIcon& icon);
void Init_();

}  // namespace dv_pict
