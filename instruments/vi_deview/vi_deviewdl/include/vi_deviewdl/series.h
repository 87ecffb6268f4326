// The viewers' Y axes and series: the chart library's axis and series with
// what a viewer adds. A series is bound to a data element of the running
// application through the expression engine (its colour, time step, gap
// time, value kind and source kind: 1 for an element of a section whose
// kind has bit 9 or 10 set, 2 otherwise); the list counts its series by
// source kind and keeps the range of their time steps. An axis reads and writes
// its settings block axis_element.
//
// The 3D viewer's series carry a sample buffer of their own
// (CSeriesBufferBase, null in 2D) that DetachBuffer lets go.
//
// Ownership: the lists own their axes and series; a series borrows its
// element (valid while the application runs) and does not own its sample
// buffer. Threads: GUI thread. Errors: an unknown element leaves a series
// unbound without a message; lookups without an engine give empty texts,
// type 0 and colour 0xFF0000.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "vchart/axis.h"
#include "vchart/series.h"

namespace qk_expr {
class CDataElement;
class CExpressionEngine;
}
namespace vchtool {
class CSettingsFile;
}

namespace vi_deviewdl {

using qk::DWORD;
using qk::INT;

// Value kinds of a series.
inline constexpr INT kValueOther = 0;
inline constexpr INT kValueNumeric = 1;
inline constexpr INT kValueString = 2;
inline constexpr INT kValueBoolean = 3;
// Source kinds (by the kind bits of the element's section).
inline constexpr DWORD kSourceUnbound = 0;
inline constexpr DWORD kSourceHistory = 1;
inline constexpr DWORD kSourceLive = 2;
// Time steps the elements report.
inline constexpr DWORD kStepInfinite = 0xFFFFFFFFu;
inline constexpr DWORD kStepUndefined = 0xFFFFFFFEu;
// The colour of a series without one of its own or of its element.
inline constexpr std::int32_t kDefaultSeriesColour = 0xFF0000;

class CViewerAxis : public vchart::CAxis {
 public:
  INT FurtherInt = 0;
  std::uint8_t Used = 0;
  // The 3D viewer's box layout; 0 in 2D.
  double YScale = 0.0;
  float YOffset = 0.0f;

  void SetDefaults() override;
  void CopyTo(vchart::CAxis& other) const override;

  void WriteSettings(vchtool::CSettingsFile& file, DWORD indent) const;
  void ReadSettings(vchtool::CSettingsFile& file);
};

class CViewerAxisList : public vchart::CAxisList {
 public:
  void CopyPairwise(vchart::CAxisList& other) override;
  void CopyTo(vchart::CAxisList& other) override;

  // The axis of that name (made and appended when absent) reads its block.
  void ReadAxisSettings(vchtool::CSettingsFile& file, const char* name);
  // The 3D viewer's blocks name no axis: the block read in file order
  // (position from 0) goes to the axis at that position, made and
  // appended when the list is shorter.
  void ReadAxisSettingsAt(vchtool::CSettingsFile& file, DWORD position);
  void WriteSettings(vchtool::CSettingsFile& file, DWORD indent) const;
};

// The base of the 3D viewer's per-series sample buffers (the buffers
// themselves are the 3D viewer's): a wanted mark, an active flag, the
// capacity, a count, the cursor, the last index, a first and a second
// index, a new-data flag and three OpenGL display-list names. The base's
// operations do nothing (IsVisible answers false).
class CSeriesBufferBase {
 public:
  virtual ~CSeriesBufferBase() = default;
  virtual void Done() {}
  virtual bool IsVisible() const { return false; }
  virtual void Reset() {}

  std::uint32_t Wanted = 0;
  std::uint8_t Active = 1;
  std::int32_t Capacity = 0;
  std::int32_t Count = 0;
  std::int32_t Cursor = 0;
  std::int32_t Last = -1;
  std::int32_t First = 0;
  std::int32_t Second = -1;
  std::uint8_t NewData = 0;
  std::uint32_t Lists[3] = {0, 0, 0};
};

struct TValueStatistics {
  double Minimum = 1.7976931348623157e308;
  double Maximum = -1.7976931348623157e308;
  double Sum = 0;
  double SumOfSquares = 0;
  DWORD Count = 0;
};

class CViewerSeries : public vchart::CSeries {
 public:
  CViewerSeries();

  INT ValueKind = kValueNumeric;
  DWORD TimeStep = 1;
  // The 3D viewer's sample buffer of the series (not owned; null in 2D
  // and while no buffer is bound). Copies of the series share it.
  CSeriesBufferBase* sampleBuffer = nullptr;
  std::uint32_t Wanted = 1;
  DWORD SourceKind = kSourceUnbound;
  char InstrumentText[64] = {};
  DWORD InstrumentWord = 0;
  DWORD InstrumentWord2 = 0;
  qk_expr::CDataElement* Element = nullptr;
  std::uint64_t ElementHandle = ~std::uint64_t(0);
  DWORD TableSettings[3] = {0, 10, 3};
  TValueStatistics Statistics;

  void SetDefaults() override;
  void CopyDescTo(vchart::CSeries& other) const override;

  void Bind(qk_expr::CExpressionEngine* engine);
  DWORD GetValueType(qk_expr::CExpressionEngine* engine);
  void GetElementComment(qk_expr::CExpressionEngine* engine, DWORD high, char* text);
  void FillDescription(qk_expr::CExpressionEngine* engine);
  void GetColor(qk_expr::CExpressionEngine* engine, std::int32_t& colour);
  // Lets the sample buffer go (it is not freed).
  void DetachBuffer();
  // The gap time from the time step: 2.5 steps, none for an undefined step.
  void SetGapFromStep();
  static INT ValueKindOfType(DWORD type);

 private:
  qk_expr::CDataElement* Lookup(qk_expr::CExpressionEngine* engine);
};

class CViewerSeriesList : public vchart::CSeriesList {
 public:
  qk_expr::CExpressionEngine* Engine = nullptr;
  DWORD Kind1Count = 0;
  DWORD Kind2Count = 0;
  DWORD MinStep = 1;
  DWORD MaxStep = 1;

  // Replaces the chart library's reset: the buffers emptied, then every
  // series bound and counted.
  void ResetAll() override { BindAll(); }
  virtual void BindAll();
  // Binds and counts every series without touching the sample buffers
  // (a group activated with keep).
  void BindEach();
  virtual void ReleaseAll();
  void CopyTo(vchart::CSeriesList& other) override;

  bool FindByNameAndIndex(DWORD high, const char* name, INT index);
  bool FindByElement(qk_expr::CDataElement* element, INT index, CViewerSeries*& out);
  // Always FALSE: the series (new or found) is the list's current element.
  bool AddSeries(const char* section, const char* element, const char* axisName, INT index, DWORD sourceKind);
  // Unlinks the current series without freeing it; its sample buffer is
  // let go (the 3D form traces "Remove2: " and the name).
  void RemoveCurrent();
  void UpdateStepRange();
  std::int64_t GetMinStep() const;
  void DetachAllBuffers();
};

inline CViewerSeries* ViewerSeriesOf(vlist::CListElem* e) { return static_cast<CViewerSeries*>(e); }
inline CViewerAxis* ViewerAxisOf(vlist::CListElem* e) { return static_cast<CViewerAxis*>(e); }

}  // namespace vi_deviewdl
