// The archive strip: what the archiver and the journal share. Both are a
// strip 28 pixels high with a button at the left that opens the archive
// engine's file box and, right of it, the name of the file the engine
// writes (the class's icon without an engine); both keep their archive
// settings in one descriptor, paint with three graphics contexts (their
// own, copied from the shared context 16, and the button's two, copied
// from 24 and 25) and know the same eleven colour names.
//
// Ownership: the strip owns its descriptor's data, its two button
// contexts, the button and the engine (DropEngine ends it). Threads: the
// GUI thread. Errors: FinishEngine answers false with the engine's message.
#pragma once

#include <cstdint>
#include <functional>

#include "qk/types.h"
#include "qk_arcom/arcom.h"
#include "qk_odbc/descriptor.h"
#include "qk_odbc/engine.h"
#include "qk_vinst/instrument.h"
#include "views/vgr.h"

namespace vi_store {

using qk::BYTE;
using qk::DWORD;
using qk::INT;

// The strip's height and the button's side.
inline constexpr INT kStripHeight = 28;
// The highest index of a record column's name.
inline constexpr DWORD kColumnNameHigh = 63;

// The colours, by their keyword's index in the colour table.
enum : DWORD {
  clText,
  clBackground,
  clTopShadow,
  clBottomShadow,
  clSelect,
  clButtonUpBackground,
  clButtonUpTopShadow,
  clButtonUpBottomShadow,
  clButtonDownBackground,
  clButtonDownTopShadow,
  clButtonDownBottomShadow,
  kStripColors
};
// The keyword and the inspector's hint of each colour.
struct TStripColor {
  const char* Keyword;
  const char* Hint;
};
extern const TStripColor StripColors[kStripColors];
// The index of a colour name (-1: none).
INT StripColorIndex(DWORD nameHigh, const char* name);

// The file-box button: its press sends the strip's instrument its command
// (kind 0x2000), so the instrument gets it wherever the focus of the
// window is.
class CFileBoxButton : public qk_arcom::CToolButton {
 public:
  void Fire() override;
};

class CArchiveStrip : public qk_vinst::CInstrument {
 public:
  // command: the button's command; icon: the drawing icon the strip shows
  // without an engine or beside a short name.
  CArchiveStrip(DWORD command, DWORD icon);
  ~CArchiveStrip() override;

  qk_odbc::CFileDescriptor Descriptor;
  vgr::TGContext buttonUpColors{};
  vgr::TGContext buttonDownColors{};
  qk_odbc::CDataEngine* Engine = nullptr;
  CFileBoxButton Button;

  void ReceiveEvent(vcore::TEvent* event) override;
  void PaintView() override;
  void InitInstrument() override;
  void InstrumentSetColor(DWORD nameHigh, const char* colorName, bool blink, DWORD color) override;
  DWORD InstrumentGetColor(DWORD nameHigh, const char* colorName, bool blink) override;
  bool GetMinMaxSize(qk_vinst::TPoint& minimum, qk_vinst::TPoint& maximum) override;
  bool GetInstrumentInfo(DWORD kind, DWORD index, DWORD capacity, BYTE& out) override;

  // The stored colour of a colour index, and its default.
  vgr::TColor Color(DWORD index) const;
  static vgr::TColor DefaultColor(DWORD index);
  // Whether any colour differs from its default.
  bool ColorsChanged() const;

 protected:
  // Back to the defaults of the strip: the rectangle (150 x 28), the
  // descriptor and its viewing list, the three contexts, no engine.
  void ResetStrip();
  void DropEngine();
  // Hides the view and lets the button go (the start of Done).
  void EndStrip();
  // The engine of the descriptor's kind, initialised, with the columns
  // addColumns gives it (false: refused); then the rectangle clamped to
  // the strip's size. A kind no engine has leaves Engine null. False with
  // the engine's message (and no engine).
  bool FinishEngine(DWORD high, char* err, const std::function<bool(qk_odbc::CDataEngine& engine)>& addColumns);
  // Connects the engine and creates its structure (true without one).
  bool ConnectEngine(DWORD errHigh, char* errBuf);
  // A colors block after its keyword.
  bool ReadStripColors(DWORD high, char* err);
  // The colour entries of the inspector, and the descriptor's four
  // sections (true: part was one of them).
  void DescribeStripColors(qk_desc::CPropertiesEnumerator* e);
  // The top level's colors entry (its block is part), marked as changed
  // when a colour differs from its default.
  void DescribeColorsEntry(DWORD part, qk_desc::CPropertiesEnumerator* e);
  bool DescribeDescriptorPart(DWORD part, qk_desc::CPropertiesEnumerator* e);
  // The colour entry of an index: its context and member.
  vgr::TColor* ColorSlot(DWORD index);

 private:
  DWORD command_;
  DWORD icon_;
};

// The current operator's name for a record: the full name of the user the
// core's user manager has logged in, or the login name when the full name
// is empty; empty without a user manager.
void OperatorName(DWORD high, char* name);

}  // namespace vi_store
