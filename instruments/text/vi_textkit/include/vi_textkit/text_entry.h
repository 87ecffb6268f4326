// The part string_control and string_switch share: an instrument whose
// field (an edit line or a combo list) takes the operator's text, with an
// optional enter button, an output element of type string, receivers, a
// sound, auto_update, the seven-colour sets and the four contexts of its
// own that its field and button paint with. The classes add their field,
// their history or items and their descriptions.
//
// The virtual operations the classes add after the base's, in order:
// ApplyColors, SetTextValue, ReadOutputValue (declared here).
//
// Ownership: the entry owns its button, expressions, receivers list and
// the font its section made; the field belongs to the class. Threads: the
// GUI thread. Errors: the readers answer false with the message.
#pragma once

#include "qk/types.h"
#include "qk_vinst/instrument.h"
#include "utilkit/list.h"
#include "vi_textkit/text_kit.h"
#include "views/vgr.h"

namespace vi_textkit {

// The four contexts of an entry, copies of shared contexts the class names.
enum : DWORD { ctField = 0, ctSelected, ctButton, ctButtonPressed, kEntryContexts };
inline constexpr DWORD kEntrySystemEvents = 0xFFFF1;
inline constexpr DWORD kEntrySystemMethods = 0x3FE7;
inline constexpr INT kEntryWidth = 200;
inline constexpr INT kEntryHeight = 18;
inline constexpr INT kEntryX = 10;
inline constexpr INT kEntryY = 10;
inline constexpr DWORD kDefaultBlinkRate = 2;

class CTextEntry : public qk_vinst::CInstrument {
 public:
  CTextEntry();
  ~CTextEntry() override;

  // --- Fields, in their order ----------------------------------------------------------
  CEnterButton* Button = nullptr;
  char Text[kTextHigh + 1] = {};
  qk_expr::TDELongHandle Output = qk_expr::kEmptyReference;
  qk_expr::TExprTreeRecord* OutputIndex = nullptr;
  qk_expr::TExprTreeRecord* BlinkExpr = nullptr;
  DWORD BlinkRate = kDefaultBlinkRate;
  bool EnterButton = false;
  bool AutoUpdate = false;
  bool Disabled = false;
  vlist::CList Receivers;
  char Sound[kSoundHigh + 1] = {};
  DWORD SoundConst = qk_vinst::kLiteralConst;
  DWORD* ActiveColors = Colors;
  DWORD Colors[kTextColors] = {};
  DWORD BlinkColors[kTextColors] = {};
  vgr::TGContext Contexts[kEntryContexts];
  TTextEvents Events;

  // --- The base's operations it overrides -------------------------------------------------
  void NewRect(const view::TRect& rect) override;
  void InstrumentEnable() override;
  void InstrumentDisable() override;
  bool InstrumentIsEnabled() override;
  void InstrumentSetValue(const qk_def::TValue& value, bool setOutput, bool callReceivers,
                          bool callProcedures) override;
  void InstrumentGetValue(qk_def::TValue* out) override;
  void InstrumentUpdate(bool setOutput, bool callReceivers, bool callProcedures) override;
  void InstrumentSetColor(DWORD nameHigh, const char* colorName, bool blink, DWORD color) override;
  DWORD InstrumentGetColor(DWORD nameHigh, const char* colorName, bool blink) override;
  bool NeedsTiming() override;
  void Action(DWORD reasons) override;
  void Blink(bool on) override;

  // --- The operations the classes add, in order ---------------------------------------------
  // The four contexts from the colour set in force.
  virtual void ApplyColors();
  virtual void SetTextValue(qk_def::TValue& value, bool setOutput, bool callReceivers, bool callProcedures) = 0;
  // The output element's value; one that is no string becomes an empty text.
  virtual void ReadOutputValue(qk_def::TValue* out);

 protected:
  // The reset of the shared part: the colour sets from the defaults, the
  // contexts from the shared contexts of the kinds.
  void ResetEntry(const DWORD* colors, const DWORD* blinkColors, const std::uint32_t* contextKinds);
  // An entry of the section the two classes share; handled false for
  // another word.
  bool ReadCommonEntry(DWORD high, char* err, const char* word, bool& handled);
  // The rectangle read and the button made (with enter_button), laid out.
  void ApplyReadRect();
  // Hands a text on as Enter does, with the sound.
  void HandEntered(const char* text);
  // The shared properties, each run in the class's order: output; blink
  // and blink rate; sound, font, receivers and enter_button; auto_update.
  void DescribeOutput(qk_desc::CPropertiesEnumerator* enumerator);
  void DescribeBlink(qk_desc::CPropertiesEnumerator* enumerator);
  void DescribeSoundToEnterButton(qk_desc::CPropertiesEnumerator* enumerator);
  void DescribeAutoUpdate(qk_desc::CPropertiesEnumerator* enumerator);

  view::CView* FieldView = nullptr;  // the class's field
  view::TRect readRect_{};

 private:
  vgr::HFONT ownedFont_ = nullptr;
};

}  // namespace vi_textkit
