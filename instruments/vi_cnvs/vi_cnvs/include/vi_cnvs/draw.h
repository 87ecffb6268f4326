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
#include <vector>

#include "qk/types.h"
#include "utilkit/dstring.h"
#include "utilkit/list.h"
#include "vi_cnvs/constants.h"
#include "vi_cnvs/draw_host.h"
#include "vi_cnvse/expressions.h"
#include "views/vgdi.h"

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
// The instrument's view style word: the transparent window style, and the
// two bits an owner window sets when what it shows lies over transparent
// content (both set: a window-less draw instrument inside paints directly).
inline constexpr DWORD kStyleTransparent = 1u << 10;
inline constexpr DWORD kStyleOverTransparent = (1u << 14) | (1u << 15);
// The background colour that is painted hatched (stock pattern 1 of the
// framework: the fine grey pattern here).
inline constexpr DWORD kHatchedBackground = 0xBFBFBF;
// Whole-window opacity: fully opaque.
inline constexpr DWORD kOpaqueAlpha = 255;
// The mouse event kinds and the button byte of the left button; a mouse
// move is handed to the base as this command while objects are selectable.
inline constexpr DWORD kMoveCommandKind = 0x2000;
inline constexpr DWORD kMoveCommandCode = 30;
inline constexpr BYTE kLeftButton = 1;
// The events of the class, by index in kDrawEventTable.
inline constexpr DWORD kEventBlink = 0;
inline constexpr DWORD kEventObjectSelect = 1;
inline constexpr DWORD kEventObjectClick = 2;
inline constexpr DWORD kEventModalMouseMove = 3;
// Characters of an event procedure's message (OnBlink's is longer).
inline constexpr DWORD kEventErrorHigh = 127;
inline constexpr DWORD kBlinkErrorHigh = 255;
// Characters of one component of a dotted object name.
inline constexpr DWORD kNameComponentHigh = 79;

// The clones of a dropped drawing's objects, at an offset, as one group
// or one by one.
struct TObjectInsertion {
  vlist::CBList* Source = nullptr;
  INT X = 0;
  INT Y = 0;
  BYTE AsGroup = 0;
};

// The search of objects by dotted name path: the list scanned now, its
// current element, and the lists to return to with the group entered.
struct TNameSearch {
  struct TLevel {
    vlist::CBList* List;
    vlist::CBListElem* Current;
  };
  std::vector<TLevel> Stack;
  vlist::CBList* List = nullptr;
  vlist::CBListElem* Current = nullptr;
  bool Restart = false;
};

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
  // The section gave "draw_size": written back also when not zoomable.
  BYTE DrawSizeGiven = 0;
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
  w32::HBITMAP BackBuffer = nullptr;  // owned; only while opaque, visible and of one size
  DWORD ViewStyle = 0;                // kStyle... bits
  TNameSearch* NameSearch = nullptr;  // owned, made by FindFirstByName
  // What the back buffer must repaint: only the area (PartialRepaint) or
  // all of it (repaint needed without a partial area).
  bool PartialRepaint = false;
  vcore::TRect PartialArea;

  CDraw();

  // --- Overrides of the base ----------------------------------------------------------------
  void Done() override;
  void NewRect(const view::TRect& rect) override;
  void PaintView() override;
  // Paints directly, as printing does, whatever the buffer.
  void Render(vgr::TImage* image, INT x, INT y) override;
  // Through the owner where the instrument is painted by it.
  void InvalidateRect(const view::TRect& rect) override;
  void SetVisible(bool on) override;
  std::uint32_t GetPeerWindowStyle() override;
  void SetWindowLess(bool on) override;
  qk::BOOL CreatePeerWindow() override;
  void ISetVOwner(qk_vinst::CInstrument* owner) override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void InitInstrument() override;
  // The activation: blinking by the blink expression, the expression
  // entries, the objects evaluated, and the union of the changed objects'
  // old and new areas repainted.
  void Action(DWORD reasons) override;
  // The base's blink phase, then OnBlink.
  void Blink(bool on) override;
  // The base's procedures and system methods, then the drawing procedures.
  DWORD GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh, char* declared) override;
  bool Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh,
              char* errText) override;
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
  // A drawing of a library: the libraries are read afresh next time.
  void ModuleCompiled() override;
  bool GetInstrumentInfo(DWORD kind, DWORD index, DWORD bufSize, BYTE& buf) override;

  // --- Operations this class adds -----------------------------------------------------------
  virtual void SetTransparent(bool on);
  // The back buffer: made when the instrument is opaque, has a size and
  // has none (repaint needed then); deleted and forgotten.
  virtual void CreateBackBuffer();
  virtual void DeleteBackBuffer();
  // Repaint needed: of an area (joined to one pending) or, without one, of
  // the whole drawing.
  void MarkRepaint(const vcore::TRect* area);
  // An object's area: invalidated and marked for the buffer.
  void InvalidateObjectArea(const vcore::TRect& rect) override;
  // Whole-window opacity (0 to 255; more counts as 255): nothing and true
  // for the stored value or without a window; otherwise the window's
  // layered attributes, whose answer is the result.
  virtual bool SetAlpha(DWORD alpha);
  // Clones of a drawing's objects appended (no repaint asked).
  virtual void InsertObjects(TObjectInsertion insertion);
  // The topmost shown object under a point (deep: into groups).
  virtual bool FindObjectAt(bool deep, INT x, INT y, vi_cnvso::CDrawObject*& object);
  // Selects or deselects a selectable object, with OnObjectSelect.
  virtual void SelectObject(vi_cnvso::CDrawObject* object, bool select);
  // Objects by a dotted name path: the first, and each further one.
  virtual bool FindFirstByName(DWORD nameHigh, const char* name, vi_cnvso::CDrawObject*& object);
  virtual bool FindNextByName(DWORD nameHigh, const char* name, vi_cnvso::CDrawObject*& object);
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
  // The same while frames may be pushed: the constants' frame joins below
  // them.
  bool EnsureObjectConstants();
  // Makes an object of a type constant for the application (0 on failure).
  DWORD CreateObject(DWORD type, DWORD nameHigh, const char* name, DWORD fillMode, DWORD ownerHandle);
  // Removes and ends an object the application made (not a declared one).
  void DeleteObject(DWORD handle);
  // Moves an object into a group (0: the instrument's objects) after
  // another (0 or not there: first; last when after is not given).
  void MoveObjectTo(vi_cnvso::CDrawObject* object, DWORD ownerHandle, bool placed, DWORD afterHandle);
  // Every object the name names: top-level objects of that name, or those
  // a dotted path finds.
  void EachNamedObject(DWORD nameHigh, const char* name, const std::function<void(vi_cnvso::CDrawObject*)>& f);
  // The whole area repainted now (PaintMarked).
  void PaintMarked();
  // Calls an event procedure with the frames pushed (framed) or alone; a
  // failure stops the application with the instrument's name. The result
  // of an event with one is given (false without the procedure).
  bool CallEvent(DWORD event, qk_def::TValue* arguments, bool framed, DWORD errHigh);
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
  // The library's component named by the statement, into the instrument
  // (position, size and transparency of the source kept).
  bool LoadEmbeddedContent(DWORD high, char* err);
  bool ReadSimpleStatement(DWORD high, char* err, const char* word, bool& known);
  void WriteExpressionsSubsection();
  void WriteColorsSubsection();
  void WriteDrawingSubsection();
  // The plug-in's library manager counts this instrument once.
  bool managerUse_ = false;
  // The own frame, made on demand with the section of the variables.
  bool EnsureExpressionsSection();
  // Pops and pushes again the instrument's frames, so that a frame made
  // while they were pushed is active.
  void RepushFrames();
  void SetZoomOfObjects();
  // The background: hatched for kHatchedBackground, else solid.
  void PaintBackground();
  // The shown objects in list order (only those meeting the clip, and
  // every group, when clipped).
  void PaintObjects(bool clipped);
  // The modal tracking after a click answered TRUE: moves reported in
  // zoomed coordinates until the left button is released.
  void TrackMouse();
  // The procedure of the table entry on its arguments.
  bool RunProcedure(DWORD code, qk_def::TValue* a, qk_def::TValue* result);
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
