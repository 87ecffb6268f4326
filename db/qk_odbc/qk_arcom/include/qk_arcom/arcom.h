// Services common to the archive libraries: the text of a value for the
// instruments' own tables and lists, the value-type test, dates between the
// dBase field form (yyyymmdd) and the shown form (dd.mm.yyyy), and two
// tool-bar controls whose colours their owner may replace.
//
// Texts are bounded CP1250 strings (highest index and characters), cut at
// their capacity; nothing here fails. GUI thread only (the controls), the
// functions from any thread.
#pragma once

#include "qk/types.h"
#include "qk_net/value.h"
#include "views/vtool.h"

namespace qk_arcom {

using qk::DWORD;

// The value's text: booleans as the true or false text (the expression
// engine's "true"/"false" when empty), reals with decimals places (-1: the
// expression engine's general form; a fixed form that fails gives the
// empty text), every other type as the expression engine writes it.
void GetValueString(const qk_def::TValue& value, std::int32_t decimals, DWORD trueHigh, const char* trueText,
                    DWORD falseHigh, const char* falseText, DWORD outHigh, char* out);
// True for the type codes 3 to 10 (the integers and the two reals) only.
bool IsNumericValueType(DWORD type);
// yyyymmdd (blanks around it allowed) to dd.mm.yyyy, in place; empty, "0"
// and texts that are no valid date give the empty text.
void ConvertToDateFormat(DWORD high, char* text);
// dd.mm.yyyy to yyyymmdd, in place.
void ConvertDateTodBaseFormat(DWORD high, char* text);

// Graphics-context numbers the owner may replace.
inline constexpr std::uint32_t kContextFace = 24;
inline constexpr std::uint32_t kContextFrame = 25;

// Tool-bar controls painting with the owner's contexts 24 and 25 when it
// set them (the owner keeps them alive as long as the control; the control
// never frees them), else with the framework's.
class CToolButton : public vtool::CToolButton {
 public:
  CToolButton();
  vgr::TGContext* GetPGContext(std::uint32_t kind) override;
  vgr::TGContext* Context24 = nullptr;
  vgr::TGContext* Context25 = nullptr;
};

class CToolCheckBox : public vtool::CToolCheckBox {
 public:
  CToolCheckBox();
  vgr::TGContext* GetPGContext(std::uint32_t kind) override;
  vgr::TGContext* Context24 = nullptr;
  vgr::TGContext* Context25 = nullptr;
};

// Run once: the framework modules and qk_ardt.
void Init_();

}  // namespace qk_arcom
