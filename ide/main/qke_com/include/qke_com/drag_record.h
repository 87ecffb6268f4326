// The environment's drag record (namespace qke_com): what a drag source of
// the environment (the instrument palette, the trees, a component that
// makes instruments) hands to the view under the pointer while it drags
// an instrument, and what that view answers. The record travels as the
// data of the framework event 0x800 with sub-kind 0xFFFF; the view makes
// the position its own before it reads it.
//
// Kinds: dkClass, a new instrument of a class (Item: the class's entry of
// the instrument services' table); dkTreeElement, an existing instrument
// (Item: a CDragElement that gives it); dkCreator, a new instrument made
// by a creator object (Item: the class's entry; Creator makes and finishes
// it, Width and Height, 0 for the class's default, its size); dkQuery, the
// source asks where an instrument of the class (Item: its entry) would be
// made (Item: its entry, or, from a wizard's timer, owner and position
// page, the instrument manager's handle of the class as an integer), and
// the view answers with Accepted, OwnerName and PositionX, Y (the layout
// editor sets LayoutAnswered: owner and position are valid; TreeAnswered
// says the timer text is).
//
// The thumbnail pages of the instrument palette send the same event with
// a record of their own (qk_pal::TPaletteDragData). Both records begin
// with a tag word, so a view tells them apart by it: CcomIDE::DragRecordOf
// gives the environment's record of either, a page's drag seen through
// CPaletteDrop as a dkCreator drag whose creator makes an instrument of
// the page's class and has the page fill it in.
//
// Ownership: the record is the source's (one per window); the view only
// reads and answers it during the event. Items and creators are the
// source's. Threads: the GUI thread.
#pragma once

#include <cstdint>

#include "qk/types.h"

namespace qk_vinst {
class CInstrument;
}

namespace qke_com {

// Kinds of a drag.
enum : qk::INT { dkClass = 1, dkTreeElement = 2, dkCreator = 3, dkQuery = 4 };
// Phases: over the view, moving, dropped.
enum : qk::INT { dpOver = 0, dpMoving = 1, dpDropped = 2 };
// The framework's drag message: event kind 0x800 with this sub-kind.
inline constexpr std::uint32_t kDragMessageCode = 0xFFFF;
// The first word of every TDragRecord (the palette's record begins with
// qk_pal::kPaletteDragTag).
inline constexpr qk::DWORD kDragRecordTag = 0x47524445;  // "EDRG"
// Capacities (highest index) of the record's texts.
inline constexpr qk::DWORD kDragOwnerHigh = 63;
inline constexpr qk::DWORD kDragTimerHigh = 127;

struct TDragRecord;

// A tree element that can be dragged: the instrument it stands for.
class CDragElement {
 public:
  virtual ~CDragElement() = default;
  virtual qk_vinst::CInstrument* DraggedInstrument() = 0;
};

// The maker of a dkCreator drag: Create makes the instrument (null: none),
// Finish completes it once it has its place and size (FALSE with the
// reason in the buffer of high + 1 characters).
class CDragCreator {
 public:
  virtual ~CDragCreator() = default;
  virtual qk_vinst::CInstrument* Create(TDragRecord& record) = 0;
  virtual bool Finish(qk::DWORD high, char* message, TDragRecord& record, qk_vinst::CInstrument* instrument) = 0;
};

struct TDragRecord {
  qk::DWORD Tag = kDragRecordTag;
  qk::DWORD MouseState = 0;  // the modifier keys (vcore::kcShift ...) of the event that caused the message
  qk::INT Phase = dpOver;
  qk::INT X = 0;
  qk::INT Y = 0;
  qk::INT Kind = 0;
  void* Item = nullptr;
  qk::BYTE Accepted = 0;
  char OwnerName[kDragOwnerHigh + 1] = {};
  char TimerText[kDragTimerHigh + 1] = {};
  qk::BYTE LayoutAnswered = 0;  // set by the layout editor (which clears TreeAnswered)
  qk::BYTE TreeAnswered = 0;    // set by the trees (which clear LayoutAnswered)
  qk::INT PositionX = 0;        // the answer to the source
  qk::INT PositionY = 0;
  // dkCreator only.
  qk::INT Width = 0;
  qk::INT Height = 0;
  CDragCreator* Creator = nullptr;
};

}  // namespace qke_com
