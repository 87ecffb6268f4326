// The regulator base: the display the three regulators share. Three
// meters of the basic instruments (class "meter", made through the core's
// instrument manager) stand side by side, one per section: 1 the wish
// value, 2 the controlled value, 3 the output, each with an optional
// caption above it. The base lays the sections out by ratio and view
// position, keeps the two colour sets (normal and blink) that captions and
// meters share, reads and describes the section and colour blocks of the
// application source, and lets the wish and controlled sections draw
// their histories together in one graph (mode double_graph).
//
// Ownership: the regulator owns its meters (ended with DestroyInstrument)
// and captions (sub-views it deletes) and its blink expression. Threads:
// the GUI thread. Errors: the block readers answer false with the message
// in the caller's buffer; a section or colour block read while the
// manager could make no meter fails with "Neznámý přístroj" and "meter".
#pragma once

#include <functional>
#include <string_view>

#include "qk/types.h"
#include "qk_expr/reference.h"
#include "qk_vinst/instrument.h"
#include "qk_vinst/methods.h"
#include "vi_loop0/layout.h"
#include "vi_meter/meter.h"
#include "views/vcont.h"

namespace vi_loop0 {

using qk::BYTE;
using qk::DWORD;
using qk::INT;


// The regulator's rectangle as constructed.
inline constexpr INT kDefaultWidth = 255;
inline constexpr INT kDefaultHeight = 80;
// The framework view flag the regulator sets, and the one of its captions.
inline constexpr std::uint32_t kRegulatorViewOption = 1u << 7;
inline constexpr std::uint32_t kCaptionViewOption = 1u << 3;
// Captions: at this y, their text cut to this many characters, kept this
// far inside the meter (each side) and at most this much narrower.
inline constexpr INT kCaptionY = 1;
inline constexpr DWORD kCaptionTextHigh = 511;
inline constexpr INT kCaptionInset = 30;
inline constexpr INT kCaptionNarrowing = 70;
// The inspector's groups of the blocks.
inline constexpr DWORD kColorsPart = 17;
inline constexpr DWORD kBlinkColorsPart = 18;
inline constexpr DWORD kFirstSectionPart = 20;  // 20, 21, 22 for sections 1, 2, 3
// Section entries' defaults.
inline constexpr INT kDefaultRatio = 1;
inline constexpr DWORD kDefaultHistory = 2;
inline constexpr DWORD kDefaultDecPlaces = 2;
inline constexpr double kDefaultRealStep = 1.0;
// The labels of the double graph's limits.
inline constexpr DWORD kLimitTextHigh = 31;

// The ratio and view position of a section, with the constants they came
// from.
struct TSectionRecord {
  INT Ratio = kDefaultRatio;
  DWORD RatioConst = qk_vinst::kLiteralConst;
  DWORD ViewPosition = 0;
  DWORD ViewPositionConst = qk_vinst::kLiteralConst;
};

// The scale of a section: range and limits.
struct TSectionScale {
  double RangeFrom;
  double RangeTo;
  double LowLimit;
  double HighLimit;
};
inline constexpr TSectionScale kDefaultScale{0.0, 100.0, 25.0, 75.0};

class CRegulator : public qk_vinst::CInstrument {
 public:
  CRegulator();
  ~CRegulator() override;

  // --- Fields ----------------------------------------------------------------------------
  vi_meter::CMeter* Meters[kSectionCount] = {};
  vcont::CStaticText* Captions[kSectionCount] = {};
  TSectionRecord Sections[kSectionCount];
  // The wish or the controlled section is a double graph: its meter flows
  // as a graph of both histories (the meters paint no double graph of
  // their own).
  BYTE DoubleGraph[kSectionCount] = {};
  BYTE ShowDescription = 0;
  vi_meter::TMeterColors NormalColors{};
  vi_meter::TMeterColors BlinkColors{};
  vi_meter::TMeterColors* CurrentColors = &NormalColors;
  qk_expr::TExprTreeRecord* BlinkExpression = nullptr;
  DWORD BlinkRate = qk_vinst::kBlinkNormal;
  // The output section's scale defaults (the classes with a fixed output
  // scale set theirs).
  TSectionScale OutputScale = kDefaultScale;

  // --- The base's operations ------------------------------------------------------------
  void Done() override;
  void NewRect(const view::TRect& rect) override;
  void InitInstrument() override;
  void InstrumentSetColor(DWORD nameHigh, const char* colorName, bool blink, DWORD color) override;
  DWORD InstrumentGetColor(DWORD nameHigh, const char* colorName, bool blink) override;
  void Blink(bool on) override;
  bool GetMinMaxSize(qk_vinst::TPoint& minimum, qk_vinst::TPoint& maximum) override;
  // Rebuilds the meters for their rectangles, joins the double graph and
  // lays out the sections over rect.
  virtual void RebuildDisplay(const view::TRect& rect);

  // The class defaults of the two colour sets (taken from the first
  // regulator's fresh meter).
  static const vi_meter::TMeterColors& DefaultNormalColors();
  static const vi_meter::TMeterColors& DefaultBlinkColors();

 protected:
  // Reads a display block after its keyword: a section block (word
  // "wish_value_section", "value_section", "output_section") or a colour
  // block ("colors", "blink_colors"). known: the word was one of them.
  bool ReadDisplayBlock(DWORD high, char* err, const char* word, bool& known);
  // The display blocks' rules in the main group: the three sections, then
  // the two colour sets.
  void DescribeDisplayRules(qk_desc::CPropertiesEnumerator* e);
  // The display blocks' groups (kinds 17, 18, 20 to 22); false for
  // another part.
  bool DescribeDisplayPart(DWORD part, qk_desc::CPropertiesEnumerator* e);
  // The scale defaults of a section.
  TSectionScale SectionDefaults(DWORD section) const;
  // Whether a section is at its defaults.
  bool SectionAtDefaults(DWORD section) const;
  // The captions take the current set's ink and paper, each meter both
  // sets.
  void SpreadColors();
  // Whether the meters exist (the manager made all three).
  bool HasMeters() const;
  // "Neznámý přístroj" and "meter" when the meters are missing.
  bool RefuseWithoutMeters(DWORD high, char* err) const;
  // Ends the meters and captions.
  void FreeDisplay();

  // What the regulators' sections and steps share.
  // The section's tokens up to its end: "position" into place (a width or
  // height of 0 keeps the instrument's), the system keywords, then each
  // other word through entry, which reads what it knows (known) and
  // answers false for a faulty entry; the display blocks after it; any
  // other word is "Neznámý identifikátor", a token that is no identifier
  // "Očekáván identifikátor".
  bool ReadSectionTokens(DWORD high, char* err, view::TRect& place,
                         const std::function<bool(std::string_view word, bool& known)>& entry);
  // "= expression ;" into an expression not set yet ("Výraz redefinován"
  // when it is).
  bool ReadExpressionEntry(DWORD high, char* err, qk_expr::TExprTreeRecord*& tree, DWORD type);
  // A long-real expression's value; false (the step ends) for a result of
  // another type.
  bool EvaluateReal(qk_expr::TExprTreeRecord* tree, double& value);
  // A boolean expression's value; false for a result of another type.
  bool EvaluateBoolean(qk_expr::TExprTreeRecord* tree, bool& value);
  // The blink condition of a step: TRUE registers blinking at the rate,
  // anything else forgets it.
  void BlinkStep();
  // A run-time error with the regulator's name: it stops the application.
  void RuntimeFailure(DWORD textHigh, const char* text);
  // The wish and controlled values of a step through their sections'
  // meters (0 without an expression); false when one is not a long real.
  bool ReadInputs(qk_expr::TExprTreeRecord* wish, qk_expr::TExprTreeRecord* value, double& w, double& y);

 private:
  bool ReadSectionBlock(DWORD high, char* err, DWORD section);
  bool ReadColorSet(DWORD high, char* err, vi_meter::TMeterColors& colors, const char* endWord);
  void JoinDoubleGraph();
};

}  // namespace vi_loop0
