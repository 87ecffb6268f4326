// The table view's documents as files and as embedded images: Open and
// Save by name (the native table file or the import/export plug-in
// grid_io, chosen by extension, plug-in format or signature), backups,
// OpenDoc/SaveDoc/DocSize of the embedded form, the format queries, and
// the steps after a load (frames and sizes to the display, the layer's
// scroll origin, the selection, the style box, formula links and the
// formula list, the document stamp, the menu's marks and layer commands,
// frames shown on their layer, the page breaks, the picture).
//
// A save never destroys the file it replaces: the image goes to a
// temporary file beside the target, is flushed and read back in full, and
// only then do the backups turn and the temporary file take the target's
// name; a failure removes the temporary file alone.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "dv_grid/bfstream.h"
#include "dv_grid/fonts.h"
#include "dv_grid/locks.h"
#include "dv_grid/numbers.h"
#include "dv_grid/status.h"
#include "dv_grid/styles.h"
#include "dv_grid/tableview.h"
#include "dv_grid/texts.h"
#include "rtbase/file.h"
#include "rtbase/path.h"
#include "text_util.h"
#include "utilkit/checksum.h"
#include "utilkit/cipher.h"
#include "utilkit/sysmsg.h"
#include "views/vcore.h"
#include "views/vdlg.h"
#include "w32/file.h"
#include "w32/module.h"
#include "w32/process.h"

namespace dv_grid {

namespace {

constexpr char kNativeExt[] = "TBW";
constexpr char kPlugin[] = "grid_io.dll";
constexpr char kPluginOpen[] = "Open";
constexpr char kPluginSave[] = "Save";
constexpr std::uint8_t TableSignature[] = {'.', 'T', 'B', 'W', 0x1A};
constexpr std::uint32_t kSignatureSize = sizeof TableSignature;
// The signature and the version word: a file that stops in them is no
// table file.
constexpr std::uint32_t kHeaderSize = kSignatureSize + 4;
constexpr std::uint32_t kStepTextHigh = 80;
// The text kinds of the plug-in, and how much of such a file is looked at
// for bytes no text has.
constexpr char kCsvId[] = ".CSV", kTxtId[] = ".TXT";
// The plug-in writes an Excel workbook for a name with this extension,
// though its list of save types does not offer it.
constexpr char kXlsId[] = ".XLS";
constexpr std::uint32_t kTextProbeSize = 4096;
// A table imported through the plug-in counts as an old file.
constexpr std::uint32_t kImportVersion = 0x00000100;
constexpr std::uint32_t kFrameAnchorsVersion = 0x00030009;
constexpr std::uint32_t kSortedOrderVersion = 0x00030007;
// Plug-in results: done, done as a new nameless document, failed, and
// done with a part left out (the message says which).
constexpr std::uint32_t kPluginDone = 0;
constexpr std::uint32_t kPluginNew = 1;
constexpr std::uint32_t kPluginIncomplete = 3;
// A save's result 1: its code page question was cancelled, nothing written.
constexpr std::uint32_t kPluginCancelled = 1;
// The longest system reason a failed save gives.
constexpr qk::DWORD kReasonHigh = 255;
// The view's own chunks and framing as SaveData writes them embedded:
// header and header group, "t003", "t022", "t020", "t007", the final
// ".NIL" and the wrapper's id and end.
constexpr std::uint32_t kFraming = 9 + 4 + 4 + 8;
constexpr std::uint32_t kParamsChunk = 8 + 271, kParams2Chunk = 8 + 5, kPrintChunk = 8 + 36, kColorsChunk = 8 + 64;
// "t001" and "t021": id, end and count each; a frame's record before its
// document; an anchor.
constexpr std::uint32_t kFramesHead = 12, kFrameRecord = 84, kAnchorRecord = 36;
// Frame views on another layer carry state bit 5.
constexpr std::uint32_t kFrameOtherLayer = 1u << 5;

using TPluginCall = std::uint32_t (*)(std::uint32_t, const char*, CTableView*, std::uint32_t, char*);

std::string Bounded(std::uint32_t high, const char* text) { return dv_grid_text::Bounded(high, text); }

void SetError(std::uint32_t high, char* err, const char* text) {
  if (err) dv_grid_text::Put(text ? text : "", high, err);
}

// Why a file could not be written, in the system's words (a read-only
// folder, a full disk); a write fault where the system named nothing.
void SetWriteError(qk::DWORD why, std::uint32_t high, char* err) {
  char text[kReasonHigh + 1] = {};
  utilkit::GetSystemErrorText(why != 0 ? why : w32::ERROR_WRITE_FAULT, kReasonHigh, text);
  SetError(high, err, text);
}

// "." and the file name's extension (after its last point), upper case.
std::string DocumentId(const std::string& name) {
  char ext[kFileNameHigh + 1] = "";
  rtbase::PathGetExt(std::uint32_t(name.size()), name.c_str(), kFileNameHigh, ext);
  std::string id = ".";
  for (const char* c = ext; *c != '\0'; ++c) id += char(*c >= 'a' && *c <= 'z' ? *c - 'a' + 'A' : *c);
  return id;
}

bool HasNativeExt(const std::string& name) {
  return rtbase::PathHasExt(std::uint32_t(name.size()), name.c_str(), 2, kNativeExt);
}

bool Exists(const std::string& name) { return rtbase::FileExists(std::uint32_t(name.size()), name.c_str()); }

void Delete(const std::string& name) { rtbase::FileDelete(std::uint32_t(name.size()), name.c_str()); }

bool Rename(const std::string& from, const std::string& to) {
  return rtbase::FileRename(std::uint32_t(from.size()), from.c_str(), std::uint32_t(to.size()), to.c_str());
}

std::string WithExt(const std::string& name, const std::string& ext) {
  char path[kFileNameHigh + 1];
  dv_grid_text::Put(name, kFileNameHigh, path);
  rtbase::PathSetExt(kFileNameHigh, path, std::uint32_t(ext.size()), ext.c_str());
  return path;
}

// A name beside the target for the image being written, with the target's
// extension (an export's plug-in chooses its format by it).
std::string TemporaryName(const std::string& target) {
  char ext[kFileNameHigh + 1] = {};
  rtbase::PathGetExt(std::uint32_t(target.size()), target.c_str(), kFileNameHigh, ext);
  char base[kFileNameHigh + 1];
  dv_grid_text::Put(target, kFileNameHigh, base);
  rtbase::PathRemoveExt(kFileNameHigh, base);
  return std::string(base) + ".~" + std::to_string(w32::GetCurrentProcessId()) + (ext[0] ? "." : "") + ext;
}

// The plug-in from the run directory, freed when the binding ends.
struct TPlugin {
  w32::HMODULE module = nullptr;
  TPlugin() { module = w32::LoadLibraryA((vcore::RunPath() + kPlugin).c_str()); }
  ~TPlugin() {
    if (module) w32::FreeLibrary(module);
  }
  TPluginCall Proc(const char* name) const {
    return module ? w32::ProcAs<TPluginCall>(w32::GetProcAddress(module, name)) : nullptr;
  }
};

}  // namespace

std::string CTableView::BackupExt(std::uint32_t k) {
  if (k == 1) return "BAK";
  const std::string digits = std::string("00") + std::to_string(k);
  return std::string("B") + digits.substr(digits.size() - 2);
}

void CTableView::MakeBackups(const std::string& name) {
  if (!Common.backup) return;
  const std::uint32_t n = std::max<std::uint32_t>(Common.backupCopies, 1);
  std::string p = WithExt(name, BackupExt(n));
  if (Exists(p)) Delete(p);
  for (std::uint32_t k = n - 1; k >= 1; --k) {
    const std::string q = WithExt(name, BackupExt(k));
    if (Exists(q)) Rename(q, p);
    p = q;
  }
  if (Exists(name)) Rename(name, p);
}

bool CTableView::CommitFile(const std::string& temporary, const std::string& target) {
  MakeBackups(target);
  if (w32::MoveFileExA(temporary.c_str(), target.c_str(), w32::MOVEFILE_REPLACE_EXISTING)) return true;
  Delete(temporary);
  return false;
}

// --- Opening ---------------------------------------------------------------------------------------

bool CTableView::IsNativeFile(const std::string& name, const std::string& id, std::uint32_t errHigh, char* err) {
  if (HasNativeExt(name)) return true;
  if (AbleOpen(std::uint32_t(id.size()) - 1, id.c_str())) {
    SetError(errHigh, err, dv_grid_::_UnsupportedFormat);
    return false;
  }
  const rtbase::HFILE f = rtbase::FileOpenRead(std::uint32_t(name.size()), name.c_str(), rtbase::FILE_SHARE_READ_);
  if (f == rtbase::INVALID_FILE) {
    SetError(errHigh, err, dv_grid_::_FileOpenError);
    return false;
  }
  std::uint8_t head[kSignatureSize] = {};
  const std::uint32_t n = rtbase::FileRead(f, kSignatureSize - 1, head, kSignatureSize);
  rtbase::FileClose(f);
  if (n == kSignatureSize && std::memcmp(head, TableSignature, kSignatureSize) == 0) return true;
  SetError(errHigh, err, dv_grid_::_UnsupportedFormat);
  return false;
}

void CTableView::ForgetPasswords() {
  gr_dta::DoneKey(CphHeader);
  gr_dta::InitHeader(CphHeader);
}

bool CTableView::OpenNative(const std::string& name, std::uint32_t errHigh, char* err) {
  SetError(errHigh, err, "");
  const rtbase::HFILE f = rtbase::FileOpenRead(std::uint32_t(name.size()), name.c_str(), rtbase::FILE_SHARE_READ_);
  if (f == rtbase::INVALID_FILE) {
    SetError(errHigh, err, dv_grid_::_FileOpenError);
    return false;
  }
  std::uint32_t r = kOpenDamaged;
  // The reader's own text (a step's name, the checksum's message), and
  // where it stopped.
  char step[kStepTextHigh + 1] = {};
  std::uint32_t stopped = 0, size = 0;
  {
    sw_dlg::CBFileStream s;
    s.Init(f);
    s.SetStatus(sw_dlg::kStatusReadOnly);
    InitBarView(s.Size());
    r = OpenData(&s, kStepTextHigh, step);
    stopped = std::min(s.GetPos(), s.Size());
    size = s.Size();
    DoneBarView();
    s.Done();
  }
  rtbase::FileClose(f);
  if (r == kOpenDamaged) {
    // A file that holds no table (empty, or of another kind) says so; the
    // checksum's message says itself what it found; any other table that
    // does not read whole is damaged or cut, and where it stopped reading
    // says which part is lost.
    if (std::strcmp(step, dv_grid_::_FileDamaged) == 0) SetError(errHigh, err, step);
    else if (stopped <= kHeaderSize) SetError(errHigh, err, dv_grid_::_UnsupportedFormat);
    else
      SetError(errHigh, err,
               (std::string(dv_grid_::_TableUnreadable) + std::to_string(stopped) + dv_grid_::_TableUnreadableOf +
                std::to_string(size) + ".")
                   .c_str());
    // Cleared, the document is a new one: no save writes it over the
    // file it was, nor over this one.
    Clear();
    ForgetPasswords();
    FileName[0] = FileName2[0] = '\0';
    CreateTitle();
    return false;
  }
  if (r == kOpenDone) {
    dv_grid_text::Put(name, kFileNameHigh, FileName);
    dv_grid_text::Put(name, kFileNameHigh, FileName2);
  } else {
    // A cancelled or wrong password: a new document without a name, so
    // that the next save asks for one instead of writing over the file.
    Clear();
    ForgetPasswords();
    FileName[0] = FileName2[0] = '\0';
    CreateTitle();
  }
  return true;
}

namespace {

// Whether a file can hold a table of the kind its id names. A text kind
// (CSV, TXT) holds one unless it has bytes that no text has (a 0 in a file
// that is not UTF-16): an empty text file is an empty table, as saving an
// empty table writes it. Any other kind holds none in an empty file.
bool HoldsImport(const std::string& name, const std::string& id) {
  const rtbase::HFILE f = rtbase::FileOpenRead(std::uint32_t(name.size()), name.c_str(), rtbase::FILE_SHARE_READ_);
  if (f == rtbase::INVALID_FILE) return true;  // the plug-in says why it cannot read it
  const bool text = id == kCsvId || id == kTxtId;
  const bool empty = rtbase::FileSize(f) == 0;
  bool holds = text || !empty;
  if (text && !empty && !rtbase::FileIsUnicode(f)) {
    rtbase::FileSeek(f, 0);
    std::uint8_t head[kTextProbeSize] = {};
    const std::uint32_t n = std::min(rtbase::FileRead(f, kTextProbeSize - 1, head, kTextProbeSize), kTextProbeSize);
    holds = std::find(head, head + n, std::uint8_t(0)) == head + n;
  }
  rtbase::FileClose(f);
  return holds;
}

}  // namespace

bool CTableView::ImportFile(const std::string& name, std::uint32_t errHigh, char* err) {
  if (!HoldsImport(name, DocumentId(name))) {
    SetError(errHigh, err, dv_grid_::_UnsupportedFormat);
    return false;
  }
  TPlugin plugin;
  const TPluginCall open = plugin.Proc(kPluginOpen);
  if (!open) {
    SetError(errHigh, err, dv_grid_::_DLLNotFound);
    return false;
  }
  // The plug-in reads into a document of its own, shown as this one is and
  // with this one's progress bar: a file it refuses leaves this document
  // as it was.
  CTableView read;
  read.Init(Rows, Cols, Rect);
  read.InstrumentMode = InstrumentMode;
  read.view::CView::State = (read.view::CView::State & ~view::sfVisible) | (view::CView::State & view::sfVisible);
  read.PStatusBar = PStatusBar;
  read.PaintStatus = PaintStatus;
  const std::uint32_t r = open(std::uint32_t(name.size()) - 1, name.c_str(), &read, errHigh, err);
  read.DoneBarView();
  read.PStatusBar = nullptr;
  const std::string leftOut = r == kPluginIncomplete && err ? std::string(err) : std::string();
  bool ok = r == kPluginDone || r == kPluginNew || r == kPluginIncomplete;
  if (ok) {
    // What was read comes over whole, as its native image (frames, colours
    // and print settings with the cells).
    // The live sizes, grids and titles go with the shown layer's record.
    sw_dlg::CBMemoryStream image;
    read.SaveLayerParams(read.ActualLayer);
    read.Options |= opStreamSave;
    ok = read.SaveData(&image);
    if (ok) {
      Clear();
      image.Seek(0);
      ok = OpenData(&image, errHigh, err) == kOpenDone;
      if (ok) SetLayerParams(ActualLayer);
    }
  }
  read.Done();
  if (!ok) return false;
  if (r == kPluginIncomplete) {
    ReportLeftOut(leftOut, errHigh, err);
    CutFile = name;
    CutFileLeftOut = leftOut;
  }
  if (r == kPluginDone || r == kPluginIncomplete) {
    FileVersion = kImportVersion;
    dv_grid_text::Put(name, kFileNameHigh, FileName);
    dv_grid_text::Put(name, kFileNameHigh, FileName2);
  } else if (r == kPluginNew) {
    FileName[0] = FileName2[0] = '\0';
  }
  return ok;
}

void CTableView::ReportLeftOut(const std::string& text, std::uint32_t errHigh, char* err) {
  SetError(errHigh, err, text.c_str());
  if (!InstrumentMode)
    vdlg::DoMessageBox(this, dv_grid_::_Warning, text.c_str(), nullptr, nullptr, vdlg::mbOK, vdlg::miExclamation);
}

bool CTableView::ConfirmSaveOverCutFile(const std::string& target) {
  if (CutFile.empty() || InstrumentMode) return true;
  std::error_code ec;
  if (!std::filesystem::equivalent(target, CutFile, ec)) return true;
  const bool yes = vdlg::DoMessageBox(this, dv_grid_::_Warning, dv_grid_::_CutFileLoses, CutFileLeftOut.c_str(),
                                      dv_grid_::_SaveAnyway, vdlg::mbYesNo, vdlg::miExclamation,
                                      1) == vdlg::cmYes;
  // Saved once, the file holds what the table holds.
  if (yes) CutFile.clear();
  return yes;
}

bool CTableView::Open(std::uint32_t high, const char* name, std::uint32_t errHigh, char* err) {
  const std::string file = Bounded(high, name);
  if (file.empty()) return false;
  if (!Exists(file)) {
    SetError(errHigh, err, dv_grid_::_FileNotFound);
    return false;
  }
  const std::string id = DocumentId(file);
  const bool autoBreaks = (PageBreaks & 1) != 0;
  PaintViewSelectBorder(false);
  const bool native = IsNativeFile(file, id, errHigh, err);
  if (native) Clear();
  const bool ok = native ? OpenNative(file, errHigh, err) : ImportFile(file, errHigh, err);
  if (!ok) {
    PaintViewSelectBorder(true);
    return false;
  }
  NoteFileOnDisk(FileName);
  ShowLoadedLayer();
  ResetFormulaResults();
  InitExpression();
  // An imported table brings its formulas without their results.
  if (!native) Expression.EvaluateAll();
  InitGraphViews();
  // A stamp that keys a layer's password stays, or the layer could not be
  // released again.
  gr_dta::TLayerLock locks{};
  if (PDocRec != nullptr) gr_dta::ReadLayerLock(PDocRec, locks);
  if (!gr_dta::AnyLayerPassword(locks)) StampDocRec();
  GetElem();
  UpdateDocCommands();
  CreateTitle();
  vdata::TLogCoord size;
  CalcLogSize(Rect.w, Rect.h, size);
  NewLogSize(size);
  ShowLayerFrames();
  RestorePageBreaks(autoBreaks);
  InvalidateView();
  Paint();
  ShowCursorCell();
  PaintViewSelectBorder(true);
  return true;
}

// --- Saving ----------------------------------------------------------------------------------------

bool CTableView::Save(std::uint32_t high, const char* name, std::uint32_t errHigh, char* err) {
  SetError(errHigh, err, "");
  // The shown layer's live state (its sizes, cursor and titles) goes with
  // its record.
  SaveLayerParams(ActualLayer);
  char path[kFileNameHigh + 1];
  dv_grid_text::Put(Bounded(high, name), kFileNameHigh, path);
  if (path[0] == '\0') return false;
  rtbase::PathAddExt(kFileNameHigh, path, 2, kNativeExt);
  const std::string target = path;
  const std::string id = DocumentId(target);
  if (!ConfirmSaveOverCutFile(target)) return false;
  const bool exported = id == kXlsId || AbleSave(std::uint32_t(id.size()) - 1, id.c_str());
  if (!HasNativeExt(target) && !exported && AbleOpen(std::uint32_t(id.size()) - 1, id.c_str())) {
    // A format the plug-in reads but cannot write: never the native table
    // under its name.
    SetError(errHigh, err, dv_grid_::_UnsupportedFormat);
    return false;
  }
  if (HasNativeExt(target) || !exported) return SaveNative(target, errHigh, err);
  // An export through the plug-in, into a temporary file first.
  State &= ~stSaveLocked;
  bool ok = false;
  {
    TPlugin plugin;
    const TPluginCall save = plugin.Proc(kPluginSave);
    if (!save) {
      vdlg::DoMessageBox(this, dv_grid_::_Warning, dv_grid_::_DLLNotFound, dv_grid_::_NotExport, nullptr, vdlg::mbOK,
                         vdlg::miExclamation);
    } else {
      const std::string temporary = TemporaryName(target);
      const std::uint32_t r = save(std::uint32_t(temporary.size()) - 1, temporary.c_str(), this, errHigh, err);
      ok = (r == kPluginDone || r == kPluginNew || r == kPluginIncomplete) && Exists(temporary) &&
           CommitFile(temporary, target);
      if (!ok) {
        // Why, as a save in the table's own format says it; a cancelled
        // code page question gave the save up, which says nothing.
        const qk::DWORD why = w32::GetLastError();
        Delete(temporary);
        if (r != kPluginCancelled && err != nullptr && err[0] == '\0')
          SetWriteError(why, errHigh, err);
      }
      if (ok) NoteFileOnDisk(target.c_str());
      if (ok && r == kPluginIncomplete) ReportLeftOut(err ? std::string(err) : std::string(), errHigh, err);
    }
  }
  if (PDTA) PDTA->ReadElem(ActualRow, ActualCol);
  return ok;
}

bool CTableView::WriteImage(const std::string& file) {
  const rtbase::HFILE f = rtbase::FileCreate(std::uint32_t(file.size()), file.c_str(), 0);
  if (f == rtbase::INVALID_FILE) return false;
  bool ok = false;
  qk::DWORD why = 0;
  {
    sw_dlg::CBFileStream s;
    s.Init(f);
    InitBarView(kSaveSteps);
    ok = SaveData(&s);
    DoneBarView();
    s.Flush();
    ok = ok && s.IOresult() == 0 && rtbase::FileFlush(f);
    // Read back in full: the whole image must be on the disk.
    std::uint32_t sum = 0, length = 0;
    const std::uint32_t size = s.Size();
    ok = ok && s.CalcCRC(utilkit::ckCrc32, sum, length) && length == size && s.IOresult() == 0;
    if (!ok) why = s.IOresult() != 0 ? qk::DWORD(s.IOresult()) : w32::GetLastError();
    s.Done();
  }
  rtbase::FileClose(f);
  // The caller reads why it failed as the last error.
  if (!ok) w32::SetLastError(why);
  return ok;
}

bool CTableView::WriteWhole(const std::string& target, bool backups, std::uint32_t errHigh, char* err) {
  const std::string temporary = TemporaryName(target);
  const bool written =
      WriteImage(temporary) &&
      (backups ? CommitFile(temporary, target)
               : w32::MoveFileExA(temporary.c_str(), target.c_str(), w32::MOVEFILE_REPLACE_EXISTING) != 0);
  if (written) return true;
  // Why, in the system's words (a read-only folder, a full disk).
  const qk::DWORD why = w32::GetLastError();
  Delete(temporary);
  SetWriteError(why, errHigh, err);
  return false;
}

bool CTableView::SaveNative(const std::string& target, std::uint32_t errHigh, char* err) {
  gr_dta::ClearIniBlock(CphHeader);
  if (State & stSaveLocked) {
    // A cancelled lock box gives up the save: FALSE with no text, so that
    // a closing window stays open with its edits.
    if (!sw_dlg::DoLockFile(this, &CphHeader)) return false;
    utilkit::TCipherContext* old = CphHeader.context;  // a packed field: closed through a copy
    utilkit::CipherClose(old);
    CphHeader.context = nullptr;
    if (CphHeader.enciphered && !gr_dta::InitKey(true, CphHeader)) return false;
  } else if (CphHeader.context) {
    // A document opened with its cipher stays protected.
    State |= stSaveLocked;
  }
  if (!WriteWhole(target, true, errHigh, err)) return false;
  PaintModified(false);
  dv_grid_text::Put(target, kFileNameHigh, FileName);
  NoteFileOnDisk(FileName);
  CreateTitle();
  return true;
}

// --- Embedded documents ----------------------------------------------------------------------------

bool CTableView::OpenDoc(vstream::CStream* stream) {
  if (!stream) return false;
  gr_const::TStr3_ id = gr_const::cNilId;
  if (stream->RdBin(4, id.data(), 4) != 4 || stream->IOresult() != 0 || id != gr_const::cTableIdA) return false;
  const std::uint32_t end = stream->RdCard32();
  if (stream->IOresult() != 0 || end > stream->Size() || end < stream->GetPos()) return false;
  const bool autoBreaks = (PageBreaks & 1) != 0;
  Clear();
  // The owners read from the table engine's memory stream; positions stay
  // those of the enclosing stream, whose ends the chunks give.
  auto* own = dynamic_cast<sw_dlg::CBMemoryStream*>(stream);
  sw_dlg::CBMemoryStream copy;
  if (!own) {
    const std::uint32_t at = stream->GetPos();
    std::string bytes(end, '\0');
    stream->Seek(0);
    if (stream->RdBin(end, bytes.data(), end) != end) return false;
    copy.Init(bytes.data(), end);
    copy.Seek(at);
    own = &copy;
  }
  char text[81] = {};
  const std::uint32_t r = OpenData(own, 80, text);
  stream->Seek(end);
  if (r != kOpenDone) {
    Clear();
    ForgetPasswords();
    return r == kOpenCancelled;
  }
  CheckPaintStatus();
  ShowLoadedLayer();
  FileName[0] = '\0';
  InitExpression();
  InitGraphViews();
  GetElem();
  if (PDTA) PDTA->SeekLayerElem(ActualLayer, ActualRow, ActualCol);
  RestorePageBreaks(autoBreaks);
  DisplayUpdate();
  SetEmbedded(true);
  return true;
}

bool CTableView::SaveDoc(vstream::CStream* stream) {
  if (!stream) return false;
  SaveLayerParams(ActualLayer);
  Options |= opStreamSave;
  stream->WrBin(4, gr_const::cTableIdA.data(), 4);
  const std::uint32_t at = stream->GetPos();
  stream->WrCard32(at);
  bool ok = stream->IOresult() == 0 && SaveData(stream);
  if (ok) {
    const std::uint32_t end = stream->GetPos();
    stream->Seek(at);
    stream->WrCard32(end);
    stream->Seek(end);
    ok = stream->IOresult() == 0;
  }
  Options &= ~opStreamSave;
  return ok;
}

std::uint32_t CTableView::FramesSize(std::uint32_t* count) {
  std::uint32_t n = 2 * kFramesHead, frames = 0;
  for (const auto& f : FrameList.Elements()) {
    vdata::CDataView* dv = f->DataView();
    if (!dv) continue;
    n += kFrameRecord + dv->DocSize() + kAnchorRecord;
    ++frames;
  }
  if (count) *count = frames;
  return n;
}

std::uint32_t CTableView::DocSize() {
  if (!PDTA) return 0;
  SaveLayerParams(ActualLayer);
  std::uint32_t fonts = 0;
  std::uint32_t n = kFraming + kParamsChunk + kParams2Chunk + (PrintParam ? kPrintChunk : 0) + kColorsChunk;
  if (PDTA->numberList) n += PDTA->numberList->DocSize();
  n += LogicalValue.DocSize() + LayerList.DocSize() + LayerParams.DocSize() + Expression.DocSize();
  if (PDTA->styleList) n += PDTA->styleList->DocSize();
  if (PDTA->fontList) n += PDTA->fontList->DocSize(fonts, false);
  PDTA->layerList = &LayerList;
  n += PDTA->DocSize() + FramesSize(nullptr);
  return n;
}

// --- Formats ---------------------------------------------------------------------------------------

namespace {

bool InList(const vlist::CBList& list, std::uint32_t high, const char* id) {
  const std::string want = Bounded(std::min<std::uint32_t>(high, 31), id);
  for (vlist::CBListElem* p = list.first; p; p = p->next)
    if (want == static_cast<const CFormatElem*>(p)->id) return true;
  return false;
}

// The first element for the nil id, else the next one after the list's
// position; the nil id at the end (or at once when only one is offered).
void NextFormat(vlist::CBList& list, bool firstOnly, std::uint32_t high, char* id, std::uint32_t descHigh,
                char* desc) {
  const bool first = std::memcmp(id, vdata::NilId.data(), 4) == 0;
  vlist::CBListElem* e = first ? list.first : (firstOnly || !list.current ? nullptr : list.current->next);
  list.current = e;
  if (!e) {
    std::memcpy(id, vdata::NilId.data(), 4);
    if (high > 3) id[4] = '\0';
    if (desc) desc[0] = '\0';
    return;
  }
  // Both are bounded strings of the caller: an id takes all high + 1
  // characters (".TBW" fills a four-character id) and a terminator only
  // where there is room.
  const auto* f = static_cast<const CFormatElem*>(e);
  rtbase::StrAssignTerminated(std::uint32_t(std::strlen(f->id)), f->id, high, id);
  if (desc) rtbase::StrAssignTerminated(std::uint32_t(std::strlen(f->description)), f->description, descHigh, desc);
}

}  // namespace

bool CTableView::AbleOpen(std::uint32_t high, const char* id) { return InList(OpenIds, high, id); }

bool CTableView::AbleSave(std::uint32_t high, const char* id) { return InList(SaveIds, high, id); }

void CTableView::GetOpenId(std::uint32_t high, char* id, std::uint32_t descHigh, char* desc) {
  NextFormat(OpenIds, false, high, id, descHigh, desc);
}

void CTableView::GetSaveId(std::uint32_t high, char* id, std::uint32_t descHigh, char* desc) {
  NextFormat(SaveIds, (State & stSaveLocked) != 0, high, id, descHigh, desc);
}

void CTableView::SetSaved(bool saved) {
  vdata::CDataView::SetSaved(saved);
  CreateTitle();
}

void CTableView::ContainerRegister(vdata::CDataContainer* container) {
  vdata::CDataView::ContainerRegister(container);
  if (container != nullptr) {
    // The table of its own window scrolls by the window's scroll bars.
    if (container->WindowInterior) {
      ScrollBars = (Options & opEmbedded) == 0;
      return;
    }
    SelBorderState = kSelBorderUnpainted;
    Options |= opRegistered;
    return;
  }
  if ((Options & opRegistered) == 0) return;
  PaintViewSelectBorder(false);
  DeselectArea();
  DonePoints();
  Options &= ~opRegistered;
}

// --- After a load ----------------------------------------------------------------------------------

void CTableView::InitViews() {
  if (FileVersion < kFrameAnchorsVersion) FrameList.RecalcAll(LayerParams.Layers());
  LayerParams.RecalcDPI();
  FrameList.RecalcDPI(LayerParams);
}

void CTableView::InitBorderArea() {
  SelFrom = SelTo = sw_dlg::TTableArea{ActualCol, ActualRow, ActualCol, ActualRow, 0, 0};
  SelShift = sw_dlg::TTableArea{0, 0, 0, 0, 0, 0};
}

void CTableView::InitExpression() {
  Expression.table = PDTA;
  Expression.logicalValues = &LogicalValue;
  Expression.MakeExprList();
  if (FileVersion <= kSortedOrderVersion) Expression.SortExprList();
}

void CTableView::ResetFormulaResults() {
  if (!PDTA) return;
  sw_dta::TBakElem saved;
  PDTA->Push2(saved);
  for (std::int32_t layer = 1; layer <= LayerList.GetLastIndex(); ++layer) {
    PDTA->SeekLayer(layer);
    const std::int32_t lastRow = std::min(PDTA->GetLastRow(), kMaxRows - 1);
    for (std::int32_t r = 0; r <= lastRow; ++r) {
      if (!PDTA->SeekRow(r) || PDTA->EmptyRow()) continue;
      const std::int32_t lastCol = std::min(PDTA->GetLastCol(), kMaxCols - 1);
      for (std::int32_t c = 0; c <= lastCol; ++c) {
        if (!PDTA->ReadLayerElem(layer, r, c)) continue;
        const std::uint8_t t = PDTA->item.type;
        if (t < gr_dta::ctFormulaNumber || t > gr_dta::ctArrayNumber) continue;
        PDTA->item.exprRef = 0;
        PDTA->PutElem();
      }
    }
  }
  PDTA->Pop2(saved);
}

void CTableView::ShowLoadedLayer() {
  InitViews();
  ActualLayer = 1;
  LayerParams.ActualLayers();
  SetLayerParams(ActualLayer);
  // The layer's stored scroll origin, inside the table.
  const sw_dlg::TLayerState& shown = LayerParams.Layer(ActualLayer).state;
  NewLogPos({std::clamp(shown.firstCol, 0, std::max(Cols - 1, 0)), std::clamp(shown.firstRow, 0, std::max(Rows - 1, 0))});
  UpdateScrollBars();
  InitBorderArea();
  InitStyle();
}

void CTableView::RestorePageBreaks(bool wereOn) {
  // Automatic page breaks, on before or in the document, are computed
  // afresh.
  if (wereOn || (PageBreaks & 1)) {
    PageBreaks &= ~1u;
    SetPageBreaks();
  } else if (PMenuBar != nullptr) {
    PMenuBar->Uncheck(cmAutoBreaks);
  }
}

void CTableView::InitStyle() {
  if (PStyleCombo == nullptr || PDTA == nullptr || PDTA->styleList == nullptr) return;
  PDTA->styleList->CopyToCombo(PStyleCombo);
}

void CTableView::UpdateDocCommands() {
  if (PToolBox != nullptr && PEditLine != nullptr) {
    DisplayELine();
    PEditLine->InvalidateView();
  }
  // The print area's marks follow the layer (SetLayerParams).
  if (PMenuBar != nullptr) {
    if (AutoMove) PMenuBar->Check(cmAutoMove);
    else PMenuBar->Uncheck(cmAutoMove);
  }
  if (Table3D) EnableLayerCommands();
  else DisableLayerCommands();
  // The status bar names the file read and shows its units.
  if (auto* status = dynamic_cast<sw_dlg::CStatus*>(PStatusBar)) {
    status->SetFileName(FileName);
    status->SetUnitsType(Units);
    status->InvalidateView();
  }
}

void CTableView::InitGraphViews() {
  if (PDTA == nullptr) return;
  for (const auto& f : FrameList.Elements()) {
    if (f->kind != gr_dta::fkGraph || f->DataView() == nullptr) continue;
    PDTA->SeekLayer(std::int32_t(f->layer));
    gr_dta::SendGraphEvent(f->DataView(), gr_dta::kEvGraphAttach, PDTA);
  }
  PDTA->SeekLayerElem(ActualLayer, ActualRow, ActualCol);
}

void CTableView::ShowLayerFrames() {
  for (const auto& f : FrameList.Elements()) {
    if (!f->frameView) continue;
    const bool here = f->layer == std::uint32_t(ActualLayer);
    f->frameView->SetDisable(!here);
    if (here) f->frameView->State &= ~kFrameOtherLayer;
    else f->frameView->State |= kFrameOtherLayer;
  }
}

}  // namespace dv_grid
