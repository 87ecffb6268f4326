// The library browser in its two variants: the floating window "Paleta
// obrázků" that the drawing editor opens (CLibraryPaletteWindow) and the
// draw plug-in's page of the instrument palette (CDrawPaletteNode, made by
// MakePaletteNode). Both show the libraries that their own manager finds
// on the search directories in a combo box, the chosen library's items as
// thumbnails (four sizes, 64 x 64 at the start), the selected item's
// preview and texts, and switch between inserting copies and references.
// Both keep their layout and choices under HKEY_CURRENT_USER in the key
// of the framework's registry path with "\Draw", section "Palette".
//
// The shared part (CLibraryBrowser) is held by each variant; the variant
// hands it its events and says where its views go.
//
// Ownership: a browser owns its views, its manager (and with it every
// library found) and its size table; the current library is the
// manager's. Threads: the GUI thread; the scan runs one directory per
// idle event. Errors: message boxes owned by the browser's root.
#pragma once

#include <cstdint>

#include "drawlib/item_views.h"
#include "drawlib/manager.h"
#include "qk_pal/palette_node.h"
#include "views/vcont.h"
#include "views/vtool.h"
#include "views/vwin.h"

namespace FIOR {
class CRed2A;
}

namespace drawlib {

// Commands of the browsers.
inline constexpr std::uint32_t cmOpenLibrary = 193;
inline constexpr std::uint32_t cmZoomIn = 1001;
inline constexpr std::uint32_t cmZoomOut = 1002;
inline constexpr std::uint32_t cmReferenceMode = 1003;
inline constexpr std::uint32_t cmPaletteClosed = 12000;
inline constexpr std::uint32_t ncComboMoved = 70;
inline constexpr std::uint32_t ncComboConfirmed = 74;
// State bits.
inline constexpr DWORD bsScanComplete = 1u << 0;
inline constexpr DWORD bsReloadCurrent = 1u << 30;
inline constexpr DWORD bsIdlePending = 1u << 31;
// The thumbnail sizes and the one a browser starts with.
inline constexpr DWORD kSizeCount = 4;
inline constexpr INT kThumbnailSizes[kSizeCount] = {20, 40, 64, 100};
inline constexpr DWORD kStartSize = 2;
// The paths text: highest index.
inline constexpr DWORD kPathsHigh = 2047;
// The settings key below the registry path, its section and values.
extern const char* const kSettingsKey;
extern const char* const kPaletteSection;
extern const char* const kPaletteTitle;

// The "Paths" value the browsers and the add-to-library window share: read
// (empty when the key, section or value is missing; a longer text cut to
// kPathsHigh characters) and written (key and section made when missing).
void ReadSharedPaths(char (&paths)[kPathsHigh + 1]);
void WriteSharedPaths(const char* paths);

// The status line of the window: a text of 260 characters.
class CLibraryStatusView : public view::CView {
 public:
  char Text[kPathHigh + 1] = "";
  void PaintView() override;
  void SetText(DWORD high, const char* text);
};

class CLibraryBrowser {
 public:
  enum class TVariant { Window, Page };

  CLibrarySplitterPane Outer;
  CLibrarySplitterPane Inner;
  CItemInfoView Info;
  CLibraryContainer* Thumbnails = nullptr;  // owned
  CItemPreviewView Preview;
  vcont::CComboBox Combo;
  vtool::CToolBox* Tools = nullptr;         // the variant's
  CLibraryStatusView* Status = nullptr;     // the window's
  CLibraryManager* Manager = nullptr;       // owned, made at the first idle turn
  CLibrary* Current = nullptr;              // the manager's
  DWORD State = 0;
  DWORD SizeIndex = kStartSize;
  char Paths[kPathsHigh + 1] = "";
  FIOR::CRed2A* Redirection = nullptr;

  explicit CLibraryBrowser(TVariant variant) : variant_(variant) {}

  // The tools into the tool box, the views into host over area (host's
  // coordinates), the settings read, the idle start requested.
  void Build(view::CNodeView* host, vtool::CToolBox* tools, const TRect& area);
  void Layout(const TRect& area);
  // The browser's part of an event; true when it took it.
  bool HandleEvent(vcore::TEvent* event);
  void ReadSettings();
  void WriteSettings();
  // The end: paths kept, settings written, manager and views ended.
  void Done();

  // The steps of the browser, also driven directly by tests.
  void IdleStart();
  void ScanComplete();
  void SelectComboLibrary();
  void OpenLibraryFile();
  void Zoom(bool larger);
  void ReferenceModeChanged();
  void ShowSelected();
  void SaveCurrent();
  bool ReferenceChecked() const;

 private:
  view::CEventHandler* BoxOwner() const;
  void SetReferenceTool(bool on);
  void UpdateZoomTools();
  TVariant variant_;
  view::CNodeView* host_ = nullptr;
  bool done_ = false;
  // The thumbnail zoom tools' pictures (804, 805) and their grey forms.
  vgr::TIcon zoomInIcon_ = nullptr, zoomInGrey_ = nullptr;
  vgr::TIcon zoomOutIcon_ = nullptr, zoomOutGrey_ = nullptr;
};

class CLibraryPaletteWindow : public vwin::CWindow {
 public:
  view::CEventHandler* OwnerHandler = nullptr;
  CLibraryBrowser Browser{CLibraryBrowser::TVariant::Window};

  void Init(view::CEventHandler* owner, FIOR::CRed2A* redirection);
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void CreateInterior() override;
  void NewRect(const TRect& rect) override;
  virtual void ReadSettings() { Browser.ReadSettings(); }
  virtual void WriteSettings() { Browser.WriteSettings(); }

 private:
  vtool::CToolBox tools_;
  CLibraryStatusView status_;
  bool closed_ = false;
  bool done_ = false;
  bool built_ = false;
};

class CDrawPaletteNode : public qk_pal::CAbstractPaletteNode {
 public:
  CLibraryBrowser Browser{CLibraryBrowser::TVariant::Page};

  void Init(const TRect& rect);
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void NewRect(const TRect& rect) override;
  bool FillInstrumentWithSelectedData(DWORD high, char* message, qk_vinst::CInstrument* instrument) override;
  virtual void ReadSettings() { Browser.ReadSettings(); }
  virtual void WriteSettings() { Browser.WriteSettings(); }

 private:
  vtool::CToolBox tools_;
  bool done_ = false;
};

}  // namespace drawlib
