// The draw instrument: a vector drawing of drawing objects whose colours,
// geometry and visibility may follow the application's expressions, with
// its own table of named expressions (variables of the instrument) and its
// own table of named colours, zoomed to the instrument's rectangle. Its
// source section ("draw") holds the simple statements, the three
// subsections "expressions", "colors" and "drawing", or a reference to a
// drawing of a component library ("embedded_content"); the class reads
// it, writes it back and describes its rows to the inspector.
//
// Ownership: the instrument owns its objects, its expression table, its
// expression and colour entries, its blink expression and its handle
// table; the variables of the expression entries live in its own stack
// frame. Threads: the GUI thread of the application (compile, run and
// paint); nothing locks. Errors: readers answer false with the message in
// the caller's buffer, simple statements report their faults as compile
// errors and read on (see ReadSelf).
#pragma once

#include <functional>

#include "qk/types.h"
#include "utilkit/dstring.h"
#include "utilkit/list.h"
#include "vi_cnvs/constants.h"
#include "vi_cnvs/draw_host.h"
#include "vi_cnvse/expressions.h"

namespace qk_expr {
class CDataElement;
class CIdSection;
}  // namespace qk_expr
namespace vstream {
class CStream;
}

namespace vi_cnvs {

// The class's settings of the base: option bits 9 and 18, the system
// method groups and the event procedures offered.
inline constexpr DWORD kDrawInstrumentOptions = qk_vinst::ioSequencer | qk_vinst::ioNoTabSelect;
inline constexpr DWORD kDrawSystemMethods = 0x3A05;
inline constexpr DWORD kDrawSystemEvents = 0xFE0F1;
// The size a new instrument gets.
inline constexpr INT kDrawStartSize = 200;
// Blink rates of "blink_rate".
inline constexpr DWORD kBlinkSlow = 1;
inline constexpr DWORD kBlinkNormal = 2;
inline constexpr DWORD kBlinkQuick = 3;
// Content flags: the drawing comes from a library item, and it was loaded.
inline constexpr DWORD kContentEmbedded = 1u << 0;
inline constexpr DWORD kContentLoaded = 1u << 7;
// Characters of the texts the section keeps.
inline constexpr DWORD kEmbeddedFileHigh = 259;
inline constexpr DWORD kEmbeddedItemHigh = 63;
inline constexpr DWORD kInspectorSettingsHigh = 511;
inline constexpr DWORD kEntryNameHigh = 127;
inline constexpr DWORD kEntryCommentHigh = 127;
// The section of the expression variables in the instrument's own frame.
inline constexpr char kExpressionsSectionName[] = "expressions";
inline constexpr DWORD kExpressionsSectionKind = 34;
inline constexpr DWORD kExpressionsSectionFlags = 0x6000200;
// Tree kind of the instrument's own frame.
inline constexpr DWORD kOwnFrameTreeKind = 3;
// The instrument's own event procedures, by index.
inline constexpr DWORD kDrawEvents = 4;
inline constexpr DWORD kNoMethodId = 0xFFFFFFFFu;
// The chunk tags of the hidden data of a library item, their tag size
// (four characters and a zero byte) and the string limits of their fields.
inline constexpr char kExpressionChunkTag[] = ".EXP";
inline constexpr char kColorChunkTag[] = ".CLR";
inline constexpr DWORD kChunkTagSize = 5;
inline constexpr DWORD kChunkWriteHigh = 511;
inline constexpr DWORD kChunkReadHigh = 4095;
// The version from which the chunks are read.
inline constexpr DWORD kChunkVersion = 0x40000;

// One named expression: its variable in the instrument's own frame and its
// expression in the instrument's table.
class CDrawExpressionEntry : public vlist::CListElem {
 public:
  DWORD Flags = 0;
  DWORD VariableHandle = 0;
  qk_expr::CDataElement* Variable = nullptr;  // resolved from the handle on first use
  vi_cnvse::TExprEntry* Expression = nullptr;  // a reference of the table
};

class CDraw : public CDrawHost {
 public:
  vlist::CBList Objects;  // of vi_cnvso::CDrawObject, owned, in painting order
  DWORD Background = 0xFFFFFF;
  BYTE Transparent = 0;
  BYTE Zoomable = 1;
  BYTE OverTransparent = 0;
  BYTE TransparencySuppressed = 0;
  INT DrawWidth = 0;
  INT DrawHeight = 0;
  float ZoomX = 1.0f;
  float ZoomY = 1.0f;
  DWORD EditorWord = 0;
  vi_cnvse::CDrawExpressions* Table = nullptr;  // owned, made by InitInstrument
  BYTE HasSelectable = 0;
  qk_expr::TExprTreeRecord* BlinkExpression = nullptr;
  DWORD BlinkRate = kBlinkNormal;
  DWORD EventIds[kDrawEvents] = {kNoMethodId, kNoMethodId, kNoMethodId, kNoMethodId};
  CConstantsRegistry* Constants = nullptr;       // held once the constants are registered
  CConstantsFrame* ConstantsFrame = nullptr;     // the frame of the instrument's compiler
  qk_expr::CIdSection* ExpressionsSection = nullptr;
  vlist::CList* ExpressionEntries = nullptr;  // of CDrawExpressionEntry, owned, made on demand
  DWORD ContentFlags = 0;
  DWORD Alpha = 255;
  char EmbeddedFile[kEmbeddedFileHigh + 1] = "";
  char EmbeddedItem[kEmbeddedItemHigh + 1] = "";
  char InspectorSettings[kInspectorSettingsHigh + 1] = "";

  CDraw();

  // --- Overrides of the base ----------------------------------------------------------------
  void Done() override;
  void NewRect(const view::TRect& rect) override;
  void PaintView() override;
  void InitInstrument() override;
  void Action(DWORD reasons) override;
  bool Initialize(DWORD& state, DWORD errHigh, char* errBuf) override;
  // The run: the objects of the drawing section get their handles and
  // count as declared (not deletable by the application).
  void Run() override;
  // The constants' frame of the compiler first, below the own frames.
  void PushStackFrame(bool activate) override;
  void PopStackFrame() override;
  void DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* enumerator) override;
  void DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* enumerator) override;
  bool IdentifyEventProcedure(DWORD nameHigh, const char* name, DWORD sigHigh, char* signature, DWORD& event,
                              bool& sorted, bool& second, DWORD& form) override;
  bool ReadSelf(DWORD high, char* err) override;
  bool GetInstrumentInfo(DWORD kind, DWORD index, DWORD bufSize, BYTE& buf) override;

  // --- Operations this class adds -----------------------------------------------------------
  virtual void SetTransparent(bool on);
  // Drawing statements up to "end;", into the group's members or (null)
  // the instrument's objects.
  bool ReadDrawingSection(DWORD high, char* err, vi_cnvso::CDrawGroup* group) override;
  // The statements of a list's objects, against a running attribute state.
  void WriteDrawingObjects(vlist::CBList& list) override;

  // The drawing constants of the instrument's compiler: the registry
  // acquired and the compiler's frame taken (made with the constants when
  // new); released by Done.
  bool RegisterObjectConstants();
  void ReleaseObjectConstants();
  // The named expressions: a variable of the entry's name and the
  // expression's type in the section "expressions"; false with the
  // compiler's message when the name is taken (without embedded content).
  bool AddExpressionEntry(DWORD errHigh, char* errBuf, DWORD nameHigh, const char* name, DWORD commentHigh,
                          const char* comment, vi_cnvse::TExprEntry* entry, DWORD flags);
  // The entry's variable (null when its handle no longer resolves).
  qk_expr::CDataElement* ResolveVariable(CDrawExpressionEntry* entry);
  // Every entry's value into its variable (the table's caches stale first).
  void EvaluateExpressionEntries();
  // Whether the entry is one of the colour table.
  bool CopyTableColor(CDrawColorEntry* entry, vi_cnvso::CColorRecord* target);
  bool GetColorEntryName(const CDrawColorEntry* entry, DWORD high, char* name);
  // The expressions of the objects and the tables pass the check.
  bool CheckExpressions(DWORD allowed);
  // The hidden-data chunks of a library item.
  bool WriteExpressionChunk(vstream::CStream& stream);
  bool ReadExpressionChunk(vstream::CStream& stream, DWORD version);
  bool WriteColorChunk(vstream::CStream& stream);
  bool ReadColorChunk(vstream::CStream& stream, DWORD version);

  // An object with the selectable flag, looking into groups.
  static bool HasSelectableObjects(vlist::CBList& list);
  // Disposes every object.
  void ClearObjects();
  // Gives a handle to every object of the list without one, in groups too.
  void HandleObjects(vlist::CBList& list);
  // The expression entries and their section, the colour entries.
  void ClearExpressionEntries();
  void ClearColorEntries();

 private:
  // A subsection's entries up to its end word: each entry's name read,
  // the rest by entry, whose faults are compile errors (fault) and which
  // stops at the end of the text; "Sekce není úplná" after any fault.
  bool ReadSubsection(DWORD high, char* err, const char* endWord, DWORD nameHigh,
                      const std::function<void(char* name, const std::function<void()>& fault, bool& stop)>& entry);
  void ReadEntryComment(DWORD high, char* err, char* comment, const std::function<void()>& fault, bool& stop);
  bool ReadExpressionsSubsection(DWORD high, char* err);
  bool ReadColorsSubsection(DWORD high, char* err);
  bool ReadEmbeddedContent(DWORD high, char* err);
  bool ReadSimpleStatement(DWORD high, char* err, const char* word, bool& known);
  void WriteExpressionsSubsection();
  void WriteColorsSubsection();
  void WriteDrawingSubsection();
  // The own frame, made on demand with the section of the variables.
  bool EnsureExpressionsSection();
  // Pops and pushes again the instrument's frames, so that a frame made
  // while they were pushed is active.
  void RepushFrames();
  void SetZoomOfObjects();
  bool WriteChunkFrame(vstream::CStream& stream, const char* tag, const std::function<bool()>& entries);
  bool OpenChunk(vstream::CStream& stream, DWORD version, const char* tag, DWORD& length, DWORD& end, bool& present);
};

// The signatures of the class's event procedures and their parameters.
struct TDrawEvent {
  const char* Signature;
  const char* Parameters;
};
extern const TDrawEvent kDrawEventTable[kDrawEvents];

// First call only: the modules the instrument builds on.
void Init_();

}  // namespace vi_cnvs
