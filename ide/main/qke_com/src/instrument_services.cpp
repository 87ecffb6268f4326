// The environment's instrument services: the class table, placement
// rules, naming, creation and default texts of instruments ("def_inst.ini"),
// the cut list and the clipboard, copying and pasting instruments as
// source text under fresh names, and deleting instruments with their
// subtrees.
#include "qke_com/instrument_services.h"
#include "qke_com/timed_ring.h"
#include "qke_com/editor_pane.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "dv_note/textview.h"
#include "qk/cp1250.h"
#include "qk_comp/buffers.h"
#include "qk_comp/compiler.h"
#include "qk_comp/textbuffer.h"
#include "qk_expr/source_buffer.h"
#include "qk_keyw/keywords.h"
#include "qk_main/core.h"
#include "qk_serv/instrument_manager.h"
#include "qk_sys/system.h"
#include "qk_tool/instrument_views.h"
#include "qk_vinst/error_record.h"
#include "qk_vinst/instrument.h"
#include "qk_vinst/neighbours.h"
#include "qke_com/com_ide.h"
#include "qke_com/commands.h"
#include "qke_com/icons.h"
#include "qke_com/inspector_host.h"
#include "qke_com/small_services.h"
#include "qke_com/texts.h"
#include "utilkit/clipboard.h"
#include "utilkit/storage_new.h"
#include "views/vcore.h"
#include "views/vdata.h"
#include "views/vdlg.h"
#include "w32/clock.h"

namespace qke_com {

using qk_vinst::CInstrument;
using qk_vinst::TErrorRecord;

namespace {

// The code keeps a table of instrument classes indexed by class handle and does its editing work
// through the compiler of `IDE`, the instrument manager and one shared cut list. A copy runs from
// `CollectForCut`, which fills the list, through `WriteCutListText`, which writes it as source
// under fresh names, to the clipboard; a paste compiles that text again in `PasteInstruments`,
// which places the top instruments and then rewrites the clipboard under new names. The three name
// sets and `NameCounter` tie both directions together, since they remember names that exist only
// in text so far. Deleting hands an instrument over to the cut list when the list refers to it and
// destroys it otherwise. `BuildClassTable` has to run before the methods that look up a class,
// because `Entry` returns null until then.
constexpr char kDefaultsFile[] = "def_inst.ini";
constexpr char kStartMarker[] = "## ";
// The end marker begins with the text of the start marker. The class `panel` is thus framed by the
// lines `## panel` and `## end_panel`, and the name part tells the two apart.
constexpr char kEndMarker[] = "## end_";
constexpr char kTemplatePrefix[] = "default_";
constexpr char kLineEnd[] = "\r\n";

// Reading flags of a default text, of a paste (with and without windows).
constexpr DWORD kDefaultReading = 23;
constexpr DWORD kPasteReading = 31;
// This is `kPasteReading` with one more bit: 31 + 64 = 95. `PasteInstruments` picks it when
// `acceptWindows` is set.
constexpr DWORD kPasteReadingWindows = 95;
// Update requests of the compiler's registries.
constexpr DWORD kUpdateInsert = 0x10000;
constexpr DWORD kUpdateRemove = 0x20000;
// `PlaceInstrument` passes this value as the position when `FindPositionInOwner` gave a negative
// index.
constexpr DWORD kPlaceAtEnd = 0xFFFFFFFF;
// The write mode of a copied instrument.
constexpr DWORD kCopyWriteMode = 1;
// Compiler state bits held while instruments are written for a copy, and
// the bit of a data-driven application.
constexpr DWORD kCopyWriteModes = (1u << 6) | (1u << 8);
constexpr DWORD kModeDataDriven = 1u << 1;
// The compiler's name buffer while writing.
constexpr DWORD kWriteNameHigh = 79;
// Class flags of the instruments (part of the instrument's own word) the
// naming, placement and walks read.
constexpr DWORD kMayBeTimedDataDriven = 1u << 9;
// The own time step a copied or placed instrument gets when it has none.
constexpr DWORD kOwnStepMs = 1000;
constexpr DWORD kOwnStepOffset = DWORD(-2);
// The pseudo timer target of the trees: an own time step.
constexpr INT kOwnStepTarget = -2;
// The enumeration purpose of a class's procedures.
constexpr DWORD kDescribePurpose = 26;
// View state bits of the marks of the layout editor and what the walk
// counts; the first flag word's bit that hides a subtree from it.
constexpr std::uint32_t kViewMarked = 1u << 13;
constexpr std::uint32_t kViewCounted = 1u << 10;
constexpr std::uint32_t kViewSkipped = 1u << 2;
// Kinds of the action log.
constexpr DWORD kQuestionNameHigh = 127;

// Copies at most `high` characters and then writes the terminator, so the target needs `high` + 1
// bytes. With `high` 3, `panel` becomes `pan`. A null source gives an empty string.
void Assign(char* to, DWORD high, const char* from) {
  std::size_t n = from != nullptr ? std::strlen(from) : 0;
  if (n > high) n = high;
  if (n > 0) std::memmove(to, from, n);
  to[n] = '\0';
}

// These three tests read independent bits, so one instrument can satisfy several of them. Where
// the kinds must exclude each other, the order in which a caller asks decides.
bool IsContainer(const CInstrument* i) { return (i->InstrumentOptions & qk_vinst::ioPanel) != 0; }
bool IsTimer(const CInstrument* i) { return (i->InstrumentOptions & qk_vinst::ioTimer) != 0; }
bool IsGroup(const CInstrument* i) { return (i->InstrumentOptions & qk_vinst::ioGroup) != 0; }

qk_serv::CInstrumentManager* Manager() { return qk_main::PInstrumentManager; }

// The group icon of a class name (exact comparison).
vgr::TIcon GroupIconOf(const char* name) {
  // The table holds pointers to the icon variables, not their values, because it is built once on
  // the first call; an icon assigned later is still picked up when the pointer is read at the
  // return.
  struct TGroup {
    vgr::TIcon* Icon;
    std::vector<const char*> Names;
  };
  static const TGroup groups[] = {
      {&qke_bmp::piPC, {"panel", "sequencer", "selector", "iterator", "crt", "program", "httpd", "active_x"}},
      {&qke_bmp::piMM, {"sound", "multi_sound"}},
      {&qke_bmp::piD, {"draw"}},
      {&qke_bmp::piO,
       {"sections", "diagram", "neural_net", "energetic_time", "maximum_graph", "hour_table", "supply_meter"}},
      {&qke_bmp::piW,
       {"alarm", "archiver", "backup", "file", "journal", "keyboard", "monitor", "recipe", "text_scanner", "trend",
        "trend_viewer", "sql", "tab_switch"}},
      {&qke_bmp::piMK,
       {"multiplexer", "demultiplexer", "integrator", "time_integrator", "pr", "pid_regulator", "boolean_regulator",
        "step_regulator", "buffer_display", "buffer_convertor", "buffer_summator", "system", "table"}},
  };
  for (const TGroup& g : groups)
    for (const char* n : g.Names)
      if (std::strcmp(n, name) == 0) return *g.Icon;
  // A class found in no group, such as a newly added one, gets this general icon.
  return qke_bmp::piRC;
}

// The instruments a timing instrument times, in their order (a group's
// members, else the ring of its timed instruments; a selector's ring
// holds every case).
std::vector<CInstrument*> TimedOf(CInstrument* timer) {
  // The result is a snapshot, so a caller may delete or recurse into the instruments without
  // disturbing the enumeration. The group interface is asked first and ends the search, so an
  // instrument that is also a timer owner is listed by its members.
  std::vector<CInstrument*> out;
  if (auto* group = dynamic_cast<qk_vinst::IInstrumentGroup*>(timer)) {
    CInstrument* m = nullptr;
    // The index runs until `GetMember` returns false; a null member is a gap that is stepped over,
    // not the end.
    for (DWORD i = 0; group->GetMember(i, m); ++i)
      if (m != nullptr) out.push_back(m);
    return out;
  }
  if (auto* owner = dynamic_cast<qk_vinst::ITimerOwner*>(timer)) {
    DWORD cursor = 0;
    CInstrument* sub = nullptr;
    while (owner->ITimedEnumerate(cursor, sub))
      if (sub != nullptr) out.push_back(sub);
  }
  return out;
}

// As with `TimedOf`, the children are collected before anything is done to them, which matters to
// `RemoveSubtree`, where each removal changes the container.
std::vector<CInstrument*> ChildrenOf(CInstrument* container) {
  std::vector<CInstrument*> out;
  DWORD cursor = 0;
  CInstrument* sub = nullptr;
  while (container->IEnumerate(cursor, sub))
    if (sub != nullptr) out.push_back(sub);
  return out;
}

// Whether two names are the same text, case-blind (keywords and names of
// the language are).
bool SameName(const char* a, const char* b) {
  // The loop stops at the first end of either text, so the final comparison is true only when both
  // ended together: `ab` and `abc` leave a terminator against `c` and differ. The casts to
  // unsigned char keep letters above 127 from reaching `tolower` as negative values.
  for (; *a != '\0' && *b != '\0'; ++a, ++b)
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
  return *a == *b;
}

// --- "def_inst.ini" -----------------------------------------------------------------------

// Whole-word, case-blind search of a marker line's text (marker + class
// name) from the start; the line index of the first occurrence, or -1.
INT FindMarkerLine(const char* text, DWORD length, const std::string& marker) {
  // The text is tested at each position, not only at line starts, so a marker also counts in the
  // middle of a line. The text is read by `length` and needs no terminator.
  const auto lower = [](char c) { return char(std::tolower(static_cast<unsigned char>(c))); };
  const auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  const std::size_t m = marker.size();
  INT line = 0;
  for (std::size_t at = 0; at + m <= length; ++at) {
    // The line is counted on the first character after a line feed. This has to come before the
    // tests that skip to the next position, or lines without a match would not be counted.
    if (at > 0 && text[at - 1] == '\n') ++line;
    bool match = true;
    for (std::size_t k = 0; k < m && match; ++k) match = lower(text[at + k]) == lower(marker[k]);
    if (!match) continue;
    if (at > 0 && word(text[at - 1]) && word(marker[0])) continue;
    // The character after the match must not continue the word. Searching for `## trend` therefore
    // passes over `## trend_viewer`, because the underscore counts as part of a word.
    if (at + m < length && word(text[at + m])) continue;
    return line;
  }
  return -1;
}

// The marker lines of a class in the document: TRUE when both stand
// there, the start before the end.
bool FindBlock(dv_note::CTextView* view, const char* className, INT& start, INT& end) {
  // Both searches start at the beginning of the text and are independent of each other. The two
  // indexes are written even when the result is false, but stay untouched when the view has no
  // text, so callers set them to -1 beforehand.
  const char* text = nullptr;
  DWORD length = 0;
  view->GetTextBlock(text, length);
  if (text == nullptr) return false;
  start = FindMarkerLine(text, length, std::string(kStartMarker) + className);
  end = FindMarkerLine(text, length, std::string(kEndMarker) + className);
  // A start marker is also found inside its end marker's text only when
  // the class name begins with "end_"; the end marker's line never counts
  // as a start.
  return start >= 0 && end >= 0 && start < end;
}

// The caller owns the view and gives it back with `EndTextView`. A data view of another type is
// released here at once, so the result is either a usable text view or null.
dv_note::CTextView* NewTextView() {
  vdata::CDataView* v = dv_note::InitDataView();
  auto* text = dynamic_cast<dv_note::CTextView*>(v);
  if (text == nullptr && v != nullptr) vdata::DoneDataView(v);
  return text;
}

// Accepts null and sets the caller's pointer to null, so ending the same variable twice does
// nothing the second time.
void EndTextView(dv_note::CTextView*& view) {
  if (view == nullptr) return;
  vdata::CDataView* v = view;
  vdata::DoneDataView(v);
  view = nullptr;
}

// The compiler's text buffer bound to the view, null when there is none.
qk_comp::CTextBuffer* TextBufferOf(qk_comp::CCompiler* compiler, dv_note::CTextView* view) {
  // The buffer belongs to the compiler and is shared; each call binds it to the view passed in.
  // The view must therefore outlive the compiling or writing done through it. A null compiler
  // gives null, which is why callers need not test `IDE` separately once they hold a buffer.
  qk_expr::CSourceTextBuffer* buffer = nullptr;
  if (compiler == nullptr || !compiler->GetSourceBuffer(qk_expr::kTextBufferId, buffer)) return nullptr;
  auto* text = dynamic_cast<qk_comp::CTextBuffer*>(buffer);
  if (text != nullptr) text->Init(view);
  return text;
}

}  // namespace

// The file name is appended without a separator, so `ExecPath` has to return a path that already
// ends with one.
std::string DefaultInstrumentsPath() { return vcore::ExecPath() + kDefaultsFile; }

// --- Enumerator --------------------------------------------------------------------------

void CServicesProcedureEnumerator::EnumeratedSignature(bool implemented, DWORD kinds, DWORD sigHigh,
                                                       const char* signature, const vdstr::TDStringA* description,
                                                       void* procedure) {
  (void)procedure;
  // This is the callback end of `DescribeClassProcedures`: the instrument reports each procedure
  // here and the services file it under `DescribedClass`.
  if (Services != nullptr) Services->AddProcedure(implemented, kinds, sigHigh, signature, description);
}

// --- Life --------------------------------------------------------------------------------

CInstrumentServices::CInstrumentServices() = default;

CInstrumentServices::~CInstrumentServices() { Done(); }

// The destructor calls this too, so it has to bear a second run: by then the cut list is empty,
// the table is gone and the enumerator is null. The instrument manager should still exist at the
// first run, because the class palettes are handed back through it.
void CInstrumentServices::Done() {
  ContainerNames.DisposeTree();
  TimerNames.DisposeTree();
  GroupNames.DisposeTree();
  ClearCutList();
  FreeClassTable();
  delete Enumerator;
  Enumerator = nullptr;
}

// --- Class table ---------------------------------------------------------------------------

void CInstrumentServices::BuildClassTable() {
  // An old table is freed first, so the method can be called again when the classes change.
  // Pointers obtained from `Entry` before that are no longer valid afterwards.
  FreeClassTable();
  qk_serv::CInstrumentManager* m = Manager();
  if (m == nullptr) return;
  vtree::CAVLTreeElem2* last = nullptr;
  if (!m->Classes.GetLast1(last) || last == nullptr) return;
  // The table is indexed directly by handle, so its size follows from the last handle in the tree:
  // a last handle of 41 gives 42 entries. Handles no class uses leave entries that neither loop
  // below fills.
  ClassCount = static_cast<qk_serv::CInstrumentClassElem*>(last)->Handle + 1;
  ClassTable = new TInstrumentClassEntry[ClassCount];
  for (const qk_main::TSystemClassInfo& info : qk_main::SystemClassInfo) {
    if (info.ClassHandle >= ClassCount) continue;
    TInstrumentClassEntry& e = ClassTable[info.ClassHandle];
    // The description text goes to the shared member buffer, which the next class overwrites. The
    // entry therefore takes its description from `SystemClassInfo` instead.
    m->GetClassInfoA(kClassNameHigh, e.Name, e.SmallIcon, e.Icon, e.ClassFlags, kClassDescriptionHigh, Description,
                     info.ClassHandle);
    e.Description = info.Description;
  }
  vtree::CAVLTreeElem2* el = nullptr;
  for (bool ok = m->Classes.GetFirst1(el); ok && el != nullptr; ok = m->Classes.GetNext1(el, el)) {
    auto* c = static_cast<qk_serv::CInstrumentClassElem*>(el);
    // Elements without a library are skipped here; the built-in classes get their entries from the
    // loop above.
    if (c->Library == nullptr || c->Handle >= ClassCount) continue;
    TInstrumentClassEntry& e = ClassTable[c->Handle];
    e.Library = c->Library;
    e.SmallIcon = c->SmallIcon;
    e.Icon = c->Icon;
    c->GetId(kClassNameHigh, e.Name);
    e.ClassFlags = c->ClassFlags;
    e.Description = c->Description;
  }
  // This comes last because the group icon is chosen by name, and the names are set only by the
  // two loops above.
  for (DWORD i = 0; i < ClassCount; ++i) ClassTable[i].GroupIcon = GroupIconOf(ClassTable[i].Name);
}

// Also serves as the reset: with no table it does nothing beyond setting the fields, and
// afterwards `Entry` returns null for any index.
void CInstrumentServices::FreeClassTable() {
  for (DWORD i = 0; ClassTable != nullptr && i < ClassCount; ++i) {
    TInstrumentClassEntry& e = ClassTable[i];
    if (e.Procedures != nullptr) {
      while (e.Procedures->first != nullptr) {
        auto* p = static_cast<CProcedureListElem*>(e.Procedures->first);
        // `Remove` works on the list's current element, so the element is located first. Its text
        // is a separate allocation and must be freed before the element that points to it.
        e.Procedures->Locate(p);
        e.Procedures->Remove();
        if (p->Text != nullptr) rtbase::StorageFree(p->Text);
        rtbase::StorageFree(p);
      }
      delete e.Procedures;
      e.Procedures = nullptr;
    }
    // The table index is the class handle, which the manager needs to take the palette back.
    if (e.Palette != nullptr && Manager() != nullptr) Manager()->DoneInstrumentPalette(i, e.Palette);
    e.Palette = nullptr;
  }
  delete[] ClassTable;
  ClassTable = nullptr;
  ClassCount = 0;
}

// Callers cast signed handles to DWORD, so a negative handle turns into a very large index and
// gets null like any other index out of range.
TInstrumentClassEntry* CInstrumentServices::Entry(DWORD index) {
  return ClassTable != nullptr && index < ClassCount ? &ClassTable[index] : nullptr;
}

void CInstrumentServices::ProbeClass(TInstrumentClassEntry& entry, CInstrument* instance, DWORD classIndex,
                                     bool& ok) {
  // The placement rules of a class are read from a live instrument once and kept as bits in the
  // entry. The caller's instance is used when there is one, otherwise a temporary one is made. If
  // neither is available `ok` becomes false and `csProbed` stays unset, so a later call tries
  // again.
  ok = true;
  if (entry.State & csProbed) return;
  CInstrument* probe = instance;
  bool made = false;
  if (probe == nullptr && Manager() != nullptr && IDE != nullptr) {
    DWORD flags = 0;
    probe = Manager()->MakeInstrument(classIndex, IDE->Compiler, flags);
    made = probe != nullptr;
  }
  if (probe == nullptr) {
    ok = false;
    return;
  }
  entry.State |= csProbed;
  const DWORD options = probe->InstrumentOptions;
  // A timing instrument must itself be timed and cannot be shown in a container, so it sets two
  // rules at once.
  if (options & qk_vinst::ioTimer) entry.State |= csMustBeTimed | csMustBeInvisible;
  if (options & qk_vinst::ioInvisible) entry.State |= csMustBeInvisible;
  // The mode of the application enters the stored bits here, as it stands at the first probe;
  // later calls return before this test.
  if (IDE != nullptr && IDE->Compiler != nullptr && (IDE->Compiler->Flags & kModeDataDriven) &&
      !(options & kMayBeTimedDataDriven))
    entry.State |= csMustNotBeTimed;
  if (options & qk_vinst::ioPanel) entry.State |= csMustBeVisible;
  // Only the instrument made here is destroyed; one passed in remains the caller's.
  if (made) qk_vinst::DestroyInstrument(probe);
}

bool CInstrumentServices::CheckPlacement(DWORD errorHigh, char* error, CInstrument* instance, DWORD classIndex,
                                         DWORD timerHigh, const char* timer, DWORD ownerHigh, const char* owner,
                                         bool checkTimer, bool checkOwner) {
  // False comes back without any text in `error` when the class is unknown or could not be probed,
  // so a caller that shows the message has to expect an untouched buffer.
  TInstrumentClassEntry* entry = Entry(classIndex);
  if (entry == nullptr) return false;
  bool probed = false;
  ProbeClass(*entry, instance, classIndex, probed);
  if (!probed) return false;
  // A name counts as given only when it is neither null nor empty and its length argument is not
  // DWORD(-1).
  const bool timerGiven = timer != nullptr && timerHigh != DWORD(-1) && timer[0] != '\0';
  const bool ownerGiven = owner != nullptr && ownerHigh != DWORD(-1) && owner[0] != '\0';
  const char* message = nullptr;
  // The tests form one chain, so the first rule broken supplies the message and the others are not
  // reported.
  if (checkTimer && !timerGiven && (entry->State & csMustBeTimed)) message = qke_msg_::sInstrumentMustBeTimed;
  else if (checkTimer && timerGiven && (entry->State & csMustNotBeTimed))
    message = qke_msg_::sInstrumentMustNotBeTimed;
  else if (checkOwner && ownerGiven && (entry->State & csMustBeInvisible))
    message = qke_msg_::sInstrumentMustBeInvisible;
  else if (!ownerGiven && (entry->State & csMustBeVisible))
    message = qke_msg_::sInstrumentMustBeVisible;
  if (message == nullptr) return true;
  if (error != nullptr) Assign(error, errorHigh, message);
  return false;
}

// --- Naming -----------------------------------------------------------------------------

vtree::CAVLTree* CInstrumentServices::NameSetOf(const CInstrument* i) {
  // The sets hold names already handed out in copied or pasted text. An ordinary instrument has no
  // set, and callers use the null result as the test for that. The order container, timer, group
  // must match the choice of tree in `MakeInstrumentName` and the choice of list in
  // `WriteCutListText`.
  if (IsContainer(i)) return &ContainerNames;
  if (IsTimer(i)) return &TimerNames;
  if (IsGroup(i)) return &GroupNames;
  return nullptr;
}

// A fresh name is the class name plus a running number: for class `panel` with the counter at 7 it
// is `panel_7`, and with `templ` set `default_panel_7`. The counter is shared by all classes and
// only goes up here, so a rejected number is not tried again. The name is only returned; entering
// it into a name set is left to the caller.
void CInstrumentServices::MakeInstrumentName(CInstrument* instrument, bool force, bool templ, DWORD high,
                                             char* name) {
  if (instrument == nullptr || name == nullptr) return;
  std::string prefix = templ ? kTemplatePrefix : "";
  if (TInstrumentClassEntry* e = Entry(DWORD(instrument->ClassHandle))) prefix += e->Name;
  qk_comp::CCompiler* c = IDE != nullptr ? IDE->Compiler : nullptr;
  qk_comp::CInstrumentsIdTree* tree = nullptr;
  vtree::CAVLTree* set = NameSetOf(instrument);
  if (c != nullptr) {
    if (IsContainer(instrument)) tree = &c->PanelTree;
    else if (IsTimer(instrument)) tree = &c->TimerTree;
    else if (IsGroup(instrument)) tree = &c->GroupTree;
  }
  std::string result;
  if (set == nullptr) {
    // An ordinary instrument keeps its name unless the caller forces a new one or one of its
    // option flags asks for it. Copying relies on this, since it calls without `force`.
    if (force || (instrument->OptionFlags & (ofRenameA | ofRenameB))) {
      // A counter name no instrument of the application bears.
      for (;;) {
        result = prefix + "_" + std::to_string(NameCounter++);
        // The test uses the name as it will be stored, cut to the permitted length. Testing the
        // full text could accept a name whose shortened form is already taken.
        const std::string cut = result.substr(0, std::min<std::size_t>(result.size(), kInstrumentNameHigh));
        if (c == nullptr || c->Administrator.GetNumberOfInstrumentsOfName(DWORD(cut.size()), cut.c_str()) == 0)
          break;
      }
    } else {
      result = instrument->Name.Text;
    }
  } else {
    for (;;) {
      result = prefix + "_" + std::to_string(NameCounter++);
      const std::string cut = result.substr(0, std::min<std::size_t>(result.size(), kInstrumentNameHigh));
      qk_comp::CInstrumentIdTreeElem* found = nullptr;
      // The compiler's tree knows the instruments of the application, the set knows names that so
      // far stand only in text, for example on the clipboard. A name must be absent from both.
      const bool inTree = tree != nullptr && tree->SearchIdElement(DWORD(cut.size()), cut.c_str(), found);
      if (!inTree && !NameSetHolds(*set, cut.c_str())) break;
    }
  }
  // The result is a separate string until this point, so `name` may be the instrument's own name
  // buffer, as it is in `CreateInstrument` and `GiveOwnName`.
  Assign(name, std::min(high, kInstrumentNameHigh), result.c_str());
}

// --- Procedures and palettes ------------------------------------------------------------------

void CInstrumentServices::DescribeClassProcedures(DWORD classIndex) {
  // Fills the procedure list of a class on first demand. An instance is created, its
  // `DescribeProcedures` calls back through the enumerator into `AddProcedure`, and the instance
  // is destroyed again.
  if (Enumerator == nullptr) {
    Enumerator = new CServicesProcedureEnumerator;
    Enumerator->Services = this;
  }
  TInstrumentClassEntry* e = Entry(classIndex);
  // An existing list, even an empty one, means the class has been described already.
  if (e == nullptr || e->Procedures != nullptr) return;
  // The list and `DescribedClass` must be set before the instance is asked, because `AddProcedure`
  // finds its target only through them and drops what arrives without a list.
  e->Procedures = new vlist::CList;
  DescribedClass = INT(classIndex);
  qk_serv::CInstrumentManager* m = Manager();
  if (m == nullptr || IDE == nullptr) return;
  // A part of the built-in system instrument is described by an instance
  // of `system` told the part's class.
  const DWORD probeClass = (e->ClassFlags & qk_serv::cfSystemGroup) && (e->ClassFlags & qk_serv::cfNotPlugin)
                               ? qk_main::SystemClassInfo[qk_main::scSystem].ClassHandle
                               : classIndex;
  DWORD flags = 0;
  CInstrument* probe = m->MakeInstrument(probeClass, IDE->Compiler, flags);
  if (probe == nullptr) return;
  // The class handle has to be changed before `DescribeProcedures`, or the instance would describe
  // `system` itself and not the part.
  if (auto* system = dynamic_cast<qk_sys::CSystem*>(probe)) system->ClassHandle = classIndex;
  probe->DescribeProcedures(kDescribePurpose, Enumerator);
  qk_vinst::DestroyInstrument(probe);
}

// Only the kind and the description are kept. The description is duplicated, so the list owns its
// text and `FreeClassTable` frees it.
void CInstrumentServices::AddProcedure(bool flag, DWORD kind, DWORD sigHigh, const char* signature,
                                       const vdstr::TDStringA* text) {
  (void)flag, (void)sigHigh, (void)signature;
  TInstrumentClassEntry* e = DescribedClass >= 0 ? Entry(DWORD(DescribedClass)) : nullptr;
  if (e == nullptr || e->Procedures == nullptr) return;
  auto* p = utilkit::StorageNew<CProcedureListElem>();
  p->Kind = kind | kProcedureKindMark;
  if (text != nullptr) utilkit::DStrDuplicate(p->Text, text);
  e->Procedures->Append(p);
}

// The palette stays the property of the class entry. The caller gives it back through
// `ReleaseClassPalette` and must not destroy it.
bool CInstrumentServices::GetClassPalette(DWORD classIndex, const vcore::TRect& rect,
                                          qk_pal::CAbstractPaletteNode*& palette) {
  palette = nullptr;
  TInstrumentClassEntry* e = Entry(classIndex);
  if (e == nullptr) return false;
  if (!(e->State & csPaletteBuilt) && Manager() != nullptr) {
    // The bit is set before the attempt, so a class that has no palette is not asked again on each
    // call.
    e->State |= csPaletteBuilt;
    const DWORD start = w32::GetTickCount();
    e->Palette = Manager()->MakeInstrumentPalette(classIndex, rect);
    // A palette that took longer than `kPaletteKeepMs` to build is marked to be kept, so its cost
    // is paid once. The unsigned subtraction stays right when the tick counter wraps: from
    // 0xFFFFFFF0 to 0x10 it gives 32.
    if (w32::GetTickCount() - start > kPaletteKeepMs) e->State |= csPaletteKept;
    else e->State &= ~csPaletteKept;
  }
  palette = e->Palette;
  return palette != nullptr;
}

// Palettes that were quick to build are given back and rebuilt on the next request, which is why
// the built bit is cleared as well. Kept ones stay until `FreeClassTable`.
void CInstrumentServices::ReleaseClassPalette(DWORD classIndex) {
  TInstrumentClassEntry* e = Entry(classIndex);
  if (e == nullptr || e->Palette == nullptr || (e->State & csPaletteKept)) return;
  e->State &= ~csPaletteBuilt;
  if (Manager() != nullptr) Manager()->DoneInstrumentPalette(classIndex, e->Palette);
  e->Palette = nullptr;
}

// --- Defaults and creation ------------------------------------------------------------------

bool CInstrumentServices::ReadDefaultInstrument(DWORD classIndex, CInstrument*& instrument) {
  // Looks up the class's block in the defaults file, compiles the lines between the markers and
  // returns the instrument outside the compiler's registries. False is an ordinary outcome, for
  // instance with no file or no block, and `CreateInstrument` then makes a bare instrument.
  instrument = nullptr;
  TInstrumentClassEntry* e = Entry(classIndex);
  qk_comp::CCompiler* c = IDE != nullptr ? IDE->Compiler : nullptr;
  if (e == nullptr || c == nullptr || e->Name[0] == '\0') return false;
  dv_note::CTextView* view = NewTextView();
  if (view == nullptr) return false;
  const std::string path = DefaultInstrumentsPath();
  char err[qk_vinst::kErrorTextHigh + 1] = {};
  bool ok = false;
  INT start = -1, end = -1;
  if (view->Open(DWORD(path.size()), path.c_str(), sizeof err - 1, err) && FindBlock(view, e->Name, start, end) &&
      end - start > 1) {
    std::string block;
    char line[qk_comp::kTokenTextHigh + 1];
    // The marker lines themselves are left out, and each line gets its line end back because
    // `GetLine` delivers one line at a time into `line`.
    for (INT l = start + 1; l < end; ++l) {
      line[0] = '\0';
      view->GetLine(sizeof line - 1, line, DWORD(l));
      block += line;
      block += kLineEnd;
    }
    qk_expr::CSourceTextBuffer* buffer = nullptr;
    auto* link = c->GetSourceBuffer(qk_expr::kLinkBufferId, buffer) ? dynamic_cast<qk_comp::CLinkBuffer*>(buffer)
                                                                    : nullptr;
    // A block of blanks and line ends only is not handed to the compiler, and the class is treated
    // as having no default.
    if (link != nullptr && block.find_first_not_of(" \t\r\n") != std::string::npos) {
      link->Init(block.data(), DWORD(block.size()));
      c->StartCompileText(link, false, nullptr);
      TErrorRecord error;
      ok = c->ReadInstrument(error, kDefaultReading, 0, instrument);
      if (ok && instrument != nullptr) MarkInstrumentViews(instrument, true);
      c->StopCompileText();
      // The buffer was pointed at the memory of `block`, which is about to go out of scope, so the
      // link is cut here.
      link->Init(nullptr, 0);
      if (ok && instrument != nullptr) {
        CInstrument* updated = nullptr;
        // Takes the instrument out of the compiler's registries, so the caller gets it in the same
        // unplaced state as one made by the manager.
        c->UpdateInstrument(error, kUpdateRemove, instrument, nullptr, updated, DWORD(-1));
      }
      ok = ok && instrument != nullptr;
    }
  }
  EndTextView(view);
  return ok;
}

// The caller receives an instrument that is not yet part of the application and has to insert or
// destroy it. Null comes back when the class is unknown or the manager cannot make one.
CInstrument* CInstrumentServices::CreateInstrument(DWORD classIndex, bool useDefaults, bool templ) {
  TInstrumentClassEntry* e = Entry(classIndex);
  if (e == nullptr || IDE == nullptr) return nullptr;
  CInstrument* i = nullptr;
  // The defaults are only an offer: if reading them fails or yields nothing, the manager makes the
  // instrument.
  if (!useDefaults || !ReadDefaultInstrument(classIndex, i) || i == nullptr) {
    DWORD flags = 0;
    i = Manager() != nullptr ? Manager()->MakeInstrument(classIndex, IDE->Compiler, flags) : nullptr;
  }
  if (i == nullptr) return nullptr;
  if (templ) i->OptionFlags |= ofTemplateInstance;
  MarkInstrumentViews(i, true);
  i->OptionFlags |= ofMadeByIDE;
  // The name is forced, so the name written in the default text is always replaced and two
  // instruments made from one default do not share it.
  MakeInstrumentName(i, true, templ, kInstrumentNameHigh, i->Name.Text);
  if (IDE->Options & opDebugMessages) {
    const std::string text = std::string(qke_msg_::_lMadeInstrument) + i->Name.Text + " (" + e->Name + ")";
    IDE->LogIDEAction(laPlain, nullptr, text.c_str(), false, true);
  }
  return i;
}

// Replaces the class's block in the defaults file. The new block is built from the bottom up by
// inserting each piece at the top: the end marker, then the instrument's text, then a blank line,
// then the start marker. Read downwards, this gives the order `ReadDefaultInstrument` expects,
// while the blocks of other classes move down.
void CInstrumentServices::SaveDefaultInstrument(CInstrument* instrument) {
  TInstrumentClassEntry* e = instrument != nullptr ? Entry(DWORD(instrument->ClassHandle)) : nullptr;
  if (e == nullptr || IDE == nullptr || IDE->Compiler == nullptr) return;
  dv_note::CTextView* view = NewTextView();
  if (view == nullptr) return;
  const std::string path = DefaultInstrumentsPath();
  char err[qk_vinst::kErrorTextHigh + 1] = {};
  if (view->Open(DWORD(path.size()), path.c_str(), sizeof err - 1, err)) {
    INT start = -1, end = -1;
    const char* text = nullptr;
    // The deletion below covers both marker lines, since `SelectLines` includes its first and last
    // line; the old block would otherwise leave stray markers behind.
    DWORD length = 0;
    // A block whose end marker stands before its start counts as missing:
    // nothing is deleted.
    if (FindBlock(view, e->Name, start, end)) SelectLines(view, DWORD(start), DWORD(end), false, text, length);
  } else {
    // If the file cannot be opened, the work starts from an empty text, and the save below writes
    // a file with this one block.
    view->Clear();
  }
  view->SetSelectActive(false);
  view->SetLineIndex(0, 0);
  const std::string endLine = std::string(kEndMarker) + e->Name;
  view->InsertLine(DWORD(endLine.size()), endLine.c_str(), 0);
  // The instrument is written to the shared scratch view first and then inserted as one piece of
  // text, so the generator does not work on the defaults document itself. The previous content of
  // the scratch view is not kept for anyone.
  auto* scratch = dynamic_cast<dv_note::CTextView*>(IDE->ScratchView);
  if (scratch != nullptr &&
      IDE->Compiler->WriteInstrumentToText(sizeof err - 1, err, scratch, true, instrument, kCopyWriteMode)) {
    const char* source = nullptr;
    DWORD sourceLength = 0;
    scratch->GetTextBlock(source, sourceLength);
    view->SetLineIndex(0, 0);
    if (source != nullptr && sourceLength > 0) view->InsertText(source, sourceLength);
  }
  view->InsertLine(0, "", 0);
  const std::string startLine = std::string(kStartMarker) + e->Name;
  view->InsertLine(DWORD(startLine.size()), startLine.c_str(), 0);
  view->Save(DWORD(path.size()), path.c_str(), sizeof err - 1, err);
  EndTextView(view);
}

// Sets or clears the mark in a whole view tree and returns how many views with the counted bit
// were visited, whether or not their mark was different before. A counted node with two counted
// children gives 3.
DWORD MarkViewTree(view::CView* v, bool mark) {
  // A view with the skip bit ends the walk for its whole subtree: neither it nor its children are
  // marked or counted.
  if (v == nullptr || (v->State & kViewSkipped)) return 0;
  if (mark) v->State |= kViewMarked;
  else v->State &= ~kViewMarked;
  DWORD counted = (v->State & kViewCounted) ? 1 : 0;
  if (auto* node = dynamic_cast<view::CNodeView*>(v))
    for (view::CView* child : node->Children()) counted += MarkViewTree(child, mark);
  return counted;
}

void CInstrumentServices::MarkInstrumentViews(CInstrument* instrument, bool mark) {
  if (instrument == nullptr || !(instrument->Options & view::ofInstrument)) return;
  // The marks are set in any case; the count only decides whether the editor pane has to hear of
  // it. Instruments with no owner or lying on the background cause no message.
  const DWORD counted = MarkViewTree(qk_tool::GetViewFromInstr(instrument), mark);
  // Views whose marks changed inside a panel: the graphics editor is told.
  const char* owner = instrument->OwnerName;
  if (counted != 0 && owner[0] != '\0' && !SameName(owner, qk_keyw::kwBACKGROUND) && IDE != nullptr)
    if (auto* pane = dynamic_cast<CEditorPane*>(IDE->VisualEditor)) pane->MarksChanged(0);
}

// --- Clipboard and cut list -------------------------------------------------------------------

bool CInstrumentServices::IsPasteEmpty(bool textMode) {
  // Text mode needs only text on the clipboard. Graphics mode also needs entries in the cut list,
  // so text copied from another program does not enable a paste there.
  void* block = nullptr;
  DWORD length = 0;
  const bool text = utilkit::GetClipboardTextAlloc(block, length) && block != nullptr;
  if (block != nullptr) rtbase::StorageFree(block);
  if (!text) return true;
  return !textMode && CutList.IsEmpty();
}

// Returns a new view that the caller ends with `EndTextView`, or null when there is nothing to
// paste. Without an `IDE` the stricter cut list test is not applied.
dv_note::CTextView* CInstrumentServices::ReadClipboard() {
  if (IDE != nullptr) IDE->LogIDEAction(laPlain, nullptr, "přečtena data ze schránky."_cz, false, true);
  if (IsPasteEmpty(IDE == nullptr || IDE->TextMode())) return nullptr;
  void* block = nullptr;
  DWORD length = 0;
  if (!utilkit::GetClipboardTextAlloc(block, length) || block == nullptr) return nullptr;
  const char* text = static_cast<const char*>(block);
  // The block is read up to its first zero byte, since the reported length may cover the
  // terminator or bytes after it. A block that starts with a zero byte gives no view.
  const DWORD n = DWORD(std::find(text, text + length, '\0') - text);
  dv_note::CTextView* view = n > 0 ? NewTextView() : nullptr;
  if (view != nullptr) {
    view->Clear();
    view->InsertText(text, n);
    view->SetSaved(false);
  }
  rtbase::StorageFree(block);
  return view;
}

void CInstrumentServices::WriteClipboard(dv_note::CTextView* view) {
  if (IDE != nullptr) IDE->LogIDEAction(laPlain, nullptr, "vložena data do schránky."_cz, false, true);
  if (view == nullptr) return;
  const char* text = nullptr;
  DWORD length = 0;
  view->GetTextBlock(text, length);
  // Empty text leaves the clipboard as it is.
  if (text != nullptr && length > 0) utilkit::SetClipboardText(text, length);
}

// Frees the elements, but destroys an instrument only when its element owns it. The others still
// belong to the application and are merely referred to.
void CInstrumentServices::ClearCutList() {
  while (CutList.first != nullptr) {
    auto* e = static_cast<CCutListElem*>(CutList.first);
    if (e->Owning && e->Instrument != nullptr) qk_vinst::DestroyInstrument(e->Instrument);
    CutList.Locate(e);
    CutList.Remove();
    rtbase::StorageFree(e);
  }
}

void CInstrumentServices::AppendToCutList(CInstrument* instrument, bool top) {
  // An instrument reached twice (a copied container's child timed by a
  // copied timer) is written once.
  for (vlist::CListElem* l = CutList.first; l != nullptr; l = l->next)
    if (static_cast<CCutListElem*>(l)->Instrument == instrument) {
      // A second visit can raise an instrument to top level but does not take that rank away, so
      // the order of the walks does not matter.
      if (top) static_cast<CCutListElem*>(l)->Top = 1;
      return;
    }
  auto* e = utilkit::StorageNew<CCutListElem>();
  e->Instrument = instrument;
  e->Top = top ? 1 : 0;
  CutList.Append(e);
}

// Fills the cut list in walk order, each parent before what it holds. The instrument asked for is
// marked as top, the ones reached through it are not. Passing `clearFirst` as false adds to the
// list, which is how several selected instruments are gathered.
void CInstrumentServices::CollectForCut(CInstrument* instrument, bool clearFirst) {
  if (clearFirst) ClearCutList();
  if (instrument == nullptr) return;
  // The timer walk follows timing only: a timed container is appended without its children. The
  // lambda gets itself as a parameter because it cannot refer to its own name while being defined.
  const auto timing = [&](auto& self, CInstrument* timer) -> void {
    AppendToCutList(timer, timer == instrument);
    for (CInstrument* sub : TimedOf(timer)) {
      if (IsTimer(sub)) self(self, sub);
      else AppendToCutList(sub, sub == instrument);
    }
  };
  // The visual walk follows ownership only: a child that is no container is appended as it is,
  // even when it has relations of another kind.
  const auto visual = [&](auto& self, CInstrument* container) -> void {
    AppendToCutList(container, container == instrument);
    for (CInstrument* sub : ChildrenOf(container)) {
      if (IsContainer(sub)) self(self, sub);
      else AppendToCutList(sub, false);
    }
  };
  if (IsTimer(instrument)) timing(timing, instrument);
  else if (IsContainer(instrument)) visual(visual, instrument);
  else AppendToCutList(instrument, true);
}

// Turns a reference into ownership. `DeleteInstrument` uses the result to decide whether the
// instrument survives in the list or is destroyed.
bool CInstrumentServices::OwnCutInstrument(CInstrument* instrument) {
  for (vlist::CListElem* l = CutList.first; l != nullptr; l = l->next) {
    auto* e = static_cast<CCutListElem*>(l);
    if (e->Instrument == instrument) {
      e->Owning = 1;
      return true;
    }
  }
  return false;
}

// The element keeps its position and its flags. The first match is enough because
// `AppendToCutList` does not enter an instrument twice.
void CInstrumentServices::ReplaceInCutList(CInstrument* old, CInstrument* replacement) {
  for (vlist::CListElem* l = CutList.first; l != nullptr; l = l->next) {
    auto* e = static_cast<CCutListElem*>(l);
    if (e->Instrument == old) {
      e->Instrument = replacement;
      return;
    }
  }
}

// Selects whole lines from `first` to `last`, both included, and either returns the selected text
// or deletes it. After deletion `text` is null. With `keep` the pointer comes from the view
// itself, so it should be used before the view changes.
void CInstrumentServices::SelectLines(dv_note::CTextView* view, DWORD first, DWORD last, bool keep,
                                      const char*& text, DWORD& length) {
  text = nullptr;
  length = 0;
  if (view == nullptr) return;
  view->SetSelectActive(false);
  // The cursor at the start of line last + 1 (the end of the text after
  // the last line), the selection's other end at the start of line first.
  const DWORD lines = view->LineCount();
  if (last + 1 < lines) {
    view->SetLineIndex(last + 1, 0);
  } else {
    view->SetLineIndex(lines > 0 ? lines - 1 : 0, 0);
    // `LineLength` is read only after the call above has moved the cursor to the last line; the
    // two calls cannot be merged into one.
    view->SetLineIndex(lines > 0 ? lines - 1 : 0, view->LineLength);
  }
  // The other end is set after the cursor moves and before the selection is switched on again.
  view->SelLine = first;
  view->SelColumn = 0;
  view->SetSelectActive(true);
  view->GetSelectedBlock(text, length);
  if (text != nullptr && !keep) {
    view->ClipDelete();
    text = nullptr;
  }
}

// --- Copying ----------------------------------------------------------------------------------

void CInstrumentServices::CopyToClipboard(bool ownStep, bool ownerBackground) {
  // Expects the cut list to be filled already, for example by `CollectForCut`. The clipboard
  // changes only if the whole list could be written.
  dv_note::CTextView* view = NewTextView();
  if (view == nullptr) return;
  if (WriteCutListText(view, ownStep, ownerBackground)) WriteClipboard(view);
  EndTextView(view);
}

// Writes the instruments of the cut list as source text. Each one is altered in place for the
// moment of writing (name, owner, timer) and restored right after, so the running application
// keeps its own names. Only containers, timers and groups get fresh names here, because other
// instruments refer to them by name.
bool CInstrumentServices::WriteCutListText(dv_note::CTextView* view, bool ownStep, bool ownerBackground) {
  qk_comp::CCompiler* c = IDE != nullptr ? IDE->Compiler : nullptr;
  qk_comp::CTextBuffer* buffer = TextBufferOf(c, view);
  char names[kWriteNameHigh + 1] = {};
  if (buffer == nullptr || !c->PrepareGenerate(kWriteNameHigh, names, buffer, true)) return false;
  // Only the two copy bits are saved and put back at the end; other flag bits that change during
  // the writing keep their new value.
  const DWORD savedModes = c->Flags & kCopyWriteModes;
  c->Flags |= kCopyWriteModes;
  struct TPair {
    std::string Old, New;
  };
  // The kinds have separate lists, so a timer reference is looked up only among timers, and equal
  // names in different kinds do not mix.
  std::vector<TPair> containers, timers, groups;
  const auto renamed = [](const std::vector<TPair>& list, const char* name, std::string& out) {
    for (const TPair& p : list)
      if (p.Old == name) {
        out = p.New;
        return true;
      }
    return false;
  };
  // The fresh names first, in list order, so that every reference is
  // renamed whichever of two copied instruments comes first in the list.
  std::vector<std::string> freshNames;
  for (vlist::CListElem* l = CutList.first; l != nullptr; l = l->next) {
    CInstrument* i = static_cast<CCutListElem*>(l)->Instrument;
    char fresh[kInstrumentNameHigh + 1] = {};
    if (i != nullptr) MakeInstrumentName(i, false, false, kInstrumentNameHigh, fresh);
    // A name is pushed for each element, even an empty one for a null instrument, so that the
    // index of `freshNames` always equals the position in the cut list.
    freshNames.push_back(fresh);
    vtree::CAVLTree* set = i != nullptr ? NameSetOf(i) : nullptr;
    if (set == nullptr) continue;
    std::vector<TPair>& list = IsContainer(i) ? containers : IsTimer(i) ? timers : groups;
    list.push_back({i->Name.Text, fresh});
    // Entering the name at once reserves it for this and later copies, although no instrument in
    // the application bears it yet.
    NameSetAdd(*set, fresh);
  }
  // The text is read back in order and an instrument names its timer and
  // owner, so timers and groups come first, then containers (a container
  // before its own children, as the visual walk collected them), then the
  // other instruments, each kind in list order.
  std::vector<std::pair<CCutListElem*, std::size_t>> order;
  for (int pass = 0; pass < 3; ++pass) {
    std::size_t at = 0;
    for (vlist::CListElem* l = CutList.first; l != nullptr; l = l->next, ++at) {
      CInstrument* i = static_cast<CCutListElem*>(l)->Instrument;
      if (i == nullptr) continue;
      const int kind = IsTimer(i) || IsGroup(i) ? 0 : IsContainer(i) ? 1 : 2;
      // The position in the list is stored with the element, because after sorting by kind it is
      // the only link to the right entry of `freshNames`.
      if (kind == pass) order.emplace_back(static_cast<CCutListElem*>(l), at);
    }
  }
  qk_vinst::CTimerInfo savedTimer;
  bool ok = true;
  for (std::size_t k = 0; k < order.size() && ok; ++k) {
    CCutListElem* e = order[k].first;
    const std::size_t index = order[k].second;
    CInstrument* i = e->Instrument;
    char savedName[sizeof i->Name.Text];
    char savedOwner[sizeof i->OwnerName];
    // The copies are taken before the first change in this round, so the restoring lines below
    // give back the instrument exactly as the application knows it.
    std::memcpy(savedName, i->Name.Text, sizeof savedName);
    std::memcpy(savedOwner, i->OwnerName, sizeof savedOwner);
    savedTimer.CopyFrom(i->TimerInfo);
    if (NameSetOf(i) != nullptr) Assign(i->Name.Text, kInstrumentNameHigh, freshNames[index].c_str());
    // The choices for an own step and the background apply to top instruments only; the inner ones
    // keep their relation to the copied parent. Both choices are also stored in the element, where
    // `PasteInstruments` reads them to write the text again in the same way.
    if (e->Top) {
      e->OwnStep = ownStep ? 1 : 0;
      e->OwnerBackground = ownerBackground ? 1 : 0;
      if (ownStep && !HasOwnTimeStep(i)) i->TimerInfo.SetTimerStep(kOwnStepMs, kOwnStepOffset, c);
      if (ownerBackground) Assign(i->OwnerName, sizeof i->OwnerName - 1, qk_keyw::kwBACKGROUND);
      // The flag is set just for the writing, so that it travels in the text and tells
      // `PasteInstruments` which instruments it has to place.
      i->OptionFlags |= ofCopyTop;
    }
    char timerName[qk_vinst::kTimerItemHigh + 1] = {};
    i->TimerInfo.GetTimerId(sizeof timerName - 1, timerName);
    std::string to;
    // If the panel `panel_3` was given the name `panel_12`, a child with the owner `panel_3` is
    // written with `panel_12`; the timer reference here works the same way. References to
    // instruments outside the copy are not found in the lists and stay unchanged.
    if (timerName[0] != '\0' && renamed(timers, timerName, to)) i->TimerInfo.SetTimerId(DWORD(to.size()), to.c_str());
    if (renamed(containers, i->OwnerName, to) || renamed(groups, i->OwnerName, to))
      Assign(i->OwnerName, sizeof i->OwnerName - 1, to.c_str());
    // A failure only prevents the next round. The lines below still run, so the instrument that
    // failed is restored as well.
    ok = c->WriteInstrument(kWriteNameHigh, names, i, kCopyWriteMode);
    i->OptionFlags &= ~ofCopyTop;
    std::memcpy(i->Name.Text, savedName, sizeof savedName);
    std::memcpy(i->OwnerName, savedOwner, sizeof savedOwner);
    i->TimerInfo.Clear(c);
    i->TimerInfo.CopyFrom(savedTimer);
  }
  savedTimer.Clear(c);
  c->Flags = (c->Flags & ~kCopyWriteModes) | savedModes;
  return ok;
}

// --- Pasting ----------------------------------------------------------------------------------

struct CInstrumentServices::TPasteContext {
  // Carries the arguments of one paste to `PlaceInstrument`, which also writes to it: a negative
  // `CaseIndex` becomes 0 when the target is a selector, and stays so for the following
  // instruments.
  DWORD Flags = 0;
  bool KeepPasted = false;
  CInstrument* Timer = nullptr;
  INT CaseIndex = -1;
  CInstrument* Owner = nullptr;
  INT Dx = 0, Dy = 0;
  bool PlaceTimer = false, PlaceOwner = false, AcceptWindows = false, Quiet = false;
  std::vector<CInstrument*> Pasted;
};

void CInstrumentServices::Announce(DWORD code, CInstrument* instrument, DWORD flags) {
  if (IDE == nullptr) return;
  // The hub's pair of codes 4 and 5: (instrument, flags).
  TNotifyPair notice{reinterpret_cast<std::uintptr_t>(instrument), flags};
  IDE->Notify(code, reinterpret_cast<std::uintptr_t>(&notice));
}

// Compiles the text one instrument after another until the end token, then places and announces
// each. It stops at the first failure, and instruments pasted before that stay in the application.
// `out` is the last one pasted, so it can be set even when the result is false.
bool CInstrumentServices::PasteInstruments(dv_note::CTextView* view, DWORD flags, bool keepPasted,
                                           CInstrument* timer, INT caseIndex, CInstrument* owner, INT dx, INT dy,
                                           bool placeTimer, bool placeOwner, bool acceptWindows, bool quiet,
                                           CInstrument*& out, TErrorRecord& error) {
  out = nullptr;
  qk_comp::CCompiler* c = IDE != nullptr ? IDE->Compiler : nullptr;
  qk_comp::CTextBuffer* buffer = TextBufferOf(c, view);
  // A buffer exists only with a compiler, and that only with an `IDE`, so the code below uses both
  // without testing. This early return shows no error.
  if (buffer == nullptr) return false;
  TPasteContext context;
  context.Flags = flags;
  context.KeepPasted = keepPasted;
  context.Timer = timer;
  context.CaseIndex = caseIndex;
  context.Owner = owner;
  context.Dx = dx;
  context.Dy = dy;
  context.PlaceTimer = placeTimer;
  context.PlaceOwner = placeOwner;
  context.AcceptWindows = acceptWindows;
  context.Quiet = quiet;
  c->StartCompileText(buffer, false, nullptr);
  bool ok = true;
  bool reported = false;  // a failed placement has no reading message
  for (;;) {
    vtape::TToken token;
    char message[qk_vinst::kErrorTextHigh + 1] = {};
    if (!c->ReadUnprotectedToken(sizeof message - 1, message, token, true) || token.Kind == vtape::tkEnd) break;
    CInstrument* i = nullptr;
    // The record is reset for each instrument, so a message from one reading is not taken for the
    // next.
    error = TErrorRecord{};
    if (!c->ReadInstrument(error, acceptWindows ? kPasteReadingWindows : kPasteReading, 0, i) || i == nullptr) {
      ok = false;
      // When the compiler left no text, the message of the token reader is used, so the user sees
      // the more exact reason if there is one.
      if (error.Message[0] == '\0') Assign(error.Message, qk_vinst::kErrorTextHigh, message);
      break;
    }
    const bool top = (i->OptionFlags & ofCopyTop) != 0;
    // The flag has done its work once `top` is known. Left in place, it would be carried into the
    // application.
    i->OptionFlags &= ~ofCopyTop;
    // Names read from the clipboard are entered in the sets, so that `MakeInstrumentName` does not
    // hand them out again.
    if (flags & pfClipboard) {
      if (IsTimer(i)) NameSetAdd(TimerNames, i->Name.Text);
      else if (IsContainer(i)) NameSetAdd(ContainerNames, i->Name.Text);
      else if (IsGroup(i)) NameSetAdd(GroupNames, i->Name.Text);
    }
    if ((flags & pfClipboard) || flags == kPasteDuplicate) GiveOwnName(i);
    MarkInstrumentViews(i, true);
    i->OptionFlags |= ofMadeByIDE;
    // Only top instruments are moved to the requested timer and owner. The others already refer to
    // their copied parents by the fresh names, and placing them too would tear the copied tree
    // apart.
    if (top && (placeTimer || placeOwner) && !PlaceInstrument(context, i, error)) {
      CInstrument* updated = nullptr;
      TErrorRecord ignored;
      // The instrument may or may not be registered at this point, depending on where placing
      // failed, so it is removed before it is destroyed.
      c->UpdateInstrument(ignored, kUpdateRemove, i, nullptr, updated, DWORD(-1));
      qk_vinst::DestroyInstrument(i);
      ok = false;
      reported = error.Message[0] == '\0';
      break;
    }
    if (HasVisualOwner(i)) {
      if (view::CView* v = qk_tool::GetViewFromInstr(i)) {
        if (v->IsVisible()) v->InvalidateView();
        else v->SetVisible(true);
      }
    }
    Announce(kNotifyInstrumentPasted, i, flags | pfNotice | (top ? (pfTopA | pfTopB) : 0));
    // The pointers are collected only when the state asks for the cut list to be rebuilt from the
    // pasted instruments.
    if (keepPasted && (flags & pfClipboard) && (IDE->State & stPasteRefresh)) context.Pasted.push_back(i);
    out = i;
  }
  c->StopCompileText();
  if (ok) error = TErrorRecord{};
  // The names in this text are now in use, so after a successful paste the cut list is written out
  // again under further fresh names. A second paste of the clipboard then does not meet the names
  // of the first.
  if (ok && (flags & pfClipboard)) {
    bool ownStep = false, background = false;
    // The settings are read before `CollectForCut` clears the list below, since they are stored in
    // its elements.
    if (auto* first = static_cast<CCutListElem*>(CutList.first)) {
      ownStep = first->OwnStep != 0;
      background = first->OwnerBackground != 0;
    }
    if (IDE->State & stPasteRefresh) {
      // Only the first call clears the list, which also destroys instruments it owned after a cut;
      // the remaining calls add to it. From then on the list refers to the pasted instruments.
      for (std::size_t k = 0; k < context.Pasted.size(); ++k) CollectForCut(context.Pasted[k], k == 0);
      IDE->State &= ~stPasteRefresh;
    }
    if (WriteCutListText(view, ownStep, background)) WriteClipboard(view);
  }
  if (!ok && !reported) {
    // The prefix tells the user that the error lies in the clipboard text and not in the document.
    if (flags & pfClipboard) {
      const std::string prefixed = std::string(qke_msg_::sClipboardCSp) + error.Message;
      Assign(error.Message, qk_vinst::kErrorTextHigh, prefixed.c_str());
    }
    if (!quiet) IDE->DisplayError(error, true);
  }
  return ok;
}

// Gives an ordinary instrument a new name only if another one already bears it, so a pasted
// instrument keeps its name where possible.
void CInstrumentServices::GiveOwnName(CInstrument* i) {
  qk_comp::CCompiler* c = IDE != nullptr ? IDE->Compiler : nullptr;
  // Containers, timers and groups were written under fresh names already.
  if (c == nullptr || NameSetOf(i) != nullptr) return;
  bool taken = false;
  CInstrument* other = nullptr;
  // The instrument itself may come up among those of its name, so it is passed over and the search
  // goes on until a different one is found.
  for (bool more = c->Administrator.GetFirstInstrumentByName(kInstrumentNameHigh, i->Name.Text, other);
       more && !taken; more = c->Administrator.GetNextInstrumentByName(other))
    taken = other != nullptr && other != i;
  if (!taken) return;
  // Only the administrator keys an ordinary instrument by its name.
  const bool registered = c->Administrator.Find(i);
  // The order is needed because the administrator finds the instrument by its name: renamed while
  // registered, it would remain filed under the old one.
  if (registered) c->Administrator.RemoveInstrument(i);
  MakeInstrumentName(i, true, false, kInstrumentNameHigh, i->Name.Text);
  if (registered) c->Administrator.AddInstrument(i);
}

// Moves an instrument that was just read to the requested timer and owner. Everything needed later
// is noted first, then the instrument is taken out of the registries, changed and inserted again.
// On false, `PasteInstruments` removes and destroys it.
bool CInstrumentServices::PlaceInstrument(TPasteContext& context, CInstrument* i, TErrorRecord& error) {
  qk_comp::CCompiler* c = IDE->Compiler;
  auto* selector = context.PlaceTimer && context.Timer != nullptr &&
                           DWORD(context.Timer->ClassHandle) ==
                               qk_main::SystemClassInfo[qk_main::scSelector].ClassHandle
                       ? dynamic_cast<qk_vinst::ISelector*>(context.Timer)
                       : nullptr;
  if (selector != nullptr && context.CaseIndex < 0) context.CaseIndex = 0;
  char ownerName[sizeof i->OwnerName];
  // The owner name and, below, the timer are copied before the removal, because only the side that
  // is not being replaced is put back from these copies.
  std::memcpy(ownerName, i->OwnerName, sizeof ownerName);
  DWORD place = 0;
  if (!context.PlaceOwner) {
    CInstrument* next = nullptr;
    INT index = -1;
    FindPositionInOwner(i, next, index);
    // An instrument that keeps its owner also keeps its position there: index 3 is inserted at 3
    // again, and -1 means at the end.
    place = index < 0 ? kPlaceAtEnd : DWORD(index);
  }
  qk_vinst::CTimerInfo timerCopy;
  if (!context.PlaceTimer) timerCopy.CopyFrom(i->TimerInfo);
  CInstrument* updated = nullptr;
  c->UpdateInstrument(error, kUpdateRemove, i, nullptr, updated, DWORD(-1));
  // Messages from the removal are dropped, so that `error` speaks only of the placing.
  error = TErrorRecord{};
  if (context.PlaceOwner) {
    if (context.Owner != nullptr) {
      // An owner that is not itself an instrument stands for the background and is written with
      // the keyword.
      Assign(i->OwnerName, sizeof i->OwnerName - 1,
             (context.Owner->Options & view::ofInstrument) ? context.Owner->Name.Text : qk_keyw::kwBACKGROUND);
    } else if (IsContainer(i)) {
      // A container cannot do without an owner, while any other instrument simply becomes
      // invisible with an empty owner name.
      Assign(error.Name, qk_vinst::kErrorTextHigh, i->Name.Text);
      Assign(error.Message, qk_vinst::kErrorTextHigh, qke_msg_::sInstrumentMustBeVisible);
      return false;
    } else {
      i->OwnerName[0] = '\0';
    }
    // The offset goes both into the stored position and into the view's rectangle, so that the two
    // stay equal; the view is told only when something really moves.
    i->Position.x += context.Dx;
    i->Position.y += context.Dy;
    if (view::CView* v = qk_tool::GetViewFromInstr(i)) {
      vcore::TRect r = v->Rect;
      r.x += context.Dx;
      r.y += context.Dy;
      if (context.Dx != 0 || context.Dy != 0) v->NewRect(r);
    }
  } else {
    std::memcpy(i->OwnerName, ownerName, sizeof ownerName);
  }
  if (!context.PlaceTimer) {
    i->TimerInfo.Clear(c);
    i->TimerInfo.CopyFrom(timerCopy);
    timerCopy.Clear(c);
  } else if (context.Timer == nullptr) {
    // A timing instrument needs a timer of its own, so the request for none is refused. Other
    // instruments just lose their timing.
    if (IsTimer(i)) {
      Assign(error.Name, qk_vinst::kErrorTextHigh, i->Name.Text);
      Assign(error.Message, qk_vinst::kErrorTextHigh, qke_msg_::sInstrumentMustBeTimed);
      return false;
    }
    i->TimerInfo.Clear(c);
  } else if (context.Timer->ClassHandle != kOwnStepTarget) {
    i->TimerInfo.Clear(c);
    // The timer is referred to by name, which the insertion below resolves, so the name must be
    // set before that call.
    i->TimerInfo.SetTimerId(DWORD(std::strlen(context.Timer->Name.Text)), context.Timer->Name.Text);
    i->TimerInfo.Flags |= qk_vinst::tfPresent;
    SetTimedCase(i->TimerInfo, context.Timer, context.CaseIndex);
  } else if (!HasOwnTimeStep(i)) {
    // The pseudo timer asks for an own time step. One the instrument already has is kept, and only
    // without one is the default step set.
    i->TimerInfo.SetTimerStep(kOwnStepMs, kOwnStepOffset, c);
  }
  return c->UpdateInstrument(error, kUpdateInsert, i, nullptr, updated, place);
}

// The target is given by `timer`, `caseIndex` and `owner`, of which only those with `placeTimer`
// or `placeOwner` set are used. Errors are shown and also remain in `IDE->PendingError`.
void CInstrumentServices::PasteFromClipboard(bool keepPasted, bool graphics, CInstrument* timer, INT caseIndex,
                                             CInstrument* owner, bool placeTimer, bool placeOwner) {
  dv_note::CTextView* view = ReadClipboard();
  if (view == nullptr || IDE == nullptr) {
    // The view may exist while `IDE` is null, so it is ended here; for a null view the call does
    // nothing.
    EndTextView(view);
    return;
  }
  CInstrument* out = nullptr;
  PasteInstruments(view, graphics ? kPasteGraphics : kPasteTrees, keepPasted, timer, caseIndex, owner, 0, 0,
                   placeTimer, placeOwner, false, false, out, IDE->PendingError);
  EndTextView(view);
}

// Copies and pastes through the scratch view, without touching the clipboard or what the user has
// cut.
void CInstrumentServices::DuplicateInstruments(CInstrument* const* instruments, DWORD count, CInstrument* timer,
                                               INT caseIndex, CInstrument* owner, bool placeTimer, bool placeOwner) {
  if (IDE == nullptr || count == 0) return;
  auto* scratch = dynamic_cast<dv_note::CTextView*>(IDE->ScratchView);
  if (scratch == nullptr) return;
  // The cut list aside, the selection collected into an empty one.
  vlist::CList kept;
  kept.first = CutList.first;
  kept.last = CutList.last;
  kept.count = CutList.count;
  // The list is reset after its header was copied, so that collecting starts from nothing and
  // `ClearCutList` below meets only the elements collected here. Those do not own their
  // instruments, so the originals stay alive.
  CutList.Reset();
  for (DWORD k = 0; k < count; ++k) CollectForCut(instruments[k], false);
  const bool written = WriteCutListText(scratch, false, false);
  ClearCutList();
  CutList.first = kept.first;
  CutList.last = kept.last;
  CutList.count = kept.count;
  // The old current element may be one of those just freed, so it is not carried over.
  CutList.current = nullptr;
  CInstrument* out = nullptr;
  if (written)
    PasteInstruments(scratch, kPasteDuplicate, false, timer, caseIndex, owner, 0, 0, placeTimer, placeOwner, true,
                     false, out, IDE->PendingError);
}

// --- Commands ---------------------------------------------------------------------------------

vdata::CDataView* SingleDataViewOf(CInstrument* instrument) {
  // Returns the data view only if a plain panel holds exactly one, either directly or inside a
  // data container. With two or more the answer is null, because the status line could not tell
  // which page to set.
  if (instrument == nullptr || DWORD(instrument->ClassHandle) != qk_main::SystemClassInfo[qk_main::scPanel].ClassHandle)
    return nullptr;
  vdata::CDataView* found = nullptr;
  for (view::CView* child : instrument->Children()) {
    vdata::CDataView* dv = dynamic_cast<vdata::CDataView*>(child);
    if (dv == nullptr)
      if (auto* container = dynamic_cast<vdata::CDataContainer*>(child)) dv = container->DataView();
    if (dv == nullptr) continue;
    if (found != nullptr) return nullptr;
    found = dv;
  }
  return found;
}

// The instrument is remembered so that `DeleteInstrument` can empty the status line before the
// pointer becomes invalid.
void CInstrumentServices::SetStatusName(CInstrument* instrument) {
  StatusInstrument = instrument;
  if (IDE != nullptr) IDE->SetStatusName(instrument);
}

// Derives the state bits, the enabled commands, the page boxes and the status name from the
// selection of one pane, and then notifies the others.
void CInstrumentServices::UpdateEditCommands(view::CView* pane, DWORD value) {
  if (IDE == nullptr || (IDE->RunState & rsDestroying)) return;
  // The bits are cleared before the test below, so outside the graphical mode, or while the
  // structures are changing, nothing counts as selected.
  IDE->State &= ~(stPastePossible | stInstrumentSelected | stSelectedContainer | stSelectedInRoot);
  TEditState state;
  if (!(IDE->RunState & rsStructuresChanged) && IDE->GraphicalMode()) {
    // The hook answers for the pane it knows; any other editor pane is
    // asked itself (the in-place edit pane for a helper's selection).
    if (!(QueryEditState && QueryEditState(pane, state)))
      if (auto* editorPane = dynamic_cast<CEditorPane*>(pane)) {
        bool secondContainer = false, several = false;
        editorPane->QueryEditState(state.Edit, state.Container, secondContainer, state.Root, state.Instrument,
                                   several);
        state.Several = several ? 2 : (state.Edit ? 1 : 0);
      }
    static constexpr DWORD kEditCommands[] = {cmDuplicate,     cmDelete,         cmCut,   cmCopy,   cmToggleWindow,
                                              cmToTop,         cmToBottom,       cmOneUp, cmOneDown, cmRegisterToPanel,
                                              cmRegisterToBackground, cmDeselect, cmTogglePanel};
    for (DWORD command : kEditCommands) {
      if (state.Edit) IDE->Enable(edVisual, 0, command);
      else IDE->Disable(edVisual, 0, command);
    }
    if (state.Edit) {
      IDE->State |= stInstrumentSelected;
      if (state.Root) {
        IDE->State |= stSelectedInRoot;
        IDE->Disable(edVisual, 0, cmSelectOwner);
      } else {
        IDE->Enable(edVisual, 0, cmSelectOwner);
      }
    } else {
      IDE->Disable(edVisual, 0, cmSelectOwner);
    }
    // Pasting needs both a container as the target and something to paste. `stPastePossible`
    // records this for `UpdatePasteCommand`.
    if (state.Container && !IsPasteEmpty(false)) {
      IDE->State |= stPastePossible;
      IDE->Enable(edVisual, 0, cmPaste);
    } else {
      IDE->Disable(edVisual, 0, cmPaste);
    }
    if (IDE->Compiler != nullptr && IDE->Compiler->Administrator.Items() > 0) IDE->Enable(edVisual, 0, cmFind);
    else IDE->Disable(edVisual, 0, cmFind);
    if (state.Container) IDE->State |= stSelectedContainer;
    // A panel showing one DataView: the status line's count boxes set the
    // page of that DataView.
    if (vdata::CDataView* page = state.Container ? SingleDataViewOf(state.Instrument) : nullptr)
      IDE->SetDataViewRanges(page->LogPos.x, page->LogPos.y, page->LogDim.x, page->LogDim.y);
    else
      IDE->HideDataViewBoxes();
    // The hub's record of code 110: the panes read the instrument and the
    // two bytes (the caller's value, several selected).
    TNotifyInspectorRecord notice;
    notice.Instrument = state.Instrument;
    notice.First = BYTE(value);
    notice.Second = BYTE(state.Several != 0 ? 1 : 0);
    notice.Pane = dynamic_cast<CEditorPane*>(pane);
    IDE->Notify(kNotifyEditState, reinterpret_cast<std::uintptr_t>(&notice));
  }
  // This stands outside the block, so without a usable selection the status line gets the initial
  // value of `state` and no longer names an old instrument.
  SetStatusName(state.Instrument);
}

void CInstrumentServices::UpdatePasteCommand() {
  if (IDE == nullptr) return;
  // Called for a change of the clipboard alone, without looking at the selection again. It relies
  // on the bit set by `UpdateEditCommands`; once cleared here, the command stays disabled until
  // that method runs again.
  if (IsPasteEmpty(!IDE->GraphicalMode())) {
    IDE->State &= ~stPastePossible;
    IDE->Disable(edVisual, 0, cmPaste);
  } else if (IDE->State & stPastePossible) {
    IDE->Enable(edVisual, 0, cmPaste);
  } else {
    IDE->Disable(edVisual, 0, cmPaste);
  }
}

// --- Deleting ---------------------------------------------------------------------------------

DWORD CInstrumentServices::RemoveSubtree(CInstrument* instrument) {
  // After the user agreed, the children and timed instruments go without
  // a further question; a child that stays ends the walk (the container
  // is kept).
  if (IsContainer(instrument) || IsTimer(instrument)) {
    // The list is read anew in each round, since removing one instrument can change what the
    // others belong to. For a panel with children a and b the rounds see a and b, then b, then
    // nothing, and the panel itself goes last.
    for (;;) {
      const std::vector<CInstrument*> subs = IsContainer(instrument) ? ChildrenOf(instrument) : TimedOf(instrument);
      if (subs.empty()) break;
      CInstrument* first = subs.front();
      RemoveSubtree(first);
      const std::vector<CInstrument*> after =
          IsContainer(instrument) ? ChildrenOf(instrument) : TimedOf(instrument);
      // If the same instrument still stands first, nothing was gained. Leaving here prevents an
      // endless loop and keeps the parent of an instrument that is still there.
      if (!after.empty() && after.front() == first) return riSkipped;
    }
  }
  DeleteInstrument(instrument);
  return riDone;
}

// Asks the user only when the instrument is a container or timer that actually holds something; an
// empty one goes without a question.
DWORD CInstrumentServices::RemoveInstrument(CInstrument* instrument, bool withoutQuestion) {
  if (instrument == nullptr) return riSkipped;
  const bool container = IsContainer(instrument);
  const bool timer = !container && IsTimer(instrument);
  if ((container || timer) && !withoutQuestion) {
    const bool holds = container ? !ChildrenOf(instrument).empty() : !TimedOf(instrument).empty();
    if (holds) {
      char name[kQuestionNameHigh + 1] = {};
      Assign(name, kQuestionNameHigh,
             (std::string(container ? qke_msg_::sPanelSp : qke_msg_::sTimerSp) + instrument->Name.Text).c_str());
      const std::uint32_t answer =
          vdlg::DoMessageBox(qk_main::PBackground, qke_msg_::sWarning, name, qke_msg_::sContainsRegisteredInstrs,
                             qke_msg_::sReallyDoYouWishRemoveIt, vdlg::mbYesNoCancel, vdlg::miStop);
      // Cancel and No are different results, so a caller can tell a break-off from the wish to
      // keep just this instrument.
      if (answer == vdlg::cmCancel) return riCancelled;
      if (answer == vdlg::cmNo) return riSkipped;
    }
  }
  return RemoveSubtree(instrument);
}

// Takes one instrument out of the application without looking at its children, which
// `RemoveSubtree` has dealt with before. One that the cut list refers to is kept for a later
// paste, any other is destroyed.
void CInstrumentServices::DeleteInstrument(CInstrument* instrument) {
  if (instrument == nullptr || IDE == nullptr) return;
  qk_comp::CCompiler* c = IDE->Compiler;
  const bool cut = OwnCutInstrument(instrument);
  char savedOwner[sizeof instrument->OwnerName];
  // Owner and timer are saved before the removal and restored at the end for a cut instrument.
  // `WriteCutListText` needs these references to write the instrument with its relations when the
  // clipboard text is renewed.
  std::memcpy(savedOwner, instrument->OwnerName, sizeof savedOwner);
  qk_vinst::CTimerInfo savedTimer;
  if (cut) savedTimer.CopyFrom(instrument->TimerInfo);
  // The inspector host forgets it: its marks, and an inspector that edits
  // it (a cut instrument lives on out of the application, any other ends).
  if (IDE->InspectorHost != nullptr) IDE->InspectorHost->ForgetInstrument(instrument);
  if (StatusInstrument == instrument) SetStatusName(nullptr);
  // The listeners are told before and after the removal. The pointer is valid in both notices,
  // since the destruction comes only at the very end.
  Announce(kNotifyInstrumentDeleted, instrument, kDeleteNoticeBefore);
  TErrorRecord error;
  CInstrument* updated = nullptr;
  if (c != nullptr) c->UpdateInstrument(error, kUpdateRemove, instrument, nullptr, updated, DWORD(-1));
  Announce(kNotifyInstrumentDeleted, instrument, kDeleteNoticeAfter);
  if (IDE->Options & opDebugMessages) {
    const TInstrumentClassEntry* e = Entry(DWORD(instrument->ClassHandle));
    const std::string text = std::string(qke_msg_::_lDeletedInstrument) + instrument->Name.Text + " (" +
                             (e != nullptr ? e->Name : "") + ")";
    IDE->LogIDEAction(laPlain, nullptr, text.c_str(), false, true);
  }
  if (cut) {
    std::memcpy(instrument->OwnerName, savedOwner, sizeof savedOwner);
    instrument->TimerInfo.Clear(c);
    instrument->TimerInfo.CopyFrom(savedTimer);
    savedTimer.Clear(c);
    // From here on the cut list is the owner, and `ClearCutList` destroys the instrument.
    return;
  }
  qk_vinst::DestroyInstrument(instrument);
}

}  // namespace qke_com
