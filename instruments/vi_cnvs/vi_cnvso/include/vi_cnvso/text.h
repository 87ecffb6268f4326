// Text objects: one line of text at a position ("text", or "text_fill"
// where the glyphs are the mask of the object's fill). The text comes from
// a constant expression of the source (kept to write the statement back)
// and may be replaced by a live string expression's value on evaluation.
// The object keeps a zoomed font made from its font's description, so the
// text grows and shrinks with the drawing; a zoomed height of 0 hides it.
// An empty text shows as "Text" in the editor and as nothing while the
// application runs.
//
// Ownership: the object owns its text (a dynamic string) and its font
// reference (stock fonts are never released); both expressions are
// references of the owner's expression table. Threads, errors: as
// draw_object.h.
#pragma once

#include "utilkit/dstring.h"
#include "views/vgr.h"
#include "vi_cnvso/draw_object.h"

namespace vi_cnvso {

// The rows of the text and of the font.
inline constexpr DWORD kRowText = 12;
inline constexpr DWORD kRowFont = 50;
// Their value kinds.
inline constexpr DWORD kValueTextParam = 6;
inline constexpr DWORD kValueFont = 8;
// The style of texts: attribute kinds 4, 7 and 8 (text colour, gradient,
// bitmap).
inline constexpr DWORD kStyleText = 400;
// The attribute groups the inspector offers for a text.
inline constexpr DWORD kTextAttributeSet = 3;

class CDrawText : public CDrawObject {
 public:
  TCoordParam Position[2];
  vdstr::TDStringA* Text = nullptr;
  vi_cnvse::TExprEntry* ConstantExpression = nullptr;
  vi_cnvse::TExprEntry* LiveExpression = nullptr;
  vgr::HFONT Font = nullptr;
  INT FontHeight = -1;
  INT FontWidth = 0;
  INT ZoomWidth = 0;
  bool Hidden = false;
  bool FontStale = true;
  INT DragStartX = 0;
  INT DragStartY = 0;

  CDrawText();

  void Done() override;
  void GetOrigin(TDrawPoint& p) override { p = {Position[0].Value, Position[1].Value}; }
  void SetOrigin(const TDrawPoint& p) override;
  void CalcBounds() override;
  void SetZoom(float zoomX, float zoomY) override;
  void ResetScreenCoords() override;
  void CalcScreenCoords() override;
  void Scale(float factorX, float factorY) override;
  void Transform(DWORD, INT, INT) override {}
  bool ReadSource(DWORD high, char* err) override;
  void WriteSource(DWORD high, char* line, CObjectCommon* running) override;
  void DragCreate(const TDrawPoint& point, const TDrawPoint& anchor) override;
  void MoveHandle(const TDrawPoint& p) override { DragCreate(p, p); }
  void MoveBy(INT dx, INT dy) override;
  bool HitTest(INT x, INT y) override;
  bool HitHandle(INT x, INT y) override;
  void GetHandlePoint(TDrawPoint& p) override { p = {Position[0].Value, Position[1].Value}; }
  void GetHandleScreenPoint(TDrawPoint& p) override { p = {Position[0].Screen, Position[1].Screen}; }
  bool GetHandleProperties(INT& idX, INT& idY, DWORD high, char* caption) override;
  void GetStatusText(DWORD high, char* text) override;
  void DrawDragOutline() override;
  void DrawHandles() override;
  bool Evaluate(bool force) override;
  void Paint(DWORD mode) override;
  void PaintMask() override;
  void SaveDragStart() override;
  CDrawObject* Clone() override;
  bool ReadStream(vstream::CStream& stream, DWORD version) override;
  bool WriteStream(vstream::CStream& stream) override;
  bool CheckExpressions(DWORD context) override;
  void GetAttributeSet(DWORD& set) override { set = kTextAttributeSet; }
  void DescribeProperties(DWORD level, CPropertyRowSink* sink) override;
  bool SetProperty(DWORD rowId, TPropertyValue* value) override;

  // Takes the font (the object's reference from now on) and zooms it.
  virtual void SetFont(vgr::HFONT font);
  // The text as it is shown (the placeholder in the editor for an empty
  // text, nothing while running), and its length.
  const char* ShownText(DWORD& length) const;
  // The text alone, and a new one (count characters).
  const char* GetText(DWORD& length) const;
  void SetText(DWORD count, const char* text);

 private:
  // Gives the font back unless it is a stock font; the default font takes
  // its place.
  void DropFont();
  // The shown text's width (the placeholder without the + 1 of a text).
  INT ShownWidth(bool& placeholder) const;
};

}  // namespace vi_cnvso
