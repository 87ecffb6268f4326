// The backup list pane: the inspector's cell for a backup instrument's
// list, and the display names and statements of the "list" block that it
// and the instrument's description write.
#include "vi_bak/backup_list_pane.h"

#include <string_view>

#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_expr/element.h"
#include "qk_expr/reference.h"
#include "qk_expr/tree.h"
#include "qk_keyw/keywords.h"
#include "rtbase/str.h"
#include "utilkit/dstring.h"
#include "qk_err/record.h"
#include "qk_vinst/error_record.h"
#include "vi_frame/reading.h"

namespace vi_bak {

using vi_frame::TextHigh;

namespace {

// Option bits 0 to 3: a clone of the instrument at activation, and the
// cell's pop-up box.
constexpr DWORD kPaneOptions = 15;
constexpr vcore::TRect kCellRect{0, 0, 100, 0};
constexpr vcore::TRect kViewRect{0, 0, 250, 150};
constexpr DWORD kIndentStep = 2;
constexpr char kCellText[] = "...";
constexpr char kListWord[] = "list";
constexpr char kEndListWord[] = "end_list";
QK_RECORD(_PaneCaption, "Seznam proměnných a kanálů");

void Assign(DWORD high, char* text, const char* value) {
  rtbase::StrAssign(high, text, DWORD(std::string_view(value).size()), value);
}

}  // namespace

std::string GetItemDisplayName(const qk_expr::TDELongHandle& element, INT index) {
  return GetElementDisplayName(qk_expr::GetDEElem(element), index);
}

std::string GetElementDisplayName(qk_expr::CDataElement* e, INT index) {
  if (e == nullptr) return "";
  char name[kDisplayNameHigh + 1] = {};
  e->GetDisplayName(kDisplayNameHigh, name);
  std::string s = name;
  if (e->IsArray() && index != kWholeArray) s += "[ " + std::to_string(index) + " ]";
  return s;
}

DWORD GetItemType(const qk_expr::TDELongHandle& element) {
  const qk_expr::CDataElement* e = qk_expr::GetDEElem(element);
  return e != nullptr ? DWORD(e->Type) : 0;
}

qk_expr::CDataElement* FindListElement(qk_expr::CExpressionEngine* compiler, const std::string& entry) {
  const std::string name = entry.substr(0, entry.find('['));
  if (compiler == nullptr || name.empty()) return nullptr;
  char err[qk_vinst::kErrorTextHigh + 1] = "";
  DWORD found = 0;
  return compiler->IdentifyDataElement(sizeof err - 1, err, DWORD(name.size() - 1), name.c_str(), found);
}

std::string GetListStatement(const qk_expr::CDataElement& element, const std::string& entry) {
  const bool channel = (element.Kind & qk_expr::kDEKindMask) == qk_expr::dekChannel;
  return std::string(channel ? qk_keyw::kwCHANNEL : qk_keyw::kwVAR) + " = " + entry;
}

CBackupListPane::CBackupListPane() { Options = kPaneOptions; }

CBackupListPane::~CBackupListPane() { delete View; }

void CBackupListPane::InitFor(const CBackup& backup) {
  // The view has its size before the pop-up pane, which takes it in as
  // the cell pane is made, lays itself out around it.
  View = new CBackupListView;
  View->Init(kViewRect, this);
  Init(kCellRect, TextHigh(_PaneCaption), _PaneCaption, false);
  SetEditBoxString(TextHigh(kCellText), kCellText);
  PCompiler = backup.PCompiler;
  for (vlist::CListElem* e = backup.List.first; e != nullptr; e = e->next) {
    const auto* item = static_cast<const CBackupItem*>(e);
    if (qk_expr::GetDEElem(item->Element) == nullptr) continue;
    Entries.push_back({GetItemDisplayName(item->Element, item->Index), GetItemType(item->Element)});
  }
  View->ShowEntries();
}

void CBackupListPane::Done() {
  // A view the pop-up pane holds ends with it; one never shown ends here.
  const bool shown = View != nullptr && View->Owner != nullptr;
  CCellEditPane::Done();
  if (View != nullptr && !shown) View->Done();
}

BOOLEAN CBackupListPane::Activate(qk_vinst::CInstrument* clone, DWORD high, char* message) {
  CCellEditPane::Activate(clone, high, message);
  if (View != nullptr) View->FillAvailable(clone != nullptr ? clone->PCompiler : nullptr);
  if (message != nullptr) message[0] = 0;
  return true;
}

BOOLEAN CBackupListPane::Deactivate(DWORD, char* message) {
  if (message != nullptr) message[0] = 0;
  return true;
}

void CBackupListPane::CreatePopUpViews() {
  if (View == nullptr) {
    qk_expr::AssertionFailed("View != nullptr");
    return;
  }
  AddView(0, "", 0, View);
  SetMinPopUpPaneSize(kViewRect.w, kViewRect.h);
}

void CBackupListPane::WriteSelf(qk_desc::CPropertiesEnumerator*) {
  qk_expr::CExpressionEngine* compiler = PEngine != nullptr ? PEngine : PCompiler;
  bool written = false;
  for (const TEntry& entry : Entries) {
    const qk_expr::CDataElement* element = FindListElement(compiler, entry.Name);
    if (element == nullptr) continue;
    if (!written) {
      WriteString(TextHigh(kListWord), kListWord);
      WriteEOL();
      Indentation += kIndentStep;
      written = true;
    }
    const std::string line = GetListStatement(*element, entry.Name) + ";";
    WriteLine(DWORD(line.size() - 1), line.c_str());
  }
  if (!written) return;
  Indentation -= kIndentStep;
  WriteIndentation();
  WriteString(TextHigh(kEndListWord), kEndListWord);
}

void CBackupListPane::GetCellString(DWORD high, char* text) { Assign(high, text, kListWord); }

void CBackupListPane::GetParametrCellString(DWORD high, char* text) { Assign(high, text, kCellText); }

void CBackupListPane::GetPropertyString(vdstr::TDStringA*& value) {
  utilkit::DStrAssignChars(value, kCellText, DWORD(std::string_view(kCellText).size()));
}

}  // namespace vi_bak
