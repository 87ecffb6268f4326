// A format plug-in for the tests, built as grid_io.so in a folder of its
// own: it lists one format, ".CSV", after the table's native one, for
// opening and for saving, as the import/export plug-in's format walk does,
// and reads and writes the first layer of a table view as comma-separated
// values (numbers and texts; a text with a comma, a quote or leading
// blanks is quoted, quotes doubled).
//
// Open and Save answer 0 when done and 2 with a text in the error buffer
// when the file cannot be read or written or does not fit the table; a
// file that does not fit leaves the table as it was.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dv_grid/tableview.h"
#include "qk/cp1250.h"

namespace {

constexpr char kNativeId[] = ".TBW";
constexpr char kCsvId[] = ".CSV";
constexpr char kCsvDescription[] = "Text CSV";
const char* const kCannotRead = "Nelze otevřít soubor"_cz;
const char* const kCannotWrite = "Nelze zapsat soubor";
const char* const kBadFile = "Soubor se nevejde do tabulky";
constexpr std::uint32_t kDone = 0;
constexpr std::uint32_t kFailed = 2;
constexpr std::int32_t kLayer = 1;
constexpr std::size_t kMaxText = 255;

void Copy(const char* text, std::uint32_t high, char* out) {
  if (out == nullptr) return;
  std::size_t n = std::strlen(text);
  if (n > high) n = high;
  std::memcpy(out, text, n);
  out[n] = '\0';
}

// The native format is followed by ".CSV", which ends the walk.
void Next(std::uint32_t idHigh, char* id, std::uint32_t descHigh, char* desc) {
  if (id == nullptr || desc == nullptr || idHigh < 3) return;
  if (std::memcmp(id, kNativeId, 4) == 0) {
    Copy(kCsvId, idHigh, id);
    Copy(kCsvDescription, descHigh, desc);
  } else {
    std::memset(id, 0, 4);
  }
}

struct TField {
  std::string text;
  bool quoted = false;
};

// One line into its fields; false for an unterminated quote.
bool SplitLine(const std::string& line, std::vector<TField>& fields) {
  fields.clear();
  TField f;
  bool inQuotes = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (inQuotes) {
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        f.text += '"';
        ++i;
      } else if (c == '"') {
        inQuotes = false;
      } else {
        f.text += c;
      }
    } else if (c == '"' && f.text.empty()) {
      inQuotes = f.quoted = true;
    } else if (c == ',') {
      fields.push_back(f);
      f = TField{};
    } else if (c != '\r') {
      f.text += c;
    }
  }
  if (inQuotes) return false;
  fields.push_back(f);
  return true;
}

// A field that reads whole as a number.
bool Number(const TField& f, double& value) {
  if (f.quoted || f.text.empty()) return false;
  char* end = nullptr;
  value = std::strtod(f.text.c_str(), &end);
  return end != nullptr && *end == '\0';
}

std::string Quote(const std::string& text) {
  if (text.find_first_of(",\"") == std::string::npos && (text.empty() || text[0] != ' ')) return text;
  std::string out = "\"";
  for (const char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void GetOpenId(std::uint32_t idHigh, char* id,
                                                                 std::uint32_t descHigh, char* desc) {
  Next(idHigh, id, descHigh, desc);
}

extern "C" __attribute__((visibility("default"))) void GetSaveId(std::uint32_t idHigh, char* id,
                                                                 std::uint32_t descHigh, char* desc) {
  Next(idHigh, id, descHigh, desc);
}

extern "C" __attribute__((visibility("default"))) std::uint32_t Open(std::uint32_t nameHigh, const char* name,
                                                                     dv_grid::CTableView* view,
                                                                     std::uint32_t errHigh, char* err) {
  if (view == nullptr || view->PDTA == nullptr || name == nullptr) return kFailed;
  std::ifstream in(std::string(name, strnlen(name, nameHigh + 1)), std::ios::binary);
  if (!in) {
    Copy(kCannotRead, errHigh, err);
    return kFailed;
  }
  // The whole file is checked before the table changes.
  std::vector<std::vector<TField>> rows;
  std::string line;
  while (std::getline(in, line)) {
    std::vector<TField> fields;
    if (!SplitLine(line, fields) || std::int32_t(rows.size()) >= view->Rows ||
        std::int32_t(fields.size()) > view->Cols) {
      Copy(kBadFile, errHigh, err);
      return kFailed;
    }
    for (const TField& f : fields)
      if (f.text.size() > kMaxText) {
        Copy(kBadFile, errHigh, err);
        return kFailed;
      }
    rows.push_back(std::move(fields));
  }
  view->Clear();
  view->InitBarView(std::uint32_t(rows.size()));
  sw_dta::CDataTable& table = *view->PDTA;
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      const TField& f = rows[r][c];
      if (f.text.empty() && !f.quoted) continue;
      table.SeekLayerElem(kLayer, std::int32_t(r), std::int32_t(c));
      table.GetElem();
      double value = 0;
      if (Number(f, value)) {
        table.item.type = gr_dta::ctNumber;
        gr_dta::SetItemReal(table.item, value);
      } else {
        table.item.type = gr_dta::ctText;
        gr_dta::SetItemText(table.item, f.text.c_str());
      }
      table.PutElem();
    }
  return kDone;
}

extern "C" __attribute__((visibility("default"))) std::uint32_t Save(std::uint32_t nameHigh, const char* name,
                                                                     dv_grid::CTableView* view,
                                                                     std::uint32_t errHigh, char* err) {
  if (view == nullptr || view->PDTA == nullptr || name == nullptr) return kFailed;
  sw_dta::CDataTable& table = *view->PDTA;
  std::ostringstream out;
  table.SeekLayerElem(kLayer, 0, 0);
  const std::int32_t lastRow = table.DataEmpty() ? -1 : table.GetLastRow();
  const std::int32_t lastCol = lastRow < 0 ? -1 : table.GetLastColArea(0, lastRow);
  for (std::int32_t r = 0; r <= lastRow; ++r) {
    // A row's fields end with its last stored cell.
    std::vector<std::string> fields;
    for (std::int32_t c = 0; c <= lastCol; ++c) {
      std::string field;
      if (table.ReadLayerElem(kLayer, r, c)) {
        const std::uint32_t type = table.item.type & 0xFF;
        if (gr_dta::IsString(type)) {
          field = Quote(gr_dta::ItemText(table.item));
        } else if (gr_dta::IsNumeric(type)) {
          char number[32];
          std::snprintf(number, sizeof number, "%.15g", gr_dta::ItemReal(table.item));
          field = number;
        }
      }
      fields.push_back(field);
    }
    while (!fields.empty() && fields.back().empty()) fields.pop_back();
    for (std::size_t i = 0; i < fields.size(); ++i) out << (i ? "," : "") << fields[i];
    out << "\n";
  }
  std::ofstream file(std::string(name, strnlen(name, nameHigh + 1)), std::ios::binary | std::ios::trunc);
  if (!file || !(file << out.str()) || !file.flush()) {
    Copy(kCannotWrite, errHigh, err);
    return kFailed;
  }
  return kDone;
}
