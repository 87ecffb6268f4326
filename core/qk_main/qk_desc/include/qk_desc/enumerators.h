// The description enumerators: the objects that instruments, sections and
// data elements call once per property or attribute when they describe
// themselves, and the conversion of a rule's attribute word into the sets
// of data elements a property may name.
//
// The base classes do nothing with the items; consumers (the inspectors,
// the source writers) derive from them. Ownership: texts passed to the
// operations live only for the call. Threads: the caller's. Errors: none.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "utilkit/dstring.h"

namespace view {
class CView;
}

namespace qk_desc {

using qk::DWORD;

// Purpose bits of a properties enumerator.
inline constexpr DWORD epNone = 1u << 0;
inline constexpr DWORD epGenerate = 1u << 1;
inline constexpr DWORD epInspector = 1u << 2;
inline constexpr DWORD epInspector2 = 1u << 3;
inline constexpr DWORD epMachineText = 1u << 4;
inline constexpr DWORD epHumanText = 1u << 5;

// The syntax token of a rule: the role of a piece of a description.
enum TSyntaxToken : DWORD {
  stBlock = 0,            // a named block; its content is described by the block's id
  stRepeatBlock = 1,      // a nameless block, one per item of a repeated list
  stValue = 2,            // a plain value
  stChoice = 3,           // a value chosen from the ";"-separated list of the syntax text
  stKeyword = 4,          // a keyword heading a property; alone (attribute bit 0) a flag
  stDataElement = 5,      // a data element reference
  stDataElementHead = 6,  // a data element heading the assignment of an expression to it
  stExpression = 7,
  stProcedure = 8,        // a procedure of the instrument
  stBoolean = 9,
  stNumber = 10,
  stString = 11,          // written with quotes
  stEqual = 12,           // the fixed text between a keyword and its value
  stSeparator = 13,       // a fixed separator between values
  stCellPane = 14,        // a value edited by the instrument's cell edit pane
  stSheetPane = 15,       // ... by its sheet edit pane
  stTabPane = 16,         // ... by its tab edit pane on a page of its own
};
inline constexpr DWORD kLastSyntaxToken = stTabPane;

// The value kind of a rule, which selects a special editor (none for 4 and
// 21 to 23).
enum TExclusiveAttributes : DWORD {
  eaNone = 0,
  eaFont = 1,
  eaColor = 2,
  eaTimeMS = 3,
  eaTimer = 5,
  eaOwner = 6,
  eaAccess = 7,
  eaDriver = 8,
  eaReceivers = 9,
  eaInstrument = 10,
  eaIdentifier = 11,
  eaBitset = 12,
  eaDataViewId = 13,
  eaDirectory = 14,
  eaFile = 15,
  eaFilePlain = 16,
  eaIcon = 17,
  eaSound = 18,
  eaDSN = 19,
  eaMaxCardinal = 20,
  eaHistory = 24,
  eaGravity = 25,
};

class CPropertiesEnumerator {
 public:
  virtual ~CPropertiesEnumerator() = default;

  DWORD PreparedOption = 0;  // set by Prepare

  virtual void Done();
  virtual DWORD GetEnumeratorPurpose();  // epNone
  // Whether items that still hold their default are described too.
  virtual bool Undefined();
  virtual void Prepare(void* context, DWORD option);
  virtual void Rule(TSyntaxToken token, DWORD flags, DWORD textHigh, const char* text, DWORD hintHigh,
                    const char* hint, std::uint64_t attributes, TExclusiveAttributes exclusive, DWORD valueHigh,
                    const char* value, view::CView* view);
  virtual void Finish();
  virtual void SetIndentation(DWORD n);
  virtual DWORD GetIndentation();
  virtual void AddIndentation();
  virtual void AddText(const char* text, DWORD length);

  bool ForInspector();
  bool ForGenerate();
  bool HumanReadable();
  void AddString(DWORD high, const char* text);
  void AddDString(const vdstr::TDStringA* str);
  void AddEOL();
  void AddLine(DWORD high, const char* text);
  void AddLineDString(const vdstr::TDStringA* str);
};

// Size of the texts passed to CElementEnumerator::Attribute.
inline constexpr DWORD kElementTextSize = 8192;

class CElementEnumerator {
 public:
  virtual ~CElementEnumerator() = default;

  virtual void Done();
  virtual void Prepare(DWORD option);
  virtual void Attribute(DWORD attribute, DWORD descriptionFlags, const char* keyword, const char* value,
                         const char* third, DWORD word, TSyntaxToken token, std::uint64_t attributes,
                         TExclusiveAttributes exclusive, const char* hint);
  virtual DWORD Finish(DWORD option);
};

// The value types (types) and element kinds (kinds, kinds2, kinds3) that a
// rule's attribute word admits.
void GetDataElementTypeAndKindFromAttr(std::uint64_t attributes, DWORD& types, DWORD& kinds, DWORD& kinds2,
                                       DWORD& kinds3);

}  // namespace qk_desc
