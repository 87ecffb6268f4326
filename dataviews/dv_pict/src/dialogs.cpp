// The image library's small windows: information window and pane, cut-out
// dialog, save dialog, real count box, disable view, status line,
// separator, animation lists, and the shared progress bar.
#include "dv_pict/dialogs.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "dv_pict/registry.h"
#include "dv_pict/texts.h"
#include "qk/cp1250.h"
#include "rtbase/convert.h"
#include "rtbase/storage.h"
#include "views/vgr.h"
#include "views/vscreen.h"
#include "views/vstock.h"

using namespace qk::literals;

namespace img_dlg {

namespace {

constexpr std::int32_t kLineGap = 5;
constexpr std::int32_t kValueX = 140;
constexpr std::int32_t kLabelX = 5;
constexpr std::int32_t kPaneWidth = 280;
constexpr std::int32_t kButtonW = 75, kButtonH = 25;
constexpr std::uint32_t kWindowStyle = vwin::wsTitle | vwin::wsFrame | vwin::wsSysMenu | vwin::wsDialog;

// The last part of a path.
const char* LastPart(const char* path) {
  // A null path gives an empty name, and so does a path that ends in a separator. Otherwise the
  // result points into the caller's string and lives only as long as that does: for
  // "C:\pics\a.bmp" it is the address of "a.bmp".
  if (!path) return "";
  const char* last = path;
  for (const char* p = path; *p; ++p)
    if (*p == '\\' || *p == '/') last = p + 1;
  return last;
}

// Measured anew at each call, so the pane's height and its line positions come from the same
// default font.
std::int32_t TextHeight() { return vgr::GetTextD(vgr::DefaultFont()); }
std::int32_t TextWidth(const std::string& s) {
  return vgr::GetTextW2(vgr::DefaultFont(), static_cast<std::uint32_t>(s.size()), s.c_str());
}

// A window whose client area has the given size, centred on the screen.
TRect CentredFrame(std::int32_t clientW, std::int32_t clientH) {
  // The client size has to be turned into the frame size before the centring, or the window would
  // sit off centre by half its borders and title. A frame 300 wide on a screen of 1024 starts at
  // (1024 - 300) / 2 = 362.
  std::int32_t w = clientW, h = clientH;
  vcore::AdjustWindowSize(w, h, true, false, false);
  return TRect{(vcore::ScreenWidth - w) / 2, (vcore::ScreenDepth - h) / 2, w, h};
}

// Paints with a copy of the stock context, restored afterwards.
class PaintContext {
 public:
  // The current context is saved first, then a private copy of the default one is made current.
  // Colours, patterns and write modes set while the object lives change only that copy. Since the
  // library is handed the address of gc_, the object must stay where it is, and nested ones must
  // end in reverse order, as locals do.
  PaintContext() : saved_(vgr::GetPGraphicsContext()), gc_(*vcore::GCArray(view::gckDefault)) {
    gc_.PaperColor = vcore::WindowsColor[vcore::wcBtnFace];
    vgr::SetGContext(&gc_);
  }
  ~PaintContext() { vgr::SetGContext(saved_); }
  vgr::TGContext& Gc() { return gc_; }

 private:
  vgr::TGContext* saved_;
  vgr::TGContext gc_;
};

bool IsId(const vdata::TStr3_& id, const char* text) { return vdata::SameId(id, vdata::MakeId(text)); }

}  // namespace

// --- Status line and separator -----------------------------------------------------------------

CIndicator::CIndicator() {
  GCKind = 17;
  Options &= ~view::ofSelectable;
}

void CIndicator::Init(const TRect& rect) {
  // The height asked for is ignored: the line is as high as one line of text plus a frame's
  // thickness above and below.
  CView::Init(TRect{rect.x, rect.y, rect.w, TextHeight() + 2 * vcore::HeightOfFrame});
  Options &= ~view::ofSelectable;
}

// The frame fill spans the whole view and comes before the text, so that a shorter text leaves
// nothing of a longer one behind it.
void CIndicator::PaintText(const std::string& text) {
  PaintContext pc;
  vgr::ShadedFrameFill(0, 0, Rect.w, Rect.h, vcore::HeightOfFrame);
  vgr::OutTextXY2(kLabelX, vcore::HeightOfFrame, static_cast<std::uint32_t>(text.size()), text.c_str());
}

// An ordinary repaint shows the file name, so the coordinates drawn by PaintViewCut last only
// until the next one.
void CIndicator::PaintView() { PaintText(std::string(dv_pict_::_StatusFile) + FileName); }

void CIndicator::PaintViewName() {
  // Drawing outside the normal paint cycle needs its own context: when InitGC refuses, nothing is
  // painted and DoneGC must not be called either.
  if (!InitGC()) return;
  PaintView();
  DoneGC();
}

void CIndicator::PaintViewCut(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t d) {
  if (!InitGC()) return;
  PaintText("x = " + std::to_string(x) + ",  y = " + std::to_string(y) + ",  w = " + std::to_string(w) +
            ",  d = " + std::to_string(d));
  DoneGC();
}

void CIndicator::ReceiveEvent(vcore::TEvent* event) {
  // Both the press and the owner are read before the base class gets the event, so the decision
  // does not depend on what the base leaves in the event or in this view.
  const bool press = event && event->Kind == vcore::evMouseDown && (event->Button() & vcore::mbLeft);
  view::CNodeView* owner = Owner;
  CView::ReceiveEvent(event);
  if (press && owner) owner->Select();
}

void CHLineBox::Init(const TRect& rect) {
  // Only the position and width of the rectangle count. The height is two bands of one frame
  // thickness, which PaintView fills with Upper and Lower.
  CNodeView::Init(TRect{rect.x, rect.y, rect.w, 2 * vcore::HeightOfFrame});
  Upper = 0;
  Lower = 0xFFFFFF;
}

void CHLineBox::SetLineColor(vgr::TColor upper, vgr::TColor lower) {
  Upper = upper;
  Lower = lower;
}

void CHLineBox::PaintView() {
  PaintContext pc;
  vgr::SetGCPaperColor(Upper);
  vgr::Rectangle(0, 0, Rect.w, vcore::HeightOfFrame);
  vgr::SetGCPaperColor(Lower);
  vgr::Rectangle(0, vcore::HeightOfFrame, Rect.w, vcore::HeightOfFrame);
}

// --- Animation lists ------------------------------------------------------------------------------

bool CAnimList::GetFirst(vlist::CListElem*& out) {
  // At the start of a walk there is no earlier element, so previous names the first one itself and
  // not null.
  previous = first;
  return CList::GetFirst(out);
}

bool CAnimList::GetNext(vlist::CListElem*& out) {
  // Must be taken before the base call moves on: previous then names the element just left.
  previous = current;
  return CList::GetNext(out);
}

// Steps round in a ring: after the last element, or with none current, it starts again at the
// first, so three elements come as 1, 2, 3, 1. Unlike GetFirst and GetNext it leaves previous
// alone, because it calls the base versions directly.
bool CAnimList::GetNext2(vlist::CListElem*& out) {
  if (!current || !current->next) return CList::GetFirst(out);
  return CList::GetNext(out);
}

void CAnimList::Clear() {
  // The blocks are reachable only through the elements, so they are freed before the elements are
  // disposed of. The cast requires that whatever was put in this list is a CAnimElem.
  for (vlist::CListElem* e = first; e; e = e->next) {
    auto* a = static_cast<CAnimElem*>(e);
    if (a->block) rtbase::StorageFree(a->block);
  }
  DisposeList();
  // It would otherwise still point at a disposed element.
  previous = nullptr;
}

void COAnimList::Clear() {
  // The two extra blocks go first, while the elements exist; CAnimList::Clear then frees the
  // common block and the elements. The elements of this list must be COAnimElem.
  for (vlist::CListElem* e = first; e; e = e->next) {
    auto* a = static_cast<COAnimElem*>(e);
    if (a->block2) rtbase::StorageFree(a->block2);
    if (a->block3) rtbase::StorageFree(a->block3);
  }
  CAnimList::Clear();
}

// --- Information window --------------------------------------------------------------------------

std::string ColorText(std::uint32_t bits) {
  // Serves both the picture's depth and the screen's, which is why 15 and 16 bits have separate
  // texts.
  switch (bits) {
    case 1: return std::string("2") + dv_pict_::_TwoColor;
    case 4: return std::string("16") + dv_pict_::_Colors;
    case 8: return std::string("256") + dv_pict_::_Colors;
    case 15: return std::string("32768") + dv_pict_::_Colors;
    case 16: return std::string("65536") + dv_pict_::_Colors;
    case 24: return std::string("16,7 mil. ") + dv_pict_::_Colors;
    case 32: return std::string("16,7 mil.(32b) ") + dv_pict_::_Colors;
    default: return std::to_string(bits) + dv_pict_::_Colors;
  }
}

std::string CompressionText(const vdata::TStr3_& id, std::uint32_t c) {
  // The same number means different things by format: 2 is Huffman for .TIF but RLE for .TGA. The
  // .TIF cases use the numbering of the TIFF Compression field. A format added here must also be
  // added to HasCompressionLine, or the pane never asks for its text.
  if (IsId(id, ".TIF")) {
    switch (c) {
      case 1: return dv_pict_::_NoCompress;
      case 2: return dv_pict_::_Huffman;
      case 4: return dv_pict_::_CCITT4;
      case 5: return dv_pict_::_LZW;
      case 32773: return dv_pict_::_RLE;
      default: return dv_pict_::_Unknown;
    }
  }
  if (IsId(id, ".TGA")) return c == 1 ? dv_pict_::_NoCompress : c == 2 ? dv_pict_::_RLE : dv_pict_::_Unknown;
  if (IsId(id, ".BMP")) {
    switch (c) {
      case w32::BI_RGB: return dv_pict_::_NoCompress;
      case w32::BI_RLE8: return dv_pict_::_RLE8;
      case w32::BI_RLE4: return dv_pict_::_RLE4;
      default: return dv_pict_::_Unknown;
    }
  }
  return std::string();
}

namespace {

bool HasCompressionLine(const TImageElem* e) {
  return e && (IsId(e->dataId, ".TIF") || IsId(e->dataId, ".BMP") || IsId(e->dataId, ".TGA"));
}

}  // namespace

// Must match the number of line() calls in CInfoPane::PaintView: five for a plain display, seven
// for a loaded element, and an eighth for formats with a compression text. With too few, the last
// lines would run into the strip kept for the button.
std::uint32_t CInfoPane::Lines() const { return !Element ? 5 : HasCompressionLine(Element) ? 8 : 7; }

void CInfoPane::Init(TImageElem* element, TBitmap* display) {
  // Set before Lines() is called below, which reads it. Both pointers are kept and used at each
  // repaint, so the objects must outlive the pane.
  Element = element;
  Display = display;
  // One gap stands above the first line and one after each: with text 16 high, seven lines take
  // (16 + 5) * 7 + 5 = 152, plus the bottom margin.
  const std::int32_t h = (TextHeight() + kLineGap) * static_cast<std::int32_t>(Lines()) + kLineGap + kBottomMargin;
  CDBNodeView::Init(TRect{0, 0, kPaneWidth, h});
}

void CInfoPane::PaintView() {
  PaintContext pc;
  vgr::Rectangle(0, 0, Rect.w, Rect.h);
  std::int32_t y = kLineGap;
  // Writes one label and value pair and moves y down, so the order of the calls is the order on
  // the screen.
  auto line = [&](const std::string& label, const std::string& value) {
    vgr::OutTextXY2(kLabelX, y, static_cast<std::uint32_t>(label.size()), label.c_str());
    vgr::OutTextXY2(kValueX, y, static_cast<std::uint32_t>(value.size()), value.c_str());
    y += TextHeight() + kLineGap;
  };
  const std::string width = std::string(dv_pict_::_Width) + " : ";
  const std::string height = std::string(dv_pict_::_Depth) + " : ";
  const std::string mode = ColorText(GetScreenBPP());
  if (Element) {
    const TOBitmap* r = Element->bitmap;
    const TPackedBitmap* b = r ? r->first.bitmap : nullptr;
    // Values are taken from the packed bitmap if there is one, else from the sizes in the reader's
    // result, else they are 0.
    const std::uint32_t w = b ? GetWidth(b) : r ? r->first.width : 0;
    const std::uint32_t h = b ? GetDepth(b) : r ? r->first.height : 0;
    const std::uint32_t bits = b ? GetBPP(b) : r ? r->bitsPerPixel : 0;
    line(dv_pict_::_File, LastPart(Element->fileName));
    line(width, std::to_string(w));
    line(height, std::to_string(h));
    line(dv_pict_::_PictureType, ColorText(bits));
    line(dv_pict_::_VistamereMode, mode);
    line(dv_pict_::_FileSize, std::to_string(r ? r->fileSize : 0) + dv_pict_::_bytes);
    line(dv_pict_::_DataSize, std::to_string(GetBitmapSize(b)) + dv_pict_::_bytes);
    if (HasCompressionLine(Element))
      line(dv_pict_::_CompressType2, CompressionText(Element->dataId, r ? r->compression : 0));
  } else {
    const TPackedBitmap* b = Display ? Display->first.bitmap : nullptr;
    const std::uint32_t w = Display ? Display->first.width : 0, h = Display ? Display->first.height : 0;
    const std::uint32_t bits = b ? GetBPP(b) : Display ? Display->displayBitsPerPixel : 0;
    line(width, std::to_string(w));
    line(height, std::to_string(h));
    line(dv_pict_::_PictureType, ColorText(bits));
    line(dv_pict_::_VistamereMode, mode);
    // Multiplied in 64 bits, as the product can pass 32: rows of 80,000 bytes times 60,000 rows
    // make 4,800,000,000.
    line(dv_pict_::_DataSize, std::to_string(std::uint64_t{CalcBPL(w, bits)} * h) + dv_pict_::_bytes);
  }
  // Two lines in the shadow colours, one directly under the other, part the text from the button
  // strip. CInfoBox places its button 4 below this height, clear of both.
  const std::int32_t ly = Rect.h - kBottomMargin;
  vgr::SetGCInkColor(pc.Gc().BShadow);
  vgr::Line(0, ly, Rect.w - 1, ly);
  vgr::SetGCInkColor(pc.Gc().TShadow);
  vgr::Line(0, ly + 1, Rect.w - 1, ly + 1);
}

void CInfoBox::Init(TImageElem* element, TBitmap* display) {
  // The pane comes first because its finished size decides both the window's frame and the
  // button's place.
  Pane.Init(element, display);
  vwin::CWindow::Init(CentredFrame(Pane.Rect.w, Pane.Rect.h), kWindowStyle, dv_pict_::_Info);
  Register(&Pane);
  Ok.Init(TRect{(Pane.Rect.w - kButtonW) / 2, Pane.Rect.h - CInfoPane::kBottomMargin + 4, kButtonW, kButtonH}, "OK",
          vcore::cmOK, true);
  // The button belongs to the pane, not to the window, so its rectangle is in the pane's
  // coordinates.
  Pane.Register(&Ok);
}

void CInfoBox::ReceiveEvent(vcore::TEvent* event) {
  // There is nothing to cancel here, so closing the window counts as OK. The event is stopped and
  // kept from the base class, so that the close is handled once.
  if (event && event->Kind == kCloseKind && event->Code == kCloseCode) {
    StopEvent(event);
    EndModal(vcore::cmOK);
    return;
  }
  vwin::CWindow::ReceiveEvent(event);
}

std::uint32_t CInfoBox::Exec() { return vwin::CWindow::Exec(); }

// --- Cut-out dialog ------------------------------------------------------------------------------------

void COptionBox::Init(const TRect& rect, std::int32_t maxX, std::int32_t maxY, std::int32_t* x, std::int32_t* y,
                      std::int32_t* width, std::int32_t* height) {
  constexpr std::int32_t kClientW = 280, kClientH = 110;
  TRect frame = CentredFrame(kClientW, kClientH);
  // Only the position of the rectangle is used, and only if both its sides are positive; otherwise
  // the dialog stays centred. Its size is fixed either way.
  if (rect.w > 0 && rect.h > 0) {
    frame.x = rect.x;
    frame.y = rect.y;
  }
  vwin::CWindow::Init(frame, kWindowStyle, dv_pict_::_Cut);
  Body.Init(TRect{0, 0, kClientW, kClientH});
  Register(&Body);
  // The addresses are kept for Exec, so the variables must live until the dialog has run. A null
  // one is allowed: its box then starts at the minimum and is not written back.
  vars_[0] = x;
  vars_[1] = y;
  vars_[2] = width;
  vars_[3] = height;
  const char* labels[4] = {dv_pict_::_XPos, dv_pict_::_YPos, dv_pict_::_Width, dv_pict_::_Depth};
  const std::int32_t mins[4] = {0, 0, 1, 1}, maxs[4] = {maxX, maxY, maxX, maxY};
  for (int i = 0; i < 4; ++i) {
    // Lays the four fields out in two columns and two rows: i = 2, the width, falls in the left
    // column of the second row, at 8, 38.
    const std::int32_t cx = (i % 2) ? 145 : 8, cy = (i / 2) ? 38 : 8;
    Labels[i].Init(TRect{cx, cy + 2, 45, 18}, labels[i]);
    const std::int32_t v = vars_[i] ? *vars_[i] : mins[i];
    // std::clamp needs a lower bound no greater than the upper one, so the maximum is raised to
    // the minimum first. With maxX = 0 the width box gets the range 1 to 1 instead of 1 to 0.
    Boxes[i].Init(TRect{cx + 50, cy, 75, 22}, std::clamp(v, mins[i], std::max(mins[i], maxs[i])), mins[i],
                  std::max(mins[i], maxs[i]));
    Boxes[i].SetMask("######");
    Body.Register(&Labels[i]);
    Body.Register(&Boxes[i]);
  }
  Line.Init(TRect{8, 66, kClientW - 16, 4});
  Body.Register(&Line);
  Ok.Init(TRect{kClientW - 2 * (kButtonW + 8), 76, kButtonW, kButtonH}, "OK", vcore::cmOK, true);
  Cancel.Init(TRect{kClientW - kButtonW - 8, 76, kButtonW, kButtonH}, "Storno", vcore::cmCancel);
  Body.Register(&Ok);
  Body.Register(&Cancel);
}

void COptionBox::ReceiveEvent(vcore::TEvent* event) {
  if (event && event->Kind == kCloseKind && event->Code == kCloseCode) {
    StopEvent(event);
    EndModal(vcore::cmCancel);
    return;
  }
  vwin::CWindow::ReceiveEvent(event);
}

std::uint32_t COptionBox::Exec() {
  // The caller's variables change only after OK; any other answer leaves all four as they were.
  const std::uint32_t r = vwin::CWindow::Exec();
  if (r == vcore::cmOK)
    for (int i = 0; i < 4; ++i)
      if (vars_[i]) *vars_[i] = Boxes[i].GetValue();
  return r;
}

// --- Real count box and disable view ------------------------------------------------------------

void CRealCountBox2::Init(const TRect& rect, double value, double min, double max, double step,
                          std::uint32_t decimals) {
  vcont::CRealCountBox::Init(rect, value, min, max, step, decimals);
}

void CRealCountBox2::RealToText(double value, std::string& text) {
  char buf[64] = {};
  bool ok = false;
  // The limit passed leaves the last byte of the zeroed buffer for the terminator. A value that
  // cannot be converted gives an empty text.
  rtbase::FixLngRealToStr(static_cast<qk::INT>(Decimals), value, sizeof buf - 1, buf, ok);
  text = ok ? buf : "";
}

void CRealCountBox2::UpdateText() {
  // The base writes the box's value; it is read back and written again
  // through RealToText.
  vcont::CRealCountBox::UpdateText();
  std::string text;
  RealToText(GetValue(), text);
  vcont::CEditBox::SetText(text.c_str());
}

void CDisableView::PaintView() {
  PaintContext pc;
  // These settings go to the copy held by pc, so the pattern and paper mode do not carry over to
  // the next view painted.
  vgr::SetGCPaperPattern(vgr::GetStockPattern(vgr::spDotted));
  vgr::SetGCSolidPaper(false);
  vgr::SetGCWriteMode(vgr::wmCopy);
  vgr::Rectangle(0, 0, Rect.w, Rect.h);
}

// --- Save dialog ----------------------------------------------------------------------------------------

namespace {

constexpr std::int32_t kSaveWidth = 310;
constexpr std::uint32_t kMaxWidth = 20000;
// The largest signed 32-bit value, written as a double because the size boxes count in doubles.
constexpr double kMaxHeight = 2147483647.0;

// The compression names of a format, by the registry's steps.
std::vector<std::string> CompressionNames(const vdata::TStr3_& id) {
  std::vector<std::string> names;
  const std::string type = vdata::IdText(id);
  char name[kDescHigh + 1] = {};
  // kCompressEnd serves at both ends of the walk: passed in it asks for the first name, and coming
  // back it says that there are no more. The order of the names matters, since CSaveBox::Exec
  // returns the chosen position plus one.
  for (std::uint32_t code = kCompressEnd;;) {
    GetCompression(type.c_str(), code, kDescHigh, name);
    if (code == kCompressEnd) return names;
    names.emplace_back(name);
  }
}

}  // namespace

// Builds the dialog from top to bottom, with y as the running position, leaving out the parts the
// format has no use for. The height is known only at the end, so Body starts with a provisional
// one and the window itself is set up last. The pointers are kept for Exec and may be null.
void CSaveBox::Init(const vdata::TStr3_& id, std::uint32_t imageDepth, std::uint32_t* depth, std::uint32_t* width,
                    std::uint32_t* height, std::uint32_t* compression, std::uint32_t* dither, std::uint32_t smallest,
                    std::uint32_t largest) {
  depth_ = depth;
  width_ = width;
  height_ = height;
  compression_ = compression;
  dither_ = dither;
  smallest_ = smallest == 4 ? 4 : 1;
  // Needed before the size boxes are filled below, because FromPt divides by it for centimetres
  // and inches.
  Resolution = vgr::GetResolution();
  const bool icon = IsId(id, ".ICO");
  // A missing or zero side becomes 1, so that FollowAspect and the percentages never divide by
  // zero.
  origW_ = width && *width ? *width : 1;
  origH_ = height && *height ? *height : 1;

  Body.Init(TRect{0, 0, kSaveWidth, 10});
  std::int32_t y = 8;
  ShowsDepth = largest > 1;
  if (ShowsDepth) {
    const char* names[4] = {dv_pict_::_BlackWhite, dv_pict_::_16Color, dv_pict_::_256Color, dv_pict_::_TrueColor};
    const bool shown[4] = {!icon, true, largest > 4, largest > 8};
    const std::uint32_t bitsOf[4] = {1, 4, 8, 24};
    std::int32_t initial = -1;
    for (int i = 0; i < 4; ++i) {
      if (!shown[i]) continue;
      DepthButtons[DepthCount].Init(TRect{10, 18 + 20 * static_cast<std::int32_t>(DepthCount), 200, 18}, names[i]);
      // A button's value is a bit for its place among those shown, not its depth: 16 colours is 2
      // after a black and white button, but 1 for .ICO, where that button is missing. Exec turns
      // the value back by smallest_ alone, so smallest has to be 4 when the first button is
      // hidden.
      DepthValues[DepthCount] = 1u << DepthCount;
      // The initial choice: the button of the picture's depth.
      if (imageDepth <= largest) {
        // Depths from 16 up all select true colour, and a depth under the smallest is raised to
        // it: a 1-bit picture with smallest 4 selects 16 colours. If no button matches, initial
        // stays -1 and no value is set.
        const std::uint32_t want = imageDepth >= 16 ? 24 : std::max(imageDepth, smallest_);
        if (bitsOf[i] == want) initial = static_cast<std::int32_t>(DepthCount);
      }
      ++DepthCount;
    }
    const std::int32_t gh = 24 + 20 * static_cast<std::int32_t>(DepthCount);
    DepthGroup.Init(TRect{8, y, kSaveWidth - 16, gh}, dv_pict_::_TypePicture);
    for (std::uint32_t i = 0; i < DepthCount; ++i) DepthGroup.Register(&DepthButtons[i]);
    if (initial >= 0) DepthGroup.SetValue(1u << initial);
    Body.Register(&DepthGroup);
    y += gh + 8;
  }
  // A 1-bit picture has no colours left to reduce, and icons are offered no choice of method.
  ShowsDither = imageDepth != 1 && !icon;
  if (ShowsDither) {
    DitherLabel.Init(TRect{8, y + 2, 90, 18}, dv_pict_::_Dither);
    DitherList.Init(TRect{100, y, kSaveWidth - 108, 22}, vcont::CComboBox::kListOnly | 1);
    for (const char* t : {dv_pict_::_FloydSteinberg, dv_pict_::_Burges, dv_pict_::_Stucki, dv_pict_::_Siera,
                          dv_pict_::_Jarvis, dv_pict_::_Stevenson, dv_pict_::_MatrixDispersion1})
      DitherList.AddString(t);
    // The position in the list plus one is the method number given back to the caller, so the two
    // optional entries stand after the seven fixed ones. They get 8 and 9, and leaving them out
    // shifts no other number; a 4-bit picture gets both.
    if (imageDepth <= 8) DitherList.AddString(dv_pict_::_MatrixDispersion2);
    if (imageDepth == 4) DitherList.AddString(dv_pict_::_MatrixDispersion3);
    // Method numbers start at 1 and list positions at 0; a missing or zero number selects the
    // first method.
    const std::uint32_t start = dither && *dither ? *dither : 1;
    DitherList.SetSel(static_cast<std::int32_t>(start) - 1);
    Body.Register(&DitherLabel);
    Body.Register(&DitherList);
    y += 30;
  }
  const std::vector<std::string> names = CompressionNames(id);
  ShowsCompression = !names.empty();
  if (ShowsCompression) {
    CompressLabel.Init(TRect{8, y + 2, 90, 18}, dv_pict_::_Compress);
    CompressList.Init(TRect{100, y, kSaveWidth - 108, 22}, vcont::CComboBox::kListOnly | 1);
    for (const std::string& t : names) CompressList.AddString(t.c_str());
    // The caller's compression value is not read: the list starts at its first name each time.
    CompressList.SetSel(0);
    Body.Register(&CompressLabel);
    Body.Register(&CompressList);
    y += 30;
  }
  SizeGroup.Init(TRect{8, y, kSaveWidth - 16, 104}, icon ? dv_pict_::_IconDimension : dv_pict_::_PictureSize);
  KeepAspect.Init(TRect{10, 18, 250, 18}, dv_pict_::_AspectRatio, true);
  WidthLabel.Init(TRect{10, 44, 60, 18}, dv_pict_::_Width);
  // Each side is its own reference, so in percent both boxes would start at 100.
  WidthBox.Init(TRect{75, 42, 90, 22}, FromPt(origW_, origW_, unit_), 1, kMaxWidth, 1, 0);
  HeightLabel.Init(TRect{10, 72, 60, 18}, dv_pict_::_Depth);
  HeightBox.Init(TRect{75, 70, 90, 22}, FromPt(origH_, origH_, unit_), 1, kMaxHeight, 1, 0);
  Original.Init(TRect{175, 42, 110, kButtonH}, dv_pict_::_OriginalSize, kCmOriginalSize);
  // These become children of the group, so their rectangles count from its corner and need no y.
  for (view::CView* v : std::initializer_list<view::CView*>{&KeepAspect, &WidthLabel, &WidthBox, &HeightLabel,
                                                             &HeightBox, &Original})
    SizeGroup.Register(v);
  Body.Register(&SizeGroup);
  y += 104 + 8;
  Ok.Init(TRect{kSaveWidth - 2 * (kButtonW + 8), y, kButtonW, kButtonH}, "OK", vcore::cmOK, true);
  Cancel.Init(TRect{kSaveWidth - kButtonW - 8, y, kButtonW, kButtonH}, "Storno", vcore::cmCancel);
  Body.Register(&Ok);
  Body.Register(&Cancel);
  y += kButtonH + 8;
  Body.NewRect(TRect{0, 0, kSaveWidth, y});
  vwin::CWindow::Init(CentredFrame(kSaveWidth, y), kWindowStyle, dv_pict_::_SavePicture);
  Register(&Body);
  // Comes after the depth group has its initial value, which decides whether the dither list is
  // enabled.
  UpdateDither();
}

std::uint32_t CSaveBox::ChosenValue() { return ShowsDepth ? DepthGroup.GetValue() : 0; }

void CSaveBox::UpdateDither() {
  if (!ShowsDither) return;
  // Only the first choice reduces with the chosen method.
  const bool on = !ShowsDepth || ChosenValue() == 1;
  DitherList.SetDisable(!on);
  DitherLabel.SetDisable(!on);
}

void CSaveBox::FollowAspect(bool widthChanged) {
  // The other side is worked out from the original sizes, not from the last values shown, so cut
  // fractions do not add up over many edits. For an original of 640 by 480, a width of 333 gives
  // 333 * 480 / 640 = 249.75, cut to 249.
  if (!KeepAspect.Checked()) return;
  if (widthChanged)
    HeightBox.SetValue(std::trunc(WidthBox.GetValue() * origH_ / origW_));
  else
    WidthBox.SetValue(std::trunc(HeightBox.GetValue() * origW_ / origH_));
}

void CSaveBox::ReceiveEvent(vcore::TEvent* event) {
  if (!event) return;
  if (event->Kind == kCloseKind && event->Code == kCloseCode) {
    StopEvent(event);
    EndModal(vcore::cmCancel);
    return;
  }
  // Both sides are set straight from the original, whether or not the aspect ratio is kept.
  if (event->Kind == vcore::evBroadcast && event->Code == kCmOriginalSize) {
    StopEvent(event);
    WidthBox.SetValue(FromPt(origW_, origW_, unit_));
    HeightBox.SetValue(FromPt(origH_, origH_, unit_));
    return;
  }
  if (event->Kind == vcore::evCommand) {
    const std::uint32_t code = event->Code;
    // Typing and both step buttons count as an edit; event->Data then tells which box it came
    // from, and so which side has to follow.
    const bool edited = code == vcont::ncTextChanged || code == vcont::ncStepUp || code == vcont::ncStepDown;
    if (edited && event->Data == &WidthBox) {
      StopEvent(event);
      FollowAspect(true);
      return;
    }
    if (edited && event->Data == &HeightBox) {
      StopEvent(event);
      FollowAspect(false);
      return;
    }
    // This event is not stopped: the base class still receives it after the dither list has been
    // switched.
    if (code == vcont::ncRadioChanged && ShowsDepth) UpdateDither();
  }
  vwin::CWindow::ReceiveEvent(event);
}

std::uint32_t CSaveBox::Exec() {
  const std::uint32_t r = vwin::CWindow::Exec();
  if (r != vcore::cmOK) return r;
  // Maps the button's bit back to a depth. With smallest 4, the values 1, 2, 4 mean 4, 8, 24 bits;
  // otherwise 1, 2, 4, 8 mean 1, 4, 8, 24. Any other value, such as 0 for no choice, keeps the
  // caller's depth.
  if (depth_ && ShowsDepth) {
    const std::uint32_t v = ChosenValue();
    if (smallest_ == 4)
      *depth_ = v == 1 ? 4 : v == 2 ? 8 : v == 4 ? 24 : *depth_;
    else
      *depth_ = v == 1 ? 1 : v == 2 ? 4 : v == 4 ? 8 : v == 8 ? 24 : *depth_;
  }
  // Written whenever the list is shown, even if the chosen depth has disabled it.
  if (dither_ && ShowsDither) *dither_ = static_cast<std::uint32_t>(DitherList.GetSel() + 1);
  if (compression_ && ShowsCompression) *compression_ = static_cast<std::uint32_t>(CompressList.GetSel() + 1);
  // The caller receives pixels whatever unit the boxes use, and the cast cuts off any fraction.
  if (width_) *width_ = static_cast<std::uint32_t>(ToPt(WidthBox.GetValue(), origW_, unit_));
  if (height_) *height_ = static_cast<std::uint32_t>(ToPt(HeightBox.GetValue(), origH_, unit_));
  return r;
}

// Converts a value of the given unit to pixels, with reference as the size that 100 percent stands
// for and Resolution as pixels per inch. At 96 per inch, 5.08 cm is 5.08 * 96 / 2.54 = 192; 50
// percent of 640 is 320. An unknown unit gives 0.
double CSaveBox::ToPt(double value, double reference, std::uint32_t unit) const {
  switch (unit) {
    case suPixels: return value;
    case suPercent: return value * reference / 100.0;
    case suCentimetres: return value * Resolution / 2.54;
    case suInches: return value * Resolution;
    default: return 0;
  }
}

// The inverse of ToPt: 192 pixels at 96 per inch are 2 inches or 5.08 cm. A zero reference or
// resolution gives 0 instead of a division by zero.
double CSaveBox::FromPt(double value, double reference, std::uint32_t unit) const {
  switch (unit) {
    case suPixels: return value;
    case suPercent: return reference != 0 ? value * 100.0 / reference : 0;
    case suCentimetres: return Resolution ? value * 2.54 / Resolution : 0;
    case suInches: return Resolution ? value / Resolution : 0;
    default: return 0;
  }
}

// --- Progress bar ------------------------------------------------------------------------------------

CBarGraph* PBarGraph = nullptr;
// How many InitBarGraph calls are still open; the one shared window goes away with the last of
// them.
std::uint32_t BarCount = 0;

namespace {

constexpr std::int32_t kTextX = 6, kTextY = 6, kRightEdge = 394;
constexpr std::int32_t kMeterX = 5, kMeterY = 28, kMeterW = 390, kMeterH = 20;

std::string Cut(const std::string& s) { return s.size() > CBarGraph::kTextHigh ? s.substr(0, CBarGraph::kTextHigh) : s; }

}  // namespace

void CBarGraph::Create(view::CNodeView* root, const char* title, const char* path, const char* text,
                       std::uint32_t max) {
  // Made without the system menu: the window belongs to PBarGraph and is to be removed by
  // DoneBarGraph.
  Init(CentredFrame(kWidth, kHeight), kWindowStyle & ~vwin::wsSysMenu, title ? title : "");
  LeftText = Cut(std::string(dv_pict_::_StatusFile) + LastPart(path));
  Meter.Init(TRect{kMeterX, kMeterY, kMeterW, kMeterH}, max);
  Register(&Meter);
  SetRightText(text);
  root->RegisterFirst(this);
  Show();
}

void CBarGraph::SetRightText(const char* text) {
  RightText = Cut(text ? text : "");
  InvalidateView();
}

void CBarGraph::PaintView() {
  vwin::CWindow::PaintView();
  PaintContext pc;
  vgr::OutTextXY2(kTextX, kTextY, static_cast<std::uint32_t>(LeftText.size()), LeftText.c_str());
  // Right-aligned: a text 50 wide starts at 394 - 50 = 344.
  vgr::OutTextXY2(kRightEdge - TextWidth(RightText), kTextY, static_cast<std::uint32_t>(RightText.size()),
                  RightText.c_str());
}

void InitBarGraph(bool show, view::CNodeView* root, const char* title, const char* path, const char* text,
                  std::uint32_t max) {
  // A call turned away here is not counted, so it must not be matched by a DoneBarGraph, which
  // would take away the count of an outer call.
  if (!show || !root) return;
  ++BarCount;
  // A nested call reuses the open window: it restarts the meter with its own maximum and right
  // text, while its title and path are ignored. The outer caller's progress is not brought back
  // afterwards.
  if (PBarGraph) {
    PBarGraph->Counter = 0;
    PBarGraph->Meter.SetMax(max);
    PBarGraph->Meter.SetValue(0);
    PBarGraph->SetRightText(text);
    return;
  }
  PBarGraph = new CBarGraph;
  PBarGraph->Create(root, title, path, text, max);
}

void SetBarGraph(std::uint32_t max) {
  if (PBarGraph) PBarGraph->Meter.SetMax(max);
}

void SetNewText(const char* text) {
  if (PBarGraph) PBarGraph->SetRightText(text);
}

void ClearBarGraph() {
  if (!PBarGraph) return;
  PBarGraph->Counter = 0;
  PBarGraph->Meter.SetValue(0);
}

void UpdateBarGraph() {
  // Without a bar this does nothing, so decoders can call it for each row, as the CCITT ones do,
  // without knowing whether progress is shown.
  if (!PBarGraph) return;
  // Counts each call but moves the meter only on multiples of kBarStep, which spares repaints. The
  // meter can therefore end up to kBarStep - 1 short of the true count.
  if (++PBarGraph->Counter % kBarStep == 0) PBarGraph->Meter.SetValue(PBarGraph->Counter);
}

void DoneBarGraph() {
  // A surplus call must not take the unsigned count below zero, where it would wrap round and keep
  // later bars from closing.
  if (BarCount == 0) return;
  if (BarCount == 1 && PBarGraph) {
    PBarGraph->Done();
    delete PBarGraph;
    // Cleared at once, because the other bar functions test this pointer to see whether there is a
    // window to update.
    PBarGraph = nullptr;
  }
  --BarCount;
}

}  // namespace img_dlg
