// DataViews: document views that open, save, print and scroll one document,
// the container that holds one inside another view, the window made for
// one, and the registry of the DataView libraries of the run directory.
//
// vdata::CDataView is a node view (its first 68 operations) followed by the
// DataView's own operations, from LoadModule to DoneFriendWinViews, in the
// order below; DataView libraries derive from it and override them.
//
// Logical coordinates (TLogCoord): a DataView scrolls in units of its own
// choice (the base: pixels). It keeps its logical position (the first unit
// shown), its logical size (the units that fit in its rectangle, from
// CalcLogSize) and its logical dimension (the document's extent). Whoever
// scrolls it sets NewLogPos and moves the shown pixels by CalcPtDiff and
// ShiftView, or repaints.
//
// Documents: Open and Save of a named file open a stream on it and hand it
// to OpenStream and SaveStream; the File commands (33 exit, 192 new, 193
// open, 194 open read-only, 195 save, 196 save as, 197 and 502 print, 198
// printer setup, 199 page setup) reaching the DataView's ReceiveEvent as
// command events (kind 0x1000 or 0x2000) run the file dialogs (filled from
// GetOpenId and GetSaveId), ask before a changed document is dropped and
// show the errors in message boxes. Paths chosen in the dialogs are used as
// chosen. A save writes a new file beside the old one and puts it in its
// place only when the whole document was written, so a failed save never
// destroys the file it was to replace. The view notes what its file was on
// disk when it was read or last saved (NoteFileOnDisk: its modification
// time and size); the save command asks before it writes over that file
// once another program has changed it, and No gives the save up.
//
// Scroll bars: a DataView whose ScrollBars flag is set when it comes into
// a container (or when the container lays its friend views out again)
// gets the container's two bars, the vertical one along the right edge and
// the horizontal one along the bottom of the room the friend views leave;
// the DataView takes the rest. The DataView gives each bar its values
// (SetScrollBar). A bar the user moves comes back to the container as the
// command cmScrollToX (cmTrackToX while its thumb is dragged; ...Y for the
// vertical bar), kind 0x2000, Info the position: the container sets the
// DataView's logical position from it (a track command only in track
// mode; otherwise the DataView gets it) and shifts the DataView's picture
// by CalcPtDiff and ShiftView, or paints it whole. A DataView that scrolls
// itself the bars' way sends its container the same command (kind 0x2000)
// and then cmUpdateScrollBars: the container that shows the bars has them
// take its logical position and is told (DataViewChanged); one without
// bars passes the command on as any broadcast.
//
// Printing: Print pages the document: it gives the view the page's size in
// display units, then shows page after page (FirstPrintPage, NextPrintPage:
// FirstPrintLogPos and NextPrintLogPos move the logical position) and
// paints each in the printing state.
//
// DataView libraries (plug-ins): a library dv_NAME.so in the run directory
// exports InitDataView, ScanDataId, ScanOpenId, ScanPrependId, Version and
// GetDataViewInfo in its namespace and, for GetProcAddress, under the C
// names NAME-of-the-file + "_" + entry (QK_DATAVIEW_EXPORTS below makes
// them). The registry loads only those, keeps one CDVListElem for each type
// id and creates DataViews by type id or by a file's extension.
//
// Ownership: a DataView made by the registry (InitDataView,
// InitDataViewFile) belongs to the caller, who ends it with DoneDataView
// (Done, delete, and the library reference of LoadModule let go). A
// container does not own its DataView. A data window (GetDataWindow) owns
// its container and its DataView; its maker deletes the window after Done.
//
// Threads: GUI thread only; the registry is scanned on the GUI thread too.
// Errors: operations answer FALSE and, where they take an error buffer,
// fill it with the system's text for the error.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "views/vgr.h"
#include "views/vscroll.h"
#include "views/vstream.h"
#include "views/vview.h"
#include "views/vwin.h"
#include "w32/module.h"

namespace view {
class CMenuBar;
class CPopUpMenu;
}  // namespace view

namespace vdata {

using vcore::TRect;

// A DataView type id: 4 characters (".TXT"), a bounded string of highest
// index 3 (no terminator when all four are used).
using TStr3_ = std::array<char, 4>;
// The nil id: no type (four zero bytes).
inline constexpr TStr3_ NilId = {0, 0, 0, 0};
inline constexpr std::uint32_t kIdHigh = 3;
// An id from a text (its first four characters; the rest zero).
TStr3_ MakeId(const char* text);
// Equal without regard to case (ASCII letters).
bool SameId(const TStr3_& a, const TStr3_& b);
// The id's characters up to its first zero.
std::string IdText(const TStr3_& id);

// The type id of the image DataView, which opens picture files first.
inline constexpr TStr3_ kImageId = {'.', 'I', 'M', 'G'};

// The version every DataView library answers.
inline constexpr std::uint32_t kDataViewVersion = 1024;

struct TLogCoord {
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool operator==(const TLogCoord&) const = default;
};

// File name fields hold up to 259 characters and a terminator.
inline constexpr std::uint32_t kFileNameHigh = 259;
inline constexpr std::uint32_t kCaptionHigh = 79;
// Printing paging stops after this many pages whatever the view answers.
inline constexpr std::uint32_t kMaxPrintPages = 10000;

// The File commands the base handles.
enum : std::uint32_t {
  cmFileExit = 33,
  cmFileNew = 192,
  cmFileOpen = 193,
  cmFileOpenRead = 194,
  cmFileSave = 195,
  cmFileSaveAs = 196,
  cmFilePrint = 197,
  cmFilePrinterSetup = 198,
  cmFilePageSetup = 199,
  cmFilePrintTool = 502,
  // The items of the DataView's own pop-up menu.
  cmEditCut = 209,
  cmEditCopy = 210,
  cmEditPaste = 211,
  cmEditDelete = 212,
};

// Commands a DataView's embedder sends it (all of kind 0x2000 unless said
// otherwise); the base ignores them, a DataView that cares acts on them.
enum : std::uint32_t {
  cmDocumentAttached = 576,  // the view now shows its embedder's document
  cmDitherBitmaps = 578,     // dither colour bitmaps when painting them
  cmTidyBitmaps = 579,       // keep bitmaps in the display's own form
  cmViewSelected = 584,      // kind 0x1000: the embedder was selected
};

// What is still being typed goes into the document before anything asks
// about the document or keeps it: a close, Exit, New, Open and a stop
// first send the broadcast cmTakeTypedEdits (kind 0x2000) down the views
// they end (TakeTypedEdits). Every view that edits in place (a sheet's
// cell editor, a table's edit line, a name in its box) takes the typed
// value as its confirming key would and lets the broadcast go on; one
// whose document refuses the value keeps its editor open with it (saying
// why, as a refused entry does) and sets teTypedEditRefused in Info.
inline constexpr std::uint32_t cmTakeTypedEdits = 589;
inline constexpr std::uint32_t teTypedEditRefused = 1u << 0;
// Sends cmTakeTypedEdits down root (null does nothing); FALSE when a view
// refused what was typed, so that the caller goes no further.
bool TakeTypedEdits(view::CView* root);

// Commands a data container takes (kind 0x2000; Info the new logical
// coordinate as a signed value): scrolling to a logical x (y), and the
// same while the scroll bar's thumb is dragged (acted on only in track
// mode). cmUpdateScrollBars brings the container's bars up to date.
enum : std::uint32_t {
  cmScrollToX = 64,
  cmTrackToX = 65,
  cmScrollToY = 66,
  cmTrackToY = 67,
  cmUpdateScrollBars = 598,
};

// Capability bits of a DataView (GetCapabilities): logical positions set
// from outside, pages, a document that plays.
enum : std::uint32_t {
  dcLogPos = 1u << 0,
  dcPages = 1u << 1,
  dcPlay = 1u << 2,
};

// Play modes: stop, play once, play over and over.
enum : std::uint32_t {
  pmStop = 0,
  pmPlayOnce = 1,
  pmPlayRepeat = 3,
};

// Flag bits of the first flag word (DVFlags): the document is shown at its
// original size and scrolls; the flag a DataView sets when it is made.
enum : std::uint32_t {
  dfOriginalSize = 1u << 0,
  dfDefault = 0x8000,
};
// Bit of the second flag word (DVFlags2).
enum : std::uint32_t {
  df2Fixed = 1u << 0,
};

// DataView option bits (Options): the view is the background of an
// instrument panel.
enum : std::uint32_t {
  dvoPanelBackground = 1u << 16,
};

// The values of one of a container's scroll bars (CScrollBar::SetParams).
struct TScrollParams {
  std::int32_t position = 0, minimum = 0, maximum = 0, page = 1, step = 1;
};

class CDataContainer;

// What a document's file was on disk when the document read it or last
// saved it: its path (mapped), modification time (nanoseconds of the file
// system's clock) and size. An empty path: no file is known.
struct TFileStamp {
  std::string Path;
  std::int64_t Written = 0;
  std::uint64_t Size = 0;
};

class CDataView : public view::CNodeView {
 public:
  CDataView();
  ~CDataView() override;

  // Sets the rectangle, builds the own pop-up menu (a File pop-up with
  // open, save, save as and print; cut, copy, paste and delete) and the
  // logical size of the rectangle.
  void Init(const TRect& rect);

  // --- Node view operations the base changes ----------------------------------------------------
  // Ends the friend views, the menu, the print record and the node view.
  void Done() override;
  // A right press shows the own pop-up menu (its choice comes back as a
  // command event, kind 0x1000); the File commands above; the rest as a
  // node view.
  void ReceiveEvent(vcore::TEvent* event) override;
  // The node view's NewRect, then the logical size of the new rectangle.
  void NewRect(const TRect& rect) override;
  // Prints the document page by page (see the header's opening).
  qk::BOOL Print(vgr::TPrintParam* param) override;

  // --- The DataView's operations -------------------------------------------------------------------
  // Loads the DataView's library once more into Module (the base loads none).
  virtual void LoadModule();
  // Told before and after a whole document is printed.
  virtual void SetDocumentPrinting(bool printing);
  // The DataView's type id (the base: NilId).
  virtual TStr3_ GetDataId();
  virtual void SetEditable(bool editable);
  virtual void SetEmbedded(bool embedded);
  // The container holding the view (null: none).
  virtual void ContainerRegister(CDataContainer* container);
  // Shows a title on the DataView's window (when it has one) and keeps it.
  virtual void SetWinTitle(const char* title);
  // The pixel shift between two logical positions; FALSE when it is larger
  // than the view (repaint instead of shifting).
  virtual bool CalcPtDiff(const TLogCoord& from, const TLogCoord& to, std::int32_t& dx, std::int32_t& dy);
  // The logical size of a width and height in pixels (the base: pixels).
  virtual void CalcLogSize(std::int32_t width, std::int32_t height, TLogCoord& size);
  virtual void NewLogSize(TLogCoord size);
  // Takes a new logical position (the base keeps it and tells the container).
  virtual void NewLogPos(TLogCoord pos);
  virtual void NewLogDim(TLogCoord dim);
  // The document's natural size in pixels (the base: the logical dimension).
  virtual void GetOriginalSize(std::int32_t& width, std::int32_t& height);
  // The view's print record, made with the defaults when there is none.
  virtual vgr::TPrintParam* InitDefaultPrintPageParam();
  // Paging: the first (next, previous) page is shown at its logical
  // position; FALSE when there is none.
  virtual bool FirstPrintPage();
  virtual bool NextPrintPage();
  virtual bool PrevPrintPage();
  // The logical position of the first (next, previous) page: pages go down
  // the document by the logical size, then across; FALSE past the end.
  virtual bool FirstPrintLogPos(TLogCoord& pos);
  virtual bool NextPrintLogPos(TLogCoord& pos);
  virtual bool PrevPrintLogPos(TLogCoord& pos);
  // Plays a moving document once or over and over, or stops it (pmStop
  // ...; the base has none).
  virtual void Play(std::uint32_t mode);
  // What the view can do besides showing a document (dc... bits; the base
  // none).
  virtual std::uint32_t GetCapabilities();
  // The page shown (from 1) of a paged document, and showing another (the
  // base: 0, and nothing).
  virtual std::uint32_t GetPage();
  virtual void SetPage(std::uint32_t page);
  // Whether the view gives data of the id (the base: its own id).
  virtual bool DataCompatible(const TStr3_& id);
  virtual void CopyData(CDataView* source);
  // An empty, saved document without a name.
  virtual void Clear();
  virtual bool DataEmpty();
  // Reads (writes) the named file through OpenStream (SaveStream); FALSE
  // with the error text in err (highest index errHigh). On success both
  // file names take the name. A save that answers FALSE with an empty
  // text was given up by the user (a dialog cancelled): the File commands
  // then show no failure box.
  virtual bool Open(std::uint32_t high, const char* name, std::uint32_t errHigh, char* err);
  virtual bool Save(std::uint32_t high, const char* name, std::uint32_t errHigh, char* err);
  // Read (write) the document from (to) an open stream; the base has no
  // document and answers FALSE with an empty error.
  virtual bool OpenStream(vstream::CStream* stream, std::uint32_t errHigh, char* err);
  virtual bool SaveStream(vstream::CStream* stream, std::uint32_t errHigh, char* err);
  // Reads the document from a resource of a module (null: the program):
  // the type by name (typeHigh, type; any case, "#4193" too) or, when the
  // name is empty, by the number typeId; the resource by name (nameHigh,
  // name) or, when that is empty, by the number id. The resource's bytes
  // go to OpenStream through a memory stream. FALSE with the system's text
  // when the module has no such resource.
  virtual bool OpenResource(w32::HMODULE module, std::uint32_t typeHigh, const char* type, std::uint32_t typeId,
                            std::uint32_t nameHigh, const char* name, std::uint32_t id, std::uint32_t errHigh,
                            char* err);
  virtual void SetSaved(bool saved);
  virtual bool DataSaved();
  // The view's record inside a container document.
  virtual std::uint32_t DocSize();
  virtual bool OpenDoc(vstream::CStream* stream);
  virtual bool SaveDoc(vstream::CStream* stream);
  // Whether the view opens (saves) files of the id (the base: its own id).
  virtual bool AbleOpen(std::uint32_t high, const char* id);
  virtual bool AbleSave(std::uint32_t high, const char* id);
  // The file types of the open (save) dialog, one per call: NilId gives
  // the first, each id the next, the last gives NilId and an empty
  // description. The base: ".*" (all files), then the view's id.
  virtual void GetOpenId(std::uint32_t high, char* id, std::uint32_t descHigh, char* desc);
  virtual void GetSaveId(std::uint32_t high, char* id, std::uint32_t descHigh, char* desc);
  // Views beside the DataView in its container, one per call: each takes
  // its room from rect; null when no further one is wanted.
  virtual view::CView* InitFriendView(TRect& rect);
  virtual void DoneFriendViews();
  // The menu bar, tool boxes and status bar of the DataView's own window
  // (null: none); DoneFriendWinViews ends them.
  virtual view::CMenuBar* InitFriendMenu();
  virtual view::CView* InitFriendToolBox();
  virtual view::CView* InitFriendVToolBox();
  virtual view::CView* InitFriendStatusBar();
  virtual void DoneFriendWinViews();

  // --- Fields --------------------------------------------------------------------------------------
  std::string Caption;                  // the DataView's name (79 characters)
  std::string WinTitle;                 // the title last set
  char FileName[kFileNameHigh + 1] = {};
  char FileName2[kFileNameHigh + 1] = {};
  bool Editable = true;
  bool Saved = true;
  bool Embedded = false;
  bool DocPrinting = false;
  TLogCoord LogPos;
  TLogCoord LogSize;
  TLogCoord LogDim;
  w32::HMODULE Module = nullptr;        // set by LoadModule
  view::CPopUpMenu* Menu = nullptr;     // the own pop-up menu (owned)
  CDataContainer* Container = nullptr;
  vgr::TPrintParam* PrintParam = nullptr;  // owned; made on demand
  vwin::CWindow* DataWindow = nullptr;  // the window of GetDataWindow
  std::uint32_t PrintPage = 0;          // the page being printed (from 1)
  TLogCoord PrintPos;                   // its logical position
  std::uint32_t DVOptions = 0;          // dvo... bits
  // The DataView's flag words (df... bits of the first; the second word's
  // bit 0 keeps scrolling and resizing from acting on the document).
  std::uint32_t DVFlags = 0;
  std::uint32_t DVFlags2 = 0;
  // The DataView scrolls by its container's scroll bars (see the header's
  // opening).
  bool ScrollBars = false;

  // --- Helpers -------------------------------------------------------------------------------------
  void SetFileNames(const char* name);
  // Asks whether a changed document is to be saved first (Yes saves it),
  // after what is still being typed went into it (TakeTypedEdits): TRUE
  // when the caller may go on (saved, No, or saved now); FALSE for Cancel
  // and for a typed value the document refused.
  bool AskSave();
  // Notes the file as it is on disk now, after the document was read from
  // it or saved to it (Open and Save do; a view that reads and writes its
  // files itself calls it); a file that cannot be read leaves none noted.
  void NoteFileOnDisk(const char* name);
  // Whether name is the noted file and another program has changed it
  // since (its time or its size differ); FALSE for any other file, one
  // that is gone, or when none is noted.
  bool FileChangedOnDisk(const char* name) const;
  // The question before a save over name: when it is the noted file and
  // another program changed it since (FileChangedOnDisk), the user is
  // asked whether to write over it (No, the default, gives the save up).
  // TRUE when the save may go on. Every save of a noted file asks so; the
  // box's title is title, or the view's caption without one.
  bool MayOverwrite(const char* name, const char* title = nullptr);
  TFileStamp FileStamp;

 protected:
  // The File commands; TRUE when the command was one of them.
  bool FileCommand(std::uint32_t command);
  bool DoOpenCommand(bool readOnly);
  bool DoSaveCommand(bool askName);
};

// A node view holding one DataView (and the friend views it asks for)
// over its area. The DataView follows the container's size.
class CDataContainer : public view::CNodeView {
 public:
  ~CDataContainer() override;
  // Registers the DataView (and its friend views) over the rectangle.
  void Init(const TRect& rect, CDataView* dataView);
  void Done() override;
  // Puts another DataView in; the old one is taken out (and, with
  // dispose, ended with DoneDataView).
  virtual void ChangeDataView(CDataView* dataView, bool dispose);
  // Told when the DataView's logical position, size or dimension changed
  // (scroll bars follow it); the base does nothing.
  virtual void DataViewChanged();
  CDataView* DataView() const { return dataView_; }
  // Lays the DataView's friend views out anew after it changed which it
  // shows: they are ended (DoneFriendViews), asked for again
  // (InitFriendView) and the DataView takes the room they (and the scroll
  // bars) leave.
  void LayoutFriendViews();
  // The bars' commands (see the header's opening); the rest as a node view.
  void ReceiveEvent(vcore::TEvent* event) override;
  // The scroll bars follow the new size.
  void NewRect(const TRect& rect) override;
  // Gives a scroll bar (when the container shows it) the DataView's values.
  void SetScrollBar(bool horizontal, const TScrollParams& params);
  // The scroll bars while the DataView's ScrollBars flag is set (owned;
  // null otherwise).
  view::CScrollBar* HBar = nullptr;
  view::CScrollBar* VBar = nullptr;

  // The DataView follows a scroll bar's thumb while it is dragged.
  bool TrackMode = false;
  void SetTrackMode(bool on) { TrackMode = on; }
  // The container's option set; element coTrackWhenShown asks a DataView
  // shown on its own (not embedded) to switch track mode on.
  std::uint32_t ContainerOptions = 0;
  static constexpr std::uint32_t coTrackWhenShown = 1u << 9;
  // Set when the DataView's picture cannot be shifted and is to be painted
  // whole after the next scroll.
  bool FullRepaint = false;
  // Set by a data window (GetDataWindow) on the container it fills its
  // client area with, before the DataView comes in: that DataView is the
  // window's own document. A DataView told ContainerRegister by any other
  // container is embedded in something else (an instrument, a pane).
  bool WindowInterior = false;

 private:
  void TakeIn(CDataView* dataView);
  void TakeOut();
  // Registers the friend views the DataView asks for; the room they leave.
  TRect TakeFriendViews();
  // Makes, places or ends the scroll bars in the room the friend views
  // left (area); the DataView's part of it.
  TRect PlaceScrollBars(const TRect& area);
  void DropScrollBars();
  // Sets the DataView's logical position from a bar's command and shows
  // the new part (horizontal: the x coordinate).
  void ScrollDataView(bool horizontal, std::int32_t position);
  CDataView* dataView_ = nullptr;
  // The room the friend views left at the last layout.
  TRect friendArea_{};
};

// The window of a DataView: a container over the client area and the
// friend menu bar, tool boxes and status bar. style: window style bits
// (vwin.h), with title, frame and close box always; menuBar: a menu bar to
// use instead of the DataView's friend menu (null: ask the DataView). The
// window is not registered; the caller registers, shows and, after its
// Done, deletes it. The window's title is the DataView's caption.
// The broadcasts cmToggleToolBox and cmToggleStatusBar (kind 0x2000, sent
// by the DataView when its settings show or hide a bar) show the hidden
// tool box or status bar, or hide the shown one, and the container takes
// the room the bars leave.
inline constexpr std::uint32_t cmToggleToolBox = 57;
inline constexpr std::uint32_t cmToggleStatusBar = 59;
vwin::CWindow* GetDataWindow(CDataView* dataView, const TRect& rect, std::uint32_t style = 0,
                             view::CMenuBar* menuBar = nullptr);

// Ends a DataView made by a library: Done, delete, then the library
// reference taken by its LoadModule. Sets the pointer to null.
void DoneDataView(CDataView*& dataView);

// --- The registry -------------------------------------------------------------------------------------
// Entry points of a DataView library.
using TInitDataView = CDataView* (*)();
using TScanDataId = void (*)(TStr3_& id);
using TScanOpenId = void (*)(std::uint32_t high, char* id);
using TScanPrependId = void (*)(TStr3_& id);
using TVersion = std::uint32_t (*)();
using TGetDataViewInfo = void (*)(std::uint32_t high, char* name, vgr::TIcon& icon);

// The highest index of the id buffer the registry's open-id walk passes.
inline constexpr std::uint32_t kScanIdHigh = 31;
// Open ids a library may list (more are left out).
inline constexpr std::size_t kMaxOpenIds = 64;

class CDVListElem {
 public:
  TStr3_ DataId = NilId;
  std::vector<TStr3_> OpenIds;
  TStr3_ PrependId = NilId;
  std::string Name;           // from GetDataViewInfo (79 characters)
  vgr::TIcon Icon = nullptr;
  std::string Path;           // the library file
  w32::HMODULE Module = nullptr;  // loaded while the registry lists it
  TInitDataView InitDataView = nullptr;
  bool OpensId(const TStr3_& id) const;
};

class CDataViewBase {
 public:
  CDataViewBase() = default;
  ~CDataViewBase();
  CDataViewBase(const CDataViewBase&) = delete;
  CDataViewBase& operator=(const CDataViewBase&) = delete;

  // Lists the DataView libraries (dv_*.so) of a folder in name order,
  // forgetting the earlier list. A file that is no DataView library, lacks
  // an entry point or answers another version is skipped with a log line;
  // of two libraries with one type id the first wins and the second is
  // logged. Gives the number listed.
  std::size_t Scan(const std::string& folder);
  // Lets every library go.
  void Done();

  // A new DataView of a type id (case does not count), found by its type
  // id or, failing that, by one of its open ids; null when none.
  CDataView* InitDataView(const TStr3_& id);
  CDataView* InitDataView(const char* id) { return InitDataView(MakeId(id)); }
  // A new DataView for a file (by its extension among the open ids; the
  // image DataView, type kImageId, first when it lists the extension) with
  // the file opened; null when no type opens it or the file does not open
  // (its error text in err when given).
  CDataView* InitDataViewFile(std::uint32_t high, const char* name, std::uint32_t errHigh = 0,
                              char* err = nullptr);
  // The same for a place in the file (an anchor, without its "#"): the
  // type is chosen by the file's extension and the DataView opens the file
  // named with "#" and the place after it, which the HTML viewer shows
  // scrolled to that anchor; an empty place opens the file alone.
  CDataView* InitDataViewFilePlace(const std::string& file, const std::string& place, std::uint32_t errHigh = 0,
                                   char* err = nullptr);
  bool DataViewExists(const TStr3_& id);
  bool DataViewExists(const char* id) { return DataViewExists(MakeId(id)); }
  // The name and icon of a type (either pointer may be null); FALSE when
  // the type is unknown.
  bool GetDataViewProp(const TStr3_& id, std::uint32_t nameHigh, char* name, vgr::TIcon* icon);
  // The same by index (0 first, name order of the files); FALSE past the end.
  bool GetDataViewProp2(std::uint32_t index, TStr3_& id, std::uint32_t nameHigh, char* name, vgr::TIcon* icon);
  // Creates the DataView of an entry and lets it load its module.
  CDataView* LoadInitDataView(const CDVListElem* elem);
  // Runs a DataView as a data application window: its data window at x, y
  // with the view's size, registered with the application's background
  // and shown. The caller owns the window (which owns the view from then
  // on: Done, then delete); null, with the view left to the caller, when
  // there is no background.
  vwin::CWindow* RunDataAppDV(CDataView* dataView, std::int32_t x, std::int32_t y);
  void DoneDataView(CDataView*& dataView) { vdata::DoneDataView(dataView); }

  const std::vector<std::unique_ptr<CDVListElem>>& Elements() const { return list_; }
  const CDVListElem* Find(const TStr3_& id) const;

 private:
  // A DataView of the type path's extension opens, opened on name.
  CDataView* OpenFileView(const std::string& path, const std::string& name, std::uint32_t errHigh, char* err);
  std::vector<std::unique_ptr<CDVListElem>> list_;
};

// The registry, made and scanned over the run directory by Init_.
extern CDataViewBase* DataViewBase;

// The all-files text of the open dialogs.
extern const char* const _AllFiles;

// Makes the registry and scans the run directory (once; later calls do
// nothing). GUI thread.
void Init_();

}  // namespace vdata

// Exports the six entry points of a DataView library under C names for
// GetProcAddress: the library file dv_note.so exports dv_note_InitDataView
// and so on, each calling the function of the same name in namespace ns.
#define QK_DATAVIEW_EXPORTS(ns)                                                                           \
  extern "C" __attribute__((visibility("default"))) vdata::CDataView* ns##_InitDataView() {               \
    return ns::InitDataView();                                                                            \
  }                                                                                                       \
  extern "C" __attribute__((visibility("default"))) void ns##_ScanDataId(vdata::TStr3_& id) {             \
    ns::ScanDataId(id);                                                                                   \
  }                                                                                                       \
  extern "C" __attribute__((visibility("default"))) void ns##_ScanOpenId(std::uint32_t high, char* id) {   \
    ns::ScanOpenId(high, id);                                                                             \
  }                                                                                                       \
  extern "C" __attribute__((visibility("default"))) void ns##_ScanPrependId(vdata::TStr3_& id) {          \
    ns::ScanPrependId(id);                                                                                \
  }                                                                                                       \
  extern "C" __attribute__((visibility("default"))) std::uint32_t ns##_Version() { return ns::Version(); } \
  extern "C" __attribute__((visibility("default"))) void ns##_GetDataViewInfo(std::uint32_t high, char* name, \
                                                                               vgr::TIcon& icon) {          \
    ns::GetDataViewInfo(high, name, icon);                                                                \
  }
