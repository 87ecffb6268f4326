// The page document: one chosen panel of the web application (a panel, or
// an instrument shown in a window of its own) while the wizard runs. It
// keeps the engineer's settings for the page (refresh period, refresh
// after events, visibility), the panel's place among the chosen panels
// (depth, number, first-child and chosen-children flags) and the list of
// converters of the panel's instruments that a browser can show or
// operate, and drives those converters when the pages and the httpd text
// are written.
//
// Converter list: built once on first need (BuildConverters): the panel
// itself when its class is convertible, then its direct children in the
// panel's order, a child in a window of its own left out (it is a page of
// its own). Each converter goes in front of the one added before it, so
// the list holds them in the reverse order of their addition.
//
// Ownership: the document owns its converters (DisposeConverters releases
// and frees them); the panel instrument is borrowed. A tree element of
// the wizard's instrument tree owns the document; CPageDocumentElem
// points to one without owning it. Threads: the GUI thread. Errors: none;
// a document without a panel, a list or a view writes nothing.
#pragma once

#include <string>

#include "qk/types.h"
#include "qkw_http/converter.h"
#include "utilkit/list.h"
#include "utilkit/rect.h"

namespace vcont {
class CListBox;
}

namespace qkw_http {

inline constexpr DWORD kTitleHigh = 255;
inline constexpr DWORD kControlNameHigh = 79;

// How the page's window is shown.
enum TShowMode : DWORD {
  smShow = 1,         // "Zobrazit"
  smHide = 2,         // "Skrýt"
  smAsApplication = 3,  // "Dle aplikace"
};

// The name of the instrument's class (cut to kClassNameHigh) and, when
// asked, its 20-pixel icon; empty without the instrument manager.
std::string InstrumentClassName(qk_vinst::CInstrument* instrument, vgr::TIcon* smallIcon = nullptr);

// The mark of an instrument whose name is declared more than once.
extern const char* const kRedefinedMark;

// The five classes a converter exists for.
inline constexpr const char* kStringControlClass = "string_control";
inline constexpr const char* kControlClass = "control";
inline constexpr const char* kSwitchClass = "switch";
inline constexpr const char* kTabSwitchClass = "tab_switch";
inline constexpr const char* kAlarmViewerClass = "alarm_viewer";

// The section codes of WriteSection.
enum TSectionCode : DWORD {
  scStatic = 1,
  scInstruments = 2,
  scProcedures = 3,
  scCalls = 4,
  scPages = 5,
  scFormCalls = 6,
};

class CPageDocument {
 public:
  BYTE HasChosenDescendants = 0;
  BYTE FirstAmongSiblings = 0;
  INT RefreshPeriod = 0;
  BYTE RefreshAfterEvents = 1;
  DWORD ShowMode = smAsApplication;
  vcom::CRect Rect;
  DWORD Depth = 0;
  DWORD PageNumber = 0;
  char Title[kTitleHigh + 1] = {};
  vlist::CList* Converters = nullptr;  // of CInstrumentConverter, owned
  qk_vinst::CInstrument* Panel = nullptr;

  CPageDocument() = default;
  ~CPageDocument() { DisposeConverters(); }
  CPageDocument(const CPageDocument&) = delete;
  CPageDocument& operator=(const CPageDocument&) = delete;

  BOOLEAN HasPanel() const { return Panel != nullptr ? 1 : 0; }
  // Builds the list once; TRUE when a listed instrument's name is declared
  // more than once. FALSE without the instrument manager, without a panel
  // or when the list exists.
  BOOLEAN BuildConverters();
  void AddInstrument(qk_vinst::CInstrument* instrument, INT offsetX, INT offsetY, BOOLEAN& redefined);
  BOOLEAN AddChildren(qk_vinst::CInstrument* instrument, INT offsetX, INT offsetY);
  static BOOLEAN IsConvertibleClass(const char* className);
  static CInstrumentConverter* CreateConverter(const char* className);
  // TRUE when the current compiler knows more than one instrument of the
  // name.
  static BOOLEAN IsNameRedefined(const char* name);
  // One line per converter, its check box set from Chosen; a redefined
  // name is marked and its line disabled.
  void FillControlList(vcont::CListBox* list);
  // The number of converters (0 without a list).
  DWORD ConverterCount() const;
  CInstrumentConverter* Converter(DWORD index) const;  // from 1; null outside

  void WritePageHTML(CPageWriter* writer);
  void WriteForms(dv_note::CTextView* view);
  void WriteExpressions(dv_note::CTextView* view);
  void WriteSection(DWORD code, dv_note::CTextView* view);
  void WritePanelImageItem(dv_note::CTextView* view);
  void WriteRefreshCall(CPageWriter* writer);
  void DisposeConverters();
};

class CPageDocumentElem final : public vlist::CListElem {
 public:
  CPageDocument* Document = nullptr;  // not owned
};

}  // namespace qkw_http
