// Fuzz target: the read procedures of the file instrument over the input
// as the open file, in an order the input's bytes choose. A file instrument
// made through the instrument manager opens the input, then each byte
// picks the next procedure (reads of every layout, the compatibility
// forms, RdFile, RdStr, EOF, Size, GetPos and Seek); whatever the file
// holds, every call answers and nothing crashes.
#include "../../../frame/tests/frame_fuzz.h"
#include "qk_expr/convert.h"
#include "vi_file/file.h"

namespace {

// The procedures an input byte picks from.
constexpr qk::DWORD kReads[] = {
    vi_file::prRdBool,        vi_file::prRdShtCard,       vi_file::prRdCard,        vi_file::prRdLngCard,
    vi_file::prRdShtInt,      vi_file::prRdInt,           vi_file::prRdLngInt,      vi_file::prRdShtReal,
    vi_file::prRdReal,        vi_file::prRdStr,           vi_file::prRdFile,        vi_file::prEOF,
    vi_file::prSize,          vi_file::prGetPos,          vi_file::prSeek,          vi_file::prIOresult,
    vi_file::prRdBoolCompat,  vi_file::prRdShtCardCompat, vi_file::prRdLngIntCompat, vi_file::prRdRealCompat,
    vi_file::prRdStrCompat,   vi_file::prRdSizeStr,       vi_file::prEOFCompat,     vi_file::prSizeCompat,
};
// Calls an input makes at the most.
constexpr std::size_t kMaxCalls = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const qk_fuzz::Folder run("qk_file_instrument_reads");
  static auto* setup = new vi_frame_fuzz::TSetup(run, {"vi_system.so"});
  static const qk::DWORD handle = setup->Handle("file");
  const std::string path = run.Write("input.bin", data, size);
  qk::DWORD flags = 0;
  qk_vinst::CInstrument* file = setup->Manager.MakeInstrument(handle, nullptr, flags);
  QK_FUZZ_CHECK(file != nullptr);
  char text[256] = "";
  qk_def::TValue argument{}, result{};
  qk_def::SetValueString(&argument, qk::DWORD(path.size()), path.c_str());
  QK_FUZZ_CHECK(file->Invoke(vi_file::prOpenRead, &argument, result, sizeof text - 1, text));
  QK_FUZZ_CHECK(result.Type == qk_def::vtBoolean && result.Boolean != 0);
  for (std::size_t i = 0; i < size && i < kMaxCalls; ++i) {
    const qk::DWORD procedure = kReads[data[i] % std::size(kReads)];
    // An argument of the type the procedure takes or answers through.
    if (procedure == vi_file::prSeek)
      qk_def::SetValueCard32(&argument, data[i] * 7u);
    else if (procedure == vi_file::prRdFile || procedure == vi_file::prRdStrCompat || procedure == vi_file::prRdSizeStr)
      qk_def::SetValueString(&argument, 0, "");
    else
      qk_def::SetValueLongReal(&argument, 0);
    QK_FUZZ_CHECK(file->Invoke(procedure, &argument, result, sizeof text - 1, text));
  }
  QK_FUZZ_CHECK(file->Invoke(vi_file::prClose, nullptr, result, sizeof text - 1, text));
  qk_def::DoneValue(&argument);
  qk_def::DoneValue(&result);
  qk_vinst::DestroyInstrument(file);
  setup->Manager.DoneInstrument(handle);
  return 0;
}
