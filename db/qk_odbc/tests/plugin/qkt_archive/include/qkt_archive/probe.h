// The archiving instruments of the tests: each holds an archive descriptor,
// reads the archive sections (and the obsolete keywords) into it and
// describes them; trend_probe sets the descriptor's trend flag as the trend
// instrument does; series_probe archives three numeric items, the series
// of the trend viewer's tests. The test reaches the descriptor through the
// instrument.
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
extern const char (&kwSERIES_PROBE)[13];

// What a probe archives: LEVEL and PUMP, nothing (the trend's descriptor),
// or the numeric items A, B and C.
enum class TProbeKind { Archive, Trend, Series };

// While the application runs, archive_probe keeps an engine of its
// descriptor with two items, LEVEL (numeric 8, 3 decimals) and PUMP
// (logical); Record archives one record of them (the test calls it each
// simulated minute), the stop of the run flushes the cache. series_probe
// keeps one with A, B and C (numeric 10, 2 decimals), which RecordSeries
// archives.
class CArchiveProbe : public qk_vinst::CInstrument {
 public:
  explicit CArchiveProbe(TProbeKind kind);
  bool ReadSelf(qk::DWORD high, char* err) override;
  void DescribeProperties(qk::DWORD part, qk_desc::CPropertiesEnumerator* enumerator) override;
  void Run() override;
  void Stop(bool failure) override;
  void Done() override;
  // False with the engine's text in Error. Virtual, so that the test,
  // which does not link the library, reaches it.
  virtual bool Record(double level, bool pump);
  virtual bool RecordSeries(double a, double b, double c);
  qk_odbc::CFileDescriptor Descriptor;
  qk_odbc::CDataEngine* Engine = nullptr;
  char Error[qk_odbc::kLastErrorHigh + 1] = {};

 private:
  bool Write();
  TProbeKind kind_;
};

// The library's two icons (resources 1000 and 1001), made when it loads.
inline constexpr std::size_t kIconCount = 2;
inline constexpr qk::DWORD kIconIds[kIconCount] = {1000, 1001};
extern vgr::TIcon Icons[kIconCount];
void AttachIcons();
void DetachIcons();

void Init_();

}  // namespace qkt_archive
