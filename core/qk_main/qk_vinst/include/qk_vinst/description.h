// How an instrument describes itself: the rule vocabulary of the
// description kit (flag bits and editor numbers the inspector panes rely
// on), the two enumerators of the instrument base (one writing an
// instrument's section as source text, one feeding an inspector), and the
// instrument inspector that the development environment reaches through
// the compiler.
//
// Ownership: an enumerator neither owns the instrument it is prepared for
// nor its output buffer or inspector; it owns its pending statement.
// Threads: GUI thread only. Errors: none; a rule without its instrument or
// inspector is a programming error.
#pragma once

#include <cstdint>
#include <string>

#include "qk/types.h"
#include "qk_desc/enumerators.h"
#include "qk_expr/source_buffer.h"

namespace view {
class CEventHandler;
}
namespace vlist {
class CList;
}

namespace qk_vinst {

using qk::DWORD;

class CInstrument;

// --- Rule flags (64-bit) -----------------------------------------------------------------
inline constexpr std::uint64_t rfEndOfStatement = 1u << 0;
inline constexpr std::uint64_t rfDefined = 1u << 1;
inline constexpr std::uint64_t rfQuoted = 1u << 19;       // a string rule's text is enclosed as it stands
inline constexpr std::uint64_t rfCoordinate = 1u << 22;   // a coordinate of a point or rectangle
inline constexpr std::uint64_t rfAlwaysListed = 0x4000000;
// A secret's keyword (a password): the inspector shows its literal as one
// star a character and edits it in a password box.
inline constexpr std::uint64_t rfMaskedText = std::uint64_t(1) << 40;

// The editor numbers of rules are qk_desc::TExclusiveAttributes (eaNone ...).

// Description parts: below kFirstClassPart the base's, from it on the class's.
inline constexpr DWORD kHeaderPart = 0;
inline constexpr DWORD kCommonPart = 1;
inline constexpr DWORD kStartupPart = 2;
inline constexpr DWORD kLastSystemPart = 15;
inline constexpr DWORD kFirstClassPart = 16;

// Request bits of DescribeProcedures: event procedures, the instrument's
// own procedures, the methods callable on it, and (with events) the event
// procedures the application has not written.
inline constexpr DWORD dpEvents = 1u << 1;
inline constexpr DWORD dpOwn = 1u << 2;
inline constexpr DWORD dpMethods = 1u << 3;
inline constexpr DWORD dpUnimplementedEvents = 1u << 4;

// Option bits of the source-writing enumerator (the write flags).
inline constexpr DWORD woHumanReadable = 1u << 0;
inline constexpr DWORD woUndefined = 1u << 1;
// Set by the writer of one instrument: the frame is open and the
// enumerator prepared (several instruments in one pass).
inline constexpr DWORD woPrepared = 1u << 2;

// Enumerator purposes.
inline constexpr DWORD kPurposeNone = qk_desc::epNone;
inline constexpr DWORD kPurposeHumanText = qk_desc::epGenerate | qk_desc::epHumanText;      // 34
inline constexpr DWORD kPurposeMachineText = qk_desc::epGenerate | qk_desc::epMachineText;  // 18
inline constexpr DWORD kPurposeInspector = qk_desc::epInspector;                            // 4

// Receives the rules an inspector shows (the instrument inspector panes
// derive from it).
class IRuleReceiver {
 public:
  virtual ~IRuleReceiver() = default;
  virtual void Rule(qk_desc::TSyntaxToken token, DWORD part, DWORD textHigh, const char* text, DWORD hintHigh,
                    const char* hint, std::uint64_t flags, qk_desc::TExclusiveAttributes editor, DWORD listHigh,
                    const char* list, view::CView* editPane) = 0;
};

// Writes an instrument's properties as the statements of its section.
class CInstrumentEnumerator : public qk_expr::CSourceTextPropertiesEnumerator {
 public:
  CInstrument* PInstrument = nullptr;
  std::string Pending;  // the statement being collected

  // context: the instrument; option: the write flags (wo...).
  void Prepare(void* context, DWORD option) override;
  void Finish() override;
  void Done() override;
  DWORD GetEnumeratorPurpose() override;
  bool Undefined() override;
  void AddIndentation() override;
  void AddText(const char* text, DWORD length) override;
  void SetIndentation(DWORD n) override;
  DWORD GetIndentation() override;
  void Rule(qk_desc::TSyntaxToken token, DWORD part, DWORD textHigh, const char* text, DWORD hintHigh,
            const char* hint, std::uint64_t flags, qk_desc::TExclusiveAttributes editor, DWORD listHigh,
            const char* list, view::CView* editPane) override;

 private:
  void FlushPending();
  // The edit pane (a qk_sdi::CEditPane) writes its property at the current
  // indentation.
  void WritePane(view::CView* pane);
};

// Passes every rule to its inspector; lists undefined properties too.
class CInspectorEnumerator : public qk_desc::CPropertiesEnumerator {
 public:
  IRuleReceiver* PInspector = nullptr;

  void Init(IRuleReceiver* inspector) { PInspector = inspector; }
  DWORD GetEnumeratorPurpose() override { return kPurposeInspector; }
  bool Undefined() override { return true; }
  void Rule(qk_desc::TSyntaxToken token, DWORD part, DWORD textHigh, const char* text, DWORD hintHigh,
            const char* hint, std::uint64_t flags, qk_desc::TExclusiveAttributes editor, DWORD listHigh,
            const char* list, view::CView* editPane) override;
};

// The development environment's instrument inspector as the compiler
// reaches it (ActivateInspector). The inspector panes implement it.
class IInstrumentInspector {
 public:
  virtual ~IInstrumentInspector() = default;
  virtual void SetValue(DWORD value) = 0;
  // Shows the instruments of the list and reports to the handler.
  virtual void Activate(vlist::CList* instruments, view::CEventHandler* handler) = 0;
  // The compile messages of a text compiled for the inspector (an apply or
  // a clone): an error or a warning at a position of the text, with the
  // name of what it concerns and the message; or one given by its code.
  virtual void AddUpdateError(bool warning, DWORD position, DWORD textHigh, const char* text, DWORD detailHigh,
                              const char* detail) {
    (void)warning, (void)position, (void)textHigh, (void)text, (void)detailHigh, (void)detail;
  }
  virtual void AddUpdateErrorCode(bool warning, DWORD position, DWORD code) { (void)warning, (void)position, (void)code; }
  // False while the inspector takes no messages (it describes the system
  // properties).
  virtual bool TakesUpdateErrors() { return true; }
};

// Makes the instrument inspector on first use (null: none can be made).
using TInspectorMaker = IInstrumentInspector* (*)();
TInspectorMaker SetInspectorMaker(TInspectorMaker maker);
IInstrumentInspector* MakeInstrumentInspector();

}  // namespace qk_vinst
