// The settings record's own operations: comparing 3D records and freeing
// what a compiler's record owns.
#include "qk_comp/settings.h"

#include "qk_expr/server_lists.h"
#include "rtbase/storage.h"

namespace qk_comp {

bool SameSettings3D(const TSettings3D& a, const TSettings3D& b) {
  return a.ZBufferDepth == b.ZBufferDepth && a.StencilBufferDepth == b.StencilBufferDepth &&
         a.Slices == b.Slices && a.DetailSlices == b.DetailSlices && a.LineSmooth == b.LineSmooth &&
         a.ViewAngle == b.ViewAngle && a.EyeDistanceFactor == b.EyeDistanceFactor &&
         a.PrintBackgroundColor == b.PrintBackgroundColor &&
         a.OriginalPrintBackgroundColor == b.OriginalPrintBackgroundColor && a.PrintMethod == b.PrintMethod &&
         a.ShadowVolumeFrontCapPolygonOffset == b.ShadowVolumeFrontCapPolygonOffset &&
         a.PlanarShadowsPolygonOffset == b.PlanarShadowsPolygonOffset;
}

namespace {

void FreeDString(vdstr::TDStringA*& text) {
  if (!text) return;
  void* block = text;
  rtbase::StorageFree(block);
  text = nullptr;
}

// The lists are created with new; their elements come from the storage
// service. Client access items end (Done) before their storage goes.
void FreeList(vlist::CList*& list, bool accessItems) {
  if (!list) return;
  if (accessItems)
    for (vlist::CListElem* e = list->first; e; e = e->next) static_cast<qk_expr::CAccessListElem*>(e)->Done();
  list->DisposeList();
  delete list;
  list = nullptr;
}

}  // namespace

void FreeSettingsRecord(TSettingsRecord& record, CCompiler* compiler) {
  FreeDString(record.Backup.BackupName);
  FreeDString(record.DsnName);
  FreeDString(record.DsnUserName);
  FreeDString(record.DsnPassword);
  FreeList(record.LoginReceivers, false);
  FreeList(record.ClientAccess, true);
  FreeACL(record.StopAccess, record.StopAccessCount, compiler);
}

}  // namespace qk_comp
