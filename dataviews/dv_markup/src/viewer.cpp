// The HTML viewer object: construction, start and end, the small DataView
// overrides, the settings record and the registry settings, the font
// table, and freeing the document's structures.
#include "dv_markup/viewer.h"

#include <cstring>

#include "dv_markup/compiler.h"
#include "dv_markup/texts.h"
#include "dv_note/textview.h"
#include "dv_pict/imageview.h"
#include "rtbase/convert.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "utilkit/regscan.h"
#include "views/vcore.h"
#include "views/vgdi.h"
#include "views/view.h"
#include "views/vscreen.h"
#include "views/vwin.h"
#include "w32/module.h"
#include "w32/registry.h"

namespace dv_markup {

using namespace dv_markupb;

// Keeps one HTML viewer object alive from construction to release, together with its settings and
// its numbered fonts. The constructor fills in defaults, Init makes the helper views and then
// overlays the registry values through Load, and Done writes those values back before it takes
// things apart. DeallocateStructures empties the current document and is shared by Done and the
// destructor. CFontTable hands out small numbers for fonts and owns the handles it created, so it
// is emptied after the document that uses the numbers. WriteSettings and ReadSettings copy the
// same settings to and from a flat byte record.
const vdata::TStr3_ HTMLId = {'.', 'H', 'T', 'M'};

namespace {
// The library file the viewer keeps loaded while it exists.
constexpr char kLibraryFile[] = "dv_markup.dll";
// The document base font: family, style and size of the framework's font
// description.
constexpr vgr::TFontInfo kBaseFontInfo{vgr::ffTimes, vgr::fsNormal, 12};
// The fixed default colours.
constexpr vgr::TColor kImageFrameColor = 0x7F7F7F;
constexpr vgr::TColor kLinkColor = 0xFF0000;
constexpr vgr::TColor kVisitedLinkColor = 0x7F007F;
constexpr vgr::TColor kPressedLinkColor = 0x0000FF;
// Registry values.
constexpr char kValUnderlined[] = "underlined links";
constexpr char kValDefaultColors[] = "use default colors";
constexpr char kValSmooth[] = "smooth scrolling";
// The colour values in the order Unload writes them.
struct TColorValue {
  // Registry value name.
  const char* name;
  // Position of the colour in Settings.Colors.
  std::uint32_t index;
};
// Load and Unload both walk this table, so a renamed or dropped row changes reading and writing
// together.
constexpr TColorValue kColorValues[] = {{"background", ciImageFrame}, {"paper", ciPaper},
                                        {"alink", ciPressedLink},     {"link", ciLink},
                                        {"vlink", ciVisitedLink},     {"text", ciText}};
// Colour strings are read into 80 characters.
constexpr DWORD kColorTextHigh = 79;
// Colours are kept as hexadecimal text, so 0x7F007F is stored as the digits 7F007F.
constexpr int kHexBase = 16;

// Length without the terminating zero, in the type the registry scanner takes ahead of a string
// pointer. An empty string gives 0.
DWORD High(const char* s) { return static_cast<DWORD>(std::strlen(s)); }

// Load and Unload have to agree on this path, or saved settings would not be found again.
std::string SettingsKeyPath() { return vcore::GetRegistryIniPath() + kSettingsKey; }

}  // namespace

// --- Settings --------------------------------------------------------------------------------

THTMLSettings DefaultSettings() {
  THTMLSettings s;
  // The list is positional, so its order has to match the ci index constants. Paper and text
  // colour come from the system's current window colours, the other four are fixed.
  s.Colors = {kImageFrameColor, vcore::WindowsColor[vcore::wcWindow], vcore::WindowsColor[vcore::wcWindowText],
              kLinkColor,       kVisitedLinkColor,                     kPressedLinkColor};
  // The document starts with the user's colours, the same state DeallocateStructures restores when
  // a page goes.
  s.DocColors = s.Colors;
  return s;
}

void WriteSettings(const THTMLSettings& s, TSettingsRecord& r) {
  // Clearing first gives the bytes that no field covers a defined value.
  r.fill(0);
  r[kSetSmoothScrolling] = s.SmoothScrolling;
  r[kSetUseDefaultColors] = s.UseDefaultColors;
  r[kSetUnderlinedLinks] = s.UnderlinedLinks;
  // The whole array is copied, including what stands behind the end of the name.
  std::memcpy(r.data() + kSetWallpaper, s.Wallpaper.data(), s.Wallpaper.size());
  for (std::uint32_t i = 0; i < kColorCount; ++i) {
    // Four bytes per colour: colour 2 of the first table lands at kSetColors + 8.
    WriteU32(r.data() + kSetColors + 4 * i, s.Colors[i]);
    WriteU32(r.data() + kSetDocColors + 4 * i, s.DocColors[i]);
  }
  WriteU32(r.data() + kSetDocColorSet, s.DocColorSet);
}

// Reverses WriteSettings and has to use the same offsets.
void ReadSettings(const TSettingsRecord& r, THTMLSettings& s) {
  s.SmoothScrolling = r[kSetSmoothScrolling];
  s.UseDefaultColors = r[kSetUseDefaultColors];
  s.UnderlinedLinks = r[kSetUnderlinedLinks];
  std::memcpy(s.Wallpaper.data(), r.data() + kSetWallpaper, s.Wallpaper.size());
  // A record may come in without a terminator; PrepareWallPaper reads the name as a string, so the
  // last byte is forced to zero.
  s.Wallpaper.back() = '\0';
  for (std::uint32_t i = 0; i < kColorCount; ++i) {
    s.Colors[i] = ReadU32(r.data() + kSetColors + 4 * i);
    s.DocColors[i] = ReadU32(r.data() + kSetDocColors + 4 * i);
  }
  s.DocColorSet = ReadU32(r.data() + kSetDocColorSet);
}

// Overlays the registry on what Settings already holds. A value that is absent or can't be read
// leaves its setting alone, so the constructor's defaults remain on a first run.
void CHTMLViewer::Load() {
  const std::uint32_t cursor = vgr::GetStockMouse();
  vgr::SetStockMouse(vgr::smBusy);
  const std::string path = SettingsKeyPath();
  vscan::CRegScannerA scanner;
  // Without the key or its section the whole block is skipped.
  if (scanner.Init(0, "", static_cast<DWORD>(path.size()), path.c_str(), w32::HKEY_CURRENT_USER) &&
      scanner.SetSection(High(kSettingsSection), kSettingsSection)) {
    bool flag = false;
    if (scanner.GetKeyBool(High(kValUnderlined), kValUnderlined, flag)) Settings.UnderlinedLinks = flag;
    if (scanner.GetKeyBool(High(kValDefaultColors), kValDefaultColors, flag)) Settings.UseDefaultColors = flag;
    if (scanner.GetKeyBool(High(kValSmooth), kValSmooth, flag)) Settings.SmoothScrolling = flag;
    for (const TColorValue& v : kColorValues) {
      // Zero-filled for each colour, so digits of the previous one can't remain behind a shorter
      // text.
      char text[kColorTextHigh + 1] = {};
      if (!scanner.GetKeyStr(High(v.name), v.name, kColorTextHigh, text)) continue;
      bool ok = false;
      const DWORD color = rtbase::StrToCard(kColorTextHigh, text, kHexBase, ok);
      // Text that is no hexadecimal number leaves the colour as it was.
      if (ok) Settings.Colors[v.index] = color;
    }
  }
  // Reached on the failing path too.
  scanner.Done();
  vgr::SetStockMouse(cursor);
}

// Counterpart of Load with the same names and formats. The document's own colours and wallpaper
// belong to a page and are not stored.
void CHTMLViewer::Unload() {
  const std::string path = SettingsKeyPath();
  vscan::CRegScannerA scanner;
  if (scanner.Create(0, "", static_cast<DWORD>(path.size()), path.c_str(), w32::HKEY_CURRENT_USER) &&
      scanner.CreateSection(High(kSettingsSection), kSettingsSection)) {
    scanner.SetKeyBool(High(kValUnderlined), kValUnderlined, Settings.UnderlinedLinks != 0);
    scanner.SetKeyBool(High(kValDefaultColors), kValDefaultColors, Settings.UseDefaultColors != 0);
    scanner.SetKeyBool(High(kValSmooth), kValSmooth, Settings.SmoothScrolling != 0);
    for (const TColorValue& v : kColorValues) {
      char text[kColorTextHigh + 1] = {};
      bool ok = false;
      rtbase::CardToStr(Settings.Colors[v.index], kColorTextHigh, text, kHexBase, ok);
      scanner.SetKeyStr(High(v.name), v.name, High(text), text);
    }
  }
  scanner.Done();
}

// --- The font table -----------------------------------------------------------------------------

namespace {
// Compares field by field because the bytes behind the face name's end may differ between equal
// descriptions. The name comparison respects case, so two spellings of one face get two entries.
bool SameInfo(const vgr::TFontInfoEx& a, const vgr::TFontInfoEx& b) {
  return a.Height == b.Height && a.Width == b.Width && a.Escapement == b.Escapement &&
         a.Orientation == b.Orientation && a.Weight == b.Weight && a.Italic == b.Italic &&
         a.Underline == b.Underline && a.StrikeOut == b.StrikeOut && a.CharSet == b.CharSet &&
         a.OutPrecision == b.OutPrecision && a.ClipPrecision == b.ClipPrecision && a.Quality == b.Quality &&
         a.PitchAndFamily == b.PitchAndFamily &&
         std::strncmp(a.FaceName, b.FaceName, vgr::kFaceNameSize) == 0;
}
}  // namespace

// Finds or creates the font for a description and returns its index. Entries are appended and stay
// in place until Done, so a number stays valid that long.
std::uint32_t CFontTable::Number(const vgr::TFontInfoEx& in) {
  vgr::TFontInfoEx info = in;
  // Terminated in the local copy, so the comparison and the font creation see a bounded name.
  info.FaceName[vgr::kFaceNameSize - 1] = 0;
  if (entries_.empty()) {
    // Number 0: the framework's default font.
    vgr::TFontInfoEx def;
    vgr::GetFontInfoEx(vgr::DefaultFont(), def);
    entries_.push_back({def, vgr::DefaultFont()});
  }
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (SameInfo(entries_[i].Info, info)) return static_cast<std::uint32_t>(i);
  // A full table answers with the base font and creates nothing, so the page still shows.
  if (entries_.size() >= kMaxFonts) return kBaseFontNumber;
  vgr::HFONT font = vgr::GetFontEx(info);
  if (!font) return kBaseFontNumber;
  entries_.push_back({info, font});
  return static_cast<std::uint32_t>(entries_.size() - 1);
}

// The default number works even while the table is empty. A number without an entry gives the
// caller's base font.
vgr::HFONT CFontTable::Font(std::uint32_t number, vgr::HFONT base) const {
  if (number == kDefaultFontNumber) return vgr::DefaultFont();
  return number < entries_.size() ? entries_[number].Font : base;
}

// Looks for the handle first, then for an equal description. The second way may create a separate
// font, and the table does not take over the handle passed in.
std::uint32_t CFontTable::NumberOf(vgr::HFONT font) {
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].Font == font) return static_cast<std::uint32_t>(i);
  vgr::TFontInfoEx info;
  if (!vgr::GetFontInfoEx(font, info)) return kBaseFontNumber;
  return Number(info);
}

void CFontTable::Done() {
  // Entry 0 is the stock default font, which is never released.
  for (std::size_t i = 1; i < entries_.size(); ++i) vgr::ReleaseFont(entries_[i].Font);
  // Emptying makes a second call harmless: the destructor calls this again after the viewer's
  // Done.
  entries_.clear();
}

// --- The viewer ----------------------------------------------------------------------------------

CHTMLViewer::CHTMLViewer() {
  PGContext = GetPGContext(kViewerGCKind);
  GCKind = kViewerGCKind;
  Options |= kViewerOption;
  DVOptions &= ~kImageDocumentOption;
  Settings = DefaultSettings();
  SavedPaper = vcore::WindowsColor[vcore::wcWindow];
  // The shared default font is not owned, which is why every release of Font compares against it
  // first.
  Font = vgr::DefaultFont();
  DataViewFlags = kViewerFlagWord;
  Editable = false;
  Saved = true;
}

CHTMLViewer::~CHTMLViewer() {
  // A viewer that was never ended still lets its structures and fonts go.
  DeallocateStructures(true);
  Fonts.Done();
  if (Font && Font != vgr::DefaultFont()) vgr::ReleaseFont(Font);
}

// Returns false when one of the image components can't be made. The caller then still has to call
// Done and delete the object, as Copy does.
bool CHTMLViewer::Init(const vcore::TRect& rect) {
  if (w32::HDC dc = w32::CreateICA("DISPLAY", nullptr, nullptr, nullptr)) {
    PixelsPerInch = w32::GetDeviceCaps(dc, w32::LOGPIXELSY);
    w32::DeleteDC(dc);
  }
  // Cleared before the first step that can fail, so that Done can tell what was made.
  ImageView = nullptr;
  WallpaperView = nullptr;
  PeerHandler = nullptr;
  LinkHandler = nullptr;
  vdata::CDataView::Init(rect);
  InitPopUpMenu();
  SourceView = new dv_note::CTextView;
  SourceView->Init(rect);
  // The image component that shows image documents and the one that holds
  // the page's background picture; both stay hidden.
  ImageView = dv_pict::InitDataView();
  if (!ImageView) return false;
  ImageView->SetDisable(true);
  WallpaperView = dv_pict::InitDataView();
  if (!WallpaperView) return false;
  WallpaperView->SetDisable(true);
  SetWinTitle(dv_markup_::sHTMLViewer);
  LogPos = {0, 0};
  // From here on the viewer owns Font and must release it.
  Font = vgr::GetFont(kBaseFontInfo);
  Load();
  ResumeState = stIdle;
  FirstIdle = 1;
  State = stStarting;
  // Undone by ForgetException in DeallocateStructures.
  view::RegisterException(this);
  return true;
}

// Saves the settings, then ends windows and views, then the document, and the fonts after it. The
// base class comes last because the steps before still use the object.
void CHTMLViewer::Done() {
  Unload();
  // The source windows this viewer opened (a window the user closed has
  // ended already and only waits to be deleted).
  for (vwin::CWindow* window : sourceWindows_) {
    if (window->Owner) window->Done();
    delete window;
  }
  sourceWindows_.clear();
  if (ImageView) vdata::DoneDataView(ImageView);
  if (WallpaperView) vdata::DoneDataView(WallpaperView);
  if (SourceView) {
    SourceView->Done();
    delete SourceView;
    SourceView = nullptr;
  }
  DeallocateStructures(true);
  if (PeerHandler) {
    // The peer is told while this object still exists, since the event carries its address.
    vcore::TEvent ev;
    ev.Kind = vcore::evBroadcast;
    ev.Code = cmViewerDone;
    ev.Data = this;
    PeerHandler->ReceiveEvent(&ev);
  }
  Fonts.Done();
  if (Font && Font != vgr::DefaultFont()) vgr::ReleaseFont(Font);
  // Back to the unowned default, so the destructor does not release the same font twice.
  Font = vgr::DefaultFont();
  if (PrintFont && PrintFont != vgr::MenuFont()) vgr::ReleaseFont(PrintFont);
  PrintFont = nullptr;
  vdata::CDataView::Done();
}

void CHTMLViewer::LoadModule() { Module = w32::LoadLibraryA(kLibraryFile); }

vdata::TStr3_ CHTMLViewer::GetDataId() { return HTMLId; }

// The argument is ignored: the viewer stays read-only.
void CHTMLViewer::SetEditable(bool) { Editable = false; }

void CHTMLViewer::SetEmbedded(bool embedded) {
  Embedded = embedded;
  if (!embedded && Container && (Container->ContainerOptions & vdata::CDataContainer::coTrackWhenShown))
    Container->SetTrackMode(true);
}

// The caller owns the result, which is null when Init fails. Init runs before CopyData so that the
// copy has helper views of its own.
CHTMLViewer* CHTMLViewer::Copy() {
  auto* copy = new CHTMLViewer;
  if (!copy->Init(Rect)) {
    copy->Done();
    delete copy;
    return nullptr;
  }
  copy->CopyData(this);
  return copy;
}

bool CHTMLViewer::GetDocumentFontInfoEx(std::uint32_t font, vgr::TFontInfoEx& info) {
  return vgr::GetFontInfoEx(FontOf(font), info);
}

// --- Freeing the document -------------------------------------------------------------------------

void CHTMLViewer::ResetBackList() {
  // The entries stay in both lists; just their TopDelta goes back to zero.
  for (vlist::CList* list : {&BackList, &HistoryList})
    for (vlist::CListElem* e = list->first; e; e = e->next) static_cast<CBackListElem*>(e)->TopDelta = 0;
}

// With freeText false the source text and the two history lists survive, so the same page can be
// built again. With true nothing of the document remains. Repeated calls are fine because freed
// pointers are cleared.
void CHTMLViewer::DeallocateStructures(bool freeText) {
  const std::uint32_t cursor = vgr::GetStockMouse();
  vgr::SetStockMouse(vgr::smBusy);
  State = stIdle;
  view::ForgetException(this);
  HasSelection = 0;
  if (freeText && Text) {
    void* text = Text;
    rtbase::StorageFree(text);
    Text = nullptr;
    TextCapacity = 0;
    TextLength = 0;
  }
  // The compiler goes before the paragraphs and lists it fills.
  if (Compiler) {
    Compiler->Dispose();
    Compiler = nullptr;
  }
  DeallocateDVPaintList();
  DVMapList.DisposeList();
  if (freeText) {
    BackList.DisposeList();
    HistoryList.DisposeList();
  }
  Paragraphs.DisposeTree();
  ReformatFrom = nullptr;
  Anchors.DisposeTree();
  LinkLabels.DisposeTree();
  Labels.DisposeTree();
  Maps.DisposeTree();
  Floats.DisposeList();
  FloatsActive = 0;
  HasWallpaper = 0;
  PendingWallpaper = 0;
  ParagraphCount = 0;
  DataViewCount = 0;
  DocumentURL.fill(0);
  Title.fill(0);
  CreateTitle();
  // Colours set by the page are dropped in favour of the user's.
  Settings.DocColors = Settings.Colors;
  Settings.DocColorSet = 0;
  // An empty name makes PrepareWallPaper return at once for a page without a background.
  Settings.Wallpaper.fill(0);
  vgr::SetStockMouse(cursor);
}

}  // namespace dv_markup
