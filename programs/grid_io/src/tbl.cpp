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
// kFailed (the sections read before stay in the view). Styles become the
// table's styles (style 0 its standard style); cells keep their value,
// style and the format parts they hold of their own (font, justification,
// borders, pattern, paper and text colours, number format, italic); each
// layer's parameter block gives its cursor, selection, print area, grids,
// titles, column widths and row heights. What the table keeps nowhere is
// read past: the ten default justifications of the styles section (the
// table aligns a cell without its own justification by its kind), the
// current layer (a file opens on the first), two words of the older view
// settings and the 20-byte block before version 261, and a style's last
// double word.
//
// The attribute blocks are taken in the places the table keeps them: a
// border side is a flags word, a width word, a colour and a style word; the
// colours part is the pattern colour and the eight pattern bytes; the two
// parts of 4 bytes are the paper colour and the text colour. A style's
// 20-byte block holds these three colour parts in that order. The two
// 7-byte records of the older view settings (colour, style, shown) are the
// horizontal and vertical grid lines, and the byte with the three pairs
// before the page block the print area's flag and the area itself.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "common.h"
#include "dv_grid/bfstream.h"
#include "dv_grid/frames.h"
#include "dv_grid/sw_expr.h"
#include "dv_grid/texts.h"
#include "qk/cp1250.h"
#include "rtbase/case.h"
#include "views/vdata.h"
#include "views/vdate.h"
#include "views/vdlg.h"
#include "views/view.h"

namespace grid_io {

namespace {

constexpr std::uint32_t kMaxVersion = 272;
constexpr std::size_t kNameLine = 80, kTextLine = 255;
constexpr std::uint32_t kMaxLayers = 64;
constexpr std::size_t kFrameArea = 40, kPageText = 13, kHeaderText = 81;
constexpr std::size_t kStyleName = 33, kStyleBlock = 20;
constexpr std::size_t kRowEntry = 8, kColumnBits = 32;
constexpr std::uint32_t kLayerWidthMax = 256, kLayerHeightMax = 8192;
const vdata::TStr3_ kGraphId = {'.', 'G', 'R', 'A'};
const char* const kNoDataViews = "Vložená DataView nebudou načtena!"_cz;
// A cell's attribute bits: bits 0 to 6 name the parts that follow, as the
// table's own parts (gr_dta::pp...) are numbered; bit 7 is italic. A
// style's flags word has the same bits for the parts it imposes.
constexpr std::uint32_t kOwnParts = gr_dta::ppFont | gr_dta::ppJustify | gr_dta::ppBorders | gr_dta::ppPattern |
                                    gr_dta::ppPaper | gr_dta::ppTextColor | gr_dta::ppNumberFormat;
constexpr std::uint32_t kItalicBit = 0x80;
constexpr std::size_t kBorderSides = 4, kBorderColorSize = 6;
constexpr std::size_t kDefaultJustifies = 10;
// An area is six words; a word of all ones is a position of none.
constexpr std::size_t kAreaWords = 6;
constexpr std::uint32_t kUndefinedWord = 0xFFFF;
// The versions from which the fields come.
constexpr std::uint32_t kLayeredVersion = 267;       // above: layers, no sizes up front
constexpr std::uint32_t kStyleNumberVersion = 268;   // above: a style gives its number
constexpr std::uint32_t kTitlesVersion = 269;        // above: the title's first cell and counts
constexpr std::uint32_t kTitleSizeVersion = 270;     // above: the title's width and height

class CTBLReader {
 public:
  CTBLReader(dv_grid::CTableView& view, const TBytes& file) : view_(view), cells_(view), file_(file), c_(file.data(), file.size()) {}

  bool Read() {
    return Header() && (version_ > kLayeredVersion || (Sizes(view_.ColSize, kLayerWidthMax) && Sizes(view_.RowSize, kLayerHeightMax))) &&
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
    if (v > 261) view_.AutoMove = std::uint8_t(c_.U8());
    if (v > 259 && v < 268) c_.Skip(4);
    if (v < 261) c_.Skip(20);
    if (v > 262) view_.Units = c_.U16();
    if (v < 268) {
      Grid(c_, view_.HGrid);
      Grid(c_, view_.VGrid);
    }
    if (v > 258 && v < 268) {
      view_.PrintAreaSet = std::uint8_t(c_.U8());
      Area(c_, view_.PrintArea);
    }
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
    if (v > 263) {
      dv_grid::TCalculate calc;
      calc.iterate = std::uint8_t(c_.U8());
      calc.maxIterations = std::int32_t(c_.U16());
      calc.maxDeviation = c_.F64();
      if (c_.ok) view_.Calculate = calc;
    }
    if (v > 265) {
      const std::uint32_t options = c_.U16();
      std::string t = Line(kNameLine), f = Line(kNameLine);
      for (char& ch : t) ch = rtbase::CharUpper(ch);
      for (char& ch : f) ch = rtbase::CharUpper(ch);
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
    for (;;) {
      const std::uint32_t layer = c_.U16();
      if (layer == 0 || !c_.ok) break;
      if (!LayerBlock(layer)) return false;
    }
    // The shown layer's parameters become the view's own, which the
    // import keeps as that layer's.
    view_.SetLayerParams(view_.ActualLayer);
    Progress();
    return c_.ok && SeekEnd(std::max<std::uint32_t>(end, std::uint32_t(c_.pos)));
  }

  // One layer's parameter block: its state, then its column widths and
  // row heights. A layer the table cannot hold is read past whole (its
  // fixed part and both size blocks), so that the next block is found.
  bool LayerBlock(std::uint32_t layer) {
    sw_dlg::TLayerState st{};
    st.curCol = Word(c_);
    st.curRow = Word(c_);
    st.firstCol = Word(c_);
    st.firstRow = Word(c_);
    Area(c_, st.selection);
    st.block = std::uint8_t(c_.U8());
    Area(c_, st.second);
    st.printFlag = std::uint8_t(c_.U8());
    Area(c_, st.printArea);
    Grid(c_, st.hGrid);
    Grid(c_, st.vGrid);
    if (version_ > kTitlesVersion) {
      st.titleFirstCol = Word(c_);
      st.titleFirstRow = Word(c_);
      st.titleCols = Word(c_);
      st.titleRows = Word(c_);
    }
    if (version_ > kTitleSizeVersion) {
      st.titleWidth = Word(c_);
      st.titleHeight = Word(c_);
    }
    sw_dlg::CElemSize cols, rows;
    cols.Init(sw_dlg::kColumnCount, sw_dlg::kDefaultColumnWidth, 1);
    rows.Init(sw_dlg::kRowCount, sw_dlg::kDefaultRowHeight, 0);
    if (!SizeBlock(cols, kLayerWidthMax) || !SizeBlock(rows, kLayerHeightMax)) return false;
    if (layer > kMaxLayers) return true;
    // Titles that leave the sheet are none.
    if (std::int64_t(st.titleFirstCol) + st.titleCols > kLastCol + 1) st.titleFirstCol = st.titleCols = 0;
    if (std::int64_t(st.titleFirstRow) + st.titleRows > kLastRow + 1) st.titleFirstRow = st.titleRows = 0;
    view_.LayerParams.InitLayer(std::int32_t(layer));
    sw_dlg::TLayerInterval& l = view_.LayerParams.Layer(std::int32_t(layer));
    l.state = st;
    cols.Pack(l.cols, false);
    rows.Pack(l.rows, false);
    return true;
  }
  // A size block: its byte length, then (count, size) pairs within it.
  bool SizeBlock(sw_dlg::CElemSize& sizes, std::uint32_t limit) {
    const std::uint32_t bytes = c_.U16();
    if (!c_.Has(bytes)) return false;
    TCursor b(file_.data() + c_.pos, bytes);
    c_.pos += bytes;
    std::uint32_t index = 0;
    while (b.Has(4)) {
      const std::uint32_t count = b.U16(), size = b.U16();
      for (std::uint32_t i = 0; i < count && index < limit; ++i) sizes.SetSize(index++, std::uint16_t(size));
    }
    return true;
  }
  // A word of a position; the word of none is the table's undefined.
  static std::int32_t Word(TCursor& c) {
    const std::uint32_t w = c.U16();
    return w == kUndefinedWord ? sw_dlg::kAreaUndefined : std::int32_t(w);
  }
  static void Area(TCursor& c, sw_dlg::TTableArea& a) {
    std::int32_t* fields[kAreaWords] = {&a.firstCol, &a.firstRow, &a.lastCol, &a.lastRow, &a.colSpan, &a.rowSpan};
    for (std::int32_t* f : fields) *f = Word(c);
  }
  // A grid record: colour, style word and the shown byte.
  static void Grid(TCursor& c, sw_dlg::TGrid& g) {
    g.color = c.U32();
    g.second = c.U16();
    g.shown = std::uint8_t(c.U8());
  }

  bool Colors() {
    if (!Peek(".CLR")) return true;
    Id(".CLR");
    for (std::uint32_t& color : view_.UserColors) color = c_.U32();
    return c_.ok;
  }

  bool Styles() {
    c_.Skip(kDefaultJustifies * 2);
    const std::uint32_t n = c_.U16();
    const std::size_t record = (version_ > kStyleNumberVersion ? 2 : 0) + kStyleName + 2 + 2 + 2 + kFrameArea +
                               kStyleBlock + 4 + 2;
    if (!c_.ok || !c_.Has(std::size_t(n + 1) * record)) return false;
    sw_dta::CStyleList* list = cells_.table.styleList;
    for (std::uint32_t i = 0; i <= n; ++i) {
      const std::uint32_t number = version_ > kStyleNumberVersion ? c_.U16() : i;
      sw_dta::TStyle st = sw_dta::CDefaultStyle;
      Fixed(st.name, kStyleName);
      const std::uint32_t flags = c_.U16();
      st.mask = flags & kOwnParts;
      st.font = std::uint16_t(Font(c_.U16(), (flags & kItalicBit) != 0));
      st.justify = c_.U16();
      Borders(c_, st.borders);
      Colors(c_, st, gr_dta::ppPattern | gr_dta::ppPaper | gr_dta::ppTextColor);
      c_.U32();
      st.numberFormat = std::uint16_t(c_.U16());
      if (!c_.ok) return false;
      if (list) Style(*list, number, i == 0, st);
    }
    Progress();
    return true;
  }
  // Style 0 is the table's standard style (handle 0; its name stays where
  // the file gives none); the others are added under a handle of the
  // list's, the file's number kept for the cells. A name given twice
  // names the first style.
  void Style(sw_dta::CStyleList& list, std::uint32_t number, bool standard, sw_dta::TStyle st) {
    if (standard) {
      sw_dta::CStyleTreeElem* e = list.FindIndex(0);
      if (!e) return;
      if (st.name[0] == '\0') std::memcpy(st.name, e->style.name, sizeof st.name);
      if (list.fontList && e->style.font != st.font) {
        list.fontList->DecStyle(e->style.font);
        list.fontList->IncStyle(st.font);
      }
      e->style = st;
      list.current = st;
      styles_[number] = 0;
      return;
    }
    if (list.AppendStyle(st)) styles_[number] = std::uint16_t(list.currentHandle);
    else if (sw_dta::CStyleTreeElem* same = list.FindName(sw_dta::kStyleNameHigh, st.name))
      styles_[number] = std::uint16_t(same->handle);
  }
  // A DOS font number as a font of the table; italic as the file's bit.
  std::uint32_t Font(std::uint32_t number, bool italic) {
    gr_dta::CFontList* fonts = cells_.table.fontList;
    if (!fonts) return 0;
    const std::uint32_t handle = fonts->PackedDOSFont(number, false);
    return italic ? Italic(handle) : handle;
  }
  // The font with the italic style bit added.
  std::uint32_t Italic(std::uint32_t handle) {
    gr_dta::CFontList* fonts = cells_.table.fontList;
    char face[81];
    std::uint32_t size = 0, style = 0;
    if (!fonts || !fonts->GetNameEx(handle, face, size, style)) return handle;
    return fonts->PackedFont(face, size, style | gr_dta::fbItalic);
  }
  // Four border sides: flags and width words, colour and style word.
  static void Borders(TCursor& c, gr_dta::TBorder& b) {
    for (std::size_t i = 0; i < kBorderSides; ++i) {
      gr_dta::TItemBorder& side = b.side[i];
      side.flags = std::uint8_t(c.U16());
      side.width = std::int8_t(c.U16());
      side.color = c.U32();
      side.style = c.U16();
      side.third = 0;
    }
    static_assert(kBorderSides * (2 + 2 + kBorderColorSize) == kFrameArea);
  }
  // The colour parts named by parts, in their order: the pattern colour
  // with its eight bytes, the paper colour, the text colour. The records
  // are packed: their fields are set by value.
  template <class T>
  static void Colors(TCursor& c, T& record, std::uint32_t parts) {
    if (parts & gr_dta::ppPattern) {
      record.paper.patternColor = c.U32();
      for (std::size_t i = 0; i < sizeof record.paper.pattern; ++i) record.paper.pattern[i] = std::uint8_t(c.U8());
    }
    if (parts & gr_dta::ppPaper) record.paper.paperColor = c.U32();
    if (parts & gr_dta::ppTextColor) record.textColor = c.U32();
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
    const std::uint32_t number = d.U16();
    d.U8();
    const std::uint32_t attributes = d.U8();
    // The style's parts are the style's: the cell's bytes of them are read
    // past.
    TCellLook look;
    const auto known = styles_.find(number);
    look.style = known == styles_.end() ? 0 : known->second;
    sw_dta::CStyleList* list = cells_.table.styleList;
    const sw_dta::CStyleTreeElem* style = list ? list->FindIndex(look.style) : nullptr;
    const std::uint32_t imposed = style ? style->style.mask : 0;
    look.parts = std::uint8_t(attributes & kOwnParts & ~imposed);
    gr_dta::TItem& f = look.format;
    if (attributes & gr_dta::ppFont) f.font = std::uint16_t(Font(d.U16(), false));
    if (attributes & gr_dta::ppJustify) f.justify = d.U16();
    if (attributes & gr_dta::ppBorders) Borders(d, f.borders);
    Colors(d, f, attributes);
    std::uint32_t format = gr_dta::kNoFormat;
    if (attributes & gr_dta::ppNumberFormat) {
      f.numberFormat = std::uint16_t(d.U16());
      if (look.parts & gr_dta::ppNumberFormat) format = f.numberFormat;
    }
    // Italic: the cell's own font, else its style's, turned italic, unless
    // the style imposes its font.
    if ((attributes & kItalicBit) && !(imposed & gr_dta::ppFont)) {
      const std::uint32_t base = (look.parts & gr_dta::ppFont) ? f.font : style ? style->style.font : 0;
      f.font = std::uint16_t(Italic(base));
      look.parts |= gr_dta::ppFont;
    }
    if (format == gr_dta::kNoFormat && style && (imposed & gr_dta::ppNumberFormat)) format = style->style.numberFormat;
    if (!d.ok) return false;
    std::uint32_t justify = f.justify;
    sw_dta::SetDefaultJustify(kind, &justify);
    f.justify = justify;
    cells_.look = &look;
    const bool ok = Value(d, kind, row, col, format);
    cells_.look = nullptr;
    return ok;
  }

  // The cell's value by its kind, written with the look set.
  bool Value(TCursor& d, std::uint32_t kind, std::int32_t row, std::int32_t col, std::uint32_t format) {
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
      // Formula cells: their results come when the formulas are compiled;
      // their placeholders take the look.
      case gr_dta::ctFormulaNumber:
      case gr_dta::ctArrayNumber: d.Skip(12); return Placeholder(d, row, col);
      case gr_dta::ctFormulaLogical: d.Skip(5); return Placeholder(d, row, col);
      case gr_dta::ctFormulaText: {
        d.Skip(4);
        d.Skip(d.U8());
        return Placeholder(d, row, col);
      }
      case gr_dta::ctArrayError: d.Skip(8); return Placeholder(d, row, col);
      default: break;
    }
    return d.ok;
  }
  bool Placeholder(TCursor& d, std::int32_t row, std::int32_t col) {
    if (d.ok) cells_.Restyle(row, col);
    return d.ok;
  }

  dv_grid::CTableView& view_;
  TCells cells_;
  const TBytes& file_;
  TCursor c_;
  std::uint32_t version_ = 0;
  // The file's style numbers and the table's handles of those styles.
  std::map<std::uint32_t, std::uint16_t> styles_;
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
