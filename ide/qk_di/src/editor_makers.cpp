// The makers of the inspector's editors, registered by tree item kind.
#include "qk_di/editor_makers.h"

#include "qk_di/kinds.h"

namespace qk_di {

using namespace qk_dicom;

// The editors in the order they are made, with the extra Init arguments
// of their kinds (context, flag).
const TEditorSlot kEditorSlots[kEditorSlotCount] = {
    {tikSettings, 0, false},
    {tikComment, 0, false},
    {tikDirectories, 1, false},
    {tikPrograms, 0, false},
    {tikModules, 5, false},
    {tikModule, 5, false},
    {tikDrivers, 0, false},
    {tikDriver, 0, false},
    {tikDataElements, 0, false},
    {tikKindSections, tikKindSections, true},
    {tikSectionDataElements, tikSectionDataElements, false},
    {tikScalarDataElements, tikScalarDataElements, false},
    {tikArrayDataElements, tikArrayDataElements, false},
    {tikBufferDataElements, tikBufferDataElements, false},
    {tikSection, tikSection, true},
    {tikElement, tikSectionDataElements, false},
    {tikProcedure, 0, true},
    {tikProcedures, 0, true},
};

namespace {

TEditorMaker g_makers[kEditorSlotCount];

}  // namespace

DWORD EditorSlotOfKind(DWORD treeItemKind) {
  for (DWORD i = 0; i < kEditorSlotCount; ++i)
    if (kEditorSlots[i].treeItemKind == treeItemKind) return i;
  return kEditorSlotCount;
}

void RegisterDataEditor(DWORD treeItemKind, const TEditorMaker& maker) {
  const DWORD slot = EditorSlotOfKind(treeItemKind);
  if (slot >= kEditorSlotCount) return;
  g_makers[slot] = maker.Make != nullptr ? maker : TEditorMaker{};
}

const TEditorMaker* DataEditorMaker(DWORD treeItemKind) {
  const DWORD slot = EditorSlotOfKind(treeItemKind);
  if (slot >= kEditorSlotCount || g_makers[slot].Make == nullptr) return nullptr;
  return &g_makers[slot];
}

}  // namespace qk_di
