// Memory contexts, blits into the layer's current device and between
// bitmaps, logical palettes, packed bitmaps between the clipboard and Qt's;
// a DataView's resource opening and a save the user gave up.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

#include <cstring>
#include <string>
#include <vector>

#include "views/vdata.h"
#include "views/vgdi.h"
#include "views/vgr.h"
#include "views/view.h"
#include "views/vmsg.h"
#include "w32/clipboard.h"
#include "w32/errors.h"
#include "w32/resource.h"

namespace gdi_dc_tests {

using namespace w32;

namespace {

// A 2 x 2 device bitmap: top row red, green; bottom row blue, white.
HBITMAP TwoByTwo(HDC dc) {
  // Forty bytes of header, then two rows. A 24-bit row of 2 pixels takes 6 bytes and is padded to
  // a multiple of 4, so 8 bytes each and 16 in all.
  std::vector<std::uint8_t> packed(40 + 16, 0);
  BITMAPINFOHEADER h{40, 2, 2, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  std::memcpy(packed.data(), &h, 40);
  // A positive height puts the bottom row first, and each pixel is blue, green, red. The first 8
  // bytes are therefore blue, white and two padding bytes, the last 8 are red, green and padding.
  const std::uint8_t rows[16] = {255, 0, 0, 255, 255, 255, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0};
  std::memcpy(packed.data() + 40, rows, 16);
  return CreateDIBitmap(dc, &h, CBM_INIT, packed.data() + 40, reinterpret_cast<const BITMAPINFO*>(packed.data()),
                        DIB_RGB_COLORS);
}

// Forces the alpha byte to 255, so that a pixel compares equal to a qRgb value whatever the image
// format keeps in that byte.
QRgb Px(const QImage& img, int x, int y) { return img.pixel(x, y) | 0xFF000000u; }

}  // namespace

class GdiDc : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite; the tests below rely on the view layer being up
  // and don't start it themselves.
  static void SetUpTestSuite() { ASSERT_TRUE(view::Init_()); }
};

TEST_F(GdiDc, AMemoryContextHoldsOneBitmapAtATime) {
  const HDC display = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
  const HDC a = CreateCompatibleDC(display);
  const HDC b = CreateCompatibleDC(nullptr);
  ASSERT_NE(nullptr, a);
  const HBITMAP bits = TwoByTwo(display);
  // Kept so that it can be selected again later, which is how the test gets its own bitmap out of
  // the context.
  const HBITMAP first = GetSelectedBitmap(a);
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(1, GetBitmapImage(first)->width());  // the 1 x 1 bitmap it starts with
  // SelectObject answers with the object it replaces, here the starting bitmap.
  EXPECT_EQ(static_cast<HGDIOBJ>(first), SelectObject(a, bits));
  EXPECT_EQ(bits, GetSelectedBitmap(a));
  EXPECT_EQ(nullptr, SelectObject(b, bits));  // selected elsewhere
  EXPECT_EQ(nullptr, SelectObject(display, bits));  // no memory context
  // Selecting the starting bitmap again frees the test's bitmap, so the next line can select it
  // into the other context, which was refused above.
  EXPECT_EQ(static_cast<HGDIOBJ>(bits), SelectObject(a, first));
  EXPECT_NE(nullptr, SelectObject(b, bits));
  EXPECT_EQ(MM_TEXT, GetMapMode(a));
  // The setter answers with the mode before the call, so MM_TEXT comes back here and 8 only from
  // the getter after it.
  EXPECT_EQ(MM_TEXT, SetMapMode(a, 8));
  EXPECT_EQ(8, GetMapMode(a));
  EXPECT_EQ(0, GetMapMode(nullptr));
  // Both contexts go before the bitmap, which is still selected into the second one; after that
  // its deletion succeeds.
  EXPECT_TRUE(DeleteDC(a));
  EXPECT_TRUE(DeleteDC(b));
  EXPECT_TRUE(DeleteObject(bits));
  DeleteDC(display);
}

TEST_F(GdiDc, BlitsCopyIntoTheCurrentDeviceAndIntoBitmaps) {
  const HDC display = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
  const HDC source = CreateCompatibleDC(display);
  const HBITMAP bits = TwoByTwo(display);
  SelectObject(source, bits);
  // The handle stands for whichever device is current at the time of a blit. It is made before a
  // device is open and works once one has been opened below.
  const HDC device = CreateCurrentDeviceDC();
  // Without an open device nothing is drawn.
  EXPECT_FALSE(BitBlt(device, 0, 0, 2, 2, source, 0, 0, SRCCOPY));

  QImage img(12, 10, QImage::Format_RGB32);
  img.fill(0xFF808080u);
  vgr::InitDeviceGCRect(&img, 1, 1, 0, 0, 12, 10);  // origin (1, 1)
  // Destination coordinates count from the device's origin: (2, 3) lands on image pixel (3, 4), so
  // the copy covers (3, 4) to (4, 5).
  EXPECT_TRUE(BitBlt(device, 2, 3, 2, 2, source, 0, 0, SRCCOPY));
  // Doubles each source pixel to a 2 x 2 block, from image pixel (7, 1) to (10, 4). Red fills
  // columns 7 and 8 of rows 1 and 2, green starts at column 9.
  EXPECT_TRUE(StretchBlt(device, 6, 0, 4, 4, source, 0, 0, 2, 2, SRCCOPY));
  EXPECT_FALSE(BitBlt(device, 0, 0, 2, 2, source, 0, 0, 0x00EE0086));  // another operation
  EXPECT_FALSE(BitBlt(device, 0, 0, 2, 2, display, 0, 0, SRCCOPY));    // a source without a bitmap
  vgr::ReleaseResources();
  vgr::DoneDeviceGC();
  // Image coordinates, origin included. Pixel (2, 4) lies just left of the first copy and must
  // keep the grey of the fill; the others sample both copies.
  const struct {
    int x, y;
    QRgb want;
  } pixels[] = {{3, 4, qRgb(255, 0, 0)},  {4, 4, qRgb(0, 255, 0)},   {3, 5, qRgb(0, 0, 255)},
                {4, 5, qRgb(255, 255, 255)}, {2, 4, qRgb(128, 128, 128)}, {7, 1, qRgb(255, 0, 0)},
                {8, 2, qRgb(255, 0, 0)},  {9, 2, qRgb(0, 255, 0)},   {10, 4, qRgb(255, 255, 255)},
                {7, 4, qRgb(0, 0, 255)}};
  for (const auto& p : pixels) EXPECT_EQ(p.want, Px(img, p.x, p.y)) << p.x << "," << p.y;

  // Into another bitmap.
  const HDC target = CreateCompatibleDC(display);
  BITMAPINFOHEADER h{40, 3, 3, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  // Without CBM_INIT only the header counts, so no rows are passed and the bitmap starts black.
  const HBITMAP blank = CreateDIBitmap(display, &h, 0, nullptr, nullptr, DIB_RGB_COLORS);
  SelectObject(target, blank);
  // The 2 x 2 copy fills the lower right of the 3 x 3 bitmap, which leaves pixel (0, 0) black for
  // the check below.
  EXPECT_TRUE(BitBlt(target, 1, 1, 2, 2, source, 0, 0, SRCCOPY));
  EXPECT_EQ(qRgb(255, 0, 0), Px(*GetBitmapImage(blank), 1, 1));
  EXPECT_EQ(qRgb(0, 0, 0), Px(*GetBitmapImage(blank), 0, 0));
  DeleteDC(target);
  DeleteObject(blank);
  DeleteDC(device);
  DeleteDC(source);
  DeleteObject(bits);
  DeleteDC(display);
}

TEST_F(GdiDc, CompatibleBitmapsTakeDrawingAndHalftoneReductionsAverage) {
  // A black bitmap of the size asked for; no side of 0 or beyond 65535.
  EXPECT_EQ(nullptr, CreateCompatibleBitmap(nullptr, 0, 5));
  // The height alone is over the limit; a valid width does not save the call.
  EXPECT_EQ(nullptr, CreateCompatibleBitmap(nullptr, 5, 70000));
  const HBITMAP stripes = CreateCompatibleBitmap(nullptr, 4, 2);
  ASSERT_NE(nullptr, stripes);
  EXPECT_EQ(qRgb(0, 0, 0), Px(*GetBitmapImage(stripes), 3, 1));
  // Drawn into through the picture of its memory context: white columns 0
  // and 2, black columns 1 and 3.
  const HDC source = CreateCompatibleDC(nullptr);
  EXPECT_EQ(nullptr, GetSelectedBitmapImage(nullptr));
  SelectObject(source, stripes);
  // This is the bitmap's own picture and not a copy: what is drawn through it shows up in
  // GetBitmapImage and in later blits from the context.
  vgr::TImage* picture = GetSelectedBitmapImage(source);
  ASSERT_NE(nullptr, picture);
  vgr::InitDeviceGC(picture);
  vgr::TGContext white;
  // The rectangles are filled with the paper colour, so it has to be set for them to show on the
  // black bitmap.
  white.PaperColor = 0xFFFFFF;
  vgr::SetGContext(&white);
  // The arguments are left, top, width and height: this one fills column 0 over both rows, the
  // next one column 2.
  vgr::Rectangle(0, 0, 1, 2);
  vgr::Rectangle(2, 0, 1, 2);
  vgr::ReleaseResources();
  vgr::DoneDeviceGC();
  EXPECT_EQ(qRgb(255, 255, 255), Px(*GetBitmapImage(stripes), 2, 1));
  // Halved: the nearest pixel keeps white or black, halftone averages grey.
  const HDC target = CreateCompatibleDC(nullptr);
  const HBITMAP half = CreateCompatibleBitmap(nullptr, 2, 1);
  SelectObject(target, half);
  EXPECT_EQ(COLORONCOLOR, GetStretchBltMode(target));
  // Four columns shrink to two, so each target pixel stands for one white and one black column.
  // Either may be taken in this mode, which is why the check accepts both but no mixture.
  EXPECT_TRUE(StretchBlt(target, 0, 0, 2, 1, source, 0, 0, 4, 2, SRCCOPY));
  const QRgb nearest = Px(*GetBitmapImage(half), 0, 0);
  EXPECT_TRUE(nearest == qRgb(0, 0, 0) || nearest == qRgb(255, 255, 255)) << std::hex << nearest;
  EXPECT_EQ(COLORONCOLOR, SetStretchBltMode(target, HALFTONE));
  // An unknown mode answers 0 and leaves the mode alone; the blit after it still averages.
  EXPECT_EQ(0, SetStretchBltMode(target, 99));
  EXPECT_TRUE(StretchBlt(target, 0, 0, 2, 1, source, 0, 0, 4, 2, SRCCOPY));
  // Half white and half black averages to about 127. The bounds of 64 and 192 leave room for
  // rounding and filter weights while ruling out pure black and white.
  for (int x = 0; x < 2; ++x) {
    const QRgb grey = Px(*GetBitmapImage(half), x, 0);
    EXPECT_GT(qRed(grey), 64) << x;
    EXPECT_LT(qRed(grey), 192) << x;
  }
  DeleteDC(target);
  DeleteObject(half);
  DeleteDC(source);
  DeleteObject(stripes);
}

TEST_F(GdiDc, PalettesAreAcceptedAndMapNothingOnATrueColourDisplay) {
  // LOGPALETTE already holds one entry, so room for three more makes the four that palNumEntries
  // announces.
  std::vector<std::uint8_t> block(sizeof(LOGPALETTE) + 3 * sizeof(PALETTEENTRY));
  auto* pal = reinterpret_cast<LOGPALETTE*>(block.data());
  pal->palVersion = kPaletteVersion;
  pal->palNumEntries = 4;
  const HGDIOBJ p = CreatePalette(pal);
  ASSERT_NE(nullptr, p);
  // Only the version changes, so the refusal that follows is due to it and not to the entries.
  pal->palVersion = 0x200;
  EXPECT_EQ(nullptr, CreatePalette(pal));
  EXPECT_EQ(nullptr, CreatePalette(nullptr));
  const HDC dc = CreateCompatibleDC(nullptr);
  EXPECT_EQ(nullptr, SelectPalette(dc, p, 0));  // none before
  // The same palette is selected twice: the first call found none, this one answers with the
  // palette the first call put in.
  EXPECT_EQ(p, SelectPalette(dc, p, 1));
  EXPECT_EQ(0u, RealizePalette(dc));
  EXPECT_EQ(GDI_ERROR, RealizePalette(nullptr));
  // The palette is still selected here, so the context is deleted first. The second deletion of
  // the palette then shows that its handle is dead.
  DeleteDC(dc);
  EXPECT_TRUE(DeleteObject(p));
  EXPECT_FALSE(DeleteObject(p));
}

// --- The clipboard's packed bitmaps ---------------------------------------------------------------

TEST_F(GdiDc, PackedBitmapsGoBothWaysBetweenTheClipboardAndQts) {
  // A picture copied on the desktop is offered as a packed bitmap.
  QImage picture(3, 2, QImage::Format_RGB32);
  picture.fill(qRgb(10, 20, 30));
  picture.setPixel(2, 0, qRgb(200, 100, 50));
  QGuiApplication::clipboard()->setImage(picture);
  // Events are processed after each change of Qt's clipboard and before the other side is read, so
  // that the two have been brought together by then.
  view::ProcessPending();
  ASSERT_TRUE(OpenClipboard(nullptr));
  const HGLOBAL mem = GetClipboardData(CF_DIB);
  ASSERT_NE(nullptr, mem);
  const std::size_t size = GlobalSize(mem);
  // Both ends of the range lock the block, and each lock needs its own unlock, hence the two
  // GlobalUnlock calls. The bytes are copied out while the clipboard is still open.
  std::vector<std::uint8_t> dib(static_cast<const std::uint8_t*>(GlobalLock(mem)),
                                static_cast<const std::uint8_t*>(GlobalLock(mem)) + size);
  GlobalUnlock(mem);
  GlobalUnlock(mem);
  CloseClipboard();
  ASSERT_TRUE(PackedBitmapFits(dib.data(), dib.size()));
  const auto* h = reinterpret_cast<const BITMAPINFOHEADER*>(dib.data());
  EXPECT_EQ(24, h->biBitCount);
  EXPECT_EQ(2, h->biHeight);  // bottom row first
  // A 24-bit bitmap has no colour table, so its rows begin directly after the 40-byte header.
  const QImage back = ImageFromPackedBitmap(h, nullptr, dib.data() + 40);
  EXPECT_EQ(picture.convertToFormat(QImage::Format_RGB32), back);

  // A packed bitmap put on the clipboard is published as a picture.
  dib[40] = 0xFF;  // the bottom-left pixel's blue
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, dib.size());
  std::memcpy(GlobalLock(block), dib.data(), dib.size());
  GlobalUnlock(block);
  // As in Win32, a block handed over with success belongs to the clipboard, so the test neither
  // frees nor touches it afterwards.
  SetClipboardData(CF_DIB, block);
  CloseClipboard();
  view::ProcessPending();
  const QImage published = QGuiApplication::clipboard()->image();
  ASSERT_EQ(QSize(3, 2), published.size());
  // The changed byte was the first of the bottom row, so only pixel (0, 1) differs: its blue goes
  // from 30 to 255, while red and green stay 10 and 20.
  EXPECT_EQ(qRgb(10, 20, 255), published.pixel(0, 1));
  EXPECT_EQ(qRgb(200, 100, 50), published.pixel(2, 0));
  // A block too short for its rows is not published.
  QGuiApplication::clipboard()->setText("kept");
  view::ProcessPending();
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  // Three 24-bit pixels take 12 bytes a row with padding, so the header promises 24 bytes of rows.
  // At 44 bytes the block holds the header and only 4 of them.
  const HGLOBAL shortBlock = GlobalAlloc(GMEM_MOVEABLE, 44);
  std::memcpy(GlobalLock(shortBlock), dib.data(), 44);
  GlobalUnlock(shortBlock);
  SetClipboardData(CF_DIB, shortBlock);
  CloseClipboard();
  view::ProcessPending();
  EXPECT_TRUE(QGuiApplication::clipboard()->image().isNull());
}

// --- DataViews ------------------------------------------------------------------------------------

namespace {

const char kNotes[] = "resource text";
// The first entry has a named type and a numbered resource, the second a numbered type and a named
// resource. Their lengths leave out the terminator: 13 bytes for the whole text, and 8 for just
// "resource".
const ResourceEntry kResources[] = {
    {0, 7, nullptr, kNotes, sizeof kNotes - 1, u"NOTEBINARY"},
    {4193, 0, u"SIDE", kNotes, 8},
};
const ResourceTable kTable(kResources);

// Keeps what OpenStream was given; a save fails the way the caller says.
class StreamView : public vdata::CDataView {
 public:
  vdata::TStr3_ GetDataId() override { return vdata::MakeId(".RES"); }
  bool OpenStream(vstream::CStream* stream, std::uint32_t errHigh, char* err) override {
    // errHigh is the highest index of the buffer and not its length. The message is cleared first,
    // and the view then keeps the stream's bytes for the test to compare.
    if (err && errHigh) err[0] = '\0';
    got.assign(stream->Size(), '\0');
    stream->RdBin(stream->Size(), got.data(), stream->Size());
    return true;
  }
  // Nothing is written to the path. Each save fails, with saveText as its message; an empty text
  // stands for a save the user gave up. The buffer's size is errHigh + 1, which snprintf needs for
  // its terminator.
  bool Save(std::uint32_t, const char*, std::uint32_t errHigh, char* err) override {
    std::snprintf(err, errHigh + 1, "%s", saveText.c_str());
    return false;
  }
  std::string got;
  std::string saveText;
};

// The failure box's first line as the log shows it (UTF-8, up to its first
// letter outside ASCII).
constexpr char kSaveFailedLogged[] = "Soubor nelze ulo";

}  // namespace

TEST_F(GdiDc, ADataViewOpensAResourceByTypeNameOrNumberAndNameOrNumber) {
  StreamView v;
  v.Init(vcore::TRect{0, 0, 40, 40});
  const HMODULE self = ModuleOfAddress(kResources);
  char err[128] = {};
  // The number before each string is its highest index: 9 for the ten letters of "notebinary", 3
  // for "side", 127 for the error buffer. The lower-case names match the upper-case entries, so
  // case does not count.
  EXPECT_TRUE(v.OpenResource(self, 9, "notebinary", 0, 0, "", 7, 127, err));
  EXPECT_EQ("resource text", v.got);
  // Here the type goes by number and the resource by name. The result is the 8 bytes of the second
  // entry, not the whole text.
  EXPECT_TRUE(v.OpenResource(self, 0, "", 4193, 3, "side", 0, 127, err));
  EXPECT_EQ("resource", v.got);
  // Emptied before the failing calls, so that the last check shows that neither of them brought
  // any text to the view.
  v.got.clear();
  EXPECT_FALSE(v.OpenResource(self, 9, "NOTEBINARY", 0, 0, "", 8, 127, err));
  EXPECT_NE('\0', err[0]);
  EXPECT_FALSE(v.OpenResource(self, 0, "", 0, 0, "", 7, 127, err));  // no type at all
  EXPECT_EQ("", v.got);
  v.Done();
}

TEST_F(GdiDc, ASaveGivenUpShowsNoFailureAndAFailedOneDoes) {
  StreamView v;
  v.Init(vcore::TRect{0, 0, 40, 40});
  std::strcpy(v.FileName, "/tmp/whatever.res");
  // Both rounds make Save return false, and only the message differs. The empty one must stay
  // silent, the other must bring up the failure box.
  for (const char* text : {"", "disk full"}) {
    v.saveText = text;
    // The failure box also goes to the log on stderr, so capturing that tells whether it was
    // shown.
    testing::internal::CaptureStderr();
    vcore::TEvent ev;
    ev.Kind = vcore::evCommand;
    ev.Code = vdata::cmFileSave;
    v.ReceiveEvent(&ev);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(text[0] != '\0', log.find(kSaveFailedLogged) != std::string::npos) << log;
  }
  v.Done();
}

// The display's information context, made once.
HDC Display() {
  // Shared by the tests that call it and kept until the program ends, so none of them may delete
  // it.
  static const HDC display = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
  return display;
}

// Fills the bitmap selected into a memory context with one colour.
void FillSelected(HDC dc, QRgb colour) { GetSelectedBitmapImage(dc)->fill(colour); }

TEST_F(GdiDc, AMaskedBlitCopiesWhereTheMonochromeMaskIsWhite) {
  const HDC source = CreateCompatibleDC(nullptr);
  const HBITMAP colours = TwoByTwo(Display());
  SelectObject(source, colours);
  // Rows of 16 bits: 10, 01 (bit 7 of each first byte is the left pixel).
  const std::uint8_t rows[4] = {0x80, 0, 0x40, 0};
  const HBITMAP mask = CreateBitmap(2, 2, 1, 1, rows);
  ASSERT_NE(nullptr, mask);
  const HDC dest = CreateCompatibleDC(nullptr);
  const HBITMAP target = CreateCompatibleBitmap(nullptr, 3, 3);
  SelectObject(dest, target);
  FillSelected(dest, qRgb(128, 128, 128));
  // Source pixel (0, 0) goes to (1, 1) and source pixel (1, 1) to (2, 2). The mask is white at
  // just these two, so red and white arrive and green and blue are held back.
  EXPECT_TRUE(MaskBlt(dest, 1, 1, 2, 2, source, 0, 0, mask, 0, 0, kMaskCopyRop));
  const QImage& img = *GetBitmapImage(target);
  EXPECT_EQ(qRgb(255, 0, 0), Px(img, 1, 1));      // white mask: the source
  EXPECT_EQ(qRgb(128, 128, 128), Px(img, 2, 1));  // black mask: left as it was
  EXPECT_EQ(qRgb(128, 128, 128), Px(img, 1, 2));
  EXPECT_EQ(qRgb(255, 255, 255), Px(img, 2, 2));
  EXPECT_EQ(qRgb(128, 128, 128), Px(img, 0, 0));

  // Refused: another operation, a colour bitmap as mask, a mask too small.
  EXPECT_FALSE(MaskBlt(dest, 0, 0, 2, 2, source, 0, 0, mask, 0, 0, SRCCOPY));
  EXPECT_FALSE(MaskBlt(dest, 0, 0, 2, 2, source, 0, 0, colours, 0, 0, kMaskCopyRop));
  // Starting at mask column 1, a blit 2 wide would need column 2, and the mask has only columns 0
  // and 1.
  EXPECT_FALSE(MaskBlt(dest, 0, 0, 2, 2, source, 0, 0, mask, 1, 0, kMaskCopyRop));
  EXPECT_EQ(nullptr, CreateBitmap(2, 2, 1, 24, nullptr));
  EXPECT_EQ(nullptr, CreateBitmap(0, 2, 1, 1, nullptr));

  // A mask drawn with the layer's drawing (white on its black) and blitted
  // into the current device: a disc of the source's colour on the grey.
  const HBITMAP disc = CreateBitmap(21, 21, 1, 1, nullptr);
  const HDC maskDc = CreateCompatibleDC(nullptr);
  SelectObject(maskDc, disc);
  vgr::TGContext gc;
  vgr::SetGContext(&gc);
  vgr::InitDeviceGC(GetSelectedBitmapImage(maskDc));
  // The ellipse is filled with the paper colour. White here makes the disc the part of the mask
  // that lets the source through.
  vgr::SetGCPaperColor(0xFFFFFF);
  vgr::EllipseFill(10, 10, 10, 10, false);
  // The layer draws on one current device at a time, so the mask's is closed before the page is
  // opened further down.
  vgr::DoneDeviceGC();
  const HBITMAP red = CreateCompatibleBitmap(nullptr, 21, 21);
  // Takes the place of the 2 x 2 bitmap in the source context, so the masked blit reads plain red.
  SelectObject(source, red);
  FillSelected(source, qRgb(255, 0, 0));
  QImage page(25, 25, QImage::Format_RGB32);
  page.fill(0xFF808080u);
  // With the origin at (2, 2), mask pixel (x, y) falls on page pixel (x + 2, y + 2), which the
  // loop below uses.
  vgr::InitDeviceGCRect(&page, 2, 2, 0, 0, 25, 25);
  const HDC device = CreateCurrentDeviceDC();
  EXPECT_TRUE(MaskBlt(device, 0, 0, 21, 21, source, 0, 0, disc, 0, 0, kMaskCopyRop));
  vgr::ReleaseResources();
  vgr::DoneDeviceGC();
  // The graphics context is a local of this test; the layer must not keep pointing to it after the
  // test returns.
  vgr::SetGContext(nullptr);
  const QImage& shape = *GetBitmapImage(disc);
  int inside = 0;
  for (int y = 0; y < 21; ++y)
    for (int x = 0; x < 21; ++x) {
      // The page is compared with the mask as it was really drawn, so the test does not depend on
      // how the ellipse rounds its edge.
      const bool white = (shape.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF;
      inside += white;
      EXPECT_EQ(white ? qRgb(255, 0, 0) : qRgb(128, 128, 128), Px(page, x + 2, y + 2)) << x << "," << y;
    }
  // The count guards against a mask that is empty or entirely white, with which the loop alone
  // would still pass: 441 is the full 21 x 21 square.
  EXPECT_GT(inside, 250);  // about π · 10²
  EXPECT_LT(inside, 441);
  EXPECT_EQ(qRgb(255, 0, 0), Px(page, 12, 12));
  EXPECT_EQ(qRgb(128, 128, 128), Px(page, 2, 2));  // a corner outside the disc
  for (HDC dc : {source, dest, maskDc, device}) DeleteDC(dc);
  for (HBITMAP b : {colours, mask, target, disc, red}) DeleteObject(b);
}

TEST_F(GdiDc, BlitsBetweenColourAndMonochromeGoByTheBackgroundAndTextColours) {
  const HDC source = CreateCompatibleDC(nullptr);
  const HBITMAP colours = TwoByTwo(Display());  // red, green / blue, white
  SelectObject(source, colours);
  EXPECT_EQ(0xFFFFFFu, GetBkColor(source));
  EXPECT_EQ(0xFFFFFFu, SetBkColor(source, vgr::MakeRGB(0, 255, 0)));  // green becomes white
  const HDC mono = CreateCompatibleDC(nullptr);
  const HBITMAP bits = CreateBitmap(2, 2, 1, 1, nullptr);
  SelectObject(mono, bits);
  // Pixels equal to the source's background colour turn white and the rest black. With green as
  // background only (1, 0) is white; even the white source pixel at (1, 1) turns black.
  EXPECT_TRUE(BitBlt(mono, 0, 0, 2, 2, source, 0, 0, SRCCOPY));
  const QImage& m = *GetBitmapImage(bits);
  EXPECT_EQ(qRgb(0, 0, 0), Px(m, 0, 0));
  EXPECT_EQ(qRgb(255, 255, 255), Px(m, 1, 0));
  EXPECT_EQ(qRgb(0, 0, 0), Px(m, 0, 1));
  EXPECT_EQ(qRgb(0, 0, 0), Px(m, 1, 1));

  // Back into colour: white takes the destination's background, black its
  // text colour.
  const HDC dest = CreateCompatibleDC(nullptr);
  const HBITMAP target = CreateCompatibleBitmap(nullptr, 2, 2);
  SelectObject(dest, target);
  SetBkColor(dest, vgr::MakeRGB(10, 20, 30));
  // The setter answers with the colour before it, black by default. Text and background get
  // different colours so that a mix-up of the two would show.
  EXPECT_EQ(0u, SetTextColor(dest, vgr::MakeRGB(200, 100, 50)));
  EXPECT_EQ(vgr::MakeRGB(200, 100, 50), GetTextColor(dest));
  EXPECT_TRUE(BitBlt(dest, 0, 0, 2, 2, mono, 0, 0, SRCCOPY));
  const QImage& c = *GetBitmapImage(target);
  EXPECT_EQ(qRgb(200, 100, 50), Px(c, 0, 0));
  EXPECT_EQ(qRgb(10, 20, 30), Px(c, 1, 0));
  EXPECT_EQ(CLR_INVALID, SetBkColor(nullptr, 0));
  for (HDC dc : {source, mono, dest}) DeleteDC(dc);
  for (HBITMAP b : {colours, bits, target}) DeleteObject(b);
}

TEST_F(GdiDc, TheWindowOriginAndTheExtentsMapLogicalCoordinatesOfTheBlits) {
  const HDC dc = CreateCompatibleDC(nullptr);
  // Each case gives a mode, the origins and extents, one logical point and the device point it
  // maps to. In the scaled modes device = (logical - window origin) * viewport extent / window
  // extent + viewport origin. The third case gives 50 * 100 / 200 = 25 and 10 * 300 / 100 = 30,
  // the fourth (30 - 20) * 1 / 2 + 1 = 6 and 4 * -1 / 2 + 1 = -1.
  const struct {
    int mode;
    POINT windowOrg, viewportOrg;
    SIZE windowExt, viewportExt;
    POINT logical, device;
  } cases[] = {
      {MM_TEXT, {10, 5}, {0, 0}, {1, 1}, {1, 1}, {10, 5}, {0, 0}},
      {MM_TEXT, {10, 5}, {3, 4}, {2, 2}, {1, 1}, {12, 9}, {5, 8}},  // extents unused
      {MM_ANISOTROPIC, {0, 0}, {0, 0}, {200, 100}, {100, 300}, {50, 10}, {25, 30}},
      {MM_ANISOTROPIC, {20, 0}, {1, 1}, {2, 2}, {1, -1}, {30, 4}, {6, -1}},
      {MM_ISOTROPIC, {0, 0}, {0, 0}, {4, 4}, {1, 2}, {8, 8}, {2, 4}},
  };
  for (const auto& c : cases) {
    SetMapMode(dc, c.mode);
    ASSERT_TRUE(SetWindowOrgEx(dc, c.windowOrg.x, c.windowOrg.y, nullptr));
    ASSERT_TRUE(SetViewportOrgEx(dc, c.viewportOrg.x, c.viewportOrg.y, nullptr));
    ASSERT_TRUE(SetWindowExtEx(dc, c.windowExt.cx, c.windowExt.cy, nullptr));
    ASSERT_TRUE(SetViewportExtEx(dc, c.viewportExt.cx, c.viewportExt.cy, nullptr));
    // The same point twice, with the second one checked: this shows that the conversion goes
    // through the whole count and not just the first point.
    POINT p[2] = {c.logical, c.logical};
    ASSERT_TRUE(LPtoDP(dc, p, 2));
    EXPECT_EQ(c.device.x, p[1].x) << c.mode << " " << c.logical.x;
    EXPECT_EQ(c.device.y, p[1].y) << c.mode << " " << c.logical.y;
  }
  SIZE previous{};
  // The values read back from here on are those the last case left: window extent 4 x 4, viewport
  // extent 1 x 2 and window origin (0, 0).
  EXPECT_TRUE(SetWindowExtEx(dc, 7, 8, &previous));
  EXPECT_EQ(4, previous.cx);
  SIZE ext{};
  EXPECT_TRUE(GetWindowExtEx(dc, &ext));
  EXPECT_EQ(8, ext.cy);
  EXPECT_TRUE(GetViewportExtEx(dc, &ext));
  EXPECT_EQ(2, ext.cy);
  POINT org{};
  EXPECT_TRUE(GetWindowOrgEx(dc, &org));
  EXPECT_EQ(0, org.x);
  // A window extent is a divisor in the mapping, so 0 is refused; a viewport extent of 0 is
  // refused as well.
  EXPECT_FALSE(SetWindowExtEx(dc, 0, 1, nullptr));
  EXPECT_FALSE(SetViewportExtEx(dc, 1, 0, nullptr));
  EXPECT_FALSE(LPtoDP(nullptr, &org, 1));

  // Blits: the destination's window origin moves where the pixels land;
  // its extents scale the rectangle.
  const HDC source = CreateCompatibleDC(nullptr);
  const HBITMAP colours = TwoByTwo(Display());
  SelectObject(source, colours);
  const HDC dest = CreateCompatibleDC(nullptr);
  const HBITMAP target = CreateCompatibleBitmap(nullptr, 6, 6);
  SelectObject(dest, target);
  FillSelected(dest, qRgb(128, 128, 128));
  // Logical (10, 10) now maps to device (0, 0), so the blit to (10, 10) lands in the top left
  // corner of a bitmap only 6 pixels wide.
  SetWindowOrgEx(dest, 10, 10, nullptr);
  EXPECT_TRUE(BitBlt(dest, 10, 10, 2, 2, source, 0, 0, SRCCOPY));
  const QImage& img = *GetBitmapImage(target);
  EXPECT_EQ(qRgb(255, 0, 0), Px(img, 0, 0));
  EXPECT_EQ(qRgb(255, 255, 255), Px(img, 1, 1));
  // The origin is put back before scaling. Left at 10, the next blit would start at (1 - 10) * 2 =
  // -18, outside the bitmap.
  SetWindowOrgEx(dest, 0, 0, nullptr);
  SetMapMode(dest, MM_ANISOTROPIC);
  SetWindowExtEx(dest, 1, 1, nullptr);
  SetViewportExtEx(dest, 2, 2, nullptr);
  // Position and size both double, so each source pixel becomes a 2 x 2 block: red fills (2, 2) to
  // (3, 3), and green starts at (4, 2).
  EXPECT_TRUE(BitBlt(dest, 1, 1, 2, 2, source, 0, 0, SRCCOPY));  // device (2, 2) to (6, 6)
  EXPECT_EQ(qRgb(255, 0, 0), Px(img, 2, 2));
  EXPECT_EQ(qRgb(255, 0, 0), Px(img, 3, 3));
  EXPECT_EQ(qRgb(0, 255, 0), Px(img, 4, 2));
  EXPECT_EQ(qRgb(255, 255, 255), Px(img, 5, 5));
  for (HDC d : {dc, source, dest}) DeleteDC(d);
  for (HBITMAP b : {colours, target}) DeleteObject(b);
}

TEST_F(GdiDc, TheBatchLimitIsKeptAndFlushingAnswers) {
  const DWORD first = GdiGetBatchLimit();
  EXPECT_EQ(20u, first);
  EXPECT_EQ(20u, GdiSetBatchLimit(1));
  EXPECT_EQ(1u, GdiGetBatchLimit());
  // Zero brings the default back: the call answers with the limit of 1 set before, and the getter
  // then says 20 again.
  EXPECT_EQ(1u, GdiSetBatchLimit(0));
  EXPECT_EQ(20u, GdiGetBatchLimit());
  EXPECT_TRUE(GdiFlush());
}

TEST_F(GdiDc, PolylineAndSetPixelDrawOnTheImageWithoutAntialiasing) {
  QImage img(12, 8, QImage::Format_RGB32);
  img.fill(0xFFFFFFu);
  vgr::InitDeviceGC(&img);
  vgr::SetGCWriteMode(vgr::wmCopy);
  vgr::SetGCInkStyle(vgr::isSolid);
  vgr::SetGCInkColor(0x0000FF);  // red in the layer's BGR order
  // Three points as x, y pairs: right along row 1 from (1, 1) to (6, 1), then down column 6 to (6,
  // 5). Both ends are drawn, as the loops below check.
  const std::int32_t xy[] = {1, 1, 6, 1, 6, 5};
  vgr::Polyline(xy, 3);
  vgr::SetPixel(10, 7, 0x7F00FF00u);  // the high byte is not a colour
  vgr::DoneDeviceGC();
  for (int x = 1; x <= 6; ++x) EXPECT_EQ(Px(img, x, 1), 0xFFFF0000u) << x;
  for (int y = 1; y <= 5; ++y) EXPECT_EQ(Px(img, 6, y), 0xFFFF0000u) << y;
  EXPECT_EQ(Px(img, 0, 1), 0xFFFFFFFFu);
  EXPECT_EQ(Px(img, 5, 2), 0xFFFFFFFFu);  // no blended neighbours
  EXPECT_EQ(Px(img, 10, 7), 0xFF00FF00u);
}

TEST_F(GdiDc, SetPixelsWritesTheDotsWithinTheClipAtTheOrigin) {
  QImage img(12, 8, QImage::Format_RGB32);
  img.fill(0xFFFFFFu);
  vgr::InitDeviceGCRect(&img, 2, 1, 0, 0, 8, 6);  // origin (2, 1), clip 8 x 6
  vgr::SetGCWriteMode(vgr::wmCopy);
  // Six x, y pairs. With the origin added, the first three land on (2, 1), (5, 3) and (7, 5). The
  // others fall outside: (8, 1) to the right, (-1, 1) to the left and (3, 6) below.
  const std::int32_t xy[] = {0, 0, 3, 2, 5, 4, 6, 0, -3, 0, 1, 5};
  vgr::SetPixels(xy, 6, 0x7F0000FFu);  // red; the high byte is not a colour
  vgr::DoneDeviceGC();
  EXPECT_EQ(Px(img, 2, 1), 0xFFFF0000u);
  EXPECT_EQ(Px(img, 5, 3), 0xFFFF0000u);
  EXPECT_EQ(Px(img, 7, 5), 0xFFFF0000u);
  EXPECT_EQ(Px(img, 8, 1), 0xFFFFFFFFu);   // right of the clip
  EXPECT_EQ(Px(img, 3, 6), 0xFFFFFFFFu);   // below it
  // Counting the whole image also catches a dot drawn at a place that the single checks don't look
  // at.
  int red = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) red += Px(img, x, y) == 0xFFFF0000u;
  EXPECT_EQ(3, red);
  // In exclusive-or mode the dots are drawn as SetPixel draws them.
  QImage same(4, 4, QImage::Format_RGB32), one(4, 4, QImage::Format_RGB32);
  same.fill(0x808080u);
  one.fill(0x808080u);
  vgr::InitDeviceGC(&same);
  vgr::SetGCWriteMode(vgr::wmXor);
  const std::int32_t dot[] = {1, 2};
  vgr::SetPixels(dot, 1, 0xFFFFFF);
  vgr::DoneDeviceGC();
  vgr::InitDeviceGC(&one);
  vgr::SetGCWriteMode(vgr::wmXor);
  vgr::SetPixel(1, 2, 0xFFFFFF);
  vgr::DoneDeviceGC();
  // The two results are compared with each other and not with a fixed colour, so the test holds
  // only that both calls draw alike.
  EXPECT_EQ(Px(same, 1, 2), Px(one, 1, 2));
  EXPECT_EQ(Px(same, 0, 0), 0xFF808080u);
  // The write mode outlives the device it was set for, so it is put back for the tests that run
  // after this one.
  vgr::SetGCWriteMode(vgr::wmPaint);
}

}  // namespace gdi_dc_tests
