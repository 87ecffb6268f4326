// Object groups and the editor's selection sets. A group owns its members
// and gives them a common origin: members' values are relative to the
// group's origin values, their screen values to its screen origin, so
// moving the origin moves the whole group; groups nest. A selection set
// holds references to objects that stay where they are.
//
// Ownership: a group owns its members (its Done ends them); a selection
// set owns its reference elements, never the objects. Threads: the GUI
// thread of the draw instrument. Errors: member operations do nothing for
// null or for an object that is (not) a member; see draw_object.h.
#pragma once

#include "vi_cnvso/draw_object.h"

namespace vi_cnvso {

// Groups a stream nests at most; a deeper nesting fails the read.
inline constexpr DWORD kMaxGroupDepth = 64;

class CDrawGroup : public CDrawObject {
 public:
  vlist::CBList Members;  // of CDrawObject, owned, in painting order
  TCoordParam Origin[2];  // x, y in the parent's drawing units
  INT DragStartX = 0;
  INT DragStartY = 0;

  CDrawGroup();

  void Done() override;
  void ShowGroupFrame(bool on) override;
  void GetOrigin(TDrawPoint& p) override { p = {Origin[0].Value, Origin[1].Value}; }
  void SetOrigin(const TDrawPoint& p) override;
  void GetBounds(vcore::TRect& r) override;
  void GetPaintBounds(vcore::TRect& r) override { GetBounds(r); }
  void CalcBounds() override;
  void SetZoom(float zoomX, float zoomY) override;
  void ResetScreenCoords() override;
  void CalcScreenCoords() override;
  void Scale(float factorX, float factorY) override;
  void Transform(DWORD kind, INT centreX, INT centreY) override;
  void SetOwner(vi_cnvs::CDrawHost* owner) override;
  void MoveHandle(const TDrawPoint& p) override;
  void MoveBy(INT dx, INT dy) override;
  bool HitTest(INT x, INT y) override;
  bool HitHandle(INT x, INT y) override;
  void GetHandlePoint(TDrawPoint& p) override;
  void GetHandleScreenPoint(TDrawPoint& p) override;
  bool GetHandleProperties(INT& idX, INT& idY, DWORD high, char* caption) override;
  void GetStatusText(DWORD high, char* text) override;
  // The editor's outline of a drag: an inverted box round the bounds, then
  // every member's outline about the screen origin.
  void DrawDragOutline() override;
  // The origin handle: a square on the screen origin, a small circle there
  // when the handle circle bit is set.
  void DrawHandles() override;
  bool Evaluate(bool force) override;
  void SaveDragStart() override;
  // The members about the screen origin, each in its colours; then, with
  // the group frame shown, the frame, its "G" and the origin's cross.
  void Paint(DWORD mode) override;
  // "group" name block, origin x, origin y ";", then the members' statements
  // read by the owner's drawing-section reader up to "end;".
  bool ReadSource(DWORD high, char* err) override;
  // The statement's line, the members' statements two blanks further in
  // (the owner writes them against its running state), and "end;".
  void WriteSource(DWORD high, char* line, CObjectCommon* running) override;
  CDrawObject* Clone() override;
  bool ReadStream(vstream::CStream& stream, DWORD version) override;
  bool WriteStream(vstream::CStream& stream) override;
  void SetBindExpressions(bool on) override;
  bool CheckExpressions(DWORD context) override;
  // Level 0: the name and the geometry header; level 10: the origin rows.
  void DescribeProperties(DWORD level, CPropertyRowSink* sink) override;
  bool SetProperty(DWORD rowId, TPropertyValue* value) override;

  void AddMember(CDrawObject* object) { InsertMember(object, nullptr); }
  // Makes the object's origin relative and links it before `before` (a
  // member) or at the end; the object is in no other list.
  void InsertMember(CDrawObject* object, CDrawObject* before);
  // Makes the object's origin absolute again and unlinks it; not freed.
  void RemoveMember(CDrawObject* object);
  // A direct member (it becomes the list's current element).
  bool HasMember(CDrawObject* object);
  // A member, or a member of a member group, at any depth.
  bool Contains(const CDrawObject* object) const;
  bool GetFirstMember(CDrawObject*& object);
  bool GetNextMember(CDrawObject*& object);

 private:
  // Screen origin := origin values (zoomed or not), then new bounds.
  void SetScreenOrigin(bool zoomed);
};

// One reference of a selection set.
class CDrawReference : public vlist::CBListElem {
 public:
  CDrawObject* Object = nullptr;
};

class CDrawSelection : public CDrawObject {
 public:
  vlist::CBList References;  // of CDrawReference, owned

  CDrawSelection() { Kind = kObjectSelection; }

  void Done() override;
  void CalcBounds() override;
  void SetZoom(float zoomX, float zoomY) override;
  void ResetScreenCoords() override;
  void CalcScreenCoords() override;
  void Scale(float factorX, float factorY) override;
  void Transform(DWORD kind, INT centreX, INT centreY) override;
  void WriteSource(DWORD, char*, CObjectCommon*) override {}
  void MoveBy(INT dx, INT dy) override;
  bool HitTest(INT x, INT y) override;
  // Every member's outline, each with the selection's flags for the call.
  void DrawDragOutline() override;
  // A small circle on every member, then a square on each corner of the
  // selection's bounds.
  void DrawHandles() override;
  // Every member with the selection's flags for the call.
  void Paint(DWORD mode) override;
  // The clones of the members are referenced and in no list: the caller
  // places them (CollectMembers).
  CDrawObject* Clone() override;
  // Appends every referenced object the list does not hold yet.
  virtual void CollectMembers(vlist::CBList& list);

  bool GetFirstMember(CDrawObject*& object) { return Step(References.GetFirst(Cursor), object); }
  bool GetNextMember(CDrawObject*& object) { return Step(References.GetNext(Cursor), object); }
  bool GetLastMember(CDrawObject*& object) { return Step(References.GetLast(Cursor), object); }
  bool GetPrevMember(CDrawObject*& object) { return Step(References.GetPrev(Cursor), object); }
  // Appends a reference unless the object is null or already referenced.
  void AddMember(CDrawObject* object);
  // The same, linked before the current reference (appended without one).
  void InsertMember(CDrawObject* object);
  bool HasMember(const CDrawObject* object) const;
  // Removes and frees the first reference to the object.
  void RemoveMember(CDrawObject* object);
  // Sets or clears flag bits in every referenced object.
  void SetMemberFlag(bool on, DWORD bits);

 private:
  vlist::CBListElem* Cursor = nullptr;
  bool Step(bool ok, CDrawObject*& object);
};

}  // namespace vi_cnvso
