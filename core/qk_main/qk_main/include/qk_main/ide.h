// The core's interface to a development environment: CIDE is everything the
// core needs of the environment's main window (compile errors and messages,
// the editor's source buffers, registered text views, a progress bar,
// in-place editing and wizard requests, reloading of components). The
// environment, or a host's own hidden environment, derives from it and
// overrides what it does differently; the base gives the behaviour the core
// relies on when an operation is not overridden. The core reaches the one
// environment through qk_main::PIDE (qk_main/core.h), set by
// qk_main::IDEInitialized.
//
// Also here: the text data the environment's text views share (fonts,
// colours, coloured identifiers), the enumerator that adds the instrument
// classes to the coloured identifiers, and the help entry points.
//
// Ownership: the environment owns its bar graph manager and its source
// buffers (ended and freed by Done) and the list entries of its text views;
// it never owns a registered view. A view must be forgotten
// (ForgetTextView) before it ends; forgetting the main text view clears the
// environment's and the project manager's reference to it.
//
// Threads: the window (GUI) thread only. Errors: a source buffer identifier
// the environment does not know is an assertion and gives no buffer.
#pragma once

#include <cstdint>

#include "qk/cp1250.h"
#include "qk/types.h"
#include "qk_serv/instrument_manager.h"
#include "qk_tool/colored_ids.h"
#include "qk_vinst/error_record.h"
#include "utilkit/list.h"
#include "views/vgr.h"
#include "views/vwin.h"

namespace qk_expr {
class CSourceTextBuffer;
}
namespace qk_comp {
class CLinkBuffer;
class CRWBuffer;
class CTextBuffer;
}  // namespace qk_comp
namespace qk_vinst {
class CInPlaceEditHelper;
class CInstrument;
struct TPoint;
}  // namespace qk_vinst

namespace qk_main {

using qk::DWORD;
using qk::INT;

class CAbstractBarGraphManager;
class CProjectElement;
// The request record of the wizards' channel (the wizard library fixes it).
struct TWizardRequestData;

// Identifiers of the system source buffers (GetSystemSourceBuffer).
enum : DWORD {
  sbLink = 1,         // the link buffer
  sbText = 3,         // the text buffer, unbound
  sbMainText = 4,     // the text buffer bound to the main text view
  sbEnvironment = 6,  // the environment's own buffer (a compiled application)
  sbReadWrite = 7,    // the read-write buffer
};

// Separators of a compile message: the object's name, then the detail of
// an error or of a warning.
inline constexpr const char* kCompileObjectSeparator = ", objekt: ";
inline constexpr const char* kCompileErrorSeparator = ", chyba: ";
inline constexpr const char* kCompileWarningSeparator = ", upozornění: "_cz;

// The window option bit the environment's constructor sets.
inline constexpr std::uint32_t ofIDEWindow = 1u << 30;
// LoadModule of an environment that cannot load modules.
inline constexpr DWORD kLoadModuleUnavailable = 2;
// The in-place request answer of an environment that does not edit in place
// (E_NOTIMPL).
inline constexpr DWORD kRequestNotImplemented = 0x80004001;
// The classes InitColoredIds asks the instrument manager for: plug-ins,
// built-in and system classes.
inline constexpr DWORD kColoredIdClasses = qk_serv::drPlugins | qk_serv::drBuiltin | qk_serv::drSystem;
// The prefix of a class's closing word, and the longest coloured word made
// from a class name.
inline constexpr char kEndPrefix[] = "end_";
inline constexpr DWORD kColoredClassHigh = 128;
// The event that tells the text views of changed text settings.
inline constexpr std::uint32_t kTextSettingsEventKind = 0x4000;
inline constexpr std::uint32_t kTextSettingsEventCode = 256;

// The colours of the coloured identifier classes and the "no highlight"
// colour.
inline constexpr DWORD kTextDataColors = 4;
inline constexpr DWORD kNoHighlight = 0xFFFFFFFF;

// Fonts, colours and coloured identifiers of the environment's text views;
// the environment fills it, its views read it.
struct TTextData {
  vgr::HFONT FirstFont = nullptr;
  vgr::HFONT SecondFont = nullptr;
  DWORD Colors[kTextDataColors] = {};
  // Copied into the view's drawing context: its tab and indentation
  // settings.
  std::uint16_t TabSetting = 0;
  std::uint16_t IndentSetting = 0;
  // Comment, number and string colours (kNoHighlight: none).
  DWORD Highlights[3] = {kNoHighlight, kNoHighlight, kNoHighlight};
  DWORD SelectionMark = 0;
  DWORD ErrorMark = 0;
  DWORD TextColor = 0;
  // The paper behind the text (kNoHighlight: the view keeps its own).
  DWORD PaperColor = kNoHighlight;
  qk_tool::CColoredStringBuffer ColoredIds;
};

class CIDE : public vwin::CWindow {
 public:
  CIDE();
  ~CIDE() override;

  // Frees the bar graph manager, ends and frees the source buffers, empties
  // the text view list, then ends the window.
  void Done() override;

  // --- The environment's operations ------------------------------------------------------
  // Drains the event queue, then a stop box "Chyba překladu" with the
  // object line (withObject: "Objekt: " and the record's name, empty for
  // an empty name; otherwise the name as it is) and the message.
  virtual void DisplayError(const qk_vinst::TErrorRecord& record, bool withObject);
  // listIt: the message goes to AddCompileWarningInternal (an error unless
  // withObject, the record's position when withLine, else -1); then,
  // unless QuietOnRunError, DisplayError (record, withObject).
  virtual void CompileError(CProjectElement* element, const qk_vinst::TErrorRecord& record, bool withLine,
                            bool withObject, bool listIt);
  // The system source buffer of an identifier (sb...); false and null for
  // an unknown identifier or a buffer the environment does not have.
  virtual bool GetSystemSourceBuffer(DWORD id, qk_expr::CSourceTextBuffer*& buffer);
  // Every project manager notification; the base does nothing.
  virtual void NotifyEvent(DWORD event, DWORD value, std::uintptr_t object, DWORD further);
  // The source buffer of a module the project manager compiles (element
  // being processed, the module); the base answers kLoadModuleUnavailable.
  virtual DWORD LoadModule(CProjectElement* element, CProjectElement* module, qk_expr::CSourceTextBuffer*& buffer);
  // Makes the bar graph manager when there is none.
  virtual void CreateBarGraphManager();
  // A compile message: an error or a warning of an element at a line and
  // column, the name behind its separator and the detail behind its own.
  virtual void AddCompileWarningInternal(bool isError, DWORD code, CProjectElement* element, INT line, INT column,
                                         const char* nameSeparator, DWORD nameHigh, const char* name,
                                         const char* detailSeparator, DWORD detailHigh, const char* detail);
  virtual void DoReferenceHelp(bool flag, DWORD value1, DWORD value2, DWORD textHigh, const char* text, bool flag2);
  // Appends the view unless it is registered; main: the first view
  // registered as main becomes the main text view (also the project
  // manager's).
  virtual void RegisterTextView(view::CView* view, bool main);
  // Removes the view's entry; the main text view is forgotten with it.
  virtual void ForgetTextView(view::CView* view);
  virtual bool QueryIDESettings(DWORD kind, void* data, DWORD& length);
  virtual DWORD InPlaceEditHelperProcessRequest(qk_vinst::CInPlaceEditHelper* helper, DWORD request,
                                                const qk_vinst::TPoint& point, qk_vinst::CInstrument* instrument);
  virtual bool ProcessWizardRequest(TWizardRequestData* request);
  virtual void ReleaseComponents();
  virtual void ComponentsPrepared();

  // --- The progress bar (through the bar graph manager, made on first use) ----------------
  void SetIDEBarMode(DWORD mode);
  void IDEBarInit(DWORD total, DWORD titleHigh, const char* title, DWORD textHigh, const char* text,
                  DWORD totalHigh, const char* totalText);
  void IDEBarUpdate(DWORD position);
  void IDEBarDone();

  // ReleaseComponents, then ComponentsPrepared.
  void UpdateComponentsDependentData();
  // The coloured identifiers afresh: the internal keywords, the names of
  // the text file (high, path) and, with an instrument manager, every
  // instrument class and its "end_" word; the registered text views that
  // take the text data are filled again (they point into the buffer).
  void InitColoredIds(DWORD high, const char* path);
  // The environment's end of its text data: every registered text view
  // lets go of the environment and its text data (views that outlive it,
  // the log window's lists, keep painting without its coloured words),
  // then the coloured identifiers are freed.
  void DoneTextData();

  // Whether the view is registered.
  bool IsTextViewRegistered(view::CView* view);
  DWORD TextViewCount() const { return TextViews.count; }

  // --- Fields ------------------------------------------------------------------------------
  // The last message of a compile run (the project manager writes it and
  // shows it through CompileError).
  qk_vinst::TErrorRecord LastError;
  CAbstractBarGraphManager* BarGraphManager = nullptr;
  view::CView* MainTextView = nullptr;
  TTextData TextData;
  vlist::CList TextViews;  // of qk_comp::CViewListElem
  qk_comp::CLinkBuffer* LinkBuffer = nullptr;
  // Set by the environment; owned and ended by Done.
  qk_expr::CSourceTextBuffer* EnvironmentBuffer = nullptr;
  qk_comp::CRWBuffer* RWBuffer = nullptr;
  qk_comp::CTextBuffer* TextBuffer = nullptr;

 private:
  void FreeBuffers();
  void ForgetAllTextViews();
};

// Adds each described instrument class to an environment's coloured
// identifiers: the class name and "end_" with the class name.
class CColoredIdClassesEnumerator : public qk_serv::IClassEnumerator {
 public:
  explicit CColoredIdClassesEnumerator(CIDE* ide) : IDE(ide) {}
  void Class(DWORD handle, DWORD nameHigh, const char* name, vgr::TIcon smallIcon, vgr::TIcon icon,
             DWORD classFlags, DWORD descriptionHigh, const char* description, DWORD groupHigh, const char* group,
             vgr::TIcon groupSmallIcon, vgr::TIcon groupIcon) override;

  CIDE* IDE = nullptr;
};

// Help entry points; this library has no help to show.
void DoInstrRefHelp(DWORD value);
void DoInstrQCLHelp(DWORD value);
void DoDriverRefHelp(DWORD value, const char* text);

}  // namespace qk_main
