// The file instrument (vi_file/file.h): its procedure table, the paths of
// the opens, the binary reads and writes, the whole-file text procedures
// and the compatibility forms that answer through their last argument.
#include "vi_file/file.h"

#include <cstring>
#include <vector>

#include "qk_comp/compiler.h"
#include "qk_expr/convert.h"
#include "qk_expr/signature.h"
#include "qk_vinst/description.h"
#include "qk_vinst/methods.h"
#include "rtbase/redir.h"
#include "rtbase/str.h"
#include "rtbase/storage.h"
#include "rtbase/textfile.h"
#include "utilkit/dstring.h"
#include "vi_file/module.h"
#include "vi_frame/reading.h"
#include "w32/errors.h"

namespace vi_file {

// Runs file operations for interpreted code, one open file at a time. GetIdOfName turns a name and
// signature into an index of this table, Invoke checks the index and the arguments, and
// RunProcedure does the work in one switch. The calls share the handle, the share mode and the
// last error code: an open replaces the handle, reads and writes use it, and TakeError stores the
// code right after an operation. Compatibility forms are mapped to the procedure they run and send
// its answer to an argument. The entries must stay in the order of the procedure ids, which index
// them directly.
const TFileProcedure FileProcedures[kFileProcedures] = {
    {"Open#s#l", "Path"},
    {"OpenRead#s#l", "Path"},
    {"Create#s#l", "Path"},
    {"Append#s#l", "Path"},
    {"Close#", ""},
    {"Size##C", ""},
    {"GetPos##n", ""},
    {"Seek#n", "Position"},
    {"Truncate#", ""},
    {"RdBool##l", ""},
    {"RdShtCard##b", ""},
    {"RdCard##c", ""},
    {"RdLngCard##C", ""},
    {"RdShtInt##j", ""},
    {"RdInt##i", ""},
    {"RdLngInt##I", ""},
    {"RdShtReal##r", ""},
    {"RdReal##R", ""},
    {"RdStr##s", ""},
    {"RdFile#&s#l", "Value"},
    {"WrBool#l", "Value"},
    {"WrShtCard#n", "Value"},
    {"WrCard#n", "Value"},
    {"WrLngCard#n", "Value"},
    {"WrShtInt#n", "Value"},
    {"WrInt#n", "Value"},
    {"WrLngInt#n", "Value"},
    {"WrShtReal#n", "Value"},
    {"WrReal#n", "Value"},
    {"WrStr#s", "Value"},
    {"WrFile#s#l", "Value"},
    {"WrLn#", ""},
    {"WrCharRep#sn", "Char Count"},
    {"WrStrAdj#sn", "S Length"},
    {"EOF##l", ""},
    {"IOresult##C", ""},
    {"SetShareMode#ll", "Read Write"},
    {"Open#sl", "Path &Result"},
    {"OpenRead#sl", "Path &Result"},
    {"Create#sl", "Path &Result"},
    {"Append#sl", "Path &Result"},
    {"Size#n", "&FileSize"},
    {"GetPos#n", "&Position"},
    {"RdBool#l", "&Value"},
    {"RdShtCard#n", "&Value"},
    {"RdCard#n", "&Value"},
    {"RdLngCard#n", "&Value"},
    {"RdShtInt#n", "&Value"},
    {"RdInt#n", "&Value"},
    {"RdLngInt#n", "&Value"},
    {"RdShtReal#n", "&Value"},
    {"RdReal#n", "&Value"},
    {"RdStr#s", "&Value"},
    {"RdSizeStr#s", "&Value"},
    {"WrSizeStr#s", "&Value"},
    {"EOF#l", "&Result"},
    {"IOresult#n", "&Result"},
};

namespace {

using qk_def::TValue;

// The value type each described procedure answers (vtEmpty: none).
constexpr DWORD kResultTypes[kDescribedProcedures] = {
    qk_def::vtBoolean, qk_def::vtBoolean, qk_def::vtBoolean, qk_def::vtBoolean,  // opens
    qk_def::vtEmpty,                                                             // Close
    qk_def::vtCard32,  qk_def::vtCard32,                                         // Size, GetPos
    qk_def::vtEmpty,   qk_def::vtEmpty,                                          // Seek, Truncate
    qk_def::vtBoolean, qk_def::vtCard8,   qk_def::vtCard16,  qk_def::vtCard32,  qk_def::vtInt8,
    qk_def::vtInt16,   qk_def::vtInt32,   qk_def::vtReal,    qk_def::vtLongReal,  // reads
    qk_def::vtString,                                                            // RdStr
    qk_def::vtBoolean,                                                           // RdFile
    qk_def::vtEmpty,   qk_def::vtEmpty,   qk_def::vtEmpty,   qk_def::vtEmpty,   qk_def::vtEmpty,
    qk_def::vtEmpty,   qk_def::vtEmpty,   qk_def::vtEmpty,   qk_def::vtEmpty,   qk_def::vtEmpty,  // writes
    qk_def::vtBoolean,                                                           // WrFile
    qk_def::vtEmpty,   qk_def::vtEmpty,   qk_def::vtEmpty,                       // WrLn, WrCharRep, WrStrAdj
    qk_def::vtBoolean, qk_def::vtCard32,  qk_def::vtEmpty,                       // EOF, IOresult, SetShareMode
};

// A compatibility form: the procedure it runs and the argument it answers
// through.
struct TCompatForm {
  // RdSizeStr and WrSizeStr have no described counterpart, so their entries name themselves and As
  // is then not below kDescribedProcedures.
  DWORD As;
  // The opens use 1 because argument 0 is the path. For WrSizeStr the index has no effect, since
  // that procedure leaves its answer empty.
  DWORD ResultArgument;
};
// Indexed by id - kDescribedProcedures, so the order must follow the enum: prSizeCompat is 41, 41
// - 37 = 4, and entry 4 runs prSize and answers through argument 0.
constexpr TCompatForm kCompatForms[kFileProcedures - kDescribedProcedures] = {
    {prOpen, 1},      {prOpenRead, 1},  {prCreate, 1},    {prAppend, 1},    {prSize, 0},
    {prGetPos, 0},    {prRdBool, 0},    {prRdShtCard, 0}, {prRdCard, 0},    {prRdLngCard, 0},
    {prRdShtInt, 0},  {prRdInt, 0},     {prRdLngInt, 0},  {prRdShtReal, 0}, {prRdReal, 0},
    {prRdStr, 0},     {prRdSizeStr, 0}, {prWrSizeStr, 0}, {prEOF, 0},       {prIOresult, 0},
};

// The bytes of each binary read and write, by the value type.
DWORD BinarySize(DWORD type) {
  switch (type) {
    case qk_def::vtBoolean:
    case qk_def::vtCard8:
    case qk_def::vtInt8:
      return 1;
    case qk_def::vtCard16:
    case qk_def::vtInt16:
      return 2;
    case qk_def::vtCard32:
    case qk_def::vtInt32:
    case qk_def::vtReal:
      return 4;
    default:
      // Reached for vtLongReal, the one remaining type the callers pass. Their buffers hold 8
      // bytes, so a wider type would need larger ones.
      return 8;
  }
}

// The value type a binary write converts its argument into.
DWORD WriteType(DWORD procedure) {
  constexpr DWORD kTypes[] = {qk_def::vtBoolean, qk_def::vtCard8, qk_def::vtCard16, qk_def::vtCard32,
                              qk_def::vtInt8,    qk_def::vtInt16, qk_def::vtInt32,  qk_def::vtReal,
                              qk_def::vtLongReal};
  // Valid only from prWrBool to prWrReal, whose ids are consecutive: prWrShtInt lies 4 after
  // prWrBool and gives vtInt8.
  return kTypes[procedure - prWrBool];
}

// A name that holds a drive, a folder separator of either kind is used as
// written.
bool NameHasFolder(const char* name) { return std::strpbrk(name, ":\\/") != nullptr; }

// The empty answer of a type (0, false or ""): the value a call's result
// has before anything is answered.
void EmptyAnswer(DWORD type, TValue& answer) {
  // For vtEmpty neither branch runs and the answer stays empty, which RunProcedure later takes as
  // nothing to hand back.
  if (type == qk_def::vtString)
    qk_def::SetValueString(&answer, 0, "");
  else if (type != qk_def::vtEmpty)
    qk_expr::SetValueType(&answer, type, 0, nullptr);
}

}  // namespace

CFile::CFile() {
  InstrumentOptions |= kFileInstrumentOptions;
  SystemEvents = kFileSystemEvents;
  SystemMethods = kFileSystemMethods;
  // Handle already holds INVALID_FILE from its initialiser, so the close inside Reset does nothing
  // here.
  Reset();
}

// Covers an object deleted without Done. After Done the handle is already INVALID_FILE and nothing
// is closed twice.
CFile::~CFile() { CloseFile(); }

// Can be called repeatedly, because the handle is invalidated after the close. It leaves IOResult
// alone, so an implicit close does not change the code the application reads; the Close procedure
// records its own.
void CFile::CloseFile() {
  if (!IsOpen()) return;
  rtbase::FileClose(Handle);
  Handle = rtbase::INVALID_FILE;
}

void CFile::Reset() {
  CloseFile();
  ShareMode = kShareRead;
  IOResult = 0;
}

void CFile::Done() {
  CloseFile();
  CInstrument::Done();
}

// Has to follow the file operation directly, before another one replaces the last error. A success
// stores 0, so IOResult describes the latest operation and does not accumulate failures.
void CFile::TakeError() { IOResult = rtbase::FileLastError(); }

bool CFile::ReadSelf(DWORD high, char* err) {
  if (!CInstrument::ReadSelf(high, err)) return false;
  // Reading the section again closes a file still open and restores the default share mode, but
  // only once the base has read its part successfully.
  Reset();
  for (;;) {
    char word[vi_frame::kWordHigh + 1] = "";
    switch (vi_frame::ReadNextWord(*this, high, err, word)) {
      case vi_frame::TNextWord::End:
        return true;
      case vi_frame::TNextWord::Failed:
        return false;
      case vi_frame::TNextWord::Word:
        break;
    }
    DWORD id = 0;
    // The instrument has no keywords of its own, so a word must be one the base knows: rem is
    // accepted, while path is refused with the unknown identifier message.
    if (!IsSystemKeyword(vi_frame::kWordHigh, word, id)) return vi_frame::RefuseUnknownIdentifier(high, err);
    if (!ReadSystemKeyword(high, err, id)) return false;
  }
}

DWORD CFile::GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh, char* declared) {
  const DWORD id = CInstrument::GetIdOfName(nameHigh, signature, strict, sigHigh, declared);
  // The base's names win; the table is searched only when the base has no match and a signature
  // was given. Names such as Open occur twice in the table, so the signature is needed to tell
  // "Open#s#l" from "Open#sl".
  if (id != qk_vinst::kNoMethod || signature == nullptr) return id;
  return vi_frame::FindProcedure(FileProcedures, kFileProcedures, nameHigh, signature, sigHigh, declared);
}

void CFile::DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* e) {
  CInstrument::DescribeProcedures(flags, e);
  if (e == nullptr || !(flags & qk_vinst::dpMethods)) return;
  // Stops before the compatibility forms: GetIdOfName still finds them, but they are not listed to
  // the enumerator.
  for (DWORD i = 0; i < kDescribedProcedures; ++i) {
    const TFileProcedure& p = FileProcedures[i];
    e->Signature(true, qk_desc::pekMethod, vi_frame::TextHigh(p.Signature), p.Signature,
                 vi_frame::TextHigh(p.Names), p.Names);
  }
}

bool CFile::Invoke(DWORD methodId, TValue* arguments, TValue& result, DWORD errHigh, char* errText) {
  if (methodId >= qk_vinst::kProcedureMethodBase)
    return CInstrument::Invoke(methodId, arguments, result, errHigh, errText);
  // The low 16 bits are the table index. The check below keeps it inside FileProcedures, which
  // RunProcedure relies on without checking again.
  const DWORD id = methodId & 0xFFFF;
  if (id >= kFileProcedures) return false;
  // Each signature in the table holds a '#', so the search cannot return null. What follows it
  // tells whether there are parameters: 's' in "Open#s#l", '#' in "Size##C", the end of the text
  // in "Close#".
  const char* parameters = std::strchr(FileProcedures[id].Signature, '#') + 1;
  const bool takesArguments = *parameters != '#' && *parameters != '\0';
  if (takesArguments && arguments == nullptr) return false;
  RunProcedure(id, arguments, result);
  // True means only that the procedure was known and run; a failed file operation still ends here
  // and shows in IOResult.
  return true;
}

bool CFile::OpenFile(DWORD procedure, const TValue& nameValue) {
  char name[kPathHigh + 1] = "";
  qk_expr::ValueToStringEx(nameValue, kPathHigh, name, this);
  // The previous file is closed before the new path is even resolved, so a failed open leaves the
  // instrument with no file.
  CloseFile();
  char path[kPathHigh + 1] = "";
  const DWORD length = rtbase::StrLength(kPathHigh, name);
  if (NameHasFolder(name) || PRed == nullptr) {
    rtbase::StrAssign(kPathHigh, path, kPathHigh, name);
  } else if (procedure == prOpen || procedure == prOpenRead) {
    // The empty path marks a name that was not found. The open below then fails, and the mark
    // selects the error code at the end.
    if (!PRed->GetFullPath(length, name, kPathHigh, path)) path[0] = '\0';
  } else if (procedure == prCreate) {
    // A new file need not exist yet, so Resolve is asked for a place; if it gives none, the name
    // is used as written.
    if (!PRed->Resolve(length, name, kPathHigh, path)) rtbase::StrAssign(kPathHigh, path, kPathHigh, name);
  } else if (!PRed->GetFullPath(length, name, kPathHigh, path) && !PRed->Resolve(length, name, kPathHigh, path)) {
    rtbase::StrAssign(kPathHigh, path, kPathHigh, name);
  }
  const DWORD n = rtbase::StrLength(kPathHigh, path);
  // ShareMode is applied only here, so changing it does not affect a file that is already open.
  switch (procedure) {
    case prOpen:
      Handle = rtbase::FileOpen(n, path, ShareMode);
      break;
    case prOpenRead:
      Handle = rtbase::FileOpenRead(n, path, ShareMode);
      break;
    case prCreate:
      Handle = rtbase::FileCreate(n, path, ShareMode);
      break;
    default:
      Handle = rtbase::FileAppend(n, path, ShareMode);
      break;
  }
  // Taken before the check below, which may replace the code with the one for a missing file.
  TakeError();
  // A name the redirection does not find is a file that is not there.
  if (!IsOpen() && path[0] == '\0') IOResult = w32::ERROR_FILE_NOT_FOUND;
  return IsOpen();
}

void CFile::ReadBytes(void* data, DWORD count) {
  // Clearing first gives a short read a defined value: a 4-byte read with only 34 12 left yields
  // 34 12 00 00. The read takes the highest index, count - 1, so count must be at least 1 or it
  // would wrap.
  std::memset(data, 0, count);
  (void)rtbase::FileRead(Handle, count - 1, data, count);
  TakeError();
}

// As in ReadBytes, count must be at least 1. The number of bytes written is dropped; a failure is
// seen only through IOResult.
void CFile::WriteBytes(const void* data, DWORD count) {
  (void)rtbase::FileWrite(Handle, count - 1, data, count);
  TakeError();
}

bool CFile::ReadWholeFile(TValue& text) {
  const DWORD size = rtbase::FileSize(Handle);
  // The size alone cannot show a failure, so its error is fetched before the seek can replace it.
  DWORD error = rtbase::FileLastError();
  if (error == 0) {
    (void)rtbase::FileSeek(Handle, 0);
    error = rtbase::FileLastError();
  }
  IOResult = error;
  if (error != 0) return false;
  if (size > kMaxFileText) {
    // More than one dynamic string holds: refused before anything is
    // allocated.
    IOResult = w32::ERROR_NOT_ENOUGH_MEMORY;
    return false;
  }
  // Stays null for an empty file, which skips the read; the result is then true, as IOResult and
  // both sizes are 0.
  vdstr::TDStringA* content = nullptr;
  DWORD read = 0;
  if (size != 0) {
    utilkit::DStrCreate(content, size);
    read = rtbase::FileRead(Handle, size - 1, content->Chars(), size);
    TakeError();
    // After a short read the text keeps just the bytes that arrived, and the comparison at the end
    // makes the result false.
    content->length = read;
  }
  qk_expr::AssignValueDStringEx(&text, content, this);
  if (content != nullptr) rtbase::StorageFree(content);
  return IOResult == 0 && read == size;
}

bool CFile::WriteWholeFile(const TValue& text) {
  (void)rtbase::FileSeek(Handle, 0);
  TakeError();
  if (IOResult != 0) return false;
  vdstr::TDStringA* content = nullptr;
  qk_expr::ValueToDStringEx(text, content, this);
  const char* chars = nullptr;
  DWORD length = 0;
  utilkit::DStrGet(content, chars, length);
  bool ok = false;
  if (length != 0) {
    (void)rtbase::FileWrite(Handle, length - 1, chars, length);
    TakeError();
    // Truncating after the write drops the rest of a longer old content: "whole" written over 31
    // bytes leaves 5. It is skipped when the write failed.
    if (IOResult == 0) {
      (void)rtbase::FileTruncate(Handle);
      TakeError();
      ok = IOResult == 0;
    }
  }
  if (content != nullptr) rtbase::StorageFree(content);
  return ok;
}

void CFile::RunProcedure(DWORD id, TValue* arguments, TValue& result) {
  // A compatibility form runs its procedure and answers through an argument.
  DWORD procedure = id;
  TValue* answerTo = &result;
  if (id >= kDescribedProcedures) {
    const TCompatForm& form = kCompatForms[id - kDescribedProcedures];
    procedure = form.As;
    // From here on the switch and the result type see only the procedure, so both forms share one
    // implementation; id is still needed where they differ.
    answerTo = &arguments[form.ResultArgument];
  }
  // Built apart from the target and handed over at the end, where an answer still empty means that
  // nothing is assigned.
  TValue answer{};
  const DWORD type = procedure < kDescribedProcedures ? kResultTypes[procedure]
                     : procedure == prRdSizeStr       ? DWORD(qk_def::vtString)
                                                      : DWORD(qk_def::vtEmpty);
  const bool worksWithoutFile = procedure <= prAppend || procedure == prEOF || procedure == prIOresult ||
                                procedure == prSetShareMode;
  if (!worksWithoutFile && !IsOpen()) {
    // Without a file nothing is done: a by-reference argument that takes
    // the answer keeps its value, a call's result stays the type's empty
    // value; only the whole-file operations answer false.
    if (procedure == prRdFile || procedure == prWrFile)
      qk_def::SetValueBoolean(&answer, false);
    else if (answerTo == &result)
      EmptyAnswer(type, answer);
  } else {
    switch (procedure) {
      case prOpen:
      case prOpenRead:
      case prCreate:
      case prAppend:
        qk_def::SetValueBoolean(&answer, OpenFile(procedure, arguments[0]));
        break;
      case prClose:
        (void)rtbase::FileClose(Handle);
        TakeError();
        Handle = rtbase::INVALID_FILE;
        break;
      case prSize:
        qk_def::SetValueCard32(&answer, rtbase::FileSize(Handle));
        TakeError();
        break;
      case prGetPos:
        qk_def::SetValueCard32(&answer, rtbase::FileGetPos(Handle));
        TakeError();
        break;
      case prSeek:
        (void)rtbase::FileSeek(Handle, qk_expr::ValueToCard32Ex(arguments[0], this));
        TakeError();
        break;
      case prTruncate:
        (void)rtbase::FileTruncate(Handle);
        TakeError();
        break;
      case prRdBool: {
        // Any nonzero byte counts as true, so a stored 2 reads as true.
        unsigned char byte = 0;
        ReadBytes(&byte, 1);
        qk_def::SetValueBoolean(&answer, byte != 0);
        break;
      }
      case prRdShtCard:
      case prRdCard:
      case prRdLngCard:
      case prRdShtInt:
      case prRdInt:
      case prRdLngInt:
      case prRdShtReal:
      case prRdReal: {
        // Eight bytes hold the widest type. The value is taken from the raw bytes, so 34 12 read
        // as a card16 is 0x1234 on a little-endian machine.
        unsigned char bytes[8] = {};
        ReadBytes(bytes, BinarySize(type));
        qk_expr::SetValueType(&answer, type, type, bytes);
        break;
      }
      case prRdStr: {
        // One byte more than the highest index passed below can reach, so even a line of 32767
        // characters keeps its closing zero.
        std::vector<char> line(kLineChars + 1, '\0');
        rtbase::RdStr(Handle, kLineChars - 1, line.data());
        TakeError();
        qk_def::SetValueString(&answer, kLineChars, line.data());
        break;
      }
      case prRdFile:
        // The text goes into argument 0, while the boolean is the call's result.
        qk_def::SetValueBoolean(&answer, ReadWholeFile(arguments[0]));
        break;
      case prWrBool:
      case prWrShtCard:
      case prWrCard:
      case prWrLngCard:
      case prWrShtInt:
      case prWrInt:
      case prWrLngInt:
      case prWrShtReal:
      case prWrReal: {
        // The procedure, not the argument's own type, sets the bytes written: WrLngInt of -2
        // writes FE FF FF FF.
        const DWORD to = WriteType(procedure);
        unsigned char bytes[8] = {};
        if (to == qk_def::vtBoolean)
          bytes[0] = qk_expr::ValueToBooleanEx(arguments[0], this) ? 1 : 0;
        else
          qk_expr::ValueToTypeEx(arguments[0], to, bytes, this);
        WriteBytes(bytes, BinarySize(to));
        break;
      }
      case prWrStr: {
        std::vector<char> text(kLineChars + 1, '\0');
        qk_expr::ValueToStringEx(arguments[0], kLineChars - 1, text.data(), this);
        (void)rtbase::WrStr(Handle, kLineChars - 1, text.data());
        TakeError();
        break;
      }
      case prWrFile:
        qk_def::SetValueBoolean(&answer, WriteWholeFile(arguments[0]));
        break;
      case prWrLn:
        (void)rtbase::WrLn(Handle);
        TakeError();
        break;
      case prWrCharRep: {
        char text[kSizeStrChars + 1] = "";
        qk_expr::ValueToStringEx(arguments[0], kSizeStrChars, text, this);
        // Only the first character is used; an empty text passes character 0.
        rtbase::WrCharRep(Handle, text[0], qk_expr::ValueToCard16Ex(arguments[1], this));
        TakeError();
        break;
      }
      case prWrStrAdj: {
        char text[kSizeStrChars + 1] = "";
        qk_expr::ValueToStringEx(arguments[0], kSizeStrChars, text, this);
        rtbase::WrStrAdj(Handle, kSizeStrChars, text, qk_expr::ValueToInt16Ex(arguments[1], this));
        TakeError();
        break;
      }
      case prEOF:
        // Without a file there is nothing left to read.
        if (IsOpen()) {
          qk_def::SetValueBoolean(&answer, rtbase::FileAtEnd(Handle));
          TakeError();
        } else {
          qk_def::SetValueBoolean(&answer, true);
        }
        break;
      case prIOresult:
        // Tests id because procedure is prIOresult for both forms: 0x12345 gives 0x2345 through
        // the argument and stays whole as a result. No TakeError here, so asking does not change
        // the code.
        qk_def::SetValueCard32(&answer, id == prIOresultCompat ? IOResult & 0xFFFF : IOResult);
        break;
      case prSetShareMode: {
        const bool read = qk_expr::ValueToBooleanEx(arguments[0], this);
        const bool write = qk_expr::ValueToBooleanEx(arguments[1], this);
        ShareMode = write ? kShareWrite : read ? kShareRead : kShareNone;
        break;
      }
      case prRdSizeStr: {
        unsigned char n = 0;
        ReadBytes(&n, 1);
        char text[kSizeStrChars + 2] = {};
        // Skipped for length 0, where count - 1 would wrap. The bytes 03 61 62 63 give "abc"; for
        // 00 the string stays null.
        if (n != 0) ReadBytes(text, n);
        vdstr::TDStringA* s = nullptr;
        if (n != 0) utilkit::DStrAssignChars(s, text, n);
        qk_def::SetValueDString(&answer, s);
        if (s != nullptr) rtbase::StorageFree(s);
        break;
      }
      case prWrSizeStr: {
        char text[kSizeStrChars + 2] = {};
        qk_expr::ValueToStringEx(arguments[0], kSizeStrChars, text + 1, this);
        text[0] = char(rtbase::StrLength(kSizeStrChars, text + 1));
        // The length byte goes out with the text, so "abc" writes 4 bytes. Without the unsigned
        // cast a length of 200 could turn negative where char is signed.
        WriteBytes(text, DWORD(static_cast<unsigned char>(text[0])) + 1);
        break;
      }
      default:
        break;
    }
  }
  if (answer.Type != qk_def::vtEmpty) {
    if (answerTo == &result)
      qk_def::CopyValue(&result, answer);
    else
      qk_expr::AssignValueEx(answerTo, answer, this);
  }
  qk_def::DoneValue(&answer);
}

qk_vinst::CInstrument* MakeFile() {
  // Called for each new instrument, before the constructor; after the first call it returns at
  // once.
  Init_();
  return new CFile;
}

}  // namespace vi_file
