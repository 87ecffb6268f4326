// The alarm viewer's section in the application source (ReadSelf,
// vi_alarmview/viewer.h): the base's keywords, the viewer's own keys, the
// column lists, the colors and message blocks, print_setup and data_group
// with the viewer's own item blocks, then the checks of the groups, the
// panes rebuilt and placed, and the groups' entries resolved.
#include <cstring>
#include <string>
#include <string_view>

#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_err/messages.h"
#include "qk_keyw/keywords.h"
#include "rtbase/str.h"
#include "vchtool/chtool.h"
#include "vi_aldlg/content.h"
#include "vi_alarmview/columns.h"
#include "vi_alarmview/frame.h"
#include "vi_alarmview/viewer.h"
#include "vi_dlg/groups.h"
#include "vi_dlg/names.h"
#include "vi_dlg/print.h"
#include "vi_dlg/readers.h"
#include "views/vtape.h"

namespace vi_alarmview {

namespace {

using namespace vi_aldlg;
using vi_dlg::kNoConstant;

// Names ending in High give the highest index of a buffer, not its size, so arrays are declared
// with one more: 255 goes with char[256].
constexpr DWORD kWordHigh = 255;
constexpr DWORD kInstrumentIdHigh = 79;
// Counts the entries written, "none" included. After twelve entries and a comma, a further name is
// refused with the message that asks for a semicolon.
constexpr DWORD kListMost = 12;
constexpr DWORD kAggregateMost = 19;
constexpr char kwEND_ALARM_VIEWER[] = "end_alarm_viewer";
// The column names in kind order; list_content has "none" last.
const char* const kListWords[] = {"icon", "name",     "alarm_kind", "event_kind", "alarm_state",
                                  "text", "alarm_id", "priority",   "operator",   "date",
                                  "time", "value",    "none"};
// The position of a name is its kind number, which is stored in the layouts and used as a bit
// number in the content sets, so a reordering changes what both mean. Kinds 0 to 7 are the same
// columns in the two tables; from 8 on they differ, as 9 is "date" in the list and "rise_date"
// here.
const char* const kAggregateWords[] = {
    "icon",          "name",          "alarm_kind",      "event_kind",      "alarm_state",      "text",
    "alarm_id",      "priority",      "rise_operator",   "rise_date",       "rise_time",        "rise_value",
    "finish_operator", "finish_date", "finish_time",     "finish_value",    "confirm_operator", "confirm_date",
    "confirm_time",  "confirm_value"};
// Must stay the index of "none" in kListWords. ColumnKindName and ColumnKindOfName also use it as
// the number of real list columns, so a new column goes before "none" and raises it.
constexpr INT kListNone = 12;

const char* AlreadyDefined() { return "Položka byla již definována"_cz; }
const char* MissingGroupName() { return "Chybí jméno skupiny"_cz; }
const char* BadElementName() { return "Neplatné jméno datového elementu"_cz; }

// The context of one section read.
struct TSectionReader {
  CAlarmViewer* In;
  // The keys are written straight into the viewer's model. When a later key fails, the values set
  // by the earlier ones remain.
  CAlarmViewerModel& M;
  DWORD High;
  char* Err;
  // Tells ReadSelf, after the last keyword, that the panes have to be rebuilt. Keys raise it and
  // none lowers it.
  bool Changed = false;

  // Returns false so that a caller can report and leave in one statement. The text is copied into
  // Err, so a temporary string may be passed.
  bool Fail(const char* text) {
    rtbase::StrAssign(High, Err, DWORD(std::strlen(text)), text);
    return false;
  }
  // The token is copied into a string first, because a string_view need not end with a zero and
  // CodedError takes a C string.
  bool Coded(const char* code, const char* message, std::string_view token) {
    return vi_dlg::CodedError(High, Err, code, message, std::string(token).c_str());
  }
  // False means that no token was delivered. Columns and Colours take it as a failure, whereas
  // Messages and the loop of ReadSelf take it as the end of the input.
  bool Token(vtape::TToken& t) { return In->ReadToken(High, Err, t, false); }
  bool Card(DWORD& value) {
    DWORD c = kNoConstant;
    return vi_dlg::ReadEquCardinal(In, High, Err, true, value, c);
  }
  // Taking the array by reference lets the compiler supply its size, so the limit passed is the
  // last index: a char[80] gives 79. A plain pointer does not compile here.
  template <std::size_t N>
  bool Text(char (&text)[N]) {
    DWORD c = kNoConstant;
    return vi_dlg::ReadEquString(In, High, Err, true, DWORD(N - 1), text, c);
  }
  bool Word(char (&word)[kWordHigh + 1]) { return vi_dlg::ReadEquIdentifier(In, High, Err, kWordHigh, word); }
  // The names are passed with the index of their last character. They must not be empty, since 0 -
  // 1 wraps round in the unsigned length.
  bool Set(DWORD& bits, const char* names) {
    return In->ReadEquBitset(High, Err, bits, DWORD(std::strlen(names) - 1), names);
  }
  // A set key: the changed flag when it is not empty (it was cleared at the start).
  bool ContentSet(DWORD& bits, const char* names) {
    if (!Set(bits, names)) return false;
    if (bits != 0) Changed = true;
    return true;
  }
  bool Columns(bool list);
  bool Colours();
  bool Messages(const char* block, const char* const* names, char (*texts)[kKindTextHigh + 1]);
  bool Key(const std::string& w);
};

// A column list: "=", then names separated by "," up to ";".
bool TSectionReader::Columns(bool list) {
  // The list replaces what an earlier one set. "name, none, date;" gives the layout 1, 9 followed
  // by kNoColumn and a set with bits 1 and 9 (0x202), with three entries counted.
  if (!In->ReadEqu(High, Err)) return false;
  INT(&layout)[kLayoutSize] = list ? M.ListLayout : M.AggregateLayout;
  DWORD& set = list ? M.ListContent : M.AggregateContent;
  const DWORD most = list ? kListMost : kAggregateMost;
  const char* const* names = list ? kListWords : kAggregateWords;
  const INT count = list ? INT(std::size(kListWords)) : INT(std::size(kAggregateWords));
  // The whole array is reset before it is filled, so the places after the last column mark its end
  // and nothing of a longer earlier list remains.
  for (INT& k : layout) k = kNoColumn;
  set = 0;
  DWORD entries = 0, place = 0;
  for (;;) {
    vtape::TToken t;
    if (!Token(t)) return false;
    const std::string w(t.Text, t.Length);
    if (t.Kind != vtape::tkIdentifier) return Fail(qk_err_::_Expected_identifier);
    // Tested before the name is looked up, so even an unknown word past the limit gets the message
    // about the semicolon.
    if (entries == most) return Fail(qk_err_::_Expected_semicolon);
    INT kind = -1;
    for (INT i = 0; i < count; ++i)
      if (w == names[i]) kind = i;
    if (kind < 0) return Fail(qk_err_::_Unknown_keyword);
    // "none" (list_content only) takes no place in the layout: every
    // reader of a layout ends it at its first -1.
    if (!(list && kind == kListNone)) {
      // The set built so far doubles as the record of the columns already seen. "none" does not
      // come through here, so repeating it is no error.
      if ((set & (1u << kind)) != 0) return Fail((w + ": " + AlreadyDefined()).c_str());
      set |= 1u << kind;
      layout[place++] = kind;
    }
    // Counted for "none" too, which is why entries and place can differ.
    ++entries;
    if (!Token(t)) return false;
    if (t.Kind == vtape::tkSemicolon) break;
    if (t.Kind != vtape::tkComma) return Fail(qk_err_::_Expected_comma_or_semicolon);
  }
  // Raised for a list that is not empty even when its set equals the former one: a mere change of
  // order would not show in the comparison of sets at the end of ReadSelf.
  if (set != 0) Changed = true;
  return true;
}

// Does not raise Changed, since new colors need no new panes: ReadSelf hands the sheet and text
// colors to the existing tables itself.
bool TSectionReader::Colours() {
  struct TNamed {
    const char* Name;
    vgr::TColor CAlarmViewerModel::*Field;
  };
  // Ties a keyword to the model field it fills. Another color needs a row here and no further
  // branch in the loop.
  static const TNamed kNamed[] = {
      {"text_color", &CAlarmViewerModel::TextColor},
      {"sheet_color", &CAlarmViewerModel::SheetColor},
      {"active_alarm", &CAlarmViewerModel::ActiveAlarm},
      {"active_confirmed_alarm", &CAlarmViewerModel::ActiveConfirmedAlarm},
      {"inactive_alarm", &CAlarmViewerModel::InactiveAlarm},
      {"inactive_confirmed_alarm", &CAlarmViewerModel::InactiveConfirmedAlarm},
      {"confirm_color", &CAlarmViewerModel::ConfirmColor},
  };
  for (;;) {
    vtape::TToken t;
    if (!Token(t)) return false;
    const std::string w(t.Text, t.Length);
    if (t.Kind != vtape::tkIdentifier) return Fail(qk_err_::_Expected_identifier);
    // Tested before the table lookup, because the closing word is not in the table and would be
    // refused as unknown.
    if (w == qk_keyw::kwEND_COLORS) return In->ReadSemicolon(High, Err);
    const TNamed* named = nullptr;
    for (const TNamed& n : kNamed)
      if (w == n.Name) named = &n;
    if (named == nullptr) return Fail(qk_err_::_Unknown_keyword);
    // The color is read into a local that starts with the present value and is stored after a
    // successful read, so a failed one leaves the field as it was.
    DWORD c = M.*named->Field;
    if (!In->ReadEquColor(High, Err, c)) return false;
    M.*named->Field = c;
  }
}

bool TSectionReader::Messages(const char* block, const char* const* names, char (*texts)[kKindTextHigh + 1]) {
  char end[kWordHigh + 1] = {};
  // The closing word is derived from the block's own name, so the caller must pass exactly the
  // keyword that opened the block. The name goes with its last index, 17 for "alarm_kind_message".
  vi_dlg::MakeEndKeyword(DWORD(std::strlen(block)) - 1, block, kWordHigh, end);
  for (;;) {
    vtape::TToken t;
    // Running out of tokens is not reported here. Control returns to ReadSelf, which asks for the
    // next token itself and leaves its loop if there is none.
    if (!Token(t)) return true;
    const std::string w(t.Text, t.Length);
    if (w == end) return In->ReadSemicolon(High, Err);
    INT i = -1;
    // Names and texts are paired by index, and both arrays must have at least four entries.
    for (INT k = 0; k < 4; ++k)
      if (w == names[k]) i = k;
    if (i < 0) return Coded("E012: ", qk_err_::_Expected_identifier, w);
    if (!Text(texts[i])) return false;
  }
}

// The alarm viewer's item block: each data_element appends an entry, a
// mask sets the entry appended last (a mask before the first entry has
// none to set and is passed over); other words are skipped.
bool ReadAlarmItemBlock(qk_vinst::CInstrument* in, DWORD, const char* endKeyword, vchart::CGroupItemList& list,
                        DWORD errHigh, char* err) {
  // Borrowed: the list holds the entry, and the pointer merely tells a following mask where to go.
  vchart::CGroupItem* last = nullptr;
  for (;;) {
    vtape::TToken t;
    if (!in->ReadToken(errHigh, err, t, false)) return true;
    const std::string_view w(t.Text, t.Length);
    DWORD constElem = kNoConstant;
    if (w == endKeyword) return in->ReadSemicolon(errHigh, err);
    if (w == "data_element") {
      char name[vi_dlg::kEntryNameHigh + 1] = {};
      INT index = 0;
      if (!vi_dlg::ReadEquElementRef(in, errHigh, err, true, kAlarmNameHigh, name, index, constElem)) return false;
      // An empty name makes no entry. If the block ends with no entry at all, Key refuses the
      // whole group.
      if (name[0] == 0) continue;
      auto* item = new vchart::CGroupItem;
      rtbase::StrAssign(kAlarmNameHigh, item->Name, DWORD(std::strlen(name)), name);
      // Kept for the check in ReadSelf, which runs long after this text has been read and still
      // has to report a bad name at its place in the source.
      item->NamePosition = INT(in->GetCurrentTapeReaderOffset());
      list.Append(item);
      last = item;
    } else if (w == "mask") {
      char mask[kAlarmNameHigh + 1] = {};
      DWORD c = kNoConstant;
      // Read even when there is no entry to receive it, so that the value is consumed and not
      // taken for keywords.
      if (!vi_dlg::ReadEquString(in, errHigh, err, true, kAlarmNameHigh, mask, c)) return false;
      if (last != nullptr) rtbase::StrAssign(sizeof last->Mask - 1, last->Mask, DWORD(std::strlen(mask)), mask);
    }
  }
}

// Called with the keyword already read; the branch reads whatever follows it. False ends the
// reading of the section, true lets ReadSelf go on with the next token.
bool TSectionReader::Key(const std::string& w) {
  if (w == "instrument_handle") {
    // The value is read to get past it in the source and then dropped.
    DWORD ignored = 0;
    return Card(ignored);
  }
  if (w == "instrument_id") {
    char ignored[kInstrumentIdHigh + 1] = {};
    return Text(ignored);
  }
  if (w == "content") return ContentSet(M.Content, kContentWords);
  if (w == "tool_content") return ContentSet(M.ToolContent, kToolWords);
  if (w == "list_content") return Columns(true);
  if (w == "aggregate_content") return Columns(false);
  if (w == "show_events") {
    const DWORD before = M.ShowEvents;
    // Read into a local, so a failed read leaves the model's set alone and the new value can be
    // compared with the old.
    DWORD bits = 0;
    if (!Set(bits, kShowWords)) return false;
    // The group bit is not spelled in the source but follows from "confirm". ReadSettingsSection
    // applies the same rule.
    if ((bits & kShowConfirm) != 0) bits |= kShowConfirmGroup;
    M.ShowEvents = bits;
    if (bits != before) Changed = true;
    return true;
  }
  if (w == "table_type" || w == "sort_order" || w == "time_zone") {
    char word[kWordHigh + 1] = {};
    if (!Word(word)) return false;
    if (w == "table_type") {
      // A word other than "aggregate" gives the list. Changed is not raised here, because ReadSelf
      // compares the type with the one before the section.
      M.TableType = std::strcmp(word, "aggregate") == 0 ? kTableAggregate : kTableList;
    } else if (w == "sort_order") {
      M.SortOrder = std::strcmp(word, "descend") == 0 ? kSortDescending : kSortAscending;
      Changed = true;
    } else {
      M.TimeZone = std::strcmp(word, "utc") == 0 ? 1 : 0;
    }
    return true;
  }
  if (w == "history_ratio" || w == "dec_places") {
    // The conditional yields a reference to one of the two fields, so Card stores directly into
    // the model.
    if (!Card(w == "history_ratio" ? M.HistoryRatio : M.DecPlaces)) return false;
    Changed = true;
    return true;
  }
  if (w == "date_mask") return Text(M.DateMask);
  if (w == "time_mask") return Text(M.TimeMask);
  if (w == "font") {
    vgr::TFontInfoEx info;
    void* font = nullptr;
    if (!In->ReadEquFont(High, Err, info, font)) return false;
    // Compared before Take, which is handed the model's font together with the new one.
    if (static_cast<vgr::HFONT>(font) != M.Font) Changed = true;
    M.Fonts.Take(M.Font, static_cast<vgr::HFONT>(font));
    return true;
  }
  if (w == "colors") return In->ReadBlockStart(High, Err) && Colours();
  if (w == "alarm_kind_message")
    return In->ReadBlockStart(High, Err) && Messages("alarm_kind_message", kAlarmKindWords, M.AlarmKindTexts);
  if (w == "event_kind_message")
    return In->ReadBlockStart(High, Err) && Messages("event_kind_message", kEventKindWords, M.EventKindTexts);
  if (w == "alarm_state_message")
    return In->ReadBlockStart(High, Err) && Messages("alarm_state_message", kAlarmStateWords, M.AlarmStateTexts);
  if (w == "print_setup")
    return In->ReadBlockStart(High, Err) &&
           vi_dlg::ReadPrintSetupBlock(In, "end_print_setup", M.PrintSetup, M.Fonts, High, Err);
  if (w == "active_group") {
    if (!Text(M.ActiveGroupName)) return false;
    DWORD number = 0;
    // The name is looked up among the groups read up to this point. Group numbers start at 1: a
    // name not found, or found as 0, selects group 1.
    M.ActiveGroup = M.Groups.FindNumber(M.ActiveGroupName, number) && number != 0 ? number : 1;
    return true;
  }
  if (w == "data_group") {
    // Owned here until Append hands it to the model's list, so the failing path has to delete it.
    auto* g = new vi_dlg::CViewerGroup;
    if (!In->ReadBlockStart(High, Err) ||
        !vi_dlg::ReadDataGroupBlock(In, "end_data_group", *g, High, Err, ReadAlarmItemBlock) ||
        g->Items == nullptr || g->Items->first == nullptr) {
      // Worked out before the delete, since it looks into the group.
      const bool empty = g->Items == nullptr || g->Items->first == nullptr;
      delete g;
      // A group without entries: the shared reader's message, else ours.
      if (empty && Err != nullptr && Err[0] == 0) return Fail(BadElementName());
      return false;
    }
    M.Groups.Append(g);
    return true;
  }
  // Any other word is passed over; the next token is read as a keyword.
  return true;
}

}  // namespace

// --- Column names -------------------------------------------------------------------------------

std::string TrimBlanks(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  // A text of blanks alone leaves here, so the search from the end below is sure to find a
  // character. For " a b" and a tab, first is 1 and last 3, which gives the three characters "a
  // b".
  if (first == std::string_view::npos) return "";
  return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

// A number outside the table, such as the -1 that ends a layout, gives an empty string and not a
// null pointer. For the list, "none" counts as outside.
const char* ColumnKindName(INT kind, bool aggregate) {
  if (aggregate) return kind >= 0 && kind < INT(std::size(kAggregateWords)) ? kAggregateWords[kind] : "";
  return kind >= 0 && kind < kListNone ? kListWords[kind] : "";
}

// The inverse of ColumnKindName: -1 for a name that is no column, which includes "none".
INT ColumnKindOfName(const std::string& name, bool aggregate) {
  const INT count = aggregate ? INT(std::size(kAggregateWords)) : kListNone;
  for (INT k = 0; k < count; ++k)
    if (name == ColumnKindName(k, aggregate)) return k;
  return -1;
}

// The flag must match the table the layout belongs to, since it selects both the names and the
// limit; the same numbers name other columns in the other table.
std::string LayoutToNames(const INT (&layout)[kLayoutSize], bool aggregate) {
  char text[vi_aldlg::kNamesHigh + 1] = {};
  vi_aldlg::IndexesToNames(aggregate ? vi_aldlg::kAggregateNames : vi_aldlg::kListNames, layout,
                           aggregate ? vi_aldlg::kAggregateLimit : vi_aldlg::kListLimit, vi_aldlg::kNamesHigh, text);
  return text;
}

// The way back from LayoutToNames, with the same flag. It passes on the layout alone; the content
// sets are not touched here.
void NamesToLayout(const std::string& names, bool aggregate, INT (&layout)[kLayoutSize]) {
  vi_aldlg::NamesToIndexes(aggregate ? vi_aldlg::kAggregateNames : vi_aldlg::kListNames, names.c_str(), layout);
}

// False is returned for errors that stop the reading or the placement. Bad group and element names
// go to AddCompileError instead: the result is still true, but the panes are neither rebuilt nor
// placed.
bool CAlarmViewer::ReadSelf(DWORD high, char* err) {
  // Set before anything is read. SaveSettings refuses to work while the engine is null.
  Model.Engine = PCompiler;
  Model.Viewer = this;
  // 1. The lists emptied.
  Model.ForgetAlarmList();
  Model.Clear();
  // 2.
  if (err != nullptr) err[0] = 0;
  if (!qk_vinst::CInstrument::ReadSelf(high, err)) return false;
  // 3. (A set the section empties counts as changed too: the panes of the
  // defaults made at the edit-time placement go.)
  const DWORD setsBefore[] = {Model.Content, Model.ToolContent, Model.ListContent, Model.AggregateContent};
  // The sets are emptied so that a key left out of the section means an empty set, not the
  // default.
  Model.Content = Model.ToolContent = Model.ListContent = Model.AggregateContent = 0;
  for (INT& k : Model.ListLayout) k = kNoColumn;
  for (INT& k : Model.AggregateLayout) k = kNoColumn;
  const DWORD typeBefore = Model.TableType;
  TSectionReader r{this, Model, high, err};
  for (;;) {
    vtape::TToken t;
    // Running out of tokens ends the section just as the closing word does, and the checks below
    // still run.
    if (!r.Token(t)) break;
    const std::string w(t.Text, t.Length);
    if (t.Kind != vtape::tkIdentifier) return r.Coded("E011: ", qk_err_::_Expected_identifier, w);
    if (w == kwEND_ALARM_VIEWER) {
      if (!ReadSemicolon(high, err)) return false;
      break;
    }
    DWORD id = 0;
    // The system's keywords are tried first, so a viewer key spelled like one of them would not
    // reach Key.
    if (IsSystemKeyword(DWORD(w.size() - 1), w.c_str(), id)) {
      if (!ReadSystemKeyword(high, err, id)) return false;
      continue;
    }
    if (!r.Key(w)) return false;
  }
  if (Model.TableType != typeBefore) r.Changed = true;
  const DWORD setsAfter[] = {Model.Content, Model.ToolContent, Model.ListContent, Model.AggregateContent};
  for (std::size_t i = 0; i < std::size(setsAfter); ++i)
    if (setsAfter[i] != setsBefore[i]) r.Changed = true;
  // After the last keyword: 1. the tables' colours.
  for (CAlarmTableFrame* f : {UpperFrame, LowerFrame})
    if (f != nullptr && f->Table != nullptr && f->Table->gc != nullptr) {
      f->Table->gc->PaperColor = Model.SheetColor;
      f->Table->gc->TextColor = Model.TextColor;
    }
  // 2. The groups checked.
  bool valid = true;
  // The loops go on after an error, so one read reports the bad names of all the groups together.
  for (vlist::CListElem* e = Model.Groups.first; e != nullptr; e = e->next) {
    vchart::CDataGroup* g = vchart::GroupOf(e);
    if (g->Name[0] == 0) {
      AddCompileError(g->SourcePosition, DWORD(std::strlen(MissingGroupName())) - 1, MissingGroupName());
      valid = false;
    }
    vchart::CGroupItemList* items = g->Items;
    for (vlist::CListElem* i = items != nullptr ? items->first : nullptr; i != nullptr; i = i->next) {
      vchart::CGroupItem* item = vchart::ItemOf(i);
      char message[512] = {};
      if (item->Name[0] == 0) {
        AddCompileError(item->NamePosition, DWORD(std::strlen(BadElementName())) - 1, BadElementName());
        valid = false;
      } else if (!vi_dlg::IsElementOrMask(PCompiler, item->Name, sizeof message - 1, message)) {
        const std::string text = std::string(item->Name) + " : " + BadElementName();
        AddCompileError(item->NamePosition, DWORD(text.size()) - 1, text.c_str());
        valid = false;
      }
    }
  }
  // 3. The panes rebuilt and placed.
  if (valid) {
    // Comes before the type change and the refresh, whose loops read the two frame members anew
    // and so reach the panes as rebuilt.
    if (r.Changed && UpperFrame != nullptr) BuildPanes();
    if (Model.TableType != typeBefore) {
      UpdateTableTypeTool();
      for (CAlarmTableFrame* f : {UpperFrame, LowerFrame})
        if (f != nullptr) f->ChangeDataView();
    }
    for (CAlarmTableFrame* f : {UpperFrame, LowerFrame})
      if (f != nullptr) f->Refresh();
    LayoutPlaced = 0;
    const view::TRect rect = Rect;
    if (!PlaceViews(rect.x, rect.y, rect.w, rect.h, high, err)) {
      ResetViewState(false);
      return false;
    }
    UpdateToolStates();
  }
  // 4. The groups' entries resolved.
  Model.ExpandGroupMasks();
  return true;
}

}  // namespace vi_alarmview
