// Graphics: colours, the graphics context, drawing primitives, fonts and
// text, icons, the screen and the mouse cursor.
//
// Threads: everything here but the colour helpers, the stock patterns, font
// measuring and icon making runs on the GUI thread (icons and fonts may be
// made before the Qt application exists: libraries make their icons in
// their start-up code).
//
// Drawing goes into the current device: an image (TImage) with an origin
// and a clip rectangle. A view opens its window's image with InitGC; any
// image is opened with InitDeviceGC. Drawing uses the current graphics
// context (SetGContext), painted without antialiasing so that pixels are
// the same on every machine. Shapes outside the clip, null fonts and null
// icons draw nothing. Coordinates are relative to the device's origin.
//
// Colours are 0x00BBGGRR (red in the lowest byte), as Windows colour values.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class QImage;

namespace vgr {

using TColor = std::uint32_t;
// The image type of the layer: window images, icons and memory devices.
using TImage = QImage;

constexpr TColor MakeRGB(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return static_cast<TColor>(r) | (static_cast<TColor>(g) << 8) | (static_cast<TColor>(b) << 16);
}
constexpr std::uint8_t GetRed(TColor c) { return static_cast<std::uint8_t>(c & 0xFF); }
constexpr std::uint8_t GetGreen(TColor c) { return static_cast<std::uint8_t>((c >> 8) & 0xFF); }
constexpr std::uint8_t GetBlue(TColor c) { return static_cast<std::uint8_t>((c >> 16) & 0xFF); }
// Number of colours of the display (true colour here: 16777216, unless a
// test stands in a display of fewer colours with SetDisplayColors; 0 goes
// back to true colour).
std::uint32_t GetColors();
void SetDisplayColors(std::uint32_t colors);

// --- Patterns ---------------------------------------------------------------
// 8 rows of 8 bits, top row first, bit 7 the leftmost pixel; a set bit takes
// the paper's foreground colour, a clear bit the paper colour.
struct TPattern {
  std::uint8_t Rows[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
};
// Stock patterns. Unknown numbers give the solid pattern.
enum : std::uint32_t {
  spEmpty = 0,       // no set bit: only the paper colour
  spSolid = 1,       // every bit set
  spHorizontal = 2,  // horizontal lines
  spVertical = 3,    // vertical lines
  spCross = 4,       // horizontal and vertical lines
  spDiagDown = 5,    // "\" diagonals
  spDiagUp = 6,      // "/" diagonals
  spDiagCross = 7,   // both diagonals
  spGray50 = 8,      // every other pixel, rows shifted
  spDotted = 9,      // every other pixel of every other row
  spGray25 = 10,     // one pixel in four
  spStockPatternCount = 11,
  spHatch = 22,      // a coarse cross hatch (placeholders of missing pictures)
};
const TPattern& GetStockPattern(std::uint32_t number);

// A fill description as records store it (24 bytes in files): style (the
// paper mode), colour, pattern colour, pattern and two framework words.
struct TPaper {
  std::uint32_t Style = 1;
  TColor Color = 0xFFFFFF;
  TColor FColor = 0;
  TPattern Pattern;
  std::uint16_t W1 = 0;
  std::uint16_t W2 = 0;
};

// --- Fonts (opaque handles; see the Fonts section below) --------------------
struct TFontObj;
using HFONT = TFontObj*;

// --- Graphics context -------------------------------------------------------
// Ink styles.
enum : std::uint32_t { isSolid = 0, isDash = 1, isDot = 2, isDashDot = 3, isDashDotDot = 4 };
// Paper modes: 1 fills with the paper colour, 0 with the pattern.
enum : std::uint32_t { pmPattern = 0, pmSolid = 1 };
// Write modes. 0 copies: a pattern fill paints only the pattern's set bits
// and leaves the rest of the area as it was (a hatched cover); 4 paints: a
// pattern fill paints its clear bits in the paper colour too. 3 is
// exclusive-or of the colour with the pixels, so drawing twice restores them.
enum : std::uint32_t { wmCopy = 0, wmXor = 3, wmPaint = 4 };
// Text justification bits; without any of bits 1-3 the text starts at x,
// without any of bits 4, 5, 7 its top is at y.
enum : std::uint32_t {
  tjLeft = 1u << 1,
  tjCenter = 1u << 2,
  tjRight = 1u << 3,
  tjTop = 1u << 4,
  tjBaseline = 1u << 5,  // the text's vertical middle at y (its box centred on the anchor)
  tjBottom = 1u << 7,
  tjTextBaseline = 1u << 8,  // the font's baseline at y
};

// The graphics context: its members in the order of the stored attribute
// record, then what only memory holds.
struct TGContext {
  TColor InkColor = 0;
  std::uint32_t InkStyle = isSolid;
  std::int32_t InkWidth = 1;
  std::uint32_t PaperMode = pmSolid;
  TColor PaperColor = 0xFFFFFF;
  TColor PaperFColor = 0;
  TPattern Pattern;
  std::uint16_t FrameworkWord1 = 0;
  std::uint16_t FrameworkWord2 = 0;
  TColor TShadow = 0xFFFFFF;  // top and left edges of a raised frame
  TColor BShadow = 0x808080;  // bottom and right edges
  TColor TShadowAlt = 0xC0C0C0;  // inner ring of a 3D border (UpdateShadowAltColors)
  TColor BShadowAlt = 0x404040;
  HFONT Font = nullptr;  // null: the default font
  std::uint32_t TextJustify = 1;
  TColor TextColor = 0;
  std::uint32_t WriteMode = wmPaint;
  std::uint8_t Flags = 0;  // gcOwned: the context belongs to its view
};
enum : std::uint8_t { gcOwned = 0x1 };

// Sets the alternate shadow colours from the shadow colours (half way
// towards the paper colour).
void UpdateShadowAltColors(TGContext* gc);

// The current context (never null: the default context when none was set).
void SetGContext(TGContext* gc);
TGContext* GetPGraphicsContext();

// What a paint holds of the context it paints with: the context that was
// current before it and, when the paint's context is not owned by its view
// (a stock context every view of its kind shares), that context's settings
// at the start. Colours and fonts a view sets while painting then end with
// its paint and never reach the next view of the same kind.
struct TContextHold {
  TGContext* Previous = nullptr;
  TGContext* Shared = nullptr;  // null when the paint's context is owned
  TGContext Settings;
};
// Makes gc current for a paint and returns what LeavePaintContext needs.
TContextHold EnterPaintContext(TGContext* gc);
// Gives a shared context back its settings and makes the previous context
// current again.
void LeavePaintContext(const TContextHold& hold);

// Setters and getters of the current context.
void SetGCInkColor(TColor c);
void SetGCInkStyle(std::uint32_t style);
void SetGCInkWidth(std::int32_t width);
void SetGCSolidPaper(bool solid);
void SetGCPaperColor(TColor c);
void SetGCPaperFColor(TColor c);
void SetGCPaperPattern(const TPattern& pattern);
void SetGCTShadow(TColor c);
void SetGCBShadow(TColor c);
void SetGCFont(HFONT font);
void SetGCTextJustify(std::uint32_t justify);
void SetGCTextColor(TColor c);
void SetGCWriteMode(std::uint32_t mode);
TColor GetGCInkColor();
std::uint32_t GetGCInkStyle();
std::int32_t GetGCInkWidth();
TColor GetGCPaperColor();
TColor GetGCPaperFColor();
HFONT GetGCFont();
std::uint32_t GetGCTextJustify();
TColor GetGCTextColor();
std::uint32_t GetGCWriteMode();

// --- Devices ------------------------------------------------------------------
// Makes drawing go into an image (origin 0, 0, clip the whole image) until
// DoneDeviceGC; pairs nest. A null image makes a device that draws nothing.
void InitDeviceGC(TImage* image);
void DoneDeviceGC();
// Opens a device on an image with an origin and a clip rectangle (image
// coordinates); the views use it. Pairs nest with InitDeviceGC.
void InitDeviceGCRect(TImage* image, std::int32_t originX, std::int32_t originY, std::int32_t clipX,
                      std::int32_t clipY, std::int32_t clipW, std::int32_t clipH);
// Moves the current device's origin by (dx, dy): what is drawn after it
// lands that much further right and down (nothing without a device).
void OffsetDeviceOrigin(std::int32_t dx, std::int32_t dy);
// The image of the current device (null when none is open, and for the
// printer's page, which has none).
TImage* GetDC();
// Whether a device is open to draw on: an image or the printer's page.
bool DeviceOpen();
// Narrows the current device's clip to the rectangle (current coordinates)
// until the matching PopClipRect; pairs nest, and the clip never grows past
// what the device had. Nothing happens without a device.
void PushClipRect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);
void PopClipRect();
// Clip bounds in the current coordinates (inclusive); without a device the
// screen's.
std::int32_t GetMinX();
std::int32_t GetMinY();
std::int32_t GetMaxX();
std::int32_t GetMaxY();
// Ends the painter of the current device so that the image may be read.
void ReleaseResources();

// --- Primitives -----------------------------------------------------------------
// Rectangles are (x, y, width, height); nothing is drawn for a width or a
// height below 1. Lines and outlines take the ink (colour, style, width),
// fills the paper (colour, or pattern in the paper's two colours).
void Rectangle(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);  // paper only
// Box: paper and a 1-ink outline; in exclusive-or mode (wmXor) the outline
// alone, each pixel once (a dashed ink style dashes it), so that drawing it
// twice leaves what was there.
void Box(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);
void BoxFill(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, bool outline);
void Line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);  // both ends drawn
void Plot(std::int32_t x, std::int32_t y);                                       // one pixel of ink
// The device context's own calls on the current device (an image or the
// printer's page): Polyline joins count points (x0, y0, x1, y1, ... in xy)
// with the ink colour and style, one pixel wide, both ends drawn; SetPixel
// sets one pixel to the colour's low 24 bits. Nothing happens without a
// device.
void Polyline(const std::int32_t* xy, std::uint32_t count);
void SetPixel(std::int32_t x, std::int32_t y, TColor color);
// count pixels (x0, y0, x1, y1, ... in xy) set to one colour as SetPixel
// sets them, in one call: on an image device in a write mode other than
// exclusive-or they are written straight into the image.
void SetPixels(const std::int32_t* xy, std::uint32_t count, TColor color);
// A frame of the given width inside the rectangle, in the ink colour.
void Frame(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::int32_t width);
void FrameFill(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::int32_t width);
// A frame whose top and left edges are TShadow and bottom and right BShadow.
void ShadedFrame(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::int32_t width);
void ShadedFrameFill(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::int32_t width);
// A 3D border: raised for a positive width, sunken for a negative one or
// with style bit 3 (styles 9 and 13). The outer ring takes TShadow/BShadow,
// further rings TShadowAlt/BShadowAlt. Style bit 2 (style 5 among others)
// also fills the inside with paper.
enum : std::uint32_t { bfFill = 0x4, bfSunken = 0x8 };
void BorderFrame(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::int32_t width,
                 std::uint32_t style);
// The sunken frame of a window's client area, two pixels wide: the outer
// ring dark at the top and left and light at the bottom and right (the
// context's shadows), the inner ring in the alternative shadows; nothing
// inside is filled.
void WindowFrameSunken(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);
// A fill from one colour to another: left to right, or top to bottom when
// vertical; each column (row) takes one colour.
void GradientRectangle(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, TColor from, TColor to,
                       bool vertical);
// A polygon of count points (xs[i] + dx, ys[i] + dy), filled with paper and
// outlined with ink when outline.
void PolygonFill(std::uint32_t count, std::int32_t dx, const std::int32_t* xs, std::int32_t dy,
                 const std::int32_t* ys, bool outline);
// The closed outline through count points (xs[i] + dx, ys[i] + dy), in ink.
void Polygon(std::uint32_t count, std::int32_t dx, const std::int32_t* xs, std::int32_t dy, const std::int32_t* ys);
// A box whose corners are quarter circles of radius r (at most half the
// smaller side): RoundedBox draws the outline in ink, RoundedBoxFill fills
// it with paper and outlines it when outline.
void RoundedBox(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::int32_t r);
void RoundedBoxFill(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::int32_t r, bool outline);
void Circle(std::int32_t cx, std::int32_t cy, std::int32_t r);
void CircleFill(std::int32_t cx, std::int32_t cy, std::int32_t r, bool outline);
// The ellipse of centre (cx, cy) and half-axes rx, ry (nothing for a
// negative half-axis).
void Ellipse(std::int32_t cx, std::int32_t cy, std::int32_t rx, std::int32_t ry);
void EllipseFill(std::int32_t cx, std::int32_t cy, std::int32_t rx, std::int32_t ry, bool outline);
// The ring between the ellipses of half-axes (rx, ry) and (irx, iry) about
// one centre (either may be the larger; nothing for a negative half-axis):
// Ring outlines both ellipses in ink, RingFill fills the area between
// them with paper and outlines both when outline.
void Ring(std::int32_t cx, std::int32_t cy, std::int32_t rx, std::int32_t ry, std::int32_t irx, std::int32_t iry);
void RingFill(std::int32_t cx, std::int32_t cy, std::int32_t rx, std::int32_t ry, std::int32_t irx, std::int32_t iry,
              bool outline);
// Arcs and sectors of the ellipse with centre (cx, cy) and half-axes rx, ry,
// counter-clockwise from the ray through (sx, sy) to the ray through (ex, ey).
void Arc(std::int32_t cx, std::int32_t cy, std::int32_t rx, std::int32_t ry, std::int32_t sx, std::int32_t sy,
         std::int32_t ex, std::int32_t ey);
void Pie(std::int32_t cx, std::int32_t cy, std::int32_t rx, std::int32_t ry, std::int32_t sx, std::int32_t sy,
         std::int32_t ex, std::int32_t ey);  // outline only
// PieFill outlines the sector with ink unless outline is false.
void PieFill(std::int32_t cx, std::int32_t cy, std::int32_t rx, std::int32_t ry, std::int32_t sx, std::int32_t sy,
             std::int32_t ex, std::int32_t ey, bool outline = true);

// --- Screen --------------------------------------------------------------------
// Headless the screen is 1280 x 1024, true colour, at 96 dots per inch.
std::int32_t GetWidth();
std::int32_t GetDepth();
std::int32_t GetResolution();  // dots per inch, both directions
// The work area (the screen less the task bar): x, y, width, height.
// Headless 1280 x 994 at 0, 0; on a display (GUI thread) the desktop's
// own, its primary screen less what its panels keep.
void GetWorkArea(std::int32_t& x, std::int32_t& y, std::int32_t& w, std::int32_t& h);

// --- Mouse cursor -----------------------------------------------------------------
enum : std::uint32_t {
  smArrow = 0,
  smCross = 1,
  smSizeAll = 2,
  smUpArrow = 3,
  smHand = 4,
  smSizeWE = 5,
  smIBeam = 6,
  smSizeNS = 7,
  smSizeNWSE = 8,
  smSizeNESW = 9,
  smBusy = 10,
  smHelp = 11,
  smRefused = 12,
  smStockMouseCount = 13,  // 0 to 12 in a row; the grips below stand apart
  // The handles of a selection frame, clockwise from the top-left corner
  // (the bottom-right one is the size grip), and its move box.
  smHandleTopLeft = 13,
  smHandleTop = 14,
  smHandleTopRight = 15,
  smHandleRight = 16,
  smSizeGrip = 17,         // a size grip's (the bottom-right corner's) diagonal arrows
  smHandleBottom = 18,
  smHandleBottomLeft = 19,
  smHandleLeft = 20,
  smHandleMove = 21,
  smColumnWidth = 22,      // a column's width grip (a bar with arrows left and right)
  smRowHeight = 23,        // a row's height grip (a bar with arrows up and down)
};
// Sets the cursor of the application; unknown numbers give the arrow.
void SetStockMouse(std::uint32_t number);
std::uint32_t GetStockMouse();
// A cursor of a module's own (module null: the program): the picture of its
// icon resource of the id (the cursors are drawn and embedded like the
// icons), the hot spot at the picture's centre. FALSE, and the cursor
// unchanged, when the module has no such resource. While it is shown
// GetStockMouse answers smResourceMouse and GetResourceMouse the id; a
// stock cursor set afterwards replaces it (GetResourceMouse 0).
inline constexpr std::uint32_t smResourceMouse = 0xFFFF;
bool SetResourceMouse(void* module, std::uint32_t id);
std::uint32_t GetResourceMouse();
// A cursor of the caller's own: a 16 x 16 picture from an AND mask and an
// XOR mask of kMouseMaskRows rows each, from the top, the leftmost pixel in
// the highest bit (rows 16 and beyond are not shown). A pixel is clear where
// AND is 1 and XOR 0, black where both are 0, white where XOR alone is 1
// and inverted (shown black) where both are 1. The hot spot is given in
// pixels from the top-left corner. The answer is the cursor's handle: the
// same masks and hot spot always give the same handle, and no handle is a
// stock number. While it is shown GetStockMouse answers smOwnMouse.
inline constexpr std::uint32_t kMouseMaskRows = 20;
inline constexpr std::uint32_t smOwnMouse = 0xFFFE;
struct TMouseMasks {
  std::uint16_t And[kMouseMaskRows];
  std::uint16_t Xor[kMouseMaskRows];
  std::int32_t HotX;
  std::int32_t HotY;
};
std::uint32_t SetMouse(const TMouseMasks& masks);
// The handle of the cursor shown: an own cursor's handle (SetMouse), or
// the stock number (smResourceMouse for a module's cursor).
std::uint32_t GetMouseHandle();
// The picture and hot spot of an own cursor's handle (a null image for
// another handle).
QImage OwnMouseImage(std::uint32_t handle, std::int32_t* hotX = nullptr, std::int32_t* hotY = nullptr);
// How many times the cursor was set since the program began (any setter).
std::uint64_t MouseChanges();
// Counted: the cursor is shown while ShowMouse has balanced HideMouse.
void HideMouse();
void ShowMouse();
bool MouseShown();

// --- Fonts ----------------------------------------------------------------------------
// The short font description: family, style bits and size in points.
struct TFontInfo {
  std::uint32_t Family = 2;  // ffCourier ...
  std::uint32_t Style = 1;   // fsNormal ...
  std::uint32_t Size = 10;
};
enum : std::uint32_t { ffCourier = 0, ffFixed = 1, ffSwiss = 2, ffSystem = 3, ffTimes = 4 };
enum : std::uint32_t { fsNormal = 0x1, fsBold = 0x2, fsItalic = 0x4, fsBoldItalic = 0x10 };

// The logical font record (the Windows LOGFONT layout).
constexpr std::uint32_t kFaceNameSize = 32;
struct TFontInfoEx {
  std::int32_t Height = 0;       // negative: character height in pixels; positive: cell height
  std::int32_t Width = 0;        // 0: the face's own proportion
  std::int32_t Escapement = 0;   // tenths of a degree, counter-clockwise: the text turns
  std::int32_t Orientation = 0;
  std::int32_t Weight = 400;     // 100 .. 900
  std::uint8_t Italic = 0;
  std::uint8_t Underline = 0;
  std::uint8_t StrikeOut = 0;
  std::uint8_t CharSet = 238;    // csEastEurope
  std::uint8_t OutPrecision = 0;
  std::uint8_t ClipPrecision = 0;
  std::uint8_t Quality = 0;
  std::uint8_t PitchAndFamily = 0;
  char FaceName[kFaceNameSize] = {};  // CP1250, zero-terminated
  std::uint32_t Extension = 0;  // carried for stored records, unused when painting
};

// Character sets and weights (Windows values).
enum : std::uint8_t {
  csAnsi = 0, csDefault = 1, csSymbol = 2, csShiftJis = 128, csHangul = 129, csGb2312 = 134,
  csChineseBig5 = 136, csOem = 255, csJohab = 130, csHebrew = 177, csArabic = 178, csGreek = 161,
  csTurkish = 162, csVietnamese = 163, csThai = 222, csEastEurope = 238, csRussian = 204, csMac = 77,
  csBaltic = 186,
};
enum : std::int32_t {
  fwThin = 100, fwExtraLight = 200, fwLight = 300, fwNormal = 400, fwMedium = 500, fwSemiBold = 600,
  fwBold = 700, fwExtraBold = 800, fwHeavy = 900,
};
std::uint8_t DefaultCharSet();
// Names of character sets ("EASTEUROPE", "ANSI" ...) and weights ("bold",
// "normal" ...), case-insensitive; unknown names give the default character
// set or weight 0.
std::uint8_t GetCharSetFromName(const char* name);
const char* GetCharSetName(std::uint8_t charSet);
std::int32_t GetWeightFromName(const char* name);
const char* GetWeightName(std::int32_t weight);

// Fonts are shared and reference counted: each Get... call that gives a font
// takes a reference that ReleaseFont gives back. Stock fonts are never freed.
// A font that cannot be made gives the default font; sizes are bounded to
// 1 .. 500 pixels, widths to 0 .. 500 and escapements to one turn.
HFONT GetFont(const TFontInfo& info);
HFONT GetFont2(std::uint32_t family, std::uint32_t points, std::uint32_t style, std::int32_t resolution);
HFONT GetFontEx(const TFontInfoEx& info);
HFONT GetFontEx2(const TFontInfoEx& info, std::int32_t resolution);
void ReleaseFont(HFONT font);
// Packed font numbers (the font fields of older table and instrument files):
// bits 0 to 7 the size in points, bits 8 to 10 the family (ffCourier to
// ffTimes), bit 11 bold, bit 12 italic; the other bits are ignored.
inline constexpr std::uint32_t kPackFontSizeMask = 0x00FF;
inline constexpr std::uint32_t kPackFontFamilyShift = 8;
inline constexpr std::uint32_t kPackFontFamilyMask = 0x7;
inline constexpr std::uint32_t kPackFontBold = 0x0800;
inline constexpr std::uint32_t kPackFontItalic = 0x1000;
// The font of a packed font number (a reference, as GetFont), or null for
// none: size 0 or a family above ffTimes.
HFONT GetPackFont(std::uint32_t number);
bool GetFontInfoEx(HFONT font, TFontInfoEx& info);
// Whether the font is one of the stock fonts below (never released).
bool IsSystemFont(HFONT font);
bool GetFontInfo(HFONT font, TFontInfo& info);  // FALSE for a font not made from a TFontInfo
// Stock fonts.
HFONT DefaultFont();
HFONT CaptionFont();
HFONT SmallFont();
HFONT FixedFont();
HFONT SymbolFont();
HFONT MenuFont();
HFONT MessageFont();
// Makes the proportional stock fonts (default, caption, small, menu,
// message) of the user's family from their next use on, at 96 dots per
// inch when use96Dpi; an empty or null family gives the built-in face
// back. Fonts handed out before stay valid.
void SetUserSystemFonts(const char* family, bool use96Dpi);
// The family SetUserSystemFonts set (empty: the built-in face).
std::string UserSystemFontFamily();
// The font file a face name maps to (Arial to Liberation Sans ...); empty
// when fontconfig finds none.
std::string FontFileOfFace(const char* face, bool bold, bool italic);

// --- Text ----------------------------------------------------------------------------
// Texts are CP1250; "high" is the highest index that may be read (the text
// ends there or at its zero byte). Each character advances by its whole-pixel
// width; no kerning, no antialiasing, so a text's width is the sum of its
// characters' widths.
std::int32_t GetCharW(HFONT font, std::uint8_t c);
std::int32_t GetTextW(HFONT font, std::uint32_t high, const char* text);
// The same for count characters (not zero-terminated).
std::int32_t GetTextW2(HFONT font, std::uint32_t count, const char* text);
// The character index at which a caret at offset x (from the text's start)
// falls: the nearest boundary between characters.
std::uint32_t GetPosTextW2(HFONT font, std::uint32_t count, const char* text, std::int32_t x);
// The height of one text line.
std::int32_t GetTextD(HFONT font);
// The height of a text wrapped to width (word by word, "\n" breaks).
std::int32_t GetParagraphD(HFONT font, std::int32_t width, std::uint32_t high, const char* text);
// Draws a text at (x, y) placed by the justification of the current context,
// in its font and text colour; an escapement of the font turns it about (x, y).
void OutTextXY(std::int32_t x, std::int32_t y, std::uint32_t high, const char* text);
void OutTextXY2(std::int32_t x, std::int32_t y, std::uint32_t count, const char* text);
// Draws a text in the rectangle, placed in it by the justification.
void OutTextXYWD(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::uint32_t high,
                 const char* text);
// Draws a text at (x, y) as OutTextXY does (justification, escapement),
// clipped to the rectangle (clipX, clipY, clipW, clipH).
void OutTextXYClip(std::int32_t x, std::int32_t y, std::int32_t clipX, std::int32_t clipY, std::int32_t clipW,
                   std::int32_t clipH, std::uint32_t high, const char* text);
// Draws a text wrapped to the rectangle's width, line under line from its
// top, each line placed horizontally by the justification; clipped to it.
void OutParagraph(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::uint32_t high,
                  const char* text);

// --- Printing -----------------------------------------------------------------------
// A print job goes to the printer; without one (always headless) it becomes
// a PDF file: the record's FileName, else the file the setting
// QK_PRINT_FILE names, else the first free print-NNNN.pdf under
// $QK_HOME/print/ (the user's settings folder without QK_HOME).
//
// While a job runs, the views draw in display units, which are points
// (1/72 inch) on the page; SetDeviceUnits switches drawing to the device's
// own pixels (kPrintResolution a inch) until SetDisplayUnits, and PtToPx...
// and PxToPt... convert between the two (without a job both are pixels of
// the screen, and they convert one to one).
inline constexpr std::int32_t kPrintResolution = 300;
inline constexpr std::int32_t kPointsPerInch = 72;
// Options word bits of the print parameters: poMarginsSet, the margins
// come from the document (a table file sets it when it brings its own);
// poStoredOption, a print option that the document keeps for the printing
// dialogs (a table file stores and restores it beside poLandscape);
// poLandscape, the page turned.
enum : std::uint32_t { poMarginsSet = 1u << 6, poStoredOption = 1u << 7, poLandscape = 1u << 10 };
// Indices of Margin.
enum : std::uint32_t { kMarginLeft = 0, kMarginTop = 1, kMarginRight = 2, kMarginBottom = 3 };
// Mode word of parameters that a document brought with it.
inline constexpr std::uint32_t kPrintModeDocument = 2;
// The print parameters of a view (its InitDefaultPrintParam fills them).
// Margins are in thousandths of the unit (Unit 1 inches, 2 centimetres, 0
// as 1); the page range and copies are kept for the callers.
struct TPrintParam {
  std::uint32_t Kind = 0;
  std::uint32_t Options = 0;   // po... bits
  std::uint32_t Mode = 0;      // the callers' mode word
  std::uint32_t Unit = 1;
  std::int32_t Margin[4] = {};  // left, top, right, bottom
  std::uint32_t FromPage = 1;
  std::uint32_t ToPage = 65535;
  std::uint32_t Copies = 1;
  std::string FileName;         // the PDF to write (empty: as above)
  std::string Title;            // the document's title in the job (CP1250; empty: none)
};
// Prepares the parameters for a job on the printer (flags are the callers'
// and kept): fills the page range and copies when they are zero. FALSE for
// a null record.
bool InitPrintGC(TPrintParam* param, std::uint32_t flags);
// Starts a job: opens the PDF (landscape by poLandscape) and makes its page
// the current device, with the origin at the top-left margin. FALSE, with
// nothing open, when the file cannot be written. One job at a time.
bool BeginPrintJob(const TPrintParam& param);
// Moves the origin of the job's drawing (display units, from the margin).
void SetPrintOrigin(std::int32_t x, std::int32_t y);
// Ends the job; TRUE only when the whole PDF was written.
bool EndPrintJob();
// Starts the next page of the running job (the origin stays); FALSE
// without a job or when the page cannot be added.
bool NewPrintPage();
// The printable area of the running job's page (the page less its margins)
// in display units; FALSE without a job.
bool PrintPageArea(std::int32_t& width, std::int32_t& height);
// The printable area (display units) that a job of the parameters would
// have: what PrintPageArea answers while it runs.
bool PrintParamArea(const TPrintParam& param, std::int32_t& width, std::int32_t& height);
// The path of the running (or last) job's PDF.
std::string LastPrintFile();
bool PrintJobRunning();
void SetDeviceUnits();
void SetDisplayUnits();
std::int32_t PtToPxH(std::int32_t points);
std::int32_t PtToPxV(std::int32_t points);
std::int32_t PxToPtH(std::int32_t pixels);
std::int32_t PxToPtV(std::int32_t pixels);

// --- Icons ------------------------------------------------------------------------------
// A resource icon (type 1) is the container data of an icon resource; a
// made icon (type 2) is an image of the layer. GetIconType gives 0 for null.
struct TIconObj;
using TIcon = TIconObj*;
enum : std::uint32_t { itNone = 0, itResource = 1, itMade = 2 };
// The resource type of icons in a module's resource table.
constexpr std::uint32_t kIconResourceType = 4192;
std::uint32_t GetIconType(TIcon icon);
// The resource icon id of a module (null module: the program); null when
// missing. Resource icons live as long as their module's table.
TIcon ResIconNum(void* module, std::uint32_t id);
// Makes an icon from a resource icon (the first entry of its container);
// null for a null or bad icon. A made icon given is copied.
TIcon InitIcon(TIcon source);
// The same, grey: each pixel's luminance lightened half way to white.
TIcon InitGrayIcon(TIcon source);
// Makes an icon (and its grey form) from an image in the framework's
// single-icon form (".NIC", views/vicon_format.h) of size bytes; null for
// data that is not such an image.
TIcon InitNicIcon(const std::uint8_t* data, std::size_t size);
TIcon InitGrayNicIcon(const std::uint8_t* data, std::size_t size);
TIcon InitResIconNum(void* module, std::uint32_t id);
TIcon InitGrayResIconNum(void* module, std::uint32_t id);
// Both forms of a resource icon at once; either pointer may be null.
void InitResIconsNum(void* module, std::uint32_t id, TIcon* normal, TIcon* gray);
// A made icon of a resource icon at side x side pixels, as a program's
// icon is loaded at the small (16) or large (32) size: the picture scaled
// by whole pixels (unchanged when it has that size). Null when the
// resource is missing or side is not positive.
TIcon InitResIconSized(void* module, std::uint32_t id, std::int32_t side);
void DoneIcon(TIcon& icon);
void DoneIcons(TIcon& normal, TIcon& gray);
// The size of an icon (0, 0 for null).
void GetIconSize(TIcon icon, std::int32_t& w, std::int32_t& h);
// Draws an icon with its top-left corner at (x, y); transparent pixels stay.
void PutIcon(std::int32_t x, std::int32_t y, TIcon icon);
// The same in the square of side points at (x, y), left-aligned and
// centred upright: a larger icon is scaled down smoothly to fit it,
// keeping its proportions. The width it is drawn at in w (0 for null).
void PutIconWithin(std::int32_t x, std::int32_t y, std::int32_t side, TIcon icon, std::int32_t& w);
// A made icon from raw container data (checked against size); null for bad data.
TIcon IconFromData(const std::uint8_t* data, std::size_t size);
// No icon file is larger than this.
constexpr std::uint32_t kMaxIconFileBytes = 16u << 20;
// The bytes of an icon file named in the system's form (code page 1250,
// either separator), read no further than kMaxIconFileBytes: empty when
// it cannot be read or is longer. The bytes are not checked.
std::vector<std::uint8_t> ReadIconFile(const char* path);
// Icon files (the container format; names in code page 1250 with either
// separator, mapped as every file name of the layer). LoadIconA: a made icon
// of the file's first entry, null when the file cannot be read or is not
// an icon. LoadIcon2: made icons of the first two entries; false (both
// null) unless the file holds two. The caller frees them with DoneIcon.
TIcon LoadIconA(const char* path);
bool LoadIcon2(const char* path, TIcon* first, TIcon* second);
// The image of a made icon (null for other icons).
const TImage* IconImage(TIcon icon);

// a * b / c rounded to the nearest whole number, halves away from zero, as
// the platform converts points and pixels; -1 for c = 0 and for a result
// that does not fit 32 bits.
std::int32_t MulDiv(std::int32_t a, std::int32_t b, std::int32_t c);

// Readies drawing (the framework's application first); false when the
// framework cannot start. Any number of calls.
bool Init_();

// Lines in the ink from point to point (xs[i], ys[i]), count points: the
// pixels of Line for each segment in turn (not joined), in one call.
void PolyLine(std::uint32_t count, const std::int32_t* xs, const std::int32_t* ys);
// Cubic Bezier curves in ink: Bezier from (x0, y0) through the control
// points (x1, y1) and (x2, y2) to (x3, y3); PolyBezier joins count points
// (xs[i] + dx, ys[i] + dy), 3k + 1 of them, as k such segments, each
// starting where the last ended (a count of another form draws nothing).
void Bezier(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
            std::int32_t x3, std::int32_t y3);
void PolyBezier(std::uint32_t count, std::int32_t dx, const std::int32_t* xs, std::int32_t dy, const std::int32_t* ys);

}  // namespace vgr
