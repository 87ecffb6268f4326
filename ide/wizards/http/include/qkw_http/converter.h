// The instrument converter: the common base of the objects that stand for
// one instrument of a chosen panel in the generated web application. A
// converter writes the instrument's HTML into its panel's page and its
// entries into the sections of the httpd instrument's text; the members
// for each instrument class override the operations they need.
//
// Numbering: each WritePageHTML of a chosen converter takes the page
// writer's counter c, sets UniqueName to the instrument's name, "_" and c,
// counts the writer on and takes the new count as Number. The parameter
// reader is made by the first WritePageHTML and kept until Release, so a
// second generation pass renumbers without describing again.
//
// The section operations append whole lines to the text view that holds
// the httpd instrument's text; lines are cut at kLineChars characters.
// The wizard calls them section by section: instruments, static,
// procedures, calls, pages, forms, expressions, form calls.
//
// Ownership: the page document's list owns its converters and frees them
// after Release; the instrument, the page and the text view are borrowed.
// Threads: the GUI thread. Errors: none; an operation missing something it
// needs (writer, choice, reader, view, instrument) writes nothing.
#pragma once

#include <string>

#include "qk/types.h"
#include "qkw_http/page_writer.h"
#include "qkw_http/parameter_reader.h"
#include "utilkit/list.h"

namespace qk_vinst {
class CInstrument;
}
namespace dv_note {
class CTextView;
}

namespace qkw_http {

using qk::BYTE;
using qk::INT;

class CPageDocument;

inline constexpr DWORD kNumberTextHigh = 31;
inline constexpr DWORD kClassNameHigh = 31;
inline constexpr DWORD kUniqueNameHigh = 255;
// Lines and words the converters share.
inline constexpr const char* kFormEndLine = "    </FORM>";
inline constexpr const char* kDivEndLine = "  </DIV>";
inline constexpr const char* kChangeBoxMode = "change_box";

// The refresh number of a page without a refresh function.
inline constexpr INT kNoRefresh = -1;

class CInstrumentConverter : public vlist::CListElem {
 public:
  INT OffsetX = 0;
  INT OffsetY = 0;
  DWORD Number = 0;
  char NumberText[kNumberTextHigh + 1] = {};
  BYTE Chosen = 0;
  BYTE NameRedefined = 0;
  qk_vinst::CInstrument* Instrument = nullptr;
  CPageDocument* Page = nullptr;
  char ClassName[kClassNameHigh + 1] = {};
  char UniqueName[kUniqueNameHigh + 1] = {};
  CParameterReader* Reader = nullptr;

  CInstrumentConverter() = default;
  virtual ~CInstrumentConverter();

  void Init(qk_vinst::CInstrument* instrument, DWORD classHigh, const char* className, CPageDocument* page);

  virtual void WritePageHTML(CPageWriter* writer, INT refresh);
  virtual void WriteForms(dv_note::CTextView* view);
  virtual void WriteFormCalls(dv_note::CTextView* view);
  virtual void WriteExpressions(dv_note::CTextView* view);
  virtual void WriteStatic(dv_note::CTextView* view);
  virtual void WriteInstruments(dv_note::CTextView* view);
  virtual void WriteProcedures(dv_note::CTextView* view);
  virtual void WriteCalls(dv_note::CTextView* view);
  virtual void WritePages(dv_note::CTextView* view);
  virtual void Release();

  // The "@" of the template take the values in turn; the line goes to
  // the end of the view.
  void WriteTemplateToView(dv_note::CTextView* view, DWORD high, const char* templ, const char* const* values,
                           DWORD count);
  // The access expression of the instrument, when the application's login
  // system is enabled.
  void WriteLoginExpression(dv_note::CTextView* view);

  // The comment line naming the instrument in the page.
  void WriteNameComment(CPageWriter& writer) const;
  // The instrument's position in its owner's coordinates.
  void OwnerPosition(INT& x, INT& y) const;

  // The instrument's name (empty without instrument).
  const char* InstrumentName() const;
  // Whether the instrument lies in a window of its own.
  bool InOwnWindow() const;
};

// The number in signed decimal.
std::string Decimal(INT value);
// "null" for kNoRefresh, else the number.
std::string RefreshText(INT refresh);

// Appends one line (cut at kLineChars characters) to the end of the view.
void AppendLine(dv_note::CTextView* view, const std::string& line);
// The same for a line of up to chars characters.
void AppendLine(dv_note::CTextView* view, const std::string& line, DWORD chars);

// TRUE when the login system of the application being converted (the
// environment's current compiler) is enabled.
BOOLEAN AccessChecksEnabled();

}  // namespace qkw_http
