// The archive file box (qk_odbc/file_box.h) and the engine's operations
// that run it: ShowFileBox and UpdateFileBox.
#include "qk_odbc/file_box.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "qk_comp/redirection.h"
#include "qk_file/file_ops.h"
#include "qk_main/session.h"
#include "qk_odbc/engine.h"
#include "qk_odbc_/icons.h"
#include "qk_odbc_/texts.h"
#include "qk_serv/run_messages.h"
#include "qk_serv/users.h"
#include "qk_vinst/instrument.h"
#include "text_util.h"
#include "views/vdlg.h"
#include "views/vgdi.h"
#include "views/vgr.h"
#include "views/vstock.h"
#include "w32/codepage.h"
#include "w32/path.h"

namespace qk_odbc {

using namespace detail;

namespace {

// The box's style: a sizeable dialog tool window with a title, a frame
// and a zoom box.
constexpr std::uint32_t kStyle = 2823;
// Sizes at 96 pixels an inch (s: scaled by the display's resolution).
constexpr std::int32_t kWidth = 470;      // s
constexpr std::int32_t kHeight = 240;     // s
constexpr std::int32_t kMargin = 5;
constexpr std::int32_t kStatusY = 215;
constexpr std::int32_t kStatusWidth = 230;
constexpr std::int32_t kStatusHeight = 20;  // s
constexpr std::int32_t kCaptionHeight = 20;  // s
constexpr std::int32_t kListWidth = 210;    // s
constexpr std::int32_t kGroupGap = 10;
constexpr std::int32_t kGroupRaise = 5;
constexpr std::int32_t kGroupTitleExtra = 20;
constexpr std::int32_t kButtonWidth = 80;   // s
constexpr std::int32_t kButtonHeight = 24;  // s
constexpr std::int32_t kButtonGap = 5;
constexpr std::int32_t kDisplayDpi = 96;
constexpr DWORD kTemplateErrorHigh = 255;

// A text of section "qk_odbc" of the runtime message file, or its default.
std::string Message(const char* key, const char* defaultText) {
  qk_serv::CRuntimeMessageScanner& texts = qk_main::RunMsgScanner;
  texts.Scanner.SetSection(qk_err::High(qk_odbc_::_MessageSection), qk_odbc_::_MessageSection);
  return texts.GetKeyPMsg(Len(key) - 1, key, Len(defaultText) - 1, defaultText);
}

std::int32_t HotPos(const char* key) {
  qk_serv::CRuntimeMessageScanner& texts = qk_main::RunMsgScanner;
  texts.Scanner.SetSection(qk_err::High(qk_odbc_::_MessageSection), qk_odbc_::_MessageSection);
  return std::int32_t(texts.GetKeyHotPos(Len(key) - 1, key, 0));
}

std::int32_t TextWidth(const std::string& text) {
  return vgr::GetTextW2(vgr::DefaultFont(), std::uint32_t(text.size()), text.c_str());
}

// The path shortened to a width: the folders after the first one give way
// to "..." from the left until it fits (the name itself always stays).
std::string PathToWidth(const std::string& path, std::int32_t width) {
  if (TextWidth(path) <= width) return path;
  const std::size_t head = path.find_first_of("\\/"), name = path.find_last_of("\\/");
  if (head == std::string::npos || head == name) return path;
  std::string shortened = path;
  for (std::size_t next = path.find_first_of("\\/", head + 1); next != std::string::npos && next <= name;
       next = path.find_first_of("\\/", next + 1)) {
    shortened = path.substr(0, head + 1) + "..." + path.substr(next);
    if (TextWidth(shortened) <= width) break;
  }
  return shortened;
}

// A file's name as the operator knows it: the native path the platform's
// mapping gives (the list keeps the system's own, written with backslashes).
std::string ShownPath(const char* path) { return w32::Utf8ToCp1250(w32::MapPathA(path)); }

// The file a name stands for, through the platform's path mapping; false
// when there is none.
bool FileIdentity(const std::string& name, dev_t& device, ino_t& inode) {
  struct stat st {};
  if (::stat(w32::MapPathA(name).c_str(), &st) != 0) return false;
  device = st.st_dev;
  inode = st.st_ino;
  return true;
}

// The operator's login level does not reach the archive's access level.
bool AccessRefused(const CFileDescriptor& descriptor) {
  return descriptor.Access != kNoAccess && qk_serv::GetUserManager() != nullptr &&
         descriptor.Access < qk_main::LoginLevel;
}

}  // namespace

std::int32_t ScaledSize(std::int32_t size) {
  std::int32_t dpi = kDisplayDpi;
  if (w32::HDC dc = w32::CreateICA("DISPLAY", nullptr, nullptr, nullptr)) {
    if (const int d = w32::GetDeviceCaps(dc, w32::LOGPIXELSY); d > 0) dpi = d;
    w32::DeleteDC(dc);
  }
  return size * dpi / kDisplayDpi;
}

void CArchiveFileBox::Init(CDataEngine* engine, char* typeId, char* file, bool* deleteAfter) {
  engine_ = engine;
  typeId_ = typeId;
  file_ = file;
  deleteAfter_ = deleteAfter;
  copy_ = engine->Descriptor != nullptr && engine->Descriptor->EngineKind == kEngineDBF;
  const std::string title = Message(qk_odbc_::_SelectArchiveFileKey, qk_odbc_::_SelectArchiveFile);
  vwin::CWindow::Init(vcore::TRect{0, 0, ScaledSize(kWidth), ScaledSize(kHeight)}, kStyle, title.c_str());
  std::int32_t cw = 0, ch = 0;
  GetClientSize(cw, ch);

  // The status line along the bottom of the interior (at 215 when the
  // interior is tall enough), the list above it.
  const std::int32_t statusY = std::min(kStatusY, ch - ScaledSize(kStatusHeight));
  StatusLine.Init(vcore::TRect{kMargin, statusY, kStatusWidth, ScaledSize(kStatusHeight)}, "");
  Register(&StatusLine);
  const std::string caption = Message(qk_odbc_::_ArchiveFilesKey, qk_odbc_::_ArchiveFiles);
  Caption.Init(vcore::TRect{kMargin, kMargin, ScaledSize(kListWidth), ScaledSize(kCaptionHeight)}, caption.c_str());
  Register(&Caption);
  const std::int32_t listY = kMargin + ScaledSize(kCaptionHeight);
  List.Init(vcore::TRect{kMargin, listY, ScaledSize(kListWidth), std::max(0, statusY - kMargin - listY)});
  List.Receiver = this;
  Register(&List);

  // The presentations, each as wide as its name needs.
  const std::string groupTitle = Message(qk_odbc_::_PresentationKey, qk_odbc_::_Presentation);
  std::int32_t groupWidth = TextWidth(groupTitle) + kGroupTitleExtra;
  const std::int32_t charWidth = vgr::GetCharW(vgr::DefaultFont(), 'M');
  vlist::CListElem* e;
  if (engine->Descriptor != nullptr)
    for (bool more = engine->Descriptor->DataViews.GetFirst(e); more; more = engine->Descriptor->DataViews.GetNext(e)) {
      auto* dv = static_cast<CDataViewDescriptor*>(e);
      Presentations.push_back(dv);
      groupWidth = std::max(groupWidth, TextWidth(dv->Name) + 3 * charWidth);
    }
  const std::int32_t groupX = kMargin + ScaledSize(kListWidth) + kGroupGap;
  Group.Init(vcore::TRect{groupX, listY - kGroupRaise, groupWidth, 0}, groupTitle.c_str());
  Group.SetHotPos(HotPos(qk_odbc_::_PresentationPKey));
  Register(&Group);
  std::int32_t selected = -1;
  for (std::size_t i = 0; i < Presentations.size(); ++i) {
    const CDataViewDescriptor& dv = *Presentations[i];
    vcont::CRadioButton* radio = Group.AddRadioButton(kDataViewNameHigh, dv.Name, 0);
    const DWORD kind = engine->Descriptor->EngineKind;
    const bool enabled = vdata::DataViewBase != nullptr && vdata::DataViewBase->DataViewExists(dv.TypeId) &&
                         !(kind == kEngineDBF && !(dv.Flags & dvForDBF)) &&
                         !(kind == kEngineODBC && !(dv.Flags & dvForODBC));
    radio->SetDisable(!enabled);
    Radios.push_back(radio);
    // The last enabled one marked first, else the first enabled one.
    if (enabled && ((dv.Flags & dvDefault) || selected < 0)) selected = std::int32_t(i);
  }
  Group.SetValue(selected >= 0 ? 1u << selected : 0);

  // The button column at the right.
  const std::int32_t buttonX = groupX + groupWidth + kGroupGap;
  std::int32_t y = listY - kGroupRaise;
  const auto button = [&](vcont::CButton& b, const char* key, const char* text, const char* hotKey,
                          std::uint32_t command, bool isDefault) {
    const std::string t = Message(key, text);
    b.Init(vcore::TRect{buttonX, y, ScaledSize(kButtonWidth), ScaledSize(kButtonHeight)}, t.c_str(), command,
           isDefault);
    b.SetHotPos(HotPos(hotKey));
    Register(&b);
    y += ScaledSize(kButtonHeight) + kButtonGap;
  };
  button(ShowButton, qk_odbc_::_ShowKey, qk_odbc_::_Show, qk_odbc_::_ShowPKey, vcore::cmOK, true);
  button(CloseButton, qk_odbc_::_CloseKey, qk_odbc_::_Close, qk_odbc_::_ClosePKey, vcore::cmCancel, false);
  if (copy_)
    button(CopyButton, qk_odbc_::_CopyDotKey, qk_odbc_::_CopyDot, qk_odbc_::_CopyPKey, cmCopyArchiveFile, false);
  // The width the group and the buttons need.
  const std::int32_t frame = Rect.w - cw;
  NewRect(vcore::TRect{Rect.x, Rect.y, buttonX + ScaledSize(kButtonWidth) + kMargin + frame, Rect.h});
}

void CArchiveFileBox::Done() {
  std::vector<view::CView*> own{&StatusLine, &Caption, &List, &Group, &ShowButton, &CloseButton};
  if (copy_) own.push_back(&CopyButton);
  for (view::CView* v : own) {
    if (v->Owner == this) Forget(v);
    v->Done();
  }
  Files.DisposeList();
  vwin::CWindow::Done();
}

void CArchiveFileBox::Refresh() {
  const std::string kept = List.GetString(List.GetSelIndex());
  List.DeleteAll();
  engine_->CreateFileList(Files);
  std::int32_t select = 1, line = 0;
  vlist::CBListElem* e;
  for (bool more = Files.GetFirst(e); more; more = Files.GetNext(e)) {
    const char* text = static_cast<CFileListElem*>(e)->Text;
    ++line;
    List.AddString(text);
    if (!kept.empty() && kept == text) select = line;
  }
  List.SetSelIndex(line > 0 ? select : 0);
  UpdateStatus();
}

namespace {

// The element of the list at a line (from 1), or null.
CFileListElem* ElementAt(vlist::CBList& files, std::int32_t line) {
  vlist::CBListElem* e;
  std::int32_t i = 0;
  for (bool more = files.GetFirst(e); more; more = files.GetNext(e))
    if (++i == line) return static_cast<CFileListElem*>(e);
  return nullptr;
}

}  // namespace

void CArchiveFileBox::UpdateStatus() {
  const CFileListElem* elem = ElementAt(Files, List.GetSelIndex());
  Store(elem != nullptr ? PathToWidth(ShownPath(elem->Path), kStatusWidth) : std::string(), kPathHigh, Status);
  StatusLine.SetText(Status);
  StatusLine.InvalidateView();
}

void CArchiveFileBox::ReceiveEvent(vcore::TEvent* event) {
  if (event != nullptr && (event->Kind & vcore::evAnyCommand)) {
    if (event->Code == cmCopyArchiveFile && copy_) {
      StopEvent(event);
      Copy();
      return;
    }
    if (event->Code == vcont::ncSelectionMoved) {
      UpdateStatus();
    } else if (event->Code == vcore::cmClose) {
      event->Code = vcore::cmCancel;
    }
  }
  vwin::CWindow::ReceiveEvent(event);
}

std::uint32_t CArchiveFileBox::Exec() {
  std::uint32_t answer = 0;
  do answer = vwin::CWindow::Exec();
  while (answer != vcore::cmOK && answer != vcore::cmCancel && !view::Terminating());
  if (answer == vcore::cmOK && !Prepare()) answer = vcore::cmCancel;
  return answer;
}

bool CArchiveFileBox::Prepare() {
  const CFileListElem* elem = ElementAt(Files, List.GetSelIndex());
  if (elem == nullptr) return false;
  const std::uint32_t value = Group.GetValue();
  CDataViewDescriptor* dv = nullptr;
  for (std::size_t i = 0; i < Presentations.size() && i < 32; ++i)
    if (value & (1u << i)) {
      dv = Presentations[i];
      break;
    }
  if (dv == nullptr) return false;
  char made[kPathHigh + 1] = {}, error[kTemplateErrorHigh + 1] = {};
  const DWORD pathHigh = Len(elem->Path) > 0 ? Len(elem->Path) - 1 : 0;
  bool ok = true;
  const char* file = elem->Path;
  if (dv->Flags & dvOwnTemplate) {
    ok = dv->PrepareTemplateFile(pathHigh, elem->Path, kPathHigh, made, kTemplateErrorHigh, error);
    file = made;
  } else if (dv->Flags & dvDefaultTemplate) {
    ok = dv->PrepareDefaultTemplateFile(engine_, pathHigh, elem->Path, kPathHigh, made, kTemplateErrorHigh, error);
    file = made;
  }
  if (!ok) {
    vdlg::DoMessageBox2(this, qk_odbc_::_Warning, error, nullptr, nullptr, vdlg::mbOK, vstock::iconEMark);
    return false;
  }
  std::memset(typeId_, 0, 5);
  std::memcpy(typeId_, dv->TypeId.data(), 4);
  Store(file, kPathHigh, file_);
  *deleteAfter_ = (dv->Flags & (dvOwnTemplate | dvDefaultTemplate)) != 0;
  return true;
}

void CArchiveFileBox::Copy() {
  const CFileListElem* elem = ElementAt(Files, List.GetSelIndex());
  if (elem == nullptr) {
    vdlg::DoMessageBox2(this, qk_odbc_::_Error, qk_odbc_::_NoFileSelected, nullptr, nullptr, vdlg::mbOK,
                        vstock::iconEMark);
    return;
  }
  char target[kPathHigh + 1] = {};
  Store(std::string("*.") + engine_->Descriptor->FileExtension, kPathHigh, target);
  if (vdlg::GetOutFileName(this, qk_odbc_::_CopyFileTitle, kPathHigh, target) != vdlg::cmOK) return;
  const std::string source = elem->Path, to = Text(kPathHigh, target);
  // The same file under another spelling (another case, another
  // separator, a link) would be emptied by copying it onto itself.
  dev_t sd = 0, td = 0;
  ino_t si = 0, ti = 0;
  if (to == source || (FileIdentity(source, sd, si) && FileIdentity(to, td, ti) && sd == td && si == ti)) {
    vdlg::DoMessageBox2(this, qk_odbc_::_Error, qk_odbc_::_CopySameName, nullptr, nullptr, vdlg::mbOK,
                        vstock::iconEMark);
    return;
  }
  DWORD code = 0;
  char message[kPathHigh + 1] = {};
  FIOR::CRed2A* red = engine_->Instrument != nullptr ? engine_->Instrument->PRed : nullptr;
  if (!qk_file::CopyFileA(red, 0, 0, 0, DWORD(source.size() - 1), source.c_str(), DWORD(to.size() - 1), to.c_str(),
                          code, kPathHigh, message))
    vdlg::DoMessageBox2(this, qk_odbc_::_Error, message, nullptr, nullptr, vdlg::mbOK, vstock::iconEMark);
}

void CDataEngine::ShowFileBox() {
  if (Descriptor == nullptr) return;
  if (AccessRefused(*Descriptor)) {
    vdlg::DoMessageBox2(Instrument, qk_odbc_::_Warning, qk_odbc_::_NoAccessRight, nullptr, nullptr, vdlg::mbOK,
                        qk_odbc_::PiconLock);
    return;
  }
  if (auto* open = static_cast<CArchiveFileBox*>(FileBox)) {
    if (auto* owner = dynamic_cast<view::CNodeView*>(open->Owner)) owner->MoveToFirst(open);
    open->Show();
    open->Select();
    return;
  }
  auto* root = Instrument != nullptr ? dynamic_cast<view::CNodeView*>(Instrument->GetRoot()) : nullptr;
  if (root == nullptr) return;
  char typeId[5] = {}, file[kPathHigh + 1] = {};
  bool deleteAfter = false;
  auto* box = new CArchiveFileBox;
  box->Init(this, typeId, file, &deleteAfter);
  FileBox = box;
  box->Refresh();
  // Centred on the window of the instrument that asked for it.
  const std::uint32_t answer = Instrument->RunModal(box, view::rmCenterOwner);
  FileBox = nullptr;
  box->Done();
  delete box;
  if (answer == vcore::cmOK) RunDataView(typeId, Len(file) > 0 ? Len(file) - 1 : 0, file, deleteAfter);
}

void CDataEngine::UpdateFileBox() {
  if (auto* open = static_cast<CArchiveFileBox*>(FileBox)) open->Refresh();
}

}  // namespace qk_odbc
