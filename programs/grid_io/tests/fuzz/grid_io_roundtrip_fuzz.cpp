// Fuzz target: a table's round trip through every format the view offers.
// The input is read as CSV, a row of each kind of cell is appended (a
// number, a date in a two-digit-year format, a time without its seconds,
// a text with the separator and a quote, a logical, a failing formula),
// and the table is saved natively (the chunks of a TBW file, in memory) and
// through the plug-in as TXT, CSV, DBF, WK1 and XLS. Each readable file is read back: the native one
// must give every cell again; CSV and TXT the appended row, value for
// value; and every foreign format, written again from what it read, must
// give the same file once more.
#include <cmath>
#include <cstring>
#include <string>

#include "dv_grid/bfstream.h"
#include "fuzz_harness.h"
#include "rtbase/file.h"
#include "views/vdate.h"

namespace {

using gridio_fuzz::TOffScreenView;
using gridio_fuzz::TReader;

std::uint32_t ImportCsv(std::uint32_t nameHigh, const char* name, dv_grid::CTableView* view, std::uint32_t msgHigh,
                        char* msg) {
  return grid_io::ImportDelimited(nameHigh, name, view, ';', msgHigh, msg);
}
std::uint32_t ExportCsv(std::uint32_t nameHigh, const char* name, dv_grid::CTableView* view, std::uint32_t msgHigh,
                        char* msg) {
  return grid_io::ExportDelimited(nameHigh, name, view, ';', msgHigh, msg);
}
std::uint32_t ImportTxt(std::uint32_t nameHigh, const char* name, dv_grid::CTableView* view, std::uint32_t msgHigh,
                        char* msg) {
  return grid_io::ImportDelimited(nameHigh, name, view, '\t', msgHigh, msg);
}
std::uint32_t ExportTxt(std::uint32_t nameHigh, const char* name, dv_grid::CTableView* view, std::uint32_t msgHigh,
                        char* msg) {
  return grid_io::ExportDelimited(nameHigh, name, view, '\t', msgHigh, msg);
}

struct TFormat {
  const char* ext;
  TReader read, write;
};
const TFormat kFormats[] = {{"txt", ImportTxt, ExportTxt},
                            {"csv", ImportCsv, ExportCsv},
                            {"dbf", grid_io::ImportDBF, grid_io::ExportDBF},
                            {"wk1", grid_io::ImportWK1, grid_io::ExportWK1},
                            {"xls", nullptr, grid_io::ExportXLS}};

bool Written(std::uint32_t r) { return r == grid_io::kDone || r == grid_io::kIncomplete; }

std::string Bytes(const std::string& file) {
  std::string out;
  if (FILE* f = std::fopen(file.c_str(), "rb")) {
    char block[4096];
    for (std::size_t n; (n = std::fread(block, 1, sizeof block, f)) > 0;) out.append(block, n);
    std::fclose(f);
  }
  return out;
}

// Two cells are the same: kind, format and value (numbers bit for bit).
bool SameCell(const gr_dta::TItem& a, const gr_dta::TItem& b) {
  if (a.type != b.type || a.numberFormat != b.numberFormat) return false;
  if (gr_dta::IsString(a.type)) return std::strcmp(gr_dta::ItemText(a), gr_dta::ItemText(b)) == 0;
  if (gr_dta::IsNumeric(a.type)) {
    const double x = gr_dta::ItemReal(a), y = gr_dta::ItemReal(b);
    return std::memcmp(&x, &y, sizeof x) == 0;
  }
  if (gr_dta::IsLogical(a.type)) return (a.value[0] != 0) == (b.value[0] != 0);
  return true;
}

struct TCell {
  std::uint32_t type;
  std::uint32_t format;
  double number;
  const char* text;
};

const gr_dta::TItem& At(dv_grid::CTableView& v, std::int32_t row, std::int32_t col) {
  if (!v.PDTA->ReadLayerElem(v.ActualLayer, row, col)) gr_dta::ClearItem(v.PDTA->item);
  return v.PDTA->item;
}

void Put(dv_grid::CTableView& v, std::int32_t row, std::int32_t col, const TCell& c) {
  v.PDTA->SeekLayerElem(v.ActualLayer, row, col);
  v.PDTA->GetElem();
  v.PDTA->item.type = std::uint8_t(c.type);
  if (gr_dta::IsString(c.type)) gr_dta::SetItemText(v.PDTA->item, c.text);
  else if (gr_dta::IsLogical(c.type)) v.PDTA->item.value[0] = 1;
  else gr_dta::SetItemReal(v.PDTA->item, c.number);
  if (c.format != gr_dta::kNoFormat) {
    v.PDTA->item.numberFormat = std::uint16_t(c.format);
    v.PDTA->item.privateParts |= gr_dta::ppNumberFormat;
  }
  v.PDTA->PutElem();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  gridio_fuzz::THarness& h = gridio_fuzz::Harness();
  const std::string in = h.folder.Write("input.csv", data, size);
  TOffScreenView view;
  char msg[256] = {};
  const std::uint32_t r = ImportCsv(std::uint32_t(in.size()) - 1, in.c_str(), &view, 255, msg);
  QK_FUZZ_CHECK(r == grid_io::kDone || r == grid_io::kFailed || r == grid_io::kIncomplete);
  if (!Written(r)) return 0;
  // The edit: a row of every kind below the last, where the table has room.
  const std::int32_t row = view.PDTA->DataEmpty() ? 0 : view.PDTA->GetLastRow() + 1;
  const TCell edit[] = {
      {gr_dta::ctNumber, gr_dta::kNoFormat, 12.5, nullptr},
      {gr_dta::ctNumber, 770, vdate::DateToJD(1905, 3, 15, 0), nullptr},
      {gr_dta::ctNumber, 1027, 10 * 3600 + 20 * 60 + 30, nullptr},
      {gr_dta::ctText, gr_dta::kNoFormat, 0, "a;b\"c"},
      {gr_dta::ctLogical, gr_dta::kNoFormat, 0, nullptr},
  };
  const std::int32_t cols = std::int32_t(std::size(edit));
  const bool edited = row < dv_grid::kMaxRows;
  if (edited) {
    for (std::int32_t c = 0; c < cols; ++c) Put(view, row, c, edit[c]);
    char formulaMsg[256] = {};
    const char formula[] = "1/0";
    view.Expression.table = view.PDTA;
    view.Expression.logicalValues = &view.LogicalValue;
    view.Expression.AddExprList(view.ActualLayer, row, cols, sizeof formula - 2, formula, 255, formulaMsg);
    view.Expression.EvaluateAll();
  }
  // Two views that each format reads into in turn (a view is costly to make).
  TOffScreenView back, again;
  // Natively (the table's own chunks, as the file holds them): every cell again.
  {
    sw_dlg::CBMemoryStream image;
    QK_FUZZ_CHECK(view.SaveData(&image));
    image.Seek(0);
    char err[256] = {};
    QK_FUZZ_CHECK(back.OpenData(&image, 255, err) == dv_grid::kOpenDone);
    view.PDTA->SeekLayer(view.ActualLayer);
    const std::int32_t lastRow = view.PDTA->GetLastRow(), lastCol = view.PDTA->GetLastCol();
    for (std::int32_t rr = 0; rr <= lastRow; ++rr)
      for (std::int32_t c = 0; c <= lastCol; ++c) {
        const gr_dta::TItem a = At(view, rr, c);
        QK_FUZZ_CHECK(SameCell(a, At(back, rr, c)));
      }
  }
  for (const TFormat& f : kFormats) {
    const std::string out = h.folder.dir + "/output." + f.ext;
    const std::uint32_t w = f.write(std::uint32_t(out.size()) - 1, out.c_str(), &view, 255, msg);
    QK_FUZZ_CHECK(Written(w));
    if (f.read == nullptr) continue;
    back.Clear();
    QK_FUZZ_CHECK(Written(f.read(std::uint32_t(out.size()) - 1, out.c_str(), &back, 255, msg)));
    const bool delimited = f.read == ImportCsv || f.read == ImportTxt;
    if (delimited && edited)
      for (std::int32_t c = 0; c < cols; ++c) {
        const gr_dta::TItem& got = At(back, row, c);
        QK_FUZZ_CHECK(got.type == edit[c].type);
        if (gr_dta::IsNumeric(got.type)) QK_FUZZ_CHECK(gr_dta::ItemReal(got) == edit[c].number);
        if (gr_dta::IsString(got.type)) QK_FUZZ_CHECK(std::strcmp(gr_dta::ItemText(got), edit[c].text) == 0);
      }
    // What was read, written again, and read and written once more: the
    // same file the second and the third time.
    const std::string second = h.folder.dir + "/second." + f.ext, third = h.folder.dir + "/third." + f.ext;
    QK_FUZZ_CHECK(Written(f.write(std::uint32_t(second.size()) - 1, second.c_str(), &back, 255, msg)));
    again.Clear();
    QK_FUZZ_CHECK(Written(f.read(std::uint32_t(second.size()) - 1, second.c_str(), &again, 255, msg)));
    QK_FUZZ_CHECK(Written(f.write(std::uint32_t(third.size()) - 1, third.c_str(), &again, 255, msg)));
    QK_FUZZ_CHECK(Bytes(second) == Bytes(third));
  }
  return 0;
}
