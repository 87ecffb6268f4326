// What a wizard may ask of the development environment. A wizard never
// links the environment's library: each request function here fills a
// request record (qk_main::TWizardRequestData), hands it to the
// environment through qk_main::PIDE->ProcessWizardRequest and turns the
// answer into a plain result. The core's CIDE answers every request as not
// handled; the environment's window class overrides it.
//
// The record lives on the requesting function's stack and is cleared
// before each request, so a field the environment leaves unanswered reads
// empty. With qk_main::PIDE null every request counts as not handled.
// Strings are passed as highest index and characters and copied cut to the
// record's capacity.
//
// Also here: the text-navigation and placement functions, whose results
// are fixed in this system (no request is sent).
//
// Threads: the GUI thread, inside a wizard's modal run; the environment
// answers within the call.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "qk/types.h"
#include "qk_vinst/error_record.h"
#include "views/vcom.h"

namespace qk_comp {
class CCompiler;
}
namespace qk_pal {
class CAbstractPaletteNode;
}
namespace qk_vinst {
class CInstrument;
}
namespace dv_note {
class CTextView;
}

namespace qk_main {

class CAbstractBarGraphManager;

// Request codes.
enum TWizardRequestCode : qk::DWORD {
  wrIDEInGraphicalMode = 1,
  wrGetCurrentCompiler = 2,
  wrGetCurrentFilePath = 3,
  wrGetLastDirectory = 4,
  wrSetUserBarGraphManager = 5,
  wrResetUserBarGraphManager = 6,
  wrFileWasCreated = 7,
  wrSetPTextView = 8,
  wrCheckCreateInstrument = 9,
  wrCreateInstrument = 10,
  wrCreateInstrumentFromText = 11,
  wrDeleteInstrument = 12,
  wrInsertInstrument = 13,
  wrLoadAndCompileLibrary = 14,
  wrMergeLibrary = 15,
  wrDataStructuresChanged = 16,
};

// Capacities (highest indices) of the record's strings.
inline constexpr qk::DWORD kWizardPathHigh = 259;
inline constexpr qk::DWORD kWizardNameHigh = 63;
inline constexpr qk::DWORD kWizardTimerHigh = 127;
inline constexpr qk::DWORD kWizardMessageHigh = 255;
inline constexpr qk::DWORD kWizardCreateErrorHigh = 511;

// The fields codes 9 and 10 share, in order.
struct TWizardInstrumentNames {
  char Name[kWizardNameHigh + 1];
  char ClassName[kWizardNameHigh + 1];
  char Owner[kWizardNameHigh + 1];
  char Timer[kWizardTimerHigh + 1];
  qk::BYTE OwnerGiven;
  qk::BYTE TimerGiven;
};

// The request record: the code, then the variant of that code. The record
// lives in memory only, so its pointers are pointer-sized.
struct TWizardRequestData {
  qk::DWORD Code;
  union TVariants {
    // A new record is all zero, whichever variant its code then uses (the
    // variants are plain data, copied as bytes).
    TVariants() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
    struct {
      qk::BYTE GraphicalMode;
    } GraphicalMode;  // 1
    struct {
      qk_comp::CCompiler* Compiler;
    } CurrentCompiler;  // 2
    struct {
      char Path[kWizardPathHigh + 1];
    } Path;  // 3, 4
    struct {
      CAbstractBarGraphManager* Manager;
    } BarGraph;  // 5
    struct {
      char Path[kWizardPathHigh + 1];
      qk::BYTE Flag;
      char ErrorText[kWizardMessageHigh + 1];
    } FileCreated;  // 7
    struct {
      void* TextView;
      qk::BYTE Flag;
    } TextView;  // 8
    struct {
      TWizardInstrumentNames Names;
      qk::BYTE Result;
      char Message[kWizardMessageHigh + 1];
    } CheckCreate;  // 9
    struct {
      TWizardInstrumentNames Names;
      vcom::TPoint Position;
      qk_pal::CAbstractPaletteNode* PaletteNode;
      qk::BYTE OpenInspector;
      char ErrorText[kWizardCreateErrorHigh + 1];
    } Create;  // 10
    struct {
      void* Text;
      void* Instrument;
      qk_vinst::TErrorRecord Error;
    } FromText;  // 11
    struct {
      qk_vinst::CInstrument* Instrument;
      qk::DWORD Result;
    } Instrument;  // 12, 13
    struct {
      char Path[kWizardPathHigh + 1];
      qk_vinst::TErrorRecord Error;
      qk_comp::CCompiler* Compiler;
      dv_note::CTextView* TextView;
    } LoadLibrary;  // 14
    struct {
      qk_comp::CCompiler* Compiler;
      char Name[kWizardNameHigh + 1];
      char Text[kWizardTimerHigh + 1];
      qk::BYTE Flag1;
      qk::BYTE Flag2;
      vcom::TPoint Position;
      qk_vinst::TErrorRecord Error;
    } Merge;  // 15
  } Data;
};
static_assert(std::is_trivially_copyable_v<TWizardRequestData>);

}  // namespace qk_main

namespace qk_wiz {

using qk::BOOLEAN;
using qk::DWORD;

// The result of codes 12 and 13 when the environment does not handle them.
inline constexpr DWORD kRequestNotHandled = 0xE1201000;
// The line number answered by GetActualLineNumber.
inline constexpr DWORD kNoLine = 0xFFFFFFFF;

BOOLEAN IDEInGraphicalMode();
BOOLEAN GetCurrentCompiler(qk_comp::CCompiler** compiler);
// path has room for kWizardPathHigh + 1 characters.
BOOLEAN GetCurrentFilePath(char* path);
BOOLEAN GetLastDirectory(char* path);
void SetUserBarGraphManager(qk_main::CAbstractBarGraphManager* manager);
void ResetUserBarGraphManager();
// Sends the path only for kind 1.
void FileWasCreated(DWORD high, const char* path, DWORD kind);
// view: a text view of the framework given as a view::CView* (the
// environment takes its whole text as the new application source).
void SetPTextView(void* view, BOOLEAN flag);
BOOLEAN CheckCreateInstrument(DWORD errHigh, char* err, DWORD classHigh, const char* className, DWORD nameHigh,
                              const char* name, DWORD ownerHigh, const char* owner, DWORD timerHigh,
                              const char* timer);
BOOLEAN CreateInstrument(DWORD errHigh, char* err, DWORD classHigh, const char* className, DWORD nameHigh,
                         const char* name, DWORD ownerHigh, const char* owner, DWORD timerHigh, const char* timer,
                         vcom::TPoint position, BOOLEAN openInspector, qk_pal::CAbstractPaletteNode* paletteNode);
// text: a text view holding application source, as a view::CView*.
BOOLEAN CreateInstrumentFromText(qk_vinst::TErrorRecord* err, void** instrument, void* text);
DWORD DeleteInstrument(qk_vinst::CInstrument* instrument);
DWORD InsertInstrument(qk_vinst::CInstrument* instrument);
BOOLEAN LoadAndCompileLibrary(DWORD high, const char* path, qk_vinst::TErrorRecord* err,
                              qk_comp::CCompiler** compiler, dv_note::CTextView** view);
BOOLEAN MergeLibrary(qk_comp::CCompiler* compiler, DWORD nameHigh, const char* name, DWORD textHigh,
                     const char* text, BOOLEAN flag1, BOOLEAN flag2, vcom::TPoint position,
                     qk_vinst::TErrorRecord* err);
void DataStructuresChanged();

// Fixed results: no request is sent.
DWORD GetActualLineNumber();
void GoToBeginText();
void GoToEndText();
BOOLEAN FindString(DWORD high, const char* text);
BOOLEAN GoToLine(DWORD line);
BOOLEAN GoToBlock(DWORD high, const char* name, BOOLEAN flag);
void DeleteLine(DWORD high, const char* text);
void InsertLine(DWORD high, const char* text);
void* GetInstrumentPointer(DWORD high, const char* name, DWORD high2, const char* name2);
BOOLEAN RegisterInstrumentToOwner(void* instrument, DWORD high, const char* owner);
BOOLEAN RegisterInstrumentToTimer(void* instrument, DWORD high, const char* timer);
void SetInstrumentPosition(void* instrument, std::int32_t x, std::int32_t y, std::int32_t width,
                           std::int32_t height);

}  // namespace qk_wiz
