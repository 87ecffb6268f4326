// The small windows of the image library: the information window, the save
// dialog (depth, dither method, compression, size), the cut-out dialog, a
// real-number count box, a hatched disable view, the status line and the
// separator of the image window, the animation lists, the file stream with
// a type hint, and the one progress bar that the codecs advance.
//
// Ownership: dialogs are made, run modally (RunModal, which calls Exec)
// and disposed by their callers; the progress bar window belongs to this
// module and lives while any user holds it (InitBarGraph .. DoneBarGraph).
// Threads: GUI thread only; the progress bar's globals are not guarded.
// Errors: none reported; the progress bar functions do nothing while no
// progress bar window exists, so codecs call them unconditionally.
#pragma once

#include <cstdint>
#include <string>

#include "dv_pict/bitmap.h"
#include "dv_pict/images.h"
#include "utilkit/list.h"
#include "views/vcont.h"
#include "views/vstream.h"
#include "views/vwin.h"

namespace img_dlg {

using vcore::TRect;

// The event that closes a dialog from its frame: class 8192 (a broadcast)
// with code 33.
inline constexpr std::uint32_t kCloseKind = vcore::evBroadcast;
inline constexpr std::uint32_t kCloseCode = vcore::cmClose;

// --- File stream with a type hint ------------------------------------------------------
inline constexpr std::uint32_t kTypeHintHigh = 32;
class CFileStream : public vstream::CFileStream {
 public:
  CFileStream() = default;
  // The data id the opener fills before detection (empty at first).
  char DataId[kTypeHintHigh + 1] = {};
};

// --- Status line and separator ------------------------------------------------------------
class CIndicator : public view::CView {
 public:
  CIndicator();
  // The rectangle's x, y and width; the height fits one line of text in
  // a shaded frame.
  void Init(const TRect& rect);
  void PaintView() override;
  // Paints the file name inside the view's own graphics context.
  void PaintViewName();
  // Paints the cut-out "x = .., y = .., w = .., d = ..".
  void PaintViewCut(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t d);
  // A press of the left button also selects the owner view.
  void ReceiveEvent(vcore::TEvent* event) override;
  char FileName[kFileNameHigh + 1] = {};

 private:
  void PaintText(const std::string& text);
};

class CHLineBox : public view::CNodeView {
 public:
  void Init(const TRect& rect);
  void SetLineColor(vgr::TColor upper, vgr::TColor lower);
  void PaintView() override;
  vgr::TColor Upper = 0;
  vgr::TColor Lower = 0xFFFFFF;
};

// --- Animation lists ---------------------------------------------------------------------------
class CAnimElem : public vlist::CListElem {
 public:
  std::uint32_t left = 0, top = 0, width = 0, height = 0, delay = 0;
  std::uint8_t flags = 0;
  void* block = nullptr;  // storage block
};
class COAnimElem : public CAnimElem {
 public:
  void* block2 = nullptr;
  void* block3 = nullptr;
};
// Steps like the utilkit list and remembers the element it stepped from.
class CAnimList : public vlist::CList {
 public:
  bool GetFirst(vlist::CListElem*& out);
  bool GetNext(vlist::CListElem*& out);
  // The next element, from the last back to the first.
  bool GetNext2(vlist::CListElem*& out);
  // Frees every element's block, then the elements.
  virtual void Clear();
  vlist::CListElem* previous = nullptr;
};
class COAnimList : public CAnimList {
 public:
  void Clear() override;
  std::uint32_t extra = 0;
};

// --- Information window ---------------------------------------------------------------------
// The colour text of a bit count ("256 barev" ...).
std::string ColorText(std::uint32_t bits);
// The compression text of a reader result by its format id.
std::string CompressionText(const vdata::TStr3_& id, std::uint32_t compression);

class CInfoPane : public view::CDBNodeView {
 public:
  static constexpr std::int32_t kBottomMargin = 32;
  void Init(TImageElem* element, TBitmap* display);
  void PaintView() override;
  // The number of text lines shown.
  std::uint32_t Lines() const;
  TImageElem* Element = nullptr;
  TBitmap* Display = nullptr;
};

class CInfoBox : public vwin::CWindow {
 public:
  void Init(TImageElem* element, TBitmap* display);
  void ReceiveEvent(vcore::TEvent* event) override;
  std::uint32_t Exec() override;
  CInfoPane Pane;
  vcont::CButton Ok;
};

// --- Cut-out dialog -----------------------------------------------------------------------------
class COptionBox : public vwin::CWindow {
 public:
  void Init(const TRect& rect, std::int32_t maxX, std::int32_t maxY, std::int32_t* x, std::int32_t* y,
            std::int32_t* width, std::int32_t* height);
  void ReceiveEvent(vcore::TEvent* event) override;
  std::uint32_t Exec() override;
  view::CDBNodeView Body;
  vcont::CStaticText Labels[4];
  vcont::CIntegerCountBox Boxes[4];  // x, y, width, height
  vcont::CShadedLine Line;
  vcont::CButton Ok, Cancel;

 private:
  std::int32_t* vars_[4] = {};
};

// --- Real count box and disable view -------------------------------------------------------
class CRealCountBox2 : public vcont::CRealCountBox {
 public:
  void Init(const TRect& rect, double value, double min, double max, double step, std::uint32_t decimals);
  // Writes the value with the box's decimals and sets it as the text.
  virtual void RealToText(double value, std::string& text);
  void UpdateText() override;
};

class CDisableView : public view::CView {
 public:
  void PaintView() override;
};

// --- Save dialog ----------------------------------------------------------------------------------
// Size units of ToPt and FromPt.
enum : std::uint32_t { suPixels = 1, suPercent = 2, suCentimetres = 4, suInches = 8 };

class CSaveBox : public vwin::CWindow {
 public:
  // id: the format id; imageDepth: the picture's bit count; the variables
  // take the choices on OK (depth in bits, width and height in pixels,
  // compression and dither as 1-based positions); smallest and largest:
  // the format's depths.
  void Init(const vdata::TStr3_& id, std::uint32_t imageDepth, std::uint32_t* depth, std::uint32_t* width,
            std::uint32_t* height, std::uint32_t* compression, std::uint32_t* dither, std::uint32_t smallest,
            std::uint32_t largest);
  void ReceiveEvent(vcore::TEvent* event) override;
  std::uint32_t Exec() override;
  double ToPt(double value, double reference, std::uint32_t unit) const;
  double FromPt(double value, double reference, std::uint32_t unit) const;

  view::CDBNodeView Body;
  vcont::CButtonGroup DepthGroup;
  vcont::CRadioButton DepthButtons[4];
  std::uint32_t DepthValues[4] = {};  // the value of each shown button (1, 2, 4, 8)
  std::uint32_t DepthCount = 0;
  vcont::CStaticText DitherLabel;
  vcont::CComboBox DitherList;
  vcont::CStaticText CompressLabel;
  vcont::CComboBox CompressList;
  vcont::CButtonGroup SizeGroup;
  vcont::CCheckBox KeepAspect;
  vcont::CStaticText WidthLabel, HeightLabel;
  CRealCountBox2 WidthBox, HeightBox;
  vcont::CButton Original;
  vcont::CButton Ok, Cancel;
  bool ShowsDepth = false, ShowsDither = false, ShowsCompression = false;
  // The resolution of centimetres and inches (the display's).
  std::int32_t Resolution = 96;

 private:
  void UpdateDither();
  void FollowAspect(bool widthChanged);
  std::uint32_t ChosenValue();
  std::uint32_t* depth_ = nullptr;
  std::uint32_t* width_ = nullptr;
  std::uint32_t* height_ = nullptr;
  std::uint32_t* compression_ = nullptr;
  std::uint32_t* dither_ = nullptr;
  std::uint32_t smallest_ = 1;
  std::uint32_t unit_ = suPixels;
  double origW_ = 1, origH_ = 1;
};
// The command of "Původní velikost".
inline constexpr std::uint32_t kCmOriginalSize = 1001;

// --- Progress bar -----------------------------------------------------------------------------
class CBarGraph : public vwin::CWindow {
 public:
  static constexpr std::int32_t kWidth = 400, kHeight = 62;
  static constexpr std::uint32_t kTextHigh = 63;
  void Create(view::CNodeView* root, const char* title, const char* path, const char* text, std::uint32_t max);
  void SetRightText(const char* text);
  void PaintView() override;
  vcont::CBarMeter Meter;
  std::string LeftText, RightText;
  std::uint32_t Counter = 0;
};
extern CBarGraph* PBarGraph;
extern std::uint32_t BarCount;
// Every this many rows the meter moves.
inline constexpr std::uint32_t kBarStep = 10;

void InitBarGraph(bool show, view::CNodeView* root, const char* title, const char* path, const char* text,
                  std::uint32_t max);
void SetBarGraph(std::uint32_t max);
void SetNewText(const char* text);
void ClearBarGraph();
void UpdateBarGraph();
void DoneBarGraph();

}  // namespace img_dlg
