// The coordinate editor: the small modal pop-up that a right press on a
// handle of the selected object opens beside the point. It edits the one or
// two coordinate properties the object names for the handle (for a vertex
// of a polyline or polygon its x and y): a number box each and, where the
// property takes an expression, an expression box whose toggle is the
// coordinate's "relative" flag. On OK the expressions are checked against
// the instrument and the values written through the object's property
// setter.
//
// Ownership: the pop-up owns its controls; the object and its instrument
// are the editor's. Threads: the GUI thread; the pop-up runs its own modal
// loop. Errors: an expression that does not compile is reported in the box
// "Chyba" and the pop-up stays open on it.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "utilkit/rect.h"
#include "vi_cnvso/statement_parts.h"
#include "views/vcont.h"

namespace vcont {
class CIntegerCountBox;
class CStaticText;
}  // namespace vcont
namespace vtool {
class CToolButton;
}
namespace vi_cnvse {
class TExprEntry;
}
namespace vi_cnvso {
class CDrawObject;
}

namespace vi_cnvsi {

using qk::BYTE;
using qk::DWORD;
using qk::INT;

class CExpressionToggleBox;

inline constexpr DWORD kCoordTextHigh = 127;
// The pictures of the two buttons at the pop-up's top right.
inline constexpr DWORD kIconCoordCancel = 661;
inline constexpr DWORD kIconCoordOK = 662;
// An absent coordinate.
inline constexpr INT kNoCoordinate = -1;

// What the collector found of one coordinate.
struct TCoordinateFound {
  char Name[kCoordTextHigh + 1] = "";
  char Help[kCoordTextHigh + 1] = "";
  INT Value = 0;
  vi_cnvse::TExprEntry* Expression = nullptr;  // the object's, not owned
  bool Relative = false;
  bool AllowsExpression = false;
  bool Found = false;
};

// Walks the object's properties for the two identifiers: a number property
// (kind 3) for each, or, when both are one vertex identifier (low 16 bits
// the vertex list's property, high 16 bits the 1-based vertex), that vertex
// of the vertex list (kind 5).
class CCoordinatePropertyCollector : public vi_cnvso::CPropertyRowSink {
 public:
  INT XId = kNoCoordinate;
  INT YId = kNoCoordinate;
  TCoordinateFound X, Y;

  void Attach(vi_cnvso::CDrawObject* object);
  void AddRow(DWORD rowId, DWORD valueKind, void* value, DWORD flags, DWORD captionLength, const char* caption,
              DWORD hintLength, const char* hint) override;

 private:
  vi_cnvso::CDrawObject* object_ = nullptr;
};

class CCoordinateEditor : public view::CDBNodeView {
 public:
  char Caption[kCoordTextHigh + 1] = "";
  TCoordinateFound X, Y;
  vcont::CIntegerCountBox* XBox = nullptr;
  vcont::CIntegerCountBox* YBox = nullptr;
  CExpressionToggleBox* XExpression = nullptr;
  CExpressionToggleBox* YExpression = nullptr;
  vi_cnvso::CDrawObject* Object = nullptr;
  INT XId = kNoCoordinate;
  INT YId = kNoCoordinate;

  CCoordinateEditor();
  ~CCoordinateEditor() override;
  // Builds the pop-up at (x, y) for the object's coordinates.
  void Layout(INT x, INT y, vi_cnvso::CDrawObject* object, INT xId, INT yId, DWORD captionLength,
              const char* caption);
  void PaintView() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  // Runs until OK with valid expressions (the values then written) or
  // cancel: 4 or 5.
  std::uint32_t Exec() override;

 private:
  bool CheckExpressions();
  void StoreValues();
  void End(std::uint32_t command);
  std::vector<view::CView*> owned_;
  bool running_ = false;
};

// Creates, places (5 pixels right of and below the point, or left of and
// above it at the screen's right or bottom edge, each axis on its own),
// runs and disposes the pop-up; 4 accepted, 5 cancelled (5 without owner).
std::uint32_t RunCoordinateEditor(view::CNodeView* owner, DWORD modal, const vcore::TRect& point,
                                  vi_cnvso::CDrawObject* object, INT xId, INT yId, DWORD captionLength,
                                  const char* caption);

}  // namespace vi_cnvsi
