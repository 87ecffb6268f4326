// Fuzz target: the HTML compiler. The input is a page, compiled in a
// headless viewer one character a step and 256 characters a step: both
// give the same document. It is then laid out at 600 pixels and walked as
// painting and search walk it: paragraphs in order, disjoint and within
// the text; every escape sequence complete inside its paragraph; every
// font number in the font table; every object key found or absent; every
// link start finding its anchor; lines within their paragraph; and the
// compiled text at most 32 bytes a source byte beyond its first block.
// The pictures are then bound to their maps.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "../fuzz_viewer.h"
#include "../html_dump.h"
#include "dv_markup/compiler.h"
#include "dv_markup/viewer.h"
#include "qk_fuzz.h"
#include "utilkit/storage_new.h"
#include "views/vdata.h"
#include "views/view.h"

namespace {

using namespace dv_markupb;

constexpr std::uint32_t kFineStep = 1;
constexpr std::uint32_t kViewerStep = 256;
constexpr std::uint64_t kBytesPerSourceByte = 32;
// An object key: the low half KeyLow, the high half KeyHigh.
constexpr std::uint32_t kKeyLowBits = 16;
constexpr std::uint32_t kKeyLowMask = 0xFFFF;

std::string Compile(dv_markup::CHTMLViewer& v, const std::uint8_t* data, std::size_t size, std::uint32_t step) {
  v.DeallocateStructures(true);
  v.Compiler = utilkit::StorageNew<dv_mkupc::CHTMLCompiler>();
  v.Compiler->Init(&v, reinterpret_cast<const char*>(data), static_cast<std::uint32_t>(size), step);
  while (v.Compiler->Step() == dv_mkupc::rsBudget) {
  }
  v.Compiler->Dispose();
  v.Compiler = nullptr;
  return dv_markup::testing::DumpDocument(v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  dv_markup::CHTMLViewer& v = dv_markup::testing::FuzzViewer();
  const std::string fine = Compile(v, data, size, kFineStep);
  const std::string coarse = Compile(v, data, size, kViewerStep);
  QK_FUZZ_CHECK(fine == coarse);
  QK_FUZZ_CHECK(v.TextLength <= dv_mkupc::kTextBlock + kBytesPerSourceByte * size);

  v.FormatDocument(true, dv_markup::testing::kDumpWidth);
  std::uint32_t previousEnd = 0;
  vtree::CAVLTreeElem* e = nullptr;
  for (bool ok = v.Paragraphs.GetFirst(e); ok && e; ok = v.Paragraphs.GetNext(e, e)) {
    auto* p = static_cast<CParagraphTreeElem*>(e);
    QK_FUZZ_CHECK(p->Start >= previousEnd);
    QK_FUZZ_CHECK(p->Start < p->End);
    QK_FUZZ_CHECK(p->End <= v.TextLength);
    previousEnd = p->End;
    std::uint32_t at = p->Start;
    for (;;) {
      const TTextItem item = WalkItem(v.Text, v.TextLength, at, p->End);
      if (item.Kind == tiEnd) break;
      if (item.Kind == tiEscape) {
        QK_FUZZ_CHECK(item.Code < kEscCodeCount);
        const std::uint8_t* operand = v.Text + item.Offset + 2;
        if (item.Code == escFont) {
          const std::uint32_t font = ReadU32(operand);
          QK_FUZZ_CHECK(font < v.Fonts.Size() || font == dv_markup::kBaseFontNumber);
        } else if (item.Code == escObject) {
          CDataViewTreeElem key;
          const std::uint32_t k = ReadU32(operand);
          key.KeyLow = k & kKeyLowMask;
          key.KeyHigh = k >> kKeyLowBits;
          vtree::CAVLTreeElem* found = nullptr;
          if (p->Objects.Find(&key, found) && found)
            QK_FUZZ_CHECK(static_cast<CDataViewTreeElem*>(found)->Key() == k);
        } else if (item.Code == escLinkStart) {
          // The anchor of a link starts right after its mark.
          CAnchorTreeElem key;
          key.From = key.To = item.Offset + item.Length;
          vtree::CAVLTreeElem* found = nullptr;
          QK_FUZZ_CHECK(v.Anchors.Find(&key, found) && found);
          QK_FUZZ_CHECK(static_cast<CAnchorTreeElem*>(found)->From == key.From);
        }
      }
      at = item.Offset + item.Length;
    }
    // Every sequence ends inside its paragraph: the walk reaches its end.
    QK_FUZZ_CHECK(at == p->End);
    for (vlist::CListElem* l = p->Lines.first; l; l = l->next) {
      const auto* line = static_cast<CLineListElem*>(l);
      QK_FUZZ_CHECK(line->Start >= p->Start && line->End <= p->End && line->Start <= line->End);
    }
  }
  v.AssignMaps();
  for (vlist::CListElem* l = v.DVMapList.first; l; l = l->next)
    QK_FUZZ_CHECK(!static_cast<dv_markup::CObjectListElem*>(l)->Element->MapNamePending);
  return 0;
}
