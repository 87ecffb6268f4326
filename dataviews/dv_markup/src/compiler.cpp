// The compiler object: the start of a compile with the default font, one
// step, the end of a compile, and the state slots with their scratch
// records.
#include <algorithm>
#include <cstring>
#include <limits>

#include "dv_markup/compiler.h"
#include "dv_markup/statusline.h"
#include "dv_markup/viewer.h"
#include "rtbase/storage.h"
#include "utilkit/storage_new.h"
#include "views/vgdi.h"

namespace dv_mkupc {

using namespace dv_markupb;

namespace {
constexpr char kDefaultFace[] = "Times New Roman";
// Points, not pixels: SetDefaultFont turns them into a pixel height with the resolution found at
// run time.
constexpr std::int32_t kDefaultPoints = 12;
// The default font description's fixed values.
constexpr std::uint8_t kDefaultOutPrecision = 4;
constexpr std::uint8_t kDefaultClipPrecision = 0;
constexpr std::uint8_t kDefaultQuality = 2;
constexpr std::uint8_t kDefaultPitchAndFamily = 0;
// The screen's pixels per inch when no display context can be made.
constexpr std::int32_t kFallbackDpi = 96;
}  // namespace

void CHTMLCompiler::Init(dv_markup::CHTMLViewer* viewer, const char* text, std::uint32_t length,
                         std::uint32_t charsToRead) {
  // Zero asks for the default step size; other values are taken as given and capped only in Step.
  StepSize = charsToRead > 0 ? charsToRead : kStepSize;
  Viewer = viewer;
  SourceText = reinterpret_cast<const std::uint8_t*>(text);
  // A null text counts as empty whatever length says, which keeps the read of SourceText[0] below
  // from touching a null pointer.
  SourceLength = text ? length : 0;
  Cursor = SourceText;
  // The first character waits for the first read; a peek sees it already.
  NextChar = SourceLength > 0 ? SourceText[0] : 0;
  CurChar = 0;
  SetSlotState(slStep, ssStart);
  for (auto& face : FaceNames) face.fill(0);
  FaceCount = 0;
  // Must come before GetDocumentFont, which takes the FontRecord filled here. BaseFontRecord,
  // BaseFont and ParaFont are copied further down, once both the record and CurFont are final.
  SetDefaultFont();
  CurFont = Viewer->GetDocumentFont(FontRecord, nullptr);
  StyleSet = 0;
  // No colour of the page's own yet: the text colour in force paints it.
  CurColor = dv_markupb::kNoColor;
  DefaultAlign = alLeft;
  ListDepth = 0;
  LinkCount = 0;
  ImageCount = 0;
  BodyAttrKind = 0;
  FreeAnchor();
  FreeLink();
  FreeImage();
  FreeArea();
  CurMap = nullptr;
  BaseFontRecord = FontRecord;
  BaseFont = CurFont;
  ParaFont = CurFont;
  StyleDepth.fill(0);
  PendingBlank = 0;
  NoBreak = 0;
  SuppressText = 0;
  GapWanted = 0;
  DroppedEmpty = 0;
  ReadPos = 0;
  Viewer->SetProgressRange(length);
}

void CHTMLCompiler::SetDefaultFont() {
  ScreenDpiY = kFallbackDpi;
  if (w32::HDC dc = w32::CreateICA("DISPLAY", nullptr, nullptr, nullptr)) {
    ScreenDpiY = w32::GetDeviceCaps(dc, w32::LOGPIXELSY);
    w32::DeleteDC(dc);
  }
  FontRecord = vgr::TFontInfoEx{};
  std::memset(FontRecord.FaceName, 0, sizeof FontRecord.FaceName);
  std::strncpy(FontRecord.FaceName, kDefaultFace, vgr::kFaceNameSize - 1);
  // The height is negative, which in Windows font records means character height without internal
  // leading. With 72 points to the inch, 12 points at 96 dpi give 12 * 96 / 72 = 16, stored as
  // -16.
  FontRecord.Height = -vgr::MulDiv(kDefaultPoints, ScreenDpiY, kPointsPerInch);
  FontRecord.Italic = 0;
  FontRecord.Weight = vgr::fwNormal;
  FontRecord.CharSet = vgr::DefaultCharSet();
  FontRecord.OutPrecision = kDefaultOutPrecision;
  FontRecord.ClipPrecision = kDefaultClipPrecision;
  FontRecord.Quality = kDefaultQuality;
  FontRecord.PitchAndFamily = kDefaultPitchAndFamily;
}

std::uint32_t CHTMLCompiler::Step() {
  TScanFrame frame;
  // The budget is signed while StepSize is not, so larger sizes are capped: 0xFFFFFFFF becomes
  // 2147483647 instead of turning negative.
  StepBudget = static_cast<std::int32_t>(std::min<std::uint32_t>(StepSize, std::numeric_limits<std::int32_t>::max()));
  for (;;) {
    switch (GetSlotState(slStep)) {
      case ssStart:
        // The document's own paragraph must be open before ParseBlock runs, since the text writers
        // read CurParagraph's flags for each character.
        CurParagraph = NewParagraph(cxDocument, Viewer->TextLength, CurFont, CurColor, DefaultAlign, true, false, false);
        SetSlotState(slFirstLevel, psStart);
        SetSlotState(slStep, ssParse);
        break;
      case ssParse:
        // On rsBudget slStep stays at ssParse, so the next call enters ParseBlock again on the
        // same level slot. Other results fall through to the finish within this same call.
        if (ParseBlock(frame, cxDocument, "", slFirstLevel) == rsBudget) return rsBudget;
        SetSlotState(slStep, ssFinish);
        break;
      default:
        CloseParagraph(false, cxDocument, CurParagraph, Viewer->TextLength);
        CurParagraph = nullptr;
        // Releases the slots, slStep among them. After rsDone another Step needs a new Init,
        // because GetSlotState would have no array to read.
        Done();
        return rsDone;
    }
  }
}

void CHTMLCompiler::Done() {
  Viewer->ResetProgress();
  // Records of a tag the compile did not finish; a link it leaves open
  // ends with the text, so that its start mark finds it.
  FreeAnchor();
  if (CurAnchor) {
    CurAnchor->To = Viewer->TextLength;
    Viewer->Anchors.Insert(CurAnchor);
    // Cleared once the viewer's tree holds the anchor, so a second Done, as from Dispose after a
    // finished compile, does not insert it again.
    CurAnchor = nullptr;
  }
  FreeImage();
  FreeArea();
  CurMap = nullptr;
  for (std::uint32_t i = 0; i < slotCapacity_; ++i) {
    if (TLevelScratch* s = slots_[i].Scratch) {
      // The scratch record lives in raw storage, so its list is emptied and its destructor run by
      // hand before the block is freed.
      s->ListItems.DisposeList();
      s->~TLevelScratch();
      void* p = s;
      rtbase::StorageFree(p);
    }
  }
  if (slots_) {
    void* p = slots_;
    rtbase::StorageFree(p);
    slots_ = nullptr;
  }
  // With capacity zero the loop above does nothing on a repeated Done, and the next SetSlotState
  // allocates afresh.
  slotCapacity_ = 0;
  FontStack.DisposeList();
  FixedFontStack.DisposeList();
}

void CHTMLCompiler::Dispose() {
  Done();
  this->~CHTMLCompiler();
  void* p = this;
  rtbase::StorageFree(p);
}

// --- State slots ---------------------------------------------------------------------------------

std::uint32_t CHTMLCompiler::SetSlotState(std::uint32_t slot, std::uint32_t state) {
  // Writing a state is what grows the array. Scratch pointers are copied along, so the records
  // keep their addresses, but a reference into slots_ does not survive growth.
  if (slot >= slotCapacity_) {
    std::uint32_t capacity = slotCapacity_;
    while (capacity <= slot) capacity += kSlotGrowth;
    void* block = nullptr;
    rtbase::StorageAllocate(block, sizeof(TSlot) * capacity);
    auto* grown = static_cast<TSlot*>(block);
    for (std::uint32_t i = 0; i < capacity; ++i) grown[i] = i < slotCapacity_ ? slots_[i] : TSlot{};
    if (slots_) {
      void* old = slots_;
      rtbase::StorageFree(old);
    }
    slots_ = grown;
    slotCapacity_ = capacity;
  }
  slots_[slot].State = state;
  return state;
}

// There is no range check and no growth here: the slot must have been set through SetSlotState
// first.
std::uint32_t CHTMLCompiler::GetSlotState(std::uint32_t slot) const { return slots_[slot].State; }

TLevelScratch* CHTMLCompiler::GetSlotScratch(std::uint32_t slot) {
  TLevelScratch*& s = slots_[slot].Scratch;
  // Created on first use and kept with the slot until Done, so a block resumed after a pause finds
  // the same record.
  if (!s) s = utilkit::StorageNew<TLevelScratch>();
  return s;
}

// --- Module start ----------------------------------------------------------------------------------

namespace {
int initCount = 0;
}

void Init_() {
  // The count rises before the other modules start, so a call coming back here during their start
  // returns at once.
  if (initCount++ > 0) return;
  vgr::Init_();
  dv_markupb::Init_();
  dv_markupd::Init_();
  dv_markup::Init_();
}

}  // namespace dv_mkupc
