// DataViews: the base document view with its File commands and paging, the
// data container, the data window, and the registry of DataView libraries.
#include "views/vdata.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "views/vdlg.h"
#include "views/vmenu.h"
#include "views/vmsg.h"
#include "views/vstock.h"
#include "w32/codepage.h"
#include "w32/errors.h"
#include "w32/path.h"
#include "w32/resource.h"
#include "view_internal.h"

namespace vdata {

const char* const _AllFiles = vdata_::_AllFiles;
// Null until Init_ has run.
CDataViewBase* DataViewBase = nullptr;

namespace {

constexpr const char* kAllFilesId = ".*";
// How many entries the file dialogs take from GetOpenId and GetSaveId.
constexpr std::size_t kMaxDialogTypes = 64;
// A "High" is the last index of a buffer, not its size: the arrays are declared with one more
// byte, and CopyText and BoundedText count the same way.
constexpr std::uint32_t kDescHigh = 79;
// The suffix is put behind the full target name, so the temporary file lies in the target's folder
// and the rename in Save stays within one file system.
constexpr const char* kSaveSuffix = ".qksave";
constexpr const char* kLibraryPrefix = "dv_";
constexpr const char* kLibrarySuffix = ".so";
constexpr std::uint32_t kNameHigh = 79;
// What comes between a file and a place in it.
constexpr char kPlaceMark = '#';
// The save over a changed file: its answer No is the default.
constexpr std::uint32_t kOverwriteDefault = 1;

// Writes into a buffer of high + 1 bytes. A text that fills it completely gets no terminator: with
// high 3, ".TXT" takes the four bytes, while "ab" is closed by a zero. BoundedText reads such a
// buffer back without running past its end.
void CopyText(std::uint32_t high, char* dst, const std::string& src) {
  if (!dst) return;
  const std::size_t n = std::min<std::size_t>(src.size(), high + std::size_t{1});
  std::memcpy(dst, src.data(), n);
  if (n <= high) dst[n] = '\0';
}

std::string BoundedText(std::uint32_t high, const char* s) {
  if (!s) return {};
  std::size_t n = 0;
  while (n <= high && s[n]) ++n;
  return std::string(s, n);
}

// The system's text for an error number.
std::string SystemErrorText(qk::DWORD code) {
  char text[256] = {};
  if (w32::FormatMessageA(w32::FORMAT_MESSAGE_FROM_SYSTEM, nullptr, code, 0, text, sizeof text, nullptr) == 0)
    return "error " + std::to_string(code);
  std::string s = text;
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
  return s;
}

void Log(const std::string& line) { std::fprintf(stderr, "QK dataview: %s\n", line.c_str()); }

// The file's stamp as it is on disk now; FALSE when it cannot be read.
bool ReadFileStamp(const std::string& path, TFileStamp& stamp) {
  // The error_code overloads report a missing or unreadable file without throwing. The stamp is
  // written after both reads succeeded, so a failure leaves it as it was.
  std::error_code ec;
  const auto written = std::filesystem::last_write_time(path, ec);
  if (ec) return false;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) return false;
  stamp.Path = path;
  stamp.Written =
      std::chrono::duration_cast<std::chrono::nanoseconds>(written.time_since_epoch()).count();
  stamp.Size = size;
  return true;
}

// ".TXT" -> "*.txt" (the dialogs compare names as the file system does);
// ".*" -> "*".
std::string MaskOfId(const TStr3_& id) {
  const std::string text = IdText(id);
  if (text == kAllFilesId) return "*";
  std::string mask = "*";
  for (char c : text) mask.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  return mask;
}

// The filter list of a file dialog from an id iterator.
template <typename Next>
std::vector<vdlg::CMaskListElem> MaskList(Next next) {
  std::vector<vdlg::CMaskListElem> masks;
  // The id goes both ways: NilId starts the walk, each call gets the id of the step before and
  // replaces it by the next, and NilId coming back ends it. The bound stops an iterator that does
  // not end.
  TStr3_ id = NilId;
  for (std::size_t i = 0; i < kMaxDialogTypes; ++i) {
    char desc[kDescHigh + 1] = {};
    next(id, desc);
    if (id == NilId) break;
    vdlg::CMaskListElem m;
    CopyText(sizeof m.Mask - 1, m.Mask, MaskOfId(id));
    CopyText(sizeof m.Comment - 1, m.Comment, BoundedText(kDescHigh, desc));
    masks.push_back(m);
  }
  // The links are set after the last push_back, since a growing vector moves its elements. They
  // point into the vector's storage, so the caller must keep the vector alive and unchanged while
  // a dialog walks the list.
  for (std::size_t i = 0; i + 1 < masks.size(); ++i) masks[i].Next = &masks[i + 1];
  return masks;
}

// The base's file types: ".*", then the view's own id.
void BaseFileTypes(CDataView* view, std::uint32_t high, char* id, std::uint32_t descHigh, char* desc) {
  // One step of the walk that MaskList drives: NilId leads to ".*", that to the view's own id, and
  // anything else back to NilId. A view without an id stops after ".*". The id is raw bytes
  // without a terminator, so a shorter buffer is refused.
  if (!id || high < kIdHigh) return;
  TStr3_ current;
  std::memcpy(current.data(), id, current.size());
  const TStr3_ own = view->GetDataId();
  TStr3_ next = NilId;
  std::string text;
  if (current == NilId) {
    next = MakeId(kAllFilesId);
    text = vdata_::_AllFiles;
  } else if (current == MakeId(kAllFilesId) && own != NilId) {
    next = own;
    text = std::string(vdata_::_DataViewFiles) + IdText(own) + ")";
  }
  std::memcpy(id, next.data(), next.size());
  CopyText(descHigh, desc, text);
}

}  // namespace

// Takes the first four characters and drops the rest, so ".HTML" becomes ".HTM". A null or empty
// text gives NilId.
TStr3_ MakeId(const char* text) {
  TStr3_ id = NilId;
  for (std::size_t i = 0; text && i < id.size() && text[i]; ++i) id[i] = text[i];
  return id;
}

// Upper and lower case count as equal, so ".txt" and ".TXT" are the same type. The cast to
// unsigned char is needed because toupper is undefined for negative values.
bool SameId(const TStr3_& a, const TStr3_& b) {
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

std::string IdText(const TStr3_& id) {
  std::string s;
  for (char c : id) {
    if (!c) break;
    s.push_back(c);
  }
  return s;
}

// --- CDataView ----------------------------------------------------------------------------------------

CDataView::CDataView() = default;

// The view owns both: Init makes the menu, and InitDefaultPrintPageParam makes the print
// parameters when they are first wanted.
CDataView::~CDataView() {
  delete Menu;
  delete PrintParam;
}

void CDataView::Init(const TRect& rect) {
  CNodeView::Init(rect);
  vstock::Init_();
  if (!Menu) Menu = new view::CPopUpMenu;
  // Init may run again on the same view: the menu object is kept, and its old items go before the
  // new ones are added.
  Menu->DeallocateItems();
  auto* file = new view::CPopUpMenu;
  file->AddItem(vmsg_::_FileOpen, "Ctrl+O", 0, vstock::siconOpen, vstock::siconGOpen, cmFileOpen);
  file->AddItem(vmsg_::_FileSave, "Ctrl+S", 0, vstock::siconSave, vstock::siconGSave, cmFileSave);
  file->AddItem(vmsg_::_FileSaveAs, "Ctrl+Shift+S", 1, nullptr, nullptr, cmFileSaveAs);
  file->AddLine();
  file->AddItem(vmsg_::_FilePrint, "Ctrl+P", 0, vstock::siconPrinter, vstock::siconGPrinter, cmFilePrint);
  file->InitItems();
  Menu->AddMenu(vmsg_::_File, 0, nullptr, nullptr, file);
  Menu->AddLine();
  Menu->AddItem(vmsg_::_EditCut, "Ctrl+X", 1, vstock::siconCut, vstock::siconGCut, cmEditCut);
  Menu->AddItem(vmsg_::_EditCopy, "Ctrl+C", 0, vstock::siconCopy, vstock::siconGCopy, cmEditCopy);
  Menu->AddItem(vmsg_::_EditPaste, "Ctrl+V", 0, vstock::siconPaste, vstock::siconGPaste, cmEditPaste);
  Menu->AddItem(vmsg_::_EditDelete, vmsg_::_Del, 0, vstock::siconDelete, vstock::siconGDelete, cmEditDelete);
  Menu->InitItems();
  TLogCoord size;
  CalcLogSize(rect.w, rect.h, size);
  NewLogSize(size);
}

// Ends the view's ties but does not delete it; DoneDataView does both in that order.
void CDataView::Done() {
  DoneFriendViews();
  if (Container) {
    CDataContainer* c = Container;
    // The link is cut before the container is told, so nothing in the rest of the way reports back
    // to it. The container is asked to let go without disposing, because this view is already
    // being ended by its caller.
    Container = nullptr;
    if (c->DataView() == this) c->ChangeDataView(nullptr, false);
  }
  if (Menu) Menu->DeallocateItems();
  CNodeView::Done();
}

void CDataView::ReceiveEvent(vcore::TEvent* event) {
  if (!event || event->Kind == 0) return;
  if (event->Kind == vcore::evMouseDown && (event->Button() & vcore::mbRight) && Menu && !Menu->Items().empty()) {
    StopEvent(event);
    std::int32_t x = event->X(), y = event->Y;
    ConvertToAbs(x, y);
    // Zero means that the menu was left without a choice. A chosen command is sent to the view
    // itself as an ordinary command event, so it takes the same way as one from a key or the
    // window's menu.
    if (const std::uint32_t command = Menu->DoMenu(x, y)) {
      vcore::TEvent ev;
      ev.Kind = vcore::evCommand;
      ev.Code = command;
      ev.Target = this;
      ReceiveEvent(&ev);
    }
    return;
  }
  // FileCommand answers false for a code it does not know; the event then stays alive and goes on
  // to CNodeView.
  if ((event->Kind & vcore::evAnyCommand) && FileCommand(event->Code)) {
    StopEvent(event);
    return;
  }
  CNodeView::ReceiveEvent(event);
}

void CDataView::NewRect(const TRect& rect) {
  CNodeView::NewRect(rect);
  TLogCoord size;
  CalcLogSize(rect.w, rect.h, size);
  NewLogSize(size);
}

void CDataView::LoadModule() {}
void CDataView::SetDocumentPrinting(bool printing) { DocPrinting = printing; }
TStr3_ CDataView::GetDataId() { return NilId; }
void CDataView::SetEditable(bool editable) { Editable = editable; }
void CDataView::SetEmbedded(bool embedded) { Embedded = embedded; }
void CDataView::ContainerRegister(CDataContainer* container) { Container = container; }

void CDataView::SetWinTitle(const char* title) {
  WinTitle = title ? title : "";
  if (DataWindow) DataWindow->SetWinTitle(WinTitle.c_str());
}

// Tells how far the picture must be shifted when the logical position goes from one point to
// another: from x 0 to x 30 gives dx -30, a shift to the left. A move wider or higher than the
// view leaves nothing to reuse and returns false, with both distances zero.
bool CDataView::CalcPtDiff(const TLogCoord& from, const TLogCoord& to, std::int32_t& dx, std::int32_t& dy) {
  dx = dy = 0;
  // Taken in 64 bits, because the difference of two far coordinates can exceed 32 bits.
  const std::int64_t ddx = std::int64_t{from.x} - to.x, ddy = std::int64_t{from.y} - to.y;
  if (std::llabs(ddx) > Rect.w || std::llabs(ddy) > Rect.h) return false;
  dx = static_cast<std::int32_t>(ddx);
  dy = static_cast<std::int32_t>(ddy);
  return true;
}

void CDataView::CalcLogSize(std::int32_t width, std::int32_t height, TLogCoord& size) {
  size.x = width;
  size.y = height;
}

void CDataView::NewLogSize(TLogCoord size) {
  LogSize = size;
  if (Container) Container->DataViewChanged();
}

void CDataView::NewLogPos(TLogCoord pos) {
  // An unchanged position is not reported to the container, unlike a size or an extent, which
  // NewLogSize and NewLogDim report each time.
  if (pos == LogPos) return;
  LogPos = pos;
  if (Container) Container->DataViewChanged();
}

void CDataView::NewLogDim(TLogCoord dim) {
  LogDim = dim;
  if (Container) Container->DataViewChanged();
}

void CDataView::GetOriginalSize(std::int32_t& width, std::int32_t& height) {
  width = LogDim.x;
  height = LogDim.y;
}

// Makes the parameters on the first call and keeps them for later ones, so the changes of a setup
// dialog last as long as the view. Null means that no defaults could be had; the failed object is
// dropped, and the next call tries again.
vgr::TPrintParam* CDataView::InitDefaultPrintPageParam() {
  if (!PrintParam) {
    PrintParam = new vgr::TPrintParam;
    if (!InitDefaultPrintParam(PrintParam)) {
      delete PrintParam;
      PrintParam = nullptr;
    }
  }
  return PrintParam;
}

bool CDataView::FirstPrintPage() {
  // PrintPos holds the place of the paging apart from LogPos, so a view that adjusts its logical
  // position does not disturb the step to the next page.
  if (!FirstPrintLogPos(PrintPos)) return false;
  PrintPage = 1;
  NewLogPos(PrintPos);
  return true;
}

bool CDataView::NextPrintPage() {
  // The step works on a copy: when there is no further page, PrintPos and PrintPage still describe
  // the last one.
  TLogCoord pos = PrintPos;
  if (!NextPrintLogPos(pos)) return false;
  PrintPos = pos;
  ++PrintPage;
  NewLogPos(PrintPos);
  return true;
}

bool CDataView::PrevPrintPage() {
  TLogCoord pos = PrintPos;
  if (PrintPage <= 1 || !PrevPrintLogPos(pos)) return false;
  PrintPos = pos;
  --PrintPage;
  NewLogPos(PrintPos);
  return true;
}

bool CDataView::FirstPrintLogPos(TLogCoord& pos) {
  pos = TLogCoord{};
  return true;
}

// Goes down a column of pages, then to the top of the next column. Pages of 100 by 100 over an
// extent of 150 by 250 begin at y 0, 100 and 200 for x 0, then the same for x 100; x 200 lies past
// the extent and ends the walk. The step is at least 1, so an empty view cannot stay on one place.
bool CDataView::NextPrintLogPos(TLogCoord& pos) {
  // Wide arithmetic: a step past the largest coordinate ends the paging.
  const std::int64_t stepX = std::max(1, LogSize.x), stepY = std::max(1, LogSize.y);
  std::int64_t x = pos.x, y = pos.y + stepY;
  if (y >= LogDim.y) {
    y = 0;
    x += stepX;
    if (x >= LogDim.x) return false;
  }
  pos.x = static_cast<std::int32_t>(x);
  pos.y = static_cast<std::int32_t>(y);
  return true;
}

bool CDataView::PrevPrintLogPos(TLogCoord& pos) {
  const std::int32_t stepX = std::max(1, LogSize.x), stepY = std::max(1, LogSize.y);
  TLogCoord prev = pos;
  if (prev.y > 0) {
    prev.y = std::max(0, prev.y - stepY);
  } else {
    if (prev.x <= 0) return false;
    prev.x = std::max(0, prev.x - stepX);
    // Going back from the top of a column leads to the last page of the column before. With an
    // extent of 250 and a step of 100 that is 249 / 100 * 100 = 200.
    prev.y = LogDim.y > 0 ? (LogDim.y - 1) / stepY * stepY : 0;
  }
  pos = prev;
  return true;
}

void CDataView::Play(std::uint32_t) {}
std::uint32_t CDataView::GetCapabilities() { return 0; }
std::uint32_t CDataView::GetPage() { return 0; }
void CDataView::SetPage(std::uint32_t) {}

// The base has no id of its own, so a view that does not override GetDataId is compatible with
// nothing, NilId included.
bool CDataView::DataCompatible(const TStr3_& id) { return id != NilId && SameId(id, GetDataId()); }

void CDataView::CopyData(CDataView*) {}

void CDataView::Clear() {
  FileName[0] = '\0';
  FileName2[0] = '\0';
  SetSaved(true);
}

bool CDataView::DataEmpty() { return true; }

void CDataView::SetFileNames(const char* name) {
  // The name is copied before either field is written, so a caller may pass FileName itself.
  const std::string n = BoundedText(kFileNameHigh, name);
  CopyText(kFileNameHigh, FileName, n);
  CopyText(kFileNameHigh, FileName2, n);
}

bool CDataView::Open(std::uint32_t high, const char* name, std::uint32_t errHigh, char* err) {
  CopyText(errHigh, err, "");
  const std::string path = BoundedText(high, name);
  if (path.empty()) {
    CopyText(errHigh, err, SystemErrorText(w32::ERROR_FILE_NOT_FOUND));
    return false;
  }
  vstream::CFileStream stream;
  // The mapped path serves the access to the disk; the view keeps the name as the caller gave it.
  if (!stream.Open(w32::MapPathA(path), vstream::CFileStream::omRead)) {
    CopyText(errHigh, err, SystemErrorText(stream.IOresult()));
    return false;
  }
  const bool ok = OpenStream(&stream, errHigh, err);
  stream.Done();
  // Names and stamp change after a successful read, so a failed one leaves the old name. The
  // document itself may be half replaced by then, depending on OpenStream.
  if (ok) {
    SetFileNames(path.c_str());
    NoteFileOnDisk(path.c_str());
  }
  return ok;
}

bool CDataView::Save(std::uint32_t high, const char* name, std::uint32_t errHigh, char* err) {
  CopyText(errHigh, err, "");
  const std::string path = BoundedText(high, name);
  if (path.empty()) {
    CopyText(errHigh, err, SystemErrorText(w32::ERROR_INVALID_NAME));
    return false;
  }
  // The document goes to a new file first; the old one is replaced only
  // when the whole document was written.
  const std::string target = w32::MapPathA(path);
  const std::string temp = target + kSaveSuffix;
  vstream::CFileStream stream;
  if (!stream.Open(temp, vstream::CFileStream::omCreate)) {
    CopyText(errHigh, err, SystemErrorText(stream.IOresult()));
    return false;
  }
  bool ok = SaveStream(&stream, errHigh, err);
  // Read before Done, while the stream is still open. A write error, such as a full disk, makes
  // the save fail even when SaveStream reported success.
  const qk::DWORD written = stream.IOresult();
  stream.Done();
  std::error_code ec;
  if (ok && written != 0) {
    ok = false;
    CopyText(errHigh, err, SystemErrorText(written));
  }
  if (ok) {
    // On POSIX systems the rename replaces an existing target in one step, so another reader finds
    // either the old document or the new one.
    std::filesystem::rename(temp, target, ec);
    if (ec) {
      ok = false;
      CopyText(errHigh, err, SystemErrorText(w32::ERROR_ACCESS_DENIED));
    }
  }
  if (!ok) {
    // The unfinished temporary file goes away on each failure after it was opened; the old
    // document is still in its place. An error of the removal itself is ignored.
    std::filesystem::remove(temp, ec);
    return false;
  }
  SetFileNames(path.c_str());
  NoteFileOnDisk(path.c_str());
  return true;
}

// The base can read no format: it fails with an empty text, and a view with a document overrides
// this. SaveStream does the same, and DoSaveCommand shows no message for an empty text.
bool CDataView::OpenStream(vstream::CStream*, std::uint32_t errHigh, char* err) {
  CopyText(errHigh, err, "");
  return false;
}

bool CDataView::SaveStream(vstream::CStream*, std::uint32_t errHigh, char* err) {
  CopyText(errHigh, err, "");
  return false;
}

bool CDataView::OpenResource(w32::HMODULE module, std::uint32_t typeHigh, const char* type, std::uint32_t typeId,
                             std::uint32_t nameHigh, const char* name, std::uint32_t id, std::uint32_t errHigh,
                             char* err) {
  CopyText(errHigh, err, "");
  const std::string typeText = BoundedText(typeHigh, type);
  const std::string nameText = BoundedText(nameHigh, name);
  // Type and name can each be a text or a number. A text that is given wins; without one the
  // number must be 1 to 65535, as the resource calls take it as a WORD.
  if ((typeText.empty() && (typeId == 0 || typeId > 0xFFFF)) || (nameText.empty() && (id == 0 || id > 0xFFFF))) {
    CopyText(errHigh, err, SystemErrorText(w32::ERROR_INVALID_PARAMETER));
    return false;
  }
  // The pointers lead into typeText and nameText, which therefore have to live until the resource
  // is found.
  const char* typeArg =
      typeText.empty() ? w32::MAKEINTRESOURCEA(static_cast<qk::WORD>(typeId)) : typeText.c_str();
  const char* nameArg = nameText.empty() ? w32::MAKEINTRESOURCEA(static_cast<qk::WORD>(id)) : nameText.c_str();
  const w32::HRSRC found = w32::FindResourceA(module, nameArg, typeArg);
  const void* data = found ? w32::LockResource(w32::LoadResource(module, found)) : nullptr;
  if (!data) {
    CopyText(errHigh, err, SystemErrorText(w32::GetLastError()));
    return false;
  }
  vstream::CMemoryStream stream;
  stream.Init(data, w32::SizeofResource(module, found));
  // The document comes from memory, so neither the file names nor the stamp are set, unlike in
  // Open.
  const bool ok = OpenStream(&stream, errHigh, err);
  stream.Done();
  return ok;
}

void CDataView::SetSaved(bool saved) { Saved = saved; }
bool CDataView::DataSaved() { return Saved; }
std::uint32_t CDataView::DocSize() { return 0; }
bool CDataView::OpenDoc(vstream::CStream*) { return false; }
bool CDataView::SaveDoc(vstream::CStream*) { return false; }

bool CDataView::AbleOpen(std::uint32_t high, const char* id) {
  return GetDataId() != NilId && SameId(MakeId(BoundedText(high, id).c_str()), GetDataId());
}

bool CDataView::AbleSave(std::uint32_t high, const char* id) { return AbleOpen(high, id); }

void CDataView::GetOpenId(std::uint32_t high, char* id, std::uint32_t descHigh, char* desc) {
  BaseFileTypes(this, high, id, descHigh, desc);
}

void CDataView::GetSaveId(std::uint32_t high, char* id, std::uint32_t descHigh, char* desc) {
  BaseFileTypes(this, high, id, descHigh, desc);
}

view::CView* CDataView::InitFriendView(TRect&) { return nullptr; }
void CDataView::DoneFriendViews() {}
view::CMenuBar* CDataView::InitFriendMenu() { return nullptr; }
view::CView* CDataView::InitFriendToolBox() { return nullptr; }
view::CView* CDataView::InitFriendVToolBox() { return nullptr; }
view::CView* CDataView::InitFriendStatusBar() { return nullptr; }
void CDataView::DoneFriendWinViews() {}

// Sends one broadcast down from the root and reads the answer out of the same event: a view that
// cannot accept what was typed into it sets teTypedEditRefused in Info. True means that the caller
// may go on; a null root has nothing to refuse.
bool TakeTypedEdits(view::CView* root) {
  if (root == nullptr) return true;
  vcore::TEvent ev;
  ev.Kind = vcore::evBroadcast;
  ev.Code = cmTakeTypedEdits;
  ev.Target = root;
  root->ReceiveEvent(&ev);
  return (ev.Info & teTypedEditRefused) == 0;
}

// True means that the document may be dropped: it was saved, was not changed, or the user gave it
// up.
bool CDataView::AskSave() {
  // Comes before DataSaved, so that an edit still being typed counts as a change. A refused edit
  // stops the whole action without a question.
  if (!TakeTypedEdits(this)) return false;
  if (DataSaved()) return true;
  const char* name = FileName[0] ? FileName : vdata_::_Untitled;
  const std::uint32_t answer = vdlg::DoMessageBox2(this, Caption.c_str(), vdata_::_NotSaved, name, vdata_::_SaveIt,
                                                   vdlg::mbYesNoCancel, vstock::iconQMark, 0);
  if (answer == vdlg::cmNo) return true;
  // Cancel, or a box closed some other way, keeps the document. After Yes the save decides, so
  // cancelling its name dialog keeps the document too.
  if (answer != vdlg::cmYes) return false;
  return DoSaveCommand(false);
}

void CDataView::NoteFileOnDisk(const char* name) {
  // An empty stamp means that nothing is known of the file, and FileChangedOnDisk then answers
  // false. A file that cannot be read ends in the same state.
  FileStamp = {};
  const std::string path = BoundedText(kFileNameHigh, name);
  if (!path.empty() && !ReadFileStamp(w32::MapPathA(path), FileStamp)) FileStamp = {};
}

bool CDataView::FileChangedOnDisk(const char* name) const {
  const std::string path = BoundedText(kFileNameHigh, name);
  if (FileStamp.Path.empty() || path.empty()) return false;
  const std::string target = w32::MapPathA(path);
  std::error_code ec;
  // Compares the files themselves, not the spelling of their paths. Saving under the name of a
  // different file is therefore no change of this one, and neither is a file that has gone.
  if (!std::filesystem::equivalent(target, FileStamp.Path, ec) || ec) return false;
  TFileStamp now;
  if (!ReadFileStamp(target, now)) return false;
  // The size is compared as well, which catches a change that left the time of writing the same.
  return now.Written != FileStamp.Written || now.Size != FileStamp.Size;
}

bool CDataView::MayOverwrite(const char* name, const char* title) {
  // The question is asked when the file has changed, and just a clear Yes allows the write.
  return !FileChangedOnDisk(name) ||
         vdlg::DoMessageBox2(this, title != nullptr ? title : Caption.c_str(), vdata_::_ChangedOnDisk, name, vdata_::_OverwriteIt,
                             vdlg::mbYesNo, vstock::iconQMark, kOverwriteDefault) == vdlg::cmYes;
}

bool CDataView::DoOpenCommand(bool readOnly) {
  // Asked before the dialog, since opening replaces the document.
  if (!AskSave()) return false;
  std::vector<vdlg::CMaskListElem> masks =
      MaskList([this](TStr3_& id, char* desc) { GetOpenId(kIdHigh, id.data(), kDescHigh, desc); });
  // The dialog works on a copy that starts with the present name, so cancelling it leaves FileName
  // alone.
  char name[kFileNameHigh + 1] = {};
  CopyText(kFileNameHigh, name, FileName);
  if (vdlg::GetInFileName(this, vmsg_::_OpenTitle, kFileNameHigh, name, masks.empty() ? nullptr : masks.data()) !=
      vdlg::cmOK)
    return false;
  char err[256] = {};
  if (!Open(kFileNameHigh, name, sizeof err - 1, err)) {
    vdlg::DoMessageBox2(this, Caption.c_str(), vdata_::_OpenFailed, name, err, vdlg::mbOK, vstock::iconStop, 0);
    // A failed read may have changed part of the document, so the view is drawn again in this case
    // too.
    InvalidateView();
    return false;
  }
  SetEditable(!readOnly);
  InvalidateView();
  return true;
}

bool CDataView::DoSaveCommand(bool askName) {
  char name[kFileNameHigh + 1] = {};
  CopyText(kFileNameHigh, name, FileName);
  // A document without a name gets the dialog for a plain save as well.
  if (askName || !name[0]) {
    std::vector<vdlg::CMaskListElem> masks =
        MaskList([this](TStr3_& id, char* desc) { GetSaveId(kIdHigh, id.data(), kDescHigh, desc); });
    if (vdlg::GetOutFileName(this, vmsg_::_SaveAsTitle, kFileNameHigh, name,
                             masks.empty() ? nullptr : masks.data()) != vdlg::cmOK)
      return false;
  }
  // Another program changed the file since the document read or saved
  // it: written over only when the user says so.
  if (!MayOverwrite(name)) return false;
  char err[256] = {};
  if (!Save(kFileNameHigh, name, sizeof err - 1, err)) {
    // An empty text: the user gave the save up; nothing failed.
    if (err[0])
      vdlg::DoMessageBox2(this, Caption.c_str(), vdata_::_SaveFailed, name, err, vdlg::mbOK, vstock::iconStop, 0);
    return false;
  }
  return true;
}

// True says that the command was known, not that it succeeded: a cancelled dialog also uses the
// command up. ReceiveEvent relies on this to stop the event.
bool CDataView::FileCommand(std::uint32_t command) {
  switch (command) {
    case cmFileExit:
      // The data window asks before it closes; without one only the question.
      if (DataWindow) DataWindow->Close();
      else AskSave();
      return true;
    case cmFileNew:
      if (AskSave()) {
        Clear();
        // Clear takes away the names but not the stamp. Without this line a new document would
        // still be compared with the file of the old one.
        FileStamp = {};
        SetEditable(true);
        InvalidateView();
      }
      return true;
    case cmFileOpen: DoOpenCommand(false); return true;
    case cmFileOpenRead: DoOpenCommand(true); return true;
    case cmFileSave: DoSaveCommand(false); return true;
    case cmFileSaveAs: DoSaveCommand(true); return true;
    case cmFilePrint:
    case cmFilePrintTool: DoPrint(InitDefaultPrintPageParam()); return true;
    case cmFilePrinterSetup:
      if (vgr::TPrintParam* p = InitDefaultPrintPageParam()) vdlg::DoPrinterSetup(this, p);
      return true;
    case cmFilePageSetup:
      if (vgr::TPrintParam* p = InitDefaultPrintPageParam()) vdlg::DoPageSetup(this, p);
      return true;
    default: return false;
  }
}

qk::BOOL CDataView::Print(vgr::TPrintParam* param) {
  // Stands in when the caller gives no parameters; param may point to it until the end of the job.
  vgr::TPrintParam defaults;
  if (!param) {
    if (!InitDefaultPrintParam(&defaults)) return 0;
    param = &defaults;
  }
  if (!vgr::BeginPrintJob(*param)) return 0;
  // The view is turned into a page for the job. Its rectangle, its logical position and the
  // current graphics context are put back at the end.
  const TRect savedRect = Rect;
  const TLogCoord savedPos = LogPos;
  vgr::TGContext* savedGc = vgr::GetPGraphicsContext();
  std::int32_t pageW = 0, pageH = 0;
  vgr::PrintPageArea(pageW, pageH);
  SetDocumentPrinting(true);
  SetPrinting(true);
  // Sets the view to the size of a page, and through CalcLogSize its logical size, by which
  // NextPrintLogPos steps. This must come before FirstPrintPage.
  NewRect(TRect{0, 0, pageW, pageH});
  bool first = true;
  // The bound on PrintPage ends the job for a view whose paging does not stop by itself.
  for (bool more = FirstPrintPage(); more && PrintPage <= kMaxPrintPages; more = NextPrintPage()) {
    // Pages before the range are walked through but not drawn, since each position follows from
    // the one before. For pages 3 to 4 the loop passes 1 and 2, prints 3 and 4, and breaks at 5.
    if (PrintPage < param->FromPage) continue;
    if (PrintPage > param->ToPage) break;
    // Called between printed pages and not before the first, which goes onto the page the job
    // begins with.
    if (!first) vgr::NewPrintPage();
    first = false;
    view::PrintViewTree(this, 0, 0);
  }
  vgr::SetGContext(savedGc);
  SetPrinting(false);
  SetDocumentPrinting(false);
  NewRect(savedRect);
  NewLogPos(savedPos);
  PrintPage = 0;
  return vgr::EndPrintJob() ? 1 : 0;
}

// --- CDataContainer -----------------------------------------------------------------------------------

CDataContainer::~CDataContainer() { DropScrollBars(); }

void CDataContainer::Init(const TRect& rect, CDataView* dataView) {
  CView::Init(rect);
  Resize = view::rsFill;
  TakeIn(dataView);
}

// Needs a DataView. Each friend view takes its room out of the area through the reference, so what
// is left after the last one belongs to the DataView. The walk ends at the first null or at the
// bound.
TRect CDataContainer::TakeFriendViews() {
  TRect area{0, 0, Rect.w, Rect.h};
  for (std::size_t i = 0; i < kMaxDialogTypes; ++i) {
    view::CView* friendView = dataView_->InitFriendView(area);
    if (!friendView) break;
    Register(friendView);
  }
  return area;
}

TRect CDataContainer::PlaceScrollBars(const TRect& area) {
  // Remembers the room before the bars are cut off; NewRect works out the new room from it.
  friendArea_ = area;
  if (!dataView_ || !dataView_->ScrollBars) {
    DropScrollBars();
    return area;
  }
  // Makes just the bars that are missing, so a new layout keeps the existing ones. Their moves
  // come back to the container, which is set as their receiver.
  for (const bool horizontal : {true, false}) {
    view::CScrollBar*& bar = horizontal ? HBar : VBar;
    if (bar) continue;
    bar = new view::CScrollBar;
    bar->Init(TRect{}, horizontal);
    bar->SetReceiver(this);
    Register(bar);
  }
  const std::int32_t s = vcore::ScrollBarSize;
  // With a bar size of 16, an area of 200 by 100 leaves 184 by 84: the horizontal bar lies below
  // it, the vertical one to its right, and the corner between them stays free. Small areas stop at
  // zero.
  const TRect rest{area.x, area.y, std::max(0, area.w - s), std::max(0, area.h - s)};
  HBar->NewRect(TRect{rest.x, rest.y + rest.h, rest.w, s});
  VBar->NewRect(TRect{rest.x + rest.w, rest.y, s, rest.h});
  return rest;
}

void CDataContainer::DropScrollBars() {
  for (view::CScrollBar** bar : {&HBar, &VBar}) {
    if (!*bar) continue;
    // A bar still registered here must leave the container's list before it is deleted, or the
    // list would keep a dead pointer.
    if (view::Alive(*bar) && (*bar)->Owner == this) Forget(*bar);
    delete *bar;
    *bar = nullptr;
  }
}

void CDataContainer::LayoutFriendViews() {
  if (!dataView_) return;
  // The old friend views go first; otherwise TakeFriendViews would put a second set beside them.
  dataView_->DoneFriendViews();
  dataView_->NewRect(PlaceScrollBars(TakeFriendViews()));
  InvalidateView();
}

void CDataContainer::NewRect(const TRect& rect) {
  // Both are read before the base call, because that call can resize the DataView, which may lay
  // out its friend views and change friendArea_.
  const TRect old = Rect, laidOut = friendArea_;
  CNodeView::NewRect(rect);
  if (!HBar || (old.w == rect.w && old.h == rect.h)) return;
  // A DataView that laid its friend views out again for the new size has
  // placed the bars; otherwise the room follows the size as the DataView
  // does.
  if (friendArea_.x != laidOut.x || friendArea_.y != laidOut.y || friendArea_.w != laidOut.w ||
      friendArea_.h != laidOut.h)
    return;
  // The room grows or shrinks by as much as the container: from 300 to 340 wide, a room of 260
  // becomes 300, so the friend views keep their width.
  TRect area = friendArea_;
  area.w = std::max(0, area.w + rect.w - old.w);
  area.h = std::max(0, area.h + rect.h - old.h);
  PlaceScrollBars(area);
}

void CDataContainer::SetScrollBar(bool horizontal, const TScrollParams& params) {
  view::CScrollBar* bar = horizontal ? HBar : VBar;
  if (bar) bar->SetParams(params.position, params.minimum, params.maximum, params.page, params.step);
}

void CDataContainer::ScrollDataView(bool horizontal, std::int32_t position) {
  const TLogCoord before = dataView_->LogPos;
  TLogCoord pos = before;
  (horizontal ? pos.x : pos.y) = position;
  dataView_->NewLogPos(pos);
  // The position is read back, since the DataView may have limited it or refused the move. If it
  // did not change, nothing is drawn.
  const TLogCoord now = dataView_->LogPos;
  if (now == before) return;
  std::int32_t dx = 0, dy = 0;
  // FullRepaint asks for a single full drawing and is cleared by it. Otherwise the picture is
  // shifted when CalcPtDiff finds the move small enough.
  if (FullRepaint || !dataView_->CalcPtDiff(before, now, dx, dy)) {
    FullRepaint = false;
    dataView_->InvalidateView();
  } else {
    dataView_->ShiftView(dx, dy);
  }
}

void CDataContainer::ReceiveEvent(vcore::TEvent* event) {
  if (!event || event->Kind == 0) return;
  // A bar's move comes back as the container's command.
  if (event->Kind == vcore::evCommand && event->Code == view::ncScrolled && event->Data != nullptr &&
      (event->Data == HBar || event->Data == VBar)) {
    StopEvent(event);
    const auto* bar = static_cast<const view::CScrollBar*>(event->Data);
    const bool dragging = bar->Dragging();
    // The bar's move is turned into the same broadcast that other senders use, and goes through
    // this method again: a drag becomes a track command, any other move a scroll command, with the
    // position in Info.
    vcore::TEvent command{vcore::evBroadcast, bar->Horizontal() ? (dragging ? cmTrackToX : cmScrollToX)
                                                                : (dragging ? cmTrackToY : cmScrollToY)};
    command.Info = event->Info;
    ReceiveEvent(&command);
    return;
  }
  const std::uint32_t code = event->Code;
  if (event->Kind == vcore::evBroadcast && dataView_ && dataView_->ScrollBars &&
      (code == cmScrollToX || code == cmTrackToX || code == cmScrollToY || code == cmTrackToY)) {
    // Without TrackMode a drag is left to the DataView, and the container does not scroll for it.
    if ((code == cmTrackToX || code == cmTrackToY) && !TrackMode) {
      dataView_->ReceiveEvent(event);
      return;
    }
    StopEvent(event);
    ScrollDataView(code == cmScrollToX || code == cmTrackToX, static_cast<std::int32_t>(event->Info));
    return;
  }
  // A DataView that scrolled itself by the bars' way: they take its
  // logical position. Without bars the command goes on as any broadcast.
  if (event->Kind == vcore::evBroadcast && code == cmUpdateScrollBars && dataView_ && (HBar || VBar)) {
    StopEvent(event);
    if (HBar) HBar->SetPosition(dataView_->LogPos.x);
    if (VBar) VBar->SetPosition(dataView_->LogPos.y);
    DataViewChanged();
    return;
  }
  CNodeView::ReceiveEvent(event);
}

void CDataContainer::TakeIn(CDataView* dataView) {
  dataView_ = dataView;
  if (!dataView) return;
  const TRect area = TakeFriendViews();
  // The DataView is registered after its friend views, so that the room they leave is already
  // known.
  RegisterFirst(dataView);
  dataView->Resize = view::rsFill;
  dataView->NewRect(area);
  // The container makes itself known after the first size is set; until then the DataView has no
  // link here and reports no changes.
  dataView->ContainerRegister(this);
  // A DataView that scrolls by the bars has told so by now.
  if (dataView->ScrollBars) dataView->NewRect(PlaceScrollBars(area));
  else friendArea_ = area;
  Current = dataView;
}

void CDataContainer::TakeOut() {
  CDataView* old = dataView_;
  // Cleared first, so that a call coming back during the steps below finds no DataView. The old
  // one is released but not deleted; that is the caller's business.
  dataView_ = nullptr;
  if (!old) return;
  old->ContainerRegister(nullptr);
  old->DoneFriendViews();
  Forget(old);
  DropScrollBars();
}

void CDataContainer::ChangeDataView(CDataView* dataView, bool dispose) {
  CDataView* old = dataView_;
  TakeOut();
  // Putting the same DataView in again must not delete it. DoneDataView clears the local pointer,
  // not one that the caller holds.
  if (dispose && old && old != dataView) DoneDataView(old);
  TakeIn(dataView);
  InvalidateView();
}

void CDataContainer::DataViewChanged() {}

void CDataContainer::Done() {
  TakeOut();
  CNodeView::Done();
}

// --- The data window ------------------------------------------------------------------------------------

namespace {

// A window holding a DataView's container and its friend bars; the window
// lays the bars along its edges and the container fills what they leave.
class CDataWindow : public vwin::CWindow {
 public:
  CDataWindow(CDataView* dataView, view::CMenuBar* menuBar) : dataView_(dataView), givenMenu_(menuBar) {}
  ~CDataWindow() override {
    delete container_;
    // The window owns the DataView it was given and deletes it here, after the container.
    if (dataView_) DoneDataView(dataView_);
  }

  void CreateInterior() override {
    if (!dataView_) return;
    // Set before the container is built, so the DataView can already reach its window for the
    // title and for Exit.
    dataView_->DataWindow = this;
    container_ = new CDataContainer;
    container_->WindowInterior = true;
    container_->Init(InteriorRect(), dataView_);
    Register(container_);
    container_->Select();
    dataView_->Select();
  }

  void NewRect(const TRect& rect) override {
    vwin::CWindow::NewRect(rect);
    if (container_) container_->NewRect(InteriorRect());
  }

  void ReceiveEvent(vcore::TEvent* event) override {
    if (event && event->Kind == vcore::evBroadcast &&
        (event->Code == cmToggleToolBox || event->Code == cmToggleStatusBar)) {
      StopEvent(event);
      view::CView* bar = event->Code == cmToggleToolBox ? ToolBox : StatusBar;
      if (!bar || bar->Owner != this) return;
      if (bar->IsVisible()) bar->Hide();
      else bar->Show();
      // The size stays the same, but the layout is worked out again, so the container takes or
      // gives back the room of the bar.
      NewRect(Rect);
      InvalidateView();
      return;
    }
    vwin::CWindow::ReceiveEvent(event);
  }

  // Closing (the close box, command 33, Exit) drops a changed document
  // only after the not-saved question.
  void Close() override {
    if (dataView_ && view::Alive(dataView_) && !dataView_->AskSave()) return;
    vwin::CWindow::Close();
  }

  // The order matters: the DataView forgets the window, the container lets go of the DataView, and
  // then the DataView ends itself. By then its Container is null, so its Done does not call back
  // into the container.
  void Done() override {
    if (dataView_) {
      dataView_->DataWindow = nullptr;
      if (!givenMenu_) dataView_->DoneFriendWinViews();
    }
    // The base keeps no pointers to the bars, so its own Done does not reach them after
    // DoneFriendWinViews.
    MenuBar = ToolBox = VToolBox = StatusBar = nullptr;
    if (container_) container_->Done();
    if (dataView_) dataView_->Done();
    vwin::CWindow::Done();
  }

 private:
  CDataView* dataView_;
  // Tells whether the caller brought the menu; null means that the DataView was asked for one.
  view::CMenuBar* givenMenu_;
  CDataContainer* container_ = nullptr;
};

}  // namespace

// Title, frame and system menu are added to whatever style is asked for. The title is WinTitle, or
// Caption while that is empty. From here on the window owns the DataView.
vwin::CWindow* GetDataWindow(CDataView* dataView, const TRect& rect, std::uint32_t style, view::CMenuBar* menuBar) {
  if (!dataView) return nullptr;
  auto* window = new CDataWindow(dataView, menuBar);
  view::CView* menu = menuBar ? static_cast<view::CView*>(menuBar) : dataView->InitFriendMenu();
  view::CView* tools = dataView->InitFriendToolBox();
  view::CView* vtools = dataView->InitFriendVToolBox();
  view::CView* status = dataView->InitFriendStatusBar();
  const std::uint32_t s = style | vwin::wsTitle | vwin::wsFrame | vwin::wsSysMenu;
  const std::string title = dataView->WinTitle.empty() ? dataView->Caption : dataView->WinTitle;
  window->Init(rect, s, title.c_str(), menu, tools, vtools, status);
  return window;
}

vwin::CWindow* CDataViewBase::RunDataAppDV(CDataView* dataView, std::int32_t x, std::int32_t y) {
  // Without a background there is nothing to hold a window. The DataView then still belongs to the
  // caller.
  if (dataView == nullptr || view::PBackground == nullptr) return nullptr;
  vwin::CWindow* window = GetDataWindow(dataView, TRect{x, y, dataView->Rect.w, dataView->Rect.h});
  if (window == nullptr) return nullptr;
  view::PBackground->Register(window);
  window->Show();
  return window;
}

void DoneDataView(CDataView*& dataView) {
  if (!dataView) return;
  CDataView* v = dataView;
  // The caller's pointer is cleared before the view is ended, so code reached from Done cannot
  // find it there any more.
  dataView = nullptr;
  if (view::Alive(v)) v->Done();
  // The module is read while the view exists and released after the delete, because the view's
  // destructor may lie in that very library.
  const w32::HMODULE module = v->Module;
  delete v;
  if (module) w32::FreeLibrary(module);
}

// --- The registry ---------------------------------------------------------------------------------------

bool CDVListElem::OpensId(const TStr3_& id) const {
  return std::any_of(OpenIds.begin(), OpenIds.end(), [&](const TStr3_& o) { return SameId(o, id); });
}

CDataViewBase::~CDataViewBase() { Done(); }

// Unloads the libraries and empties the list. Elements got from Find, and their InitDataView
// pointers, are invalid afterwards.
void CDataViewBase::Done() {
  for (auto& e : list_)
    if (e->Module) w32::FreeLibrary(e->Module);
  list_.clear();
}

std::size_t CDataViewBase::Scan(const std::string& folder) {
  Done();
  std::vector<std::filesystem::path> files;
  // A folder that cannot be opened gives an empty list and no exception.
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    // The name must be longer than prefix and suffix together, so a bare "dv_.so" does not count.
    if (name.size() > std::strlen(kLibraryPrefix) + std::strlen(kLibrarySuffix) &&
        name.compare(0, std::strlen(kLibraryPrefix), kLibraryPrefix) == 0 &&
        name.compare(name.size() - std::strlen(kLibrarySuffix), std::string::npos, kLibrarySuffix) == 0)
      files.push_back(entry.path());
  }
  // Sorted, so the result does not depend on the order of the folder. That order decides which
  // library wins when two give the same type, and which is found first for a file.
  std::sort(files.begin(), files.end());
  for (const std::filesystem::path& file : files) {
    const std::string path = file.string();
    const std::string stem = file.stem().string();
    w32::HMODULE module = w32::LoadLibraryA(path.c_str());
    if (!module) {
      Log(path + ": not a library, skipped");
      continue;
    }
    auto bind = [&](const char* entry) {
      // The entry points carry the library's own name in front: "dv_text.so" has to export
      // "dv_text_InitDataView".
      return reinterpret_cast<void*>(w32::GetProcAddress(module, (stem + "_" + entry).c_str()));
    };
    auto init = reinterpret_cast<TInitDataView>(bind("InitDataView"));
    auto scanData = reinterpret_cast<TScanDataId>(bind("ScanDataId"));
    auto scanOpen = reinterpret_cast<TScanOpenId>(bind("ScanOpenId"));
    auto scanPrepend = reinterpret_cast<TScanPrependId>(bind("ScanPrependId"));
    auto version = reinterpret_cast<TVersion>(bind("Version"));
    auto info = reinterpret_cast<TGetDataViewInfo>(bind("GetDataViewInfo"));
    if (!init || !scanData || !scanOpen || !scanPrepend || !version || !info) {
      Log(path + ": a DataView entry point is missing, skipped");
      w32::FreeLibrary(module);
      continue;
    }
    // The version is checked before the other entry points are called, as a different one may use
    // other parameters.
    if (const std::uint32_t v = version(); v != kDataViewVersion) {
      Log(path + ": version " + std::to_string(v) + " instead of " + std::to_string(kDataViewVersion) + ", skipped");
      w32::FreeLibrary(module);
      continue;
    }
    auto elem = std::make_unique<CDVListElem>();
    scanData(elem->DataId);
    if (elem->DataId == NilId) {
      Log(path + ": no type id, skipped");
      w32::FreeLibrary(module);
      continue;
    }
    if (const CDVListElem* first = Find(elem->DataId)) {
      Log(path + ": type " + IdText(elem->DataId) + " is already given by " + first->Path + ", skipped");
      w32::FreeLibrary(module);
      continue;
    }
    // The walk gets room for ids longer than a type id (".JPEG"), so that
    // a library stepping by its full texts goes on past them; the list
    // keeps the first four characters, each id once (".HTML" cut is ".HTM").
    char id[kScanIdHigh + 1] = {};
    // The same buffer goes in and out, so the library finds its last id there and continues from
    // it. The bound ends a walk that does not come to NilId.
    for (std::size_t i = 0; i < kMaxOpenIds; ++i) {
      scanOpen(kScanIdHigh, id);
      TStr3_ open;
      std::memcpy(open.data(), id, open.size());
      if (open == NilId) break;
      if (std::find(elem->OpenIds.begin(), elem->OpenIds.end(), open) == elem->OpenIds.end())
        elem->OpenIds.push_back(open);
    }
    scanPrepend(elem->PrependId);
    char name[kNameHigh + 1] = {};
    info(kNameHigh, name, elem->Icon);
    elem->Name = BoundedText(kNameHigh, name);
    elem->Path = path;
    // From here the element holds the module, and Done releases it. The skipped libraries above
    // were released on the spot.
    elem->Module = module;
    elem->InitDataView = init;
    list_.push_back(std::move(elem));
  }
  return list_.size();
}

const CDVListElem* CDataViewBase::Find(const TStr3_& id) const {
  for (const auto& e : list_)
    if (SameId(e->DataId, id)) return e.get();
  return nullptr;
}

CDataView* CDataViewBase::LoadInitDataView(const CDVListElem* elem) {
  if (!elem || !elem->InitDataView) return nullptr;
  CDataView* view = elem->InitDataView();
  if (view) view->LoadModule();
  return view;
}

CDataView* CDataViewBase::InitDataView(const TStr3_& id) {
  if (id == NilId) return nullptr;
  // A library whose own type this is goes before those that merely list it among the ids they
  // open.
  if (const CDVListElem* e = Find(id)) return LoadInitDataView(e);
  for (const auto& e : list_)
    if (e->OpensId(id)) return LoadInitDataView(e.get());
  return nullptr;
}

CDataView* CDataViewBase::InitDataViewFile(std::uint32_t high, const char* name, std::uint32_t errHigh, char* err) {
  const std::string path = BoundedText(high, name);
  return OpenFileView(path, path, errHigh, err);
}

CDataView* CDataViewBase::InitDataViewFilePlace(const std::string& file, const std::string& place,
                                                std::uint32_t errHigh, char* err) {
  // The plain file decides the type, while the name with the place goes to the DataView's Open:
  // "a.htm" and "top" give "a.htm#top".
  return OpenFileView(file, place.empty() ? file : file + kPlaceMark + place, errHigh, err);
}

CDataView* CDataViewBase::OpenFileView(const std::string& path, const std::string& name, std::uint32_t errHigh,
                                       char* err) {
  CopyText(errHigh, err, "");
  const std::size_t dot = path.find_last_of('.');
  const std::size_t slash = path.find_last_of("/\\");
  // The dot must belong to the file name: "/dir.d/readme" has none there and finds no DataView.
  // This and the next early return leave err empty.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return nullptr;
  std::string ext = path.substr(dot);
  for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // A longer extension is refused, since MakeId would cut it and match a different type.
  if (ext.size() > 4) return nullptr;
  const TStr3_ id = MakeId(ext.c_str());
  // Pictures go to the image DataView first, whatever else lists them.
  std::vector<const CDVListElem*> order;
  if (const CDVListElem* image = Find(kImageId); image && image->OpensId(id)) order.push_back(image);
  // An image DataView already in front is not added twice. When there is none, order[0] becomes
  // the first list entry, which the loop has already passed, so nothing is left out.
  for (const auto& e : list_)
    if (e.get() != (order.empty() ? nullptr : order[0])) order.push_back(e.get());
  for (const CDVListElem* e : order) {
    if (!e->OpensId(id)) continue;
    CDataView* view = LoadInitDataView(e);
    if (!view) return nullptr;
    // The first DataView that lists the type decides: if it cannot open the file, no other is
    // tried, and its error text goes to the caller.
    if (!view->Open(std::uint32_t(name.size()), name.c_str(), errHigh, err)) {
      DoneDataView(view);
      return nullptr;
    }
    return view;
  }
  return nullptr;
}

bool CDataViewBase::DataViewExists(const TStr3_& id) { return Find(id) != nullptr; }

bool CDataViewBase::GetDataViewProp(const TStr3_& id, std::uint32_t nameHigh, char* name, vgr::TIcon* icon) {
  const CDVListElem* e = Find(id);
  if (!e) return false;
  CopyText(nameHigh, name, e->Name);
  if (icon) *icon = e->Icon;
  return true;
}

// Meant for walking the list: count the index up from 0 until the answer is false.
bool CDataViewBase::GetDataViewProp2(std::uint32_t index, TStr3_& id, std::uint32_t nameHigh, char* name,
                                     vgr::TIcon* icon) {
  if (index >= list_.size()) return false;
  const CDVListElem& e = *list_[index];
  id = e.DataId;
  CopyText(nameHigh, name, e.Name);
  if (icon) *icon = e.Icon;
  return true;
}

void Init_() {
  static bool done = false;
  if (done) return;
  // Set before the work, so a call that comes back here meanwhile returns at once.
  done = true;
  view::Init_();
  vstock::Init_();
  static CDataViewBase base;
  DataViewBase = &base;
  // Scanned once, in the run path as it is now; a path set later does not bring in other libraries
  // by itself.
  base.Scan(vcore::RunPath());
}

}  // namespace vdata
