// The compiler's FONT tag: SIZE, COLOR and FACE into the current font
// description, the colour at once, size and face at the tag's '>'.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dv_markup/compiler.h"
#include "dv_markup/viewer.h"

namespace dv_mkupc {

using namespace dv_markupb;

namespace {
// States of ParseFont (slot 1).
enum : std::uint32_t { pfStart = 1, pfName = 8, pfNext = 16, pfSize = 19, pfColor = 102, pfFace = 124 };
// The sizes of SIZE=1 to SIZE=7, in points.
constexpr std::int32_t kSizes[] = {9, 10, 12, 14, 18, 24, 36};
constexpr std::int32_t kSizeCount = static_cast<std::int32_t>(std::size(kSizes));
// SIZE values beyond these give the smallest or the largest size.
constexpr std::int32_t kLowestSize = -6;
constexpr std::int32_t kHighestSize = 7;
// Face names taken from one tag, at most.
constexpr std::uint32_t kMaxFaces = 4;

struct TGenericFace {
  const char* Name;  // the first face name, upper case
  const char* Face;
};
constexpr TGenericFace kGenericFaces[] = {
    {"ARIAL", "Arial"}, {"SWISS", "Arial"}, {"TIMES", "Times New Roman"}, {"COURIER", "Courier New"}, {"FIXED", "Courier New"}};
constexpr char kOtherFace[] = "Times New Roman";

// The index of the table size nearest to points (the lower one of two).
std::int32_t NearestSizeIndex(std::int32_t points) {
  std::int32_t best = 0;
  for (std::int32_t i = 1; i < kSizeCount; ++i)
    if (std::abs(kSizes[i] - points) < std::abs(kSizes[best] - points)) best = i;
  return best;
}

bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }
// The text between first and last, trimmed of blanks and tabs.
std::string TrimmedItem(const char* first, const char* last) {
  while (first < last && IsBlankOrTab(*first)) ++first;
  while (last > first && IsBlankOrTab(last[-1])) --last;
  return std::string(first, last);
}

template <std::size_t N>
void SetName(std::array<char, N>& field, const std::string& name) {
  field.fill(0);
  std::memcpy(field.data(), name.data(), std::min(name.size(), N - 1));
}
}  // namespace

std::uint32_t CHTMLCompiler::ParseFont(TScanFrame& f) {
  // The end of the source inside the tag drops the half-built description.
  const auto ended = [&] {
    Viewer->GetDocumentFontInfoEx(CurFont, FontRecord);
    return rsEnded;
  };
  for (;;) {
    switch (GetSlotState(slFont)) {
      case pfStart:
        PushFont(CurFont, CurColor);
        FaceCount = 0;
        for (auto& face : FaceNames) face.fill(0);
        SetSlotState(slFont, pfNext);
        break;
      case pfName:
        if (ReadWord(f, vgr::kFaceNameSize) == rsEnded) {
          SetSlotState(slFont, pfNext);
        } else if (f.Name == "SIZE") {
          SetSlotState(slNumberValue, kSlotStart);
          SetSlotState(slFont, pfSize);
        } else if (f.Name == "COLOR") {
          SetSlotState(slColorValue, kSlotStart);
          SetSlotState(slFont, pfColor);
        } else if (f.Name == "FACE") {
          SetSlotState(slAttrValue, kSlotStart);
          SetSlotState(slFont, pfFace);
        } else if (f.Name.Length == 0) {
          if (SkipEmptyName(f) == rsEnded) SetSlotState(slFont, pfNext);
        } else {
          SetSlotState(slFont, pfNext);
        }
        break;
      case pfSize: {
        std::int32_t value = 0;
        bool isSigned = false;
        const std::uint32_t r = ReadNumberValue(f, value, isSigned);
        if (r == rsBudget) return r;
        SetSlotState(slFont, pfNext);
        if (r != rsDone) break;
        std::int32_t points = 0;
        if (value < kLowestSize) {
          points = kSizes[0];
        } else if (value > kHighestSize) {
          points = kSizes[kSizeCount - 1];
        } else if (isSigned) {
          // Relative to the current size; a size outside the table counts
          // from the nearest one.
          const std::int32_t current = std::abs(vgr::MulDiv(FontRecord.Height, kPointsPerInch, ScreenDpiY));
          points = kSizes[std::clamp(NearestSizeIndex(current) + value, 0, kSizeCount - 1)];
        } else {
          points = value == 0 ? kSizes[0] : kSizes[value - 1];
        }
        FontRecord.Height = -vgr::MulDiv(points, ScreenDpiY, kPointsPerInch);
        break;
      }
      case pfColor: {
        std::uint32_t color = 0;
        const std::uint32_t r = ReadColorValue(f, color);
        if (r == rsBudget) return r;
        SetSlotState(slFont, pfNext);
        if (r != rsDone) break;
        CurColor = color;
        PutColorChange(CurColor);
        break;
      }
      case pfFace: {
        if (FaceCount == 0) {
          const std::uint32_t r = ReadAttrValue(f, false);
          if (r == rsBudget) return r;
          if (r != rsDone) {
            SetSlotState(slFont, pfNext);
            break;
          }
          // The first item as written decides the generic face; the further
          // items of a quoted list follow it.
          const char* text = ValueBuffer.c_str();
          const char* end = text + ValueBuffer.Length;
          const char* comma = std::find(text, end, ',');
          const std::string firstName = TrimmedItem(text, comma);
          SetName(FaceNames[0], firstName);
          std::string upper = firstName;
          UpperCaseInPlace(upper.data());
          const char* face = kOtherFace;
          for (const TGenericFace& g : kGenericFaces)
            if (upper == g.Name) face = g.Face;
          std::memset(FontRecord.FaceName, 0, sizeof FontRecord.FaceName);
          std::strncpy(FontRecord.FaceName, face, vgr::kFaceNameSize - 1);
          while (comma != end && FaceCount + 1 < kMaxFaces) {
            const char* from = comma + 1;
            comma = std::find(from, end, ',');
            const std::string item = TrimmedItem(from, comma);
            if (item.empty()) break;
            SetName(FaceNames[++FaceCount], item);
          }
        } else {
          if (ReadWord(f, vgr::kFaceNameSize - 1) == rsEnded) {
            SetSlotState(slFont, pfNext);
            break;
          }
          if (FaceCount < kMaxFaces) SetName(FaceNames[FaceCount], f.Name.c_str());
        }
        std::uint8_t c = 0;
        if (!PeekChar(c)) return ended();
        if (c == ',') {
          // An unquoted list goes on with the next name.
          ++FaceCount;
          ReadOver(f, kTokenOverdraft);
        } else {
          SetSlotState(slFont, pfNext);
        }
        break;
      }
      default: {
        std::uint8_t c = 0;
        if (!PeekChar(c)) return ended();
        if (c != '>') {
          SetSlotState(slFont, pfName);
          break;
        }
        const std::uint32_t font = Viewer->GetDocumentFont(FontRecord, &FaceNames);
        if (font != CurFont) {
          CurFont = font;
          PutFontChange(CurFont);
        }
        return rsDone;
      }
    }
  }
}

}  // namespace dv_mkupc
