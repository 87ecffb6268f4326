// The value logic the 3D instruments of both 3D libraries share: the
// background pair of the "colors" and "blink_colors" blocks (reading,
// colour operations, blinking, description), the entries every value
// section has (look, blink_rate, the colour blocks, expression, blink and
// the output entry), the evaluation of the value and blink expressions,
// the call of an event procedure, the hand-over of new data to the scene
// by the "synchronization" mode, the event ids bound by signature, and the
// material list for the material editor. Each class passes in what its
// own description makes different (the value type, the lock, the order of
// its events, its clamping); nothing here decides those.
//
// Ownership: the section state owns its three expressions (freed through
// the instrument's FreeExpression by Reset). Threads: the GUI thread; the
// background floats of the 3D base are written under the instrument's
// lock CS, which the functions here take themselves. Event procedures are
// always called without it. Errors: the readers answer false with the
// core's message in the caller's buffer; a failed evaluation or event
// procedure is a run-time error with the instrument's name.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>

#include "qk/types.h"
#include "qk_3d/instrument.h"
#include "qk_net/value.h"
#include "utilkit/list.h"
#include "qk_expr/reference.h"

namespace glview {
class CMaterial;
}
namespace qk_3dm {
class CMaterialInfo;
}

namespace vi_3dcommon {

using qk::DWORD;
using qk::INT;

// An event without its procedure.
inline constexpr INT kNoEvent = -1;
// What InstrumentGetColor answers for a name of no colour.
inline constexpr DWORD kNoColor = 0xFFFFFFFF;
// The looks every class with two of them reads ("look_1", "look_2").
inline constexpr DWORD kLook1 = 0;
inline constexpr DWORD kLook2 = 1;
extern const char (&LookWords)[14]; // "look_1;look_2"
// The attribute word of the output element's description.
inline constexpr std::uint64_t kOutputAttributes = 0x171FE0;
// Description parts: the class's page and its two colour blocks.
inline constexpr DWORD kPartOwn = 16;
inline constexpr DWORD kPartColors = 17;
inline constexpr DWORD kPartBlinkColors = 18;
// The event and method word of every 3D instrument (the instrument base's
// system events), and the 3D option every class here sets.
inline constexpr DWORD kSystemEvents = 0xFFFF1;
// Bit 10 of the class options that every class here sets.
inline constexpr DWORD kClassOption10 = 1u << 10;

// What every class's constructor sets on the bases: class option 10, the
// 3D option that admits "material" entries, the system events and the
// class's method groups, the space (half extents) and the default view
// size; and the instrument joins the scene of a 3D container it is placed
// in (qk_3d::C3DInstrument::JoinsContainerScene).
void SetClassDefaults(qk_3d::C3DInstrument& instrument, DWORD systemMethods, float extent,
                      INT viewSize);
// The same for a class whose space and view are not square: the space's
// half extents (given to the instrument's light too) and the view size.
void SetClassDefaults(qk_3d::C3DInstrument& instrument, DWORD systemMethods,
                      const glview::TVertex& space, INT viewWidth, INT viewHeight);

// The first step of a class's Done: the instrument leaves the render
// thread (PrepareForDone), and its view paints no more. A paint that comes
// while the last 3D instrument stops the render thread would otherwise
// make the view's GL window again after the thread and its locks are gone.
void LeaveScene(qk_3d::C3DInstrument& instrument);

// The instrument's lock CS, held for the scope; before InitInstrument
// made the lock (the constructor's reset) there is nobody to share with
// and nothing is taken.
class TInstrumentLock {
public:
  explicit TInstrumentLock(qk_3d::C3DInstrument& instrument);
  ~TInstrumentLock();
  TInstrumentLock(const TInstrumentLock&) = delete;
  TInstrumentLock& operator=(const TInstrumentLock&) = delete;

private:
  w32::CRITICAL_SECTION* cs_;
};

// The background pair of a class: the normal colour ("colors"), the
// alternative ("blink_colors"), which of them the view shows, and their
// defaults. Written and read under the instrument's CS.
struct TBackgrounds {
  DWORD Normal = 0;
  DWORD Blink = 0;
  DWORD DefaultNormal = 0;
  DWORD DefaultBlink = 0;
  bool BlinkShown = false;
  DWORD Current() const { return BlinkShown ? Blink : Normal; }
};

// The pair back to its defaults, the normal colour shown (under CS).
void ResetBackgrounds(qk_3d::C3DInstrument& instrument, TBackgrounds& b);
// The 3D base's background floats from a colour word (the caller holds CS).
void ShowColor(qk_3d::C3DInstrument& instrument, DWORD color);
// InstrumentSetColor: "background" into the alternative or the normal
// colour, shown at once; any name invalidates the view.
void SetColor(qk_3d::C3DInstrument& instrument, TBackgrounds& b, DWORD nameHigh, const char* name,
              bool alternative, DWORD color);
// InstrumentGetColor: the colour of "background", kNoColor for any other name.
DWORD GetColor(qk_3d::C3DInstrument& instrument, TBackgrounds& b, DWORD nameHigh, const char* name,
               bool alternative);
// Blink: the phase's colour shown, the base's Blink, the view invalidated.
void Blink(qk_3d::C3DInstrument& instrument, TBackgrounds& b, bool on);

// "colors ; background = colour ; ... end_colors ;" (blink: the
// "blink_colors" block) into the pair; the normal colour is shown at once.
bool ReadColorBlock(qk_3d::C3DInstrument& instrument, DWORD high, char* err, TBackgrounds& b,
                    bool blink);

// The fields of a control's section (the knob, the button): its output
// element, receivers, auto_update, blink condition and rate, colours.
struct TControlFields {
  qk_expr::TDELongHandle& OutputRef;
  qk_expr::TExprTreeRecord*& OutputIndexExpr;
  qk_expr::TExprTreeRecord*& BlinkExpr;
  bool& AutoUpdate;
  vlist::CList& Receivers;
  DWORD& BlinkRate;
  TBackgrounds& Backgrounds;
};
// One entry of those (known false for any other word): "output" (an
// element of outputType), "receivers", "auto_update", "blink_rate",
// "colors", "blink_colors", "blink" (a second one "Výraz redefinován").
bool ReadControlEntry(qk_3d::C3DInstrument& instrument, DWORD high, char* err, const char* word,
                      TControlFields f, DWORD outputType, bool& known);
// After the section: an output followed with auto_update joins the
// instrument's data elements.
void FollowOutput(qk_3d::C3DInstrument& instrument, const TControlFields& f);

// The entries of a value section and what they read.
struct TValueSection {
  qk_expr::TExprTreeRecord* ValueExpr = nullptr;
  qk_expr::TExprTreeRecord* IndexExpr = nullptr;
  qk_expr::TExprTreeRecord* BlinkExpr = nullptr;
  qk_expr::TDELongHandle OutputElement = qk_expr::kEmptyReference;
  DWORD Look = kLook1;
  DWORD BlinkRate = 2;
  TBackgrounds Backgrounds;
};

// Frees the expressions and clears the output element, the look and the
// blink rate; the backgrounds back to their defaults.
void Reset(qk_3d::C3DInstrument& instrument, TValueSection& s);

// A class's own entries: true with known set when the word was one of
// them (its entry read, or false on failure); known false otherwise.
using TOwnEntry = std::function<bool(const char* word, bool& known)>;

// Reads the section after the base's ReadSelf and the class's reset: the
// position, the system and 3D keywords, the class's own entries, then
// look, blink_rate, colors, blink_colors, expression, blink and the
// output entry (an expression of valueType). At the end of the text the
// 3D base's FinalizeReadSelf; the caller then binds its events with the
// rectangle read. hasLook false: "look" is not the class's.
bool ReadValueSection(qk_3d::C3DInstrument& instrument, DWORD high, char* err, TValueSection& s,
                      DWORD valueType, view::TRect& rect, bool hasLook, const TOwnEntry& own);

// "= look_1 | look_2 ;": another identifier fails with "Neznámé klíčové
// slovo", a blank and the word; a non-identifier with "Očekáván
// identifikátor".
bool ReadEquLook(qk_3d::C3DInstrument& instrument, DWORD high, char* err, DWORD& look);

// "= word ;" with a word of the list: its index. A word of none of them
// is "Neznámé klíčové slovo" (with a blank and the word when
// wordInMessage), a non-identifier "Očekáván identifikátor".
bool ReadEquChoice(qk_3d::C3DInstrument& instrument, DWORD high, char* err,
                   std::initializer_list<const char*> words, DWORD& index, bool wordInMessage);

// The description of the section's common entries for part kPartOwn
// (expression with its output element, blink, blink rate, look when
// hasLook), the class's entries written by own between the look and the
// colour groups; and the background entry of kPartColors and
// kPartBlinkColors. owned tells which groups hold a colour of the class's
// own that differs from its default.
struct TOwnColorsChanged {
  bool Normal = false;
  bool Blink = false;
};
void DescribeValueSection(qk_3d::C3DInstrument& instrument, qk_desc::CPropertiesEnumerator* e,
                          DWORD part, const TValueSection& s, bool hasLook,
                          const std::function<void()>& own, TOwnColorsChanged owned = {});

// The two colour groups of the class's page ("colors", "blink_colors"),
// marked defined when their background, or the class's own colour in
// them (owned), differs from its default.
void DescribeColorGroups(qk_3d::C3DInstrument& instrument, qk_desc::CPropertiesEnumerator* e,
                         const TBackgrounds& b, TOwnColorsChanged owned = {});

// Evaluates an expression of the type: false (and a run-time error "Chyba
// při vyhodnocení výrazu" with the instrument's name) when the result has
// another type. value is filled in either case (the caller disposes it).
bool Evaluate(qk_3d::C3DInstrument& instrument, qk_expr::TExprTreeRecord* tree, DWORD type,
              qk_def::TValue& value);
// The blink expression: a boolean true registers the instrument for
// blinking at the rate, false forgets it; another result changes nothing.
void EvaluateBlink(qk_3d::C3DInstrument& instrument, qk_expr::TExprTreeRecord* tree, DWORD rate);

// Calls an event procedure (id kNoEvent: nothing) with one argument; the
// argument afterwards holds what the procedure left in it. A failure is a
// run-time error with the instrument's name and Invoke's text.
void CallEvent(qk_3d::C3DInstrument& instrument, INT id, qk_def::TValue& argument);

// The ids of event procedures looked up by signature (strict), kNoEvent
// for those the application has not.
void BindEvents(qk_3d::C3DInstrument& instrument, const char* const* signatures, INT* ids,
                DWORD count);
// The events a class lists (DescribeProcedures, flag bit 1): each when
// flag bit 4 is set or the application defines it.
void DescribeEvents(qk_desc::CProcedureEnumerator* e, DWORD flags, const char* const* signatures,
                    const char* const* parameters, const INT* ids, DWORD count);

// A class's own methods: signature and parameter names, the index is the
// method's id.
struct TMethodEntry {
  const char* Signature;
  const char* Parameters;
};
// The methods a class lists (DescribeProcedures, flag bit 3).
void DescribeMethods(qk_desc::CProcedureEnumerator* e, DWORD flags, const TMethodEntry* methods,
                     DWORD count);
// GetIdOfName: the 3D base's ids first, then the class's own methods
// matched leniently in table order (their index), kNoMethod otherwise.
DWORD MethodIdOf(qk_3d::C3DInstrument& instrument, const TMethodEntry* methods, DWORD count,
                 DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh,
                 char* declared);
// Invoke of the ids that are not the class's own: ids above 0x7FFFFFFF
// and from the 3D base's first go to the 3D base (handled true, its
// answer in answer); the class's ids handled false. errText is cleared.
bool InvokeInherited(qk_3d::C3DInstrument& instrument, DWORD methodId, qk_def::TValue* arguments,
                     qk_def::TValue& result, DWORD errHigh, char* errText, bool& answer);

// How new data reach the scene, by the 3D options word: "lock" (or
// atOnce) stores at once under the instrument's lock; "lock_on_collision"
// under SelectCS; "parallel" marks the paint data stale (the class's
// UpdatePaintData copies the pending data).
void HandOver(qk_3d::C3DInstrument& instrument, bool atOnce, const std::function<void()>& store);
// Whether the render thread draws the group in passes (its status bit 7):
// while it does, "parallel" data wait for the hand-over.
bool DrawnInPasses(const glview::CGroup* group);

// The start of a drawing pass of a scaled scene (render thread): the
// standard rendering state unless the pass is geometry only, back faces
// culled (front faces in the mirrored scene), the matrix pushed and scaled.
// Answers whether the pass takes materials; the caller pops the matrix.
bool BeginScaledPass(DWORD options, float scale);

// The materials of a scene root for a rendering context (render thread):
// the root takes the first, each its texture manager and, when it holds an
// image, its texture (texture unit 0 marked on the root), every colour's
// alpha forced to 1 (the surfaces are opaque).
void PrepareOpaqueMaterials(qk_3d::C3DInstrument& instrument, glview::CRenderInfo* info,
                            std::initializer_list<glview::CMaterial*> materials);

// A new material list with copies of the materials in order, taken under
// SelectCS (GUI thread, holding no instrument's CS).
qk_3dm::CMaterialInfo* MaterialInfoOf(std::initializer_list<glview::CMaterial*> materials);
// The material of a name among the given ones (names compared exactly,
// in order), or null.
glview::CMaterial* FindNamed(DWORD high, const char* name,
                             std::initializer_list<glview::CMaterial*> materials);
// A material's defaults: its data disposed, its name, ambient, diffuse
// and specular colours, shininess, and option bits added.
void SetMaterialDefaults(glview::CMaterial& m, const char* name, const float (&ambient)[4],
                         const float (&diffuse)[4], const float (&specular)[4], float shininess,
                         std::initializer_list<int> bits);

} // namespace vi_3dcommon
