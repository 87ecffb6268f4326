// The older DOS table format (".TBL", versions up to 272, read only):
// grid_io::CTBLReader reads its sections in file order into the view:
// column widths and row heights, number formats (".FNB"), named constants
// (".CNS") and macros (".MAC"), formulas (".FRM"), embedded DataViews
// (graph documents of id ".GRA", read by the graph DataView's own
// OpenDoc), view and page settings, layers, user colours (".CLR"), styles
// and the cell blocks of each layer.
//
// Every section is read over the bytes of the file, each count and offset
// checked against them; a short or wrong section ends the import with
// kFailed (the sections read before stay in the view). Styles, the layer
// parameter blocks and the unnamed setting fields are read past and not
// kept; cells keep their value and number format.
#include <cstring>
#include <memory>
#include <string>

#include "common.h"
#include "dv_grid/bfstream.h"
#include "dv_grid/frames.h"
#include "dv_grid/sw_expr.h"
#include "dv_grid/texts.h"
#include "qk/cp1250.h"
#include "views/vdata.h"
#include "views/vdate.h"
#include "views/vdlg.h"
#include "views/view.h"

namespace grid_io {

namespace {

constexpr std::uint32_t kMaxVersion = 272;
constexpr std::size_t kNameLine = 80, kTextLine = 255;
constexpr std::uint32_t kMaxLayers = 64;
constexpr std::size_t kFrameArea = 40, kPageRecord = 7, kPageText = 13, kHeaderText = 81;
constexpr std::size_t kStyleName = 33, kStyleBlock = 20;
constexpr std::size_t kRowEntry = 8, kColumnBits = 32;
constexpr std::uint32_t kLayerWidthMax = 256, kLayerHeightMax = 8192;
const vdata::TStr3_ kGraphId = {'.', 'G', 'R', 'A'};
const char* const kNoDataViews = "Vložená DataView nebudou načtena!"_cz;
// Cell kinds and their attribute bits.
enum : std::uint8_t { akFont = 0x01, akJustify = 0x02, akBorders = 0x04, akColors = 0x08, akPart4 = 0x10, akPart5 = 0x20, akFormat = 0x40 };
constexpr std::size_t kBordersSize = 40, kColorsSize = 12, kPartSize = 4;

class CTBLReader {
 public:
  CTBLReader(dv_grid::CTableView& view, const TBytes& file) : view_(view), cells_(view), file_(file), c_(file.data(), file.size()) {}

  bool Read() {
    return Header() && (version_ > 267 || (Sizes(view_.ColSize, kLayerWidthMax) && Sizes(view_.RowSize, kLayerHeightMax))) &&
           Formats() && Named(".CNS", true) && Named(".MAC", false) && Formulas() && DataViews() && Settings() &&
           Layers() && Colors() && Styles() && Cells();
  }

 private:
  bool Id(const char* id) {
    if (!c_.Has(4) || std::memcmp(file_.data() + c_.pos, id, 4) != 0) return false;
    c_.pos += 4;
    return true;
  }
  bool Peek(const char* id) const { return c_.Has(4) && std::memcmp(file_.data() + c_.pos, id, 4) == 0; }
  // A text up to LF (CR dropped), at most max characters kept.
  std::string Line(std::size_t max) {
    std::string s;
    while (c_.pos < file_.size() && file_[c_.pos] != '\n') {
      const char ch = char(file_[c_.pos++]);
      if (ch != '\r' && s.size() < max) s += ch;
    }
    if (c_.pos >= file_.size()) c_.ok = false;
    else ++c_.pos;
    return s;
  }
  bool SeekEnd(std::uint32_t end) {
    if (!c_.ok || end < c_.pos || end > file_.size()) return false;
    c_.pos = end;
    return true;
  }
  void Progress() { view_.SetBarView(std::uint32_t(c_.pos)); }

  bool Header() {
    if (!Id(".TBL")) return false;
    c_.Skip(1);
    version_ = c_.U16();
    return c_.ok && version_ <= kMaxVersion;
  }

  // Run-length pairs (count, size) up to a count of 0.
  bool Sizes(sw_dlg::CElemSize& sizes, std::uint32_t limit) {
    std::uint32_t index = 0;
    for (;;) {
      const std::uint32_t count = c_.U16();
      if (count == 0 || !c_.ok) break;
      const std::uint32_t size = c_.U16();
      for (std::uint32_t i = 0; i < count && index < limit; ++i) sizes.SetSize(index++, std::uint16_t(size));
    }
    Progress();
    return c_.ok;
  }

  bool Formats() {
    if (!Id(".FNB")) return false;
    const std::uint32_t groups = c_.U16();
    if (!c_.ok || groups > gr_dta::kGroups) return false;
    gr_dta::CNumberList* list = cells_.table.numberList;
    if (list) {
      list->Done();
      list->Init();
    }
    for (std::uint32_t g = 0; g < groups; ++g) {
      const std::uint32_t count = c_.U8();
      for (std::uint32_t i = 0; i < count && c_.ok; ++i) {
        c_.U16();  // the entry's index: the list numbers its own
        gr_dta::TNumberListElem e{};
        for (char* line : {e.positive, e.negative, e.zero}) {
          const std::string s = Line(gr_dta::kPatternHigh);
          std::memcpy(line, s.c_str(), s.size() + 1);
        }
        if (c_.ok && list) list->AppendElem(g, e);
      }
    }
    Progress();
    return c_.ok;
  }

  // ".CNS" (constants) or ".MAC" (macros); both optional.
  bool Named(const char* id, bool constants) {
    if (!Peek(id)) return true;
    Id(id);
    const std::uint32_t count = c_.U16();
    const std::uint32_t end = c_.U32();
    for (std::uint32_t i = 0; i < count && c_.ok; ++i) {
      const std::string name = Line(kNameLine);
      const std::uint32_t type = c_.U16();
      sw_expr::TValue v;
      bool known = true;
      switch (type) {
        case sw_expr::vtBoolean: sw_expr::SetValueBoolean(v, std::uint8_t(c_.U8())); break;
        case sw_expr::vtByte: sw_expr::SetValueLongCard(v, c_.U8()); break;
        case sw_expr::vtCardinal: sw_expr::SetValueCardinal(v, std::uint16_t(c_.U16())); break;
        case sw_expr::vtInteger: sw_expr::SetValueInteger(v, std::int16_t(c_.U16())); break;
        case sw_expr::vtLongCard: sw_expr::SetValueLongCard(v, c_.U32()); break;
        case sw_expr::vtLongInt: sw_expr::SetValueLongInt(v, std::int32_t(c_.U32())); break;
        case sw_expr::vtShortReal: {
          const std::uint32_t bits = c_.U32();
          float f;
          std::memcpy(&f, &bits, 4);
          sw_expr::SetValueReal(v, f);
          break;
        }
        case sw_expr::vtReal: sw_expr::SetValueLongReal(v, c_.F64()); break;
        case sw_expr::vtString: {
          const std::string text = Line(kTextLine);
          sw_expr::SetValuePString(v, std::uint32_t(text.size()), text.c_str());
          break;
        }
        default: known = false; break;
      }
      if (!constants && type != sw_expr::vtString) known = false;
      char msg[81] = {};
      if (c_.ok && known && !name.empty()) {
        const std::uint32_t high = std::uint32_t(name.size()) - 1;
        if (constants) view_.Expression.AddConst(80, msg, high, name.c_str(), v);
        else view_.Expression.AddMacro(80, msg, high, name.c_str(), v);
      }
      sw_expr::FreeValueString(v);
    }
    Progress();
    return SeekEnd(end);
  }

  bool Formulas() {
    if (!Id(".FRM")) return false;
    const std::uint32_t count = c_.U16();
    const std::uint32_t end = c_.U32();
    for (std::uint32_t i = 0; i < count && c_.ok; ++i) {
      const std::string text = Line(kTextLine);
      const std::uint32_t layer = version_ > 267 ? c_.U16() : 1;
      const std::uint32_t row = c_.U16(), col = c_.U16();
      if (c_.ok && layer >= 1 && layer <= kMaxLayers && row <= std::uint32_t(kLastRow) && col <= std::uint32_t(kLastCol))
        cells_.Formula(std::int32_t(row), std::int32_t(col), text, std::int32_t(layer));
    }
    Progress();
    return SeekEnd(end);
  }

  bool DataViews() {
    const std::uint32_t count = c_.U16();
    const std::uint32_t end = c_.U32();
    if (!c_.ok || end > file_.size() || end < c_.pos) return false;
    std::uint32_t read = 0;
    for (std::uint32_t i = 0; i < count && c_.ok; ++i) {
      c_.Skip(kFrameArea);
      char id[4] = {};
      if (c_.Has(4)) std::memcpy(id, file_.data() + c_.pos, 4);
      c_.Skip(4);
      const std::uint32_t dvEnd = version_ > 259 ? c_.U32() : end;
      const std::uint32_t layer = version_ > 267 ? c_.U16() : 1;
      std::int32_t x, y;
      if (version_ > 257) {
        x = std::int32_t(c_.U32());
        y = std::int32_t(c_.U32());
      } else {
        x = std::int32_t(c_.U16());
        y = std::int32_t(c_.U16());
      }
      const std::int32_t w = std::int32_t(c_.U16()), h = std::int32_t(c_.U16());
      if (!c_.ok || dvEnd > end || dvEnd < c_.pos) return false;
      if (Embed(vdata::MakeId(id), layer, x, y, w, h, dvEnd)) ++read;
      c_.pos = dvEnd;
      if (version_ <= 259) break;
    }
    if (read < count && Shown()) {
      vdlg::DoMessageBox(&view_, dv_grid_::_Warning, kNoDataViews, nullptr, nullptr, vdlg::mbOK, vdlg::miExclamation);
    }
    Progress();
    return SeekEnd(end);
  }

  bool Shown() {
    return (static_cast<view::CView&>(view_).State & view::sfVisible) != 0 && !view_.InstrumentMode;
  }

  // A graph DataView read from its document at the position; FALSE when
  // it is skipped or cannot be read.
  bool Embed(const vdata::TStr3_& id, std::uint32_t layer, std::int32_t x, std::int32_t y, std::int32_t w,
             std::int32_t h, std::uint32_t dvEnd) {
    if (!vdata::SameId(id, kGraphId) || !vdata::DataViewBase || !vdata::DataViewBase->DataViewExists(id)) return false;
    auto f = std::make_unique<gr_dta::CFrameListElem>();
    f->frameView = std::make_unique<sw_dlg::CShadedNodeView>();
    f->kind = gr_dta::fkGraph;
    f->layer = layer >= 1 && layer <= kMaxLayers ? layer : 1;
    f->x = x;
    f->y = y;
    f->width = w;
    f->height = h;
    f->frameView->Init(vcore::TRect{x, y, w, h});
    view_.Register(f->frameView.get());
    vdata::CDataView* dv = vdata::DataViewBase->InitDataView(id);
    bool loaded = false;
    if (dv) {
      dv->Init(vcore::TRect{0, 0, w, h});
      f->frameView->SetChild(dv);
      dv->SetEditable(false);
      dv->SetEmbedded(true);
      sw_dlg::CBMemoryStream s;
      s.Init(file_.data(), dvEnd);
      s.Seek(std::uint32_t(c_.pos));
      loaded = dv->OpenDoc(&s) && s.IOresult() == 0;
    }
    if (!loaded) {
      f->frameView->Done();
      return false;
    }
    view_.FrameList.Append(std::move(f));
    return true;
  }

  bool Settings() {
    const std::uint32_t v = version_;
    if (v > 261) c_.Skip(1);
    if (v > 259 && v < 268) c_.Skip(4);
    if (v < 261) c_.Skip(20);
    if (v > 262) view_.Units = c_.U16();
    if (v < 268) c_.Skip(2 * kPageRecord);
    if (v > 258 && v < 268) c_.Skip(1 + 12);
    if (v > 258) {
      dv_grid::TPrintPage& p = view_.PrintPage;
      p.firstPage = std::int32_t(c_.U16());
      p.page = std::int32_t(c_.U16());
      p.frame = std::uint8_t(c_.U8());
      Fixed(p.name, kPageText);
      Fixed(p.date, kPageText);
      Fixed(p.time, kPageText);
      p.headerShown = std::uint8_t(c_.U8());
      Fixed(p.header, kHeaderText);
      p.headerFont = c_.U16();
      p.headerReserved = c_.U32();
      p.headerJustify = c_.U16();
      p.footerShown = std::uint8_t(c_.U8());
      Fixed(p.footer, kHeaderText);
      p.footerFont = c_.U16();
      p.footerReserved = c_.U32();
      p.footerJustify = c_.U16();
    }
    if (v > 263) c_.Skip(1 + 2 + 8);
    if (v > 265) {
      const std::uint32_t options = c_.U16();
      std::string t = Line(kNameLine), f = Line(kNameLine);
      for (char& ch : t) ch = char(std::toupper(static_cast<unsigned char>(ch)));
      for (char& ch : f) ch = char(std::toupper(static_cast<unsigned char>(ch)));
      if (c_.ok && !t.empty() && !f.empty()) view_.LogicalValue.SetCustom(t.c_str(), f.c_str());
      if (c_.ok && options <= sw_dlg::kLogicalCustom) view_.LogicalValue.format = options;
    }
    Progress();
    return c_.ok;
  }
  // A fixed field of n bytes into a buffer of n bytes (kept terminated).
  template <std::size_t N>
  void Fixed(char (&out)[N], std::size_t n) {
    if (!c_.Has(n)) return void(c_.ok = false);
    const std::size_t k = std::min(n, N - 1);
    std::memcpy(out, file_.data() + c_.pos, k);
    out[k] = 0;
    c_.pos += n;
  }

  bool Layers() {
    if (version_ <= 267) return true;
    c_.Skip(1);
    const std::uint32_t end = c_.U32();
    const std::uint32_t count = c_.U16();
    if (!c_.ok || count > kMaxLayers) return false;
    for (std::uint32_t i = 1; i <= count && c_.ok; ++i) {
      const std::uint32_t n = c_.U16();
      if (!c_.Has(n)) return false;
      std::string name(reinterpret_cast<const char*>(file_.data() + c_.pos), n);
      c_.pos += n;
      name = name.substr(0, 31);
      if (i == 1 || std::int32_t(i) > view_.LayerList.GetLastIndex()) view_.LayerList.SetLastIndex(std::int32_t(i));
      if (!name.empty()) view_.LayerList.SetName(std::int32_t(i), std::uint32_t(name.size()) - 1, name.c_str());
    }
    if (count > 0) view_.LayerList.SetLastIndex(std::int32_t(count));
    c_.U16();  // the current layer: a file opens on the first
    // The layer parameter blocks are read past.
    for (;;) {
      const std::uint32_t layer = c_.U16();
      if (layer == 0 || !c_.ok) break;
      c_.Skip(8 + 3 * 12 + 2 + 2 * kPageRecord + (version_ > 269 ? 8 : 0) + (version_ > 270 ? 4 : 0));
      for (int b = 0; b < 2 && c_.ok; ++b) c_.Skip(c_.U16());
    }
    Progress();
    return c_.ok && SeekEnd(std::max<std::uint32_t>(end, std::uint32_t(c_.pos)));
  }

  bool Colors() {
    if (!Peek(".CLR")) return true;
    Id(".CLR");
    for (std::uint32_t& color : view_.UserColors) color = c_.U32();
    return c_.ok;
  }

  bool Styles() {
    c_.Skip(10 * 2);
    const std::uint32_t n = c_.U16();
    const std::size_t record = (version_ > 268 ? 2 : 0) + kStyleName + 2 + 2 + 2 + kFrameArea + kStyleBlock + 4 + 2;
    if (!c_.ok || !c_.Has(std::size_t(n + 1) * record)) return false;
    c_.pos += std::size_t(n + 1) * record;
    Progress();
    return true;
  }

  bool Cells() {
    std::uint32_t layers = 1;
    if (version_ > 267) layers = c_.U32();
    if (!c_.ok || layers > kMaxLayers) return false;
    for (std::uint32_t l = 1; l <= layers; ++l)
      if (!CellBlock(std::int32_t(l))) return false;
    Progress();
    return true;
  }

  bool CellBlock(std::int32_t layer) {
    const std::uint32_t rows = c_.U16();
    if (!c_.ok) return false;
    if (rows == 0) return true;
    if (!c_.Has(std::size_t(rows) * (kRowEntry + kColumnBits))) return false;
    const std::size_t entries = c_.pos, bits = entries + std::size_t(rows) * kRowEntry;
    c_.pos = bits + std::size_t(rows) * kColumnBits;
    const std::uint32_t length = c_.U32();
    if (!c_.Has(length)) return false;
    const std::size_t data = c_.pos;
    c_.pos += length;
    c_.U32();
    if (!c_.ok) return false;
    cells_.layer = layer;
    for (std::uint32_t i = 0; i < rows; ++i) {
      TCursor e(file_.data() + entries + i * kRowEntry, kRowEntry);
      const std::uint32_t row = e.U16(), offset = e.U32();
      if (row > std::uint32_t(kLastRow) || offset > length) return false;
      TCursor d(file_.data() + data + offset, length - offset);
      const std::uint8_t* map = file_.data() + bits + i * kColumnBits;
      for (std::int32_t col = 0; col <= kLastCol; ++col)
        if (map[col / 8] & (0x80 >> (col % 8)))
          if (!Cell(d, std::int32_t(row), col)) return false;
    }
    cells_.layer = view_.ActualLayer;
    return true;
  }

  bool Cell(TCursor& d, std::int32_t row, std::int32_t col) {
    const std::uint32_t kind = d.U8();
    d.U16();  // style
    d.U8();
    const std::uint32_t attributes = d.U8();
    std::uint32_t format = gr_dta::kNoFormat;
    if (attributes & akFont) d.U16();
    if (attributes & akJustify) d.U16();
    if (attributes & akBorders) d.Skip(kBordersSize);
    if (attributes & akColors) d.Skip(kColorsSize);
    if (attributes & akPart4) d.Skip(kPartSize);
    if (attributes & akPart5) d.Skip(kPartSize);
    if (attributes & akFormat) format = d.U16();
    switch (kind) {
      case gr_dta::ctNumber: {
        double v = d.F64();
        if (format != gr_dta::kNoFormat && format >= kFirstDateFormat && format < kFirstTimeFormat)
          v += vdate::DateToJD(1600, 1, 1, 0);
        if (d.ok) cells_.Number(row, col, v, format);
        break;
      }
      case gr_dta::ctLogical: {
        const bool b = d.U8() != 0;
        if (d.ok) cells_.Logical(row, col, b);
        break;
      }
      case gr_dta::ctText: {
        const std::uint32_t n = d.U8();
        if (!d.Has(n)) return false;
        const std::string text(reinterpret_cast<const char*>(d.p + d.pos), n);
        d.pos += n;
        if (!text.empty()) cells_.Text(row, col, text.c_str());
        break;
      }
      // Formula cells: their results come when the formulas are compiled.
      case gr_dta::ctFormulaNumber:
      case gr_dta::ctArrayNumber: d.Skip(12); break;
      case gr_dta::ctFormulaLogical: d.Skip(5); break;
      case gr_dta::ctFormulaText: {
        d.Skip(4);
        d.Skip(d.U8());
        break;
      }
      case gr_dta::ctArrayError: d.Skip(8); break;
      default: break;
    }
    return d.ok;
  }

  dv_grid::CTableView& view_;
  TCells cells_;
  const TBytes& file_;
  TCursor c_;
  std::uint32_t version_ = 0;
};

}  // namespace

std::uint32_t ImportTBL(std::uint32_t nameHigh, const char* name, dv_grid::CTableView* view, std::uint32_t msgHigh,
                        char* msg) {
  SetMessage(msgHigh, msg, "");
  TBytes file;
  if (!ReadWholeFile(FileName(nameHigh, name), file)) return kFailed;
  TProgress progress(*view, std::uint32_t(file.size()));
  view->Expression.ClearExpression();
  CTBLReader reader(*view, file);
  return reader.Read() ? kDone : kFailed;
}

}  // namespace grid_io
