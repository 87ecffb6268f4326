// The trend's life cycle and its section (vi_trace/trend.h): construction,
// the defaults, Done, and the reading of the section with its item and
// colour blocks.
#include "vi_trace/trend.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_comp/instrument_sections.h"
#include "qk_err/messages.h"
#include "qk_err/record.h"
#include "qk_keyw/keywords.h"
#include "qk_odbc_/texts.h"
#include "qk_tool/instrument_views.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"
#include "vi_frame/reading.h"
#include "vi_trace/frame.h"
#include "vi_trace/panels.h"
#include "views/vcont.h"
#include "views/vscroll.h"

using namespace qk::literals;

namespace vi_trace {

namespace {

using vi_frame::Refuse;
using vi_frame::TextHigh;

// Base settings of the class.
constexpr DWORD kInstrumentOptions = qk_vinst::ioSequencer | qk_vinst::ioWritesOutputs;
constexpr DWORD kEvents = 0xFF8F1;
constexpr DWORD kMethods = 0x1E85;
// The shared contexts the four own ones copy.
constexpr std::uint32_t kMainShared = 18;
// CopyContexts and DefaultNamedColor both go by these numbers, so the colours a trend starts with
// and the defaults it reports stay the same.
constexpr std::uint32_t kValueShared = 16;
constexpr std::uint32_t kButtonUpShared = 24;
constexpr std::uint32_t kButtonDownShared = 25;

// Texts.
QK_RECORD(kwCONDITION, "condition");
QK_RECORD(kwOUTPUT, "output");
QK_RECORD(kwFRAME, "frame");
QK_RECORD(kwFONT, "font");
QK_RECORD(kwCONTENT, "content");
QK_RECORD(kwTITLE, "title");
QK_RECORD(kwTITLE_FONT, "title_font");
QK_RECORD(kwGRAPH_LENGTH, "graph_length");
QK_RECORD(kwH_GRID, "h_grid");
QK_RECORD(kwV_GRID, "v_grid");
QK_RECORD(kwSHOW_GRID, "show_grid");
QK_RECORD(kwADJUST_GRID, "adjust_grid");
QK_RECORD(kwITEM, "item");
QK_RECORD(kwEND_ITEM, "end_item");
QK_RECORD(kwNAME, "name");
QK_RECORD(kwLENGTH, "length");
QK_RECORD(kwDEC_PLACES, "dec_places");
QK_RECORD(kwEXPRESSION, "expression");
QK_RECORD(kwRANGE_FROM, "range_from");
QK_RECORD(kwRANGE_TO, "range_to");
QK_RECORD(kwUNITS, "units");
QK_RECORD(kwLABEL, "label");
QK_RECORD(kwCOLOR, "color");
QK_RECORD(kwSTATUS, "status");
QK_RECORD(kwICON, "icon");
// The place of a name in the list is the number of its bit, so the order has to match the cn
// constants that Has and ReadContent use.
QK_RECORD(isContent, "x_ruler;left_y_ruler;right_y_ruler;v_control_panel;h_control_panel;tools;title;time_stamp");
// The place of a name is the value of GraphLengthUnits, which in turn indexes the table of seconds
// in CalcGraphSamples. A new or moved unit has to be changed in both.
QK_RECORD(isUnits, "samples;seconds;minutes;hours;days");
// Bit 0 is invisible and bit 1 select, the order in which the status bits of an item are tested.
QK_RECORD(isStatus, "invisible;select");
QK_RECORD(_TwoPanels, "Není možné definovat dva ovládací panely");
QK_RECORD(_LengthDefined, "Parametr graph_length byl již definován");
QK_RECORD(_BadRange, "Chybně zadaný rozsah");
QK_RECORD(_NoFileName, "Parametr file_name nebyl nadefinován");
QK_RECORD(_NoTimer, "Není definován timer. Chybné jednotky u graph_length");
QK_RECORD(_ParameterIgnored, "Parametr ignorován");

// The colour keys, and the context member each sets.
enum TColorTarget { ctMain, ctGraph, ctValue, ctButtonUp, ctButtonDown };
enum TColorMember { cmText, cmPaper, cmTop, cmBottom, cmInk, cmGraphBack, cmHGrid, cmVGrid };
// One row of the table that ties a key of the colour block to a context and to a member in it.
struct TColorKey {
  const char* Key;
  TColorTarget Target;
  TColorMember Member;
};
// Serves both NamedColor, which gives the live colour, and DefaultNamedColor, which gives its
// starting value. The buttons have no keys for text and select, as they take these from the main
// context.
const TColorKey kColorKeys[] = {
    {"text", ctMain, cmText},
    {"background", ctMain, cmPaper},
    {"top_shadow", ctMain, cmTop},
    {"bottom_shadow", ctMain, cmBottom},
    {"graph_background", ctGraph, cmGraphBack},
    {"h_grid", ctGraph, cmHGrid},
    {"v_grid", ctGraph, cmVGrid},
    {"value_text", ctValue, cmText},
    {"value_background", ctValue, cmPaper},
    {"value_top_shadow", ctValue, cmTop},
    {"value_bottom_shadow", ctValue, cmBottom},
    {"select", ctMain, cmInk},
    {"button_up_background", ctButtonUp, cmPaper},
    {"button_up_top_shadow", ctButtonUp, cmTop},
    {"button_up_bottom_shadow", ctButtonUp, cmBottom},
    {"button_down_background", ctButtonDown, cmPaper},
    {"button_down_top_shadow", ctButtonDown, cmTop},
    {"button_down_bottom_shadow", ctButtonDown, cmBottom},
};

// Copies a shared context into one the trend may change freely. If there is no shared context of
// that number, the copy starts out zeroed. The flags are cleared in both cases, so none are taken
// over from the shared one.
void CopyShared(vgr::TGContext& to, std::uint32_t index) {
  if (const vgr::TGContext* shared = qk_tool::GetPQKGContext(index)) to = *shared;
  else to = vgr::TGContext{};
  to.Flags = 0;
}

// The default case serves cmInk. The three graph members would end up there too, so callers must
// deal with ctGraph before calling this.
vgr::TColor* Member(vgr::TGContext& gc, TColorMember m) {
  switch (m) {
    case cmText: return &gc.TextColor;
    case cmPaper: return &gc.PaperColor;
    case cmTop: return &gc.TShadow;
    case cmBottom: return &gc.BShadow;
    default: return &gc.InkColor;
  }
}

void LowerCase(char* text) {
  // The cast matters for letters beyond ASCII, because tolower is undefined for negative values.
  for (; *text != 0; ++text) *text = char(std::tolower(static_cast<unsigned char>(*text)));
}

// The descriptor back to the trend's defaults, the ODBC switch and the
// data source and credentials kept; restricted to the trend's entries.
void ResetDescriptor(qk_odbc::CFileDescriptor& d, qk_vinst::CInstrument* instrument) {
  // The expressions belong to the instrument's storage and must be given back through it while the
  // descriptor still points to them.
  instrument->FreeExpression(d.DateItem.Expression);
  instrument->FreeExpression(d.TimeItem.Expression);
  d.DisposeData(instrument);
  const BYTE enable = d.Enable;
  const DWORD enableConst = d.EnableConst;
  // The kept texts are copied out because the object is destroyed and constructed again in the
  // same place, after which its old contents are gone.
  char dsn[sizeof d.DSN], user[sizeof d.UserName], password[sizeof d.Password];
  std::memcpy(dsn, d.DSN, sizeof dsn);
  std::memcpy(user, d.UserName, sizeof user);
  std::memcpy(password, d.Password, sizeof password);
  d.~CFileDescriptor();
  // Constructing anew resets each member to its initial value, including ones added to the
  // descriptor later, with no list of them to maintain here.
  new (&d) qk_odbc::CFileDescriptor();
  d.Enable = enable;
  d.EnableConst = enableConst;
  std::memcpy(d.DSN, dsn, sizeof dsn);
  std::memcpy(d.UserName, user, sizeof user);
  std::memcpy(d.Password, password, sizeof password);
  std::memset(dsn, 0, sizeof dsn);
  std::memset(password, 0, sizeof password);
  d.Trend = 1;
}

}  // namespace

// --- Items ---------------------------------------------------------------------------------

void CTrendItem::FreeBuffers() {
  // The pointers are set to null, and deleting null does nothing, so this may be called repeatedly
  // and on an item that never had buffers.
  delete[] Samples;
  Samples = nullptr;
  delete[] Locked;
  Locked = nullptr;
  delete[] Scratch;
  Scratch = nullptr;
}

// --- The instrument ------------------------------------------------------------------------

qk_vinst::CInstrument* MakeTrend() { return new CTrend; }

CTrend::CTrend() {
  InstrumentOptions |= kInstrumentOptions;
  SystemEvents = kEvents;
  SystemMethods = kMethods;
  // Later changes to MainContext take effect through this pointer without being set again.
  PGContext = &MainContext;
  Graph.Trend = this;
  // The graph is a member of the trend and also one of its child views, so it must be taken out of
  // the children before the trend is destroyed.
  Register(&Graph);
  SetDefaults();
}

// Releases what the trend owns, whether or not Done ran before: each helper accepts what is
// already released, and the graph is taken out only while the trend is still its owner.
CTrend::~CTrend() {
  if (Graph.Owner == this) Forget(&Graph);
  TakeFont(ownFont_, nullptr);
  TakeFont(ownTitleFont_, nullptr);
  DisposeItems();
  FreeStamps();
  DropEngine();
  FileList.DisposeList();
}

// The own font takes over the given handle and releases the one held before; null only releases. A
// context may still hold the old handle afterwards, so a caller has to set the contexts' fonts
// right after this.
void CTrend::TakeFont(vgr::HFONT& own, vgr::HFONT font) {
  if (own != nullptr) vgr::ReleaseFont(own);
  own = font;
}

// Serves both as a release and as the first step of a new allocation, so each pointer is left
// null.
void CTrend::FreeStamps() {
  delete[] Stamps;
  Stamps = nullptr;
  delete[] LockedStamps;
  LockedStamps = nullptr;
  delete[] ScratchStamps;
  ScratchStamps = nullptr;
}

// The buffers and expressions must go before the list, because disposing of the list does away
// with the items that point to them.
void CTrend::DisposeItems() {
  vlist::CListElem* e;
  for (bool more = Items.GetFirst(e); more; more = Items.GetNext(e)) {
    auto* item = static_cast<CTrendItem*>(e);
    item->FreeBuffers();
    // Expressions are released by the instrument, not by the item, which is why this is done here
    // and not in FreeBuffers.
    FreeExpression(item->Expression);
    // The panel's controls are the panel's views; they go with it.
    item->Lamp = nullptr;
    item->SelectButton = nullptr;
    item->ValueView = nullptr;
  }
  Items.DisposeList();
}

// Done lets the engine finish first, then its memory goes back to the storage it came from. Null
// afterwards is what the other methods take as a trend without an archive.
void CTrend::DropEngine() {
  if (Engine == nullptr) return;
  Engine->Done();
  void* p = Engine;
  rtbase::StorageFree(p);
  Engine = nullptr;
}

// Brings the four contexts back to the shared looks. All of them use one font, so a font entry has
// to replace it in all four.
void CTrend::CopyContexts() {
  CopyShared(MainContext, kMainShared);
  CopyShared(ValueContext, kValueShared);
  CopyShared(ButtonUpContext, kButtonUpShared);
  CopyShared(ButtonDownContext, kButtonDownShared);
  // Not owned: the view never frees it, and a paint's changes end with the paint.
  MainContext.Font = vgr::DefaultFont();
  ValueContext.Font = ButtonUpContext.Font = ButtonDownContext.Font = MainContext.Font;
}

// Brings the trend to its initial state and releases whatever an earlier reading left. The
// constructor, ReadSelf and Done all call it, so it must work on a new trend as well as on a used
// one.
void CTrend::SetDefaults() {
  Rect.w = kDefaultWidth;
  Rect.h = kDefaultHeight;
  rtbase::StrAssign(qk_odbc::kFormatHigh, TimeFormat, qk_odbc::kFormatHigh, qk_odbc::TimeFormat);
  rtbase::StrAssign(qk_odbc::kFormatHigh, DateFormat, qk_odbc::kFormatHigh, qk_odbc::DateFormat);
  // The template and the stamp use these formats in lower case, so the trend's own copies are
  // converted and the common ones stay as they are.
  LowerCase(TimeFormat);
  LowerCase(DateFormat);
  ShowTime = 1;
  ShowDate = 0;
  ResetDescriptor(Descriptor, this);
  // Comes after the reset, which constructs the descriptor anew and would drop the choices.
  FillBrowserChoices();
  FreeExpression(Condition);
  FreeExpression(OutputIndex);
  Output = qk_expr::kEmptyReference;
  Content = kDefaultContent;
  Frame = 1;
  Title[0] = 0;
  TakeFont(ownTitleFont_, nullptr);
  TitleFont = vgr::CaptionFont();
  GraphLengthUnits = guSamples;
  GraphLength = kDefaultLength;
  // A provisional value; Initialize works out the real one from the length, its unit and the time
  // step.
  Samples = kDefaultLength;
  HGrid = VGrid = kDefaultGrid;
  Graph.HGrid = Graph.VGrid = kDefaultGrid;
  Graph.ShowGrid = 1;
  Graph.AdjustGrid = 0;
  BWPrint = Landscape = 0;
  FrameConst = TitleConst = GraphLengthConst = HGridConst = VGridConst = ShowGridConst = AdjustGridConst = kNoConst;
  // The series go before the items, whose buffers they were registered with.
  Graph.ClearSeries();
  DisposeItems();
  // CopyContexts follows at once and puts the default font in place of the handle released here.
  TakeFont(ownFont_, nullptr);
  CopyContexts();
  // The graph's colours have no shared context; DefaultNamedColor returns the same values for
  // them.
  Graph.Background = 0;
  Graph.HGridColor = Graph.VGridColor = kGridColor;
  FreeStamps();
  CursorShown = 0;
  Locked = 0;
  CursorOnClick = 1;
  FileList.DisposeList();
  DropEngine();
  // Stands for no cursor method; ReadSelf replaces it when the section defines one.
  CursorMoveEvent = -1;
}

// Shuts the trend down from the outside in: the lock and the display first, then the graph, then
// the trend's own data, and the base class last, since the steps before still use it.
void CTrend::Done() {
  if (Locked) SetLock(false);
  Hide();
  // The graph leaves the children before it is finished, and the destructor later sees from its
  // owner that this has been done.
  if (Graph.Owner == this) Forget(&Graph);
  Graph.Done();
  SetDefaults();
  // SetDefaults has just set the descriptor up afresh, so its data is disposed of once more.
  Descriptor.DisposeData(this);
  CInstrument::Done();
}

bool CTrend::GetMinMaxSize(qk_vinst::TPoint& minimum, qk_vinst::TPoint& maximum) {
  minimum = {kMinSize, kMinSize};
  maximum = {kMaxSize, kMaxSize};
  return true;
}

// Answers a single question, kind 0 with index 0: the data source name of a trend that uses ODBC.
// Anything else gives false and leaves the buffer untouched. The reference is the first byte of a
// buffer of the given capacity.
bool CTrend::GetInstrumentInfo(DWORD kind, DWORD index, DWORD capacity, BYTE& out) {
  if (kind != 0 || index != 0 || !Descriptor.Enable || capacity == 0) return false;
  char* buffer = reinterpret_cast<char*>(&out);
  const std::size_t length =
      std::min<std::size_t>({::strnlen(Descriptor.DSN, qk_odbc::kPathHigh + 1), capacity - 1, qk_odbc::kPathHigh});
  std::memcpy(buffer, Descriptor.DSN, length);
  buffer[length] = '\0';
  return true;
}

// Finds an item by its exact name, case included. If two items share a name, the earlier one is
// returned; null means there is none.
CTrendItem* CTrend::FindItem(DWORD nameHigh, const char* name) {
  const std::string_view n(name, ::strnlen(name, std::size_t(nameHigh) + 1));
  vlist::CListElem* e;
  for (bool more = Items.GetFirst(e); more; more = Items.GetNext(e))
    if (n == static_cast<CTrendItem*>(e)->Name) return static_cast<CTrendItem*>(e);
  return nullptr;
}

// Items are counted from 1, as the series sections of a template are, so 0 and numbers beyond the
// last item give null.
CTrendItem* CTrend::ItemAt(DWORD number) {
  DWORD i = 1;
  vlist::CListElem* e;
  for (bool more = Items.GetFirst(e); more; more = Items.GetNext(e), ++i)
    if (i == number) return static_cast<CTrendItem*>(e);
  return nullptr;
}

// --- Reading -------------------------------------------------------------------------------

bool CTrend::ReadSelf(DWORD high, char* err) {
  if (!CInstrument::ReadSelf(high, err)) return false;
  // The defaults come before the entries are read, so a key that is missing from the section has
  // its default and nothing of an earlier reading remains.
  SetDefaults();
  // Content is read into a local value and replaces the default set as a whole, and only if the
  // entry is present.
  bool contentGiven = false, lengthGiven = false;
  DWORD content = 0;
  // The function is called with each entry's keyword and reads the rest of that entry. False stops
  // the reading, with the reason already in err.
  const bool read = ReadSectionEntries(high, err, nullptr, [&](const char* word) {
    const std::string_view w(word);
    if (w == qk_odbc_::kwFILE) return Descriptor.ReadFileSection(this, high, err);
    if (w == qk_odbc_::kwDATE_ITEM) return Descriptor.ReadDateSection(this, high, err);
    if (w == qk_odbc_::kwTIME_ITEM) return Descriptor.ReadTimeSection(this, high, err);
    if (w == qk_odbc_::kwODBC) return Descriptor.ReadODBCSection(this, high, err);
    if (w == kwCONDITION) {
      if (Condition != nullptr) return vi_frame::RefuseRedefined(high, err);
      return ReadEquExpression(high, err, Condition, qk_def::vtBoolean);
    }
    if (w == kwOUTPUT)
      return ReadEquDataElement(high, err, Output, OutputIndex, qk_def::vtBoolean, qk_vinst::kAccessWrite);
    if (w == kwFRAME) return ReadEqu(high, err) && ReadInteger(high, err, true, Frame, FrameConst) && ReadSemicolon(high, err);
    if (w == kwFONT) {
      vgr::TFontInfoEx info;
      void* font = nullptr;
      if (!ReadEquFont(high, err, info, font)) return false;
      if (font != nullptr) {
        TakeFont(ownFont_, static_cast<vgr::HFONT>(font));
        MainContext.Font = ownFont_;
        // All contexts must move to the new font, as the one they shared before may just have been
        // released.
        ValueContext.Font = ButtonUpContext.Font = ButtonDownContext.Font = MainContext.Font;
      }
      return true;
    }
    if (w == kwCONTENT) {
      contentGiven = true;
      return ReadContent(high, err, content);
    }
    if (w == kwTITLE)
      return ReadEqu(high, err) && ReadString(high, err, true, kTitleHigh, Title, TitleConst) &&
             ReadSemicolon(high, err);
    if (w == kwTITLE_FONT) {
      vgr::TFontInfoEx info;
      void* font = nullptr;
      if (!ReadEquFont(high, err, info, font)) return false;
      if (font != nullptr) {
        TakeFont(ownTitleFont_, static_cast<vgr::HFONT>(font));
        TitleFont = ownTitleFont_;
      }
      return true;
    }
    if (w == kwGRAPH_LENGTH) return ReadGraphLength(high, err, lengthGiven);
    if (w == kwH_GRID) {
      if (!(ReadEqu(high, err) && ReadInteger(high, err, true, HGrid, HGridConst) && ReadSemicolon(high, err)))
        return false;
      // The graph keeps its own copy of the spacing, which is set only once the whole entry has
      // been read.
      Graph.HGrid = HGrid;
      return true;
    }
    if (w == kwV_GRID) {
      if (!(ReadEqu(high, err) && ReadInteger(high, err, true, VGrid, VGridConst) && ReadSemicolon(high, err)))
        return false;
      Graph.VGrid = VGrid;
      return true;
    }
    if (w == kwSHOW_GRID) return ReadFlagOrEquBoolean(high, err, true, Graph.ShowGrid, ShowGridConst);
    if (w == kwADJUST_GRID) return ReadFlagOrEquBoolean(high, err, true, Graph.AdjustGrid, AdjustGridConst);
    if (w == kwITEM) return ReadItem(high, err);
    if (w == qk_keyw::kwCOLORS) return ReadColors(high, err);
    if (w == kwICON) return vi_frame::ReadIgnoredIcon(*this, high, err, kwTREND, _ParameterIgnored);
    // A word not known here goes to the descriptor, whose answer decides whether the entry is
    // accepted.
    return Descriptor.ReadObsoleteKeyword(this, high, err, vi_frame::kWordHigh, word);
  });
  if (!read) return false;
  if (contentGiven) Content = content;
  // The full check of the development environment (its compile, qkcheck)
  // refuses what the run would refuse: one verdict whoever compiles.
  const bool judgedAsRun = Running() || (PCompiler != nullptr && (PCompiler->Flags & qk_comp::kModeFullEdit) != 0);
  if (judgedAsRun && Descriptor.FileName[0] == 0) return Refuse(high, err, qk_err::High(_NoFileName), _NoFileName);
  // Checked after the whole section has been read. A length in time units can only be turned into
  // samples with a timer.
  if (!HasTimer() && GraphLengthUnits != guSamples) return Refuse(high, err, qk_err::High(_NoTimer), _NoTimer);
  const DWORD id = CInstrument::GetIdOfName(qk_err::High(kOnCursorMove), kOnCursorMove, true, 0, nullptr);
  // The name is looked up once here, so a cursor move needs only the number; -1 means the section
  // has no such method.
  CursorMoveEvent = id == qk_vinst::kNoMethod ? -1 : INT(id);
  // Comes last, because the panel and the graph are built from the content, fonts and items just
  // read.
  return BuildTrend(Rect, high, err);
}

// The result goes to the caller's value and not into Content. Both panels together are refused,
// while either one or none is allowed.
bool CTrend::ReadContent(DWORD high, char* err, DWORD& content) {
  if (!ReadEquBitset(high, err, content, TextHigh(isContent), isContent)) return false;
  if (((content >> cnVPanel) & 1u) && ((content >> cnHPanel) & 1u))
    return Refuse(high, err, qk_err::High(_TwoPanels), _TwoPanels);
  return true;
}

// Reads a number, a comma and a unit, such as "10, minutes". The unit is required, and a second
// entry in the same section is refused.
bool CTrend::ReadGraphLength(DWORD high, char* err, bool& given) {
  if (given) return Refuse(high, err, qk_err::High(_LengthDefined), _LengthDefined);
  given = true;
  if (!(ReadEqu(high, err) && ReadCardinal(high, err, true, GraphLength, GraphLengthConst) && ReadComma(high, err)))
    return false;
  vtape::TToken t;
  // The token is only looked at here, so that a wrong kind gets its own message; ReadIdentifier
  // then reads the same token.
  if (!ReadToken(high, err, t, true)) return false;
  if (t.Kind != vtape::tkIdentifier) return vi_frame::RefuseIdentifierExpected(high, err);
  char word[vi_frame::kWordHigh + 1] = "";
  if (!ReadIdentifier(high, err, vi_frame::kWordHigh, word)) return false;
  const std::string_view units(isUnits), w(word);
  DWORD index = 0;
  // Walks the names of isUnits and counts them. For "minutes" the starts are 0, 8 and 16, and the
  // index ends at 2.
  for (std::size_t start = 0;; ++index) {
    const std::size_t end = units.find(';', start);
    // At the last name no semicolon is found and the length becomes huge, which substr cuts to the
    // rest of the text. The comparison therefore has to come before the test for the end, or
    // "days" would never match.
    if (units.substr(start, end - start) == w) break;
    if (end == std::string_view::npos) return vi_frame::RefuseUnknownKeyword(high, err);
    start = end + 1;
  }
  GraphLengthUnits = index;
  return ReadSemicolon(high, err);
}

bool CTrend::ReadItem(DWORD high, char* err) {
  if (!ReadBlockStart(high, err)) return false;
  auto* item = utilkit::StorageNew<CTrendItem>();
  // The item joins the list before it is read, so after an error it is still owned by the trend
  // and released by DisposeItems.
  Items.Append(item);
  for (;;) {
    char word[vi_frame::kWordHigh + 1] = "";
    if (!vi_frame::ReadBlockWord(*this, high, err, word)) return false;
    const std::string_view w(word);
    bool ok = true;
    // Takes the constant number from entries whose constant is not kept; only the range entries
    // store theirs in the item.
    DWORD noConst = kNoConst;
    if (w == kwEND_ITEM) {
      if (!ReadSemicolon(high, err)) return false;
      // Written as a negation so that equal ends, reversed ends and values that do not compare at
      // all are refused alike. An empty range would leave no height to scale the samples to.
      if (!(item->DisplayFrom < item->DisplayTo)) return Refuse(high, err, qk_err::High(_BadRange), _BadRange);
      return true;
    } else if (w == kwNAME) {
      vtape::TToken t;
      ok = ReadEqu(high, err) && ReadToken(high, err, t, true);
      // The name may be a plain identifier or a string, and the token looked at above decides
      // which reader takes it.
      if (ok && t.Kind == vtape::tkIdentifier) ok = ReadIdentifier(high, err, kItemNameHigh, item->Name);
      else if (ok) ok = ReadString(high, err, false, kItemNameHigh, item->Name, noConst);
      ok = ok && ReadSemicolon(high, err);
    } else if (w == kwLENGTH) {
      ok = ReadEqu(high, err) && ReadCardinal(high, err, false, item->Length, noConst) && ReadSemicolon(high, err);
    } else if (w == kwDEC_PLACES) {
      ok = ReadEqu(high, err) && ReadCardinal(high, err, false, item->DecPlaces, noConst) && ReadSemicolon(high, err);
    } else if (w == kwEXPRESSION) {
      if (item->Expression != nullptr) return vi_frame::RefuseRedefined(high, err);
      ok = ReadEquExpression(high, err, item->Expression, qk_def::vtLongReal);
    } else if (w == kwRANGE_FROM) {
      ok = ReadEqu(high, err) && ReadReal(high, err, true, item->RangeFrom, item->RangeFromConst) &&
           ReadSemicolon(high, err);
      // The displayed range starts out as the configured one but is a value of its own. The check
      // at the end of the block, the graph and the template all use the displayed one.
      item->DisplayFrom = item->RangeFrom;
    } else if (w == kwRANGE_TO) {
      ok = ReadEqu(high, err) && ReadReal(high, err, true, item->RangeTo, item->RangeToConst) &&
           ReadSemicolon(high, err);
      item->DisplayTo = item->RangeTo;
    } else if (w == kwUNITS) {
      ok = ReadEqu(high, err) && ReadString(high, err, false, kTextHigh, item->Units, noConst) &&
           ReadSemicolon(high, err);
    } else if (w == kwLABEL) {
      ok = ReadEqu(high, err) && ReadString(high, err, false, kTextHigh, item->Label, noConst) &&
           ReadSemicolon(high, err);
    } else if (w == kwCOLOR) {
      ok = ReadEquColor(high, err, item->Color);
    } else if (w == kwSTATUS) {
      ok = ReadEquBitset(high, err, item->Status, TextHigh(isStatus), isStatus);
    } else {
      return vi_frame::RefuseUnknownIdentifier(high, err);
    }
    if (!ok) return false;
  }
}

// Reads colours until the closing keyword and stores each straight into the context or the graph
// it belongs to. Keys may come in any order, and a repeated key overwrites the earlier colour.
bool CTrend::ReadColors(DWORD high, char* err) {
  if (!ReadBlockStart(high, err)) return false;
  for (;;) {
    char word[vi_frame::kWordHigh + 1] = "";
    if (!vi_frame::ReadBlockWord(*this, high, err, word)) return false;
    const std::string_view w(word);
    if (w == qk_keyw::kwEND_COLORS) return ReadSemicolon(high, err);
    vgr::TColor* target = NamedColor(w, nullptr);
    if (target == nullptr) return vi_frame::RefuseUnknownKeyword(high, err);
    // Read into a local value first, so a faulty entry leaves the present colour as it is.
    DWORD color = 0;
    if (!ReadEquColor(high, err, color)) return false;
    *target = color;
    // The block's text and select colours are the buttons' too.
    if (target == &MainContext.TextColor || target == &MainContext.InkColor) {
      // Both colours are copied whichever of the two was set; the other one is simply copied
      // unchanged from the main context.
      ButtonUpContext.TextColor = ButtonDownContext.TextColor = MainContext.TextColor;
      ButtonUpContext.InkColor = ButtonDownContext.InkColor = MainContext.InkColor;
    }
  }
}

// Gives the colour a key has before the section changes it, worked out from the shared contexts
// and not from the trend's present state. An unknown key gives 0.
DWORD CTrend::DefaultNamedColor(std::string_view key) const {
  for (const TColorKey& k : kColorKeys) {
    if (key != k.Key) continue;
    vgr::TGContext gc{};
    switch (k.Target) {
      case ctMain: CopyShared(gc, kMainShared); break;
      case ctValue: CopyShared(gc, kValueShared); break;
      case ctButtonUp: CopyShared(gc, kButtonUpShared); break;
      case ctButtonDown: CopyShared(gc, kButtonDownShared); break;
      // Returned directly, because the graph's colours are not kept in a context of the kind
      // Member looks into.
      case ctGraph: return k.Member == cmGraphBack ? 0 : kGridColor;
    }
    return *Member(gc, k.Member);
  }
  return 0;
}

// The reverse of the search in ReadGraphLength: 3 skips three semicolons and gives "hours". A
// number past the last unit gives an empty text.
std::string CTrend::UnitsName(DWORD units) {
  const std::string_view names(isUnits);
  std::size_t start = 0;
  for (DWORD i = 0; i < units && start != std::string_view::npos; ++i) {
    start = names.find(';', start);
    if (start != std::string_view::npos) ++start;
  }
  if (start == std::string_view::npos) return {};
  // For the last name no semicolon is found, and substr then takes everything up to the end.
  return std::string(names.substr(start, names.find(';', start) - start));
}

// Returns a pointer into the trend itself, so writing through it changes the live colour at once,
// and it is valid only as long as the trend is. The context, if asked for, is the one that holds
// the colour.
vgr::TColor* CTrend::NamedColor(std::string_view key, vgr::TGContext** context) {
  const TColorKey* found = nullptr;
  for (const TColorKey& k : kColorKeys)
    if (key == k.Key) found = &k;
  if (found == nullptr) return nullptr;
  vgr::TGContext* gc = nullptr;
  switch (found->Target) {
    case ctMain: gc = &MainContext; break;
    case ctValue: gc = &ValueContext; break;
    case ctButtonUp: gc = &ButtonUpContext; break;
    case ctButtonDown: gc = &ButtonDownContext; break;
    case ctGraph:
      // Graph colours lie outside the contexts, so the caller gets null for the context but still
      // a valid colour.
      if (context != nullptr) *context = nullptr;
      return found->Member == cmGraphBack ? &Graph.Background
             : found->Member == cmHGrid   ? &Graph.HGridColor
                                          : &Graph.VGridColor;
  }
  if (context != nullptr) *context = gc;
  return Member(*gc, found->Member);
}

}  // namespace vi_trace
