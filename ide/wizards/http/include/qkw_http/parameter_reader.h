// The instrument parameter reader: a properties enumerator that an
// instrument describes its own parameters to (description block 16, the
// same description the inspector and the source writer use), keeping the
// first value after each keyword of a fixed set. The converters read a
// switch's mode, texts and pictures, the data element an instrument writes
// to and the tab switch's panels and titles from it; the port check reads
// an httpd instrument's port.
//
// Values arrive as the description writes them into source text: strings
// in single quotes (taken off here), identifiers, numbers and data element
// names bare. Every value is cut to its field.
//
// Use: a fresh reader per instrument; SetInstrument, the instrument's
// DescribeProperties (kOwnParameters, reader), read the fields, Done.
//
// Ownership: the reader owns its lists (released by Done and by the
// destructor), not the instrument. Threads: the GUI thread. Errors: none;
// keywords outside the set and values of other kinds are skipped.
#pragma once

#include "qk/types.h"
#include "qk_desc/enumerators.h"
#include "utilkit/list.h"

namespace qk_vinst {
class CInstrument;
}

namespace qkw_http {

using qk::BOOLEAN;
using qk::DWORD;

// The description block of an instrument's own parameters.
inline constexpr DWORD kOwnParameters = 16;

inline constexpr DWORD kKeywordHigh = 79;
inline constexpr DWORD kOutputHigh = 255;
inline constexpr DWORD kModeHigh = 79;
inline constexpr DWORD kSlotHigh = 259;
inline constexpr DWORD kListTextHigh = 63;

// The value slots, numbered from 1.
enum TParameterSlot : DWORD {
  psIpPortOrTrueIcon = 1,  // "ip_port" or "true_icon", whichever comes last
  psFalseIcon = 2,
  psTrueText = 3,
  psFalseText = 4,
  psLogic = 5,
  psContent = 6,
};
inline constexpr DWORD kSlotCount = 6;

// The reader's states.
enum TReaderState : DWORD {
  rsIdle = 0,
  rsKeyword = 1,
  rsEqual = 2,
};

class CTextElem final : public vlist::CListElem {
 public:
  char Text[kListTextHigh + 1] = {};
};

class CParameterReader : public qk_desc::CPropertiesEnumerator {
 public:
  vlist::CList* PanelList = nullptr;  // of CTextElem, from the first "panel" value
  vlist::CList* TitleList = nullptr;  // of CTextElem, from the first "title" value
  DWORD State = rsIdle;
  char Keyword[kKeywordHigh + 1] = {};
  char Output[kOutputHigh + 1] = {};
  char Mode[kModeHigh + 1] = {};
  char Slots[kSlotCount][kSlotHigh + 1] = {};

  CParameterReader() = default;
  ~CParameterReader() override;
  CParameterReader(const CParameterReader&) = delete;
  CParameterReader& operator=(const CParameterReader&) = delete;

  void SetInstrument(qk_vinst::CInstrument* instrument) { Instrument = instrument; }
  // The slot's text (slot from 1 to kSlotCount).
  const char* Slot(DWORD slot) const { return Slots[slot - 1]; }

  void Done() override;
  void Rule(qk_desc::TSyntaxToken token, DWORD block, DWORD textHigh, const char* text, DWORD hintHigh,
            const char* hint, std::uint64_t attributes, qk_desc::TExclusiveAttributes exclusive, DWORD valueHigh,
            const char* value, view::CView* view) override;

 private:
  qk_vinst::CInstrument* Instrument = nullptr;
  void Store(qk_desc::TSyntaxToken token, DWORD high, const char* text);
  void DisposeLists();
};

// TRUE unless name, as the instrument sees it, is a data element of a
// global data section (a channel, a variable, an expression); TRUE
// without an instrument.
BOOLEAN OutputUnusable(DWORD high, const char* name, qk_vinst::CInstrument* instrument);

// target := source without its first and its last character.
void CopyUnquoted(DWORD targetHigh, char* target, DWORD sourceHigh, const char* source);

}  // namespace qkw_http
