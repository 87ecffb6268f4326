// The archiving instruments of the tests: each holds an archive descriptor,
// reads the archive sections (and the obsolete keywords) into it and
// describes them; trend_probe sets the descriptor's trend flag as the trend
// instrument does. The test reaches the descriptor through the instrument.
//
// Threads: the GUI thread. Errors: compile errors of the readers.
#pragma once

#include "qk_odbc/descriptor.h"
#include "qk_odbc/engine.h"
#include "qk_vinst/instrument.h"
#include "vi_frame/frame.h"

namespace qkt_archive {

extern const char (&kwARCHIVE_PROBE)[14];
extern const char (&kwTREND_PROBE)[12];

// While the application runs, archive_probe keeps an engine of its
// descriptor with two items, LEVEL (numeric 8, 3 decimals) and PUMP
// (logical); Record archives one record of them (the test calls it each
// simulated minute), the stop of the run flushes the cache.
class CArchiveProbe : public qk_vinst::CInstrument {
 public:
  explicit CArchiveProbe(bool trend);
  bool ReadSelf(qk::DWORD high, char* err) override;
  void DescribeProperties(qk::DWORD part, qk_desc::CPropertiesEnumerator* enumerator) override;
  void Run() override;
  void Stop(bool failure) override;
  void Done() override;
  // False with the engine's text in Error. Virtual, so that the test,
  // which does not link the library, reaches it.
  virtual bool Record(double level, bool pump);
  qk_odbc::CFileDescriptor Descriptor;
  qk_odbc::CDataEngine* Engine = nullptr;
  char Error[qk_odbc::kLastErrorHigh + 1] = {};
};

// The library's two icons (resources 1000 and 1001), made when it loads.
inline constexpr std::size_t kIconCount = 2;
inline constexpr qk::DWORD kIconIds[kIconCount] = {1000, 1001};
extern vgr::TIcon Icons[kIconCount];
void AttachIcons();
void DetachIcons();

void Init_();

}  // namespace qkt_archive
