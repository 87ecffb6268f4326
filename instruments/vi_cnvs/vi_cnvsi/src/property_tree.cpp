// The object parameter inspector's property tree: rows and tables, the
// collector of an object's announced rows, the expansion of text rows,
// vertex captions, the conversion of rows back into value records, the
// application to the object, the checks of typed cell texts and the list
// edits (vertices, gradient and conditional colours). The appearance rows
// are appearance_rows.cpp.
#include "vi_cnvsi/property_tree.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "qk/cp1250.h"
#include "qk_err/messages.h"
#include "qk_net/value.h"
#include "qk_tool/fonts.h"
#include "qk_tool/literals.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "utilkit/dstring.h"
#include "vi_cnvs/draw_host.h"
#include "vi_cnvse/expressions.h"
#include "vi_cnvso/statement_parts.h"

namespace vi_cnvsi {

// The position in this table, not the code, is what CursorIndex returns and AddRow stores in a
// row's Index, while Value keeps the code. Codes have gaps, so the two differ: code 5 stands at
// index 3. Reordering entries changes every index.
const TCursorEntry kCursorTable[kCursorCount] = {{0, "arrow"}, {3, "help"},   {4, "finger"},  {5, "menu_arrow"},
                                                 {7, "xcross"}, {8, "cross"}, {9, "prohibit"}};

// Linear search by code. Code 7 gives index 4. A code missing from the table gives kCursorCount,
// one past the last entry, so test the result before using it as a subscript.
DWORD CursorIndex(DWORD code) {
  for (DWORD i = 0; i < kCursorCount; ++i)
    if (kCursorTable[i].Code == code) return i;
  return kCursorCount;
}

namespace {

const char kVertexWord[] = "Vrchol";
const char* const kVertexHint = "Souřadnice vrcholu"_cz;
const char* const kNextWord = "další"_cz;
const char* const kBadFont = "Špatný font"_cz;

// Copies up to whichever comes first: the announced length, the limit high, or a terminating zero.
// A null text gives an empty string, so announced texts need neither a terminator nor a check by
// the caller.
std::string TreeCut(const char* text, DWORD length, DWORD high) {
  if (!text) return {};
  DWORD n = 0;
  while (n < length && n < high && text[n]) ++n;
  return std::string(text, n);
}

bool TreeHasTable(vi_cnvs::CDrawHost* instrument) { return instrument && instrument->Expressions; }




// Makes one coordinate row, so a vertex takes two calls, x first and then y. The row takes the
// list's Id and only its expression column flag. Its Number stays 0 until the caller sets it.
std::unique_ptr<CPropertyRow> TreeVertexRow(const CPropertyRow& list, DWORD state) {
  auto r = std::make_unique<CPropertyRow>();
  r->Id = list.Id;
  r->Kind = pkVertex;
  r->Flags = list.Flags & kPropExpressionColumn;
  r->SetValueType(pvtNumber);
  r->State = state;
  return r;
}

std::unique_ptr<CPropertyRow> TreeColorRow(DWORD id, DWORD type, DWORD state) {
  auto r = std::make_unique<CPropertyRow>();
  r->Id = id;
  r->SetValueType(type);
  r->Color = kWhite;
  // SetValueType leaves colour types with Valid false, so it is raised here after the type is set.
  // A new condition row without an expression lowers it again.
  r->Valid = true;
  r->State = state;
  return r;
}

// Averages the three low bytes separately so that no carry runs from one channel into the next,
// rounding down. For 0x0000FF and 0x000000 the low byte is (255 + 0) / 2 = 127, giving 0x00007F.
// The top byte of the result is zero.
DWORD TreeMeanColor(DWORD a, DWORD b) {
  DWORD c = 0;
  for (int shift = 0; shift < 24; shift += 8) c |= ((((a >> shift) & 0xFF) + ((b >> shift) & 0xFF)) / 2) << shift;
  return c;
}

bool TreeIsGradientList(const CPropertyRow* parent) { return parent->Id == kIdGradientColors && parent->Type == pvtColor; }

}  // namespace

// Returns the source text of a compiled expression, or an empty string when the entry is null, the
// instrument has no expression table or the table can't give the text. Callers therefore see a
// failure the same way as no expression at all.
std::string ExpressionSourceText(vi_cnvs::CDrawHost* instrument, vi_cnvse::TExprEntry* entry) {
  if (!entry || !TreeHasTable(instrument)) return {};
  char text[vi_cnvse::kExpressionTextHigh + 1] = "";
  if (!instrument->Expressions->GetExpressionText(entry, vi_cnvse::kExpressionTextHigh, text)) return {};
  return text;
}

// The entry is added to the instrument's table and belongs to the caller: either an object takes
// it over with its property data, or ReleasePropertyData gives it back. Null means an empty text,
// no table or a text the table refused.
vi_cnvse::TExprEntry* CompileExpressionText(vi_cnvs::CDrawHost* instrument, const std::string& text) {
  if (text.empty() || !TreeHasTable(instrument)) return nullptr;
  vi_cnvse::TExprEntry* entry = nullptr;
  if (!instrument->Expressions->AddExpressionText(DWORD(text.size()), text.c_str(), entry)) return nullptr;
  return entry;
}

bool CheckIdentifier(const std::string& text) {
  if (text.empty()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // Bytes above 127 count as letters, which admits accented characters of a single-byte code
    // page. The cast to unsigned char matters here, since a signed char would make those bytes
    // negative and fail the test.
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c > 127;
    // A digit is accepted anywhere but in first place: "a1" passes and "1a" fails.
    if (!letter && !(i > 0 && c >= '0' && c <= '9')) return false;
  }
  return true;
}

// --- Rows -----------------------------------------------------------------------------------------

CPropertyRow::CPropertyRow() = default;
CPropertyRow::~CPropertyRow() = default;

// Sets the type and resets every value field, so it must come before the values are filled in; a
// later call would wipe them. Id, Kind, Flags, the captions, State, Errors and SubTable are left
// alone. A type not listed becomes pvtNone.
void CPropertyRow::SetValueType(DWORD type) {
  switch (type) {
    case pvtName:
    case pvtAppearance:
    case pvtNumber:
    case pvtVertexList:
    case pvtTextHeader:
    case pvtTextExpressions:
    case pvtBoolean:
    case pvtFont:
    case pvtLineStyle:
    case pvtFillKind:
    case pvtPattern:
    case pvtGradientStyle:
    case pvtGradientDirection:
    case pvtColor:
    case pvtColorChange:
    case pvtCursor:
      Type = type;
      break;
    default:
      Type = pvtNone;
      break;
  }
  Text.clear();
  Text2.clear();
  TextIsLiteral = false;
  // Types holding typed text start as valid because an empty cell is acceptable for them. A colour
  // change is left out, as it needs an expression.
  Valid = Type == pvtName || Type == pvtNumber || Type == pvtTextHeader || Type == pvtTextExpressions;
  Valid2 = Type == pvtTextHeader || Type == pvtTextExpressions;
  Number = 0;
  Relative = false;
  Attributes = nullptr;
  Mask = 0;
  FillMode = 0;
  AllowedFillModes = 0;
  Count = 0;
  Flag = false;
  Font = {};
  Value = 0;
  Index = 0;
  std::memset(Pattern.Rows, 0, sizeof Pattern.Rows);
  Color = 0;
  Entry = nullptr;
}

// Builds the derived rows under appearance and text rows, then descends into the subtable,
// including one just made. The recursion ends because the child made by ExpandText has a different
// type, which is not expanded again.
void CPropertyRow::Expand(vi_cnvs::CDrawHost* instrument) {
  if (Type == pvtAppearance)
    ExpandAppearance(instrument);
  else if (Type == pvtTextHeader)
    ExpandText();
  if (SubTable) SubTable->ExpandRows(instrument);
}

// Moves both texts from the header into a single child row that has the editable cells. The header
// then converts to nothing in ElemToPropertyData, so ApplyRows descends and the child, with the
// same Id, is what gets applied. An existing subtable stops a second expansion, which would
// otherwise replace the child with an empty one.
void CPropertyRow::ExpandText() {
  if (SubTable) return;
  SubTable = std::make_unique<CPropertyTable>();
  SubTable->ColumnCount = 3;
  SubTable->SetColumn(1, "", 1, 0);
  SubTable->SetColumn(2, Caption, 0, 0);
  SubTable->SetColumn(3, "Výraz"_cz, 0, 0);
  auto child = std::make_unique<CPropertyRow>();
  child->Id = Id;
  child->Kind = Kind;
  child->Flags = Flags;
  child->Caption = Caption;
  child->Description = Description;
  // The type has to be set before the texts and flags are moved in, since setting it clears them.
  child->SetValueType(pvtTextExpressions);
  child->Text = std::move(Text);
  child->Text2 = std::move(Text2);
  child->Valid = Valid;
  child->Valid2 = Valid2;
  child->TextIsLiteral = TextIsLiteral;
  Text.clear();
  Text2.clear();
  SubTable->Append(std::move(child));
}

// Rewrites captions from the given row to the end; rows before it keep theirs, as an insertion or
// deletion doesn't shift them. Null, or a row not in the subtable, means the whole list.
void CPropertyRow::Renumber(const CPropertyRow* first) {
  if (!SubTable) return;
  auto& rows = SubTable->Rows;
  size_t start = first ? SubTable->IndexOf(first) : 0;
  if (start >= rows.size()) start = 0;
  if (Type == pvtVertexList) {
    if (start % 2) ++start;
    for (size_t i = start; i < rows.size(); ++i) {
      // Both rows of a vertex take their number from the even row, so x and y always agree. Rows 4
      // and 5 give 4 / 2 + 1 = 3 and 5 / 2 + 1 = 3, while a placeholder pair shows the word for
      // "next" instead.
      const CPropertyRow& even = *rows[i - i % 2];
      const std::string number = even.Placeholder() ? kNextWord : std::to_string(i / 2 + 1);
      rows[i]->Caption = std::string(kVertexWord) + (i % 2 ? " y (" : " x (") + number + ")";
      rows[i]->Description = kVertexHint;
    }
  } else if (Type == pvtColor) {
    for (size_t i = start; i < rows.size(); ++i) {
      rows[i]->Caption = rows[i]->Placeholder() ? std::string("(") + kNextWord + ")"
                                                : "Barva (" + std::to_string(i + 1) + ")";
      rows[i]->Description = "Barva";
    }
  }
}

// Columns count from 1, so column 2 is Errors[1]; a column outside 1 to 3 is ignored. An empty
// text clears the error, which is how StoreCellText removes an old message.
void CPropertyRow::SetError(DWORD column, const std::string& text) {
  if (column < 1 || column > 3) return;
  Errors[column - 1] = text.substr(0, kErrorHigh);
}

bool CPropertyRow::HasError() const {
  if (State & kRowHidden) return false;
  return !Errors[0].empty() || !Errors[1].empty() || !Errors[2].empty();
}

// Builds the record that SetProperty expects. On true the record may own compiled expressions,
// vertices, a string or attributes, so the caller must pass it on or call ReleasePropertyData.
// False means the row has no value of its own, as with headers and groups, and tells ApplyRows to
// look at its children instead.
bool CPropertyRow::ElemToPropertyData(vi_cnvs::CDrawHost* instrument, DWORD& id, TPropertyData& data) {
  if (!TreeHasTable(instrument) || Id == 0) return false;
  data = TPropertyData{};
  switch (Type) {
    case pvtName:
      if (Valid) {
        data.Kind = pkName;
        rtbase::StrAssign(kNameHigh, data.Text, DWORD(Text.size()), Text.c_str());
      }
      break;
    case pvtAppearance:
      if (!AppearanceToData(instrument, data)) return false;
      break;
    case pvtNumber:
      data.Kind = pkNumber;
      // The statement's literal is the value, as the readers leave it: a
      // relative expression is added to it.
      data.Param.Value = data.Param.Constant = Number;
      data.Param.Expression = CompileExpressionText(instrument, Text);
      data.Param.Flags = Relative ? vi_cnvso::kCoordRelative : 0;
      break;
    case pvtVertexList: {
      if (!SubTable) return false;
      size_t filled = 0;
      while (filled < SubTable->Rows.size() && !SubTable->Rows[filled]->Placeholder()) ++filled;
      // Only rows before the first placeholder count, two for each vertex. Six filled rows and a
      // placeholder pair give filled = 6 and Count = 3; vertex 1 is then read from rows 2 and 3.
      Count = DWORD(filled / 2);
      data.Kind = pkVertexList;
      data.VertexCount = Count;
      if (Count) {
        void* p = nullptr;
        rtbase::StorageAllocate(p, Count * sizeof(vi_cnvso::TDrawVertex));
        std::memset(p, 0, Count * sizeof(vi_cnvso::TDrawVertex));
        data.Vertices = static_cast<vi_cnvso::TDrawVertex*>(p);
        for (DWORD v = 0; v < Count; ++v)
          for (int axis = 0; axis < 2; ++axis) {
            const CPropertyRow& r = *SubTable->Rows[2 * v + axis];
            vi_cnvso::TCoordParam& param = data.Vertices[v].XY[axis];
            param.Value = param.Constant = r.Number;
            param.Expression = CompileExpressionText(instrument, r.Text);
            param.Flags = r.Relative ? vi_cnvso::kCoordRelative : 0;
          }
      }
      break;
    }
    case pvtTextExpressions:
      data.Kind = pkTextExpressions;
      data.ConstantExpression = CompileExpressionText(instrument, Text);
      data.LiveExpression = CompileExpressionText(instrument, Text2);
      if (data.ConstantExpression && Valid) {
        qk_def::TValue v{};
        instrument->Expressions->Evaluate(data.ConstantExpression, qk_def::vtString, v);
        if (v.Type == qk_def::vtString) {
          const char* chars = "";
          DWORD length = 0;
          if (v.String) utilkit::DStrGet(v.String, chars, length);
          // The characters are copied into the record before DoneValue gives up the evaluated
          // value, because chars points into that value's string.
          utilkit::DStrAssignChars(data.String, chars, length);
        }
        qk_def::DoneValue(&v);
        // A plain literal is kept as the text alone, as the statement
        // reader keeps it.
        char literal[kExpressionHigh + 1] = "";
        qk_tool::DStringToStringLiteral(kExpressionHigh, literal, data.String);
        // The evaluated string is turned back into a literal and compared with the cell. A cell
        // holding just a quoted text matches, so its expression is released. One that joins two
        // texts evaluates to a string whose literal form differs from the cell, so its expression
        // is kept.
        if (TextIsLiteral && data.String && Text == literal)
          instrument->Expressions->Release(data.ConstantExpression);
      }
      break;
    case pvtBoolean:
      data.Kind = Kind;
      data.Flag = Flag;
      break;
    case pvtFont: {
      data.Kind = Kind;
      vgr::HFONT font = nullptr;
      bool made = false;
      if (Text.empty())
        font = vgr::DefaultFont();
      else
        made = qk_tool::CreateFontEx(DWORD(Text.size()), Text.c_str(), font) && font;
      if (font) vgr::GetFontInfoEx(font, data.FontInfo);
      // Only a font created here is released, and only after its description has been copied out.
      // The default font used for an empty text and system fonts are shared and must stay.
      if (made && !vgr::IsSystemFont(font)) vgr::ReleaseFont(font);
      break;
    }
    case pvtCursor:
      data.Kind = Kind;
      data.Code = Value;
      break;
    default:
      return false;
  }
  id = Id;
  return true;
}

// Checks and stores one edited cell. Invalid text is stored too, so the user sees what was typed
// beside the error, and ApplyAll is what keeps it from the object. The result says whether the
// cell changed, not whether it is valid; a column that isn't editable for the row's type gives
// false.
bool CPropertyRow::StoreCellText(vi_cnvs::CDrawHost* instrument, DWORD column, const std::string& typed) {
  bool changed = false;
  bool valid = true;
  std::string error;
  auto check = [&](DWORD type, bool constant) {
    char err[vi_cnvso::kCheckMessageHigh + 1] = "";
    bool ok = false;
    if (constant) {
      DWORD info = 0;
      // A constant text goes through two checks: this one, asked for a constant, and then the same
      // type check that other expressions get. The second runs only if the first passed, so the
      // message kept is that of the first failure.
      ok = vi_cnvso::ReadExpressionInfo(instrument, DWORD(typed.size()), typed.c_str(), true, info,
                                        vi_cnvso::kCheckMessageHigh, err);
      if (ok) {
        DWORD got = type;
        ok = vi_cnvso::CheckExpressionText(instrument, DWORD(typed.size()), typed.c_str(), got,
                                           vi_cnvso::kCheckMessageHigh, err);
      }
    } else {
      DWORD got = type;
      ok = vi_cnvso::CheckExpressionText(instrument, DWORD(typed.size()), typed.c_str(), got,
                                         vi_cnvso::kCheckMessageHigh, err);
    }
    if (!ok) {
      valid = false;
      error = err[0] ? err : qk_err_::_Expression_expected;
    }
  };
  auto store = [&](std::string& target) {
    if (target != typed) changed = true;
    target = typed.substr(0, kExpressionHigh);
  };
  if (Type == pvtName && column == 2) {
    size_t b = typed.find_first_not_of(' ');
    // Surrounding spaces are dropped: for "  ab " the first and last letters are at 2 and 3, so 3
    // - 2 + 1 = 2 characters are taken. A cell of spaces alone becomes empty, and an empty name is
    // accepted.
    const std::string text = b == std::string::npos ? "" : typed.substr(b, typed.find_last_not_of(' ') - b + 1);
    if (!text.empty() && !CheckIdentifier(text)) {
      valid = false;
      error = qk_err_::_Expected_identifier;
    }
    changed = text != Text;
    Text = text.substr(0, kNameHigh);
    Valid = valid;
  } else if (Type == pvtNumber && column == 3) {
    if (!typed.empty()) check(qk_def::vtLongReal, false);
    store(Text);
    Valid = valid;
  } else if (Type == pvtTextExpressions && (column == 2 || column == 3)) {
    if (!typed.empty()) check(qk_def::vtString, column == 2);
    store(column == 2 ? Text : Text2);
    (column == 2 ? Valid : Valid2) = valid;
    // A typed constant becomes a candidate for being kept as plain text; ElemToPropertyData
    // decides by comparing the evaluated result with the cell.
    if (column == 2 && changed) TextIsLiteral = true;
  } else if (Type == pvtColorChange && column == 2) {
    if (!typed.empty()) {
      check(qk_def::vtBoolean, false);
    } else if (!Placeholder()) {
      valid = false;
      error = qk_err_::_Expression_expected;
    }
    store(Text);
    Valid = valid;
  } else {
    return false;
  }
  // Runs for valid cells as well, where the empty error text wipes the message of an earlier
  // attempt.
  SetError(column, error);
  if (changed) State |= kRowModified;
  return changed;
}

// --- Tables ---------------------------------------------------------------------------------------

CPropertyRow* CPropertyTable::Append(std::unique_ptr<CPropertyRow> row) {
  Rows.push_back(std::move(row));
  return Rows.back().get();
}

// An index past the end appends. The returned pointer stays good when Rows grows or shifts, since
// the vector moves the owning pointers and not the rows themselves.
CPropertyRow* CPropertyTable::InsertAt(size_t index, std::unique_ptr<CPropertyRow> row) {
  if (index > Rows.size()) index = Rows.size();
  return Rows.insert(Rows.begin() + std::ptrdiff_t(index), std::move(row))->get();
}

// Returns the size of Rows when the row isn't found, so callers compare the result with the size.
size_t CPropertyTable::IndexOf(const CPropertyRow* row) const {
  for (size_t i = 0; i < Rows.size(); ++i)
    if (Rows[i].get() == row) return i;
  return Rows.size();
}

void CPropertyTable::SetColumn(DWORD column, const std::string& title, DWORD sheetFlags, DWORD options) {
  if (column < 1 || column > 3) return;
  TColumn& c = Columns[column - 1];
  c.Title = title.substr(0, kColumnTitleHigh);
  c.SheetFlags = sheetFlags;
  c.Options = options;
  if (!c.Title.empty()) Titled = true;
}

void CPropertyTable::ExpandRows(vi_cnvs::CDrawHost* instrument) {
  for (auto& r : Rows) r->Expand(instrument);
}

void CPropertyTable::Dispose() { Rows.clear(); }

// Searches the subtables depth first. False with a null parent covers two cases: the row is not in
// the tree, or it lies directly in this table and so has no parent row.
bool CPropertyTable::FindRowParent(const CPropertyRow* row, CPropertyRow*& parent) const {
  parent = nullptr;
  for (const auto& r : Rows) {
    if (!r->SubTable) continue;
    if (r->SubTable->IndexOf(row) < r->SubTable->Rows.size()) {
      parent = r.get();
      return true;
    }
    if (r->SubTable->FindRowParent(row, parent)) return true;
  }
  return false;
}

bool CPropertyTable::HasErrors() const {
  CPropertyRow* row = nullptr;
  return FirstErrorRow(row);
}

// Goes depth first in display order, testing a row before its children, so the result is the
// topmost visible error.
bool CPropertyTable::FirstErrorRow(CPropertyRow*& row) const {
  row = nullptr;
  for (const auto& r : Rows) {
    if (r->HasError()) {
      row = r.get();
      return true;
    }
    // What a hidden row holds is out of sight as the row itself.
    if (r->SubTable && !(r->State & kRowHidden) && r->SubTable->FirstErrorRow(row)) return true;
  }
  return false;
}

void CPropertyTable::ClearModified() {
  for (auto& r : Rows) {
    r->State &= ~kRowModified;
    if (r->SubTable) r->SubTable->ClearModified();
  }
}

// Marks only the direct rows, not those in subtables. While Bound is set, ListAccepts refuses new
// rows, and the read-only flag makes DeleteRowNumber refuse to remove them.
void CPropertyTable::SetBoundToTable(bool bound) {
  if (Bound == bound) return;
  Bound = bound;
  for (auto& r : Rows) {
    if (bound)
      r->State |= kRowReadOnly;
    else
      r->State &= ~kRowReadOnly;
  }
}

// States are keyed by row Id, so rows with the same Id share one entry and the last one visited
// sets it. Loading leaves a subtable as it is when its Id has no entry, which lets states be
// carried over to a newly built tree.
void CPropertyTable::SaveExpandStates(TExpandStates& states) const {
  for (const auto& r : Rows) {
    if (!r->SubTable) continue;
    states[r->Id] = r->SubTable->Expanded;
    r->SubTable->SaveExpandStates(states);
  }
}

void CPropertyTable::LoadExpandStates(const TExpandStates& states) {
  for (auto& r : Rows) {
    if (!r->SubTable) continue;
    auto it = states.find(r->Id);
    if (it != states.end()) r->SubTable->Expanded = it->second;
    r->SubTable->LoadExpandStates(states);
  }
}

bool CPropertyTable::ApplyAll(vi_cnvs::CDrawHost* instrument, vi_cnvso::CDrawObject* object) {
  if (!instrument || !object) return false;
  // Nothing is written while any row holds an error: a half-applied
  // object would differ from both what was shown and what it was.
  if (HasErrors()) return false;
  return ApplyRows(instrument, object);
}

// A row that converts is applied whole and its children are not visited, as a vertex list or
// appearance already gathered them. A row that doesn't convert passes the work to its subtable.
bool CPropertyTable::ApplyRows(vi_cnvs::CDrawHost* instrument, vi_cnvso::CDrawObject* object) {
  for (auto& r : Rows) {
    if (r->HasError()) return false;
    DWORD id = 0;
    TPropertyData data;
    if (r->ElemToPropertyData(instrument, id, data)) {
      // Ownership turns on this result: an accepted record's contents now belong to the object,
      // while a refused one must be released here. A refusal doesn't stop the remaining rows.
      if (!object->SetProperty(id, &data))
        ReleasePropertyData(instrument, data);
      else if (r->Type == pvtAppearance)
        r->Attributes = object->Attributes;  // the new record is the object's now; the old one is gone
    } else if (r->SubTable && !r->SubTable->ApplyRows(instrument, object)) {
      return false;
    }
  }
  return true;
}

// Frees everything a record can own and clears each pointer, so a second call on the same record
// does nothing. Contents go before their container: attributes are emptied and vertex expressions
// released before their storage is freed. Without an expression table the entries are only
// cleared.
void ReleasePropertyData(vi_cnvs::CDrawHost* instrument, TPropertyData& data) {
  vi_cnvse::CDrawExpressions* table = TreeHasTable(instrument) ? instrument->Expressions : nullptr;
  auto release = [&](vi_cnvse::TExprEntry*& e) {
    if (e && table) table->Release(e);
    e = nullptr;
  };
  if (data.Attributes) {
    data.Attributes->FreeAttributes(instrument);
    rtbase::StorageFree(data.Attributes);
    data.Attributes = nullptr;
  }
  if (data.Vertices) {
    for (DWORD v = 0; v < data.VertexCount; ++v)
      for (auto& p : data.Vertices[v].XY) release(p.Expression);
    rtbase::StorageFree(data.Vertices);
    data.Vertices = nullptr;
  }
  if (data.String) {
    rtbase::StorageFree(data.String);
    data.String = nullptr;
  }
  release(data.Param.Expression);
  release(data.ConstantExpression);
  release(data.LiveExpression);
  for (auto& p : data.Vertex.XY) release(p.Expression);
}

// --- List edits -----------------------------------------------------------------------------------

bool CPropertyTable::ListAccepts() const {
  // A negative MaxRows means no limit. Placeholder rows count towards the limit, because it is
  // compared with the size of Rows.
  return EditableList && !Bound && (MaxRows < 0 || Rows.size() < size_t(MaxRows));
}


// Adds the empty item at the end of a list, which CommitPlaceholder later turns into a real one.
// Vertices get two rows at once, since the even and odd positions tell x from y. An empty table is
// refused, because a conditional colour takes its type and Id from the first row.
bool CPropertyTable::AppendRow(CPropertyRow* parent) {
  if (!parent || Rows.empty() || !ListAccepts()) return false;
  if (parent->Type == pvtVertexList) {
    Append(TreeVertexRow(*parent, kRowPlaceholder));
    Append(TreeVertexRow(*parent, kRowPlaceholder));
    parent->Renumber(nullptr);
  } else if (TreeIsGradientList(parent)) {
    Append(TreeColorRow(kIdGradientColor, pvtColor, kRowPlaceholder));
    parent->Renumber(nullptr);
  } else if (parent->Type == pvtColor && Rows.front()->Type == pvtColorChange) {
    Append(TreeColorRow(Rows.front()->Id, pvtColorChange, kRowPlaceholder));
    parent->Renumber(Rows.front().get());
  } else {
    return false;
  }
  return true;
}

CPropertyRow* CPropertyTable::InsertRowNumber(vi_cnvs::CDrawHost* instrument, CPropertyRow* parent, size_t row) {
  if (!parent || row < 1 || row > Rows.size() || !ListAccepts()) return nullptr;
  const size_t at = row - 1;
  if (parent->Type == pvtVertexList) {
    // Either row of a vertex selects the pair: row 4 is index 3, and 3 - 3 % 2 = 2, so the new
    // vertex goes in before the second one.
    const size_t x = at - at % 2;
    if (x + 1 >= Rows.size()) return nullptr;
    INT vx = 0, vy = 0;
    if (x >= 2) {
      // The new vertex lies midway between its neighbours: x values 10 and 20 give 15. The sum is
      // formed in 64 bits because two large coordinates can overflow an INT. Before the first
      // vertex there is nothing to average with, so 0, 0 is used.
      vx = INT((std::int64_t(Rows[x - 2]->Number) + Rows[x]->Number) >> 1);
      vy = INT((std::int64_t(Rows[x - 1]->Number) + Rows[x + 1]->Number) >> 1);
    }
    auto nx = TreeVertexRow(*parent, kRowModified);
    auto ny = TreeVertexRow(*parent, kRowModified);
    nx->Number = vx;
    ny->Number = vy;
    CPropertyRow* first = InsertAt(x, std::move(nx));
    InsertAt(x + 1, std::move(ny));
    parent->Renumber(first);
    return first;
  }
  CPropertyRow* given = Rows[at].get();
  if (TreeIsGradientList(parent) && given->Type == pvtColor) {
    auto r = TreeColorRow(kIdGradientColor, pvtColor, kRowModified);
    // The new colour is the mean of its two neighbours, read before the insertion shifts the
    // indices. A colour put in first place keeps the white set by TreeColorRow.
    if (at > 0) r->Color = TreeMeanColor(Rows[at - 1]->Color, given->Color);
    r->BuildColorChanges(instrument, nullptr, kIdGradientColorChange);
    CPropertyRow* made = InsertAt(at, std::move(r));
    parent->Renumber(made);
    return made;
  }
  if (given->Type == pvtColorChange) {
    auto r = TreeColorRow(given->Id, pvtColorChange, kRowModified);
    // A new condition has no expression, so it starts with an error, and HasErrors keeps ApplyAll
    // from writing anything until one is typed.
    r->Valid = false;
    r->SetError(2, qk_err_::_Expression_expected);
    CPropertyRow* made = InsertAt(at, std::move(r));
    parent->Renumber(made);
    return made;
  }
  return nullptr;
}

// Row numbers count from 1, and a vertex goes as a pair whichever half is named. Placeholders and
// read-only rows are refused. ListAccepts is not used here, since a list that has reached MaxRows
// must still allow deletion.
bool CPropertyTable::DeleteRowNumber(CPropertyRow* parent, size_t row,
                                     std::vector<std::unique_ptr<CPropertyRow>>* removed) {
  if (!parent || row < 1 || row > Rows.size() || !EditableList) return false;
  const size_t at = row - 1;
  const CPropertyRow* r = Rows[at].get();
  if (r->Placeholder() || (r->State & kRowReadOnly)) return false;
  size_t first = at, count = 1;
  if (parent->Type == pvtVertexList) {
    first = at - at % 2;
    count = 2;
    if (first + 1 >= Rows.size() || Rows[first + 1]->Placeholder()) return false;
  } else if (r->Type != pvtColor && r->Type != pvtColorChange) {
    return false;
  }
  const auto begin = Rows.begin() + std::ptrdiff_t(first), end = begin + std::ptrdiff_t(count);
  // With a removed list given, ownership passes to the caller and the rows live on, so erase drops
  // only emptied pointers. Without one, erase destroys the rows, and pointers to them become
  // invalid.
  if (removed) std::move(begin, end, std::back_inserter(*removed));
  Rows.erase(begin, end);
  parent->Renumber(first < Rows.size() ? Rows[first].get() : nullptr);
  return true;
}

// Turns a placeholder into a real, modified item and renumbers the list. It adds no new
// placeholder; that is left to AppendRow.
bool CPropertyTable::CommitPlaceholder(vi_cnvs::CDrawHost* instrument, CPropertyRow* parent, CPropertyRow* row) {
  if (!parent || !row || !row->Placeholder() || IndexOf(row) >= Rows.size()) return false;
  row->State = (row->State & ~kRowPlaceholder) | kRowModified;
  if (row->Type == pvtNumber && parent->Type == pvtVertexList && EditableList) {
    // Both coordinates of the vertex become an item.
    size_t first = 0;
    while (first < Rows.size() && !Rows[first]->Placeholder()) ++first;
    // Whichever coordinate was edited, both rows of the pair must lose the placeholder flag
    // together, or ElemToPropertyData would stop counting in the middle of a vertex.
    for (size_t i = first; i < Rows.size() && i < first + 2; ++i)
      Rows[i]->State = (Rows[i]->State & ~kRowPlaceholder) | kRowModified;
    parent->Renumber(nullptr);
    return true;
  }
  if (row->Type == pvtColor && EditableList) {
    if (TreeIsGradientList(parent)) row->BuildColorChanges(instrument, nullptr, kIdGradientColorChange);
    parent->Renumber(nullptr);
    return true;
  }
  if (row->Type == pvtColorChange) {
    // The empty text was acceptable while the row was a placeholder; as a real condition it
    // becomes an error.
    if (row->Text.empty()) {
      row->Valid = false;
      row->SetError(2, qk_err_::_Expression_expected);
    }
    parent->Renumber(nullptr);
    return true;
  }
  return false;
}

// --- Collecting -----------------------------------------------------------------------------------

std::unique_ptr<CPropertyTable> CPropertyCollector::Collect(vi_cnvso::CDrawObject* object) {
  auto root = std::make_unique<CPropertyTable>();
  if (!object) return root;
  Object = object;
  Stack.assign(1, CTableStackElem{root.get()});
  object->DescribeProperties(vi_cnvso::kLevelTop, this);
  Stack.clear();
  Object = nullptr;
  return root;
}

// Copies one announced value into a new row of the current table, then, if the row has children,
// asks the object to describe them into a subtable. Calls made outside Collect find Stack empty
// and are ignored. A null value gives a plain caption row.
void CPropertyCollector::AddRow(DWORD rowId, DWORD valueKind, void* value, DWORD flags, DWORD captionLength,
                                const char* caption, DWORD hintLength, const char* hint) {
  if (Stack.empty()) return;
  const auto* data = static_cast<const TPropertyData*>(value);
  auto owned = std::make_unique<CPropertyRow>();
  CPropertyRow& row = *owned;
  row.Id = rowId;
  row.Kind = valueKind;
  row.Flags = flags;
  row.Caption = TreeCut(caption, captionLength, kCaptionHigh);
  row.Description = TreeCut(hint, hintLength, kCaptionHigh);
  const DWORD kind = data ? data->Kind : pkNone;
  switch (kind) {
    case pkName:
      row.SetValueType(pvtName);
      row.Text = TreeCut(data->Text, kNameHigh, kNameHigh);
      row.Valid = true;
      break;
    case pkAppearance:
      row.SetValueType(pvtAppearance);
      row.Attributes = data->Attributes;
      row.Mask = data->Style;
      row.FillMode = data->Look;
      row.AllowedFillModes = data->AttributeSet;
      break;
    case pkNumber:
      // A number with children only heads their subtable, so it gets no number type or value of
      // its own.
      if (flags & kPropHasChildren) break;
      row.SetValueType(pvtNumber);
      row.Number = data->Param.Value;
      row.Relative = (data->Param.Flags & vi_cnvso::kCoordRelative) != 0;
      row.Text = ExpressionSourceText(Instrument, data->Param.Expression);
      break;
    case pkVertexList: {
      row.SetValueType(pvtVertexList);
      row.Count = data->Vertices ? data->VertexCount : 0;
      auto sub = std::make_unique<CPropertyTable>();
      sub->EditableList = (flags & kPropFixedLength) == 0;
      sub->ColumnCount = (flags & kPropExpressionColumn) ? 3 : 2;
      sub->SetColumn(1, "Parametr", 0, 0);
      sub->SetColumn(2, "Pozice", 0, 0);
      if (sub->ColumnCount == 3) sub->SetColumn(3, "Výraz"_cz, 0, 0);
      for (DWORD v = 0; v < row.Count; ++v)
        for (const vi_cnvso::TCoordParam& p : data->Vertices[v].XY) {
          auto r = TreeVertexRow(row, 0);
          r->Number = p.Value;
          r->Relative = (p.Flags & vi_cnvso::kCoordRelative) != 0;
          r->Text = ExpressionSourceText(Instrument, p.Expression);
          sub->Append(std::move(r));
        }
      // An editable list ends with one empty vertex for the user to fill in; a fixed-length list
      // gets none.
      if (sub->EditableList) {
        sub->Append(TreeVertexRow(row, kRowPlaceholder));
        sub->Append(TreeVertexRow(row, kRowPlaceholder));
      }
      row.SubTable = std::move(sub);
      row.Renumber(nullptr);
      break;
    }
    case pkTextExpressions: {
      row.SetValueType(pvtTextHeader);
      row.Text = ExpressionSourceText(Instrument, data->ConstantExpression);
      // With no constant expression the plain string is shown as a quoted literal. TextIsLiteral
      // remembers that, so applying the unchanged row yields a string again and not an expression.
      if (row.Text.empty() && data->String && !utilkit::DStrIsEmpty(data->String)) {
        char literal[kExpressionHigh + 1] = "";
        qk_tool::DStringToStringLiteral(kExpressionHigh, literal, data->String);
        row.Text = literal;
        row.TextIsLiteral = true;
      }
      row.Text2 = ExpressionSourceText(Instrument, data->LiveExpression);
      break;
    }
    case pkBoolean:
      row.SetValueType(pvtBoolean);
      row.Flag = data->Flag;
      break;
    case pkFont: {
      row.SetValueType(pvtFont);
      row.Font = data->FontInfo;
      char text[kFontTextHigh + 1] = "";
      // If the object's font can't be described, the text of the default font is shown instead.
      // The error is set only when both attempts fail.
      if (qk_tool::CreateFontStringInfo(row.Font, vgr::GetResolution(), false, true, kFontTextHigh, text) ||
          qk_tool::CreateFontStringHandle(vgr::DefaultFont(), false, kFontTextHigh, text))
        row.Text = text;
      else
        row.SetError(2, kBadFont);
      break;
    }
    case pkCursor:
      row.SetValueType(pvtCursor);
      row.Value = data->Code;
      row.Index = CursorIndex(data->Code);
      break;
    default:  // none, a header, or a kind no object announces
      break;
  }
  CPropertyTable* top = Stack.back().Table;
  // The reference row stays usable after the move, because only the owning pointer changes hands
  // and the row stays where it is.
  top->Append(std::move(owned));
  // Vertex lists have already built their subtable above, and appearance rows get theirs in
  // ExpandAppearance, so neither asks the object for children.
  if ((flags & kPropHasChildren) && valueKind != pkAppearance && valueKind != pkVertexList) {
    auto sub = std::make_unique<CPropertyTable>();
    sub->ColumnCount = (valueKind == pkNumber && (flags & kPropExpressionColumn)) ? 3 : 2;
    if (kind == pkGroup) {
      sub->SetColumn(1, TreeCut(data->Columns[0], vi_cnvso::kColumnHigh, vi_cnvso::kColumnHigh), 0, 0);
      sub->SetColumn(2, TreeCut(data->Columns[1], vi_cnvso::kColumnHigh, vi_cnvso::kColumnHigh), 0, 0);
      if (sub->ColumnCount == 3)
        sub->SetColumn(3, TreeCut(data->Columns[2], vi_cnvso::kColumnHigh, vi_cnvso::kColumnHigh), 0, 0);
    }
    sub->Columns[0].SheetFlags = 1;
    CPropertyTable* table = sub.get();
    row.SubTable = std::move(sub);
    // The subtable must be on top of the stack while the object describes this row's children, as
    // the nested AddRow calls append there. Popping it returns later siblings to the outer table.
    // Nesting may go to any depth this way.
    Stack.push_back(CTableStackElem{table});
    if (Object) Object->DescribeProperties(rowId, this);
    Stack.pop_back();
  }
}

std::unique_ptr<CPropertyTable> BuildPropertyTree(vi_cnvs::CDrawHost* instrument, vi_cnvso::CDrawObject* object) {
  CPropertyCollector collector(instrument);
  std::unique_ptr<CPropertyTable> root = collector.Collect(object);
  // Expansion waits until collecting is done, because it works from the values AddRow stored in
  // the rows. The result belongs to the caller and is never null, even for a null object.
  root->ExpandRows(instrument);
  return root;
}

}  // namespace vi_cnvsi
