// The palette page of gl_model (vi_mod/palette.h): the folder's model
// files, their previews, the drop, the tool box and the settings kept in
// the registry.
#include "vi_mod/palette.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "glmodel/paletteview.h"
#include "qk_comp/compiler.h"
#include "qk_main/core.h"
#include "qk_serv/instrument_manager.h"
#include "qk_tool/file_paths.h"
#include "qk_tool/set_path_window.h"
#include "rtbase/str.h"
#include "utilkit/regscan.h"
#include "vi_mod/model.h"
#include "vi_objmodel/library.h"
#include "vi_objmodel_/icons.h"
#include "vi_objmodel_/vocabulary.h"
#include "views/vcore.h"
#include "views/vdlg.h"
#include "views/vgr.h"
#include "views/vstock.h"
#include "views/vtool.h"
#include "views/vview.h"
#include "w32/file.h"
#include "w32/registry.h"

namespace vi_mod {

namespace {

// Lists the model files of a folder, draws a preview of each and loads the dropped one into a
// model instrument. The page owns the tool box and the container; its buttons send commands back
// to the page, which changes the folder or the size and passes it on to the container and its
// view. For each element InitElem makes the preview, InitElemAsync loads the file, RenderElem
// paints and DoneElem releases, all through the single Preview pointer, so one element is in work
// at a time. Init reads the settings before the first scan and Done writes them back.
const std::string kNoFile;
// The red cross of a model that cannot be shown, and its text.
constexpr vgr::TColor kCrossColor = 255;
constexpr std::int32_t kCrossWidth = 5;
constexpr std::uint32_t kCrossTextJustify = vgr::tjCenter | vgr::tjBaseline;
// The container's framework value: it follows the page's size.
constexpr std::uint32_t kContainerResize = view::rsFill;

// The highest index of the text: "abc" gives 2. An empty text gives 0, the same as a text of one
// character, so emptiness has to be tested before this is used.
DWORD TextHighOf(const std::string& s) {
  return s.empty() ? 0 : DWORD(s.size() - 1);
}

// The part after the last separator (either kind).
std::string NamePart(const std::string& path) {
  const std::size_t at = path.find_last_of("/\\");
  return at == std::string::npos ? path : path.substr(at + 1);
}

bool IsDirectory(const char* path) {
  const DWORD a = w32::GetFileAttributesA(path);
  // The invalid value has every bit set, so the directory bit alone would also accept a path that
  // does not exist.
  return a != w32::INVALID_FILE_ATTRIBUTES && (a & w32::FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The folder joined with a name by "/" (none doubled).
std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  const char last = folder.back();
  return last == '/' || last == '\\' ? folder + name : folder + "/" + name;
}

} // namespace

// --- The view ---------------------------------------------------------------------------------

CModelThumbnailView::CModelThumbnailView() {
  if (qk_main::PInstrumentManager != nullptr)
    ClassHandle = qk_main::PInstrumentManager->GetClassHandle(qk_err::High(vi_objmodel::kwGL_MODEL),
                                                              vi_objmodel::kwGL_MODEL);
}

void CModelThumbnailView::Done() {
  Files.clear();
  qk_pal::CThumbnailView::Done();
  ReleasePreview();
}

void CModelThumbnailView::SetFolder(DWORD high, const char* folder) {
  // Folder keeps the requested path even when the scan below falls back to the current directory.
  rtbase::StrAssign(kFolderHigh, Folder, rtbase::StrLength(std::min(high, kFolderHigh), folder),
                    folder);
  std::string scanned = Folder;
  if (!IsDirectory(scanned.c_str())) {
    char current[kFolderHigh + 1] = "";
    const DWORD n = w32::GetCurrentDirectoryA(sizeof current, current);
    // The call gives 0 on failure and the size it needs when the buffer is too short; in both
    // cases current holds no usable path, and the earlier list stays.
    if (n == 0 || n >= sizeof current || !IsDirectory(current)) return;
    scanned = current;
  }
  Files.clear();
  const std::string filter = vi_objmodel_::ModelFileFilter;
  std::size_t start = 0;
  // Splits the filter at semicolons. For "*.a;*.b" the first item ends at 3 and start becomes 4;
  // the second ends at the text's length, 7, and start becomes 8, which ends the loop.
  while (start <= filter.size()) {
    const std::size_t end = std::min(filter.find(';', start), filter.size());
    const std::string item = filter.substr(start, end - start);
    start = end + 1;
    if (item.empty()) continue;
    w32::WIN32_FIND_DATAA found{};
    w32::HANDLE find = w32::FindFirstFileA(JoinPath(scanned, item).c_str(), &found);
    // No match leaves no handle to close, so the next pattern is tried.
    if (find == w32::INVALID_HANDLE_VALUE) continue;
    do {
      if (found.dwFileAttributes & w32::FILE_ATTRIBUTE_DIRECTORY) continue;
      Files.push_back(JoinPath(scanned, found.cFileName));
    } while (w32::FindNextFileA(find, &found));
    w32::FindClose(find);
  }
  // Byte order of the full paths; a name found twice is listed once.
  std::sort(Files.begin(), Files.end());
  // unique drops only neighbouring equals, so it relies on the sort above. Duplicates arise when
  // one file matches two patterns.
  Files.erase(std::unique(Files.begin(), Files.end()), Files.end());
}

// Both results are lasting objects, so the reference never points to a temporary. An index out of
// range gives the shared empty string, which callers take as no file. A reference into Files holds
// only until SetFolder rebuilds the list.
const std::string& CModelThumbnailView::FilePath(INT index) const {
  return index >= 0 && std::size_t(index) < Files.size() ? Files[std::size_t(index)] : kNoFile;
}

void CModelThumbnailView::GetRenderAsyncScheme(DWORD& flags) {
  flags = qk_pal::rsAsynchronous;
}

// Prepares the element without reading its file. Any earlier preview goes first, and an early
// return leaves Preview null, which the later steps treat as a failed preview.
void CModelThumbnailView::InitElem(INT index) {
  ReleasePreview();
  const std::string& path = FilePath(index);
  if (path.empty()) return;
  auto* preview = new (std::nothrow) glmodel::CPaletteModelView;
  if (preview == nullptr) return;
  preview->Init(vcore::TRect{0, 0, kElemSize, kElemSize});
  // The path is copied so that the load reads neither Files nor the index, and a new scan cannot
  // change the path under it.
  rtbase::StrAssign(kPreviewPathHigh, PreviewPath, DWORD(std::min<std::size_t>(path.size(), kPreviewPathHigh + 1)),
                    path.c_str());
  Preview = preview;
  previewFailed = false;
}

// Does the slow part, reading the model, and records only whether it worked; LoadFile returns 0 on
// failure. The error text is dropped, since RenderElem shows one fixed message.
void CModelThumbnailView::InitElemAsync(INT) {
  if (Preview == nullptr) {
    previewFailed = true;
    return;
  }
  char err[kPreviewErrHigh + 1] = "";
  previewFailed = Preview->LoadFile(kPreviewErrHigh, err, rtbase::StrLength(kPreviewPathHigh, PreviewPath),
                                    PreviewPath) == 0;
}

void CModelThumbnailView::RenderElem(INT) {
  if (Preview == nullptr || previewFailed) {
    vgr::SetGCInkColor(kCrossColor);
    vgr::SetGCInkWidth(kCrossWidth);
    vgr::Line(50, 50, 150, 150);
    vgr::Line(50, 150, 150, 50);
    vgr::SetGCTextJustify(kCrossTextJustify);
    // The text box starts at 10 and is 180 deep, so it ends at 190.
    vgr::OutTextXYWD(0, 10, kElemSize, 190 - 10, qk_err::High(vi_objmodel_::errThumbnailNotAvailable),
                     vi_objmodel_::errThumbnailNotAvailable);
    return;
  }
  // The preview paints off-screen and copies its picture into the
  // element's image, the current device.
  Preview->SetPrinting(true);
  Preview->PaintView();
  Preview->SetPrinting(false);
}

void CModelThumbnailView::DoneElem(INT) {
  ReleasePreview();
}

// Called from InitElem, DoneElem and Done, so it must bear repeated calls: with no preview it does
// nothing. The pointer is cleared before the preview is taken down, so nothing can reach it half
// destroyed through the view.
void CModelThumbnailView::ReleasePreview() {
  if (Preview == nullptr) return;
  glmodel::CPaletteModelView* preview = Preview;
  Preview = nullptr;
  preview->Done();
  delete preview;
}

void CModelThumbnailView::GetElemSize(INT, INT& width, INT& height, bool& stretch) {
  width = height = kElemSize;
  stretch = true;
}

// Elements stand for files on disk, so deleting one changes neither the file nor the list.
void CModelThumbnailView::DeleteElem(INT) {}

DWORD CModelThumbnailView::GetElemCount() {
  return DWORD(Files.size());
}

void CModelThumbnailView::GetElemText(INT index, DWORD high, char* text) {
  if (text == nullptr) return;
  const std::string name = NamePart(FilePath(index));
  rtbase::StrAssign(high, text, DWORD(name.size()), name.c_str());
}

DWORD CModelThumbnailView::GetElemClassHandle(INT) {
  return ClassHandle;
}

void CModelThumbnailView::GetElemRequestedWD(INT, INT& width, INT& depth) {
  width = depth = kElemSize;
}

// Chooses the name the instrument keeps. Without a compiler, or in full path mode, that is the
// whole path. Otherwise it is the bare name, "C:/m/a.obj" becoming "a.obj", provided the file is
// found on the search path or the user accepts the path box; a refusal keeps the whole path.
std::string CModelThumbnailView::ResolveModelPath(qk_vinst::CInstrument* instrument,
                                                  const std::string& path) {
  qk_comp::CCompiler* compiler = instrument->PCompiler;
  if (compiler == nullptr || (compiler->Flags & qk_comp::kModeFullPaths) != 0) return path;
  char name[kFolderHigh + 1] = "";
  rtbase::StrAssign(kFolderHigh, name, DWORD(std::min<std::size_t>(path.size(), kFolderHigh + 1)),
                    path.c_str());
  const bool found = qk_tool::FileOnPath(compiler, TextHighOf(path), path.c_str());
  // The box opens only when the file was not found, and it works on the copy in name.
  if (!found && !qk_tool::DoSetPathBox(GetTop(), compiler, kFolderHigh, name)) return path;
  return NamePart(name);
}

void CModelThumbnailView::DropCompleted(INT index, qk_vinst::CInstrument* instrument) {
  // A copy, not a reference into Files: the path box may open before the path is used again for
  // the read.
  const std::string path = FilePath(index);
  // The cast gives null for a null instrument and for one of another class; such a drop is
  // ignored.
  auto* model = dynamic_cast<CGLModel*>(instrument);
  if (path.empty() || model == nullptr) return;
  const std::string kept = ResolveModelPath(model, path);
  rtbase::StrAssign(kFileHigh, model->filePath,
                    DWORD(std::min<std::size_t>(kept.size(), kFileHigh + 1)), kept.c_str());
  char err[kPreviewErrHigh + 1] = "";
  // The read uses the full path, whatever shorter name was kept in filePath. After a failure the
  // kept name stays, but the steps below, which need a loaded model, are skipped.
  if (!model->model.ReadModel(kPreviewErrHigh, err, TextHighOf(path), path.c_str(), nullptr) ||
      !model->ModelLoaded())
    return;
  model->UpdateInfoRecord();
  model->PlaceModel();
  model->FinalizeReadSelf(kPreviewErrHigh, err);
}

// --- The container ----------------------------------------------------------------------------

void CModelThumbnailContainer::CreateThumbnailView(qk_pal::CThumbnailView*& view,
                                                   const vcore::TRect& rect) {
  view = new CModelThumbnailView;
  view->Init(rect);
}

void CModelThumbnailContainer::SetFolder(DWORD high, const char* folder) {
  // The view's list is rebuilt first, so the container then updates itself from the new elements.
  if (CModelThumbnailView* v = ModelView()) v->SetFolder(high, folder);
  InvalidateView();
  ContentUpdated();
}

// --- The page -----------------------------------------------------------------------------------

qk_pal::CAbstractPaletteNode* MakeModelPalette() {
  auto* page = new (std::nothrow) CModelPalette;
  // Construction and Init are separate steps; the caller gets null when memory runs out.
  if (page != nullptr) page->Init();
  return page;
}

// Builds the page from the top down: icons, buttons, tool box, then the container in the space
// left. The 100 by 100 rectangle is a starting size that the Resize values adapt later.
void CModelPalette::Init() {
  view::CView::Init(vcore::TRect{0, 0, 100, 100});
  ToolBox = new vtool::CToolBox;
  ToolBox->Init(vcore::TRect{0, 0, Rect.w, kToolBoxHeight});
  ToolBox->Resize = view::rsRight;
  Register(ToolBox);
  w32::HMODULE module = vi_objmodel::HThisDLLInstance;
  vgr::InitResIconsNum(module, vi_objmodel_::idIconLarger, &IconLarger, &IconLargerGrey);
  vgr::InitResIconsNum(module, vi_objmodel_::idIconSmaller, &IconSmaller, &IconSmallerGrey);
  ToolBox->ButtonW = ToolBox->ButtonH = kToolButtonSize;
  // The table copies the icon values, so both icon pairs must be loaded before it.
  const struct {
    vgr::TIcon Icon, Grey;
    std::uint32_t Command;
    const char* Hint;
  } buttons[] = {
      {vstock::siconOpen, vstock::siconGOpen, cmChooseFolder, vi_objmodel_::BrowseDirTitle},
      {IconSmaller, IconSmallerGrey, cmSmallerThumbnails, vi_objmodel_::DecreaseThumbSize},
      {IconLarger, IconLargerGrey, cmLargerThumbnails, vi_objmodel_::IncreaseThumbSize},
  };
  for (int k = 0; k < 3; ++k) {
    Buttons[k].Init(vcore::TRect{0, 0, kToolButtonSize, kToolButtonSize}, buttons[k].Icon,
                    buttons[k].Grey, buttons[k].Command, buttons[k].Hint);
    Buttons[k].Page = this;
    ToolBox->AddView(&Buttons[k], 0);
    // The gap between the folder button and the size buttons.
    if (k == 0) ToolBox->AddSpace();
  }
  ToolBox->Layout();
  // Read after Layout, so it uses the height the box ended with. With a box 30 high, the container
  // starts at 30 and is 70 high.
  const INT top = ToolBox->Rect.y + ToolBox->Rect.h;
  Container = new CModelThumbnailContainer;
  Container->Init(0, top, Rect.w, Rect.h - top);
  Container->Resize = kContainerResize;
  Register(Container);
  ReadPreferences();
  // A step of 0 moves nothing but still limits the index just read, sets the button states and
  // gives the container its size.
  ChangeThumbSize(0);
  if (Container != nullptr) Container->SetFolder(kFolderHigh, Folder);
}

// Turns a click into a command event and hands it straight to the page, whose ReceiveEvent does
// the work. A button without a page does nothing.
void CPaletteToolButton::Fire() {
  if (Page == nullptr) return;
  vcore::TEvent ev;
  ev.Kind = vcore::evCommand;
  ev.Code = Command;
  ev.Target = Page;
  Page->ReceiveEvent(&ev);
}

void CModelPalette::Done() {
  WritePreferences();
  if (Container != nullptr) {
    CModelThumbnailContainer* c = Container;
    // Cleared before the container is taken down, so page methods called meanwhile see null and
    // skip it.
    Container = nullptr;
    c->Done();
    delete c;
  }
  if (ToolBox != nullptr) {
    vtool::CToolBox* t = ToolBox;
    ToolBox = nullptr;
    // The buttons are the page's: they leave the box before it goes.
    for (CPaletteToolButton& b : Buttons) b.Done();
    t->Done();
    delete t;
  }
  // The icons go after the buttons that show them.
  vgr::DoneIcons(IconLarger, IconLargerGrey);
  vgr::DoneIcons(IconSmaller, IconSmallerGrey);
  qk_pal::CAbstractPaletteNode::Done();
}

void CModelPalette::ChangeThumbSize(INT step) {
  if (step > 0 && ThumbSizeIndex < kThumbSizeCount - 1) ++ThumbSizeIndex;
  if (step < 0 && ThumbSizeIndex > 0) --ThumbSizeIndex;
  // The index may come from the registry, out of range. With five sizes, a stored 9 becomes 4, the
  // last valid index.
  ThumbSizeIndex = std::min(ThumbSizeIndex, kThumbSizeCount - 1);
  if (ToolBox != nullptr) {
    if (ThumbSizeIndex > 0)
      ToolBox->Enable(cmSmallerThumbnails);
    else
      ToolBox->Disable(cmSmallerThumbnails);
    if (ThumbSizeIndex < kThumbSizeCount - 1)
      ToolBox->Enable(cmLargerThumbnails);
    else
      ToolBox->Disable(cmLargerThumbnails);
  }
  if (Container == nullptr) return;
  const INT size = kThumbSizes[ThumbSizeIndex];
  Container->SetThumbnailSize(size, size);
  Container->ContentUpdated();
  Container->InvalidateView();
}

void CModelPalette::ReceiveEvent(vcore::TEvent* event) {
  qk_pal::CAbstractPaletteNode::ReceiveEvent(event);
  // Tested after the base class has had the event, so its changes to the kind count here.
  if (event == nullptr || (event->Kind & vcore::evAnyCommand) == 0) return;
  switch (event->Code) {
    case cmChooseFolder: {
      char folder[kFolderHigh + 1] = "";
      // The dialog edits a copy, so cancelling leaves Folder as it was.
      rtbase::StrAssign(kFolderHigh, folder, rtbase::StrLength(kFolderHigh, Folder), Folder);
      if (vdlg::GetDirName(this, vi_objmodel_::BrowseDirTitle, vi_objmodel_::BrowseDirComment,
                           kFolderHigh, folder) == vdlg::cmOK) {
        rtbase::StrAssign(kFolderHigh, Folder, rtbase::StrLength(kFolderHigh, folder), folder);
        if (Container != nullptr) Container->SetFolder(kFolderHigh, Folder);
      }
      break;
    }
    case cmSmallerThumbnails:
      ChangeThumbSize(-1);
      break;
    case cmLargerThumbnails:
      ChangeThumbSize(1);
      break;
    default:
      // An unknown command leaves without StopEvent, so it is not marked as handled.
      return;
  }
  StopEvent(event);
}

bool CModelPalette::FillInstrumentWithSelectedData(DWORD high, char* message,
                                                   qk_vinst::CInstrument* instrument) {
  // Without a container there is nothing to fill in; the result is true and the message is
  // untouched.
  if (Container == nullptr) return true;
  return Container->FillInstrumentWithSelectedData(high, message, instrument);
}

// --- Settings ---------------------------------------------------------------------------------

void CModelPalette::ReadPreferences() {
  using namespace vi_objmodel_;
  const std::string path = vcore::GetRegistryIniPath(0);
  bool folderFound = false;
  vscan::CRegScannerA user;
  if (user.Init(0, nullptr, DWORD(path.size()), path.c_str(), w32::HKEY_CURRENT_USER)) {
    if (user.SetSection(qk_err::High(kUserPreferences), kUserPreferences)) {
      char folder[kFolderHigh + 1] = "";
      if (user.GetKeyStr(qk_err::High(kModelPathValue), kModelPathValue, kFolderHigh, folder)) {
        folder[kFolderHigh] = '\0';
        rtbase::StrAssign(kFolderHigh, Folder, rtbase::StrLength(kFolderHigh, folder), folder);
        folderFound = true;
      }
      DWORD index = 0;
      // Taken as stored; ChangeThumbSize limits it afterwards, so it has to run before the index
      // is used.
      if (user.GetKeyCard(qk_err::High(kThumbSizeValue), kThumbSizeValue, index)) ThumbSizeIndex = index;
    }
    user.Done();
  }
  if (folderFound) return;
  vscan::CRegScannerA machine;
  // Read only: the installation's default never asks to be written.
  machine.hklmWarning = 255;
  if (!machine.Init(0, nullptr, DWORD(path.size()), path.c_str(), w32::HKEY_LOCAL_MACHINE)) return;
  if (machine.SetSection(qk_err::High(kStartupPreferences), kStartupPreferences)) {
    char folder[kFolderHigh + 1] = "";
    if (machine.GetKeyStr(qk_err::High(kModelPathValue), kModelPathValue, kFolderHigh, folder)) {
      folder[kFolderHigh] = '\0';
      rtbase::StrAssign(kFolderHigh, Folder, rtbase::StrLength(kFolderHigh, folder), folder);
    }
  }
  machine.Done();
}

void CModelPalette::WritePreferences() {
  using namespace vi_objmodel_;
  const std::string path = vcore::GetRegistryIniPath(0);
  vscan::CRegScannerA user;
  if (!user.Create(0, nullptr, DWORD(path.size()), path.c_str(), w32::HKEY_CURRENT_USER)) return;
  // The section is created only when it cannot be selected. If both fail nothing is stored, but
  // the scanner is still closed.
  if (user.SetSection(qk_err::High(kUserPreferences), kUserPreferences) ||
      user.CreateSection(qk_err::High(kUserPreferences), kUserPreferences)) {
    user.SetKeyStr(qk_err::High(kModelPathValue), kModelPathValue, kFolderHigh, Folder);
    user.SetKeyCard(qk_err::High(kThumbSizeValue), kThumbSizeValue, ThumbSizeIndex);
  }
  user.Done();
}

} // namespace vi_mod
