// Fuzz target: sheet settings files. Any bytes (8-bit or UTF-16, as a
// ".sht" file may hold them) are loaded into a settings scanner and read
// into a described sheet: nothing is read or written outside its buffers,
// the sheet keeps exactly the columns its data source described (in some
// order), its mask stays within its field, and what it writes afterwards
// reads back into a second sheet that writes the same file again.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "dv_leaf/sheet.h"
#include "headless_views.h"
#include "qk_fuzz.h"
#include "utilkit/textscan.h"

namespace {

using dv_leaf::DWORD;

// Two tables of three and two columns with per-row texts.
class CFuzzSheet : public dv_leaf::CSheetDataView {
 public:
  bool DS_GetTableInfo(DWORD index, DWORD maskHigh, const char* mask, DWORD& handle, DWORD& parentId, char* name,
                       vgr::TIcon& icon, vgr::TIcon& secondIcon, vgr::HFONT& font, DWORD& textColour,
                       DWORD& reserved, DWORD& tableFlags, DWORD& rowMode, std::int32_t& rowDepth) override {
    CSheetDataView::DS_GetTableInfo(index, maskHigh, mask, handle, parentId, name, icon, secondIcon, font, textColour,
                                    reserved, tableFlags, rowMode, rowDepth);
    if (index < 1 || index > 2) return false;
    handle = index;
    std::strcpy(name, index == 1 ? "Data" : "Druha");
    tableFlags = dv_leaf::tfColumnTitles | dv_leaf::tfCellSelect | (index == 2 ? std::uint32_t(dv_leaf::tfFitToWidth) : 0);
    return true;
  }
  bool DS_GetColumnInfo(DWORD index, DWORD table, DWORD high, char* title, DWORD& widthMode, DWORD& contentFlags,
                        std::int32_t& width, std::int32_t& userWidth, DWORD& textJustify, DWORD& iconJustify,
                        DWORD& maxChars, vcom::TPoint& iconSize, vgr::HFONT& font, DWORD& colour) override {
    CSheetDataView::DS_GetColumnInfo(index, table, high, title, widthMode, contentFlags, width, userWidth,
                                     textJustify, iconJustify, maxChars, iconSize, font, colour);
    if (index < 1 || index > Columns(table)) return false;
    const char* titles[] = {"A", "B", "C"};
    std::strcpy(title, titles[index - 1]);
    width = 30;
    return true;
  }
  DWORD DS_ReadRowsCount(DWORD table) override { return table == 1 ? 5 : 2; }
  bool DS_ReadDataString(DWORD, DWORD row, DWORD column, DWORD high, char* text, DWORD& textColour) override {
    textColour = dv_leaf::kDefaultColour;
    std::snprintf(text, std::size_t(high) + 1, "%u.%u", unsigned(row), unsigned(column));
    return true;
  }
  static DWORD Columns(DWORD table) { return table == 1 ? 3 : table == 2 ? 2 : 0; }
};

std::string Path(const char* name) {
  return "/tmp/qk_fuzz_sht_" + std::to_string(::getpid()) + "_" + name;
}

std::string Written(CFuzzSheet& s, const char* name) {
  const std::string path = Path(name);
  std::remove(path.c_str());
  vscan::CTextScanner out;
  out.Create(0, "", DWORD(path.size()), path.c_str());
  QK_FUZZ_CHECK(s.WriteSettings(out, 0, nullptr));
  out.modified = 1;
  out.Save();
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  std::remove(path.c_str());
  return text;
}

void Read(CFuzzSheet& s, const std::string& path) {
  vscan::CTextScanner in;
  if (in.Init(DWORD(path.size()), path.c_str())) {
    char err[16] = "x";
    QK_FUZZ_CHECK(s.ReadSettings(in, 15, err));
    QK_FUZZ_CHECK(err[0] == '\0');
  }
  in.Done();
}

void Start(CFuzzSheet& s) {
  s.Init({0, 0, 300, 200}, 0, 5, "Sheet");
  s.SetData();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  StartHeadlessViews();
  const std::string input = Path("in.sht");
  {
    std::ofstream out(input, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  }
  CFuzzSheet sheet;
  Start(sheet);
  Read(sheet, input);
  std::remove(input.c_str());
  QK_FUZZ_CHECK(std::memchr(sheet.tableMask, '\0', sizeof sheet.tableMask) != nullptr);
  for (DWORD table = 1; table <= 2; ++table) {
    dv_leaf::CTableListElem* t = sheet.FindTable(table);
    QK_FUZZ_CHECK(t != nullptr);
    if (t->columns.IsEmpty()) continue;
    std::set<DWORD> handles;
    for (dv_leaf::CColumnListElem* c : dv_leaf::Elems<dv_leaf::CColumnListElem>(t->columns)) handles.insert(c->handle);
    QK_FUZZ_CHECK(handles.size() == CFuzzSheet::Columns(table) && t->columns.count == CFuzzSheet::Columns(table));
    QK_FUZZ_CHECK(*handles.begin() == 1 && *handles.rbegin() == CFuzzSheet::Columns(table));
  }
  // What the sheet writes now comes back the same through a second sheet.
  const std::string first = Written(sheet, "first.sht");
  const std::string again = Path("again.sht");
  {
    std::ofstream out(again, std::ios::binary | std::ios::trunc);
    out << first;
  }
  CFuzzSheet second;
  Start(second);
  Read(second, again);
  std::remove(again.c_str());
  QK_FUZZ_CHECK(Written(second, "second.sht") == first);
  second.Done();
  sheet.Done();
  return 0;
}
