// The file instrument, class "file" of vi_system: an application's
// procedures reach one file at a time through it (open, create, append,
// binary values of the system's numeric types in the machine's byte
// order, text lines, seek, truncate, size, position, end of file and the
// last error code, "IOresult"). It has no view and no section entries of
// its own.
//
// Names given to Open, OpenRead, Create and Append: one that holds ":",
// "\" or "/" is used as written; any other goes through the instrument's
// file-name redirection (an existing file for Open and OpenRead, a new
// file's place for Create, either for Append). A name an operator types
// into such a call reaches any file the runtime's user may write.
//
// While no file is open every procedure but the opens, EOF, IOresult and
// SetShareMode does nothing and answers 0, false or an empty text, with
// IOresult unchanged. RdFile of a file larger than a dynamic string may
// hold answers false with ERROR_NOT_ENOUGH_MEMORY in IOresult.
//
// Ownership: made by the library's MakeInstrument, ended by Done and the
// core's release; it owns its file handle (closed in Done and in the
// reset). A file stays open across a stop and start of the application.
// Threads: the GUI thread (the interpreter). Errors: file errors only
// through IOresult and the boolean results; ReadSelf answers false with
// the message; Invoke answers false for an unknown procedure number.
#pragma once

#include "qk/types.h"
#include "qk_vinst/instrument.h"
#include "rtbase/file.h"

namespace vi_file {

using qk::DWORD;

// Share modes of later opens (the platform's share flags).
inline constexpr DWORD kShareNone = 0;
inline constexpr DWORD kShareRead = rtbase::FILE_SHARE_READ_;
inline constexpr DWORD kShareWrite = rtbase::FILE_SHARE_WRITE_;

// Text limits: a path, a text line read or written, a length-prefixed text.
inline constexpr DWORD kPathHigh = 259;
inline constexpr DWORD kLineChars = 32767;
inline constexpr DWORD kSizeStrChars = 255;
// The largest file RdFile takes into one dynamic string.
inline constexpr DWORD kMaxFileText = 0x7FFFFFF7;

// The procedures, by id: 0 to 36 described to the development
// environment, 37 to 56 the compatibility forms that answer through their
// last argument.
enum : DWORD {
  prOpen = 0,
  prOpenRead,
  prCreate,
  prAppend,
  prClose,
  prSize,
  prGetPos,
  prSeek,
  prTruncate,
  prRdBool,
  prRdShtCard,
  prRdCard,
  prRdLngCard,
  prRdShtInt,
  prRdInt,
  prRdLngInt,
  prRdShtReal,
  prRdReal,
  prRdStr,
  prRdFile,
  prWrBool,
  prWrShtCard,
  prWrCard,
  prWrLngCard,
  prWrShtInt,
  prWrInt,
  prWrLngInt,
  prWrShtReal,
  prWrReal,
  prWrStr,
  prWrFile,
  prWrLn,
  prWrCharRep,
  prWrStrAdj,
  prEOF,
  prIOresult,
  prSetShareMode,
  kDescribedProcedures,
  prOpenCompat = kDescribedProcedures,
  prOpenReadCompat,
  prCreateCompat,
  prAppendCompat,
  prSizeCompat,
  prGetPosCompat,
  prRdBoolCompat,
  prRdShtCardCompat,
  prRdCardCompat,
  prRdLngCardCompat,
  prRdShtIntCompat,
  prRdIntCompat,
  prRdLngIntCompat,
  prRdShtRealCompat,
  prRdRealCompat,
  prRdStrCompat,
  prRdSizeStr,
  prWrSizeStr,
  prEOFCompat,
  prIOresultCompat,
  kFileProcedures
};

// The procedures' signatures and parameter names, by id.
struct TFileProcedure {
  const char* Signature;
  const char* Names;
};
extern const TFileProcedure FileProcedures[kFileProcedures];

// Settings of the base.
inline constexpr DWORD kFileInstrumentOptions = qk_vinst::ioInvisible | qk_vinst::ioNoTabSelect | qk_vinst::ioNoAccess;
inline constexpr DWORD kFileSystemEvents = 0;
inline constexpr DWORD kFileSystemMethods = 0;

class CFile : public qk_vinst::CInstrument {
 public:
  CFile();
  ~CFile() override;

  // --- Fields, in their order ----------------------------------------------------------
  rtbase::HFILE Handle = rtbase::INVALID_FILE;
  DWORD ShareMode = kShareRead;
  DWORD IOResult = 0;

  // --- The base's operations it overrides, in slot order --------------------------------
  void Done() override;
  void DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* enumerator) override;
  bool ReadSelf(DWORD high, char* err) override;
  DWORD GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh, char* declared) override;
  bool Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh,
              char* errText) override;

 private:
  void Reset();
  void CloseFile();
  bool IsOpen() const { return Handle != rtbase::INVALID_FILE; }
  void TakeError();
  bool OpenFile(DWORD procedure, const qk_def::TValue& name);
  void RunProcedure(DWORD id, qk_def::TValue* arguments, qk_def::TValue& result);
  // Reads count bytes into data (what the file lacks stays 0).
  void ReadBytes(void* data, DWORD count);
  void WriteBytes(const void* data, DWORD count);
  bool ReadWholeFile(qk_def::TValue& text);
  bool WriteWholeFile(const qk_def::TValue& text);
};

qk_vinst::CInstrument* MakeFile();

}  // namespace vi_file
