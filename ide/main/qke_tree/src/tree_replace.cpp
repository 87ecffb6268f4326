// An instrument replaced by another (qke_tree/tree_editor.h, notification
// 3): the compiler read the edited copy into a new instrument that took
// the old one's subordinates; the elements of the old instrument stand for
// the new one from now on and move to its place.
//
// Visibility element: it keeps its eye (a hidden panel stays hidden) and
// its subtree; a lock of the old instrument is handed on through the new
// owner. Timing element: a selector's cases are made again from the new
// selector; a new case whose first timed instrument is the one an old
// case began with takes over that case's elements (and its open state),
// the other old cases go with their elements. An element that stood below
// "Časované" and stays there keeps its place.
#include <cstring>
#include <string>
#include <vector>

#include "qk_vinst/builtin.h"
#include "qk_vinst/instrument.h"
#include "qke_com/com_ide.h"
#include "qke_com/small_services.h"
#include "qke_tree/tree_editor.h"

namespace qke_tree {

using qk_vinst::CInstrument;

namespace {

// The first instrument of a case's ring (null: an empty case).
CInstrument* FirstOfCase(const qk_vinst::CLastListElem* theCase) {
  return theCase != nullptr && theCase->PTLast != nullptr ? theCase->PTLast->PTNext : nullptr;
}

}  // namespace

void CTreeEditor::OnNotify3(std::uintptr_t first, std::uintptr_t second) {
  auto* old = reinterpret_cast<CInstrument*>(first);
  auto* fresh = reinterpret_cast<CInstrument*>(second);
  if (old == nullptr || fresh == nullptr || old == fresh || Visibility == nullptr || Timing == nullptr) return;
  CInstrumentTreeElem* visibility = VisibilityElement(old);
  CInstrumentTreeElem* timing = TimingElement(old);
  if (visibility == nullptr && timing == nullptr) return;
  const bool wasLocked = (old->State & (kOwnLock | kInheritedLock)) != 0;
  CInstrument* oldOwner = old->PVOwner;
  panelElements_.erase(old);
  timerElements_.erase(old);

  if (visibility != nullptr) {
    const bool tagClear = !HasFlag(visibility, efTagSet);
    const DWORD kept = visibility->Flags & Bit(efLockMark);
    visibility->Item = fresh;
    visibility->InstrumentLocked = (fresh->State & (kOwnLock | kInheritedLock)) != 0;
    Visibility->SetText(visibility, std::string(fresh->Name.Text).substr(0, kElementTextHigh).c_str());
    visibility->Flags = kept | Bit(efVisibilityTree) | (IsPanel(fresh) ? kPanelVisibilityFlags : kOtherVisibilityFlags);
    if (IsPanel(fresh)) panelElements_[fresh] = visibility;
    for (const auto& c : visibility->Children())
      static_cast<CInstrumentTreeElem*>(c.get())->OwnerItem = reinterpret_cast<std::uintptr_t>(fresh);
    ReplaceVisibility(fresh);
    if (tagClear && IsPanel(fresh)) {
      visibility->Flags &= ~Bit(efTagSet);
      Visibility->PaintElement(visibility);
    }
    if (wasLocked) InstrumentReregistered(fresh, oldOwner, fresh->PVOwner);
  }

  if (timing != nullptr) {
    const bool ownStepBefore = timing->Parent() == Timing->FirstRoot;
    timing->Item = fresh;
    if (IsTimer(fresh)) timerElements_[fresh] = timing;
    if (auto* selector = dynamic_cast<qk_vinst::CSelector*>(fresh)) {
      // The old cases are set aside below the pane's top, the new ones
      // made, and each old case whose first instrument begins a new case
      // hands its elements over.
      std::vector<CInstrumentTreeElem*> oldCases;
      for (const auto& c : timing->Children()) oldCases.push_back(static_cast<CInstrumentTreeElem*>(c.get()));
      for (CInstrumentTreeElem* c : oldCases) Timing->Move(c, nullptr, nullptr, false);
      MakeCases(timing, selector);
      std::size_t index = 0;
      for (vlist::CListElem* l = selector->Cases.first; l != nullptr; l = l->next, ++index) {
        CInstrument* firstTimed = FirstOfCase(static_cast<const qk_vinst::CLastListElem*>(l));
        if (firstTimed == nullptr || index >= timing->Children().size()) continue;
        auto* fresher = static_cast<CInstrumentTreeElem*>(timing->Children()[index].get());
        for (auto it = oldCases.begin(); it != oldCases.end(); ++it) {
          CInstrumentTreeElem* oc = *it;
          if (oc->Children().empty() || static_cast<CInstrumentTreeElem*>(oc->Children()[0].get())->Item != firstTimed)
            continue;
          std::vector<vcont::CTreeViewerTreeElem*> moved;
          for (const auto& c : oc->Children()) moved.push_back(c.get());
          for (vcont::CTreeViewerTreeElem* c : moved) {
            Timing->Move(c, fresher, nullptr, false);
            static_cast<CInstrumentTreeElem*>(c)->OwnerItem = reinterpret_cast<std::uintptr_t>(selector);
          }
          Timing->SetExpanded(fresher, oc->Expanded(), false);
          Timing->Delete(oc, false, false);
          oldCases.erase(it);
          break;
        }
      }
      for (CInstrumentTreeElem* c : oldCases) Timing->Delete(c, false, false);
    } else {
      for (const auto& c : timing->Children())
        static_cast<CInstrumentTreeElem*>(c.get())->OwnerItem = reinterpret_cast<std::uintptr_t>(fresh);
    }
    std::string text;
    DWORD flags = 0;
    CInstrumentTreeElem* parent = TimingPlacement(fresh, text, flags);
    if (ownStepBefore && parent == Timing->FirstRoot) {
      timing->Flags = (timing->Flags & Bit(efLockMark)) | flags;
      Timing->SetText(timing, text.c_str());
    } else {
      ReplaceTiming(fresh);
    }
    Timing->TreeUpdated();
  }
  if (InformationShows(old)) ShowInformation(fresh);
}

}  // namespace qke_tree
