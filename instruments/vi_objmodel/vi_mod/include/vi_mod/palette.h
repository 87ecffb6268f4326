// The palette page of gl_model: a live thumbnail of every model file (OBJ,
// 3DS, DXF) of one folder, ordered by the bytes of their full paths, under
// a tool box that chooses the folder (193) and makes the thumbnails
// smaller (1100) or larger (1101). The folder and the size index are kept
// per user in the registry ("UserPreferences", with the installation's
// folder of "StartupPreferences" as the default). A thumbnail dropped on
// the application makes a gl_model holding that model.
//
// Each thumbnail is a glmodel::CPaletteModelView: made on the GUI thread
// (InitElem), its file read on the thumbnail view's worker
// (InitElemAsync), painted off-screen on the GUI thread (RenderElem) and
// released (DoneElem). A model that cannot be read shows a red cross and
// "Náhled není k dispozici".
//
// Ownership: the page owns its tool box and its buttons, its container
// (which owns the view) and its four button icons; the view owns the file list and the
// preview of the element being prepared. Threads: the GUI thread, except
// InitElemAsync on the view's worker, which touches only the preview
// InitElem made. Errors: registry values that are missing or unusable
// leave the defaults (size index 2, no folder); a folder that is not a
// directory lists the current directory; a dropped model that cannot be
// read leaves the new instrument without a model, silently.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qk/types.h"
#include "qk_pal/thumbnail_container.h"
#include "qk_pal/thumbnail_view.h"
#include "views/vgr.h"
#include "views/vtool.h"

namespace glmodel {
class CPaletteModelView;
}

namespace vi_mod {

using qk::DWORD;
using qk::INT;

// The tool box's commands.
inline constexpr std::uint32_t cmChooseFolder = 193;
inline constexpr std::uint32_t cmSmallerThumbnails = 1100;
inline constexpr std::uint32_t cmLargerThumbnails = 1101;
// The thumbnail sizes by index (pixels, square), and the default index.
inline constexpr INT kThumbSizes[] = {20, 40, 64, 90, 120};
inline constexpr DWORD kThumbSizeCount = 5;
inline constexpr DWORD kDefaultThumbIndex = 2;
// The longest folder (highest index) and full file path kept.
inline constexpr DWORD kFolderHigh = 259;
inline constexpr DWORD kPreviewPathHigh = 2047;
// An element's natural and requested size.
inline constexpr INT kElemSize = 200;
// The tool box's height and the size of its buttons.
inline constexpr INT kToolBoxHeight = 26;
inline constexpr INT kToolButtonSize = 24;
// The error buffer of a preview's or a drop's reading.
inline constexpr DWORD kPreviewErrHigh = 31;

// The thumbnails of the model files of a folder.
class CModelThumbnailView : public qk_pal::CThumbnailView {
public:
  CModelThumbnailView();
  void Done() override;
  void GetRenderAsyncScheme(DWORD& flags) override;
  void InitElem(INT index) override;
  void InitElemAsync(INT index) override;
  void DoneElem(INT index) override;
  void GetElemSize(INT index, INT& width, INT& height, bool& stretch) override;
  void RenderElem(INT index) override;
  void DeleteElem(INT index) override;
  DWORD GetElemCount() override;
  void GetElemText(INT index, DWORD high, char* text) override;
  DWORD GetElemClassHandle(INT index) override;
  void GetElemRequestedWD(INT index, INT& width, INT& depth) override;
  void DropCompleted(INT index, qk_vinst::CInstrument* instrument) override;

  // Lists the model files of a folder (the current directory when it is
  // not one; when that is not one either, the list stays as it was).
  virtual void SetFolder(DWORD high, const char* folder);
  // The full path of element index ("" when there is none).
  const std::string& FilePath(INT index) const;

  DWORD ClassHandle = qk_pal::kNoClassHandle;
  std::vector<std::string> Files;  // full paths, in byte order
  char Folder[kFolderHigh + 1] = "";
  glmodel::CPaletteModelView* Preview = nullptr;
  char PreviewPath[kPreviewPathHigh + 1] = "";
  bool previewFailed = false;

private:
  // The path of a dropped model as the instrument keeps it: the bare name
  // when the application finds it by its name (or the user set a path for
  // it), the full path otherwise.
  std::string ResolveModelPath(qk_vinst::CInstrument* instrument, const std::string& path);
  void ReleasePreview();
};

class CModelThumbnailContainer : public qk_pal::CThumbnailContainer {
public:
  void CreateThumbnailView(qk_pal::CThumbnailView*& view, const vcore::TRect& rect) override;
  // The view lists the folder; the page takes the new list.
  virtual void SetFolder(DWORD high, const char* folder);
  CModelThumbnailView* ModelView() const { return static_cast<CModelThumbnailView*>(View()); }
};

class CModelPalette;

// A button of the page's tool box: its command goes to the page itself,
// wherever the window's focus is.
class CPaletteToolButton : public vtool::CToolButton {
public:
  void Fire() override;
  CModelPalette* Page = nullptr;
};

class CModelPalette : public qk_pal::CAbstractPaletteNode {
public:
  void Init();
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  bool FillInstrumentWithSelectedData(DWORD high, char* message,
                                      qk_vinst::CInstrument* instrument) override;

  // A step of the size index (+1, -1, 0), clamped to the table; the
  // buttons' states and the container's thumbnails follow it.
  void ChangeThumbSize(INT step);
  void ReadPreferences();
  void WritePreferences();

  CModelThumbnailContainer* Container = nullptr;
  vtool::CToolBox* ToolBox = nullptr;
  // The folder button, the smaller and the larger size button (the page's).
  CPaletteToolButton Buttons[3];
  DWORD ThumbSizeIndex = kDefaultThumbIndex;
  vgr::TIcon IconLarger = nullptr, IconLargerGrey = nullptr;
  vgr::TIcon IconSmaller = nullptr, IconSmallerGrey = nullptr;
  char Folder[kFolderHigh + 1] = "";
};

// A page made and initialised (the core owns it).
qk_pal::CAbstractPaletteNode* MakeModelPalette();

} // namespace vi_mod
