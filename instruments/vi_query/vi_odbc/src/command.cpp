// Commands with parameter marks, recordsets with their result columns, and
// the reading of the columns a fetch does not fill.
#include "odbc_internal.h"

namespace vi_odbc {

const char* const macroParameter = odbclink::macroParameter;

namespace {

constexpr std::size_t kMarkLength = 2;
constexpr std::size_t kQuotedMarkLength = 4;
constexpr const char* kQuotedMark = "'\\?'";
// The size counts the closing zero that SQLGetData writes, so one piece brings at most 4095 bytes
// of text.
constexpr std::size_t kLongDataPiece = 4096;

// The text with each pair of apostrophes made one.
std::string SingleApostrophes(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    // The second apostrophe of a pair is stepped over, so a'' becomes a' and four in a row become
    // two; a single one stays.
    if (text[i] == '\'' && i + 1 < text.size() && text[i + 1] == '\'') ++i;
  }
  return out;
}

}  // namespace

void CParameterListElem::Done() { utilkit::DStrAssign(Value, nullptr); }

// --- Commands -------------------------------------------------------------------

void CCommand::Done() {
  DoneCommand();
  // The expression belongs to the owner instrument and can only be freed through it. Without an
  // owner the assertion is reported and Expression stays as it is.
  if (Expression != nullptr) {
    if (Owner == nullptr) {
      qk_expr::AssertionFailed("PInstrument != 0");
      return;
    }
    Owner->FreeExpression(Expression);
  }
}

// Starts over with a new SQL text; null leaves the command empty. The text must not be the
// command's own SQLText, which DoneCommand releases before sql is copied.
void CCommand::InitCommand(const utilkit::TDStringA* sql) {
  DoneCommand();
  if (sql == nullptr) return;
  utilkit::DStrAssign(SQLText, sql);
  const std::string s = DText(sql);
  for (std::size_t p = s.find(macroParameter); p != std::string::npos; p = s.find(macroParameter, p + kMarkLength)) {
    auto* param = utilkit::StorageNew<CParameterListElem>();
    // Until SetParameterText replaces it, a parameter's value is the mark itself, so GetCommand
    // shows an unset mark unchanged.
    utilkit::DStrAssignChars(param->Value, macroParameter, DWORD(kMarkLength));
    Parameters.Append(param);
  }
}

void CCommand::DoneCommand() {
  utilkit::DStrAssign(SQLText, nullptr);
  for (vlist::CListElem* e = Parameters.first; e != nullptr; e = e->next) static_cast<CParameterListElem*>(e)->Done();
  Parameters.DisposeList();
}

void CCommand::GetCommand(utilkit::TDStringA*& var) {
  utilkit::DStrAssign(var, nullptr);
  if (SQLText == nullptr) return;
  std::string s = DText(SQLText);
  std::size_t from = 0;
  for (vlist::CListElem* e = Parameters.first; e != nullptr; e = e->next) {
    const std::size_t p = s.find(macroParameter, from);
    if (p == std::string::npos) break;
    const std::string value = DText(static_cast<CParameterListElem*>(e)->Value);
    s.replace(p, kMarkLength, value);
    // The search goes on behind the pasted value, so a value that itself contains a mark is not
    // taken for the next parameter.
    from = p + value.size();
  }
  utilkit::DStrAssignChars(var, s.data(), DWORD(s.size()));
}

bool CCommand::SetParameterText(DWORD number, const utilkit::TDStringA* text) {
  if (number == 0) return false;
  DWORD n = 1;
  for (vlist::CListElem* e = Parameters.first; e != nullptr; e = e->next, ++n) {
    if (n != number) continue;
    auto* p = static_cast<CParameterListElem*>(e);
    utilkit::DStrAssign(p->Value, text);
    if (p->Value == nullptr) utilkit::DStrAssignArray(p->Value, 0, "");
    return true;
  }
  return false;
}

bool CCommand::SetParameter(DWORD number, const qk_def::TValue& value) {
  utilkit::TDStringA* text = nullptr;
  qk_expr::ValueToDString(value, text);
  const bool ok = SetParameterText(number, text);
  utilkit::DStrAssign(text, nullptr);
  return ok;
}

std::string CCommand::BoundText(std::vector<std::string>& values) const {
  // A mark between apostrophes is the value of a text: one plain mark, and
  // its value is what the literal would have held, each doubled apostrophe
  // one (the application doubles them for the value to be pasted there).
  const std::string sql = DText(SQLText);
  std::string marked;
  std::vector<std::string> texts;
  const vlist::CListElem* e = Parameters.first;
  std::size_t from = 0;
  for (std::size_t p = sql.find(macroParameter); p != std::string::npos; p = sql.find(macroParameter, from)) {
    // The test p > from keeps p - 1 inside the text at its start, and keeps an apostrophe that
    // closed the previous mark from opening this one: in '\?'\?' only the first mark is quoted.
    const bool quoted = p > from && sql.compare(p - 1, kQuotedMarkLength, kQuotedMark) == 0;
    // A mark with no element left in Parameters keeps its own text as value, so texts has one
    // entry for each mark.
    std::string text = e != nullptr ? DText(static_cast<const CParameterListElem*>(e)->Value) : macroParameter;
    if (e != nullptr) e = e->next;
    if (quoted) text = SingleApostrophes(text);
    // For x='\?' the mark is at 3: x= is copied, then a plain mark, and from becomes 6, behind the
    // closing apostrophe.
    marked.append(sql, from, (quoted ? p - 1 : p) - from);
    marked += macroParameter;
    from = p + (quoted ? kQuotedMarkLength - 1 : kMarkLength);
    texts.push_back(std::move(text));
  }
  marked.append(sql, from);
  return odbclink::BoundText(marked, texts, values);
}

// --- Columns ----------------------------------------------------------------------

bool CColumnListElem::Bindable() const {
  return DataType != stLongVarChar && DataType != stWLongVarChar && DataType != stVariant;
}

void CColumnListElem::ShowColumnData() const {
  auto line = [](const char* label, const std::string& value) {
    dbgcon::WriteStr(label);
    dbgcon::WriteDelim();
    dbgcon::WriteStr(value.c_str());
    dbgcon::WriteLn();
  };
  line("ColumnName  ", Name);
  line("   DataType  ", std::to_string(DataType));
  line("  TypeName  ", TypeName);
  line("  Precision ", std::to_string(Precision));
  line("  Length    ", std::to_string(Length));
  line("  Scale     ", std::to_string(Scale));
  line("  Radix     ", std::to_string(Radix));
  line("  Nullable  ", std::to_string(Nullable));
  line("  Remarks   ", Remarks);
  dbgcon::WriteLn();
}

void DisposeColumns(vlist::CBList& columns) {
  for (vlist::CBListElem* e = columns.first; e != nullptr; e = e->next) static_cast<CColumnListElem*>(e)->Done();
  columns.DisposeList();
}

// --- Recordsets -------------------------------------------------------------------

void CRecordset::Done() {
  // Statement is left alone here. While it is open the driver may write into the column buffers,
  // so Finish must run before this, as in DoneRecordsetList.
  DoneColumnsList();
  CCommand::Done();
}

void CRecordset::DoneColumnsList() { DisposeColumns(Columns); }

void CRecordset::ClearColumnData() {
  for (vlist::CBListElem* e = Columns.first; e != nullptr; e = e->next) static_cast<CColumnListElem*>(e)->ClearData();
}

void CRecordset::ReadLongData(CODBC& connection) {
  if (Statement == nullptr) return;
  // Bound columns are counted too, as the driver numbers columns by their place in the result,
  // from 1.
  SQLUSMALLINT number = 1;
  for (vlist::CBListElem* e = Columns.first; e != nullptr; e = e->next, ++number) {
    auto* c = static_cast<CColumnListElem*>(e);
    if (c->Bindable()) continue;
    utilkit::TDStringA* text = c->Value.LongText();
    // The old text is released through a copy of its pointer, so the value must not be used until
    // SetLongText below stores the new one.
    utilkit::DStrAssign(text, nullptr);
    // The driver's UTF-8 is collected whole, then turned into CP1250 (a
    // piece may end inside a character).
    std::string utf8;
    char piece[kLongDataPiece];
    SQLLEN indicator = 0;
    SQLRETURN rc;
    for (;;) {
      // Each call continues where the last one stopped, and the loop ends when SQL_NO_DATA comes
      // after the final piece. 10000 bytes arrive as 4095, 4095 and 1810.
      rc = SQLGetData(Statement, number, SQL_C_CHAR, piece, SQLLEN(kLongDataPiece), &indicator);
      connection.LastReturn = rc;
      if (!odbclink::Succeeded(rc) || indicator == SQL_NULL_DATA) break;
      utf8.append(piece, ::strnlen(piece, kLongDataPiece - 1));
    }
    c->Value.Indicator = indicator == SQL_NULL_DATA ? kNullData : kNts;
    if (indicator != SQL_NULL_DATA) {
      const std::string ansi = odbclink::Utf8ToAnsi(utf8);
      utilkit::DStrAssignChars(text, ansi.data(), DWORD(ansi.size()));
      // An empty text gets a string of its own; only NULL leaves the pointer null.
      if (text == nullptr) utilkit::DStrAssignArray(text, 0, "");
    }
    c->Value.SetLongText(text);
    if (rc == SQL_ERROR) connection.GetDiagnostic(SQL_HANDLE_STMT, Statement);
  }
}

bool CRecordset::FindColumnByName(DWORD nameHigh, const char* name, CColumnListElem*& column, DWORD& number) {
  column = nullptr;
  number = 0;
  DWORD n = 1;
  for (vlist::CBListElem* e = Columns.first; e != nullptr; e = e->next, ++n) {
    auto* c = static_cast<CColumnListElem*>(e);
    // Both lengths are highest indexes, and a longer search name is compared by no more than a
    // column name can hold. Of two columns with the same name the first is found.
    if (rtbase::StrCompare(kNameHigh, c->Name, nameHigh < kNameHigh ? nameHigh : kNameHigh, name) == 0) {
      column = c;
      number = n;
      return true;
    }
  }
  return false;
}

bool CRecordset::FindColumnByIndex(DWORD number, CColumnListElem*& column) {
  column = nullptr;
  DWORD n = 1;
  for (vlist::CBListElem* e = Columns.first; e != nullptr; e = e->next, ++n)
    if (n == number) {
      column = static_cast<CColumnListElem*>(e);
      return true;
    }
  return false;
}

}  // namespace vi_odbc
