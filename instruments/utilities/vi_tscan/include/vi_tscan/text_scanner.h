// The text scanner, class "text_scanner" of vi_system: data elements of
// the application bound to the keys of a structured text file (sections
// of key = value lines, held by the tools library's vscan::CTextScanner).
// Its section declares, per file section, which key belongs to which
// element; loading writes the keys' values into the elements, saving the
// elements' values into the keys. Loading, saving and emptying run on
// activation when their conditions hold, or through procedures, which
// also read and write single keys; ShowFile shows the file in a text
// window.
//
// Section names: a definition whose range has first = last names one file
// section by its name; otherwise |last - first| + 1 sections counted
// upward from first, each its name, a blank and the index ("Pump 3"), cut
// to 79 characters (a long name loses the index first). An element bound
// without a fixed index takes the section's index when it is an array.
//
// Values: booleans TRUE/FALSE (read from 0, 1, FALSE, TRUE in any case),
// integers of the procedures as unsigned 32-bit decimals (-1 is
// 4294967295), reals of the procedures with 17 significant digits, reals
// of bound elements with 15. Files come from outside: whatever a key
// holds is converted into the element's type without a fault; a key that
// is missing, or whose text is no value of the element's type, leaves the
// element as it was.
//
// Ownership: made by the library's MakeInstrument, ended by Done and the
// core's release; it owns its expressions, definitions, receivers list and
// the loaded content. Threads: the GUI thread. Errors: loads and saves
// answer false (and write the output element); ReadSelf answers false with
// the message; Invoke answers false for an unknown procedure number.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "qk/types.h"
#include "qk_vinst/instrument.h"
#include "rtbase/str.h"
#include "utilkit/list.h"
#include "utilkit/textscan.h"
#include "views/vwin.h"

namespace vi_tscan {

using qk::DWORD;
using qk::INT;

inline constexpr DWORD kFileNameHigh = 259;
inline constexpr DWORD kSectionNameHigh = 79;
inline constexpr DWORD kKeyHigh = 63;
inline constexpr DWORD kElementNameHigh = 128;
inline constexpr DWORD kArgumentHigh = 255;
inline constexpr DWORD kValueHigh = 255;
// No fixed index, no range read yet.
inline constexpr INT kNoIndex = 0x7FFFFFFF;
// Significant digits of bound reals, of the procedures' reals.
inline constexpr INT kElementDigits = 15;
// The position and size of the text window ShowFile opens.
inline constexpr INT kShowFileX = 10;
inline constexpr INT kShowFileY = 10;
inline constexpr INT kShowFileWidth = 320;
inline constexpr INT kShowFileHeight = 200;

// Messages of the section reader (CP1250).
extern const char (&_Section_name_exists)[25];
extern const char (&_Channel_type_not_allowed)[23];

// One key of a section definition.
class CKeyDef : public vlist::CListElem {
 public:
  char Key[kKeyHigh + 1] = {};
  DWORD KeyConst = qk_vinst::kLiteralConst;
  char ElementName[kElementNameHigh + 1] = {};
  INT Index = kNoIndex;
  DWORD IndexConst = qk_vinst::kLiteralConst;
  qk_expr::TDELongHandle Reference = qk_expr::kEmptyReference;
  DWORD Type = 0;
  INT RangeLow = kNoIndex;
  INT RangeHigh = kNoIndex;
};

// One section definition: its name, its range and its keys.
class CSectionDef : public vlist::CListElem {
 public:
  char Name[kSectionNameHigh + 1] = {};
  DWORD NameConst = qk_vinst::kLiteralConst;
  INT First = 0;
  INT Last = 0;
  DWORD FirstConst = qk_vinst::kLiteralConst;
  DWORD LastConst = qk_vinst::kLiteralConst;
  vlist::CList Keys;  // CKeyDef

  // The file sections it stands for, and the index and name of one.
  DWORD SectionCount() const {
    return First == Last ? 1 : DWORD(std::llabs(static_cast<long long>(Last) - First)) + 1;
  }
  INT SectionIndex(DWORD k) const { return INT(static_cast<long long>(First) + k); }
  void SectionName(DWORD k, char (&name)[kSectionNameHigh + 1]) const {
    name[kSectionNameHigh] = '\0';
    if (First == Last) {
      rtbase::StrAssign(kSectionNameHigh - 1, name, kSectionNameHigh, Name);
      return;
    }
    // The index with the blank and then the name put in front of it: what
    // no longer fits falls off the end.
    char index[16] = "";
    std::snprintf(index, sizeof index, "%d", SectionIndex(k));
    rtbase::StrAssign(kSectionNameHigh, name, sizeof index - 1, index);
    rtbase::StrPrepend(kSectionNameHigh, name, 0, " ");
    rtbase::StrPrepend(kSectionNameHigh, name, kSectionNameHigh, Name);
    // A full buffer keeps no terminator: the last character goes.
    name[kSectionNameHigh] = '\0';
  }
};

// The procedures, by id: 0 to 15 described, 16 to 26 the compatibility
// forms that answer through their last argument.
enum : DWORD {
  prOpen = 0,
  prSave,
  prClear,
  prCreateSection,
  prSetSection,
  prClearSection,
  prDeleteSection,
  prGetKeyBool,
  prGetKeyInt,
  prGetKeyReal,
  prGetKeyStr,
  prSetKeyBool,
  prSetKeyInt,
  prSetKeyReal,
  prSetKeyStr,
  prShowFile,
  kDescribedProcedures,
  prOpenCompat = kDescribedProcedures,
  prSaveCompat,
  prSetSectionCompat,
  prGetKeyBoolCompat,
  prGetKeyIntCompat,
  prGetKeyRealCompat,
  prGetKeyStrCompat,
  prSetKeyBoolCompat,
  prSetKeyIntCompat,
  prSetKeyRealCompat,
  prSetKeyStrCompat,
  kScannerProcedures
};

struct TScannerProcedure {
  const char* Signature;
  const char* Names;
};
extern const TScannerProcedure ScannerProcedures[kScannerProcedures];

inline constexpr DWORD kScannerInstrumentOptions =
    qk_vinst::ioInvisible | qk_vinst::ioNoTabSelect | qk_vinst::ioNoAccess;
// The description parts of a section definition and of its keys.
inline constexpr DWORD kSectionPart = 17;
inline constexpr DWORD kItemsPart = 18;

class CTextScannerInstrument : public qk_vinst::CInstrument {
 public:
  CTextScannerInstrument();
  ~CTextScannerInstrument() override;

  // --- Fields, in their order ----------------------------------------------------------
  char FileName[kFileNameHigh + 1] = {};
  DWORD FileNameConst = qk_vinst::kLiteralConst;
  char FullPath[kFileNameHigh + 1] = {};
  qk_expr::TExprTreeRecord* OpenExpr = nullptr;
  qk_expr::TExprTreeRecord* SaveExpr = nullptr;
  qk_expr::TExprTreeRecord* ClearExpr = nullptr;
  qk_expr::TDELongHandle Output = qk_expr::kEmptyReference;
  qk_expr::TExprTreeRecord* OutputIndex = nullptr;
  vlist::CList Receivers;
  vlist::CList Sections;  // CSectionDef
  vscan::CTextScanner Content;
  // The text window ShowFile opened last (it owns its text view); ended
  // with the next ShowFile, the reset and Done.
  vwin::CWindow* FileWindow = nullptr;

  // --- The base's operations it overrides, in slot order --------------------------------
  void Done() override;
  void Action(DWORD reasons) override;
  void DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* enumerator) override;
  void DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* enumerator) override;
  bool ReadSelf(DWORD high, char* err) override;
  DWORD GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh, char* declared) override;
  bool Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh,
              char* errText) override;
  bool GetInstrumentInfo(DWORD kind, DWORD index, DWORD capacity, qk::BYTE& out) override;

  // Loads the file at path into the bound elements; saves them into it.
  bool Load(const char* path);
  bool Save(const char* path);

 private:
  void Reset();
  void FreeSections();
  void EmptyContent();
  bool ReadEntry(DWORD high, char* err, const char* word);
  bool ReadSection(DWORD high, char* err);
  bool ReadSectionEntry(DWORD high, char* err, CSectionDef& section, const char* word);
  bool ReadItems(DWORD high, char* err, CSectionDef& section);
  bool ReadItem(DWORD high, char* err, CSectionDef& section);
  bool ReadElement(DWORD high, char* err, CKeyDef& key);
  bool ReadCondition(DWORD high, char* err, qk_expr::TExprTreeRecord*& condition);
  void RunProcedure(DWORD id, qk_def::TValue* arguments, qk_def::TValue& result);
  // The element index a key of a section of the definition writes and reads.
  static INT ElementIndex(const CKeyDef& key, INT sectionIndex);
  void ShowFile();
  void EndFileWindow();
  bool loaded_ = false;  // Content holds a loaded or created file
  CSectionDef* describedSection_ = nullptr;
};

qk_vinst::CInstrument* MakeTextScanner();

}  // namespace vi_tscan
