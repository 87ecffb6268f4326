// Fuzz target: a dBase archive file from an archive folder that anyone may
// have changed, opened and walked by the engine of its archive (date,
// time, a character, a numeric, a logical and a date field), and the
// folder listed. A file is refused or read record by record within its
// size, forwards and backwards; nothing reads past a buffer.
#include <cstdint>
#include <cstring>
#include <fstream>
#include <new>
#include <string>

#include "qk_comp/redirection.h"
#include "qk_fuzz.h"
#include "qk_odbc/engine.h"
#include "qk_vinst/instrument.h"
#include "rtbase/storage.h"

namespace {

struct TArchive {
  qk_comp::CQKRed Red;
  qk_vinst::CInstrument Instrument;
  qk_odbc::CFileDescriptor Descriptor;
  qk_odbc::CDataEngine* Engine = nullptr;

  explicit TArchive(const std::string& dir) {
    const std::string d = dir + "/";
    std::strncpy(Red.defaultDir, d.c_str(), sizeof Red.defaultDir - 1);
    std::strncpy(Red.baseDir, d.c_str(), sizeof Red.baseDir - 1);
    Instrument.PRed = &Red;
    std::strcpy(Descriptor.FileName, "ARC");
    std::strcpy(Descriptor.FileExtension, "DBF");
    Engine = qk_odbc::CreateDataEngine(qk_odbc::kEngineDBF);
    QK_FUZZ_CHECK(Engine->Init(&Descriptor, &Instrument));
    QK_FUZZ_CHECK(Engine->AddItem(0, "A", qk_odbc::ikCharacter, 5, 0));
    QK_FUZZ_CHECK(Engine->AddItem(0, "B", qk_odbc::ikNumeric, 6, 2));
    QK_FUZZ_CHECK(Engine->AddItem(0, "C", qk_odbc::ikLogical, 1, 0));
    QK_FUZZ_CHECK(Engine->AddItem(0, "D", qk_odbc::ikDate, 8, 0));
    QK_FUZZ_CHECK(Engine->CreateStructure());
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static qk_fuzz::Folder folder("qk_fuzz_dbf");
  // Kept for the whole run: no view ends after the platform at exit.
  static TArchive* archive = new TArchive(folder.dir);
  const std::string path = folder.dir + "/ARCAB$CQ.DBF";
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  }
  qk_odbc::CDataEngine* e = archive->Engine;
  if (e->PrepareForRead(qk::DWORD(path.size() - 1), path.c_str())) {
    qk::DWORD n = 0;
    QK_FUZZ_CHECK(e->ReadRecordsCount(n));
    // 161 header bytes and 37 a record (flag, 8 + 8 + 5 + 6 + 1 + 8).
    QK_FUZZ_CHECK(std::uint64_t(n) * 37 + 161 <= size);
    qk::DWORD forwards = 0, backwards = 0;
    for (bool ok = e->ReadFirstRecord(); ok; ok = e->ReadNextRecord()) {
      char text[64];
      e->GetItemValueString(0, "B", sizeof text - 1, text);
      ++forwards;
    }
    for (bool ok = e->ReadLastRecord(); ok; ok = e->ReadPrevRecord()) ++backwards;
    QK_FUZZ_CHECK(forwards == n && backwards == n);
    QK_FUZZ_CHECK(!e->ReadRecordNumber(n + 1));
    e->FinishRead();
  }
  QK_FUZZ_CHECK(!e->ReadFirstRecord());
  vlist::CBList list;
  e->CreateFileList(list);
  QK_FUZZ_CHECK(list.count == 1);
  list.DisposeList();
  return 0;
}
