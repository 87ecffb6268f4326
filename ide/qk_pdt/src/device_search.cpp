// The device search: the temporary copy of the PAR text, the search
// thread and the driver's callbacks, the progress window, the selection
// window with its tree of tick marks, and the inspector's command that
// runs them.
#include "qk_pdt/device_search.h"

#include <algorithm>
#include <deque>
#include <map>
#include <mutex>
#include <string_view>

#include "dv_note/textview.h"
#include "qk/cp1250.h"
#include "qk_pdt/config_window.h"
#include "qk_pdt/icons.h"
#include "qk_pdt/writer.h"
#include "rtbase/codepage.h"
#include "rtbase/file.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"
#include "views/vcont.h"
#include "views/vdlg.h"
#include "views/vgr.h"
#include "views/vmsg.h"
#include "views/vstock.h"
#include "views/vtab.h"
#include "views/vtool.h"
#include "w32/codepage.h"
#include "w32/file.h"
#include "w32/module.h"
#include "w32/sync.h"
#include "w32/thread.h"

namespace qk_pdt {

namespace {

// The windows' styles: fixed dialog frames with the title "Vyhledat
// zařízení"; the selection has a close box.
constexpr std::uint32_t kSelectionStyle = vwin::wsTitle | vwin::wsFrame | vwin::wsSysMenu | vwin::wsDialog;
constexpr std::uint32_t kProgressStyle = vwin::wsTitle | vwin::wsFrame | vwin::wsDialog;
constexpr std::int32_t kSelectionWidth = 300;
constexpr std::int32_t kSelectionHeight = 250;
constexpr std::int32_t kProgressWidth = 130;
constexpr std::int32_t kProgressHeight = 140;
constexpr std::int32_t kLineGap = 10;
// Distance between the text lines when the window has no graphics context to measure a font with:
// the lines then start at 10, 40 and 70, above the button at 90.
constexpr std::int32_t kNoContextLineStep = 30;
constexpr std::int32_t kButtonTop = 90;
constexpr std::int32_t kButtonWidth = 80;
constexpr std::int32_t kButtonHalf = 45;
constexpr std::int32_t kLineMargin = 30;
constexpr DWORD kInfinite = 0xFFFFFFFF;

const char* SearchTitle() { return "Vyhledat zařízení"_cz; }

// One callback's data on its way from the search thread to the GUI thread.
struct TPosted {
  // Tells which fields count: when set, the three texts are the progress lines; otherwise text[0]
  // is a module's name and parent, key and flags belong to it.
  bool progress = false;
  DWORD parent = 0, key = 0, flags = 0;
  std::string text[3];
};

// The search's module state. The windows and the path belong to the GUI
// thread; the search thread reads the window pointers only between their
// setting before the thread starts and their clearing after it ended. The
// queue, the snapshot and the cancel event are under the lock.
struct TSearchState {
  CDeviceSelection* selection = nullptr;
  CSearchProgress* progress = nullptr;
  char tempPath[kPathHigh + 1] = {};
  std::mutex lock;
  w32::HANDLE cancel = nullptr;
  // Cancel was asked for: a search thread that makes its event after the
  // request sets it at once (a Cancel before the thread's start is kept).
  bool cancelAsked = false;
  std::deque<TPosted> posted;
  std::map<DWORD, bool> ticks;
};

TSearchState& SearchState() {
  static TSearchState state;
  return state;
}

// The high parameter is the highest index that may be read, so a text without a closing zero is
// still bounded. The result is an owned copy, so the driver may reuse its buffer as soon as the
// callback returns.
std::string Narrow(DWORD high, const char* text) {
  if (text == nullptr) return {};
  std::string s(text, rtbase::StrLength(high, text));
  if (s.size() > kTextHigh) s.resize(kTextHigh);
  return s;
}

// Reads at most high + 1 units: with high 3 and no closing zero, four are taken. The cut to
// kTextHigh comes after the conversion and so counts code page bytes.
std::string Narrow(DWORD high, const char16_t* text) {
  if (text == nullptr) return {};
  std::size_t n = 0;
  while (n <= high && text[n] != 0) n++;
  std::string s = w32::Utf16ToCp1250(std::u16string_view(text, n));
  if (s.size() > kTextHigh) s.resize(kTextHigh);
  return s;
}

// Puts the data in the queue first and then wakes the progress window, so the event never arrives
// ahead of its data. The event is made outside the lock. ApplyPosted empties the whole queue, so a
// later event may find nothing left, which does no harm.
void Post(TPosted p) {
  TSearchState& s = SearchState();
  {
    std::lock_guard<std::mutex> guard(s.lock);
    s.posted.push_back(std::move(p));
  }
  if (s.progress) s.progress->MakeEvent(kCommandKind, cmSearchPosted);
}

// --- The callbacks the driver is given ------------------------------------------------------------

template <class C>
void AddModuleOf(DWORD parent, DWORD key, DWORD nameHigh, const C* name, DWORD flags) {
  if (SearchState().selection == nullptr) return;
  TPosted p;
  p.parent = parent;
  p.key = key;
  p.flags = flags;
  p.text[0] = Narrow(nameHigh, name);
  Post(std::move(p));
}

// The description is not shown.
void AddModule(DWORD parent, DWORD key, DWORD nameHigh, const char* name, DWORD, const char*, DWORD flags) {
  AddModuleOf(parent, key, nameHigh, name, flags);
}

void AddModuleW(DWORD parent, DWORD key, DWORD nameHigh, const char16_t* name, DWORD, const char16_t*,
                DWORD flags) {
  AddModuleOf(parent, key, nameHigh, name, flags);
}

template <class C>
void ProgressOf(DWORD h1, const C* a, DWORD h2, const C* b, DWORD h3, const C* c) {
  if (SearchState().selection == nullptr) return;
  TPosted p;
  p.progress = true;
  p.text[0] = Narrow(h1, a);
  p.text[1] = Narrow(h2, b);
  p.text[2] = Narrow(h3, c);
  Post(std::move(p));
}

void Progress(DWORD h1, const char* a, DWORD h2, const char* b, DWORD h3, const char* c) {
  ProgressOf(h1, a, h2, b, h3, c);
}

void ProgressW(DWORD h1, const char16_t* a, DWORD h2, const char16_t* b, DWORD h3, const char16_t* c) {
  ProgressOf(h1, a, h2, b, h3, c);
}

// Answers from the snapshot taken before the driver was asked to write, not from the tree itself.
// A key that is not in the snapshot counts as not ticked.
BYTE IsModuleSelected(DWORD key) {
  TSearchState& s = SearchState();
  std::lock_guard<std::mutex> guard(s.lock);
  const auto it = s.ticks.find(key);
  return it != s.ticks.end() && it->second ? 1 : 0;
}

// --- The search thread --------------------------------------------------------------------------

template <class F>
F Export(w32::HMODULE library, const char* name) {
  return library ? w32::ProcAs<F>(w32::GetProcAddress(library, name)) : nullptr;
}

// Runs the driver's blocking search away from the GUI thread. Modules and progress come back
// through the callbacks and the queue; the driver's result becomes the final event. A missing
// library or a driver with neither export leaves found at 0 and ends as "not found".
DWORD SearchThread(void* parameter) {
  auto* inspector = static_cast<CConfigWindow*>(parameter);
  TSearchState& s = SearchState();
  BYTE found = 0;
  if (w32::HMODULE library = inspector->driverLibrary) {
    // A manual-reset event, initially unset: once Cancel sets it, it stays set however often the
    // driver tests it.
    w32::HANDLE event = w32::CreateEventW(nullptr, 1, 0, nullptr);
    {
      std::lock_guard<std::mutex> guard(s.lock);
      s.cancel = event;
      if (s.cancelAsked && event) w32::SetEvent(event);
    }
    // The wide export is preferred; the narrow one is tried if the driver does not have it.
    if (auto wide = Export<TLoadModulesTreeW>(library, kLoadModulesTreeW)) {
      TSearchPathW path{};
      rtbase::StrAssignAnsiToWide(kPathHigh, path.text, kPathHigh, s.tempPath);
      found = wide(path, AddModuleW, ProgressW, event);
    } else if (auto narrow = Export<TLoadModulesTree>(library, kLoadModulesTree)) {
      TSearchPath path{};
      rtbase::StrAssign(kPathHigh, path.text, kPathHigh, s.tempPath);
      found = narrow(path, AddModule, Progress, event);
    }
    // The handle is withdrawn from the shared state and closed under one lock, so the Cancel
    // handler either sets a live event or finds null.
    std::lock_guard<std::mutex> guard(s.lock);
    s.cancel = nullptr;
    if (event) w32::CloseHandle(event);
  }
  inspector->MakeEvent(kCommandKind, found ? cmSearchFound : cmSearchNotFound);
  return 0;
}

}  // namespace

CDeviceSelection* SearchSelection() { return SearchState().selection; }
CSearchProgress* SearchProgress() { return SearchState().progress; }

// A dot counts as the start of an extension only after the last slash: "a/conf.PAR" gives
// "a/conf.TMP", while "a.b/conf" keeps its folder name and gives "a.b/conf.TMP".
std::string TemporaryPath(const char* parPath) {
  std::string path(parPath, rtbase::StrLength(kPathHigh, parPath));
  const std::size_t slash = path.find_last_of("/\\");
  const std::size_t dot = path.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
    path.resize(dot);
  return path + ".TMP";
}

// --- The module map and the tree ----------------------------------------------------------------

qk::INT CModuleMapEntry::Compare(vtree::CAVLTreeElem* other) {
  const DWORD k = static_cast<CModuleMapEntry*>(other)->key;
  return key < k ? -1 : key > k ? 1 : 0;
}

namespace {

// A module's element: the tick box before its text when it is tickable.
class CDeviceElem : public vcont::CTreeViewerTreeElem {
 public:
  // The added width matches the shift of the text in PaintContent. It depends on tfTickable, so it
  // has to be counted again after that flag changes, as AddModule does.
  void CountDimension() override {
    vcont::CTreeViewerTreeElem::CountDimension();
    if (Flags & tfTickable) Width += CDeviceTree::kTickBox + CDeviceTree::kTickGap;
  }
  void PaintContent(const vcont::TItemPaint& at) override {
    if ((Flags & tfTickable) == 0) {
      vcont::CTreeViewerTreeElem::PaintContent(at);
      return;
    }
    const std::int32_t box = CDeviceTree::kTickBox;
    // Centres the box in the row; in a row lower than the box it starts at the top edge instead of
    // above it.
    const std::int32_t y = at.Y + std::max(0, (at.H - box) / 2);
    // The colours are changed in a copy, so the pane's own context keeps its values.
    vgr::TGContext look = *Viewer()->Pane->GetPGContext(view::gckDefault);
    look.Flags &= std::uint8_t(~vgr::gcOwned);
    look.PaperColor = vcore::WindowsColor[vcore::wcWindow];
    look.InkColor = vcore::WindowsColor[vcore::wcWindowText];
    vgr::SetGContext(&look);
    vgr::Rectangle(at.X, y, box, box);
    vgr::Frame(at.X, y, box, box, 1);
    if (Flags & tfTicked) {
      // The tick: a short stroke down and a long one up, two pixels thick.
      for (std::int32_t d = 0; d < 2; d++) {
        vgr::Line(at.X + 3, y + 5 + d, at.X + 5, y + 7 + d);
        vgr::Line(at.X + 5, y + 7 + d, at.X + 9, y + 3 + d);
      }
    }
    vcont::TItemPaint text = at;
    text.X += box + CDeviceTree::kTickGap;
    vcont::CTreeViewerTreeElem::PaintContent(text);
  }
};

}  // namespace

// Ticking an exclusive element first clears its ticked siblings, or the other roots if it has no
// parent. With A ticked, ticking an exclusive B leaves B alone. Unticking affects just the element
// itself, so a group may end up with no tick. With paint false the flags change but nothing is
// redrawn.
void CDeviceTreePane::SetTag(vcont::CTreeViewerTreeElem* elem, bool ticked, bool paint) {
  if (elem == nullptr || Viewer == nullptr) return;
  if (ticked && (elem->Flags & tfExclusive)) {
    const auto& siblings = elem->Parent() ? elem->Parent()->Children() : Viewer->Roots();
    for (const auto& s : siblings) {
      if (s.get() == elem || (s->Flags & tfTicked) == 0) continue;
      s->Flags &= ~tfTicked;
      if (paint) Viewer->PaintElement(s.get());
    }
  }
  if (ticked)
    elem->Flags |= tfTicked;
  else
    elem->Flags &= ~tfTicked;
  if (paint) Viewer->PaintElement(elem);
}

void CDeviceTreePane::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr || event->Kind == 0 || Viewer == nullptr) return;
  if (event->Kind == vcore::evMouseDown && (event->Button() & vcore::mbLeft) && event->Y >= 0) {
    // The row under the mouse is the first visible row plus the rows above the pointer; the lower
    // limit of 1 avoids a division by zero.
    vcont::CTreeViewerTreeElem* e = ElementAt(Top() + event->Y / std::max(1, Viewer->ItemHeight()));
    vcore::TRect label;
    if (e && (e->Flags & tfTickable) && GetElementRect(e, erLabel, label)) {
      // Shifts the label's left edge into the pane's coordinates and skips the icon, since the box
      // is drawn after it. A click beside the box falls through to the base class, which handles
      // it as usual.
      const std::int32_t x = label.x - Rect.x + e->IconWidth();
      if (event->X() >= x && event->X() < x + CDeviceTree::kTickBox) {
        SetTag(e, (e->Flags & tfTicked) == 0, true);
        Viewer->SelectItem(e);
        StopEvent(event);
        return;
      }
    }
  }
  // The space bar toggles the selected element. The event is stopped so that the base class does
  // not act on it too; for an element that cannot be ticked it is passed on.
  if ((event->Kind & (vcore::evKeyDown | vcore::evKeyRepeat)) && vcore::KeyVirtual(event->Code) == vcore::VK_SPACE) {
    vcont::CTreeViewerTreeElem* e = Viewer->GetSelectedItem();
    if (e && (e->Flags & tfTickable)) {
      SetTag(e, (e->Flags & tfTicked) == 0, true);
      StopEvent(event);
      return;
    }
  }
  vcont::CTreeViewerPane::ReceiveEvent(event);
}

// The derived pane is put in place before the base call, so the base class works with a pane that
// handles tick marks.
void CDeviceTree::CreatePane() {
  if (Pane == nullptr) {
    Pane = new CDeviceTreePane;
    Pane->Init(vcore::TRect{}, this);
    RegisterFirst(Pane);
  }
  vcont::CTreeViewer::CreatePane();
}

std::unique_ptr<vcont::CTreeViewerTreeElem> CDeviceTree::NewElement() { return std::make_unique<CDeviceElem>(); }

// --- The selection window -----------------------------------------------------------------------

void CDeviceSelection::Init(CConfigWindow* owner) {
  inspector = owner;
  toolBox = new vtool::CToolBox;
  toolBox->Init(vcore::TRect{0, 0, kSelectionWidth, 24});
  toolBox->AddTool(qk_pdt_::icon1013, qk_pdt_::icon1013Gray, cmSearchApply, "Použít"_cz);
  toolBox->AddTool(qk_pdt_::icon1014, qk_pdt_::icon1014Gray, cmClose, "Uzavřít"_cz);
  vwin::CWindow::Init(vcore::TRect{0, 0, kSelectionWidth, kSelectionHeight}, kSelectionStyle, SearchTitle(),
                      nullptr, toolBox, nullptr, nullptr);
  tree = new CDeviceTree;
  tree->Init(InteriorRect());
  vcont::TTreeParameters p;
  // The current parameters are read first and the two options added to them, so the other settings
  // are kept.
  tree->FillParameters(p);
  p.Words[vcont::tpOptions] |= vcont::tpoLines | vcont::tpoButtons;
  tree->SetParameters(p);
  tree->Receiver = this;
  Register(tree);
}

void CDeviceSelection::NewRect(const vcore::TRect& rect) {
  vwin::CWindow::NewRect(rect);
  // The tree is null until Init has created it and again after Done, and a resize may come at such
  // a time.
  if (tree) tree->NewRect(InteriorRect());
}

void CDeviceSelection::Done() {
  // The map entries hold plain pointers to the tree's elements, so the map goes before the tree.
  // The child windows are deleted after the base Done.
  modules.DisposeTree();
  vwin::CWindow::Done();
  delete tree;
  tree = nullptr;
  delete toolBox;
  toolBox = nullptr;
}

vcont::CTreeViewerTreeElem* CDeviceSelection::Find(DWORD key) {
  CModuleMapEntry probe;
  probe.key = key;
  vtree::CAVLTreeElem* found = nullptr;
  return modules.Find(&probe, found) ? static_cast<CModuleMapEntry*>(found)->element : nullptr;
}

// A parent of 0 puts the module at the root, and so does a parent key that is not known yet. A
// module has to be reported before its children for them to appear under it.
void CDeviceSelection::AddModule(DWORD parent, DWORD key, const std::string& name, DWORD flags) {
  if (tree == nullptr) return;
  vcont::CTreeViewerTreeElem* under = parent ? Find(parent) : nullptr;
  vcont::CTreeViewerTreeElem* e = tree->Append(under, name.c_str(), nullptr, nullptr, nullptr,
                                               vcont::CTreeViewerTreeElem::kDefaultTextColor, true, true);
  if (e == nullptr) return;
  // An exclusive module is tickable even without amTickable; an exclusive flag alone would
  // otherwise show no box.
  if (flags & (amTickable | amExclusive)) e->Flags |= tfTickable;
  if (flags & amExclusive) e->Flags |= tfExclusive;
  e->CountDimension();
  // A module with key 0 is shown but not entered in the map, so no other module can name it as
  // parent and its tick is not part of the snapshot.
  if (key == 0) return;
  if (Find(key)) return;  // a key named twice keeps its first element
  auto* entry = utilkit::StorageNew<CModuleMapEntry>();
  entry->key = key;
  entry->element = e;
  modules.Insert(entry);
}

// Collects the ticks on the GUI thread, where the tree may be read, and takes the lock just to
// hand the finished map over. The lock is free again on return, which matters because
// IsModuleSelected takes the same non-recursive mutex when the driver calls it.
void CDeviceSelection::SnapshotTicks() {
  std::map<DWORD, bool> ticks;
  vtree::CAVLTreeElem* e = nullptr;
  for (bool more = modules.GetFirst(e); more; more = modules.GetNext(e, e)) {
    auto* entry = static_cast<CModuleMapEntry*>(e);
    ticks[entry->key] = (entry->element->Flags & tfTicked) != 0;
  }
  TSearchState& s = SearchState();
  std::lock_guard<std::mutex> guard(s.lock);
  s.ticks = std::move(ticks);
}

void CDeviceSelection::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr || event->Kind == 0) return;
  if (event->Kind & vcore::evAnyCommand) {
    if (event->Code == cmClose) {
      MakeEvent(vcore::evBroadcast, vcore::cmCancel);
    } else if (event->Code == cmSearchApply) {
      // The driver asks for the ticks through IsModuleSelected, so the snapshot must be taken
      // before put is called. If the driver lacks this export, the window still closes with cmOK.
      auto put = Export<TPutModulesToPar>(inspector ? inspector->driverLibrary : nullptr, kPutModulesToPar);
      if (put) {
        SnapshotTicks();
        put(IsModuleSelected);
      }
      MakeEvent(vcore::evBroadcast, vcore::cmOK);
    }
  }
  vwin::CWindow::ReceiveEvent(event);
}

// The modal loop may end with other results; it is entered again until the user has either applied
// or cancelled.
std::uint32_t CDeviceSelection::Exec() {
  for (;;) {
    const std::uint32_t result = vwin::CWindow::Exec();
    if (result == vcore::cmOK || result == vcore::cmCancel) return result;
  }
}

// --- The progress window ------------------------------------------------------------------------

void CSearchProgress::Init(std::int32_t x, std::int32_t y, CConfigWindow* inspector) {
  vwin::CWindow::Init(vcore::TRect{x, y, kProgressWidth, kProgressHeight}, kProgressStyle, SearchTitle(), nullptr,
                      nullptr, nullptr, nullptr);
  const std::int32_t d = GetPGContext(0) ? vgr::GetTextD(nullptr) + kLineGap : kNoContextLineStep;
  for (int i = 0; i < 3; i++) {
    texts[i] = new vcont::CStaticText;
    texts[i]->Init(vcore::TRect{kLineGap, kLineGap + i * d, kProgressWidth - 2 * kLineGap, d - kLineGap}, "");
    Register(texts[i]);
  }
  cancel = new vcont::CButton;
  cancel->Init(vcore::TRect{kLineGap, kButtonTop, kButtonWidth, 24}, vmsg::_Cancel, cmSearchCancel);
  Register(cancel);
  SetLines("", "Vyhledávají se zařízení..."_cz, "");
  {
    TSearchState& s = SearchState();
    std::lock_guard<std::mutex> guard(s.lock);
    // Clears the request left by an earlier search. This has to come before the thread starts, or
    // the new search would be cancelled as soon as its event was made.
    s.cancelAsked = false;
  }
  thread = w32::CreateThread(nullptr, 0, SearchThread, inspector, 0, &threadId);
  // A thread that could not start ends the window as a search that found
  // nothing.
  if (thread == nullptr) MakeEvent(kCommandKind, cmSearchNotFound);
}

// Once the search is cancelled the lines no longer change, so progress still arriving from the
// driver cannot replace the request to wait.
void CSearchProgress::SetLines(const std::string& a, const std::string& b, const std::string& c) {
  if (cancelled) return;
  lines[0] = a;
  lines[1] = b;
  lines[2] = c;
  std::int32_t widest = 0;
  std::int32_t widths[3];
  for (int i = 0; i < 3; i++) {
    widths[i] = vgr::GetTextW2(vgr::DefaultFont(), std::uint32_t(lines[i].size()), lines[i].data());
    widest = std::max(widest, widths[i]);
  }
  // The window widens but never shrinks, which keeps it steady while texts change: a line of 150
  // pixels makes a window of 130 grow to 180, and a shorter one later leaves it at 180.
  if (Rect.w < widest + kLineMargin) NewRect(vcore::TRect{Rect.x, Rect.y, widest + kLineMargin, Rect.h});
  std::int32_t w = 0, h = 0;
  GetClientSize(w, h);
  for (int i = 0; i < 3; i++) {
    if (texts[i] == nullptr) continue;
    const vcore::TRect r = texts[i]->Rect;
    // Each line is centred by its own width: 60 pixels in a client area of 200 start at 100 - 30 =
    // 70.
    texts[i]->NewRect(vcore::TRect{w / 2 - widths[i] / 2, r.y, widths[i] + 2, r.h});
    texts[i]->SetText(lines[i].c_str());
  }
  if (cancel) cancel->NewRect(vcore::TRect{w / 2 - kButtonHalf, cancel->Rect.y, cancel->Rect.w, cancel->Rect.h});
  InvalidateView();
}

// Takes the whole queue in one exchange, so the search thread is not held up while the windows are
// updated. The order of arrival is kept, which AddModule needs to find parents.
void CSearchProgress::ApplyPosted() {
  TSearchState& s = SearchState();
  std::deque<TPosted> queue;
  {
    std::lock_guard<std::mutex> guard(s.lock);
    queue.swap(s.posted);
  }
  for (const TPosted& p : queue) {
    if (p.progress)
      SetLines(p.text[0], p.text[1], p.text[2]);
    else if (s.selection)
      s.selection->AddModule(p.parent, p.key, p.text[0], p.flags);
  }
}

void CSearchProgress::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr || event->Kind == 0) return;
  if (event->Kind & vcore::evAnyCommand) {
    switch (event->Code) {
      case cmSearchPosted:
        ApplyPosted();
        StopEvent(event);
        return;
      case cmSearchNotFound:
        // Both results close the window with cmCancel; Exec tells them apart afterwards by this
        // flag and by cancelled.
        failed = 1;
        MakeEvent(vcore::evBroadcast, vcore::cmCancel);
        break;
      case cmSearchFound:
        MakeEvent(vcore::evBroadcast, vcore::cmCancel);
        break;
      case cmClose:
        // Closing the window while the driver searches cancels the search:
        // the window waits for the driver's end, which it would otherwise
        // wait for without telling the driver.
        if (thread && !cancelled) Send(this, vcore::evBroadcast, cmSearchCancel);
        MakeEvent(vcore::evBroadcast, vcore::cmCancel);
        break;
      // Cancelling does not close the window; it stays until the thread reports its end. The text
      // must be set before cancelled, because SetLines ignores calls from then on. The request is
      // recorded even when the thread has not made its event yet.
      case cmSearchCancel: {
        if (cancel) cancel->SetDisable(true);
        SetLines("", "Vyčkejte na dokončení vyhledávání."_cz, "");
        cancelled = 1;
        TSearchState& s = SearchState();
        std::lock_guard<std::mutex> guard(s.lock);
        s.cancelAsked = true;
        if (s.cancel) w32::SetEvent(s.cancel);
        break;
      }
      default:
        break;
    }
  }
  vwin::CWindow::ReceiveEvent(event);
}

void CSearchProgress::Done() {
  vwin::CWindow::Done();
  for (vcont::CStaticText*& t : texts) {
    delete t;
    t = nullptr;
  }
  delete cancel;
  cancel = nullptr;
}

// Turns the end of the modal loop into the search's result. A cancelled search counts as cancelled
// even if the driver found something, and cmOK means found and not cancelled.
std::uint32_t CSearchProgress::Exec() {
  for (;;) {
    const std::uint32_t result = vwin::CWindow::Exec();
    if (result == vcore::cmOK || result == vcore::cmCancel) break;
  }
  if (thread) {
    // The thread must be over before the caller clears and deletes the windows that its callbacks
    // use.
    w32::WaitForSingleObject(thread, kInfinite);
    w32::CloseHandle(thread);
    thread = nullptr;
  }
  // Modules posted shortly before the thread's end may still be queued because their event was not
  // handled; they are added here so that the selection is complete.
  ApplyPosted();
  if (cancelled) return vcore::cmCancel;
  if (failed) return cmSearchNotFound;
  return vcore::cmOK;
}

// --- The command --------------------------------------------------------------------------------

namespace {

// Creates the temporary copy exclusively (a name taken gets ".TMP" more)
// and writes the text into it; the path taken, empty when it failed.
bool WriteTemporary(const std::string& first, const char* chars, DWORD count, std::string& taken) {
  std::string path = first;
  while (path.size() <= kPathHigh) {
    // CREATE_NEW refuses an existing name, so a user's file is never overwritten. With "conf.TMP"
    // taken, the next attempt is "conf.TMP.TMP", until the path would exceed kPathHigh.
    w32::HANDLE f = w32::CreateFileA(path.c_str(), w32::GENERIC_WRITE, 0, nullptr, w32::CREATE_NEW, 0, nullptr);
    if (f != w32::INVALID_HANDLE_VALUE) {
      // Set before writing, so the caller knows which file to delete even when the write fails
      // halfway.
      taken = path;
      DWORD written = 0;
      const bool ok = count == 0 || (w32::WriteFile(f, chars, count, &written, nullptr) && written == count);
      w32::CloseHandle(f);
      return ok;
    }
    const DWORD high = DWORD(path.size()) - 1;
    // If nothing exists under that name, the failure has another cause, such as a folder without
    // write access, and a longer name would not help.
    if (!rtbase::FileExists(high, path.c_str()) && !rtbase::DirExists(high, path.c_str())) return false;
    path += ".TMP";
  }
  return false;
}

// A short read counts as failure, so a truncated configuration never replaces the text in the
// editor.
bool ReadTemporary(const char* path, std::string& text) {
  rtbase::HFILE f = rtbase::FileOpenRead(rtbase::StrLength(kPathHigh, path) - 1, path, 0);
  if (f == rtbase::INVALID_FILE) return false;
  const DWORD size = rtbase::FileSize(f);
  bool ok = size != rtbase::kFileSizeFailed;
  if (ok) {
    text.resize(size);
    ok = size == 0 || rtbase::FileRead(f, size, text.data(), size) == size;
  }
  rtbase::FileClose(f);
  return ok;
}

void SearchFailed(view::CEventHandler* owner) {
  vstock::Init_();
  vdlg::DoMessageBox2(owner, SearchTitle(), "", "Vyhledání zařízení nebylo možné dokončit."_cz, nullptr,
                      vdlg::mbOK, vstock::iconStop);
}

}  // namespace

// Writes the current configuration to a temporary file, lets the driver search and the user
// choose, then loads the file back into the text view. The user's PAR file itself is not written
// here; the result is left as an unsaved change.
void CConfigWindow::SearchDevices() {
  TSearchState& s = SearchState();
  if (s.selection || s.progress || parView == nullptr) return;  // one search at a time
  // 1, 2. The temporary copy of the current configuration.
  std::string text;
  // On the sheet tab the document holds the current values, so it is written out through a hidden
  // text view. On the other tab the editor's text is taken as it stands, unsaved changes included.
  if (ActiveTab() == kSheetTab) {
    dv_note::CTextView hidden;
    hidden.Init(vcore::TRect{0, 0, 100, 100});
    CTextViewWriter writer;
    writer.SetView(&hidden);
    document.WriteSections(&writer);
    const char* chars = nullptr;
    DWORD n = 0;
    hidden.GetTextBlock(chars, n);
    text.assign(chars ? chars : "", n);
    hidden.Done();
  } else {
    const char* chars = nullptr;
    DWORD n = 0;
    parView->GetTextBlock(chars, n);
    text.assign(chars ? chars : "", n);
  }
  std::string taken;
  const bool written = WriteTemporary(TemporaryPath(parPath), text.data(), DWORD(text.size()), taken);
  rtbase::StrAssign(kPathHigh, s.tempPath, DWORD(taken.size()), taken.c_str());
  // Every exit after this point calls finish. An empty path means that no file was created, so
  // there is nothing to delete.
  const auto finish = [&] {
    s.selection = nullptr;
    if (s.tempPath[0]) rtbase::FileDelete(rtbase::StrLength(kPathHigh, s.tempPath) - 1, s.tempPath);
    s.tempPath[0] = 0;
  };
  if (!written) {
    SearchFailed(this);
    finish();
    return;
  }
  view::CNodeView* runner = Owner ? Owner : this;
  // 3, 4, 5.
  auto* selection = new CDeviceSelection;
  selection->Init(this);
  // Set before the progress window's Init starts the thread: the callbacks drop whatever arrives
  // while there is no selection window.
  s.selection = selection;
  auto* progress = new CSearchProgress;
  s.progress = progress;
  progress->Init(Rect.x + Rect.w / 2 - kProgressWidth / 2, Rect.y + Rect.h / 2 - kProgressHeight / 2, this);
  const std::uint32_t found = runner->RunModal(progress, view::rmCenterScreen);
  // RunModal has returned, so Exec has already waited for the search thread and nothing reads this
  // pointer from there any more.
  s.progress = nullptr;
  progress->Done();
  delete progress;
  // Looked up once and called on both paths below, in each case after the selection window is
  // gone, so the driver keeps its tree data until the ticks have been handed over.
  auto done = Export<TDoneTreeData>(driverLibrary, kDoneTreeData);
  // 6.
  if (found != vcore::cmOK) {
    selection->Done();
    delete selection;
    if (done) done();
    if (found == cmSearchNotFound) {
      vstock::Init_();
      vdlg::DoMessageBox2(this, SearchTitle(), "", "Nenalezeno žádné zařízení."_cz, nullptr, vdlg::mbOK,
                          vstock::iconInfo);
    }
    finish();
    return;
  }
  // 7.
  const std::uint32_t chosen = runner->RunModal(selection, view::rmCenterScreen);
  selection->Done();
  delete selection;
  if (done) done();
  // 8.
  if (chosen == vcore::cmOK) {
    std::string copy;
    // By now the driver's put has run, so the file is read back from disk; on failure the editor's
    // text is still untouched.
    if (!ReadTemporary(s.tempPath, copy)) {
      SearchFailed(this);
      finish();
      return;
    }
    modified = 1;
    parView->Clear();
    parView->InsertText(copy.data(), DWORD(copy.size()));
    parView->SetLineIndex(0, 0);
    // The sheet must be rebuilt from the new text. If the text does not translate, the text tab is
    // brought up instead, with forceTabChange set just for the length of that switch.
    if (ActiveTab() == kSheetTab && !Translate()) {
      forceTabChange = 1;
      tabs->ActivateTab(kTextTab - 1, false);
      forceTabChange = 0;
    }
    parView->SetSaved(false);
    static_cast<view::CView*>(parView)->InvalidateView();
  }
  finish();
}

}  // namespace qk_pdt
