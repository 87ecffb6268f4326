// Fuzz target: "def_inst.ini" as a user may have edited it. The default of
// panel and of a class of vi_basic (meter) are read from it, then one
// instrument is saved as panel's default and read back. Whatever the file
// holds, reading answers (an instance or none), the saved block is read
// back (the text view keeps the file's own encoding), and nothing faults.
#include <cstdint>
#include <string>

#include "ide_host.h"
#include "qk_comp/buffers.h"
#include "qk_fuzz.h"
#include "qk_serv/instrument_manager.h"
#include "qk_vinst/instrument.h"
#include "qke_com/instrument_services.h"

namespace {

using qk::DWORD;
using qk_vinst::CInstrument;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ide_test::CIDEHost& host = ide_test::SharedHost();
  // Another target of the program may have left the instrument manager of
  // its own compiles unset.
  qk_vinst::SetInstrumentManager(qk_main::PInstrumentManager);
  qke_com::CInstrumentServices* services = host.IDE->InstrumentServices;
  const std::string path = qke_com::DefaultInstrumentsPath();
  ide_test::WriteFile(path, std::string(reinterpret_cast<const char*>(data), size));
  const DWORD panel = qk_main::PInstrumentManager->GetClassHandle(5, "panel");
  const DWORD meter = qk_main::PInstrumentManager->GetClassHandle(5, "meter");
  for (DWORD cls : {panel, meter}) {
    CInstrument* i = nullptr;
    if (services->ReadDefaultInstrument(cls, i)) QK_FUZZ_CHECK(i != nullptr);
    if (i != nullptr) qk_vinst::DestroyInstrument(i);
  }
  // A panel made by the library, saved as the default and read back.
  CInstrument* made = services->CreateInstrument(panel, false, false);
  QK_FUZZ_CHECK(made != nullptr);
  services->SaveDefaultInstrument(made);
  qk_vinst::DestroyInstrument(made);
  CInstrument* back = nullptr;
  QK_FUZZ_CHECK(services->ReadDefaultInstrument(panel, back) && back != nullptr);
  qk_vinst::DestroyInstrument(back);
  return 0;
}
