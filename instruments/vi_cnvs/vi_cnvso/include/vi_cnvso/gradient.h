// Gradient fills: a list of colour stops (each a full colour record, so a
// stop may be a named colour or change with the application's data), the
// "fill" statement, its stream record and the painter that fills a
// rectangle in one of four directions.
//
// Ownership: the gradient owns its stops; their changes are given back
// through the instrument with Clear (which the gradient's owner calls
// before it ends the gradient). Threads: the thread that compiles, runs
// and paints the instrument. Errors: readers answer false with the
// message in the caller's buffer and keep the stops read so far; the
// stream reader answers false on a short read, a stop count that cannot
// fit in the bytes that remain (before allocating) or a stop named after
// a colour the table lacks.
#pragma once

#include "qk/types.h"
#include "utilkit/list.h"
#include "vi_cnvso/colors.h"
#include "views/vscreen.h"

namespace vi_cnvso {

using qk::DWORD;
using qk::INT;

// Directions.
inline constexpr DWORD kGradientRight = 0;
inline constexpr DWORD kGradientLeft = 1;
inline constexpr DWORD kGradientDown = 2;
inline constexpr DWORD kGradientUp = 3;
// The highest direction and kind a stream may hold.
inline constexpr DWORD kGradientStreamDirectionMax = 4;
inline constexpr DWORD kGradientKindMax = 2;
// A shift value given literally.
inline constexpr DWORD kNoConstant = 0xFFFFFFFF;

class CGradientColor : public vlist::CBListElem {
 public:
  CColorRecord Color;
  virtual void FreeColor(vi_cnvs::CDrawHost* instrument) { Color.FreeChanges(instrument); }
};

class CGradient {
 public:
  INT ShiftX = 0;
  INT ShiftY = 0;
  DWORD ShiftXConstant = kNoConstant;
  DWORD ShiftYConstant = kNoConstant;
  DWORD Kind = 0;
  DWORD Direction = kGradientRight;
  float Reserved = 0;
  vlist::CBList Stops;  // of CGradientColor

  CGradient() = default;
  CGradient(const CGradient&) = delete;
  CGradient& operator=(const CGradient&) = delete;

  virtual void Clear(vi_cnvs::CDrawHost* instrument);
  // The body after the keyword "fill", up to its "end;".
  virtual bool ReadSource(vi_cnvs::CDrawHost* instrument, DWORD high, char* err);
  // The whole statement; line is the caller's buffer of high characters.
  virtual bool WriteSource(vi_cnvs::CDrawHost* writer, DWORD high, char* line);
  virtual bool ReadStream(vstream::CStream& stream, DWORD version, vi_cnvs::CDrawHost* instrument, bool bound);
  virtual bool WriteStream(vstream::CStream& stream, vi_cnvs::CDrawHost* instrument, bool bound);
  virtual void AddColor();
  virtual bool GetFirstColor();
  virtual bool GetNextColor();
  virtual void DeleteColor(vi_cnvs::CDrawHost* instrument);
  virtual bool InsertColor();
  virtual void DeleteAllColors(vi_cnvs::CDrawHost* instrument);
  virtual bool GetColor(DWORD& color);
  virtual void SetColor(DWORD color);
  virtual DWORD GetOption() { return 0; }
  virtual void SetOption(DWORD) {}
  virtual DWORD GetDirection() { return Direction; }
  virtual void SetDirection(DWORD direction);
  virtual bool AddColorChange(vi_cnvse::TExprEntry* condition, DWORD color);
  virtual bool GetFirstColorChange(vi_cnvse::TExprEntry*& condition, DWORD& color);
  virtual bool GetNextColorChange(vi_cnvse::TExprEntry*& condition, DWORD& color);
  virtual void DeleteColorChange();
  virtual bool SetColorChange(vi_cnvse::TExprEntry* condition, DWORD color);
  virtual bool InsertColorChange(vi_cnvse::TExprEntry* condition, DWORD color);
  virtual void ClearColorChanges(vi_cnvs::CDrawHost* instrument);
  virtual void InvalidateExpressions();
  // Re-evaluates every stop; true when a colour changed.
  virtual bool Evaluate(vi_cnvs::CDrawHost* instrument);
  virtual bool Equals(vi_cnvs::CDrawHost* instrument, CGradient* other);
  // A copy without the shift constants (ended by the caller with Clear
  // and DeleteGradient).
  virtual CGradient* Clone(vi_cnvs::CDrawHost* instrument);
  // Fills the rectangle in the current graphics context with the stops'
  // effective colours; the context's paper is left at the last colour.
  virtual void Paint(const vcore::TRect& rect, bool noGradientFill);
  virtual bool CheckExpressions(vi_cnvs::CDrawHost* instrument, DWORD allowed);

 private:
  CColorRecord* Current();
};

void DeleteGradient(CGradient* gradient);

}  // namespace vi_cnvso
