// The sheet's settings: its look, the shown table and each table's row
// mode, column order and column settings, written into and read from a
// text settings scanner (".sht" files) or a registry key, which also keeps
// the expanded branches of the table tree. Both forms share the words, the
// value texts and the way a table's values are applied; they differ in
// where the values stand and in how the look is stored.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dv_leaf/fonttext.h"
#include "dv_leaf/friends.h"
#include "dv_leaf/settings.h"
#include "dv_leaf/sheet.h"
#include "rtbase/case.h"
#include "rtbase/convert.h"
#include "utilkit/regscan.h"
#include "utilkit/textscan.h"
#include "views/vscreen.h"
#include "views/vview.h"

namespace dv_leaf {

// The words below are the stored format itself: changing one makes settings already saved under
// the old word unreadable.
const char* const sskSheetMain = "sheet main";
const char* const sskSheetColors = "sheet colors";
// The table's name is appended to this, hence the blank at the end: a table named Orders has the
// section "sheet Orders".
const char* const sskSheetTable = "sheet ";
const char* const sskSheetTree = "sheet tree";
// Used for two things: the font's description among the main values and in the colour section the
// text colour.
const char* const sikFont = "font";
const char* const sikCellEffect = "cell effect";
const char* const sikCellOptions = "cell options";
const char* const sikVerticalLines = "vertical lines";
const char* const sikHorizontalLines = "horizontal lines";
const char* const sikWordWrap = "word wrap";
const char* const sikTableName = "table name";
const char* const sikTableMask = "table mask";
const char* const sikLine = "line";
const char* const sikPaper = "paper";
const char* const sikTopShadow = "top shadow";
const char* const sikBottomShadow = "bottom shadow";
const char* const sikRow = "row";
const char* const sikColumnOrder = "column order";
const char* const sikSheetColumns = "columns";
const char* const sikOptimal = "optimal";
const char* const sikMaximal = "maximal";
const char* const sikUser = "user";
const char* const sikDefault = "default";

namespace {

// How much of a value is read.
constexpr std::size_t kNameChars = kNameHigh;    // table name and mask
constexpr std::size_t kValueChars = 255;         // a row or a column value
constexpr std::size_t kOrderChars = 4095;        // the column order
constexpr DWORD kScannerValueHigh = 256;         // the longest value a text scanner keeps
constexpr DWORD kRegistryTextBytes = 16384;      // the longest registry text read
// drawFlags bits kept by "cell options".
constexpr DWORD kCellOptionBits = dfRowLines | dfColumnLines | dfWordWrap;
// The alignment bits a word sets.
constexpr DWORD kJustifyBits = vgr::tjLeft | vgr::tjCenter | vgr::tjRight;
// Items splits at blanks as well as commas, so the gap may be changed without harming the reading.
constexpr const char* kItemGap = ", ";
constexpr const char* kTrue = "TRUE";
constexpr const char* kFalse = "FALSE";
constexpr const char* kFlat = "flat";
constexpr const char* kRaised = "raised";
constexpr const char* kSunken = "sunken";
constexpr const char* kLeft = "left";
constexpr const char* kCenter = "center";
constexpr const char* kRight = "right";
// ApplyColumn finds a column's font description between two of these.
constexpr char kFontQuote = '\'';

// The values hold blue in the highest of the three bytes: "lblue" is 0xFF0000 and "lred" is
// 0x0000FF.
struct TColourWord {
  const char* word;
  DWORD value;
};
// Colour words, in the order they are compared.
const TColourWord kColourWords[] = {
    {"black", 0x000000},   {"blue", 0x7F0000},    {"green", 0x007F00},  {"cyan", 0x7F7F00},
    {"red", 0x00007F},     {"magenta", 0x7F007F}, {"yellow", 0x007F7F}, {"lgray", 0xBFBFBF},
    {"dgray", 0x7F7F7F},   {"lblue", 0xFF0000},   {"lgreen", 0x00FF00}, {"lcyan", 0xFFFF00},
    {"lred", 0x0000FF},    {"lmagenta", 0xFF00FF}, {"lyellow", 0x00FFFF}, {"white", 0xFFFFFF},
    {"default", kDefaultColour},
};

std::string Lower(std::string s) {
  for (char& c : s) c = rtbase::CharLower(c);
  return s;
}
std::string Upper(std::string s) {
  for (char& c : s) c = rtbase::CharUpper(c);
  return s;
}
// The scanners and the conversion calls take a text as a length and a pointer; this gives the
// length without the closing zero.
DWORD High(const std::string& s) { return DWORD(s.size()); }
std::string Cut(std::string s, std::size_t chars) {
  if (s.size() > chars) s.resize(chars);
  return s;
}

// The items of a value, separated by runs of blanks and commas.
std::vector<std::string> Items(const std::string& value) {
  // "user, 120" gives "user" and "120". Runs of separators never make an empty item, so an item
  // left out shifts the later ones forward instead of leaving a gap.
  std::vector<std::string> items;
  std::string item;
  for (char c : value) {
    if (c == ' ' || c == ',') {
      if (!item.empty()) items.push_back(std::move(item));
      // The moved-from string is cleared explicitly, since a move leaves its content unspecified.
      item.clear();
    } else {
      item += c;
    }
  }
  // The last item has no separator after it and is added here.
  if (!item.empty()) items.push_back(std::move(item));
  return items;
}

// The number is read as decimal; callers must look at ok before they rely on it.
std::int32_t SignedOf(const std::string& text, bool& ok) {
  return std::int32_t(rtbase::StrToInt(High(text), text.c_str(), 10, ok));
}

// A colour without a word is written as a decimal number: 0x123456 becomes "1193046", which
// ColourOf reads back.
std::string ColourWord(DWORD colour) {
  for (const TColourWord& w : kColourWords)
    if (w.value == colour) return w.word;
  return std::to_string(colour);
}
// Words are tried before numbers, in any letter case. Text that is neither gives kDefaultColour,
// not an error.
DWORD ColourOf(const std::string& text) {
  const std::string word = Lower(text);
  for (const TColourWord& w : kColourWords)
    if (word == w.word) return w.value;
  bool ok = false;
  const DWORD v = rtbase::StrToCard(High(word), word.c_str(), 10, ok);
  return ok ? v : kDefaultColour;
}

// Right is tested before centre, and left is the answer when neither bit is set.
std::string JustifyWord(DWORD justify) {
  return (justify & vgr::tjRight) != 0 ? kRight : (justify & vgr::tjCenter) != 0 ? kCenter : kLeft;
}
// The three alignment bits are cleared together before one is set, so that two never stay on; the
// remaining bits of justify are kept. An unknown word means left.
DWORD JustifyOf(DWORD justify, const std::string& word) {
  const DWORD bit = word == kRight ? vgr::tjRight : word == kCenter ? vgr::tjCenter : vgr::tjLeft;
  return (justify & ~kJustifyBits) | bit;
}

std::string EffectWord(DWORD effect) { return effect == ceRaised ? kRaised : effect == ceSunken ? kSunken : kFlat; }
// The word must match exactly, letter case included; anything else means flat.
DWORD EffectOf(const std::string& word) { return word == kRaised ? ceRaised : word == kSunken ? ceSunken : ceFlat; }

std::string FontText(vgr::HFONT font) {
  char text[kFontTextHigh + 1] = {};
  FontToText(font, kFontTextHigh, text);
  return text;
}

// A user depth of 18 gives "user, 18". The other modes give an empty text, and WriteTables does
// not store them.
std::string RowValue(const CTableListElem* t) {
  if (t->rowMode == rmOptimal) return sikOptimal;
  if (t->rowMode == rmUser) return std::string(sikUser) + kItemGap + std::to_string(t->rowDepth);
  return {};
}

// The handles in list order, or "" when they are 1, 2, 3, ...
std::string OrderValue(const CTableListElem* t) {
  std::string order;
  bool natural = true;
  DWORD n = 0;
  for (CColumnListElem* c : Elems<CColumnListElem>(t->columns)) {
    // The counter runs beside the handles: 1,2,3 stays natural, while 1,3,2 fails at the second
    // column. After that the && no longer advances n, which does no harm because natural cannot
    // become true again.
    natural = natural && c->handle == ++n;
    if (!order.empty()) order += ',';
    order += std::to_string(c->handle);
  }
  return natural ? std::string() : order;
}

// A user width adds a second item, the number, so the items behind it stand one place later;
// ApplyColumn allows for this by taking the number together with the word.
std::string WidthWord(const CColumnListElem* c) {
  switch (c->widthMode) {
    case wmOptimal: return sikOptimal;
    case wmMaximal: return sikMaximal;
    case wmUser: return std::string(sikUser) + kItemGap + std::to_string(c->userWidth);
    default: return sikDefault;
  }
}

// The order of the items is the format, and ApplyColumn reads them by place. A shown column with
// user width 120 starts "TRUE, user, 120, left, center, red, " and ends with its font. The font
// stands last, so a value cut at the limit loses the font's end and none of the short items before
// it.
std::string ColumnValue(const CColumnListElem* c) {
  // The stored word says whether the column is shown, the opposite of Hidden().
  std::string v = c->Hidden() ? kFalse : kTrue;
  v += kItemGap + WidthWord(c);
  v += kItemGap + JustifyWord(c->textJustify);
  v += kItemGap + JustifyWord(c->iconJustify);
  v += kItemGap + ColourWord(c->colour);
  v += kItemGap + FontText(c->font);
  return Cut(v, kValueChars);
}

// The five colours of a sheet's context in the order they are stored:
// text, line, paper, top shadow, bottom shadow.
struct TSheetColours {
  // One index ties together this array, kColourKeys and the cases of SetColour; a change in the
  // order must be made in all three.
  DWORD value[5];
};
const char* const kColourKeys[5] = {sikFont, sikLine, sikPaper, sikTopShadow, sikBottomShadow};
// For a new sheet the line colour is the context's top shadow, not its InkColor. A sheet whose
// InkColor equals that shadow therefore counts as unchanged and gets no "line" entry.
TSheetColours ColoursOf(const vgr::TGContext* gc, bool fresh) {
  return {{gc->TextColor, fresh ? gc->TShadow : gc->InkColor, gc->PaperColor, gc->TShadow, gc->BShadow}};
}
void SetColour(vgr::TGContext* gc, int index, DWORD colour) {
  switch (index) {
    case 0: gc->TextColor = colour; break;
    case 1: gc->InkColor = colour; break;
    case 2: gc->PaperColor = colour; break;
    case 3: gc->TShadow = colour; break;
    default: gc->BShadow = colour; break;
  }
}
// The colours of a new sheet.
TSheetColours FreshColours() { return ColoursOf(vcore::GCArray(view::gckText), true); }

// The id in hexadecimal, without leading zeros: 255 becomes "FF". Writing and reading must both
// use this name to meet in the same value.
std::string TreeValueName(DWORD id) {
  char name[16];
  std::snprintf(name, sizeof name, "%X", unsigned(id));
  return name;
}

// Where the values of a table stand, for writing and for reading.
class CTableSink {
 public:
  virtual ~CTableSink() = default;
  // Each call names its table, so a sink may change its current section freely between calls.
  virtual void Row(const std::string& table, const std::string& value) = 0;
  virtual void Order(const std::string& table, const std::string& value) = 0;
  virtual void Column(const std::string& table, const char* title, const std::string& value) = 0;
};
// Table comes first; Row, Order and Column then refer to the table it named. They answer false
// when the value is missing.
class CTableSource {
 public:
  virtual ~CTableSource() = default;
  // Makes the table's values current; false when it has none.
  virtual bool Table(const std::string& table) = 0;
  virtual bool Row(std::string& value) = 0;
  virtual bool Order(std::string& value) = 0;
  virtual bool Column(const char* title, std::string& value) = 0;
  // The file stops at the first empty item of the order; the registry
  // passes over runs of commas.
  virtual bool OrderStopsAtEmpty() const = 0;
};

// The same name serves as a section of the file and as a subkey of the registry.
std::string SectionOf(const CTableListElem* t) { return std::string(sskSheetTable) + t->item.name; }

// --- The settings file ------------------------------------------------------------------------------

// Selects a section of the scanner, making it when it is not there.
void UseSection(vscan::CTextScanner& s, const std::string& name) {
  // A failed SetSection is taken to mean that the section is not there yet.
  if (!s.SetSection(High(name), name.c_str())) s.CreateSection(High(name), name.c_str());
}
// When the key is missing, value keeps its old content, so callers use it after a true answer or
// clear it themselves.
bool FileText(vscan::CTextScanner& s, const char* key, std::size_t chars, std::string& value) {
  char text[kScannerValueHigh + 1] = {};
  if (!s.GetKeyStr(DWORD(std::strlen(key)), key, kScannerValueHigh, text)) return false;
  value = Cut(text, chars);
  return true;
}
void PutFileText(vscan::CTextScanner& s, const char* key, const std::string& value) {
  s.SetKeyStr(DWORD(std::strlen(key)), key, High(value), value.c_str());
}

// The scanner's current section is the state shared by the reading calls: Table selects it, and
// Row, Order and Column read from it. No other section may be selected in between.
class CFileTables : public CTableSink, public CTableSource {
 public:
  explicit CFileTables(vscan::CTextScanner& s) : s_(s) {}
  void Row(const std::string& table, const std::string& value) override { Put(table, sikRow, value); }
  void Order(const std::string& table, const std::string& value) override { Put(table, sikColumnOrder, value); }
  void Column(const std::string& table, const char* title, const std::string& value) override {
    Put(table, title, value);
  }
  bool Table(const std::string& table) override { return s_.SetSection(High(table), table.c_str()); }
  bool Row(std::string& value) override { return FileText(s_, sikRow, kValueChars, value); }
  bool Order(std::string& value) override { return FileText(s_, sikColumnOrder, kOrderChars, value); }
  bool Column(const char* title, std::string& value) override { return FileText(s_, title, kValueChars, value); }
  bool OrderStopsAtEmpty() const override { return true; }

 private:
  void Put(const std::string& table, const char* key, const std::string& value) {
    // Writing selects the section anew for each value, so it does not depend on the call before.
    UseSection(s_, table);
    PutFileText(s_, key, value);
  }
  // Held by reference: the scanner has to outlive this object, as it does in WriteSettings and
  // ReadSettings.
  vscan::CTextScanner& s_;
};

// --- The registry --------------------------------------------------------------------------------------

// A REG_SZ value within the bytes read, cut to chars; false when missing,
// too long to read or of another type.
bool RegText(vscan::CRegScannerA& r, const char* name, std::size_t chars, std::string& value) {
  // One byte more than is asked for, zeroed, so the text ends even if the value fills the whole
  // buffer.
  std::vector<char> data(kRegistryTextBytes + 1, '\0');
  // Size goes in as the room available and is used afterwards as the number of bytes read.
  DWORD size = kRegistryTextBytes, type = 0;
  if (!r.GetKeyData(DWORD(std::strlen(name)), name, data.data(), size, type) || type != w32::REG_SZ) return false;
  // Stored text need not end with a zero, so its length is limited by the bytes read as well as by
  // the first zero.
  value = Cut(std::string(data.data(), strnlen(data.data(), std::min<DWORD>(size, kRegistryTextBytes))), chars);
  return true;
}
void PutRegText(vscan::CRegScannerA& r, const char* name, const std::string& value) {
  r.SetKeyStr(DWORD(std::strlen(name)), name, High(value), value.c_str());
}
// Reading passes false for create, so that looking for settings does not leave empty subkeys
// behind.
bool UseSubkey(vscan::CRegScannerA& r, const std::string& name, bool create) {
  return create ? r.CreateSection(High(name), name.c_str()) : r.SetSection(High(name), name.c_str());
}
// For the table Orders this is "sheet Orders\columns". With their own subkey, columns titled "row"
// or "column order" cannot collide with the table's own values of those names.
std::string ColumnsSubkey(const std::string& table) { return table + "\\" + sikSheetColumns; }

class CRegistryTables : public CTableSink, public CTableSource {
 public:
  explicit CRegistryTables(vscan::CRegScannerA& r) : r_(r) {}
  void Row(const std::string& table, const std::string& value) override { Put(table, sikRow, value); }
  void Order(const std::string& table, const std::string& value) override { Put(table, sikColumnOrder, value); }
  void Column(const std::string& table, const char* title, const std::string& value) override {
    Put(ColumnsSubkey(table), title, value);
  }
  bool Table(const std::string& table) override {
    // The name is kept because Column selects the columns subkey; Row and Order have to find their
    // way back to the table's own key.
    table_ = table;
    return UseSubkey(r_, table, false);
  }
  // Selects the table's subkey again before reading, whatever was read before.
  bool Row(std::string& value) override { return UseSubkey(r_, table_, false) && RegText(r_, sikRow, kValueChars, value); }
  bool Order(std::string& value) override {
    return UseSubkey(r_, table_, false) && RegText(r_, sikColumnOrder, kOrderChars, value);
  }
  bool Column(const char* title, std::string& value) override {
    return UseSubkey(r_, ColumnsSubkey(table_), false) && RegText(r_, title, kValueChars, value);
  }
  bool OrderStopsAtEmpty() const override { return false; }

 private:
  void Put(const std::string& subkey, const char* name, const std::string& value) {
    // When the subkey cannot be made, the value is passed over and the writing goes on with the
    // next.
    if (UseSubkey(r_, subkey, true)) PutRegText(r_, name, value);
  }
  vscan::CRegScannerA& r_;
  std::string table_;
};

}  // namespace

// The settings code's access to the sheet.
class CSheetSettings {
 public:
  // The descriptions are compared, not the handles: two handles of equally described fonts count
  // as the same font.
  static bool FontIsDefault(CSheetDataView& s) {
    return FontText(s.gc->Font) == FontText(vcore::GCArray(kSheetFontContext)->Font);
  }
  // The description is taken by value because TextToFont is given a writable buffer.
  static void SetSheetFont(CSheetDataView& s, std::string description) {
    s.TakeFont(TextToFont(High(description), description.data()), true);
  }
  static void SetMask(CSheetDataView& s, const std::string& mask) {
    // Cut before the copy, which with its closing zero then takes at most kTableMaskHigh + 1
    // bytes.
    const std::string m = Cut(mask, kTableMaskHigh);
    std::memcpy(s.tableMask, m.c_str(), m.size() + 1);
  }
  // An empty mask or one beginning with '*' is not stored; when settings are read, a missing mask
  // becomes kAllTables.
  static bool MaskWritten(const CSheetDataView& s) { return s.tableMask[0] != '\0' && s.tableMask[0] != '*'; }

  // The values of every table: row mode, order and the columns the data
  // source still describes.
  static void WriteTables(CSheetDataView& s, CTableSink& sink) {
    for (CTableListElem* t : Elems<CTableListElem>(s.tables)) {
      const std::string table = SectionOf(t);
      // The other row modes have no stored form, so no row value is written for them.
      if (t->rowMode == rmOptimal || t->rowMode == rmUser) sink.Row(table, RowValue(t));
      const std::string order = OrderValue(t);
      // The natural order comes back as an empty text and is left out.
      if (!order.empty()) sink.Order(table, order);
      for (CColumnListElem* c : Elems<CColumnListElem>(t->columns)) {
        // Columns are stored under their titles, and ReadTables looks for them by title too, so
        // renaming a column separates it from its stored value.
        if (Described(s, t, c)) sink.Column(table, c->title, ColumnValue(c));
      }
    }
  }

  // Applies every table's values; answers the table the name shows (the
  // last of that name; none for the empty name).
  static CTableListElem* ReadTables(CSheetDataView& s, CTableSource& source, const std::string& shownName) {
    CTableListElem* show = nullptr;
    for (CTableListElem* t : Elems<CTableListElem>(s.tables)) {
      // Compared before the table's values are looked for, so a table without stored settings can
      // still be the one to show.
      if (!shownName.empty() && shownName == t->item.name) show = t;
      if (!source.Table(SectionOf(t))) continue;
      std::string value;
      if (source.Row(value)) ApplyRow(t, value);
      // The order and the column values apply to existing list elements, so the columns have to be
      // created before either is read.
      if (t->columns.IsEmpty()) s.CreateTableColumnsList(t->handle);
      if (source.Order(value)) ApplyOrder(t, value, source.OrderStopsAtEmpty());
      // The values are found by title, so it does not matter that the list has just been
      // reordered.
      for (CColumnListElem* c : Elems<CColumnListElem>(t->columns)) {
        if (source.Column(c->title, value)) ApplyColumn(s, c, value);
      }
      // Modes, widths and fonts may have changed, so the old measurements no longer hold.
      // ShowNamedTable measures the table it shows and clears the mark there.
      t->state |= tsMeasureAgain;
    }
    return show;
  }

  // Shows the table the settings named, measured again.
  static void ShowNamedTable(CSheetDataView& s, CTableListElem* t) {
    // Without a named table, or when it cannot be shown, the sheet keeps what it had.
    if (t == nullptr || !s.ShowTable(t->handle) || s.currentTable == nullptr) return;
    CTableListElem* shown = s.currentTable;
    // The order counts: the widths are measured first, then fitted to the view, and the total they
    // give sets the logical width below.
    shown->CalcColumnsWidth(&s);
    shown->state &= ~tsMeasureAgain;
    if ((shown->flags & tfFitToWidth) != 0) shown->FitToWidth(s.Rect.w);
    const DWORD rows = s.DS_ReadRowsCount(s.currentHandle);
    // The count is unsigned and the logical size signed; a count above INT32_MAX is limited so
    // that it does not turn negative.
    s.SetLogDimension(shown->totalWidth / kLogUnit, std::int32_t(std::min<DWORD>(rows, INT32_MAX)));
    // The selected row may lie beyond the table's rows. With 10 rows, a selRow of 25 becomes 10;
    // with none it becomes 0, no row.
    s.selRow = std::min(s.selRow, rows);
    s.RepaintParts(CSheetDataView::rpSheet | CSheetDataView::rpTitle | CSheetDataView::rpHeader |
                   CSheetDataView::rpNumbers | CSheetDataView::rpStatus);
  }

  // The tree items that have children, depth first.
  static std::vector<const vcont::CTreeViewerTreeElem*> Branches(CSheetDataView& s) {
    // Without a table tree the list is empty, so RegistryWriteSettings needs no test of its own.
    std::vector<const vcont::CTreeViewerTreeElem*> branches;
    if (s.tableTree == nullptr) return branches;
    for (const vcont::CTreeViewerTreeElem* i : s.tableTree->ItemsInOrder())
      if (!i->Children().empty()) branches.push_back(i);
    return branches;
  }

 private:
  // Asks the source for the column and uses just the yes or no; the locals exist to receive the
  // answers and are dropped.
  static bool Described(CSheetDataView& s, CTableListElem* t, CColumnListElem* c) {
    char title[kNameHigh + 1] = {};
    DWORD widthMode = 0, contentFlags = 0, textJustify = 0, iconJustify = 0, maxChars = 0, colour = 0;
    std::int32_t width = 0, userWidth = 0;
    vcom::TPoint iconSize;
    vgr::HFONT font = nullptr;
    return s.DS_GetColumnInfo(c->handle, t->handle, kNameHigh, title, widthMode, contentFlags, width, userWidth,
                              textJustify, iconJustify, maxChars, iconSize, font, colour);
  }

  // An empty value or an unknown first word leaves the row mode alone.
  static void ApplyRow(CTableListElem* t, const std::string& value) {
    const std::vector<std::string> items = Items(value);
    if (items.empty()) return;
    if (items[0] == sikOptimal) {
      t->rowMode = rmOptimal;
    } else if (items[0] == sikUser) {
      bool ok = false;
      t->rowDepth = SignedOf(items.size() > 1 ? items[1] : std::string(), ok);
      // The mode changes only when the depth could be read; "user" without a number keeps the old
      // mode.
      if (ok) t->rowMode = rmUser;
    }
  }

  // The named columns move behind the others, in the order named.
  static void ApplyOrder(CTableListElem* t, const std::string& value, bool stopAtEmpty) {
    // Columns 1,2,3,4 with the value "3,1" become 2,4,3,1: 3 and 1 are taken out as they are named
    // and appended at the end. A value that names every column gives exactly its own order.
    std::vector<CColumnListElem*> moved;
    std::size_t from = 0;
    // From may equal the size, which gives one last empty item; after that item it is size + 1 and
    // the loop ends.
    while (from <= value.size()) {
      std::size_t to = value.find(',', from);
      if (to == std::string::npos) to = value.size();
      std::string item = value.substr(from, to - from);
      from = to + 1;
      const std::size_t b = item.find_first_not_of(" \t");
      // Blanks and tabs around the number are trimmed, and an item made of nothing else counts as
      // empty.
      item = b == std::string::npos ? std::string() : item.substr(b, item.find_last_not_of(" \t") - b + 1);
      if (item.empty()) {
        // With "3,,1" a source that stops here moves column 3 alone; one that does not goes on and
        // moves column 1 as well.
        if (stopAtEmpty) break;
        continue;
      }
      bool ok = false;
      const DWORD handle = rtbase::StrToCard(High(item), item.c_str(), 10, ok);
      CColumnListElem* c = nullptr;
      // A handle that is unreadable or unknown to this table is passed over, so a column that has
      // gone does not spoil the rest of the order.
      if (!ok || !t->FindColumnHandle(handle, c)) continue;
      t->columns.Locate(c);
      t->columns.Remove();
      moved.push_back(c);
    }
    // Appended after the whole value is read, which keeps the moved columns in the order named and
    // behind those not named.
    for (CColumnListElem* c : moved) t->columns.Append(c);
    DWORD n = 0;
    // Positions count from 1 along the list and have to be renewed after any move.
    for (CColumnListElem* c : Elems<CColumnListElem>(t->columns)) c->position = ++n;
  }

  // Takes the items in the order ColumnValue writes them. A value that ends early leaves the
  // remaining settings of the column as they are.
  static void ApplyColumn(CSheetDataView& s, CColumnListElem* c, const std::string& value) {
    const std::vector<std::string> items = Items(value);
    std::size_t i = 0;
    auto next = [&](std::string& item) {
      if (i >= items.size()) return false;
      item = items[i++];
      return true;
    };
    std::string item;
    if (!next(item)) return;
    const std::string shown = Upper(item);
    // A word that is neither TRUE nor FALSE leaves the column's visibility unchanged, and reading
    // goes on.
    if (shown == kFalse) c->stateFlags |= csHidden;
    else if (shown == kTrue) c->stateFlags &= ~csHidden;
    if (!next(item)) return;
    const std::string mode = Lower(item);
    if (mode == sikOptimal) {
      c->widthMode = wmOptimal;
    } else if (mode == sikMaximal) {
      c->widthMode = wmMaximal;
    } else if (mode == sikDefault) {
      c->widthMode = wmStandard;
    } else if (mode == sikUser) {
      std::string width;
      // The item after "user" is used up whether or not it is a number, so that the alignment
      // words behind it are read from their right places. An unreadable width falls back to the
      // standard mode.
      next(width);
      bool ok = false;
      c->userWidth = SignedOf(width, ok);
      c->widthMode = ok ? wmUser : wmStandard;
    }
    if (!next(item)) return;
    c->textJustify = JustifyOf(c->textJustify, Lower(item));
    if (!next(item)) return;
    c->iconJustify = JustifyOf(c->iconJustify, Lower(item));
    if (!next(item)) return;
    c->colour = ColourOf(item);
    if (!next(item)) return;
    // The word "default" takes the column's own font away.
    if (Lower(item) == sikDefault) {
      c->font = nullptr;
      return;
    }
    // The description is cut from the whole value, not from the items: it may contain blanks and
    // commas, and Items would have split it there.
    const std::size_t open = value.find(kFontQuote);
    const std::size_t close = open == std::string::npos ? open : value.find(kFontQuote, open + 1);
    // An opening quote that was not found also leaves close at npos, so this one test covers both
    // quotes. The column then keeps its font, as it does when the value was cut inside the
    // description.
    if (close == std::string::npos) return;
    std::string description = value.substr(open + 1, close - open - 1);
    vgr::HFONT font = TextToFont(High(description), description.data());
    // The sheet keeps a list of the fonts made here, while the column holds just the handle.
    if (font != nullptr) s.columnFonts_.push_back(font);
    c->font = font;
  }
};

// --- Settings file -------------------------------------------------------------------------------------------

bool CSheetDataView::WriteSettings(vscan::CTextScanner& scanner, DWORD errHigh, char* err) {
  (void)errHigh;
  // Err is cleared and not used further; this method answers true in every case.
  if (err != nullptr) err[0] = '\0';
  const DWORD mainHigh = DWORD(std::strlen(sskSheetMain));
  // The section is deleted before it is filled because some keys are left out, such as the default
  // font. An old key would otherwise survive and be read as current.
  scanner.DeleteSection(mainHigh, sskSheetMain);
  scanner.CreateSection(mainHigh, sskSheetMain);
  if (!CSheetSettings::FontIsDefault(*this)) PutFileText(scanner, sikFont, FontText(gc->Font));
  PutFileText(scanner, sikCellEffect, EffectWord(cellEffect));
  // The key "vertical lines" stands for dfRowLines and "horizontal lines" for dfColumnLines.
  // ReadSettings uses the same pairs, so a change on one side alone would exchange the two in
  // stored files.
  scanner.SetKeyBool(DWORD(std::strlen(sikVerticalLines)), sikVerticalLines, (drawFlags & dfRowLines) != 0);
  scanner.SetKeyBool(DWORD(std::strlen(sikHorizontalLines)), sikHorizontalLines, (drawFlags & dfColumnLines) != 0);
  scanner.SetKeyBool(DWORD(std::strlen(sikWordWrap)), sikWordWrap, (drawFlags & dfWordWrap) != 0);
  if (currentTable != nullptr) PutFileText(scanner, sikTableName, currentTable->item.name);
  if (CSheetSettings::MaskWritten(*this)) PutFileText(scanner, sikTableMask, tableMask);

  const DWORD coloursHigh = DWORD(std::strlen(sskSheetColors));
  // Deleted for the same reason, but made again only when a colour differs from a new sheet's;
  // with no difference the file has no colour section.
  scanner.DeleteSection(coloursHigh, sskSheetColors);
  const TSheetColours fresh = FreshColours(), now = ColoursOf(gc, false);
  for (int i = 0; i < 5; ++i) {
    if (now.value[i] == fresh.value[i]) continue;
    UseSection(scanner, sskSheetColors);
    PutFileText(scanner, kColourKeys[i], ColourWord(now.value[i]));
  }

  CFileTables tablesSink(scanner);
  CSheetSettings::WriteTables(*this, tablesSink);
  return true;
}

bool CSheetDataView::ReadSettings(vscan::CTextScanner& scanner, DWORD errHigh, char* err) {
  (void)errHigh;
  if (err != nullptr) err[0] = '\0';
  std::string shownName, value;
  // Without the main section the look and the mask stay as they are, and the empty shownName means
  // that no table is switched to.
  if (scanner.SetSection(DWORD(std::strlen(sskSheetMain)), sskSheetMain)) {
    if (FileText(scanner, sikFont, kFontTextHigh, value)) CSheetSettings::SetSheetFont(*this, value);
    if (FileText(scanner, sikCellEffect, kValueChars, value)) cellEffect = EffectOf(value);
    const std::pair<const char*, DWORD> flags[] = {
        {sikVerticalLines, dfRowLines}, {sikHorizontalLines, dfColumnLines}, {sikWordWrap, dfWordWrap}};
    for (const auto& [key, bit] : flags) {
      bool on = false;
      // A missing key leaves its bit alone, unlike a stored false, which clears it.
      if (scanner.GetKeyBool(DWORD(std::strlen(key)), key, on)) drawFlags = on ? drawFlags | bit : drawFlags & ~bit;
    }
    if (!FileText(scanner, sikTableName, kNameChars, shownName)) shownName.clear();
    // Here a missing mask does have a meaning: WriteSettings leaves it out when it restricts
    // nothing, so all tables are set.
    CSheetSettings::SetMask(*this, FileText(scanner, sikTableMask, kNameChars, value) ? value : kAllTables);
  }
  if (scanner.SetSection(DWORD(std::strlen(sskSheetColors)), sskSheetColors)) {
    for (int i = 0; i < 5; ++i)
      if (FileText(scanner, kColourKeys[i], kValueChars, value)) SetColour(gc, i, ColourOf(value));
  }
  CFileTables tablesSource(scanner);
  // The inner call runs first: every table's values have to be applied before the named one is
  // shown and measured.
  CSheetSettings::ShowNamedTable(*this, CSheetSettings::ReadTables(*this, tablesSource, shownName));
  return true;
}

// --- Registry ------------------------------------------------------------------------------------------------

bool CSheetDataView::RegistryWriteSettings(DWORD machineHigh, const char* machine, DWORD keyHigh, const char* key,
                                           w32::HKEY root, bool clear) {
  // Remote registries are not reached: only this machine's.
  if (machine != nullptr && strnlen(machine, std::size_t(machineHigh) + 1) != 0) return false;
  vscan::CRegScannerA r;
  if (!r.Create(0, "", keyHigh, key, root)) {
    // Done is called on the failing path as well as at the end.
    r.Done();
    return false;
  }
  // Without clear, values that are left out below keep whatever an earlier writing stored.
  if (clear) r.ClearSection(0, "");
  // These values belong to the key itself, so they are written before UseSubkey selects the first
  // subkey.
  if (!CSheetSettings::FontIsDefault(*this)) PutRegText(r, sikFont, FontText(gc->Font));
  // The registry keeps the effect and the colours as numbers where the file has words, so the two
  // forms cannot be exchanged value by value.
  r.SetKeyCard(DWORD(std::strlen(sikCellEffect)), sikCellEffect, cellEffect);
  // The three line and wrap switches share one number; the mask keeps the other drawFlags bits out
  // of the registry.
  r.SetKeyCard(DWORD(std::strlen(sikCellOptions)), sikCellOptions, drawFlags & kCellOptionBits);
  if (currentTable != nullptr && currentTable->item.name[0] != '\0')
    PutRegText(r, sikTableName, currentTable->item.name);
  if (CSheetSettings::MaskWritten(*this)) PutRegText(r, sikTableMask, tableMask);

  const TSheetColours fresh = FreshColours(), now = ColoursOf(gc, false);
  for (int i = 0; i < 5; ++i) {
    // The subkey is created by the first colour that differs, so a sheet in its original colours
    // gets none.
    if (now.value[i] != fresh.value[i] && UseSubkey(r, sskSheetColors, true))
      r.SetKeyCard(DWORD(std::strlen(kColourKeys[i])), kColourKeys[i], now.value[i]);
  }
  for (const vcont::CTreeViewerTreeElem* item : CSheetSettings::Branches(*this)) {
    if (!UseSubkey(r, sskSheetTree, true)) break;
    const std::string name = TreeValueName(item->Id);
    // Collapsed branches are stored too, as 0, so that reading can close a branch that is open at
    // that moment.
    r.SetKeyCard(High(name), name.c_str(), item->Expanded() ? 1 : 0);
  }
  CRegistryTables tablesSink(r);
  CSheetSettings::WriteTables(*this, tablesSink);
  r.Done();
  return true;
}

bool CSheetDataView::RegistryReadSettings(DWORD machineHigh, const char* machine, DWORD keyHigh, const char* key,
                                          w32::HKEY root) {
  if (machine != nullptr && strnlen(machine, std::size_t(machineHigh) + 1) != 0) return false;
  vscan::CRegScannerA r;
  // When the key cannot be opened, nothing of the sheet has been touched yet.
  if (!r.Init(0, "", keyHigh, key, root)) {
    r.Done();
    return false;
  }
  std::string shownName, value;
  DWORD number = 0;
  // Read before any subkey is selected, as the values stand in the key itself.
  if (RegText(r, sikFont, kFontTextHigh, value)) CSheetSettings::SetSheetFont(*this, value);
  if (r.GetKeyCard(DWORD(std::strlen(sikCellEffect)), sikCellEffect, number)) cellEffect = number;
  if (r.GetKeyCard(DWORD(std::strlen(sikCellOptions)), sikCellOptions, number))
    drawFlags = (drawFlags & ~kCellOptionBits) | (number & kCellOptionBits);
  if (!RegText(r, sikTableName, kNameChars, shownName)) shownName.clear();
  CSheetSettings::SetMask(*this, RegText(r, sikTableMask, kNameChars, value) ? value : kAllTables);
  if (UseSubkey(r, sskSheetColors, false)) {
    for (int i = 0; i < 5; ++i)
      if (r.GetKeyCard(DWORD(std::strlen(kColourKeys[i])), kColourKeys[i], number)) SetColour(gc, i, number);
  }
  if (tableTree != nullptr && UseSubkey(r, sskSheetTree, false)) {
    // The tree's present items decide what is looked up, so the tree has to be filled before this
    // call. Stored ids that are no longer branches are never asked for.
    for (const vcont::CTreeViewerTreeElem* item : CSheetSettings::Branches(*this)) {
      const std::string name = TreeValueName(item->Id);
      // A branch without a stored value keeps its present state.
      if (!r.GetKeyCard(High(name), name.c_str(), number)) continue;
      tableTree->SetExpanded(item->Id, number != 0);
    }
    // Called once, after all the branches are set.
    tableTree->TreeUpdated();
  }
  CRegistryTables tablesSource(r);
  CTableListElem* show = CSheetSettings::ReadTables(*this, tablesSource, shownName);
  // The values have all been applied by now, so the key is closed before the table is shown, which
  // works on the sheet alone.
  r.Done();
  CSheetSettings::ShowNamedTable(*this, show);
  return true;
}

}  // namespace dv_leaf
