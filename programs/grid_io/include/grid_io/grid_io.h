// The import/export plug-in of the table view: the four exports that the
// view binds by name (Open, Save, GetOpenId, GetSaveId), and the readers
// and writers of each foreign format behind them (delimited text, dBase
// tables, WK1 worksheets, the older DOS table format, and the XLS
// workbook stream, written only).
//
// The view loads grid_io.so from the run directory for one call and frees
// it again; nothing is kept between calls. Every reader and writer takes
// the file name as a bounded string (highest index, characters), the view
// whose current layer it fills or writes, and a message buffer (highest
// index, characters) that receives a failure text, cut at its room.
//
// Results: kDone, kCancelled (the code-page dialog was cancelled; nothing
// was read or written), kFailed (the file could not be opened, created or
// read; msg may hold a text), kIncomplete (read or written, but not all of
// it fitted: msg says what was left out: the rows of a delimited file past
// the table's last, the numbers too wide for their dBase field). Every count, length and offset of a file is
// checked before use; a bad file never makes an allocation larger than the
// file itself. Threads: the view's (the GUI thread).
#pragma once

#include <cstdint>

namespace dv_grid {
class CTableView;
}

namespace grid_io {

inline constexpr std::uint32_t kDone = 0;
inline constexpr std::uint32_t kCancelled = 1;
inline constexpr std::uint32_t kFailed = 2;
inline constexpr std::uint32_t kIncomplete = 3;

// The code-page codes of the conversions (utilkit::ConvertCodePage): none,
// and the code pages 1250, 852, Kamenický, KOI8-CS and plain ASCII.
inline constexpr std::uint32_t kNoConversion = 0;
inline constexpr std::uint32_t kOwnCodePage = 1;

// Run-once initialiser of the module: the framework and the table library.
void Init_();

// Delimited text: ";" for CSV, a tab for TXT.
std::uint32_t ImportDelimited(std::uint32_t nameHigh, const char* name, dv_grid::CTableView* view, char separator,
                              std::uint32_t msgHigh, char* msg);
std::uint32_t ExportDelimited(std::uint32_t nameHigh, const char* name, dv_grid::CTableView* view, char separator,
                              std::uint32_t msgHigh, char* msg);
std::uint32_t ImportDBF(std::uint32_t nameHigh, const char* name, dv_grid::CTableView* view, std::uint32_t msgHigh,
                        char* msg);
std::uint32_t ExportDBF(std::uint32_t nameHigh, const char* name, dv_grid::CTableView* view, std::uint32_t msgHigh,
                        char* msg);
std::uint32_t ImportWK1(std::uint32_t nameHigh, const char* name, dv_grid::CTableView* view, std::uint32_t msgHigh,
                        char* msg);
std::uint32_t ExportWK1(std::uint32_t nameHigh, const char* name, dv_grid::CTableView* view, std::uint32_t msgHigh,
                        char* msg);
std::uint32_t ImportTBL(std::uint32_t nameHigh, const char* name, dv_grid::CTableView* view, std::uint32_t msgHigh,
                        char* msg);
std::uint32_t ExportXLS(std::uint32_t nameHigh, const char* name, dv_grid::CTableView* view, std::uint32_t msgHigh,
                        char* msg);

}  // namespace grid_io

// The plain exports the table view binds by name.
extern "C" {
std::uint32_t Open(std::uint32_t nameHigh, const char* name, dv_grid::CTableView* view, std::uint32_t msgHigh,
                   char* msg);
std::uint32_t Save(std::uint32_t nameHigh, const char* name, dv_grid::CTableView* view, std::uint32_t msgHigh,
                   char* msg);
// Iterators over the importable (exportable) file types: id (highest index
// idHigh, at least 3) is replaced by the id after it and desc receives its
// description; after the last, or for an id outside the walk, id becomes
// the empty id and desc stays.
void GetOpenId(std::uint32_t idHigh, char* id, std::uint32_t descHigh, char* desc);
void GetSaveId(std::uint32_t idHigh, char* id, std::uint32_t descHigh, char* desc);
}
