// The attribute record every drawing object owns: pen (ink colour, style,
// width), paper (pattern, solid colour or gradient), text colour and the
// two shadow colours of three-dimensional frames. The drawing section keeps
// one as its running attribute state: the attribute statements change it
// and every object statement copies it; the section's writer writes only
// the statements in which an object differs from it. The record also has a
// stream form (the ".OCM" chunk) and sets the framework's graphics context
// before an object paints.
//
// Ownership: the record owns its colour records, its gradient and its
// bitmap fill; the pen
// width expression is a reference into the instrument's expression table.
// FreeAttributes gives everything back (the owner calls it before it ends
// the record). Threads: the thread that compiles, runs and paints the
// instrument. Errors: statement readers answer false with the reader's
// message in the caller's buffer and keep the members made so far; the
// stream reader answers false on a short read, an unknown item, a colour
// name the table lacks or a count that cannot fit.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "vi_cnvso/bitmap_fill.h"
#include "vi_cnvso/colors.h"
#include "vi_cnvso/gradient.h"
#include "views/vgr.h"
#include "views/vscreen.h"

namespace vi_cnvso {

using qk::DWORD;
using qk::INT;

// Attribute kinds; a set of kinds has bit k for kind k.
inline constexpr DWORD kKindInk = 0;
inline constexpr DWORD kKindSolidPaper = 1;
inline constexpr DWORD kKindPatternBack = 2;
inline constexpr DWORD kKindPatternFore = 3;
inline constexpr DWORD kKindText = 4;
inline constexpr DWORD kKindTopShadow = 5;
inline constexpr DWORD kKindBottomShadow = 6;
inline constexpr DWORD kKindGradient = 7;
inline constexpr DWORD kKindBitmap = 8;
inline constexpr DWORD kColorKinds = 7;  // kinds 0 .. 6 are colour records
constexpr DWORD KindBit(DWORD kind) { return 1u << kind; }
inline constexpr DWORD kAllKinds = 0x1FF;

// Paper types.
inline constexpr DWORD kPaperPattern = 0;
inline constexpr DWORD kPaperSolid = 1;
inline constexpr DWORD kPaperGradient = 2;
inline constexpr DWORD kPaperBitmap = 3;

// Widths are rounded by adding this and truncating (exact halves go down).
inline constexpr double kPenRounding = 0.49999997;

// The draw module's graphics context, current while the instrument paints;
// new records take their colours from what it holds.
vgr::TGContext& ModuleGC();
// Sets the module context to its starting values.
void ResetModuleGC();

class CObjectCommon {
 public:
  CColorRecord* Colors[kColorKinds] = {};
  CGradient* Gradient = nullptr;
  CBitmapFill* BitmapFill = nullptr;
  vgr::TPattern Pattern;
  DWORD PenStyle = 0;
  DWORD PenWidth = 0;
  DWORD ZoomedPenWidth = 0;
  DWORD PaperType = kPaperSolid;
  DWORD DesignPaperType = kPaperSolid;
  vi_cnvse::TExprEntry* PenWidthExpression = nullptr;
  DWORD PenWidthConstant = kNoConstant;
  float Zoom = 1.0f;

  CObjectCommon();
  CObjectCommon(const CObjectCommon&) = delete;
  CObjectCommon& operator=(const CObjectCommon&) = delete;

  virtual void EnsureAttributes(DWORD set, bool setPaperType);
  virtual void FreeAttributes(vi_cnvs::CDrawHost* instrument);
  // The statements in which this record differs from the writer's running
  // state (reference), for the kinds of the set.
  virtual bool WriteSource(vi_cnvs::CDrawHost* writer, CObjectCommon* reference, DWORD set, DWORD high, char* line);
  virtual bool ReadStream(vstream::CStream& stream, DWORD version, vi_cnvs::CDrawHost* instrument, bool bound);
  virtual bool WriteStream(vstream::CStream& stream, vi_cnvs::CDrawHost* instrument, bool bound);
  virtual void CopyTo(vi_cnvs::CDrawHost* instrument, CObjectCommon* target);
  virtual void CopyMaskedTo(vi_cnvs::CDrawHost* instrument, CObjectCommon* target, DWORD set, bool keepAll);
  virtual void GetColor(DWORD kind, DWORD& color);
  virtual void SetColor(DWORD kind, DWORD color);
  virtual void SetColorNow(DWORD kind, DWORD color);
  virtual void SetColorOverride(DWORD kind, DWORD color);
  virtual void GetPattern(vgr::TPattern& pattern) { pattern = Pattern; }
  virtual void SetPattern(const vgr::TPattern& pattern) { Pattern = pattern; }
  virtual void GetPenStyle(DWORD& style) { style = PenStyle; }
  virtual void SetPenStyle(DWORD style) { PenStyle = style; }
  virtual void GetZoomedPenWidth(DWORD& width) { width = ZoomedPenWidth; }
  virtual void SetPenWidth(DWORD width);
  virtual void GetPenWidthExpression(vi_cnvse::TExprEntry*& reference) { reference = PenWidthExpression; }
  virtual void SetPenWidthExpression(vi_cnvse::TExprEntry* reference) { PenWidthExpression = reference; }
  virtual DWORD GetPaperType() { return PaperType; }
  virtual void SetPaperType(DWORD type);
  virtual void SaveDesignPaperType() { DesignPaperType = PaperType; }
  virtual void DetachColorName(DWORD kind);
  virtual bool AddColorChange(DWORD kind, vi_cnvse::TExprEntry* condition, DWORD color);
  virtual bool GetFirstColorChange(DWORD kind, vi_cnvse::TExprEntry*& condition, DWORD& color);
  virtual bool GetNextColorChange(DWORD kind, vi_cnvse::TExprEntry*& condition, DWORD& color);
  virtual bool SetColorChange(DWORD kind, vi_cnvse::TExprEntry* condition, DWORD color);
  virtual void DeleteColorChange(DWORD kind);
  virtual bool InsertColorChange(DWORD kind, vi_cnvse::TExprEntry* condition, DWORD color);
  virtual void ClearColorChanges(DWORD kind, vi_cnvs::CDrawHost* instrument);
  virtual void AddGradientColor(DWORD kind);
  virtual bool GetFirstGradientColor(DWORD kind);
  virtual bool GetNextGradientColor(DWORD kind);
  virtual void DeleteGradientColor(DWORD kind, vi_cnvs::CDrawHost* instrument);
  virtual bool InsertGradientColor(DWORD kind);
  virtual void DeleteAllGradientColors(DWORD kind, vi_cnvs::CDrawHost* instrument);
  virtual bool GetGradientColorCount(DWORD kind, DWORD& count);
  virtual bool SetGradientColorCount(DWORD kind, DWORD count, vi_cnvs::CDrawHost* instrument);
  virtual DWORD GetGradientOption(DWORD kind);
  virtual void SetGradientOption(DWORD kind, DWORD value);
  virtual DWORD GetGradientDirection(DWORD kind);
  virtual void SetGradientDirection(DWORD kind, DWORD direction);
  virtual void InvalidateExpressions();
  virtual void ApplyEvaluatedColors(vi_cnvs::CDrawHost* instrument);
  virtual bool Evaluate(vi_cnvs::CDrawHost* instrument);
  virtual void ApplyRuntimeColors();
  virtual void ApplyDesignColors();
  virtual void ResetRuntimeState();
  virtual bool CheckExpressions(vi_cnvs::CDrawHost* instrument, DWORD allowed);
  virtual void SetZoom(float zoomX, float zoomY);
  virtual void ScalePenWidth(float factorX, float factorY);
  // Mirrors and turns of the object: 0 top to bottom, 1 left to right,
  // 2 a quarter turn.
  virtual void TransformFill(DWORD kind, INT centreX, INT centreY);

  bool HasComplexFill() const { return PaperType == kPaperGradient || PaperType == kPaperBitmap; }
  void PaintFill(const vcore::TRect& rect, bool flag);

  // Attribute statements, after their keyword.
  bool ReadInk(vi_cnvs::CDrawHost* instrument, DWORD high, char* err);
  bool ReadSolidPaper(vi_cnvs::CDrawHost* instrument, DWORD high, char* err);
  bool ReadPatternPaper(vi_cnvs::CDrawHost* instrument, DWORD high, char* err);
  bool ReadShade(vi_cnvs::CDrawHost* instrument, DWORD high, char* err);
  bool ReadTextColor(vi_cnvs::CDrawHost* instrument, DWORD high, char* err);
  bool ReadPenWidth(vi_cnvs::CDrawHost* instrument, DWORD high, char* err);
  bool ReadPenStyle(vi_cnvs::CDrawHost* instrument, DWORD high, char* err);
  bool ReadFill(vi_cnvs::CDrawHost* instrument, DWORD high, char* err);

 private:
  CColorRecord* Ensure(DWORD kind);
  bool ReadColorStatement(vi_cnvs::CDrawHost* instrument, DWORD kind, DWORD high, char* err);
  void Apply(bool evaluated, bool design, vi_cnvs::CDrawHost* instrument);
};

// The attribute statements of drawing sections by keyword ("ink",
// "solid_paper", "pattern_paper", "shade", "textcolor", "pen_width",
// "pen_style", "fill"): whether the word starts one, and the statement
// after its keyword read into the record (false for another word, with
// "Neznámé klíčové slovo").
bool IsAttributeKeyword(const char* word);
bool ReadAttributeStatement(CObjectCommon& record, vi_cnvs::CDrawHost* instrument, const char* word, DWORD high,
                            char* err);

}  // namespace vi_cnvso
