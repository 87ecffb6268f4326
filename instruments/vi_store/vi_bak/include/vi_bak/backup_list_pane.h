// The backup instrument's list editor in the development environment's
// inspector: a cell pane that holds the backup list (each entry a display
// name, as the backup file names it, with the element's value type) and
// writes it back as the "list" ... "end_list" block. The shared helpers
// below give the block's statements, so that the instrument's own
// description and the pane write the list in one form.
//
// Its controls are in an inner view (CBackupListView), made with the pane
// and shown in the cell's pop-up pane.
//
// Ownership: made by the backup instrument's description for the
// inspector, whose parameter cell owns it from then on; the pane owns its
// inner view. Threads: the GUI
// thread. Errors: none; an entry whose element the application no longer
// has is left out of the written block without a message.
#pragma once

#include <string>
#include <vector>

#include "qk_sdi/edit_panes.h"
#include "vi_bak/backup.h"
#include "vi_bak/backup_list_view.h"

namespace qk_expr {
class CDataElement;
class CExpressionEngine;
}

namespace vi_bak {

using qk::BOOLEAN;

// The element an entry of the list names (its text up to the first "["),
// looked up through the compiler; null when there is none.
qk_expr::CDataElement* FindListElement(qk_expr::CExpressionEngine* compiler, const std::string& entry);
// One statement of the block without its ";": "var" or "channel" by the
// element's kind, " = " and the entry.
std::string GetListStatement(const qk_expr::CDataElement& element, const std::string& entry);

class CBackupListPane : public qk_sdi::CCellEditPane {
 public:
  struct TEntry {
    std::string Name;
    DWORD Type = 0;
  };

  CBackupListPane();
  ~CBackupListPane() override;
  // The inner view, the cell and the entries of the instrument's list, in
  // order.
  void InitFor(const CBackup& backup);
  void Done() override;

  BOOLEAN IsDefined() override { return !Entries.empty(); }
  BOOLEAN IsModified() override { return Modified; }
  // The left list from the clone's compiler (the inspector ends the clone
  // afterwards).
  BOOLEAN Activate(qk_vinst::CInstrument* clone, DWORD high, char* message) override;
  BOOLEAN Deactivate(DWORD high, char* message) override;
  void WriteSelf(qk_desc::CPropertiesEnumerator* enumerator) override;
  void GetCellString(DWORD high, char* text) override;
  void GetParametrCellString(DWORD high, char* text) override;
  // The inner view in the pop-up pane, at least 250 by 150.
  void CreatePopUpViews() override;
  void GetPropertyString(vdstr::TDStringA*& value) override;

  std::vector<TEntry> Entries;
  bool Modified = false;
  CBackupListView* View = nullptr;
  // The compiler the entries are looked up in when the block is written.
  qk_expr::CExpressionEngine* PCompiler = nullptr;
};

}  // namespace vi_bak
