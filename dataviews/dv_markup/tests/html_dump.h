// A readable dump of a compiled HTML document, for tests and the fuzz
// target: every paragraph with its fields, font and colour and its bytes
// (escape sequences as marks), the title, anchors, labels, maps and
// objects, and each paragraph's lines laid out at a given width.
//
// Text is written as UTF-8 (the compiled text is CP1250). The dump walks
// the text the one way the model allows (WalkItem), so a broken sequence
// shows as the end of its paragraph.
#pragma once

#include <cstdio>
#include <string>

#include "dv_markup/records.h"
#include "dv_markup/viewer.h"
#include "views/vgr.h"
#include "w32/codepage.h"

namespace dv_markup::testing {

// Pads with zeros to at least the given digits in capitals: 0x1F gives "00001F" at the default six
// and "1F" at two. A value that needs more digits is printed in full.
inline std::string Hex(std::uint32_t v, int digits = 6) {
  char b[16];
  std::snprintf(b, sizeof b, "%0*X", digits, v);
  return b;
}

// A font number as its description: face, height, weight, italic.
inline std::string FontText(CHTMLViewer& v, std::uint32_t number) {
  // A number the viewer can't describe yields "?", so a bad font number shows up in the dump
  // instead of stopping it. The height is printed with its sign, as in "Arial -16 400 italic".
  vgr::TFontInfoEx info;
  if (!v.GetDocumentFontInfoEx(number, info)) return "?";
  return std::string(info.FaceName) + " " + std::to_string(info.Height) + " " + std::to_string(info.Weight) +
         (info.Italic ? " italic" : "");
}

// One paragraph's bytes, sequences as {marks}.
inline std::string ParagraphText(CHTMLViewer& v, const dv_markupb::CParagraphTreeElem* p) {
  using namespace dv_markupb;
  // run gathers raw CP1250 bytes and out holds finished UTF-8. Keeping them apart means the marks
  // are not put through the conversion.
  std::string out, run;
  // Has to run before a mark is appended: text still waiting in run would otherwise land behind
  // the mark that follows it.
  const auto flush = [&] {
    out += w32::Cp1250ToUtf8(run);
    run.clear();
  };
  std::uint32_t at = p->Start;
  for (;;) {
    // The walk is bounded by both the text's length and the paragraph's end, so a paragraph whose
    // End lies past the text can't lead the dump outside the buffer.
    const TTextItem item = WalkItem(v.Text, v.TextLength, at, p->End);
    if (item.Kind == tiEnd) break;
    const std::uint8_t* b = v.Text + item.Offset;
    if (item.Kind != tiEscape) {
      for (std::uint32_t i = 0; i < item.Length; ++i) {
        if (b[i] == kLineEnd) {
          flush();
          out += "{lf}";
        } else {
          run += static_cast<char>(b[i]);
        }
      }
    } else {
      flush();
      // A sequence starts with the ESC byte and its code, so operands begin at the third byte.
      const std::uint8_t* o = b + 2;
      switch (item.Code) {
        case escLineBreak: out += "{br}"; break;
        case escFont: out += "{font " + FontText(v, ReadU32(o)) + "}"; break;
        case escListMark: out += "{mark}"; break;
        case escListColumn: out += "{column " + std::to_string(ReadU32(o)) + "}"; break;
        case escLinkStart: out += "{link " + std::to_string(ReadU32(o)) + "}"; break;
        case escLinkEnd: out += "{/link}"; break;
        case escObject: out += "{object " + Hex(ReadU32(o), 8) + "}"; break;
        case escNoBreakSpace: out += "{nbsp}"; break;
        // Five operand bytes: height and width as 16-bit values, then one flags byte. Height 7,
        // width 100 and flags 3 print as "{rule 7 100 03}".
        case escRule:
          out += "{rule " + std::to_string(ReadU16(o)) + " " + std::to_string(ReadU16(o + 2)) + " " +
                 Hex(o[4], 2) + "}";
          break;
        case escColor: out += "{color " + Hex(ReadU32(o)) + "}"; break;
        default: out += "{?}"; break;
      }
    }
    // Continues right behind the item just written. tiEnd is the sole way out of the loop, so it
    // relies on items having a length above zero.
    at = item.Offset + item.Length;
  }
  // Text after the last mark is still waiting in run.
  flush();
  return out;
}

// The document without its layout: the title, the colours and background
// the document gave, then the records.
inline std::string DumpDocument(CHTMLViewer& v) {
  using namespace dv_markupb;
  std::string out;
  if (v.Title[0]) out += "title \"" + w32::Cp1250ToUtf8(v.Title.data()) + "\"\n";
  if (v.Settings.DocColorSet) {
    out += "colors set " + Hex(v.Settings.DocColorSet, 2);
    // Bit i of DocColorSet tells whether the document gave DocColors[i]. With a set of 05, colours
    // 0 and 2 are listed and the others are left out, even if their slots hold a value.
    for (std::uint32_t i = 0; i < kColorCount; ++i)
      if (v.Settings.DocColorSet & (1u << i)) out += " " + std::to_string(i) + "=" + Hex(v.Settings.DocColors[i]);
    out += "\n";
  }
  if (v.Settings.Wallpaper[0]) out += "wallpaper \"" + std::string(v.Settings.Wallpaper.data()) + "\"\n";
  vtree::CAVLTreeElem* e = nullptr;
  for (bool ok = v.Paragraphs.GetFirst(e); ok && e; ok = v.Paragraphs.GetNext(e, e)) {
    auto* p = static_cast<CParagraphTreeElem*>(e);
    // The bars around the text make leading and trailing blanks visible, and an empty paragraph
    // shows as "||".
    out += "P " + std::to_string(p->Start) + "-" + std::to_string(p->End) + " flags " + Hex(p->Flags, 3) +
           " level " + std::to_string(p->Level) + " indent " + std::to_string(p->Indent) + " align " +
           std::to_string(p->Align) + " clear " + Hex(p->Clear, 2) + " font " + FontText(v, p->Font) + " color " +
           Hex(p->Color) + "\n  |" + ParagraphText(v, p) + "|\n";
    // A cursor of its own, because e still holds the place in the outer walk over the paragraphs.
    vtree::CAVLTreeElem* o = nullptr;
    for (bool okO = p->Objects.GetFirst(o); okO && o; okO = p->Objects.GetNext(o, o)) {
      const auto* d = static_cast<CDataViewTreeElem*>(o);
      // Width and height are the stored fields, not the clamped values GetDataViewW and
      // GetDataViewD return, so an absurd size in the source stays visible.
      out += "  object " + Hex(d->Key(), 8) + " align " + Hex(d->ObjAlign, 2) + " size " +
             std::to_string(d->ObjWidth) + "x" + std::to_string(d->ObjHeight) + " border " +
             std::to_string(d->Border) + " space " + std::to_string(d->HSpace) + "," + std::to_string(d->VSpace) +
             " src \"" + d->Src.data() + "\" alt \"" + d->Alt.data() + "\"\n";
    }
  }
  for (bool ok = v.Anchors.GetFirst(e); ok && e; ok = v.Anchors.GetNext(e, e)) {
    const auto* a = static_cast<CAnchorTreeElem*>(e);
    // A link may have no Target record; it is then written with an empty address.
    out += "link " + std::to_string(a->From) + "-" + std::to_string(a->To) + " to \"" +
           (a->Target ? std::string(a->Target->URL.data()) : std::string()) + "\"\n";
  }
  for (bool ok = v.LinkLabels.GetFirst(e); ok && e; ok = v.LinkLabels.GetNext(e, e))
    out += "link label \"" + std::string(static_cast<CAnchorLabelTreeElem*>(e)->URL.data()) + "\"\n";
  // Same element type as the link labels above, but these mark places in the text, so their offset
  // is written too.
  for (bool ok = v.Labels.GetFirst(e); ok && e; ok = v.Labels.GetNext(e, e)) {
    const auto* l = static_cast<CAnchorLabelTreeElem*>(e);
    out += "target \"" + std::string(l->URL.data()) + "\" at " + std::to_string(l->LabelOffset) + "\n";
  }
  for (bool ok = v.Maps.GetFirst(e); ok && e; ok = v.Maps.GetNext(e, e)) {
    const auto* m = static_cast<CMapLabelTreeElem*>(e);
    out += "map \"" + std::string(m->MapName.data()) + "\"\n";
    for (vlist::CListElem* a = m->Areas.first; a; a = a->next) {
      const auto* area = static_cast<CAreaListElem*>(a);
      out += "  area " + std::to_string(area->AreaRect.x) + "," + std::to_string(area->AreaRect.y) + " " +
             std::to_string(area->AreaRect.width) + "x" + std::to_string(area->AreaRect.height) + " \"" +
             area->Href.data() + "\"\n";
    }
  }
  return out;
}

// Each paragraph's lines, laid out at width pixels.
inline std::string DumpLines(CHTMLViewer& v, std::int32_t width) {
  using namespace dv_markupb;
  // Lays the whole document out at once, before the walk, since X, Y and Lines are read from the
  // result. The viewer stays formatted at this width afterwards.
  v.FormatDocument(true, width);
  std::string out;
  vtree::CAVLTreeElem* e = nullptr;
  for (bool ok = v.Paragraphs.GetFirst(e); ok && e; ok = v.Paragraphs.GetNext(e, e)) {
    const auto* p = static_cast<CParagraphTreeElem*>(e);
    out += "P " + std::to_string(p->Start) + " at " + std::to_string(p->X) + "," + std::to_string(p->Y) + "\n";
    for (vlist::CListElem* l = p->Lines.first; l; l = l->next) {
      const auto* line = static_cast<CLineListElem*>(l);
      out += "  line " + std::to_string(line->Start) + "-" + std::to_string(line->End) + " x " +
             std::to_string(line->X) + " baseline " + std::to_string(line->Baseline) + " width " +
             std::to_string(line->LineWidth) + "\n";
    }
  }
  return out;
}

// The heading in Dump spells this number out as text, so the two have to change together.
inline constexpr std::int32_t kDumpWidth = 600;

inline std::string Dump(CHTMLViewer& v) { return DumpDocument(v) + "lines at 600\n" + DumpLines(v, kDumpWidth); }

}  // namespace dv_markup::testing
