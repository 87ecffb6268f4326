// The tree editor and its viewers (qke_tree/tree_editor.h): the fixed
// roots of the visibility and timing trees, the viewers' elements, and
// the editor's part in the visual page (the side of the trees, opening a
// tree's head).
#include "qke_tree/tree_editor.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "qk/cp1250.h"
#include "qk_bmp/icons.h"
#include "qk_comp/compiler.h"
#include "qk_vinst/builtin.h"
#include "qk_vinst/instrument.h"
#include "qke_com/com_ide.h"
#include "qke_com/commands.h"
#include "qke_com/icons.h"
#include "qke_com/instrument_services.h"
#include "qke_com/small_services.h"
#include "qke_com/timed_ring.h"
#include "qke_lay/layout_editor.h"
#include "qk_tool/instrument_views.h"
#include "views/vscreen.h"
#include "qke_scro/work_area.h"

namespace qke_tree {

namespace {

int initCalls = 0;

constexpr const char* kVisibleRoot = "Viditelné"_cz;
constexpr const char* kInvisibleRoot = "Neviditelné"_cz;
constexpr const char* kTimedRoot = "Časované"_cz;
constexpr const char* kUntimedRoot = "Nečasované"_cz;
// The insertion flags of notification 4: a new instrument; inserted while
// the structures are built.
constexpr DWORD kInsertNew = 1u << 0;
constexpr DWORD kInsertBuilding = 1u << 5;
// The three bits below count only when this one is set and kInsertNew is not: OnNotify4 reads them
// to tell whether the visual side, the timing side or both have to move.
constexpr DWORD kInsertReregistered = 1u << 9;
constexpr DWORD kInsertTiming = 1u << 10;
constexpr DWORD kInsertVisualA = 1u << 11;
constexpr DWORD kInsertVisualB = 1u << 12;

using qk_vinst::CInstrument;


// Shortens by bytes, keeping the front: with high 4, "abcdef" becomes "abcd", while a text of four
// bytes or fewer comes back as it was.
std::string Cut(std::string text, DWORD high) {
  if (text.size() > high) text.resize(high);
  return text;
}

// Whether the keys of the view's window reach the view: every owner has it
// (or the owner below) as its current view.
bool KeysReach(const view::CView* v) {
  // A missing view counts as not reached, so ReceiveEvent can ask about all three trees without
  // testing first which of them were set.
  if (v == nullptr) return false;
  // The climb ends at a view without an owner or directly below a CBackground, whose own Current
  // is not asked. One owner on the way with another current view is enough for the answer to be
  // no.
  for (; v->Owner != nullptr && dynamic_cast<const view::CBackground*>(v->Owner) == nullptr; v = v->Owner)
    if (v->Owner->Current != v) return false;
  return true;
}

// The plain keys that walk a tree from the visual page: the arrows, Home
// and End. The page keys are the page's stacking commands (one up, one
// down) and stay with it.
bool IsTreeWalkKey(std::uint32_t code) {
  if ((code & (vcore::kcShift | vcore::kcCtrl | vcore::kcAlt | vcore::kcExtend)) != 0) return false;
  const std::uint32_t vk = vcore::KeyVirtual(code);
  // One range is enough because the codes lie together: in the Windows numbering End is 35, Home
  // 36 and the arrows 37 to 40, while Page Up (33) and Page Down (34) fall just below it.
  return vk >= vcore::VK_END && vk <= vcore::VK_DOWN;
}

}  // namespace

// --- Viewer ---------------------------------------------------------------------------------

void CInstrumentTreeViewer::Init(const vcore::TRect& rect, qke_com::CcomIDE* environment, DWORD kind,
                                 CTreeEditor* editor) {
  vcont::CTreeViewer::Init(rect);
  Environment = environment;
  Kind = kind;
  Spare = 0;
  Editor = editor;
  // The roots stay null until MakeRoots runs; code that hangs elements below them needs that call
  // first.
  FirstRoot = SecondRoot = nullptr;
}

// Elements of this viewer are made as CInstrumentTreeElem. The static_casts from
// CTreeViewerTreeElem throughout the editor depend on it.
std::unique_ptr<vcont::CTreeViewerTreeElem> CInstrumentTreeViewer::NewElement() {
  return std::make_unique<CInstrumentTreeElem>();
}

void CInstrumentTreeViewer::Select() {
  // The former state is read before the base class selects the view, because afterwards a tree
  // that just took the focus could not be told from one that already had it.
  const bool was = IsSelected();
  vcont::CTreeViewer::Select();
  if (Editor == nullptr) return;
  Editor->TreeActivated(this);
  // A tree that takes the focus updates the edit commands, keeping the
  // information tree as it is.
  if (!was && IsSelected()) Editor->UpdateEditCommands(1);
}

void CInstrumentTreeViewer::MakeRoots() {
  // The root pointers refer to elements of the tree being emptied, so they are reset together with
  // it. The editor's maps point to such elements as well, which is why OnNotify6 and OnNotify7
  // clear them before they make the roots again.
  DeleteTree(false);
  FirstRoot = SecondRoot = nullptr;
  const char* first = nullptr;
  const char* second = nullptr;
  vgr::TIcon firstIcon = nullptr, secondIcon = nullptr;
  DWORD firstFlags = 0, secondFlags = 0;
  if (Kind == tkVisibility) {
    first = kVisibleRoot, second = kInvisibleRoot;
    firstIcon = qk_bmp::piInstruments, secondIcon = qke_bmp::piInvisible;
    firstFlags = kVisibleRootFlags, secondFlags = kInvisibleRootFlags;
  } else if (Kind == tkTiming) {
    first = kTimedRoot, second = kUntimedRoot;
    firstIcon = qk_bmp::piClock, secondIcon = qke_bmp::piUntimed;
    firstFlags = kTimedRootFlags, secondFlags = kUntimedRootFlags;
  } else {
    // A viewer of another kind, such as one used for information, is left empty with both roots
    // null. ClassGroup reads SecondRoot without a test and so must not be given such a tree.
    TreeUpdated();
    return;
  }
  const vgr::HFONT font = vgr::CaptionFont();
  // A null parent puts the element at the top level. Append does not take the flags, so they are
  // set on the element it returns.
  auto make = [&](const char* text, vgr::TIcon icon, DWORD flags) {
    auto* e = static_cast<CInstrumentTreeElem*>(
        Append(nullptr, text, icon, nullptr, font, CInstrumentTreeElem::kDefaultTextColor, true, false));
    e->Flags = flags;
    return e;
  };
  FirstRoot = make(first, firstIcon, firstFlags);
  SecondRoot = make(second, secondIcon, secondFlags);
  TreeUpdated();
}

// --- Editor ---------------------------------------------------------------------------------

void CTreeEditor::Init(const vcore::TRect& rect, qke_com::CcomIDE* environment) {
  qke_com::CEditorPane::Init(rect, environment);
  // A settings object assigned before Init is kept; otherwise the editor works with its own.
  if (Settings == nullptr) Settings = &ownSettings_;
}

void CTreeEditor::SetTrees(CInstrumentTreeViewer* visibility, CInstrumentTreeViewer* timing,
                           CInstrumentTreeViewer* information) {
  Visibility = visibility;
  Timing = timing;
  Information = information;
  // The pointers are stored first because the editor's MakeRoots goes through the members, not the
  // arguments. Any of the three may be null.
  MakeRoots();
}

void CTreeEditor::MakeRoots() {
  for (CInstrumentTreeViewer* v : {Visibility, Timing, Information})
    if (v != nullptr) v->MakeRoots();
  // Every tree takes the row height of the visibility tree's first root.
  if (Visibility == nullptr || Visibility->FirstRoot == nullptr) return;
  const std::int32_t height = Visibility->FirstRoot->Height;
  for (CInstrumentTreeViewer* v : {Visibility, Timing, Information})
    if (v != nullptr && height > 0) v->SetHeight(height);
}

// The notification's data is the address of a path. Without a path, or with an empty one, nothing
// is written, whereas OnNotify2 answers the same input by clearing the marks.
void CTreeEditor::OnNotify1(std::uintptr_t data) {
  const char* path = reinterpret_cast<const char*>(data);
  if (path != nullptr && *path != 0) Marks.WriteFile(path);
}

void CTreeEditor::OnNotify2(std::uintptr_t data) {
  const char* path = reinterpret_cast<const char*>(data);
  if (path != nullptr && *path != 0) Marks.ReadFile(path);
  else Marks.Clear();
}

void CTreeEditor::OnNotify6() {
  // Marks in element form point into the trees, so they are turned into names before MakeRoots
  // deletes the elements. The names outlast the structures and let RestoreMarks find the
  // instruments again after the next build.
  Marks.IntoNameForm();
  panelElements_.clear();
  timerElements_.clear();
  MakeRoots();
  ShowInformation(nullptr);
}

void CTreeEditor::OnNotify9() { Marks.IntoNameForm(); }

void CTreeEditor::OnNotify10(std::uintptr_t data) {
  if (Settings != nullptr) ReadTreeSettings(reinterpret_cast<qk_tool::CIDERegistryScanner*>(data), *Settings);
}

void CTreeEditor::OnNotify11(std::uintptr_t data) {
  if (Settings != nullptr) WriteTreeSettings(reinterpret_cast<qk_tool::CIDERegistryScanner*>(data), *Settings);
}

void CTreeEditor::OnNotify12() {
  if (WorkArea != nullptr) WorkArea->ApplySettings();
}

void CTreeEditor::TreeActivated(CInstrumentTreeViewer* tree) {
  activeTree_ = tree;
  if (WorkArea != nullptr) WorkArea->OpenTreeHead(tree);
}

// --- Building the trees ---------------------------------------------------------------------

void CTreeEditor::OnNotify7() {
  // While this is set, OnNotify4 treats a reported instrument as new and skips the update of the
  // trees after it, and InsertTiming leaves out the search for a place along the ring. OnNotify8
  // ends that state and updates each tree once.
  building_ = true;
  panelElements_.clear();
  timerElements_.clear();
  MakeRoots();
}

void CTreeEditor::OnNotify8() {
  building_ = false;
  for (CInstrumentTreeViewer* v : {Visibility, Timing, Information})
    if (v != nullptr) v->TreeUpdated();
  // The marks come last, since RestoreMarks finds the instruments by walking the finished
  // visibility tree.
  RestoreMarks();
}

// --- Marks, eyes and locks ------------------------------------------------------------------

CInstrumentTreeElem* CTreeEditor::ElementNamed(const char* name) const {
  // The walk does not stop at the first hit: when several instruments bear the name, the last one
  // in tree order is returned.
  if (Visibility == nullptr || name == nullptr) return nullptr;
  CInstrumentTreeElem* found = nullptr;
  for (vcont::CTreeViewerTreeElem* e = Visibility->GetFirst(); e != nullptr; e = Visibility->GetNext(e)) {
    auto* ie = static_cast<CInstrumentTreeElem*>(e);
    if (ie->Item != nullptr && std::strcmp(ie->Item->Name.Text, name) == 0) found = ie;
  }
  return found;
}

// The returned function holds the editor's address and walks the tree at the time it is called, so
// it must not be kept longer than the editor lives.
CMarksList::TElementLookup CTreeEditor::Lookup() const {
  return [this](const char* name) { return ElementNamed(name); };
}

// The restore after the structures are built: every former mark tells each
// instrument bearing its name; the hidden marks come back through the
// hub's hiding, and every restored lock marks its element and stays in the
// list, so that the next save writes it again.
void CTreeEditor::RestoreMarks() {
  // The marks are copied out as pairs of kind and name and the list is emptied before anything is
  // sent, because the notifications below lead to marks being added anew. The emptied list is set
  // to element form to receive them.
  Marks.IntoNameForm();
  std::vector<std::pair<std::int32_t, std::string>> former;
  Marks.ForEach([&](const CMarkedInstrument& m) { former.emplace_back(m.Kind, m.Name); });
  Marks.Clear();
  Marks.Form = fmElement;
  if (Environment == nullptr || Visibility == nullptr) return;
  for (const auto& [kind, name] : former) {
    // The instruments are gathered before the first notification, so no walk of the tree is under
    // way while the handlers work. A mark "pump" borne by two instruments sends two notifications;
    // a name that no instrument bears any more sends none, and its mark is gone.
    std::vector<CInstrument*> bearing;
    for (vcont::CTreeViewerTreeElem* e = Visibility->GetFirst(); e != nullptr; e = Visibility->GetNext(e)) {
      auto* ie = static_cast<CInstrumentTreeElem*>(e);
      if (ie->Item != nullptr && name == ie->Item->Name.Text) bearing.push_back(ie->Item);
    }
    for (CInstrument* i : bearing) {
      if (kind == mkHidden) {
        Environment->Notify(kNotifyHidePanel, reinterpret_cast<std::uintptr_t>(i));
      } else {
        // The pair is a local variable passed by address, so the address is valid only until
        // Notify returns. The same holds in TellLock.
        qke_com::TNotifyPair pair{reinterpret_cast<std::uintptr_t>(i), kRestoreLockFlags};
        Environment->Notify(kNotifyLockRestoring, reinterpret_cast<std::uintptr_t>(&pair));
      }
    }
  }
}

// Handles the hiding of a panel: its eye is cleared and repainted, and the element is entered
// among the hidden marks. The shown argument has no influence here.
void CTreeEditor::OnNotify100(bool shown, std::uintptr_t data) {
  (void)shown;
  auto* panel = reinterpret_cast<CInstrument*>(data);
  CInstrumentTreeElem* e = VisibilityElement(panel);
  if (e == nullptr) return;
  e->Flags &= ~Bit(efTagSet);
  Visibility->PaintElement(e);
  // The test below compares element addresses, so marks still held by name have to be resolved to
  // elements first.
  Marks.IntoElementForm(Lookup());
  // A panel hidden again is listed once.
  bool listed = false;
  Marks.ForEach([&](const CMarkedInstrument& m) { listed = listed || (m.Kind == mkHidden && m.Element == e); });
  if (!listed) Marks.AddElement(mkHidden, e);
}

// Showing an instrument also opens the eyes of the panels around it: the walk climbs from its
// element to the parents until it meets one without an instrument. For an instrument in panel B
// inside hidden panel A, the eye of A is set, its hidden mark is dropped and the result is true. A
// second call finds the eye already set and returns false.
bool CTreeEditor::OnNotify102(std::uintptr_t data) {
  auto* instrument = reinterpret_cast<CInstrument*>(data);
  bool any = false;
  for (CInstrumentTreeElem* e = VisibilityElement(instrument); e != nullptr && e->Item != nullptr;
       e = static_cast<CInstrumentTreeElem*>(e->Parent())) {
    // An element without an eye is passed over, but the climb goes on, because the panels above it
    // may still be hidden.
    if (!(e->Flags & Bit(efTagArea))) continue;
    // Only a panel that was hidden (an element that shows its eye) is a
    // change of the application; another instrument's element never had
    // its eye set.
    if (!(e->Flags & Bit(efTagSet)) && (e->Flags & Bit(efTagShown))) any = true;
    e->Flags |= Bit(efTagSet);
    Visibility->PaintElement(e);
    Marks.DropHidden(e, Lookup());
  }
  return any;
}

// A lock travels as a notification through the environment, and OnNotify108 is where this editor
// carries one out. Without an environment nothing is sent and no state changes.
void CTreeEditor::TellLock(CInstrument* instrument, DWORD flags, bool restoring) {
  if (Environment == nullptr) return;
  qke_com::TNotifyPair pair{reinterpret_cast<std::uintptr_t>(instrument), flags};
  Environment->Notify(restoring ? kNotifyLockRestoring : kNotifyLock, reinterpret_cast<std::uintptr_t>(&pair));
}

void CTreeEditor::OnNotify108(bool restoring, std::uintptr_t first, std::uintptr_t second) {
  auto* instrument = reinterpret_cast<CInstrument*>(first);
  // Only instruments the trees hold are touched (found by address).
  CInstrumentTreeElem* e = VisibilityElement(instrument);
  if (e == nullptr && TimingElement(instrument) == nullptr) return;
  const DWORD flags = DWORD(second);
  // Own and inherited locks are separate bits, so releasing a panel does not release what was
  // locked by itself. If an instrument has both and a request with lfInherited but without lfLock
  // arrives, only kInheritedLock is cleared; kOwnLock remains and InstrumentLocked stays true.
  const DWORD bit = (flags & lfInherited) ? kInheritedLock : kOwnLock;
  if (flags & lfLock) instrument->State |= bit;
  else instrument->State &= ~bit;
  if (e != nullptr) e->InstrumentLocked = (instrument->State & (kOwnLock | kInheritedLock)) != 0;
  // With lfMarkElement, as RestoreMarks asks, the element's icon is marked and the lock is listed
  // once, however often the request comes. The flag also lets the request go on to a panel's
  // contents.
  if (flags & lfMarkElement) {
    if (e != nullptr) {
      e->Flags |= Bit(efLockMark);
      bool listed = false;
      Marks.IntoElementForm(Lookup());
      Marks.ForEach([&](const CMarkedInstrument& m) { listed = listed || (m.Kind == mkLocked && m.Element == e); });
      if (!listed) Marks.AddElement(mkLocked, e);
    }
  } else if (!restoring && !(flags & lfInherited) && e != nullptr) {
    if (flags & lfByIcon) {
      // The icon turns only towards the asked state: unlocking an
      // unlocked instrument (an owner that was never locked) must not
      // lock it, nor locking a locked one unlock it.
      const bool marked = (e->Flags & Bit(efLockMark)) != 0;
      if (marked != ((flags & lfLock) != 0)) {
        e->Flags ^= Bit(efLockMark);
        // LockChanged sends its requests without lfByIcon, so when they arrive here they take the
        // branch below, which updates the list of marks, and then reach the contents of a panel.
        LockChanged(e);
      }
    } else {
      // Dropping before adding serves both directions: a repeated lock leaves no second entry, and
      // an unlock simply leaves the entry out.
      Marks.DropLocked(e, Lookup());
      if (flags & lfLock) Marks.AddElement(mkLocked, e);
    }
  }
  // A panel's contents inherit; a user's change through the icon told
  // them already (LockChanged).
  if (!IsPanel(instrument) || (!restoring && (flags & lfByIcon) && !(flags & lfMarkElement))) return;
  // The contents get the same request with lfInherited added and lfMarkElement removed, so they
  // receive the inherited bit but no mark of their own. For example, lfLock with lfMarkElement
  // goes on as lfLock with lfInherited. A panel among the contents passes it further down by the
  // same step.
  const DWORD inherited = (flags & ~(lfInherited | lfMarkElement)) | lfInherited;
  DWORD cursor = 0;
  CInstrument* child = nullptr;
  // The enumeration is finished before the first notification goes out, so its cursor does not
  // have to survive whatever the handlers do to the panel.
  std::vector<CInstrument*> contents;
  while (instrument->IEnumerate(cursor, child)) contents.push_back(child);
  for (CInstrument* c : contents) TellLock(c, inherited, restoring);
}

// Carries out a lock icon that has already been turned: the element's efLockMark is the wanted
// state. Elements with the same shown text are treated together. With three called "pump" and no
// mark on the other two, all three instruments are told; if one of the others is marked, only the
// clicked one is told and it stays locked.
void CTreeEditor::LockChanged(CInstrumentTreeElem* element) {
  if (element == nullptr || element->Item == nullptr || Visibility == nullptr) return;
  const DWORD flags = (element->Flags & Bit(efLockMark)) ? DWORD(lfLock) : 0;
  std::vector<CInstrument*> bearing;
  bool otherMarked = false;
  for (vcont::CTreeViewerTreeElem* e = Visibility->GetFirst(); e != nullptr; e = Visibility->GetNext(e)) {
    auto* ie = static_cast<CInstrumentTreeElem*>(e);
    if (ie->Item == nullptr || ie->Text != element->Text || (ie->Flags & Bit(efGroup))) continue;
    bearing.push_back(ie->Item);
    if (ie != element && (ie->Flags & Bit(efLockMark))) otherMarked = true;
  }
  if (otherMarked) {
    // Another instrument of the name keeps the lock: both stay locked.
    TellLock(element->Item, flags, false);
    // The request just sent may have been an unlock, which clears kOwnLock on arrival, so the
    // locked state has to be set after it and not before.
    element->Item->State |= kOwnLock;
    element->InstrumentLocked = true;
  } else {
    for (CInstrument* i : bearing) TellLock(i, flags, false);
  }
  Visibility->InvalidateView();
}

bool CTreeEditor::OnNotify5(std::uintptr_t first, std::uintptr_t second, DWORD high, char* text) {
  (void)high, (void)text;
  auto* instrument = reinterpret_cast<CInstrument*>(first);
  if (instrument == nullptr) return true;
  // Other removals leave the trees alone; elements are taken out only when the instrument is being
  // deleted.
  if (!(DWORD(second) & kRemoveDeleted)) return false;
  // The elements are found by address before anything of the instrument
  // is read.
  if (CInstrumentTreeElem* e = VisibilityElement(instrument)) {
    // Marks in element form point to the element, so both kinds are dropped while it still exists.
    Marks.DropLocked(e, Lookup());
    Marks.DropHidden(e, Lookup());
    Visibility->Delete(e, true, true);
  }
  if (CInstrumentTreeElem* e = TimingElement(instrument)) Timing->Delete(e, true, true);
  // The maps are filled anew from the elements that remain, instead of erasing one entry, so that
  // no entry keeps pointing to an element that left the tree. TimingPlacement also reads names
  // through the map's keys, which must therefore be living instruments.
  RefreshMaps();
  if (InformationShows(instrument)) ShowInformation(nullptr);
  return false;
}

void CTreeEditor::RefreshMaps() {
  panelElements_.clear();
  timerElements_.clear();
  for (CInstrumentTreeViewer* tree : {Visibility, Timing}) {
    if (tree == nullptr) continue;
    for (vcont::CTreeViewerTreeElem* e = tree->GetFirst(); e != nullptr; e = tree->GetNext(e)) {
      auto* ie = static_cast<CInstrumentTreeElem*>(e);
      // Case elements carry their selector as Item. Without this test a case would be entered in
      // the map for the selector in place of the selector's own element, and timed instruments
      // would be hung below the wrong one.
      if (ie->Item == nullptr || (ie->Flags & Bit(efSelectorCase))) continue;
      if (tree == Visibility && IsPanel(ie->Item)) panelElements_[ie->Item] = ie;
      if (tree == Timing && IsTimer(ie->Item)) timerElements_[ie->Item] = ie;
    }
  }
}

bool CTreeEditor::OnNotify4(std::uintptr_t first, std::uintptr_t second, DWORD high, char* text) {
  (void)high, (void)text;
  auto* instrument = reinterpret_cast<CInstrument*>(first);
  if (instrument == nullptr) return false;
  DWORD flags = DWORD(second);
  // During a build every reported instrument is a first insertion, whatever flags came with it.
  // Without the added kInsertNew the call would be taken for a re-registration and would insert
  // nothing.
  if (building_) flags |= kInsertNew | kInsertBuilding;
  if (Visibility == nullptr || Timing == nullptr) return true;
  if (!(flags & kInsertNew)) {
    // A re-registration: the visual side (bit 11 or 12) and the timing
    // side (bit 10) move the elements the instrument kept.
    if (flags & kInsertReregistered) {
      if ((flags & (kInsertVisualA | kInsertVisualB)) && !IsTimer(instrument)) ReplaceVisibility(instrument);
      if (flags & kInsertTiming) ReplaceTiming(instrument);
    }
    return true;
  }
  const DWORD opening = Settings != nullptr ? Settings->Opening : 0;
  // The members of the opening set are bit numbers, and which one counts depends on whether the
  // instrument comes from a build or from a later insertion. Without settings the set is 0 and no
  // parent is opened.
  const bool expand = (opening & (1u << ((flags & kInsertBuilding) ? toExpandBuilt : toExpandInserted))) != 0;
  // A timer is left out of the visibility tree; the timing tree takes every new instrument.
  if (!IsTimer(instrument)) InsertVisibility(instrument, expand);
  InsertTiming(instrument, expand);
  if (!building_) {
    Visibility->TreeUpdated();
    Timing->TreeUpdated();
  }
  return true;
}

std::string CTreeEditor::ClassName(qk::INT classNumber) const {
  if (Environment == nullptr || Environment->InstrumentServices == nullptr || classNumber < 0) return {};
  const qke_com::TInstrumentClassEntry* e = Environment->InstrumentServices->Entry(DWORD(classNumber));
  // The name is read up to the size of its array, so one that fills the array without a closing
  // zero is still read correctly. Negative class numbers were refused above, as the conversion to
  // DWORD would turn them into huge ones.
  return e != nullptr ? std::string(e->Name, ::strnlen(e->Name, sizeof e->Name)) : std::string();
}

vgr::TIcon CTreeEditor::ClassIcon(qk::INT classNumber) const {
  if (Environment == nullptr || Environment->InstrumentServices == nullptr || classNumber < 0) return nullptr;
  const qke_com::TInstrumentClassEntry* e = Environment->InstrumentServices->Entry(DWORD(classNumber));
  return e != nullptr ? e->SmallIcon : nullptr;
}

// Finds the group of a class below the second root or makes it. The search goes through all
// children, since the group may stand behind the first greater name. With groups "button" and
// "panel", a new "meter" is put before "panel"; when no name is greater, before stays null and the
// group goes to the end. Names compare byte by byte.
CInstrumentTreeElem* CTreeEditor::ClassGroup(CInstrumentTreeViewer* tree, qk::INT classNumber) {
  CInstrumentTreeElem* root = tree->SecondRoot;
  const std::string name = ClassName(classNumber);
  vcont::CTreeViewerTreeElem* before = nullptr;
  for (const auto& c : root->Children()) {
    auto* group = static_cast<CInstrumentTreeElem*>(c.get());
    if ((group->Flags & Bit(efClassGroup)) && group->ClassNumber == classNumber) return group;
    if (before == nullptr && group->Text > name) before = group;
  }
  // Made with the class's first instrument, in the order of the names.
  auto* group = static_cast<CInstrumentTreeElem*>(tree->Insert(
      root, before, name.c_str(), qke_bmp::piClass, nullptr, nullptr, CInstrumentTreeElem::kDefaultTextColor, false));
  group->ClassNumber = classNumber;
  // The tree's Kind serves as a bit number here, so the group's flags tell which tree it belongs
  // to.
  group->Flags = kClassGroupFlags | Bit(tree->Kind);
  return group;
}

CInstrumentTreeElem* CTreeEditor::NewElement(CInstrumentTreeViewer* tree, CInstrumentTreeElem* parent,
                                             CInstrument* instrument, const std::string& text, DWORD flags,
                                             bool expand) {
  auto* e = static_cast<CInstrumentTreeElem*>(tree->Append(parent, text.c_str(), ClassIcon(instrument->ClassHandle),
                                                           nullptr, nullptr,
                                                           CInstrumentTreeElem::kDefaultTextColor, false, false));
  e->Item = instrument;
  // The address of the parent's instrument is kept, or zero where the parent stands for none. The
  // parent must not be null; callers replace an unknown one by a root beforehand.
  e->OwnerItem = reinterpret_cast<std::uintptr_t>(parent->Item);
  e->Flags = flags;
  e->InstrumentLocked = (instrument->State & (kOwnLock | kInheritedLock)) != 0;
  // It is the parent that opens, so that the new element can be seen; the element itself is left
  // as it is.
  if (expand) tree->SetExpanded(parent, true, false);
  return e;
}

void CTreeEditor::InsertVisibility(CInstrument* instrument, bool expand) {
  DWORD flags = Bit(efVisibilityTree) | (IsPanel(instrument) ? kPanelVisibilityFlags : kOtherVisibilityFlags);
  CInstrumentTreeElem* parent = nullptr;
  if (qke_com::HasVisualOwner(instrument)) {
    // An owner without an element puts the instrument below the first root. The owning panel
    // therefore has to be inserted before its contents, or they would land there instead of below
    // it.
    auto it = panelElements_.find(instrument->PVOwner);
    parent = it != panelElements_.end() ? it->second : Visibility->FirstRoot;
    flags |= Bit(efAcceptsDrops);
  } else {
    parent = ClassGroup(Visibility, instrument->ClassHandle);
    flags |= Bit(efSecondRoot);
  }
  CInstrumentTreeElem* e = NewElement(Visibility, parent, instrument, Cut(instrument->Name.Text, kElementTextHigh),
                                      flags, expand);
  if (IsPanel(instrument)) {
    e->SecondIcon = qk_bmp::grsicPanel;
    // From here on instruments inserted later find this panel as their parent.
    panelElements_[instrument] = e;
  }
}

// Works out the parent, text and flags for the timing tree without moving anything, though it may
// create a class group. InsertTiming and ReplaceTiming share it. A null result means the
// instrument names a timer or case the tree does not hold; both callers then use the first root.
CInstrumentTreeElem* CTreeEditor::TimingPlacement(CInstrument* instrument, std::string& text, DWORD& flags) {
  auto* selector = dynamic_cast<qk_vinst::CSelector*>(instrument);
  flags = Bit(efTimingTree);
  if (selector != nullptr) flags |= kSelectorTimingFlags | (selector->Cases.count != 0 ? Bit(efAcceptsDrops) : 0);
  else if (IsTimer(instrument)) flags |= kTimerTimingFlags;
  else flags |= IsPanel(instrument) ? kPanelTimingFlags : kOtherTimingFlags;
  // A timer takes its drop setting from its own set of flags, so being driven by another timer
  // does not add efAcceptsDrops to it below.
  const bool fixedDrops = IsTimer(instrument);
  text = Cut(instrument->Name.Text, kElementTextHigh);
  CInstrumentTreeElem* parent = nullptr;
  if (qke_com::HasOwnTimeStep(instrument)) {
    char step[kStepTextHigh + 1] = {};
    instrument->TimerInfo.ToString(kStepTextHigh, step, Environment != nullptr ? Environment->Compiler : nullptr,
                                   false);
    // An instrument with its own step shows it behind the name: "pump" with the step text "0.1"
    // reads "pump (0.1)". The joined text is cut again, since name and step together may exceed
    // the limit.
    text = Cut(text + " (" + step + ")", kStepTextHigh);
    parent = Timing->FirstRoot;
  } else if (qke_com::IsInstrumentTimed(instrument)) {
    char timerName[kStepTextHigh + 1] = {};
    instrument->TimerInfo.GetTimerId(kStepTextHigh, timerName);
    CInstrumentTreeElem* timer = nullptr;
    // The timer is looked up first by the address of the owner. If that gives nothing, the first
    // timer in the map whose name equals the one in the timing information is taken.
    if (auto it = timerElements_.find(instrument->PTOwner); it != timerElements_.end()) timer = it->second;
    for (auto it = timerElements_.begin(); timer == nullptr && it != timerElements_.end(); ++it)
      if (std::strcmp(it->first->Name.Text, timerName) == 0) timer = it->second;
    parent = timer;
    if (timer != nullptr) {
      if (auto* owner = dynamic_cast<qk_vinst::CSelector*>(timer->Item)) {
        char caseName[qk_vinst::kCaseNameHigh + 1] = {};
        instrument->TimerInfo.GetSelectorCase(qk_vinst::kCaseNameHigh, caseName);
        DWORD index = 0;
        // The index of the case serves directly as the index of the child, which relies on
        // MakeCases adding the case elements in case order. With cases "low" and "high", "high"
        // has index 1 and gives Children()[1]. An unknown name, or an index without an element,
        // gives null.
        const bool known = owner->GetNameIndex(DWORD(std::strlen(caseName)), caseName, index);
        parent = known && index < timer->Children().size() ? static_cast<CInstrumentTreeElem*>(timer->Children()[index].get())
                                                            : nullptr;
      }
    }
    if (!fixedDrops) flags |= Bit(efAcceptsDrops);
  } else {
    parent = ClassGroup(Timing, instrument->ClassHandle);
    flags |= Bit(efSecondRoot);
  }
  return parent;
}

vcont::CTreeViewerTreeElem* CTreeEditor::ByOrderNumber(CInstrumentTreeElem* parent, CInstrument* instrument) const {
  // Only below a timer or a case: the order along the timer's ring.
  if (parent == nullptr || !(parent->Flags & Bit(efTimes)) || !qke_com::IsInstrumentTimed(instrument) ||
      qke_com::HasOwnTimeStep(instrument))
    return nullptr;
  // The value -1 stands for a plain timer; below a selector the position of the case element among
  // its siblings becomes the index of the case whose ring is asked.
  qk::INT caseIndex = -1;
  if (parent->Flags & Bit(efSelectorCase)) {
    const auto& cases = parent->Parent()->Children();
    for (std::size_t k = 0; k < cases.size(); ++k)
      if (cases[k].get() == parent) caseIndex = qk::INT(k);
  }
  const qk::INT own = qke_com::TimedPosition(instrument, caseIndex, false);
  if (own < 0) return nullptr;
  // Returns the first sibling that runs later, to be used as the element to insert before. With
  // siblings at positions 0, 2 and 5 and an own position of 3, that is the one at 5. Null means
  // there is none, and the element stays at the end. The instrument's own element is skipped
  // because it may already hang here.
  for (const auto& c : parent->Children()) {
    auto* child = static_cast<CInstrumentTreeElem*>(c.get());
    if (child->Item == nullptr || child->Item == instrument) continue;
    if (qke_com::TimedPosition(child->Item, caseIndex, false) > own) return child;
  }
  return nullptr;
}

void CTreeEditor::InsertTiming(CInstrument* instrument, bool expand) {
  auto* selector = dynamic_cast<qk_vinst::CSelector*>(instrument);
  std::string text;
  DWORD flags = 0;
  CInstrumentTreeElem* parent = TimingPlacement(instrument, text, flags);
  // A timer or case the tree does not know (a source the compiler took
  // with a missing timer): the instrument stands among the timed ones.
  if (parent == nullptr) parent = Timing->FirstRoot;
  CInstrumentTreeElem* e = NewElement(Timing, parent, instrument, text, flags, expand);
  // Outside the build an instrument takes its place along its timer's
  // ring (the build reports them in that order).
  if (!building_) {
    if (vcont::CTreeViewerTreeElem* before = ByOrderNumber(parent, instrument)) Timing->Move(e, parent, before, false);
  }
  if (!IsTimer(instrument)) return;
  // Only timers are entered, as only they can be the parent of a timed instrument. A selector gets
  // its case elements straight after, so that instruments of its cases find them.
  timerElements_[instrument] = e;
  if (selector == nullptr) return;
  MakeCases(e, selector);
}

void CTreeEditor::MakeCases(CInstrumentTreeElem* e, qk_vinst::CSelector* selector) {
  CInstrument* instrument = selector;
  // One element a case, in case order.
  for (vlist::CListElem* c = selector->Cases.first; c != nullptr; c = c->next) {
    const auto* theCase = static_cast<const qk_vinst::CLastListElem*>(c);
    auto* ce = static_cast<CInstrumentTreeElem*>(
        Timing->Append(e, Cut(std::string(theCase->Name, ::strnlen(theCase->Name, sizeof theCase->Name)),
                              kElementTextHigh).c_str(),
                       qke_bmp::piSelCase, nullptr, nullptr, CInstrumentTreeElem::kDefaultTextColor, false, false));
    // A case refers to the whole selector, not to an instrument of its own, and efSelectorCase
    // tells the two apart in searches. Its OwnerItem is the selector's timer owner, not the
    // selector.
    ce->Item = instrument;
    ce->OwnerItem = reinterpret_cast<std::uintptr_t>(instrument->PTOwner);
    ce->Flags = kCaseFlags;
  }
}

void CTreeEditor::ReplaceVisibility(CInstrument* instrument) {
  CInstrumentTreeElem* e = VisibilityElement(instrument);
  if (e == nullptr || Visibility == nullptr) return;
  CInstrumentTreeElem* parent = nullptr;
  vcont::CTreeViewerTreeElem* before = nullptr;
  if (qke_com::HasVisualOwner(instrument)) {
    auto it = panelElements_.find(instrument->PVOwner);
    parent = it != panelElements_.end() ? it->second : Visibility->FirstRoot;
    CInstrument* next = nullptr;
    qk::INT index = -1;
    qke_com::FindPositionInOwner(instrument, next, index);
    // The element is put before that of the next instrument in the owner, which keeps the tree in
    // the owner's order. Without a next one, before stays null and the element goes to the end.
    if (index >= 0 && next != nullptr)
      for (const auto& c : parent->Children())
        if (static_cast<CInstrumentTreeElem*>(c.get())->Item == next) before = c.get();
  } else {
    parent = ClassGroup(Visibility, instrument->ClassHandle);
  }
  // The parent is noted before the move, because afterwards e already reports the new one. The
  // comparison at the end reports a change of owner only when the parent differs, not when the
  // order changed within one panel.
  const vcont::CTreeViewerTreeElem* former = e->Parent();
  if (parent == nullptr || !Visibility->Move(e, parent, before, false)) return;
  e->OwnerItem = reinterpret_cast<std::uintptr_t>(parent->Item);
  // Only these two flags depend on the place: below the second root the element gets efSecondRoot
  // and loses efAcceptsDrops, elsewhere the other way round. The remaining flags, such as the eye
  // and the lock mark, survive the move.
  e->Flags = (e->Flags & ~(Bit(efSecondRoot) | Bit(efAcceptsDrops))) | (parent->Flags & Bit(efSecondRoot)) |
             ((parent->Flags & Bit(efSecondRoot)) ? 0 : Bit(efAcceptsDrops));
  Visibility->TreeUpdated();
  if (parent != former) OwnerChanged(instrument);
}

void CTreeEditor::ReplaceTiming(CInstrument* instrument) {
  CInstrumentTreeElem* e = TimingElement(instrument);
  if (e == nullptr || Timing == nullptr) return;
  std::string text;
  DWORD flags = 0;
  CInstrumentTreeElem* parent = TimingPlacement(instrument, text, flags);
  if (parent == nullptr) parent = Timing->FirstRoot;
  const vcont::CTreeViewerTreeElem* former = e->Parent();
  // The element first goes to the end of its new parent, then before the sibling that
  // ByOrderNumber finds. If the first move is refused, the text, flags and owner stay as they
  // were.
  if (!Timing->Move(e, parent, nullptr, false)) return;
  if (vcont::CTreeViewerTreeElem* before = ByOrderNumber(parent, instrument)) Timing->Move(e, parent, before, false);
  e->OwnerItem = reinterpret_cast<std::uintptr_t>(parent->Item);
  // The flags are built anew because the kind of timing may have changed; the lock mark alone is
  // carried over, being no part of the placement. The text is replaced too, since the step in
  // brackets may have come, gone or changed.
  e->Flags = (e->Flags & Bit(efLockMark)) | flags;
  Timing->SetText(e, text.c_str());
  Timing->TreeUpdated();
  if (parent != former) TimingChanged(instrument);
}

// The element of the instrument in a tree, found by address (a selector's
// case elements carry the selector too and are passed over).
static CInstrumentTreeElem* ElementOf(const CInstrumentTreeViewer* tree, const CInstrument* instrument) {
  if (tree == nullptr || instrument == nullptr) return nullptr;
  for (vcont::CTreeViewerTreeElem* e = tree->GetFirst(); e != nullptr; e = tree->GetNext(e)) {
    auto* ie = static_cast<CInstrumentTreeElem*>(e);
    if (ie->Item == instrument && !(ie->Flags & Bit(efSelectorCase))) return ie;
  }
  return nullptr;
}

CInstrumentTreeElem* CTreeEditor::VisibilityElement(CInstrument* instrument) const {
  return ElementOf(Visibility, instrument);
}

CInstrumentTreeElem* CTreeEditor::TimingElement(CInstrument* instrument) const { return ElementOf(Timing, instrument); }

// --- Stacking order and panels -----------------------------------------------------------------

bool CTreeEditor::OnNotify105(std::uintptr_t first, std::uintptr_t second) {
  // Moves the element one place or to an end among its siblings and returns true only if it moved.
  // The first child counts as the top, so the first cannot go up nor the last go down.
  auto* instrument = reinterpret_cast<CInstrument*>(first);
  CInstrumentTreeElem* e = VisibilityElement(instrument);
  if (e == nullptr || e->Parent() == nullptr || !qke_com::HasVisualOwner(instrument)) return false;
  auto* parent = static_cast<CInstrumentTreeElem*>(e->Parent());
  const auto& siblings = parent->Children();
  std::size_t index = 0;
  while (index < siblings.size() && siblings[index].get() != e) ++index;
  const bool isFirst = index == 0, isLast = index + 1 >= siblings.size();
  bool moved = false;
  switch (DWORD(second)) {
    case kZOrderTop:
      if (!isFirst) moved = Visibility->Move(e, parent, siblings[0].get(), false);
      break;
    case kZOrderBottom:
      if (!isLast) moved = Visibility->Move(e, parent, nullptr, false);
      break;
    case kZOrderUp:
      if (!isFirst) moved = Visibility->Move(e, parent, siblings[index - 1].get(), false);
      break;
    case kZOrderDown:
      // Going down one place means standing before the sibling two further on. In A B C D, B at
      // index 1 goes before D, giving A C B D. For C at index 2 there is no index 4, so null puts
      // it at the end: A B D C.
      if (!isLast) moved = Visibility->Move(e, parent, index + 2 < siblings.size() ? siblings[index + 2].get() : nullptr,
                                            false);
      break;
    default:
      break;
  }
  if (moved) Visibility->TreeUpdated();
  return moved;
}

bool CTreeEditor::OnNotify106(std::uintptr_t first, std::uintptr_t second, std::uintptr_t third) {
  // Only an instrument of the trees, moved into a panel they show or into
  // the work area, is told.
  auto* instrument = reinterpret_cast<CInstrument*>(first);
  auto* newOwner = reinterpret_cast<CInstrument*>(third);
  if (VisibilityElement(instrument) == nullptr) return false;
  // The present owner is accepted even without an element, which lets the work area through. Any
  // other new owner must be a panel in the map.
  if (newOwner != instrument->PVOwner && panelElements_.find(newOwner) == panelElements_.end()) return false;
  InstrumentReregistered(instrument, reinterpret_cast<CInstrument*>(second), newOwner);
  return true;
}

void CTreeEditor::OnNotify107(std::uintptr_t first, std::uintptr_t second) {
  auto* instrument = reinterpret_cast<CInstrument*>(first);
  auto* panel = reinterpret_cast<CInstrument*>(second);
  CInstrumentTreeElem* e = VisibilityElement(instrument);
  if (e == nullptr) return;
  // The work area's instrument (no element of its own) stands for the
  // first root.
  auto it = panelElements_.find(panel);
  CInstrumentTreeElem* target = it != panelElements_.end() ? it->second : Visibility->FirstRoot;
  if (target == nullptr) return;
  const auto& children = target->Children();
  // A panel inside the instrument's own branch cannot take it.
  if (!Visibility->Move(e, target, children.empty() ? nullptr : children[0].get(), false)) return;
  e->OwnerItem = reinterpret_cast<std::uintptr_t>(target->Item);
  e->Flags = (e->Flags & ~Bit(efSecondRoot)) | (target->Flags & Bit(efSecondRoot));
  InstrumentReregistered(instrument, nullptr, target->Item);
  Visibility->TreeUpdated();
  OwnerChanged(instrument);
}

void CTreeEditor::InstrumentReregistered(CInstrument* instrument, CInstrument* oldOwner, CInstrument* newOwner) {
  (void)oldOwner;
  const bool locked = newOwner != nullptr && (newOwner->State & kOwnLock);
  // The request concerns the inherited bit alone. Coming from a locked panel into the first root,
  // where newOwner is null, it carries lfInherited without lfLock: the lock taken over from the
  // former panel goes, and a lock of the instrument's own stays.
  TellLock(instrument, locked ? (lfLock | lfInherited) : lfInherited, false);
}

// --- Selection ------------------------------------------------------------------------------

bool IsPanel(const CInstrument* i) { return i != nullptr && (i->InstrumentOptions & qk_vinst::ioPanel) != 0; }
bool IsTimer(const CInstrument* i) { return i != nullptr && (i->InstrumentOptions & qk_vinst::ioTimer) != 0; }
// The second argument is a bit number, not a mask, and a null element has no flags.
bool HasFlag(const vcont::CTreeViewerTreeElem* e, DWORD bit) { return e != nullptr && (e->Flags & Bit(bit)) != 0; }

bool StandsForInstrument(const CInstrumentTreeElem* e) {
  if (e == nullptr || e->Item == nullptr) return false;
  if (e->Flags & (Bit(efGroup) | Bit(efClassGroup) | Bit(efInformationText))) return false;
  // An element of the information tree counts only if it names an instrument; in the other trees
  // having an Item and being no group is enough.
  return !(e->Flags & Bit(efInformation)) || (e->Flags & Bit(efNamesInstrument));
}

void CTreeEditor::ReceiveEvent(vcore::TEvent* event) {
  if (event != nullptr && (event->Kind & (vcore::evKeyDown | vcore::evKeyRepeat)) && Visibility != nullptr &&
      Visibility->IsVisible() && IsTreeWalkKey(event->Code) && !KeysReach(Visibility) && !KeysReach(Timing) &&
      !KeysReach(Information)) {
    // The key is copied before the event is stopped, so the tree receives it as it came. Selecting
    // the tree first makes it the current view, and the keys that follow reach it directly.
    vcore::TEvent key = *event;
    StopEvent(event);
    Visibility->Select();
    Visibility->LaunchEvent(&key);
    return;
  }
  qke_com::CEditorPane::ReceiveEvent(event);
  if (event == nullptr || !(event->Kind & (qke_com::ekPageCommand | qke_com::ekWindowCommand))) return;
  CInstrumentTreeViewer* source = nullptr;
  // The sender is recognised by address. Both sides are compared as the address of the CTreeViewer
  // part, since a pointer to the derived class need not have the same value.
  for (CInstrumentTreeViewer* v : {Visibility, Timing, Information})
    if (v != nullptr && event->Data == static_cast<void*>(static_cast<vcont::CTreeViewer*>(v))) source = v;
  if (source == nullptr || event->Kind != vcore::evCommand) {
    Command(event);
    return;
  }
  // The code is read before StopEvent, because the choice further down still needs it.
  const DWORD code = event->Code;
  if (code != vcont::tcSelectionMoved && code != vcont::tcContextClick && code != vcont::tcSelectionConfirmed) return;
  StopEvent(event);
  if (code == vcont::tcSelectionConfirmed) {
    DoubleClick(source, event);
    return;
  }
  auto* e = static_cast<CInstrumentTreeElem*>(source->GetSelectedItem());
  if (SelectedViewer() == nullptr || e == nullptr) return;
  const bool menuOption = Environment != nullptr && (Environment->EditorOptions & qke_com::eoMenuAboveTrees);
  // Value 1 leaves the information tree as it is, 0 lets it follow the selection. A plain
  // selection in the visibility tree gives 0; a context click with eoMenuAboveTrees set, or any
  // selected information element, gives 1.
  const DWORD value = ((e->Flags & Bit(efInformation)) || (code == vcont::tcContextClick && menuOption)) ? 1 : 0;
  UpdateEditCommands(value);
  if (e->Flags & Bit(efInformation)) RememberOpening(e);
  // An update that keeps the information tree (value 1) is not undone by
  // the other tree's marking.
  else if (StandsForInstrument(e) && (e->Flags & Bit(efTimingTree))) PassSelection(e->Item, true, value == 0);
  else if (StandsForInstrument(e) && (e->Flags & Bit(efVisibilityTree))) PassSelection(e->Item, false, value == 0);
  if (code == vcont::tcContextClick) {
    std::int32_t x = 0, y = 0;
    vcore::GetMouseXY(x, y);
    Activate(0, true, x, y, false);
  }
}

// A selection in one tree goes to the layout editor and the other tree as
// the tree's selection set says.
void CTreeEditor::PassSelection(CInstrument* instrument, bool fromTiming, bool updateCommands) {
  if (Settings == nullptr || instrument == nullptr) return;
  const DWORD set = fromTiming ? Settings->TimingTreeSelection : Settings->VisualTreeSelection;
  const DWORD otherTree = fromTiming ? qke_lay::mfVisibilityTree : qke_lay::mfTimingTree;
  // The update flag makes OnNotify103 refresh the edit commands. From the visibility tree with
  // tsMarkTiming and tsExpand set, the call below carries mfExpand, mfTimingTree and
  // mfTreeCommandsA: the timing element's parents open, it is selected, and the commands are
  // updated.
  const DWORD update = !updateCommands ? 0 : fromTiming ? DWORD(qke_lay::mfTreeCommandsB) : DWORD(qke_lay::mfTreeCommandsA);
  const DWORD otherMember = fromTiming ? tsMarkVisibility : tsMarkTiming;
  const DWORD expand = (set & Bit(tsExpand)) ? DWORD(qke_lay::mfExpand) : 0;
  if (set & Bit(tsMarkLayout)) {
    view::CView* v = qk_tool::GetViewFromInstr(instrument);
    auto* layout = dynamic_cast<qke_lay::CLayoutEditor*>(LayoutEditor);
    // The layout is marked only for an instrument that has a view which is not disabled; the other
    // tree is marked regardless of that.
    if (v != nullptr && !v->IsDisabled() && layout != nullptr)
      layout->MarkInstrument(instrument, qke_lay::mfLayout | ((set & Bit(tsHideCovering)) ? DWORD(qke_lay::mfUncover) : 0) |
                                             expand);
  }
  if (set & Bit(otherMember))
    OnNotify103(reinterpret_cast<std::uintptr_t>(instrument), expand | otherTree | update);
}

void CTreeEditor::MarkIn(CInstrumentTreeViewer* tree, CInstrumentTreeElem* element, DWORD flags) {
  if (tree == nullptr || element == nullptr) return;
  if (flags & qke_lay::mfExpand) {
    // The parents are opened up to the root and the tree is updated before the selection, so the
    // element is already among the displayed rows when it is selected.
    for (vcont::CTreeViewerTreeElem* p = element->Parent(); p != nullptr; p = p->Parent())
      tree->SetExpanded(p, true, false);
    tree->TreeUpdated();
  }
  tree->SelectItem(element);
  if ((flags & qke_lay::mfShowPane) && WorkArea != nullptr) WorkArea->OpenTreeHead(tree);
}

void CTreeEditor::OnNotify103(std::uintptr_t first, std::uintptr_t second) {
  auto* instrument = reinterpret_cast<CInstrument*>(first);
  CInstrumentTreeElem* visibility = VisibilityElement(instrument);
  CInstrumentTreeElem* timing = TimingElement(instrument);
  // An instrument the trees do not hold marks nothing.
  if (visibility == nullptr && timing == nullptr) return;
  const DWORD flags = DWORD(second);
  // An instrument may have an element in one tree only; MarkIn ignores the null element of the
  // other.
  if (flags & qke_lay::mfVisibilityTree) MarkIn(Visibility, visibility, flags);
  if (flags & qke_lay::mfTimingTree) MarkIn(Timing, timing, flags);
  // If both focus flags are set, the visibility tree takes the focus.
  if (flags & qke_lay::mfFocusVisibility) {
    if (Visibility != nullptr) Visibility->Select();
  } else if ((flags & qke_lay::mfFocusTiming) && Timing != nullptr) {
    Timing->Select();
  }
  if (flags & (qke_lay::mfTreeCommandsA | qke_lay::mfTreeCommandsB)) UpdateEditCommands(0);
}

void Init_() { ++initCalls; }

}  // namespace qke_tree
