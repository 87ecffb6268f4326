// The panel instrument: its reset, the reading of its section, the
// registration of subordinates, painting of the background and of the
// active rectangles, blinking, clicks into the active rectangles, the tab
// order and the colour procedures.
#include "qk_panel/panel.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string_view>

#include "qk_comp/compiler.h"
#include "qk_err/messages.h"
#include "qk_expr/convert.h"
#include "qk_expr/signature.h"
#include "qk_keyw/keywords.h"
#include "qk_main/log.h"
#include "qk_pal/thumbnail_container.h"
#include "qk_panel/messages.h"
#include "qk_panel/palette.h"
#include "qk_serv/instrument_manager.h"
#include "qk_tool/colors.h"
#include "qk_tool/instrument_views.h"
#include "qk_tool/module.h"
#include "qk_vinst/error_record.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"
#include "views/vdata.h"
#include "views/vgr.h"
#include "views/vini.h"
#include "views/view.h"
#include "views/vwin.h"

namespace qk_panel {

using qk_vinst::CInstrument;

// SetColor#C picks from this table by index, 0 to 15. The last entry must keep all its bits set,
// because PaintNotify uses it as the ink for its XOR frames.
const DWORD PanelIndexColors[kPanelIndexColors] = {
    0x000000, 0x7F0000, 0x007F00, 0x7F7F00, 0x00007F, 0x7F007F, 0x007F7F, 0xBFBFBF,
    0x7F7F7F, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

namespace {

// Highest index of a keyword of the panel's section.
constexpr DWORD kPanelWordHigh = 63;
// The owner a panel sits on unless its section names another.
constexpr char kDefaultOwner[] = "background";
// The colour name the colour operations act on.
constexpr char kColorName[] = "color";
// Words of the section that the keyword records do not hold.
constexpr char kwIcon[] = "icon";
constexpr char kwDvId[] = "dv_id";
constexpr char kwDvFile[] = "dv_file";
constexpr char kwWinIcon[] = "win_icon";
constexpr char kwMode[] = "mode";
constexpr char kwBlinkColor[] = "blink_color";
constexpr char kwBlink[] = "blink";
constexpr char kwDvPage[] = "dv_page";
constexpr char kwDvLogPosX[] = "dv_logpos_x";
constexpr char kwDvLogPosY[] = "dv_logpos_y";
// The flags' words, in the order of the flag indexes.
constexpr const char* kFlagWords[kPanelFlagCount] = {
    "follow_scrollbars", "container", "load_on_show", "disable_controls", "disable_scrollbars",
    "dither_bitmaps", "allow_mouse_wheel", "stay_on_top",
};
// The mode words, in the order of the modes.
constexpr const char* kModeWords[] = {"normal", "window_less", "off_screen"};
// DataView type ids that are read as another one.
struct TIdAlias {
  const char* From;
  const char* To;
};
// Compared after the leading dot has been added, so both columns carry the dot. The comparison is
// exact, including case.
constexpr TIdAlias kIdAliases[] = {{".TBW", ".TBL"}, {".SKW", ".SKR"}};
// The panel's own procedure called after a click into an item.
constexpr char kOnIndexSignature[] = "OnIndex#C";
// The panel's procedures, ids 1 to 19 in this order.
constexpr const char* kProcedureSignatures[] = {
    "StayOnTop#l", "SetColor#C",    "SetColor#bbb",  "GetState#&l&l&l", "Print#",     "Print#l",   "DVNewFile#s",
    "DVNewType#s", "DVOpen#s",      "DVClear#",      "DVSetPos#II",     "DVSetPage#I", "DVGetPos#&I&I",
    "DVGetPage#&I", "DVPlay#",      "DVPlayRepeat#", "DVStop#",         "DVSave#s",   "SetOverlap#l",
};
// Bounds the ids that Invoke accepts and the search in GetIdOfName; it grows with the table.
constexpr DWORD kProcedureCount = sizeof kProcedureSignatures / sizeof kProcedureSignatures[0];
// Each id is the signature's position in kProcedureSignatures plus one: StayOnTop#l at position 0
// is 1, SetOverlap#l at position 18 is 19. Inserting a signature in the middle of the table shifts
// the ids behind it, so the names here must move too.
enum : DWORD {
  prStayOnTop = 1,
  prSetColorIndex = 2,
  prSetColorRGB = 3,
  prGetState = 4,
  prPrint = 5,
  prPrintOriented = 6,
  prSetOverlap = 19
};
// Keys of the tab order (key code with the shift bit).
constexpr std::uint32_t kKeyTab = 2313;
// kKeyTab plus 65536, the shift bit.
constexpr std::uint32_t kKeyShiftTab = 67849;
// Where RegisterView places a subordinate.
enum { rwLast, rwFirst, rwBefore };

// N is deduced from the text's array and counts the terminator, hence N - 1. The result is false
// so that a reader can store the message and fail in one return statement.
template <std::size_t N>
bool PanelRefuse(DWORD high, char* err, const char (&text)[N]) {
  rtbase::StrAssign(high, err, N - 1, text);
  return false;
}

bool IsWord(std::string_view word, const char* record) { return word == record; }

}  // namespace

// The base's options are extended, not replaced. Reset then supplies the starting values, the same
// ones a new reading of the section begins with.
CPanel::CPanel() {
  Options |= view::ofOwnerInPlace;
  InstrumentOptions |= kPanelInstrumentOptions;
  SystemMethods = kPanelSystemMethods;
  SystemEvents = kPanelSystemEvents;
  Reset();
}

CPanel::~CPanel() { Reset(); }

// The length is bounded because ReadDataViewId can fill the array to its last byte without a
// terminator. The result points into the panel itself, so it follows the next Reset or reading of
// dv_id.
std::string_view CPanel::GetDataViewId() const {
  return std::string_view(DataViewId, rtbase::StrLength(kDataViewIdHigh, DataViewId));
}

// Runs from the constructor, the destructor, Done and ReadSelf, so it has to cope with a fresh
// panel as well as with one already reset. Whatever a section can set must be put back here, or a
// second reading would inherit it.
void CPanel::Reset() {
  DWORD face = 0;
  Color = qk_tool::GetWindowsColor(kPanelFaceColorIndex, face) ? face : kPanelFallbackColor;
  // With equal colours both blink phases look the same until the section gives a blink colour.
  BlinkColor = Color;
  IconFile[0] = '\0';
  IconConst = qk_vinst::kLiteralConst;
  Icon = nullptr;  // the compiler's icon cache owns it
  DataViewFile[0] = '\0';
  DataViewFileConst = qk_vinst::kLiteralConst;
  std::memset(DataViewId, 0, sizeof DataViewId);
  DropDataView();
  // -1 means that the section held no such entry; ReadOwnEntry stores the real offsets.
  dvFilePos_ = dvIdPos_ = -1;
  Mode = pmNormal;
  BlinkRate = qk_vinst::kBlinkNormal;
  for (qk_expr::TExprTreeRecord** e : {&BlinkExpr, &MinimizeExpr, &PageExpr, &LogPosXExpr, &LogPosYExpr})
    if (*e) FreeExpression(*e);
  for (DWORD i = 0; i < kPanelFlagCount; ++i) {
    if (FlagExprs[i]) FreeExpression(FlagExprs[i]);
    Flags[i] = 0;
  }
  // The index expressions hang on the items, so they are freed while the list can still be walked;
  // after DisposeList there is no way to reach them.
  vlist::CListElem* e = nullptr;
  for (bool ok = Items.GetFirst(e); ok; ok = Items.GetNext(e)) {
    auto* item = static_cast<CPanelItem*>(e);
    if (item->OutputIndex) FreeExpression(item->OutputIndex);
  }
  Items.DisposeList();
  Receivers.DisposeList();
  ScrollX = ScrollY = 0;
  OnIndexId = -1;
  Rect.w = kPanelDefaultWidth;
  Rect.h = kPanelDefaultHeight;
  rtbase::StrAssign(sizeof OwnerName - 1, OwnerName, DWORD(sizeof kDefaultOwner - 1), kDefaultOwner);
}

// The panel's expressions and lists are released before the base is shut down.
void CPanel::Done() {
  Reset();
  CInstrument::Done();
}

// --- Reading ----------------------------------------------------------------------------------------

bool CPanel::ReadSelf(DWORD high, char* err) {
  if (!CInstrument::ReadSelf(high, err)) return false;
  // Drops what an earlier reading left, so entries absent from this section get their defaults.
  Reset();
  for (;;) {
    vtape::TToken t;
    // A failed read is the normal end of the section when the compiler reports that the protected
    // end was reached. A failure for another reason, or without a compiler, makes the whole
    // reading fail.
    if (!ReadToken(high, err, t, true)) {
      if (!PCompiler || !PCompiler->ProtectedEndReached) return false;
      break;
    }
    if (t.Kind != vtape::tkIdentifier) return PanelRefuse(high, err, qk_err_::_Expected_identifier);
    char word[kPanelWordHigh + 1] = "";
    if (!ReadIdentifier(high, err, kPanelWordHigh, word)) return false;
    // Two results are told apart: a false return is an error already described in err, while true
    // with known left false means the word is not one of the panel's own and is tried as a system
    // keyword. The panel's words therefore take precedence.
    bool known = false;
    if (!ReadOwnEntry(high, err, word, known)) return false;
    if (known) continue;
    DWORD id = 0;
    if (!IsSystemKeyword(kPanelWordHigh, word, id)) return PanelRefuse(high, err, qk_err_::_Unknown_keyword);
    if (!ReadSystemKeyword(high, err, id)) return false;
  }
  char declared[qk_vinst::kErrorTextHigh + 1] = "";
  // Looked up after the loop, once the whole section has been read. kNoMethod is turned into -1,
  // the value Click tests before it calls the procedure.
  const DWORD onIndex = GetIdOfName(sizeof kOnIndexSignature - 1, kOnIndexSignature, true, sizeof declared - 1,
                                    declared);
  OnIndexId = onIndex == qk_vinst::kNoMethod ? -1 : INT(onIndex);
  // Comes last because the DataView's id, file and expressions can stand in the section in
  // whatever order.
  AttachDataView();
  return true;
}

// Sets known to true first, so each branch can return its reader's result directly; only the
// fall-through at the end takes it back. A word that matches here never reaches the system
// keywords, even if its reader fails.
bool CPanel::ReadOwnEntry(DWORD high, char* err, std::string_view w, bool& known) {
  known = true;
  for (DWORD i = 0; i < kPanelFlagCount; ++i)
    if (w == kFlagWords[i]) return ReadFlag(high, err, i);
  if (IsWord(w, qk_keyw::kwBLINK_RATE)) return ReadEquBlinkRate(high, err, BlinkRate);
  if (w == kwIcon) return ReadEquIcon(high, err, kPanelFileHigh, IconFile, Icon, IconConst);
  if (w == kwDvId) {
    // Taken before the value is read, so the offset lies ahead of it.
    dvIdPos_ = INT(GetCurrentTapeReaderOffset());
    return ReadDataViewId(high, err);
  }
  if (w == kwDvFile) {
    dvFilePos_ = INT(GetCurrentTapeReaderOffset());
    return ReadEquFile(high, err, kPanelFileHigh, DataViewFile, DataViewFileConst);
  }
  if (w == kwWinIcon) return ReadWinIcon(high, err);
  if (w == kwMode) return ReadMode(high, err);
  if (IsWord(w, qk_keyw::kwCOLOR)) return ReadEquColor(high, err, Color);
  if (w == kwBlinkColor) return ReadEquColor(high, err, BlinkColor);
  if (IsWord(w, qk_keyw::kwCOLORS)) return ReadColorBlock(high, err, Color, qk_keyw::kwEND_COLORS);
  if (IsWord(w, qk_keyw::kwBLINK_COLORS)) return ReadColorBlock(high, err, BlinkColor, qk_keyw::kwEND_BLINK_COLORS);
  if (w == kwBlink) return ReadEquExpression(high, err, BlinkExpr, qk_def::vtBoolean);
  if (IsWord(w, qk_keyw::kwMINIMIZE)) {
    // Action evaluates this expression only when OwnWindow finds a window, so the entry is refused
    // at compile time for a panel that is not in one.
    if (!(StateFlags & qk_vinst::sfInWindow)) return PanelRefuse(high, err, qk_panel_::_Minimize_only_in_window);
    return ReadEquExpression(high, err, MinimizeExpr, qk_def::vtBoolean);
  }
  if (w == kwDvPage) return ReadEquExpression(high, err, PageExpr, qk_def::vtLongReal);
  if (w == kwDvLogPosX) return ReadEquExpression(high, err, LogPosXExpr, qk_def::vtLongReal);
  if (w == kwDvLogPosY) return ReadEquExpression(high, err, LogPosYExpr, qk_def::vtLongReal);
  if (IsWord(w, qk_keyw::kwITEM)) return ReadItem(high, err);
  if (IsWord(w, qk_keyw::kwRECEIVERS)) return ReadEquReceivers(high, err, Receivers);
  known = false;
  return true;
}

// A bare flag is TRUE; "=" takes a constant boolean expression, kept as
// the flag's source form.
bool CPanel::ReadFlag(DWORD high, char* err, DWORD flag) {
  vtape::TToken t;
  if (!ReadToken(high, err, t, false)) return false;
  // A flag named twice keeps its last form; the expression of the first one is released before it
  // is overwritten.
  if (FlagExprs[flag]) FreeExpression(FlagExprs[flag]);
  if (t.Kind == vtape::tkSemicolon) {
    Flags[flag] = 1;
  } else {
    if (t.Kind != vtape::tkEqual) return PanelRefuse(high, err, qk_err_::_Expected_equ);
    if (!ReadConstantExpression(high, err, FlagExprs[flag], qk_def::vtBoolean)) return false;
    qk_def::TValue v{};
    EvaluateExpression(FlagExprs[flag], qk_def::vtBoolean, v);
    // Type and value are taken out before DoneValue, and the refusal comes after it, so the value
    // is released on both paths.
    const bool boolean = v.Type == qk_def::vtBoolean;
    Flags[flag] = boolean && v.Boolean != 0;
    qk_def::DoneValue(&v);
    if (!boolean) return PanelRefuse(high, err, qk_panel_::_Internal_const_bool);
    if (!ReadSemicolon(high, err)) return false;
  }
  // The view option is set at run time only; elsewhere the flag is stored in Flags without
  // changing how the panel is stacked.
  if (flag == pfStayOnTop && Flags[flag] && (StateFlags & qk_serv::kStateRunTime)) Options |= view::ofStayOnTop;
  return true;
}

bool CPanel::ReadMode(DWORD high, char* err) {
  if (!ReadEqu(high, err)) return false;
  vtape::TToken t;
  if (!ReadToken(high, err, t, true)) return false;
  if (t.Kind != vtape::tkIdentifier) return PanelRefuse(high, err, qk_err_::_Expected_identifier);
  char word[kPanelWordHigh + 1] = "";
  if (!ReadIdentifier(high, err, kPanelWordHigh, word)) return false;
  const auto* end = std::end(kModeWords);
  const auto* found = std::find_if(std::begin(kModeWords), end, [&](const char* m) { return std::strcmp(m, word) == 0; });
  if (found == end) return PanelRefuse(high, err, qk_panel_::_Allowed_modes);
  // The position in kModeWords is the mode: "off_screen" is found at position 2 and gives Mode 2.
  // An unknown word was refused above and leaves Mode as it was.
  Mode = DWORD(found - std::begin(kModeWords));
  return ReadSemicolon(high, err);
}

// dv_id = "literal" ; kept with a leading "." and its aliases resolved.
bool CPanel::ReadDataViewId(DWORD high, char* err) {
  char text[kPanelWordHigh + 1] = "";
  DWORD ref = qk_vinst::kLiteralConst;
  if (!ReadEqu(high, err) || !ReadString(high, err, false, kPanelWordHigh, text, ref) || !ReadSemicolon(high, err))
    return false;
  std::string id = text;
  // With the text "TBW" the dot makes it ".TBW", which the alias table turns into ".TBL". Adding
  // the dot first lets one table serve both spellings. An empty text stays empty.
  if (!id.empty() && id[0] != '.') id.insert(0, ".");
  for (const TIdAlias& a : kIdAliases)
    if (id == a.From) id = a.To;
  std::memset(DataViewId, 0, sizeof DataViewId);
  // A longer id is cut to the array's size. A shorter one is followed by zeros from the memset,
  // which also removes the rest of an earlier id.
  std::memcpy(DataViewId, id.data(), std::min(id.size(), sizeof DataViewId));
  return true;
}

bool CPanel::ReadWinIcon(DWORD high, char* err) {
  // The entry is still parsed in full, so a malformed one is an error and reading goes on behind
  // it; the file name itself is dropped with a warning.
  char ignored[kPanelFileHigh + 1] = "";
  DWORD ref = qk_vinst::kLiteralConst;
  if (!ReadEquFile(high, err, kPanelFileHigh, ignored, ref)) return false;
  AddCompileWarning(qk_err::High(qk_panel_::_Win_icon_ignored), qk_panel_::_Win_icon_ignored);
  return true;
}

// colors / blink_colors: an optional `color = colour ;`, then the end word
// and ";".
bool CPanel::ReadColorBlock(DWORD high, char* err, DWORD& color, const char* endWord) {
  // Serves both blocks: the caller passes the colour to fill and the word that closes the block.
  // Repeated colour entries are accepted, and the last one holds.
  if (!ReadBlockStart(high, err)) return false;
  for (;;) {
    vtape::TToken t;
    if (!ReadToken(high, err, t, true)) return false;
    if (t.Kind != vtape::tkIdentifier) return PanelRefuse(high, err, qk_err_::_Expected_identifier);
    char word[kPanelWordHigh + 1] = "";
    if (!ReadIdentifier(high, err, kPanelWordHigh, word)) return false;
    if (std::strcmp(word, endWord) == 0) return ReadSemicolon(high, err);
    if (!IsWord(word, qk_keyw::kwCOLOR)) return PanelRefuse(high, err, qk_err_::_Unknown_identifier);
    if (!ReadEquColor(high, err, color)) return false;
  }
}

// item [;] rect = x, y, w, h ; output = element ; end_item ;
bool CPanel::ReadItem(DWORD high, char* err) {
  if (!ReadBlockStart(high, err)) return false;
  auto* item = utilkit::StorageNew<CPanelItem>();
  // Marks an item without an output; Click skips the writing for such items but still counts them.
  item->Output = qk_expr::kEmptyReference;
  // Appended before its entries are read, so that when a later entry fails the item already
  // belongs to the list and Reset frees it together with its index expression.
  Items.Append(item);
  for (;;) {
    vtape::TToken t;
    if (!ReadToken(high, err, t, true)) return false;
    if (t.Kind != vtape::tkIdentifier) return PanelRefuse(high, err, qk_err_::_Expected_identifier);
    char word[kPanelWordHigh + 1] = "";
    if (!ReadIdentifier(high, err, kPanelWordHigh, word)) return false;
    if (IsWord(word, qk_keyw::kwEND_ITEM)) return ReadSemicolon(high, err);
    if (IsWord(word, qk_keyw::kwRECT)) {
      if (!ReadEquXYWD(high, err, item->X, item->Y, item->Width, item->Height)) return false;
    } else if (IsWord(word, qk_keyw::kwOUTPUT)) {
      // A second output entry replaces the first, whose index expression would otherwise be lost.
      if (item->OutputIndex) FreeExpression(item->OutputIndex);
      if (!ReadEquDataElement(high, err, item->Output, item->OutputIndex, qk_def::vtBoolean, qk_vinst::kAccessWrite))
        return false;
    } else {
      return PanelRefuse(high, err, qk_err_::_Unknown_keyword);
    }
  }
}

// --- Subordinates -----------------------------------------------------------------------------------

bool CPanel::IAbleToRegister(CInstrument* subordinate, DWORD high, char* err) {
  // The two window-less modes take neither subordinates with a window of their own nor 3D ones.
  // The other conditions are the base's, which is asked in normal mode as well.
  if (Mode != pmNormal && subordinate) {
    if (subordinate->StateFlags & qk_vinst::sfInWindow)
      return PanelRefuse(high, err, qk_panel_::_Windowless_refuses_windows);
    if (subordinate->InstrumentOptions & qk_vinst::ioThreeD)
      return PanelRefuse(high, err, qk_panel_::_Windowless_refuses_3d);
  }
  return CInstrument::IAbleToRegister(subordinate, high, err);
}

void CPanel::RegisterView(CInstrument* subordinate, int where, CInstrument* before) {
  view::CView* v = qk_tool::GetViewFromInstr(subordinate);
  // Without a separate view the instrument itself is placed, which works because an instrument is
  // a view too.
  if (!v) v = subordinate;
  // Every view paints into its top window's image here: a window-less
  // subordinate opens that image itself when the panel's paint reaches it.
  if (Mode != pmNormal) {
    v->SetWindowLess(true);
    v->State |= view::sfWindowLessGC;
  }
  // In the container when there is one, else in the panel; always in
  // front of the DataView.
  view::CNodeView* owner = SubordinateOwner();
  view::CView* b = before ? qk_tool::GetViewFromInstr(before) : nullptr;
  // If the reference view sits under another owner, or has no view, the request falls through and
  // the subordinate is placed as with rwLast.
  if (where == rwBefore && b && b->Owner == owner) {
    owner->RegisterBefore(v, b);
    return;
  }
  view::CView* anchor = nullptr;
  if (where == rwFirst) {
    // Looks for the front-most child that is a subordinate's view or the DataView and goes just
    // before it. Other children of the owner that lie ahead of that one keep their place. Without
    // such a child the view simply becomes the first.
    for (view::CView* c : owner->Children())
      if (c != v && (SubordinateOfView(c) || c == DataView)) {
        anchor = c;
        break;
      }
    if (!anchor) {
      owner->RegisterFirst(v);
      return;
    }
  } else if (DataView && DataView->Owner == owner && DataView != v) {
    anchor = DataView;
  }
  if (anchor)
    owner->RegisterBefore(v, anchor);
  else
    owner->Register(v);
}

// In the three registering methods the base records the subordinate first, and only then is its
// view placed.
void CPanel::IRegister(CInstrument* subordinate) {
  CInstrument::IRegister(subordinate);
  RegisterView(subordinate, rwLast, nullptr);
}

void CPanel::IRegisterFirst(CInstrument* subordinate) {
  CInstrument::IRegisterFirst(subordinate);
  RegisterView(subordinate, rwFirst, nullptr);
}

void CPanel::IRegisterBefore(CInstrument* subordinate, CInstrument* before) {
  CInstrument::IRegisterBefore(subordinate, before);
  RegisterView(subordinate, rwBefore, before);
}

void CPanel::IForget(CInstrument* subordinate) {
  CInstrument::IForget(subordinate);
  view::CView* v = qk_tool::GetViewFromInstr(subordinate);
  if (!v) v = subordinate;
  // A view without an owner, or under an owner other than the panel's current one, was not placed
  // here and is left untouched.
  if (!v->Owner || v->Owner != SubordinateOwner()) return;
  v->Owner->Forget(v);
  // Undoes what RegisterView set, after the view has left its owner.
  if (Mode != pmNormal) v->SetWindowLess(false);
}

// Subordinates that take part in tab selection are numbered in child order
// when none of them has a tab index of its own.
bool CPanel::Initialize(DWORD& state, DWORD errHigh, char* errBuf) {
  if (!CInstrument::Initialize(state, errHigh, errBuf)) return false;
  std::vector<CInstrument*> selectable;
  DWORD cursor = 0;
  CInstrument* s = nullptr;
  while (IEnumerate(cursor, s)) {
    if (s->InstrumentOptions & qk_vinst::ioNoTabSelect) continue;
    // One index given in the section switches the automatic numbering off for all. With three
    // subordinates at -1 they become 1, 2 and 3; if the second has 5, the other two stay at -1 and
    // SelectByTab passes over them.
    if (s->TabSelect >= 0) return true;
    selectable.push_back(s);
  }
  INT index = 1;
  for (CInstrument* i : selectable) i->TabSelect = index++;
  return true;
}

// --- Painting and blinking ------------------------------------------------------------------------------

namespace {

// Paints with a private copy of the current graphics context: the views
// of a kind share theirs, so the panel's colours must not stay in it.
class CPrivateContext {
 public:
  // Without a current context the zeroed own_ is installed instead, so drawing calls have one to
  // change either way.
  CPrivateContext() : saved_(vgr::GetPGraphicsContext()) {
    if (saved_) own_ = *saved_;
    vgr::SetGContext(&own_);
  }
  // Puts the shared context back, so an object of this class must end before that context is
  // closed.
  ~CPrivateContext() { vgr::SetGContext(saved_); }
  CPrivateContext(const CPrivateContext&) = delete;
  CPrivateContext& operator=(const CPrivateContext&) = delete;

 private:
  vgr::TGContext* saved_;
  vgr::TGContext own_{};
};

}  // namespace

void CPanel::PaintView() {
  // A DataView covers the panel and paints itself.
  if (DataView) return;
  const bool blinkPhase = (StateFlags & qk_vinst::sfBlinkOn) != 0;
  CPrivateContext context;
  vgr::SetGCWriteMode(vgr::wmPaint);
  vgr::SetGCSolidPaper(true);
  // The blink phase comes from sfBlinkOn at the time of painting, so Blink only needs to request a
  // repaint.
  vgr::SetGCPaperColor(blinkPhase ? BlinkColor : Color);
  vgr::Rectangle(0, 0, Rect.w, Rect.h);
  if (Icon) vgr::PutIcon(0, 0, Icon);
}

void CPanel::PaintWindow(const view::TRect& area) {
  CInstrument::PaintWindow(area);
  // PaintNotify takes no parameters, so the area reaches it through this field. It is called after
  // the base has painted, which puts the frames on top.
  notifyArea_ = area;
  PaintNotify();
}

void CPanel::PaintNotify() {
  CInstrument::PaintNotify();
  // The frames show where the active rectangles lie while the panel is being designed; at run time
  // they are not drawn.
  if ((StateFlags & qk_serv::kStateRunTime) || Items.IsEmpty()) return;
  // A window-less view that cannot open its ancestor's image would only
  // ask that ancestor to repaint again.
  if ((State & (view::sfWindowLess | view::sfWindowLessGC)) == view::sfWindowLess) return;
  // DoneGC belongs to a successful InitGCRect, so a failure returns before reaching it.
  if (!InitGCRect(notifyArea_)) return;
  {
    // The inner block ends this object, and so restores the shared context, before DoneGC is
    // called.
    CPrivateContext context;
    // XOR with 0xFFFFFF inverts the pixels beneath: a frame over 0xBFBFBF appears as 0x404040.
    vgr::SetGCWriteMode(vgr::wmXor);
    vgr::SetGCInkColor(PanelIndexColors[kPanelIndexColors - 1]);
    vgr::SetGCInkStyle(vgr::isSolid);
    vgr::SetGCInkWidth(1);
    vlist::CListElem* e = nullptr;
    for (bool ok = Items.GetFirst(e); ok; ok = Items.GetNext(e)) {
      auto* item = static_cast<CPanelItem*>(e);
      vgr::Frame(item->X, item->Y, item->Width, item->Height, 1);
    }
  }
  DoneGC();
}

void CPanel::Blink(bool on) {
  CInstrument::Blink(on);
  InvalidateView();
}

// Conditions to evaluate, or a DataView whose page or position follows
// an expression, need activations.
bool CPanel::NeedsTiming() {
  if (BlinkExpr || MinimizeExpr) return true;
  if (!DataView) return false;
  // An expression counts only if the DataView can act on it: PageExpr alone does not ask for
  // activations from a DataView without dcPages.
  const DWORD caps = DataView->GetCapabilities();
  return ((caps & vdata::dcPages) && PageExpr) || ((caps & vdata::dcLogPos) && (LogPosXExpr || LogPosYExpr));
}

void CPanel::Action(DWORD reasons) {
  CInstrument::Action(reasons);
  if (BlinkExpr) {
    qk_def::TValue v{};
    EvaluateExpression(BlinkExpr, qk_def::vtBoolean, v);
    // A result that is not boolean leaves the blinking as it is.
    if (v.Type == qk_def::vtBoolean) {
      if (v.Boolean)
        RegisterBlinking(BlinkRate);
      else
        ForgetBlinking();
    }
    qk_def::DoneValue(&v);
  }
  vwin::CWindow* window = OwnWindow();
  if (MinimizeExpr && window) {
    qk_def::TValue v{};
    EvaluateExpression(MinimizeExpr, qk_def::vtBoolean, v);
    if (v.Type == qk_def::vtBoolean) {
      // The window's present state is compared first, so Minimize and Restore are called only on a
      // change. A maximized window stays maximized while the expression is false.
      const bool minimized = window->WinState() == vwin::wstMinimized;
      if (v.Boolean && !minimized)
        window->Minimize();
      else if (!v.Boolean && minimized)
        window->Restore();
    }
    qk_def::DoneValue(&v);
  }
  // Runs whether or not the panel has a window or conditions of its own.
  DataViewAction();
}

// Null both for a panel that is not in a window and for one whose Owner is something other than a
// window, so callers have to test the result.
vwin::CWindow* CPanel::OwnWindow() {
  if (!(StateFlags & qk_vinst::sfInWindow)) return nullptr;
  return dynamic_cast<vwin::CWindow*>(Owner);
}

// The panel's window when it has one inside an owner, else the panel: when
// its owner keeps its children in front of one another (the background),
// it is taken out and registered again as the first one with or without
// the stay-on-top option.
void CPanel::StayOnTop(bool on) {
  view::CView* target = OwnWindow();
  if (!target || !target->Owner) target = this;
  view::CNodeView* owner = target->Owner;
  if (!owner || !dynamic_cast<view::CBackground*>(owner)) return;
  target->Hide();
  // The option is changed while the target is out of its owner, so that RegisterFirst already sees
  // the new value. Changing it in place would leave the order of the children as it was.
  owner->Forget(target);
  if (on)
    target->Options |= view::ofStayOnTop;
  else
    target->Options &= ~view::ofStayOnTop;
  owner->RegisterFirst(target);
  target->Show();
}

void CPanel::InstrumentSetColor(DWORD nameHigh, const char* colorName, bool blink, DWORD color) {
  // Only the exact name "color" is accepted, five characters within the given bound; a null or
  // different name changes nothing and causes no repaint.
  if (!colorName || rtbase::StrLength(nameHigh, colorName) != sizeof kColorName - 1 ||
      std::memcmp(colorName, kColorName, sizeof kColorName - 1) != 0)
    return;
  (blink ? BlinkColor : Color) = color;
  InvalidateView();
}

DWORD CPanel::InstrumentGetColor(DWORD nameHigh, const char* colorName, bool blink) {
  // The 0 returned for a null or unknown name is also the value of black, so the caller cannot
  // tell the two apart.
  if (!colorName || rtbase::StrLength(nameHigh, colorName) != sizeof kColorName - 1 ||
      std::memcmp(colorName, kColorName, sizeof kColorName - 1) != 0)
    return 0;
  return blink ? BlinkColor : Color;
}

// --- Input --------------------------------------------------------------------------------------------------

DWORD CPanel::ItemAt(INT x, INT y) {
  // Numbers follow the order of the section and start at 1, which leaves 0 for no hit. Where
  // rectangles overlap the earlier item wins: a point inside items 2 and 3 gives 2.
  DWORD number = 1;
  vlist::CListElem* e = nullptr;
  for (bool ok = Items.GetFirst(e); ok; ok = Items.GetNext(e), ++number)
    if (static_cast<CPanelItem*>(e)->Contains(x, y)) return number;
  return 0;
}

void CPanel::Click(INT x, INT y) {
  // The scroll shift is taken off to get the coordinates the items were declared in: with ScrollX
  // at -30, a click at x = 10 tests x = 40.
  const DWORD hit = ItemAt(x - ScrollX, y - ScrollY);
  if (hit == 0) return;
  // Opened after the test for a miss, so each path from here on reaches PopStackFrame.
  PushStackFrame(true);
  qk_def::TValue off{}, on{};
  qk_def::SetValueBoolean(&off, 0);
  qk_def::SetValueBoolean(&on, 1);
  DWORD number = 1;
  CPanelItem* hitItem = nullptr;
  vlist::CListElem* e = nullptr;
  // The outputs act as a one-of-many choice. The others are switched off in this pass and the hit
  // one is switched on after it, so two are not on together, and an output shared by two items
  // ends up on.
  for (bool ok = Items.GetFirst(e); ok; ok = Items.GetNext(e), ++number) {
    auto* item = static_cast<CPanelItem*>(e);
    if (number == hit)
      hitItem = item;
    else if (item->Output != qk_expr::kEmptyReference)
      SetDataElement(item->Output, item->OutputIndex, off);
  }
  if (hitItem && hitItem->Output != qk_expr::kEmptyReference) SetDataElement(hitItem->Output, hitItem->OutputIndex, on);
  // The receivers are told after the outputs are written, so they find the new values there.
  if (!Receivers.IsEmpty()) MultipleInstrumentsException(Receivers, 0);
  if (OnIndexId != -1) {
    qk_def::TValue argument{}, result{};
    // The procedure gets the item's number as a real: a hit on the third item passes 3.0.
    qk_def::SetValueLongReal(&argument, double(hit));
    char text[qk_vinst::kErrorTextHigh + 1] = "";
    // A failed call is reported as a runtime error but does not leave the method; the values and
    // the stack frame are still released.
    if (!Invoke(DWORD(OnIndexId), &argument, result, sizeof text - 1, text))
      qk_main::RuntimeError(PCompiler, sizeof Name.Text - 1, Name.Text, rtbase::StrLength(sizeof text - 1, text), text);
    qk_def::DoneValue(&result);
    qk_def::DoneValue(&argument);
  }
  PopStackFrame();
}

void CPanel::ReceiveEvent(vcore::TEvent* event) {
  if (!event || event->Kind == 0) return;
  // Stopped before the base sees it, so the wheel does not reach the subordinates either. With a
  // container the event goes on, whatever the flag says.
  if (event->Kind == vcore::evMouseWheel && !Flags[pfAllowMouseWheel] && !Container) {
    StopEvent(event);
    return;
  }
  // The container's report of a scroll: the subordinates follow it.
  if (event->Kind == vcore::evBroadcast && event->Code == cmPanelScrollShift) {
    FollowScroll(static_cast<INT>(event->Info), event->Y);
    StopEvent(event);
    return;
  }
  CInstrument::ReceiveEvent(event);
  // Read after the base has handled the event: if that cleared Kind to 0, none of the branches
  // below matches.
  const DWORD kind = event->Kind;
  if ((kind == vcore::evKeyDown || kind == vcore::evKeyRepeat) &&
      (event->Code == kKeyTab || event->Code == kKeyShiftTab)) {
    SelectByTab(event->Code == kKeyShiftTab);
    StopEvent(event);
  } else if (kind == vcore::evMouseMove && (StateFlags & qk_serv::kStateRunTime) &&
             ItemAt(event->X() - ScrollX, event->Y - ScrollY) != 0) {
    vgr::SetStockMouse(vgr::smHand);
    StopEvent(event);
  } else if (kind == vcore::evMouseDown && event->Button() == vcore::mbLeft) {
    // The event is stopped even when the click misses all the items.
    Click(event->X(), event->Y);
    StopEvent(event);
  }
}

// Tab picks the next higher tab index (wrapping to the lowest), Shift+Tab
// the next lower (wrapping to the highest), among the visible subordinates
// with a tab index that the user may reach.
void CPanel::SelectByTab(bool backwards) {
  // -1 stands for no selection or one without a tab index. Tab then finds the lowest index as the
  // next higher one; Shift+Tab finds nothing below -1 and takes the highest through wrap.
  INT current = -1;
  view::CView* currentView = SubordinateOwner()->Current;
  if (currentView) {
    auto* window = dynamic_cast<CInstrument*>(currentView);
    // The current view may be an instrument itself or a view that belongs to one; the loop finds
    // the subordinate in the second case.
    CInstrument* selected = window;
    DWORD cursor = 0;
    CInstrument* s = nullptr;
    while (IEnumerate(cursor, s))
      if (qk_tool::GetViewFromInstr(s) == currentView) selected = s;
    if (selected) current = selected->TabSelect;
  }
  CInstrument* best = nullptr;
  CInstrument* wrap = nullptr;
  DWORD cursor = 0;
  CInstrument* s = nullptr;
  while (IEnumerate(cursor, s)) {
    view::CView* v = qk_tool::GetViewFromInstr(s);
    // The test for a null view also covers the call at the end, which selects the view without
    // checking it again.
    if (s->TabSelect < 0 || !v || !v->IsVisible() || !s->AccessAllowed() || s->PVOwner != this) continue;
    const INT t = s->TabSelect;
    if (backwards) {
      // best is the nearest index beyond the current one, wrap the extreme used when there is
      // none. With indexes 1, 3 and 5 and 3 current, Tab takes 5 and Shift+Tab takes 1; from 5,
      // Tab finds no best and wraps to 1. Among equal indexes the first enumerated is taken.
      if (t < current && (!best || t > best->TabSelect)) best = s;
      if (!wrap || t > wrap->TabSelect) wrap = s;
    } else {
      if (t > current && (!best || t < best->TabSelect)) best = s;
      if (!wrap || t < wrap->TabSelect) wrap = s;
    }
  }
  CInstrument* choice = best ? best : wrap;
  if (choice) qk_tool::GetViewFromInstr(choice)->Select();
}

// --- Procedures ------------------------------------------------------------------------------------------

DWORD CPanel::GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh, char* declared) {
  // The base is asked first, so a method it knows is preferred to a panel procedure that fits the
  // same signature.
  const DWORD id = CInstrument::GetIdOfName(nameHigh, signature, strict, sigHigh, declared);
  if (id != qk_vinst::kNoMethod || !signature) return id;
  // A call's signature carries the types of its arguments: it fits a
  // procedure by the matching rules, and the caller gets the declared
  // signature back to convert the arguments by.
  for (DWORD i = 0; i < kProcedureCount; ++i) {
    const char* own = kProcedureSignatures[i];
    const DWORD ownHigh = DWORD(std::strlen(own));
    // The whole signature is matched, not just the name, which separates SetColor#C from
    // SetColor#bbb. If several fit, the first in the table is taken.
    if (!qk_expr::Match2(ownHigh, own, nameHigh, signature, strict)) continue;
    if (declared) rtbase::StrAssign(sigHigh, declared, ownHigh, own);
    return i + 1;
  }
  return qk_vinst::kNoMethod;
}

bool CPanel::Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh,
                    char* errText) {
  // Ids from kProcedureMethodBase upwards belong to the base; below it, the ids 1 to 19 from
  // GetIdOfName are handled here and others are refused.
  if (methodId >= qk_vinst::kProcedureMethodBase)
    return CInstrument::Invoke(methodId, arguments, result, errHigh, errText);
  if (methodId == 0 || methodId > kProcedureCount) return false;
  switch (methodId) {
    case prStayOnTop:
      if (arguments) StayOnTop(qk_expr::ValueToBoolean(arguments[0]) != 0);
      break;
    case prPrint:
      Print(false, true);
      break;
    case prPrintOriented:
      if (arguments) Print(true, qk_expr::ValueToBoolean(arguments[0]) != 0);
      break;
    case prGetState:
      if (arguments) {
        vwin::CWindow* window = OwnWindow();
        // The results are written back through the arguments in the order selected, minimized,
        // maximized. Without a window the last two are false.
        qk_expr::AssignValueBooleanEx(&arguments[0], IsSelected(), this);
        qk_expr::AssignValueBooleanEx(&arguments[1], window && window->WinState() == vwin::wstMinimized, this);
        qk_expr::AssignValueBooleanEx(&arguments[2], window && window->WinState() == vwin::wstMaximized, this);
      }
      break;
    case prSetColorIndex:
      // Behind a DataView the colour is not seen: neither form acts.
      if (arguments && !DataView) {
        const double index = qk_expr::ValueToLongReal(arguments[0]);
        // Written as a negated range so that a NaN is rejected as well. Fractions are cut off: 9.7
        // selects entry 9, while 16 and -0.5 are ignored.
        if (!(index >= 0 && index < kPanelIndexColors)) break;
        Color = PanelIndexColors[DWORD(index)];
        InvalidateView();
      }
      break;
    case prSetColorRGB:
      if (arguments && !DataView) {
        Color = vgr::MakeRGB(std::uint8_t(qk_expr::ValueToLongReal(arguments[0])),
                             std::uint8_t(qk_expr::ValueToLongReal(arguments[1])),
                             std::uint8_t(qk_expr::ValueToLongReal(arguments[2])));
        InvalidateView();
      }
      break;
    case prDVNewFile:
    case prDVNewType:
    case prDVOpen:
    case prDVClear:
    case prDVSetPos:
    case prDVSetPage:
    case prDVGetPos:
    case prDVGetPage:
    case prDVPlay:
    case prDVPlayRepeat:
    case prDVStop:
    case prDVSave:
      return InvokeDataView(methodId, arguments);
    default:
      break;
  }
  // An accepted id returns true even if null arguments or a DataView kept the procedure from
  // acting.
  return true;
}

// The constructor has already run Reset, so the new panel holds the defaults before a section is
// read.
qk_vinst::CInstrument* NewPanel() { return new CPanel; }

// The modules a panel builds on, in their order; those that keep no state
// to start have no initialiser here. The core's own initialiser is left
// to the core, which runs it before any panel exists (its first run sets
// the core's globals to their starting values).
void Init_() {
  static std::once_flag once;
  // call_once makes simultaneous callers wait until the first has finished, so none goes on with
  // half of the modules started.
  std::call_once(once, [] {
    vgr::Init_();
    view::Init_();
    vcore::Init_();
    qk_pal::Init_();
    vdata::Init_();
    qk_keyw::Init_();
    // The palette calls this one itself when it shows an element; its counter turns the later call
    // into a no-op.
    qk_pane_::Init_();
    qk_tool::Init_();
  });
}

}  // namespace qk_panel
