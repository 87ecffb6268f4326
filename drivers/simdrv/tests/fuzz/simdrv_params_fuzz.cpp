// Fuzz target: the generator's parameter file reader. The input is the
// file's bytes. What must hold: the reader answers, its message is either
// empty (the file was read) or starts with the driver's name and fits its
// 80 characters, and the start date is always a date of the form the
// driver keeps (at most 11 characters, terminated).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "qk_fuzz.h"
#include "simdrv/signal_generator.h"
#include "views/view.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool framework = view::Init_();
  (void)framework;
  static const std::string path = "/tmp/simdrv_params_fuzz_" + std::to_string(::getpid()) + ".par";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return 0;
  if (size != 0) std::fwrite(data, 1, size, f);
  std::fclose(f);

  auto* gen = new simdrv::CSignalGenerator;
  std::strcpy(gen->Name, "FUZZ");
  std::strcpy(gen->ParameterFile, path.c_str());
  const bool ok = gen->ReadParameters();
  const std::size_t length = ::strnlen(gen->Message, sizeof gen->Message);
  QK_FUZZ_CHECK(length <= simdrv::kMessageHigh + 1);
  QK_FUZZ_CHECK(ok == (gen->Message[0] == 0));
  QK_FUZZ_CHECK(ok || std::strncmp(gen->Message, "FUZZ: ", 6) == 0);
  QK_FUZZ_CHECK(::strnlen(gen->StartDate, sizeof gen->StartDate) <= simdrv::kStartDateHigh + 1);
  gen->Done();
  std::remove(path.c_str());
  return 0;
}
