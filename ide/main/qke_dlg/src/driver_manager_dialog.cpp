// The driver manager dialog: its layout, the entries and their lines, the
// details of the selected entry, and the commands add, remove, enable,
// disable, apply and search.
#include "qke_dlg/driver_manager_dialog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "qk/cp1250.h"
#include "qk_ipc/handler.h"
#include "qk_main/core.h"
#include "qke_com/icons.h"
#include "qke_dlg/dialog_codes.h"
#include "qke_dlg/options.h"
#include "rtbase/case.h"
#include "views/vdlg.h"
#include "views/vgr.h"
#include "views/view.h"
#include "views/vmsg.h"
#include "w32/resource.h"

using namespace qk::literals;

namespace qke_dlg {

namespace {

// Lists the known drivers in a modal window and collects changes that reach the driver manager on
// Apply. Refresh asks the manager for its drivers, which arrive through CDriverInfoReceiver in
// AddEntry, filling Entries and the list together. A list line carries its entry's index in Data,
// which is how a command gets from the selected line to the entry. Add, remove, enable and disable
// alter just the entries and set modified_; ApplyCommand sends them on, reads the result back and
// saves it. A search instead runs the manager's initialisation at once and rebuilds the list.
constexpr const char* kDriversTitle = "Správce ovladačů - konfigurace"_cz;
constexpr const char* kListLabel = "Seznam dostupných ovladačů"_cz;
constexpr const char* kAddText = "Přidat..."_cz;
constexpr const char* kRemoveText = "Odebrat"_cz;
constexpr const char* kEnableText = "Povolit"_cz;
constexpr const char* kDisableText = "Zakázat"_cz;
constexpr const char* kDetailsTitle = "Podrobnosti"_cz;
constexpr const char* kNoDetails = "Nejsou k dispozici"_cz;
constexpr const char* kSearchTitle = "Automatická detekce"_cz;
constexpr const char* kSearchText =
    "Systém umožňuje automaticky vyhledat všechny dostupné ovladače ve známých složkách. Pro tuto volbu stiskněte "
    "tlačítko <Prohledat>."_cz;
constexpr const char* kSearchButton = "Prohledat"_cz;
constexpr const char* kChooseTitle = "Výběr knihovny ovladače"_cz;
// The add dialog's masks: the platform's libraries under the label the
// system gives its driver libraries, and every file.
constexpr const char* kLibraryComment = "DLL knihovny"_cz;
constexpr const char* kLibraryMask = "*.so";
constexpr const char* kAllComment = "Všechny soubory (*.*)"_cz;
constexpr const char* kAllMask = "*";
// The details.
constexpr const char* kPathLabel = "Cesta: "_cz;
constexpr const char* kFileVersionLabel = "Verze souboru: "_cz;
constexpr const char* kUnknownVersion = "neznámá"_cz;
constexpr const char* kVersionLabel = "Verze ovladače: "_cz;
constexpr const char* kVersionFormat = "0x%08X";
constexpr const char* kStateLabel = "Stav: "_cz;
constexpr const char* kDisabledState = "zakázán"_cz;
constexpr const char* kActiveState = "aktivní"_cz;
constexpr const char* kUnknownState = "neznámý"_cz;
constexpr char kStateJoin[] = ", ";
constexpr char kDriversLineEnd[] = "\r\n";

// Design units (1/96 inch).
constexpr std::int32_t kDriversWidth = 360, kDriversMargin = 5, kListH = 200, kDriversButtonW = 80, kDriversButtonH = 23, kDriversGap = 5;
// Distances from the right edge. At one pixel to the unit, Enable starts at 360 - 170 = 190 and
// Disable at 190 + 80 + 5 = 275, where Close starts too (360 - 85); both end at 355, one margin
// from the edge. A new button width, gap or margin must be carried into these two numbers.
constexpr std::int32_t kRightButtons = 170, kCloseFromRight = 85;
constexpr std::int32_t kDetailLines = 5, kGroupTitle = 18, kSearchTextW = 250;
constexpr std::uint32_t kDriversStyle = vwin::wsTitle | vwin::wsFrame | vwin::wsSysMenu | vwin::wsDialog;
// The order must match the enum below: the constructor loads icons_ in this order and IconOf
// indexes it with the enum's names.
constexpr std::uint32_t kIconIds[4] = {qke_bmp::kDriverDisabledIcon, qke_bmp::kDriverUnknownIcon,
                                       qke_bmp::kDriverActiveIcon, qke_bmp::kDriverUnavailableIcon};
enum { kIconDisabled, kIconUnknown, kIconActive, kIconUnavailable };


// StrLower changes a buffer in place, so the text is copied into one with a terminator of its own.
// The result ends at the first zero byte, even if the input string went on after it.
std::string Lower(std::string s) {
  std::vector<char> b(s.begin(), s.end());
  b.push_back('\0');
  rtbase::StrLower(qk::DWORD(s.size()), b.data());
  return std::string(b.data());
}

// The limit is a highest index, not a length: with high = 3 at most four characters are read, and
// fewer if the text ends sooner. Null gives an empty string.
std::string Bounded(const char* text, std::size_t high) {
  if (text == nullptr) return {};
  return std::string(text, strnlen(text, high + 1));
}

}  // namespace

// Called back by the manager from within Refresh. Texts are cut to the smaller of the caller's
// bound and the dialog's own, so a text without a terminator is not read past the bound the caller
// gave.
void CDriverInfoReceiver::AddDrvInfo2(qk::DWORD handle, qk::DWORD pathHigh, const char* path,
                                      qk::DWORD fileVersionHigh, const char* fileVersion, qk::DWORD version,
                                      qk::DWORD descriptionHigh, const char* description, qk::BYTE disabled,
                                      qk::BYTE unknown, qk::BYTE unavailable) {
  dialog_.AddEntry(handle, Bounded(path, std::min<qk::DWORD>(pathHigh, qk_serv::kDriverPathHigh)),
                   Bounded(fileVersion, std::min<qk::DWORD>(fileVersionHigh, qk_serv::kDriverFileVersionHigh)),
                   version, Bounded(description, std::min<qk::DWORD>(descriptionHigh, kDriverNameHigh)),
                   disabled != 0, unknown != 0, unavailable != 0);
}

CDriverManagerDialog::CDriverManagerDialog(qk_serv::CDriverManager* manager, view::CEventHandler* owner,
                                           std::uint32_t before, std::uint32_t after)
    : Manager(manager), owner_(owner), before_(before), after_(after) {
  // The icon numbers are looked up in the module that contains qke_bmp::InitIcons, found through
  // the function's address, which need not be the main program.
  void* module = w32::ModuleOfAddress(reinterpret_cast<const void*>(&qke_bmp::InitIcons));
  for (int i = 0; i < 4; ++i) icons_[i] = vgr::InitResIconNum(module, kIconIds[i]);
  const std::int32_t width = DesignUnits(kDriversWidth), m = DesignUnits(kDriversMargin), gap = DesignUnits(kDriversGap);
  const std::int32_t bw = DesignUnits(kDriversButtonW), bh = DesignUnits(kDriversButtonH);
  // The height is provisional, simply the width again. The real one is known once the controls
  // have been stacked, with y as the running top edge, and is set by NewRect below.
  Init(vcore::TRect{0, 0, width, width}, kDriversStyle, kDriversTitle);
  const std::int32_t lineH = vgr::GetTextD(vgr::DefaultFont());
  std::int32_t y = m;
  ListLabel.Init(vcore::TRect{m, y, width - 2 * m, lineH}, kListLabel);
  y += lineH + 2;
  List.Init(vcore::TRect{m, y, width - 2 * m, DesignUnits(kListH)});
  List.Receiver = this;
  y += DesignUnits(kListH) + gap;
  Add.Init(vcore::TRect{m, y, bw, bh}, kAddText, kCmAddDriver);
  Remove.Init(vcore::TRect{m + bw + gap, y, bw, bh}, kRemoveText, kCmRemoveDriver);
  const std::int32_t rx = width - DesignUnits(kRightButtons);
  Enable.Init(vcore::TRect{rx, y, bw, bh}, kEnableText, kCmEnableDriver);
  Disable.Init(vcore::TRect{rx + bw + gap, y, bw, bh}, kDisableText, kCmDisableDriver);
  y += bh + gap;
  const std::int32_t titleH = DesignUnits(kGroupTitle);
  const std::int32_t detailsH = kDetailLines * lineH;
  DetailsGroup.Init(vcore::TRect{m, y, width - 2 * m, titleH + detailsH + gap}, kDetailsTitle);
  // Registered in the group, so its top is counted from the group's edge: titleH leaves room for
  // the caption. The width loses two margins for the group and two more inside it.
  Details.Init(vcore::TRect{m, titleH, width - 4 * m, detailsH}, kNoDetails);
  details_ = kNoDetails;
  DetailsGroup.Register(&Details);
  y += DetailsGroup.Rect.h + gap;
  // The explanatory text wraps, so its height depends on the font; the button height is the lower
  // bound. The button is centred against it: a text 45 high and a button 23 high put the button 11
  // below the text's top.
  const std::int32_t searchH =
      std::max(vgr::GetParagraphD(vgr::DefaultFont(), DesignUnits(kSearchTextW), qk::DWORD(std::strlen(kSearchText)),
                                  kSearchText),
               bh);
  SearchGroup.Init(vcore::TRect{m, y, width - 2 * m, titleH + searchH + gap}, kSearchTitle);
  SearchText.Init(vcore::TRect{m, titleH, DesignUnits(kSearchTextW), searchH}, kSearchText);
  Search.Init(vcore::TRect{SearchGroup.Rect.w - m - bw, titleH + (searchH - bh) / 2, bw, bh}, kSearchButton,
              kCmSearchDrivers);
  SearchGroup.Register(&SearchText);
  SearchGroup.Register(&Search);
  y += SearchGroup.Rect.h + gap;
  Apply.Init(vcore::TRect{width - DesignUnits(kRightButtons), y, bw, bh}, vmsg_::_Apply, kCmApply);
  Close.Init(vcore::TRect{width - DesignUnits(kCloseFromRight), y, bw, bh}, vmsg_::_Close, kCmCancel, true);
  y += bh + m;
  for (view::CView* v : std::initializer_list<view::CView*>{&ListLabel, &List, &Add, &Remove, &Enable, &Disable,
                                                           &DetailsGroup, &SearchGroup, &Apply, &Close})
    Register(v);
  // The layout is measured in client coordinates, while NewRect takes the outer size. What the
  // frame takes up is Rect less client: with an outer width of 360 and a client width of 352, the
  // window becomes 368 wide and the client area the intended 360.
  std::int32_t cw = 0, ch = 0;
  GetClientSize(cw, ch);
  const vcore::TRect frame{0, 0, width + (Rect.w - cw), y + (Rect.h - ch)};
  NewRect(frame);
  SetMinMaxSize(frame.w, frame.h, 0, 0);
  Refresh();
  List.Select();
}

CDriverManagerDialog::~CDriverManagerDialog() {
  for (vgr::TIcon& i : icons_) vgr::DoneIcon(i);
}

// The order of the tests is the precedence: a driver that is both unavailable and disabled shows
// as unavailable, and one that is disabled and unknown shows as disabled.
vgr::TIcon CDriverManagerDialog::IconOf(const TDriverEntry& e) const {
  if (e.Unavailable) return icons_[kIconUnavailable];
  if (e.Disabled) return icons_[kIconDisabled];
  if (e.Unknown) return icons_[kIconUnknown];
  return icons_[kIconActive];
}

// Line and entry numbers part company after a removal, because the line goes and the entry stays.
// Go through Data here and never index Entries with a line. Null means there is no such line or no
// entry for it.
TDriverEntry* CDriverManagerDialog::EntryOfLine(std::int32_t line) {
  const vcont::TListItem* item = List.Item(line);
  if (item == nullptr || item->Data >= Entries.size()) return nullptr;
  return Entries[item->Data].get();
}

// Keeps the flag and the Apply button in step; ApplyCommand does nothing while the flag is off.
void CDriverManagerDialog::SetModified(bool on) {
  modified_ = on;
  Apply.SetDisable(!on);
  Apply.InvalidateView();
}

// A code of 0 means the caller of the dialog wants no broadcast at that point.
void CDriverManagerDialog::Tell(std::uint32_t code) {
  if (code != 0 && owner_ != nullptr) Send(owner_, vcore::evBroadcast, code);
}

void CDriverManagerDialog::Inform(const char* title, const char* message) {
  vdlg::DoMessageBox(this, title, message, nullptr, nullptr, vdlg::mbOK, vdlg::miInformation);
}

// Serves both the manager's list and a driver the user has just added. The new line is selected,
// so after a refresh the selection rests on the entry added last.
void CDriverManagerDialog::AddEntry(std::uint32_t handle, const std::string& path, const std::string& fileVersion,
                                    std::uint32_t version, const std::string& name, bool disabled, bool unknown,
                                    bool unavailable) {
  auto e = std::make_unique<TDriverEntry>();
  e->Handle = handle;
  e->Path = Lower(path.substr(0, qk_serv::kDriverPathHigh));
  e->FileVersion = fileVersion.substr(0, qk_serv::kDriverFileVersionHigh);
  e->Version = version;
  e->Name = name.substr(0, kDriverNameHigh);
  e->Disabled = disabled;
  e->Unknown = unknown;
  e->Unavailable = unavailable;
  // Entries.size() is read before the push below, so it is the index the new entry is about to
  // get. Swapping the two steps would make the line point one entry too far.
  const std::int32_t line = List.AddString(e->Name.c_str(), IconOf(*e), Entries.size());
  Entries.push_back(std::move(e));
  List.SetSel(line);
  List.InvalidateView();
}

// Drops changes not yet applied and destroys the entries, so no TDriverEntry pointer may be kept
// across this call. SetModified comes last, which is why callers that want Apply enabled must set
// it again afterwards.
void CDriverManagerDialog::Refresh() {
  List.DeleteAll();
  Entries.clear();
  if (Manager != nullptr) {
    CDriverInfoReceiver receiver(*this);
    Manager->GetDrvInfo2(&receiver);
  }
  UpdateDetails();
  SetModified(false);
}

void CDriverManagerDialog::UpdateDetails() {
  if (List.Count() == 0) {
    Enable.SetDisable(true);
    Disable.SetDisable(true);
    Remove.SetDisable(true);
    InvalidateView();
    return;
  }
  TDriverEntry* e = EntryOfLine(List.GetSel());
  Remove.SetDisable(e == nullptr);
  if (e == nullptr) {
    Enable.SetDisable(true);
    Disable.SetDisable(true);
    details_ = kNoDetails;
  } else {
    // Enable and Disable are never both available: an unavailable driver gets neither, any other
    // just the one that would change its state.
    Enable.SetDisable(e->Unavailable || !e->Disabled);
    Disable.SetDisable(e->Unavailable || e->Disabled);
    char version[16] = {};
    std::snprintf(version, sizeof version, kVersionFormat, unsigned(e->Version));
    std::string t = kPathLabel + e->Path + kDriversLineEnd;
    t += kFileVersionLabel + (e->FileVersion.empty() ? std::string(kUnknownVersion) : e->FileVersion) + kDriversLineEnd;
    t += kVersionLabel + std::string(version) + kDriversLineEnd;
    // The state line joins two independent facts: a disabled driver that is also unknown reads
    // "zakázán, neznámý".
    t += kStateLabel + std::string(e->Disabled ? kDisabledState : kActiveState);
    if (e->Unknown) t += kStateJoin + std::string(kUnknownState);
    t += kDriversLineEnd;
    details_ = t.substr(0, kDriverDetailsHigh);
  }
  Details.SetText(details_.c_str());
  InvalidateView();
}

void CDriverManagerDialog::AddCommand() {
  vdlg::CMaskListElem all;
  std::strncpy(all.Mask, kAllMask, sizeof all.Mask - 1);
  std::strncpy(all.Comment, kAllComment, sizeof all.Comment - 1);
  vdlg::CMaskListElem libraries;
  std::strncpy(libraries.Mask, kLibraryMask, sizeof libraries.Mask - 1);
  std::strncpy(libraries.Comment, kLibraryComment, sizeof libraries.Comment - 1);
  libraries.Next = &all;
  // Zero-filled and one longer than the copy limit, so the start folder stays terminated even when
  // strncpy fills the whole limit.
  char chosen[qk_serv::kDriverPathHigh + 1] = {};
  std::strncpy(chosen, vcore::RunPath().c_str(), qk_serv::kDriverPathHigh);
  if (vdlg::GetInFileName(this, kChooseTitle, qk_serv::kDriverPathHigh, chosen, &libraries) != kCmOK) return;
  // AddEntry stores paths in lower case, so the chosen one must be lowered too before it is
  // compared.
  const std::string path = Lower(chosen);
  for (const auto& e : Entries)
    if (e->Path == path) return;
  if (Manager == nullptr) return;
  char message[kDriverMessageHigh + 1] = {}, fileVersion[qk_serv::kDriverFileVersionHigh + 1] = {};
  char name[kDriverNameHigh + 1] = {};
  qk::DWORD version = 0;
  if (!Manager->CheckDriverValid(qk::DWORD(path.size()), path.c_str(), kDriverMessageHigh, message,
                                 qk_serv::kDriverFileVersionHigh, fileVersion, version, kDriverNameHigh, name)) {
    Inform(kDriversTitle, message);
    return;
  }
  // The manager does not know this driver yet; the special handle tells ApplyCommand to add it
  // instead of changing an existing one.
  AddEntry(kNewDriverHandle, path, fileVersion, version, name, false, false, false);
  UpdateDetails();
  SetModified(true);
}

// Sends the entries to the manager between the two broadcasts. Refresh then replaces them by what
// the manager reports, so added drivers take the handles it gives them.
void CDriverManagerDialog::ApplyCommand() {
  if (Manager == nullptr || !modified_) return;
  Tell(before_);
  for (const auto& e : Entries) {
    if (e->Removed) {
      // An entry added and removed again before Apply was never given to the manager, so there is
      // nothing to undo.
      if (e->Handle != kNewDriverHandle) Manager->RemoveDriver(e->Handle);
    } else if (e->Handle == kNewDriverHandle) {
      Manager->AddDriver(qk::DWORD(e->Path.size()), e->Path.c_str(),
                         kAddedDriverFlags | (e->Disabled ? qk_serv::dsDisabled : 0));
    } else {
      Manager->SetDriverDisabled(e->Handle, e->Disabled);
    }
  }
  Tell(after_);
  Refresh();
  RenewServiceChannel();
  char message[kDriverMessageHigh + 1] = {};
  if (!Manager->SaveRegistryEntries(kDriverMessageHigh, message)) {
    Inform(kDriversTitle, message);
    // The manager holds the changes, the store does not: "Apply" saves
    // them again.
    SetModified(true);
  }
}

void CDriverManagerDialog::SearchCommand() {
  Tell(before_);
  RenewServiceChannel();
  char message[kDriverMessageHigh + 1] = {}, detail[kDriverMessageHigh + 1] = {};
  const bool initialised = qk_main::InitializeDriverManager(kDriverMessageHigh, message, kDriverMessageHigh,
                                                            detail, &qk_main::PDriverManager, true);
  // On failure the second text serves as the title of the box and the first as its body.
  if (!initialised) Inform(detail, message);
  // A search whose list could not be saved has shown why and leaves its
  // title in the message: the manager keeps what it found, unsaved.
  const bool unsaved = initialised && message[0] != '\0';
  // The initialisation was handed the address of the global manager pointer and may have changed
  // it, so the dialog's own copy is fetched again before Refresh uses it.
  Manager = qk_serv::GetDriverManager();
  Tell(after_);
  Refresh();
  if (unsaved && Manager != nullptr) SetModified(true);
}

void CDriverManagerDialog::RenewServiceChannel() {
  // A service that was down when the channel last ended may run now.
  if (qk_main::PQK_IPC_Client != nullptr) qk_main::PQK_IPC_Client->CheckAndRenewConnection();
}

void CDriverManagerDialog::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr || event->Kind == 0) return;
  if (event->Kind & vcore::evAnyCommand) {
    // Closing the window counts as Cancel, the one code that Exec accepts as an end.
    if (event->Code == vcore::cmClose) event->Code = kCmCancel;
    TDriverEntry* selected = EntryOfLine(List.GetSel());
    switch (event->Code) {
      case vcont::ncSelectionMoved:
        if (event->Data == &List) {
          StopEvent(event);
          UpdateDetails();
          return;
        }
        break;
      case kCmAddDriver:
        StopEvent(event);
        AddCommand();
        return;
      case kCmRemoveDriver:
        StopEvent(event);
        if (selected != nullptr) {
          // The entry is marked, not erased: erasing it would shift the indexes held by the other
          // lines, and ApplyCommand still needs its handle.
          selected->Removed = true;
          const std::int32_t line = List.GetSel();
          List.DeleteIndex(line + 1);
          if (List.Count() > 0) List.SetSel(std::min(line, List.Count() - 1));
          UpdateDetails();
          SetModified(true);
        }
        return;
      case kCmEnableDriver:
      case kCmDisableDriver:
        StopEvent(event);
        // An unavailable driver keeps its state; the buttons say which
        // change the entry takes.
        if (selected != nullptr && !selected->Unavailable &&
            (event->Code == kCmEnableDriver) == selected->Disabled) {
          selected->Disabled = !selected->Disabled;
          // The line again with the entry's new icon.
          const std::int32_t line = List.GetSel();
          // Saved first because the item goes away with the line; without it the new line would
          // lose its link to the entry.
          const std::uintptr_t data = List.Item(line)->Data;
          List.Pane->DeleteIndex(line);
          List.Pane->InsertString(line, selected->Name.c_str(), IconOf(*selected), data);
          List.SetSel(line);
          List.InvalidateView();
          UpdateDetails();
          SetModified(true);
        }
        return;
      case kCmApply:
        StopEvent(event);
        ApplyCommand();
        return;
      case kCmSearchDrivers:
        StopEvent(event);
        SearchCommand();
        return;
      default:
        break;
    }
  }
  vwin::CWindow::ReceiveEvent(event);
}

std::uint32_t CDriverManagerDialog::Exec() {
  std::uint32_t code = 0;
  do {
    code = vwin::CWindow::Exec();
  } while (code != kCmCancel);
  return code;
}

void RunDriverManagerDialog(view::CNodeView* owner, std::uint32_t before, std::uint32_t after) {
  CDriverManagerDialog dialog(qk_serv::GetDriverManager(), owner, before, after);
  RunDialog(owner, &dialog);
  // Done comes after the modal run and before the destructor, which releases the icons the list
  // lines were given.
  dialog.Done();
}

}  // namespace qke_dlg
