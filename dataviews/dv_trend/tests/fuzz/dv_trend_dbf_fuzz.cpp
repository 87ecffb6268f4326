// Fuzz target: a dBase archive file that anyone may have written, read by
// the trend viewer's dBase source from open to the last record: the source
// opens or refuses the file with one of its texts (closed afterwards),
// every move stays within the records the file holds, and every read is
// bounded by its buffer.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "dv_trend/texts.h"
#include "dv_trend/trendview.h"
#include "qk_fuzz.h"
#include "trend_fuzz.h"
#include "utilkit/storage_new.h"
#include "views/view.h"

namespace {

dv_trend::CTrendViewer& Viewer() {
  static dv_trend::CTrendViewer* viewer = [] {
    dv_trend::CTrendViewer* v = dv_trend_fuzz::NewViewer();
    for (const char* name : {"A", "B", "TIME"}) {
      auto* s = utilkit::StorageNew<dv_trend::CSerieDescriptor>();
      std::strcpy(s->itemName, name);
      s->itemType = dv_trend::itNumeric;
      v->series.Append(s);
    }
    return v;
  }();
  return *viewer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static qk_fuzz::Folder folder("qk_fuzz_trend_dbf");
  dv_trend::CTrendViewer& v = Viewer();
  const std::string path = folder.dir + "/archive.dbf";
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  }
  auto* src = utilkit::StorageNew<dv_trend::CDBFFileListElem>();
  std::strcpy(src->path, path.c_str());
  char error[80] = {};
  using qk::DWORD;
  const DWORD closedCount = src->RecordCount();
  if (src->Open(&v, &v.odbc, sizeof error - 1, error)) {
    QK_FUZZ_CHECK(src->IsOpen());
    const DWORD count = src->RecordCount();
    QK_FUZZ_CHECK(count == closedCount);
    QK_FUZZ_CHECK(std::uint64_t(count) * src->RecordLength() + src->HeaderLength() <= size);
    QK_FUZZ_CHECK(src->ReadFirst() == (count > 0));
    char text[dv_trend::kFieldTextHigh + 1];
    DWORD n = 0;
    for (bool ok = count > 0; ok && n < 5000; ok = src->ReadNext(), ++n) {
      std::int32_t d = 0, t = 0;
      src->ReadDate(d);
      src->ReadTime(sizeof text - 1, text, t);
      QK_FUZZ_CHECK(std::strlen(text) < sizeof text);
      for (vlist::CListElem* e = src->columns.first; e != nullptr; e = e->next) {
        src->ReadColumn(static_cast<dv_trend::CColumnListElem*>(e), sizeof text - 1, text);
        QK_FUZZ_CHECK(std::strlen(text) < sizeof text);
      }
    }
    QK_FUZZ_CHECK(!src->GotoRecord(count + 1));
    if (count > 0) QK_FUZZ_CHECK(src->ReadLast() && src->GotoRecord(1));
    DWORD position = 1;
    bool after = false;
    src->FindRecord(true, src->lastDate, src->lastTime - 1, position, after);
  } else {
    QK_FUZZ_CHECK(!src->IsOpen());
    QK_FUZZ_CHECK(std::strcmp(error, dv_trend_::_InvalidFile) == 0 || std::strcmp(error, dv_trend_::_UnknownItemType) == 0 ||
                  std::strcmp(error, dv_trend_::_CantOpenFile) == 0);
  }
  src->Close(&v);
  src->Done();
  dv_trend::DisposeSource(src);
  return 0;
}
