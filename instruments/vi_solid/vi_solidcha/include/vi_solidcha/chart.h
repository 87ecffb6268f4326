// gl_chart, the recent history of a set of values as a field of 3D bars:
// each item of the section has its expression (or an output element with
// one) and its colours; every activation evaluates every item, fires its
// index events (its number counted from 1), clamps the value into the
// common range and stores it as one column of the item's history. One
// row of bars an item, one bar a remembered activation, the oldest at the
// left; blocks, cylinders or cones, upright or sloping, coloured by zone
// with a gradient from the item's bottom colour. While the application is
// edited a chart without items shows a 4 x 6 preview (chart.cpp holds the
// instrument, chart_scene.cpp the scene).
//
// Ownership: the instrument owns its items (their expressions and
// histories) and the render copies (histories and bar lists). Threads:
// the GUI thread evaluates and stores under the instrument's lock and
// calls the events without it; the render thread copies the histories
// under the lock at the solid pass and draws its copies. Errors: the
// section's messages end reading ("Výraz nedefinován" for an item without
// an expression); a failed evaluation or event is a run-time error with
// the instrument's name.
#pragma once

#include <vector>

#include "vi_solidgra/colorset.h"
#include "vi_solidptr/ranged.h"

namespace qk_pal {
class CAbstractPaletteNode;
}

namespace vi_solidcha {

using qk::DWORD;
using qk::INT;

enum : DWORD { lkBlock, lkBlockSloping, lkCylinder, lkCylinderSloping, lkCone, lkConeSloping };
inline constexpr DWORD kChartLookCount = 6;
// The zones of a sample, and the one a bar is drawn in for selection.
enum : DWORD { znLow = 1, znMiddle = 2, znHigh = 3, znSelection = 4 };
enum : DWORD { ccBackground, ccGrid };
inline constexpr DWORD kChartColorCount = 2;
// The index events, in the order of their ids.
enum : DWORD {
  evIndexOutput,
  evIndexOutputChanged,
  evIndexBelowLowLimit,
  evIndexAboveHighLimit,
  evIndexBelowRange,
  evIndexAboveRange
};
inline constexpr DWORD kChartEventCount = 6;
// The preview of an edited chart without items: 4 rows of 6.
inline constexpr DWORD kPreviewRows = 4;
inline constexpr DWORD kPreviewColumns = 6;

struct TChartSample {
  float Height = 0;
  DWORD Zone = znLow;
};

struct TChartItem {
  qk_expr::TExprTreeRecord* ValueExpr = nullptr;
  qk_expr::TExprTreeRecord* IndexExpr = nullptr;
  qk_expr::TDELongHandle OutputElement = qk_expr::kEmptyReference;
  std::vector<TChartSample> History;
  DWORD BottomColor = 0x000000;
  DWORD ValueColor = 0x00FF00;
  DWORD LowColor = 0xFFFF00;
  DWORD HighColor = 0x0000FF;
  // The item's own last value (its limit events) and its last output.
  double Kept = 0;
  double LastOutput = 0;
  // Render copies: the unit bar of zones 1 to 4 (render thread).
  DWORD BarLists[4] = {};
};

class CGLChart : public vi_solidptr::CRangedDisplay {
public:
  CGLChart();

  void Done() override;
  // The chart takes no value of its own.
  void InstrumentSetValue(const qk_def::TValue& value, bool setOutput, bool callReceivers,
                          bool callEvents) override;
  void InstrumentGetValue(qk_def::TValue* out) override;
  void InstrumentSetColor(DWORD nameHigh, const char* colorName, bool blink, DWORD color) override;
  DWORD InstrumentGetColor(DWORD nameHigh, const char* colorName, bool blink) override;
  bool NeedsTiming() override;
  void Action(DWORD reasons) override;
  void Blink(bool on) override;
  void DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* enumerator) override;
  void DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* enumerator) override;
  bool ReadSelf(DWORD high, char* err) override;
  void ReadFinalized() override;
  void UpdatePaintData(bool invalidate, bool locked) override;
  glview::CGroup* CreateGroup() override;
  void GLBuildRCResources(glview::CRenderInfo* info, glview::CGroup* group) override;
  void GLFreeRCResources(glview::CRenderInfo* info) override;
  void GLRender(glview::CRenderInfo* info, glview::CGroup* group) override;
  void GLBuildSilhouetteData(glview::CRenderInfo* info, glview::CShadowVolume* volume,
                             glview::CShadowVolume** volumes, glview::CGroup* group) override;
  void SetRectAndBindEvents(const view::TRect& rect) override;

  void ResetDefaults();

  DWORD Look = lkBlockSloping;
  DWORD History = 50;
  DWORD HistoryLength = 0;
  DWORD VGrid = 0, HGrid = 0;
  DWORD HistoryConst = qk_vinst::kLiteralConst, VGridConst = qk_vinst::kLiteralConst,
        HGridConst = qk_vinst::kLiteralConst;
  DWORD Colors[kChartColorCount] = {};      // under CS
  DWORD BlinkColors[kChartColorCount] = {}; // under CS
  bool BlinkShown = false;                  // under CS
  std::vector<TChartItem> Items;            // under CS
  std::vector<TChartItem> RenderItems;      // render thread
  DWORD WriteIndex = 0;                     // under CS
  DWORD RenderStart = 0;
  bool CopyPending = false, CopyDeferred = false; // under CS
  bool Preview = false;
  DWORD GridList = 0;
  INT IndexEventIds[kChartEventCount] = {};
  bool ShadowBuilt = false;
  DWORD ShadowBars = 0;
  // The item the description of kind 19 is about (null: the defaults).
  const TChartItem* DescribedChartItem = nullptr;
  static constexpr float kPlotShare = 0.999f;
  static constexpr float kBarFill = 0.5f;
  glview::TVertex Plot() const {
    return {kPlotShare * DefaultSpace.x, kPlotShare * DefaultSpace.y, kPlotShare * DefaultSpace.z};
  }
  DWORD Rows() const { return Preview ? kPreviewRows : DWORD(RenderItems.size()); }
  DWORD Columns() const { return Preview ? kPreviewColumns : HistoryLength; }

private:
  vi_solidgra::TColorSet Set();
  const DWORD* ActiveColors() const { return BlinkShown ? BlinkColors : Colors; }
  void DisposeItems();
  void TakeOverHistory();
  DWORD BuildBarList(const TChartItem& item, DWORD zone, bool selection);
  void DrawBars(DWORD options);
  void DrawGrid(DWORD options);
  // The place of bar (row, column): its translation and height scale.
  bool BarPlace(DWORD row, DWORD column, float& x, float& y, float& z, float& scale) const;
};

qk_vinst::CInstrument* MakeGLChart();
// The palette page: twelve thumbnails of 120 x 80.
qk_pal::CAbstractPaletteNode* MakeGLChartPalette(INT x, INT y, INT width, INT height);
void Init_();

} // namespace vi_solidcha
