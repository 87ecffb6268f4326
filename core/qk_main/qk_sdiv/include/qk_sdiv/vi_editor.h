// The instrument source editor and the colour sample:
//  - LineEnd: the line splitter of procedure texts (the editor's
//    WriteProcedure and the inspector's source writer use it).
//  - CVITextView: the environment's text view as the editor holds it; it
//    reports a change of its saved state to its editor.
//  - CVIEditor: a node view holding one CVITextView in a data container,
//    with line-oriented operations; WriteProcedure loads a procedure text
//    with its body's indentation taken off. Lines end in CR LF or a bare
//    LF, and are kept whole however long they are.
//  - CTextColorView: a text in a text colour on a background colour; a
//    click on the sample (or beside it) chooses the text (background)
//    colour where that colour may be chosen.
//
// Ownership: the editor owns its text view (through the data container);
// the colour sample owns its context. Threads: the GUI thread. Errors:
// none reported: an insertion the text view cannot hold answers false.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "qk_main/ide_text_view.h"
#include "views/vdata.h"
#include "views/vgr.h"
#include "views/vview.h"
#include "views/vviewctl.h"

namespace qk_sdiv {

using qk::DWORD;

// The broadcast a text view hears when its text was changed from outside.
inline constexpr std::uint32_t kTextChangedBroadcast = 192;
// The most leading blanks a de-indented procedure line loses.
inline constexpr DWORD kMaxDeindent = 32;
// The graphic context of the editor, and the colour sample's context and font.
inline constexpr std::uint32_t kEditorContext = 15;
inline constexpr std::uint32_t kSampleContext = 12;
inline constexpr std::uint32_t kSampleFontContext = 16;
// The stock cursor over a choosable part of the colour sample.
inline constexpr std::uint32_t kChooseCursor = 4;
// The longest sample text.
inline constexpr DWORD kSampleTextHigh = 31;

// The characters of the first line of text: up to and including its line
// feed; length when there is none; 0 for length 0 or a text that begins
// with a line feed.
DWORD LineEnd(const char* text, DWORD length);
// The characters of a line without its line end (CR LF or LF).
DWORD LineWithoutEnd(const char* line, DWORD length);

// The position of a keyword that counts as a procedure text's start in a
// line: "begin" (not inside a comment "(*" ... "*)" of the line, nor after
// one left open), else "var", "static", "const" and "label" in this order;
// npos when none is found.
std::size_t FindBodyStart(const char* line, std::size_t length);

class CVIEditor;

class CVITextView : public qk_main::CIDETextView {
 public:
  // Broadcast kTextChangedBroadcast: the base's handling, then unsaved.
  void ReceiveEvent(vcore::TEvent* event) override;
  void Clear() override;
  // The base's; then the owning editor hears SetModified(!saved) without
  // reporting it back.
  void SetSaved(bool saved) override;
  // ".VI" files, then the view's own id, then all files, then the end.
  void GetOpenId(std::uint32_t high, char* id, std::uint32_t descHigh, char* desc) override;

  CVIEditor* Editor = nullptr;
};

class CVIEditor : public view::CNodeView {
 public:
  ~CVIEditor() override;
  // The text view for the environment (qk_main::PIDE) with its text data,
  // in a data container over the whole area.
  void Init(const vcore::TRect& rect);
  void Done() override;
  // Commands go to the text view first.
  void ReceiveEvent(vcore::TEvent* event) override;

  virtual void Clear();
  virtual void CopyData(vdata::CDataView* dataView);
  // Replaces the text; false (the view repainted) when it cannot be held.
  virtual bool InsertText(const char* text, DWORD length);
  // Inserts at the cursor after as many blanks as the cursor lies right
  // of the first shown column.
  virtual void InsertTextToCursorPos(const char* text, DWORD length);
  virtual void GetTextBlock(const char*& text, DWORD& length);
  virtual void AddLine(DWORD high, const char* text);
  virtual bool GetLine(DWORD index, DWORD high, char* buffer);
  // The cursor to a character offset from the start, brought into view.
  virtual void GoToOffset(DWORD offset);
  virtual bool DataEmpty();
  // Marks the text unsaved (saved) unless the change is being reported.
  virtual void SetModified(bool modified);
  virtual bool DataModified();
  // Loads a procedure text with its body's indentation taken off (see
  // the source).
  virtual void WriteProcedure(const char* text, DWORD length);

  CVITextView* TextView = nullptr;
  vdata::CDataContainer* Container = nullptr;
  bool Reporting = false;
};

class CTextColorView : public vcont::CViewControl {
 public:
  ~CTextColorView() override;
  // The sample rectangle: the text's size in the sample font plus four
  // frame widths each way, centred.
  void Init(const vcore::TRect& rect, DWORD textHigh, const char* text, vgr::TColor textColor,
            vgr::TColor backgroundColor, bool textChoosable, bool backgroundChoosable);
  void SetColors(vgr::TColor textColor, vgr::TColor backgroundColor);
  void GetColors(vgr::TColor& textColor, vgr::TColor& backgroundColor) const;

  void ReceiveEvent(vcore::TEvent* event) override;
  void PaintView() override;
  void PaintViewSelect() override;
  vgr::TGContext* GetPGContext(std::uint32_t kind) override;

  char Text[kSampleTextHigh + 1] = {};
  vgr::TColor TextColor = 0;
  vgr::TColor BackgroundColor = 0;
  vcore::TRect Sample{};
  bool TextChoosable = false;
  bool BackgroundChoosable = false;
  vgr::TColor FrameInk = 0;  // the context's first colour, which frames the view

 private:
  bool OverSample(std::int32_t x, std::int32_t y) const;
  vgr::TGContext context_;
};

}  // namespace qk_sdiv
