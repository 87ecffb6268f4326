// The alarm viewer's section of the viewers' settings file (".qks" beside
// the application, vi_alarmview/viewer.h): its path through the
// application's file-name redirection, the keys written and read, the
// viewer's form of a data group's block, and ApplyModel, which takes over
// the settings of a loaded copy of the model.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_comp/redirection.h"
#include "rtbase/file.h"
#include "rtbase/path.h"
#include "rtbase/str.h"
#include "vchtool/chtool.h"
#include "vchtool/settings.h"
#include "vi_alarmview/columns.h"
#include "vi_alarmview/frame.h"
#include "vi_alarmview/viewer.h"
#include "vi_dlg/names.h"
#include "views/vgr.h"
#include "views/vtool.h"

namespace vi_alarmview {

namespace {

using namespace vi_aldlg;

constexpr DWORD kPathHigh = 259;
constexpr DWORD kTextHigh = 255;
constexpr DWORD kIndent = 2;
constexpr DWORD kLogKind = 1;
constexpr DWORD kMouseWait = 10;
constexpr DWORD kMouseNormal = 4;
constexpr char kExtension[] = "qks";
// Stands in the file for a group without a name. ReadGroup turns it back into an empty one, so a
// group must not really be called this.
constexpr char kNoName[] = "--NONAME--";
// The order matters: Names pairs the first word with bit 0, the second with bit 1 and the third
// with bit 2.
constexpr char kContentNames[] = "tool_bar;tree;history";
constexpr char kShowNames[] = "rise;finish;confirm";

const char* SectionMissing() { return "Načítání nastavení - nenalezen záznam o přístroji."_cz; }
// Spelled as the system has always spelled it.
const char* IndexOutOfRange() { return "Index do pole mimo definovamý rozsah"_cz; }

// The items of a comma list, each trimmed.
template <class F>
void ForEachItem(std::string_view text, F f) {
  std::size_t at = 0;
  for (;;) {
    const std::size_t comma = text.find(',', at);
    f(TrimBlanks(text.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at)));
    if (comma == std::string_view::npos) return;
    at = comma + 1;
  }
}

// The redirection answers in the system's Windows form ("\\dir\\name");
// the settings file opens native paths.
std::string NativePath(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

// The names (";"-separated) of the set's bits, joined by ", ".
std::string Names(DWORD set, std::string_view names) {
  std::string out;
  DWORD bit = 0;
  std::size_t at = 0;
  for (;;) {
    const std::size_t end = names.find(';', at);
    if ((set & (1u << bit)) != 0) {
      if (!out.empty()) out += ", ";
      out += names.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    }
    if (end == std::string_view::npos) return out;
    at = end + 1;
    ++bit;
  }
}

}  // namespace

// --- The file's path ----------------------------------------------------------------------------

std::string CAlarmViewer::SettingsPath(bool saving) const {
  if (PCompiler == nullptr) return "";
  char path[kPathHigh + 1] = {};
  PCompiler->GetFilePath(kPathHigh, path);
  if (path[0] == 0) return "";
  // The size of the extension counts its ending zero, so minus 2 gives the last index: 4 - 2 = 2
  // for "qks".
  rtbase::PathSetExt(kPathHigh, path, sizeof kExtension - 2, kExtension);
  char dir[kPathHigh + 1] = {}, name[kPathHigh + 1] = {};
  rtbase::PathSplitName(kPathHigh, path, kPathHigh, dir, kPathHigh, name);
  char redirected[kPathHigh + 1] = {};
  // The redirection is asked for the bare file name. If it has no answer, the file beside the
  // application is used.
  if (PRed != nullptr) {
    const DWORD nameHigh = DWORD(std::strlen(name)) - 1;
    const bool found = saving ? PRed->Resolve(nameHigh, name, kPathHigh, redirected) != 0
                              : PRed->GetFullPath(nameHigh, name, kPathHigh, redirected) != 0;
    if (found && redirected[0] != 0) return NativePath(redirected);
  }
  return NativePath(path);
}

// --- Saving -------------------------------------------------------------------------------------

bool CAlarmViewer::SaveSettings() {
  // Leaves before the mouse shape changes. From the next line on there is no early return, so the
  // normal shape is restored on success and failure alike.
  if (Model.Engine == nullptr) return false;
  vgr::SetStockMouse(kMouseWait);
  const std::string path = SettingsPath(true);
  vchtool::CSettingsFile file;
  bool loaded = !path.empty() && file.Load(path.c_str());
  if (!loaded && !path.empty()) {
    // When the file cannot be loaded, an empty one is created and loaded again. The handle is
    // closed first, since the settings object opens the file by its path.
    const rtbase::HFILE h = rtbase::FileCreate(DWORD(path.size()) - 1, path.c_str(), 0);
    if (h != rtbase::INVALID_FILE) rtbase::FileClose(h);
    loaded = file.Load(path.c_str());
  }
  bool saved = false;
  if (loaded) {
    // The section is named after the instrument, so viewers with different names keep their
    // settings apart in one file.
    const char* section = Name.Text;
    if (!file.SetSection(kTextHigh, section)) file.CreateSection(kTextHigh, section);
    // Clearing removes what the last save wrote; otherwise groups deleted since then would stay in
    // the section. The section is then selected again for the items that follow.
    file.ClearSection(kTextHigh, section);
    file.SetSection(kTextHigh, section);
    file.WriteItem("content", Names(Model.Content & 7, kContentNames).c_str(), kIndent);
    file.WriteItem("list_content", LayoutToNames(Model.ListLayout, false).c_str(), kIndent);
    file.WriteItem("aggregate_content", LayoutToNames(Model.AggregateLayout, true).c_str(), kIndent);
    // The bit that goes with "confirm" has no word of its own and is left out; reading "confirm"
    // sets it again.
    file.WriteItem("show_events", Names(Model.ShowEvents & 7, kShowNames).c_str(), kIndent);
    file.WriteItem("table_type", Model.TableType == kTableAggregate ? "aggregate" : "list", kIndent);
    file.WriteItem("sort_order", Model.SortOrder == kSortDescending ? "descend" : "ascend", kIndent);
    file.WriteItem("time_zone", Model.TimeZone != 0 ? "utc" : "locale", kIndent);
    for (vlist::CListElem* e = Model.Groups.first; e != nullptr; e = e->next) WriteGroup(file, *vchart::GroupOf(e));
    Model.WritePrintSetup(file, kIndent);
    saved = file.Save();
  }
  vgr::SetStockMouse(kMouseNormal);
  // A file that cannot be made or written is told by its name: nothing
  // was saved.
  if (!saved) {
    // The name stands in when there is no path, so that the message still tells which instrument
    // failed.
    const std::string message = path.empty() ? std::string(Name.Text) : path;
    AddLogMessage(kLogKind, true, DWORD(message.size()) - 1, message.c_str());
  }
  return saved;
}

// Writes what ReadGroup reads: the group's name, an item line for an entry, then the closing word,
// without which the reader would run on into the keys after the group.
void CAlarmViewer::WriteGroup(vchtool::CSettingsFile& file, const vchart::CDataGroup& group) const {
  file.WriteItem("data_group", group.Name[0] != 0 ? group.Name : kNoName, kIndent);
  for (vlist::CListElem* e = group.Items != nullptr ? group.Items->first : nullptr; e != nullptr; e = e->next) {
    const vchart::CGroupItem& item = *vchart::ItemOf(e);
    std::string entry = item.Name;
    INT low = 0, high = 0;
    // The index is written for arrays alone. Element "t" with index 3, mask "m" and axis "x"
    // becomes "t[3], m, x"; a plain element with neither mask nor axis keeps both commas, so its
    // parts are found by position.
    if (vi_dlg::GetArrayBounds(Model.Engine, item.Name, low, high)) {
      entry += '[';
      entry += std::to_string(item.ArrayIndex);
      entry += ']';
    }
    const std::string line = entry + ", " + item.Mask + ", " + item.AxisName;
    file.WriteItem("item", line.c_str(), kIndent + 2);
  }
  file.WriteBlock("end_data_group", kIndent);
}

// --- Loading ------------------------------------------------------------------------------------

bool CAlarmViewer::LoadSettings(CAlarmViewerModel& copy) {
  vgr::SetStockMouse(kMouseWait);
  const std::string path = SettingsPath(false);
  vchtool::CSettingsFile file;
  const char* section = Name.Text;
  const bool found = !path.empty() && file.Load(path.c_str()) && ReadSettingsSection(file, section, copy);
  if (!found) {
    const std::string message = std::string(section) + ": " + SectionMissing();
    AddLogMessage(kLogKind, true, DWORD(message.size()) - 1, message.c_str());
  }
  vgr::SetStockMouse(kMouseNormal);
  return found;
}

// A key absent from the section leaves the copy's value as it came in, and an unknown key is
// passed over. The result tells whether the section exists, not whether its contents were good.
bool CAlarmViewer::ReadSettingsSection(vchtool::CSettingsFile& file, const char* section, CAlarmViewerModel& copy) {
  const bool found = file.SetSection(kTextHigh, section);
  if (found) {
    char key[vchtool::kSettingsKeyChars + 1] = {}, value[vchtool::kSettingsValueChars + 1] = {};
    bool more = file.GetFirstKey(sizeof key - 1, key, sizeof value - 1, value);
    while (more) {
      const std::string_view k(key);
      if (k == "content") {
        // Emptied first, so the words found replace the old set. A word that is not known sets
        // nothing.
        copy.Content = 0;
        ForEachItem(value, [&](const std::string& w) {
          if (w == "tool_bar") copy.Content |= kContentToolBar;
          if (w == "tree") copy.Content |= kContentTree;
          if (w == "history") copy.Content |= kContentHistory;
        });
      } else if (k == "list_content") {
        NamesToLayout(value, false, copy.ListLayout);
      } else if (k == "aggregate_content") {
        NamesToLayout(value, true, copy.AggregateLayout);
      } else if (k == "show_events") {
        copy.ShowEvents = 0;
        ForEachItem(value, [&](const std::string& w) {
          if (w == "rise") copy.ShowEvents |= kShowRise;
          if (w == "finish") copy.ShowEvents |= kShowFinish;
          if (w == "confirm") copy.ShowEvents |= kShowConfirm | kShowConfirmGroup;
        });
      } else if (k == "table_type") {
        // A value other than "aggregate" gives the list, so an odd word does not stop the loading.
        copy.TableType = TrimBlanks(value) == "aggregate" ? kTableAggregate : kTableList;
      } else if (k == "sort_order") {
        copy.SortOrder = TrimBlanks(value) == "descend" ? kSortDescending : kSortAscending;
      } else if (k == "time_zone") {
        // The test is for "locale": a different value, even an empty one, gives 1.
        copy.TimeZone = TrimBlanks(value) == "locale" ? 0 : 1;
      } else if (k == "data_group") {
        // ReadGroup goes on from the same position in the file and consumes the keys of the group,
        // so the next key read below is the one after its closing word.
        ReadGroup(file, copy, TrimBlanks(value));
      } else if (k == "active_group") {
        rtbase::StrAssign(kAlarmNameHigh, copy.ActiveGroupName, DWORD(std::strlen(value)), value);
      } else if (k == "print_setup") {
        copy.ReadPrintSetup(file);
      }
      more = file.GetNextKey(sizeof key - 1, key, sizeof value - 1, value);
    }
  }
  DWORD number = 0;
  // Resolved after the loop, so active_group may stand before the group it names. A name not
  // found, or number 0, selects group 1.
  copy.ActiveGroup = copy.Groups.FindNumber(copy.ActiveGroupName, number) && number != 0 ? number : 1;
  return found;
}

void CAlarmViewer::ReadGroup(vchtool::CSettingsFile& file, CAlarmViewerModel& copy, const std::string& name) {
  const std::string own = name == kNoName ? "" : name;
  vchart::CDataGroup* group = nullptr;
  // A group the copy already has under this name is filled anew in its place and keeps its number;
  // an unknown one is appended. Groups the file does not mention stay.
  if (!copy.Groups.FindGroup(own.c_str(), group)) {
    auto* g = new vi_dlg::CViewerGroup;
    vchtool::SetText(g->Name, own.c_str());
    copy.Groups.Append(g);
    group = g;
  }
  vchart::CGroupItemList& items = group->EnsureItems();
  // The list deletes the entries it owns (a copy of the running model
  // brings the group's entries along).
  items.Clear();
  char key[vchtool::kSettingsKeyChars + 1] = {}, value[vchtool::kSettingsValueChars + 1] = {};
  // Ends at the closing word or when the keys run out.
  while (file.GetNextKey(sizeof key - 1, key, sizeof value - 1, value)) {
    const std::string_view k(key);
    if (k == "end_data_group") return;
    if (k == "title") {
      vchtool::SetText(group->Title, value);
    } else if (k == "item") {
      // The element, the mask and the axis name, by position. Missing parts stay empty and those
      // after the third are dropped.
      std::string parts[3];
      int n = 0;
      ForEachItem(value, [&](const std::string& w) {
        if (n < 3) parts[n++] = w;
      });
      char element[vi_dlg::kEntryNameHigh + 1] = {};
      INT index = 0;
      vi_dlg::SplitIndexedName(parts[0].c_str(), vi_dlg::kEntryNameHigh, element, index);
      INT low = 0, high = 0;
      const bool array = vi_dlg::GetArrayBounds(copy.Engine, element, low, high);
      const bool known = vi_dlg::IdentifyElement(copy.Engine, element) != nullptr || vi_dlg::IsMask(element);
      // The bounds are inclusive: for an array from 0 to 4, index 4 passes and 5 does not. An
      // element that is no array must have index 0, and a name must be a known element or a mask.
      if (!known || (array && (index < low || index > high)) || (!array && index != 0)) {
        const std::string message = std::string(element) + ": " + IndexOutOfRange();
        AddLogMessage(kLogKind, true, DWORD(message.size()) - 1, message.c_str());
        // Just this entry is left out; the rest of the group is still read and the loading does
        // not fail.
        continue;
      }
      vchart::CGroupItem* item = nullptr;
      // An entry is identified by its name and index together. A second line for the same pair
      // overwrites the mask and axis name of the first instead of adding an entry.
      for (vlist::CListElem* e = items.first; e != nullptr && item == nullptr; e = e->next)
        if (std::strcmp(vchart::ItemOf(e)->Name, element) == 0 && vchart::ItemOf(e)->ArrayIndex == index)
          item = vchart::ItemOf(e);
      if (item == nullptr) {
        item = new vchart::CGroupItem;
        vchtool::SetText(item->Name, static_cast<const char*>(element));
        item->ArrayIndex = index;
        items.Append(item);
      }
      vchtool::SetText(item->Mask, parts[1].c_str());
      vchtool::SetText(item->AxisName, parts[2].c_str());
    }
  }
}

// --- Taking a loaded model over -----------------------------------------------------------------

void CAlarmViewer::ApplyModel(CAlarmViewerModel* c) {
  if (c == nullptr) return;
  // Remembered before the history is closed, so that it can be opened again at the end.
  const bool browsing = Browsing();
  // 1.
  if (browsing) CloseHistory();
  // 2. Content: the tool bar and the trees.
  if (c->Content != Model.Content) {
    Model.Content = c->Content;
    const bool bar = (Model.Content & kContentToolBar) != 0;
    if (ToolBar == nullptr && bar) {
      BuildToolBar();
    } else if (ToolBar != nullptr && !bar) {
      RemoveToolBar();
    }
    if (MainSplitter != nullptr) {
      const bool tree = (Model.Content & kContentTree) != 0;
      // ToggleTrees reverses the present state, so it is called just when that differs from the
      // wanted one. TreesShown is first reduced to true or false for the comparison.
      if ((TreesShown != 0) != tree) ToggleTrees();
    }
  }
  // 3. Columns and shown events.
  bool refresh = c->ListContent != Model.ListContent || c->AggregateContent != Model.AggregateContent;
  Model.ListContent = c->ListContent;
  Model.AggregateContent = c->AggregateContent;
  Model.ShowEvents = c->ShowEvents;
  // The layout is compared apart from the set, since moving a column changes the order but not the
  // bits. The comparison covers the list's own columns; the copy covers the whole array.
  if (!std::equal(c->ListLayout, c->ListLayout + kColLastList + 1, Model.ListLayout)) {
    std::copy(std::begin(c->ListLayout), std::end(c->ListLayout), Model.ListLayout);
    refresh = true;
  }
  if (!std::equal(std::begin(c->AggregateLayout), std::end(c->AggregateLayout), Model.AggregateLayout)) {
    std::copy(std::begin(c->AggregateLayout), std::end(c->AggregateLayout), Model.AggregateLayout);
    refresh = true;
  }
  // 4. The table type.
  if (c->TableType != Model.TableType) {
    Model.TableType = c->TableType;
    // Taken once, so that the request time and the lower limit start from the same moment.
    const double now = NowJD();
    Model.RequestTime = qk_def::CUTC{now, 0};
    Model.LowerLimit = qk_def::CUTC{now, qk_def::kNoSequence};
    const bool list = Model.TableType != kTableAggregate;
    // The commands for rise, finish and confirm are enabled in the list table and disabled in the
    // aggregate one.
    for (DWORD command : {kCmdShowRise, kCmdShowFinish, kCmdShowConfirm}) EnableCommand(command, list);
    // The rows shown so far belong to the former table type and are cleared before the frames
    // change their view.
    if (UpperFrame != nullptr && UpperFrame->Table != nullptr) UpperFrame->Table->ClearRows();
    for (CAlarmTableFrame* f : {UpperFrame, LowerFrame})
      if (f != nullptr) f->ChangeDataView();
    UpdateTableTypeTool();
  }
  // 5.
  if (refresh)
    for (CAlarmTableFrame* f : {UpperFrame, LowerFrame})
      if (f != nullptr) f->Refresh();
  // 6. Groups, alarm list, other settings; the active group again.
  Model.ForgetAlarmList();
  // Stands between forgetting and rebuilding the alarm list: the old list goes while its groups
  // are still there, and the new one is made from the groups just copied.
  c->CopyListsTo(Model);
  Model.SortOrder = c->SortOrder;
  Model.TimeZone = c->TimeZone;
  rtbase::StrAssign(kAlarmNameHigh, Model.ActiveGroupName, DWORD(std::strlen(c->ActiveGroupName)), c->ActiveGroupName);
  DWORD number = 0;
  // Must follow CopyListsTo, because the number depends on the new groups.
  Model.ActiveGroup = Model.Groups.FindNumber(Model.ActiveGroupName, number) && number != 0 ? number : 1;
  Model.RebuildAlarmList();
  // While the application is not running, the list is rebuilt but not registered.
  if (Model.Running != 0) Model.RegisterAlarmList();
  // 7. The element trees from the new lists, each at its own place.
  RebuildTrees();
  // 8.
  if (GroupBox != nullptr) GroupBox->SetSelIndex(INT(Model.ActiveGroup));
  // 9.
  UpdateToolStates();
  // Reopened once the lists, the trees and the tool states are in place, so that the history
  // starts from the new settings.
  if (browsing) OpenHistory();
  InvalidateView();
  // Comes last, since the steps above read from the copy.
  DisposeSettingsModel(c);
}

}  // namespace vi_alarmview
