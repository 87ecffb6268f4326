// The httpd instrument, vi_websrv::CHttpd: a web server inside the running
// application. This header holds its whole data model: the settings and
// the item lists its section gives (section.cpp reads them, description.cpp
// describes them), its flag bits, the statistics of the server, the
// request protocol through which connection threads hand work to the GUI
// thread and wait for it (lifecycle.cpp), the output buffer of procedure
// pages, and the procedures the application calls (procedures.cpp). The
// server object, vi_websrv::CHttpdServer, is declared in vi_websrv/server.h;
// the content source, its document cache, dynamic pages, forms and
// pictures hang on the block at the end of the class.
//
// Ownership: the instrument is made by MakeInstrument and belongs to the
// compiler's administrator; it owns its lists (their expressions, calls,
// receiver lists and access lists, whose entries hold the expressions they
// were read from), the server, the sweeper thread, its events and critical
// sections and the output buffer. Items never move (the lists are deques,
// only grown while the section is read), so pointers to them stay valid
// until the settings are reset.
//
// Threads: everything runs on the GUI thread except what is marked
// "any thread": the request protocol (RequestGUI) is called by connection
// threads, the statistics counters are bumped by them, the cache lock is
// taken by them and by the sweeper. The settings and lists are written
// only while the section is read (no server runs then) and only read
// afterwards.
//
// Errors: the section reader answers false with a Czech message in the
// caller's buffer at the first fatal fault, and reports the duplicate and
// empty ids as compile errors; Initialize answers false with the server's
// message; procedures report failures through the core's run-time errors.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "qk/types.h"
#include "qk_vinst/instrument.h"
#include "utilkit/list.h"
#include "w32/handle.h"
#include "w32/sync.h"
#include "w32/time.h"

namespace qk_comp {
struct TACL;
}
namespace qk_expr {
struct TExprTreeRecord;
}
namespace httplink {
class CDataSource;
}

namespace vi_websrv {

using qk::BYTE;
using qk::DWORD;
using qk::INT;

class CHttpdServer;
class CHttpdWindow;
class CDocument;
class CDocumentCache;

// --- Bounds of the item texts (highest index) --------------------------------------
inline constexpr DWORD kIdHigh = 127;            // ids of expressions, calls, receivers, form_calls
inline constexpr DWORD kFormIdHigh = 63;         // ids of forms and form_receivers
inline constexpr DWORD kPathHigh = 259;          // root_dir, index_file, paths of pages, files, folders
inline constexpr DWORD kInstrumentPathHigh = 260;  // paths of instruments items ("\" and a name)
inline constexpr DWORD kMaskHigh = 127;
inline constexpr DWORD kStringHigh = 127;        // one text of an expression's strings

// --- Defaults and ranges of the simple keys ------------------------------------------
inline constexpr DWORD kDefaultConnections = 32;
inline constexpr DWORD kMinConnections = 1;
inline constexpr DWORD kMaxConnections = 256;
inline constexpr DWORD kDefaultPort = 80;
// Ports 1024 to 5120 are the system's ephemeral ones; 16384 and above are not allowed.
inline constexpr DWORD kEphemeralPortFirst = 1024;
inline constexpr DWORD kEphemeralPortLast = 5120;
inline constexpr DWORD kFirstRefusedHighPort = 16384;
inline constexpr DWORD kAnyAddress = 0;              // all local addresses (network byte order)
inline constexpr DWORD kInvalidAddress = 0xFFFFFFFF;  // what an invalid dotted text becomes
inline constexpr double kDefaultCacheTime = 0.5;    // seconds
inline constexpr DWORD kMsPerSecond = 1000;

// --- Flag bits of the instrument (Flags) -----------------------------------------------
inline constexpr DWORD hfReceiversActivated = 1u << 0;  // receivers of the current page already activated
inline constexpr DWORD hfNoRootDir = 1u << 1;           // no root_dir was given
inline constexpr DWORD hfNoIndexFile = 1u << 2;         // no index_file was given
inline constexpr DWORD hfNoRoot = 1u << 3;              // no root directory at all: every file is 404
inline constexpr DWORD hfFormValues = 1u << 4;          // form results pending: values to write
inline constexpr DWORD hfFormReceivers = 1u << 5;       //   receivers to activate
inline constexpr DWORD hfFormCalls = 1u << 6;           //   procedures to call
inline constexpr DWORD hfPageWaits = 1u << 7;           // a page request waits for its evaluation
inline constexpr DWORD kResetFlags = hfNoRootDir | hfNoIndexFile;

// The options of an instruments item.
inline constexpr DWORD ioExcludeFrame = 1u << 0;
inline constexpr DWORD ioExcludeWindows = 1u << 1;

// --- Messages of the instrument's hidden window --------------------------------------
inline constexpr DWORD kMsgEvaluatePage = 2049;
inline constexpr DWORD kMsgRenderPicture = 2050;
inline constexpr DWORD kMsgPageProcedure = 2051;
inline constexpr DWORD kMsgFormResults = 2052;
inline constexpr DWORD kMsgPostFileEvent = 2053;  // lParam: the value array of OnPostFile
inline constexpr DWORD kMsgFormDataEvent = 2054;  // lParam: the value array of OnFormData
inline constexpr DWORD kMsgTimer = 275;           // WM_TIMER
inline constexpr DWORD kStatisticsTimer = 3141;
inline constexpr DWORD kStatisticsPeriodMs = 1000;

// The document flag bit a procedure sets when it redirects to a file
// (RedirectToFile); the content source reads it after the page procedure.
inline constexpr DWORD kDocRedirected = 1u << 6;
// What GetClientUID gives without a current document.
inline constexpr DWORD kNoUserLevel = 0xFFFFFFFF;

// --- Items of the lists -------------------------------------------------------------------
// Every item keeps the source position of its first key for the
// development environment.
struct TExpressionItem {
  char Id[kIdHigh + 1] = {};
  qk_expr::TExprTreeRecord* Expression = nullptr;
  char Mask[kMaskHigh + 1] = {};   // empty: none
  std::vector<std::string> Strings;  // none, or two or more
  INT Position = -1;
};

// A call is a procedure call read as an expression (its tree's root is
// the call); the expression engine binds it after compilation.
struct TCallItem {
  char Id[kIdHigh + 1] = {};
  qk_expr::TExprTreeRecord* Call = nullptr;
  INT Position = -1;
};

struct TPageItem {
  char Path[kPathHigh + 1] = {};  // normalised when compiled for running
  qk_expr::TExprTreeRecord* Call = nullptr;
  INT Position = -1;
};

struct TInstrumentItem {
  char Path[kInstrumentPathHigh + 1] = {};
  char InstrumentName[64] = {};  // as written (all a syntax check keeps)
  INT Receiver = -1;             // the activation target's handle when compiled for running
  DWORD Options = 0;             // ioExcludeFrame, ioExcludeWindows
  INT Position = -1;
};

struct TReceiversItem {
  char Id[kIdHigh + 1] = {};
  vlist::CList Receivers;  // qk_vinst::CReceiverListElem
  INT Position = -1;
};

struct TFormItem {
  char Id[kFormIdHigh + 1] = {};
  qk::ULONGLONG Output = qk_expr::kEmptyReference;  // qk_expr::TDELongHandle of the data element
  qk_expr::TExprTreeRecord* Index = nullptr;
  DWORD Type = 0;         // the element's value type
  qk_def::TValue Pending{};  // the value waiting to be written (vtNotAValue: none)
  INT Position = -1;
};

struct TFormReceiversItem {
  char Id[kFormIdHigh + 1] = {};
  vlist::CList Receivers;
  bool Marked = false;
  INT Position = -1;
};

struct TFormCallItem {
  char Id[kIdHigh + 1] = {};
  qk_expr::TExprTreeRecord* Call = nullptr;
  bool Marked = false;
  INT Position = -1;
};

// An entry of the files list, registered in the document cache in
// advance. CacheTimeMs and ACL are the entry's own when the flags say so,
// otherwise filled in at the end of the section.
inline constexpr DWORD feOwnCacheTime = 1u << 0;
inline constexpr DWORD feOwnAccess = 1u << 1;
struct TFileEntry {
  char Path[kPathHigh + 1] = {};
  DWORD Flags = 0;
  qk::ULONGLONG CacheTimeMs = 0;
  qk_comp::TACL* ACL = nullptr;  // owned when feOwnAccess, else borrowed
  DWORD ACLCount = 0;
  INT PathPosition = -1;
  INT CacheTimePosition = -1;
};

struct TFolderItem {
  char Path[kPathHigh + 1] = {};  // as written
  qk_comp::TACL* ACL = nullptr;   // null: none of its own
  DWORD ACLCount = 0;
  INT Position = -1;
};

// --- Statistics ---------------------------------------------------------------------------
enum TCounter : DWORD { scURLs = 0, scPictures, scScripts, scSentBytes, scReceivedBytes, kCounterCount };
struct TStatistics {
  std::atomic<DWORD> Counter[kCounterCount] = {};  // this second so far
  DWORD LastSecond[kCounterCount] = {};            // the last whole second
  double Total[kCounterCount] = {};                // running totals
};

// --- The current request (set while a GUI request runs) ----------------------------------
// What the procedures of the instrument see of the document being
// produced; the content source fills it from its document and the request.
struct TCurrentRequest {
  CDocument* Document = nullptr;
  vlist::CList* RequestFields = nullptr;  // httplink::CRequestFieldListElem of the request
  vlist::CList* HeaderLines = nullptr;    // httplink::CResponseFieldListElem of the document
  DWORD* Status = nullptr;                // the document's status
  DWORD* DocumentFlags = nullptr;         // kDocRedirected is set by RedirectToFile
  w32::SYSTEMTIME* Time = nullptr;        // the document's Last-Modified
  DWORD ClientAddress = 0;                // host byte order
  DWORD UserLevel = kNoUserLevel;
  const char* UserName = nullptr;
};

// The longest procedure signature the instrument hands out (highest index).
inline constexpr DWORD kSignatureHigh = 63;

// Decodes form data (and URL-encoded text): "+" becomes a blank, "%" and two
// hexadecimal digits become that byte; a "%" too close to the end ends the
// text. Any thread.
void DecodeFormData(const char* data, DWORD length, std::string& out);

// The instrument's procedures (index of the procedure table).
inline constexpr DWORD kLastProcedure = 36;
inline constexpr DWORD kLastListedProcedure = 31;

class CHttpd : public qk_vinst::CInstrument {
 public:
  CHttpd();
  ~CHttpd() override;

  // --- Instrument operations, in slot order ---------------------------------------------
  qk::BOOL ReceiveMsg(qk::UINT msg, qk::WPARAM wParam, qk::LPARAM lParam, qk::LRESULT& result) override;
  void Done() override;
  void Prepare(DWORD reasons) override;
  void Action(DWORD reasons) override;
  void RemapRPC() override;
  bool Initialize(DWORD& state, DWORD errHigh, char* errBuf) override;
  void Finalize(bool failure) override;
  void DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* enumerator) override;
  void DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* enumerator) override;
  bool ReadSelf(DWORD high, char* err) override;
  DWORD GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh, char* declared) override;
  bool Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh,
              char* errText) override;

  // --- Settings (section.cpp) -------------------------------------------------------------
  char RootDir[kPathHigh + 1] = {};    // absolute with a trailing "\" once located
  char IndexFile[kPathHigh + 1] = {};
  DWORD Connections = kDefaultConnections;
  DWORD Port = kDefaultPort;
  DWORD Address = kAnyAddress;  // network byte order
  double CacheTime = kDefaultCacheTime;
  // hf... bits. While the server runs, connection threads and the GUI
  // thread change bits of it at once: every change then is atomic
  // (std::atomic_ref).
  DWORD Flags = kResetFlags;
  // Source positions of the simple keys (-1: not given).
  INT RootDirPosition = -1, IndexFilePosition = -1, ConnectionsPosition = -1, PortPosition = -1,
      AddressPosition = -1, CacheTimePosition = -1;
  // Constants the simple values came from (qk_vinst::kLiteralConst: literals).
  DWORD RootDirConst = qk_vinst::kLiteralConst, IndexFileConst = qk_vinst::kLiteralConst,
        ConnectionsConst = qk_vinst::kLiteralConst, PortConst = qk_vinst::kLiteralConst,
        CacheTimeConst = qk_vinst::kLiteralConst;
  char AddressText[16] = {};  // as written

  std::deque<TExpressionItem> Expressions;
  std::deque<TCallItem> Calls;
  std::deque<TPageItem> Pages;
  std::deque<TInstrumentItem> Instruments;
  std::deque<TReceiversItem> Receivers;
  std::deque<TFormItem> Forms;
  std::deque<TFormReceiversItem> FormReceivers;
  std::deque<TFormCallItem> FormCalls;
  std::deque<TFolderItem> Folders;
  std::deque<TFileEntry> Files;

  // Method ids of the events (qk_vinst::kNoEventProcedure: not defined).
  INT OnFormDataId = qk_vinst::kNoEventProcedure;
  INT OnPostFileId = qk_vinst::kNoEventProcedure;

  // Every setting to its default, every list and access list freed, the
  // server stopped and freed, the document cache emptied, Flags reset.
  void ResetSettings();
  // The access list a path gets when it has none of its own: the folder
  // item with a list whose path is the longest proper prefix of it, else
  // the instrument's own (byte comparison, case-sensitive; folder paths are
  // normalised like the documents' when compiled for running).
  void InheritedACL(const char* path, qk_comp::TACL*& acl, DWORD& count) const;
  // Normalises a URL path in place: "/" becomes "\" and "%" with two
  // hexadecimal digits becomes that byte.
  static void NormalizePath(DWORD high, char* path);
  // Any thread. The one form of a URL path (code page 1250) under which a
  // document is cached, its access list found and its file opened: the
  // path normalised as above, both separators one, empty and "."
  // components left out, ".." resolved, each component that exists below
  // the root directory spelled as on disk; "\" then the components joined
  // by "\" (cut to kPathHigh). False for a path that would leave the root
  // (a ".." above it, a drive, a zero byte).
  bool CanonicalPath(const std::string& path, std::string& canonical) const;
  // When compiled for running, once the root directory is located: the
  // paths of pages, instruments, files and folders items in that form.
  void CanonicalizeListPaths();
  // GUI thread, before the server starts: ResolvedRoot from RootDir. The
  // connection threads only read it.
  void ResolveRoot();
  std::string ResolvedRoot;  // the root folder's native form, links resolved
  // A new document of the path gets the instruments or pages item that
  // has its path (under the cache lock).
  void LinkDocument(CDocument* doc) const;

  // --- Server, threads and locks (lifecycle.cpp) ----------------------------------------------
  CHttpdServer* PServer = nullptr;
  CHttpdWindow* PWindow = nullptr;  // the hidden window of the messages above
  w32::HANDLE SweeperThread = nullptr;
  w32::HANDLE SweeperStop = nullptr;  // manual reset
  w32::HANDLE DoneEvent = nullptr;    // auto-reset: a GUI request is complete
  // Manual reset: set while the instrument stops (Finalize), so that no
  // connection thread waits for work the stopping GUI thread never does.
  w32::HANDLE StopEvent = nullptr;
  w32::CRITICAL_SECTION RequestLock{};
  w32::CRITICAL_SECTION CacheLock{};
  w32::CRITICAL_SECTION StatisticsLock{};
  TStatistics Statistics;
  TCurrentRequest Current;  // Document null outside a request
  std::string URLData;      // the current request's decoded query data
  bool HasURLData = false;

  // Any thread. Steps of a request to the GUI thread: under the request
  // lock, makes request the current one, decodes the posted query data into
  // URLData, runs the content source's processing of pending form data
  // (processPending, with context; null: none), posts message (one of
  // kMsgEvaluatePage, kMsgRenderPicture, kMsgPageProcedure) and waits for
  // the done event; then clears the current request and the URL data.
  // False when the instrument stops first (the work is not done).
  bool RequestGUI(DWORD message, const TCurrentRequest& request, const char* query, DWORD queryLength,
                  void (*processPending)(void* context), void* context);
  // GUI thread: the end of a GUI request (the waiting thread goes on).
  void SignalDone();
  // Any thread, with the request lock held: waits for the done event of a
  // message posted to the GUI thread; false when the instrument stops
  // first.
  bool WaitForGUI();
  bool Stopping() const { return StopEvent != nullptr && w32::WaitForSingleObject(StopEvent, 0) == w32::WAIT_OBJECT_0; }
  // Any thread: adds to a byte counter under the statistics lock, or one
  // to a counter atomically.
  void AddBytes(TCounter counter, qk::ULONGLONG bytes);
  void Count(TCounter counter) { Statistics.Counter[counter].fetch_add(1, std::memory_order_relaxed); }
  // GUI thread (timer 3141): the last second's values and the totals.
  void UpdateStatistics();
  // The server's current number of connections (0 when none runs).
  DWORD CurrentConnections();
  // The sweeper thread's loop (until SweeperStop is set).
  static DWORD SweeperMain(void* instrument);
  // Posted to the instrument's window; false when there is none (or the
  // post failed).
  bool PostToWindow(DWORD message, qk::LPARAM lParam);

  // --- Output of procedure pages and replacement procedures ---------------------------------
  BYTE* Output = nullptr;  // rtbase::StorageAllocate'd
  DWORD OutputCapacity = 0;
  DWORD OutputLength = 0;
  bool Generating = false;  // the output procedures write only while set
  inline static constexpr DWORD kOutputGrain = 16384;
  // Appends bytes while Generating (growing the block to a multiple of
  // kOutputGrain); nothing otherwise.
  void AppendOutput(const void* bytes, DWORD count);
  // Empties the output (the block is kept).
  void ClearOutput() { OutputLength = 0; }
  // Hands the block to the caller (its length in length); the instrument
  // forgets it. The caller releases it with rtbase::StorageRelease.
  BYTE* TakeOutput(DWORD& length);

  // --- Calls of the lists (calls.cpp) -----------------------------------------------------------
  // A call of a calls, pages or form_calls item is an expression tree whose
  // root is the call (qk_expr::etCall). Bound after compilation (RemapRPC,
  // when compiled for running): its parameters re-encoded by their kinds
  // and its procedure looked up by name, procedures without a result
  // included; false with the message.
  bool BindCall(qk_expr::TExprTreeRecord* call, DWORD errHigh, char* err);
  // GUI thread: evaluates the bound call's parameters and calls its
  // procedure with this instrument as the caller; false with the message
  // (also for a call that was never bound). The one way to run these calls:
  // EvaluateExpression refuses a call of a procedure without a result (its
  // tree has no value class).
  bool RunCall(qk_expr::TExprTreeRecord* call, DWORD errHigh, char* err);

  // --- Description (description.cpp) ---------------------------------------------------------
  // The list and item the enumerator is describing (DescribeProperties
  // hands them from a block's rule to the block's own part).
  DWORD DescribedList = 0;
  const void* DescribedItem = nullptr;

  // --- Procedures (procedures.cpp) ------------------------------------------------------------
  // Sets a header line of the current document: ignored when 2 characters
  // or shorter or without ":"; replaces the line of the same name (up to
  // its ":", ignoring case), else appends; a Last-Modified line also sets
  // the document's time.
  void SetHeaderLine(DWORD high, const char* line);

  // Content source and document cache
  // (the members below are the content side's: vi_websrv/content.h and the
  // files beside it define them).
  // The connection's content source (CHttpdServer::CreateDataSource hands
  // it on), allocated with rtbase::StorageAllocate.
  httplink::CDataSource* CreateDataSource();
  // Registers the files entries in the document cache (end of the section,
  // when compiled for running).
  void RegisterFileEntries();
  // Empties the document cache (ResetSettings).
  void EmptyDocumentCache();
  // ExpireFileCache: marks the document of a URL path (normalised) expired.
  void ExpireDocument(DWORD high, const char* path);
  // One walk of the sweeper over the cache (stop: the sweeper's stop event,
  // waited on between documents); false when stopped.
  bool SweepCache(w32::HANDLE stop);
  // GUI thread, before every request and on kMsgFormResults.
  void ApplyFormResults();
  // GUI thread: the picture of the current document's instrument (kMsgRenderPicture),
  // the current document's page procedure (kMsgPageProcedure); each signals the done event.
  void RenderPicture();
  void RunPageProcedure();
  // GUI thread: an event with its value array (kMsgPostFileEvent, kMsgFormDataEvent); signals the done event.
  void RunFormEvent(INT eventId, qk_def::TValue* values);
  // Prepare and Action of a page evaluation (the instrument's overrides call them).
  void PreparePage(DWORD reasons);
  void ActionPage(DWORD reasons);
  // PutBMPasPNG: a packed bitmap's PNG appended to the output; false when it cannot be read.
  bool AppendBitmapAsPNG(const BYTE* bitmap, DWORD length);
  // The documents by path (vi_websrv/document.h): made on first use and
  // freed by EmptyDocumentCache; reached under CacheLock.
  CDocumentCache* Documents = nullptr;
  CDocumentCache& DocumentCache();
  // Guards the pending form results (the forms items' values, the marks of
  // form_receivers and form_calls) between the connection threads that set
  // them and the GUI thread that applies them; held only briefly.
  std::mutex FormResultsLock;
  // The sweeper's pause before each document, in milliseconds.
  inline static constexpr DWORD kSweepPauseMs = 100;
  // GUI thread: a call of a calls, pages or form_calls item run through
  // RunCall; a failure goes to the run-time errors with the instrument's
  // name and the text (up to kRunErrorHigh characters).
  void RunReported(qk_expr::TExprTreeRecord* call);
  inline static constexpr DWORD kRunErrorHigh = 255;
};

// Makes an instance (the class table's maker).
qk_vinst::CInstrument* MakeHttpd();

}  // namespace vi_websrv
