// Fuzz target: a .DBF file opened by the library's dBase table engine. A
// file it takes is saved and opened again and must give the same records;
// a refused one leaves the table without fields and records.
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>

#include "qk_fuzz.h"
#include "vi_arxb/dbf_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const qk_fuzz::Folder folder("vi_store_dbf");
  const std::string in = folder.dir + "/in.dbf", out = folder.dir + "/out.dbf";
  std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
  vi_arxb::CDBFTable table;
  table.SetFileRedirection(nullptr);
  if (!table.Open(qk::DWORD(in.size()), in.c_str())) {
    QK_FUZZ_CHECK(table.GetRecordCount() == 0 && table.Fields.IsEmpty());
    QK_FUZZ_CHECK(table.LastError[0] != 0);
    table.Done();
    return 0;
  }
  const qk::DWORD count = table.GetRecordCount();
  const std::string records(reinterpret_cast<const char*>(table.Block), table.BlockUsed);
  QK_FUZZ_CHECK(table.Save(qk::DWORD(out.size()), out.c_str()));
  vi_arxb::CDBFTable back;
  back.SetFileRedirection(nullptr);
  QK_FUZZ_CHECK(back.Open(qk::DWORD(out.size()), out.c_str()));
  QK_FUZZ_CHECK(back.GetRecordCount() == count);
  QK_FUZZ_CHECK(std::string(reinterpret_cast<const char*>(back.Block), back.BlockUsed) == records);
  back.Done();
  table.Done();
  return 0;
}
