// The value logic of the pointer gauge, which the seven-segment display
// and the outline-font number display repeat: one class under the three that holds the value section, the range, the limits and the
// decimal places with their named constants, the six output, limit and
// range events, the four methods (SetLowLimit#R, SetHighLimit#R,
// SetRange#RR and the decimal places, whose signature each class names),
// and the value update: the events in their order, the clamp into the
// range, the hand-over to the scene, the output element and the change.
// What a class shows of the value it passes in through StoreShown, the
// group its hand-over reads and LimitsChanged.
//
// Ownership: the section state owns its expressions (freed by ResetRange
// through the base's FreeExpression). Threads: the GUI thread, but the
// fields marked "under CS" are read by the render thread under the
// instrument's lock; event procedures are called without it. Errors: the
// section's messages end reading; a failed evaluation or event procedure
// is a run-time error with the instrument's name.
#pragma once

#include <atomic>

#include "qk_3d/instrument.h"
#include "vi_3dcommon/value.h"

namespace vi_solidptr {

using qk::DWORD;
using qk::INT;

// Events, in the order of their ids.
enum : DWORD {
  evOnOutput,
  evOnOutputChanged,
  evOnBelowLowLimit,
  evOnAboveHighLimit,
  evOnBelowRange,
  evOnAboveRange
};
inline constexpr DWORD kRangedEventCount = 6;
// Methods, ids 0 to 3.
enum : DWORD { prSetLowLimit, prSetHighLimit, prSetRange, prSetDecPlaces };
inline constexpr DWORD kRangedMethodCount = 4;
// The system method groups of the instrument base these classes offer.
inline constexpr DWORD kRangedSystemMethods = 0x2B8D;
// The view sizes every value display accepts.
inline constexpr INT kMinViewSize = 10;
inline constexpr INT kMaxViewSize = 0x7FFFFFFF;
// The decimal places' method: a cardinal or a number argument.
extern const char (&SetDecPlacesCardinal)[15]; // "SetDecPlaces#C"
extern const char (&SetDecPlacesNumber)[15];   // "SetDecPlaces#n"

double IntoRange(double v, double from, double to);

class CRangedDisplay : public qk_3d::C3DInstrument {
public:
  // decPlacesSignature: the fourth method's signature (a static text);
  // null for a class without decimal places (no dec_places entry, three
  // methods).
  explicit CRangedDisplay(const char* decPlacesSignature);

  void InstrumentSetValue(const qk_def::TValue& value, bool setOutput, bool callReceivers,
                          bool callEvents) override;
  void InstrumentGetValue(qk_def::TValue* out) override;
  void InstrumentSetColor(DWORD nameHigh, const char* colorName, bool blink, DWORD color) override;
  DWORD InstrumentGetColor(DWORD nameHigh, const char* colorName, bool blink) override;
  bool NeedsTiming() override;
  void Action(DWORD reasons) override;
  void Blink(bool on) override;
  void DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* enumerator) override;
  bool GetMinMaxSize(qk_vinst::TPoint& minimum, qk_vinst::TPoint& maximum) override;
  void UpdatePaintData(bool invalidate, bool locked) override;
  DWORD GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh,
                    char* declared) override;
  bool Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh,
              char* errText) override;

  // The value update: events (callEvents), clamping, the hand-over to
  // the scene, the output element (writeElement), change detection.
  virtual void SetOutput(qk_def::TValue& value, bool writeElement, bool callEvents, bool unused);
  virtual void SetRectAndBindEvents(const view::TRect& rect);

  // --- Fields -------------------------------------------------------------------------------
  vi_3dcommon::TValueSection Section;
  double RangeFrom = 0; // under CS
  double RangeTo = 100;
  double LowLimit = 25;
  double HighLimit = 75;
  DWORD DecPlaces = 2;
  DWORD RangeFromConst = qk_vinst::kLiteralConst, RangeToConst = qk_vinst::kLiteralConst,
        LowLimitConst = qk_vinst::kLiteralConst, HighLimitConst = qk_vinst::kLiteralConst,
        DecPlacesConst = qk_vinst::kLiteralConst;
  double DisplayedValue = 0; // under CS
  double LastValue = 0;
  // Set when the last value changes; the render thread clears it when it
  // rebuilt what depends on the value (a readout's shadow).
  std::atomic<bool> ValueChanged{true};
  INT EventIds[kRangedEventCount] = {};

protected:
  // The defaults of what this class holds (expressions freed, events
  // unbound, range 0 to 100, limits 25 and 75, 2 places, values 0).
  void ResetRange();
  // The entries range_from, range_to, low_limit, high_limit, dec_places.
  bool ReadRangeEntry(DWORD high, char* err, const char* word, bool& known);
  // Their description, in that order.
  void DescribeRangeEntries(qk_desc::CPropertiesEnumerator* e);
  // The range methods' signatures (DescribeProcedures with flag bit 3).
  void DescribeRangeMethods(DWORD flags, qk_desc::CProcedureEnumerator* e);
  // Reads the section: the range entries, then those of the class (own,
  // may be empty), then the common value entries.
  bool ReadRangedSection(DWORD high, char* err, view::TRect& rect, bool hasLook,
                         const vi_3dcommon::TOwnEntry& own);

  // The group whose drawing in passes makes "parallel" data wait.
  virtual glview::CGroup* ValueGroup() { return PGroupNode; }
  // Stores the clamped value for the scene (by default: the displayed
  // value through the hand-over of the synchronisation mode).
  virtual void StoreShown(double value);
  // The range or a limit changed (the GUI thread).
  virtual void LimitsChanged() {}

private:
  DWORD MethodCount() const { return decPlacesSignature_ != nullptr ? kRangedMethodCount : 3; }
  void SetLimit(double& limit, double value);
  void ApplyRange(double from, double to);
  const char* decPlacesSignature_;
};

} // namespace vi_solidptr
