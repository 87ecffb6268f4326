// The compiler's pictures: the attributes of IMG into an embedded object
// of the current paragraph, and the object mark at its place in the text.
#include <algorithm>
#include <cstring>

#include "dv_markup/compiler.h"
#include "dv_markup/viewer.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"

namespace dv_mkupc {

using namespace dv_markupb;

namespace {
// States of ParseImage (slot 4).
enum : std::uint32_t {
  imStart = 1,
  imName = 8,
  // Has no case of its own in ParseImage; the default branch handles it, looking for the closing
  // '>' or another name.
  imNext = 16,
  imAlign = 24,
  imAlt = 25,
  imSource = 26,
  imHSpace = 58,
  imVSpace = 59,
  imHeight = 60,
  imWidth = 61,
  imBorder = 62,
  imMap = 138,
};
// The compiler's border around a picture.
constexpr std::int32_t kDefaultBorder = 2;
// Room around an alternative text.
constexpr std::int32_t kAltMargin = 4;

// Slot names the value reader to restart, State the ParseImage state that calls it and stores the
// result.
struct TImageAttribute {
  const char* Name;
  std::uint32_t Slot;
  std::uint32_t State;
};
constexpr TImageAttribute kImageAttributes[] = {
    {"ALIGN", slAttrValue, imAlign},    {"ALT", slAttrValue, imAlt},        {"SRC", slURLValue, imSource},
    {"HSPACE", slAttrValue, imHSpace},  {"VSPACE", slAttrValue, imVSpace},  {"HEIGHT", slAttrValue, imHeight},
    {"DEPTH", slAttrValue, imHeight},   {"WIDTH", slAttrValue, imWidth},    {"BORDER", slAttrValue, imBorder},
    {"USEMAP", slURLValue, imMap},
};

// With Align 0 an earlier choice survives: ALIGN=LEFT followed by ALIGN=TOP still floats left.
struct TAlignWord {
  const char* Word;
  std::uint32_t Align;  // 0: the alignment stays
};
constexpr TAlignWord kAlignWords[] = {
    {"TOP", 0},           {"TEXTTOP", 0},        {"MIDDLE", oaBaselineMiddle}, {"BASELINE", oaBaselineMiddle},
    {"ABSCENTER", oaMiddle}, {"CENTER", oaMiddle}, {"LEFT", oaFloatLeft},      {"RIGHT", oaFloatRight},
    {"BOTTOM", oaBottom},
};
}  // namespace

// Clearing CurImage makes a second call harmless, so both the start of a tag and a dropped picture
// can call this freely.
void CHTMLCompiler::FreeImage() {
  if (!CurImage) return;
  CurImage->Done();
  void* p = CurImage;
  rtbase::StorageFree(p);
  CurImage = nullptr;
}

// The text carries only the object's number; the object itself is in the paragraph's Objects under
// the same number.
void CHTMLCompiler::PutImageMark(std::uint32_t key) {
  PutEscape(escObject);
  WriteU32(ReserveText(kU32), key);
  Viewer->TextLength += kU32;
}

// Can be left and entered again: on rsBudget the slot state and CurImage stay as they are, and the
// next call continues with the same value. CurImage belongs to the compiler until the '>' hands it
// to the paragraph.
std::uint32_t CHTMLCompiler::ParseImage(TScanFrame& f) {
  // A value that cannot be read drops the picture.
  const auto drop = [&] {
    FreeImage();
    return rsEnded;
  };
  for (;;) {
    const std::uint32_t state = GetSlotState(slImage);
    switch (state) {
      case imStart:
        // Releases a picture left over from a tag that never reached its '>'.
        FreeImage();
        CurImage = utilkit::StorageNew<CDataViewTreeElem>();
        CurImage->ObjAlign = oaTop;
        CurImage->Border = kDefaultBorder;
        SetSlotState(slImage, imNext);
        break;
      case imName: {
        if (ReadWord(f) == rsEnded) {
          SetSlotState(slImage, imNext);
          break;
        }
        if (f.Name.Length == 0) {
          if (SkipEmptyName(f) == rsEnded) SetSlotState(slImage, imNext);
          break;
        }
        // Set before the search, so a name missing from the table is simply passed over.
        SetSlotState(slImage, imNext);
        for (const TImageAttribute& a : kImageAttributes)
          if (f.Name == a.Name) {
            // The reader must start afresh, or it would go on from the state its previous value
            // left in the slot.
            SetSlotState(a.Slot, kSlotStart);
            SetSlotState(slImage, a.State);
            break;
          }
        break;
      }
      case imSource:
      case imMap: {
        const std::uint32_t r = ReadURLValue(f);
        if (r == rsBudget) return r;
        if (r == rsEnded) return drop();
        if (state == imSource) {
          rtbase::StrAssign(CurImage->Src.size() - 1, CurImage->Src.data(), kValueCapacity, URLBuffer.c_str());
        } else {
          // While MapNamePending is set, Map holds an allocated name; AssignMaps later frees it
          // and stores the map element found, or null. A second USEMAP in the tag reuses the
          // buffer.
          if (!CurImage->MapNamePending) {
            CurImage->MapNamePending = 1;
            rtbase::StorageAllocate(CurImage->Map, kMapNameHigh + 1);
          }
          CurImage->MapFlags |= mfUsesMap;
          rtbase::StrAssign(kMapNameHigh, static_cast<char*>(CurImage->Map), kValueCapacity, URLBuffer.c_str());
        }
        SetSlotState(slImage, imNext);
        break;
      }
      case imAlign:
      case imAlt:
      case imHSpace:
      case imVSpace:
      case imHeight:
      case imWidth:
      case imBorder: {
        const std::uint32_t r = ReadAttrValue(f, false);
        if (r == rsBudget) return r;
        if (r == rsEnded) return drop();
        SetSlotState(slImage, imNext);
        if (state == imAlign) {
          UpperCaseInPlace(ValueBuffer.Chars.data());
          for (const TAlignWord& w : kAlignWords)
            if (ValueBuffer == w.Word) {
              if (w.Align) CurImage->ObjAlign = w.Align;
              break;
            }
        } else if (state == imAlt) {
          rtbase::StrAssign(CurImage->Alt.size() - 1, CurImage->Alt.data(), kValueCapacity, ValueBuffer.c_str());
          // The text can only narrow the box: a width of 100 and a text 60 wide give 64, while a
          // longer text changes nothing.
          if (CurImage->Alt[0]) {
            const std::int32_t w =
                vgr::GetTextW(Viewer->FontOf(BaseFont), CurImage->Alt.size() - 1, CurImage->Alt.data()) + kAltMargin;
            CurImage->Box.width = std::min(CurImage->Box.width, w);
          }
        } else {
          std::int32_t value = 0;
          bool percent = false;
          // An empty or unreadable number leaves the field alone, so the border stays at
          // kDefaultBorder.
          if (ValueBuffer.Length == 0 || !ParsePercentNumber(ValueBuffer, value, percent)) break;
          // A percentage is kept negated (the number is never the lowest
          // 32-bit value, so its negation fits).
          if (percent) value = -value;
          std::int32_t& field = state == imHSpace   ? CurImage->HSpace
                                : state == imVSpace ? CurImage->VSpace
                                : state == imHeight ? CurImage->ObjHeight
                                : state == imWidth  ? CurImage->ObjWidth
                                                    : CurImage->Border;
          // WIDTH=50 stores 50 and WIDTH=50% stores -50, so the sign tells the two apart.
          field = value;
        }
        break;
      }
      default: {
        std::uint8_t c = 0;
        if (!PeekChar(c)) return drop();
        if (c != '>') {
          SetSlotState(slImage, imName);
          break;
        }
        CDataViewTreeElem* image = CurImage;
        // Cleared before the paragraph takes the object, so that a later FreeImage cannot release
        // what the tree holds.
        CurImage = nullptr;
        // The number is split into 16-bit halves: 65537 gives KeyLow 1 and KeyHigh 1. Key and mark
        // must use the same ImageCount, hence the increment after both.
        image->KeyLow = ImageCount & 0xFFFF;
        image->KeyHigh = ImageCount >> 16;
        CurParagraph->Objects.Insert(image);
        PutImageMark(ImageCount);
        ++ImageCount;
        // Also the range of the progress meter when the pictures are loaded.
        ++Viewer->DataViewCount;
        // Queued for AssignMaps, as the map may be defined further down the page.
        if (image->MapNamePending) Viewer->AppendDVMapElem(image);
        // A floating picture does not count as content of the line, so the paragraph can still be
        // empty after it.
        if (!(image->ObjAlign & (oaFloatLeft | oaFloatRight))) ParaEmpty = 0;
        return rsDone;
      }
    }
  }
}

}  // namespace dv_mkupc
