// The driver configurator host: the choice of a driver's configurator, the
// driver inspector loaded and its window shown, an external configuration
// program started and watched, the two-step end of an inspector's entry,
// and the environment's answers to the driver inspector.
#include "qke_com/driver_configurator.h"

#include <cstring>
#include <string>

#include "ipclink/wthread.h"
#include "qk_comp/compiler.h"
#include "qk_data/channel.h"
#include "qk_di/inspector.h"
#include "qk_main/core.h"
#include "qke_com/com_ide.h"
#include "rtbase/case.h"
#include "rtbase/file.h"
#include "rtbase/path.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "views/vcore.h"
#include "views/vwin.h"
#include "w32/codepage.h"
#include "w32/process.h"
#include "w32/resource.h"
#include "w32/sync.h"

namespace qke_com {

namespace {

// The worker dispatcher's registration of a program's process handle: one
// shot, its end posted as a message.
constexpr DWORD kProgramWatchFlags = vwthread::rfPostMessage | vwthread::rfOneShot;
// How long a started program may take to become idle for input.
constexpr DWORD kInputIdleMs = 5000;
// The page DoReferenceHelp is given for a driver (none: the name decides).
constexpr DWORD kNoPage = 0xFFFFFFFF;

// A terminated text into a bounded buffer (highest index).
void PutEntryText(DWORD high, char* out, const std::string& text) {
  if (out == nullptr) return;
  rtbase::StrAssign(high, out, DWORD(text.size()), text.c_str());
}

std::string EntryText(DWORD high, const char* text) {
  if (text == nullptr) return {};
  return std::string(text, rtbase::StrLength(high, text));
}

qk_data::TDriverReadData* EntryReadData(const CDriverConfiguratorEntry* entry) {
  return entry != nullptr && entry->Driver != nullptr ? entry->Driver->PReadData : nullptr;
}

// The driver element's file name as written in the application.
std::string DriverFileOf(qk_data::CDriversTreeElem* driver) {
  if (driver == nullptr || driver->PReadData == nullptr) return {};
  return EntryText(qk_data::kDriverFileHigh, driver->PReadData->DriverFile);
}

// The core's configurator of a driver file: its kind and file.
DWORD ConfiguratorOf(const std::string& driverFile, char (&file)[kConfiguratorPathHigh + 1]) {
  DWORD kind = ckNone;
  file[0] = '\0';
  if (driverFile.empty()) return ckNone;
  if (!qk_serv::GetDriverConfigurator(DWORD(driverFile.size()), driverFile.c_str(), kind, kConfiguratorPathHigh,
                                      file))
    return ckNone;
  return kind;
}

}  // namespace

std::string DriverModuleName(const char* driverFile) {
  std::string name = EntryText(kConfiguratorPathHigh, driverFile);
  const std::size_t cut = name.find_last_of("\\/:");
  if (cut != std::string::npos) name.erase(0, cut + 1);
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  if (name.size() > kModuleNameHigh) name.resize(kModuleNameHigh);
  for (char& c : name) c = rtbase::CharLower(c);
  return name;
}

// --- The installed drivers ------------------------------------------------------------------

void CDriverInfoCollector::AddDrvInfo2(DWORD, DWORD pathHigh, const char* path, DWORD, const char*, DWORD,
                                       DWORD descriptionHigh, const char* description, qk::BYTE disabled,
                                       qk::BYTE invalid, qk::BYTE) {
  if (disabled != 0 || invalid != 0) return;
  TRecord record;
  PutEntryText(kDriverNameHigh, record.Name, EntryText(descriptionHigh, description));
  PutEntryText(kConfiguratorPathHigh, record.Path, EntryText(pathHigh, path));
  Records.push_back(record);
}

void CDriverInfoCollector::Clear() {
  Records.clear();
  Next = 0;
}

// --- Entries --------------------------------------------------------------------------------

void CDriverConfiguratorEntry::Done() {
  if (Control != nullptr) {
    void* storage = Control;
    rtbase::StorageFree(storage);
    Control = nullptr;
  }
}

// --- The host -------------------------------------------------------------------------------

CDriverConfiguratorHost::CDriverConfiguratorHost() { CreatePeerWindow(); }

CDriverConfiguratorHost::~CDriverConfiguratorHost() { CloseAll(false); }

void CDriverConfiguratorHost::Done() {
  CloseAll(false);
  view::CEventHandler::Done();
}

qk::BOOL CDriverConfiguratorHost::ReceiveMsg(qk::UINT msg, qk::WPARAM wParam, qk::LPARAM lParam,
                                             qk::LRESULT& result) {
  if (view::CEventHandler::ReceiveMsg(msg, wParam, lParam, result)) return 1;
  if (msg != kMsgProgramEnded && msg != kMsgReleaseEntry) return 0;
  if (CDriverConfiguratorEntry* entry = EntryOf(DWORD(lParam)))
    CloseEntry(msg == kMsgReleaseEntry, false, entry);
  result = 0;
  return 1;
}

CDriverConfiguratorEntry* CDriverConfiguratorHost::EntryOf(DWORD serial) {
  for (vlist::CListElem* e = Entries.first; e != nullptr; e = e->next) {
    auto* entry = static_cast<CDriverConfiguratorEntry*>(e);
    if (entry->Serial == serial) return entry;
  }
  return nullptr;
}

CDriverConfiguratorEntry* CDriverConfiguratorHost::OpenEntry() {
  for (vlist::CListElem* e = Entries.first; e != nullptr; e = e->next) {
    auto* entry = static_cast<CDriverConfiguratorEntry*>(e);
    if (!entry->ReleasePosted) return entry;
  }
  return nullptr;
}

bool CDriverConfiguratorHost::DriverIsConfigurable(qk_data::CDriversTreeElem* driver) {
  char file[kConfiguratorPathHigh + 1];
  return ConfiguratorOf(DriverFileOf(driver), file) != ckNone;
}

bool CDriverConfiguratorHost::MayClose(CDriverConfiguratorEntry* entry) {
  if (entry->Kind != ckDescription || entry->Control == nullptr) return true;
  return entry->Control->QueryClose();
}

bool CDriverConfiguratorHost::ConfigureDriver(qk_data::CDriversTreeElem* driver) {
  if (driver == nullptr) return false;
  // One configurator at a time: the driver's own stays, another one goes
  // when it agrees.
  if (CDriverConfiguratorEntry* open = OpenEntry()) {
    if (open->Driver == driver) return true;
    if (!MayClose(open)) return false;
    CloseEntry(false, false, open);
  }
  const std::string driverFile = DriverFileOf(driver);
  char configurator[kConfiguratorPathHigh + 1];
  const DWORD kind = ConfiguratorOf(driverFile, configurator);
  if (kind == ckNone) return false;

  auto* entry = new CDriverConfiguratorEntry;
  entry->CallBack.MainWindow = MainWindow;
  entry->CallBack.Host = this;
  entry->CallBack.Entry = entry;
  driver->GetId(kConfiguratorPathHigh, entry->DriverName);
  PutEntryText(kConfiguratorPathHigh, entry->DriverFile, driverFile);
  PutEntryText(kConfiguratorPathHigh, entry->ConfiguratorFile, configurator);
  entry->Kind = kind;
  entry->Driver = driver;
  entry->Serial = ++serials_;
  Entries.Append(entry);

  const bool opened = kind == ckDescription ? OpenInspector(entry) : StartProgram(entry);
  if (!opened) CloseEntry(false, false, entry);
  return opened;
}

bool CDriverConfiguratorHost::OpenInspector(CDriverConfiguratorEntry* entry) {
  // The inspector of the run directory, by its full path: its code runs.
  const std::string path = vcore::RunPath() + kDriverInspectorLibrary;
  const DWORD attributes = rtbase::FileGetAttr(DWORD(path.size()), path.c_str());
  if (attributes == rtbase::kNoFileAttributes || (attributes & rtbase::FILE_ATTR_DIRECTORY)) return false;
  entry->Library = w32::LoadLibraryA(path.c_str());
  if (entry->Library == nullptr) return false;
  auto factory = w32::ProcAs<TCreateDriverConfigurator>(
      w32::GetProcAddress(entry->Library, kDriverInspectorFactory));
  if (factory == nullptr) return false;
  vwin::CWindow* window = factory(kConfiguratorPathHigh, entry->DriverName, &entry->CallBack, &entry->Control);
  if (window == nullptr) return false;
  entry->Window = window;
  entry->CallBack.MainWindow = MainWindow;
  entry->CallBack.Host = this;
  if (qk_main::PBackground != nullptr) qk_main::PBackground->RegisterFirst(window);
  window->Show();
  window->Select();
  if (entry->Control != nullptr) entry->Control->Activate();
  return true;
}

std::vector<std::string> CDriverConfiguratorHost::ProgramArguments(const CDriverConfiguratorEntry& entry) {
  std::vector<std::string> arguments{EntryText(kConfiguratorPathHigh, entry.ConfiguratorFile)};
  // The length of the command line the program would be given: each name
  // in double quotes, the arguments after a blank each.
  std::size_t length = arguments[0].size() + 2;
  const qk_data::TDriverReadData* data = EntryReadData(&entry);
  if (entry.Kind == ckProgram && data != nullptr) {
    arguments.push_back(kChannelMapArgument + EntryText(qk_data::kDriverFileHigh, data->MapFile));
    arguments.push_back(kParameterArgument + EntryText(qk_data::kDriverFileHigh, data->ParameterFile));
    length += 2 * 3 + arguments[1].size() + arguments[2].size();
  }
  if (length > kCommandLineHigh) return {};
  return arguments;
}

bool CDriverConfiguratorHost::StartProgram(CDriverConfiguratorEntry* entry) {
  const std::vector<std::string> arguments = ProgramArguments(*entry);
  if (arguments.empty() || arguments[0].empty()) return false;
  std::vector<std::string> argv;
  for (const std::string& a : arguments) argv.push_back(w32::Cp1250ToUtf8(a));
  w32::PROCESS_INFORMATION info{};
  if (!w32::CreateProcessArgv(argv, nullptr, nullptr, nullptr, &info)) return false;
  entry->Process = info.hProcess;
  entry->Thread = info.hThread;
  if (w32::WaitForInputIdle(entry->Process, kInputIdleMs) != 0) return false;
  return vwthread::RegisterHandleToWait(nullptr, entry->Process, this, kProgramWatchFlags, nullptr, GetHWnd(),
                                        kMsgProgramEnded, 0, qk::LPARAM(entry->Serial)) == 0;
}

void CDriverConfiguratorHost::CloseEntry(bool final, bool listHandled, CDriverConfiguratorEntry* entry) {
  if (entry == nullptr) return;
  if (!listHandled && !Entries.Locate(entry)) return;
  bool deferred = false;
  if (entry->Kind == ckDescription) {
    if (entry->Window != nullptr) {
      // Ended at once; its storage goes with the library, whose code it is.
      entry->Window->Done();
      entry->EndedWindow = entry->Window;
      entry->Window = nullptr;
    }
    if (entry->Library != nullptr) {
      if (final) {
        delete entry->EndedWindow;
        entry->EndedWindow = nullptr;
        w32::FreeLibrary(entry->Library);
        entry->Library = nullptr;
      } else {
        deferred = true;
      }
    }
  } else {
    if (entry->Process != nullptr) {
      vwthread::ForgetHandle(nullptr, entry->Process, this);
      w32::CloseHandle(entry->Process);
      entry->Process = nullptr;
    }
    if (entry->Thread != nullptr) {
      w32::CloseHandle(entry->Thread);
      entry->Thread = nullptr;
    }
  }
  entry->Done();
  if (deferred) {
    // The library may be the caller: it goes when kMsgReleaseEntry comes
    // (without the peer window, with CloseAll).
    if (!entry->ReleasePosted) w32::PostMessageW(GetHWnd(), kMsgReleaseEntry, 0, qk::LPARAM(entry->Serial));
    entry->ReleasePosted = true;
    return;
  }
  if (!listHandled && Entries.Locate(entry)) Entries.Remove();
  Free(entry);
  if (MainWindow != nullptr) MainWindow->Select();
}

bool CDriverConfiguratorHost::CloseAll(bool ask) {
  bool all = true;
  vlist::CListElem* e = Entries.first;
  while (e != nullptr) {
    auto* entry = static_cast<CDriverConfiguratorEntry*>(e);
    e = e->next;
    if (ask && !entry->ReleasePosted && !MayClose(entry)) {
      all = false;
      continue;
    }
    if (Entries.Locate(entry)) Entries.Remove();
    CloseEntry(true, true, entry);
  }
  return all;
}

void CDriverConfiguratorHost::Free(CDriverConfiguratorEntry* entry) { delete entry; }

void CDriverConfiguratorHost::DriverModified(qk_data::CDriversTreeElem*) {}

void CDriverConfiguratorHost::DriverWillBeDeleted(qk_data::CDriversTreeElem* driver) {
  for (vlist::CListElem* e = Entries.first; e != nullptr; e = e->next) {
    auto* entry = static_cast<CDriverConfiguratorEntry*>(e);
    if (entry->Driver == driver) entry->Driver = nullptr;
  }
}

// --- The environment's answers to the driver inspector ---------------------------------------

void CPdtIdeCallBack::ShowDriverHelp(DWORD, const char*) {
  if (MainWindow == nullptr || Entry == nullptr) return;
  const std::string name = DriverModuleName(Entry->DriverFile);
  MainWindow->DoReferenceHelp(false, kNoPage, 0, DWORD(name.size()), name.c_str(), false);
}

void CPdtIdeCallBack::DriverDataFile(bool parameter, DWORD pathHigh, char* path) {
  PutEntryText(pathHigh, path, "");
  const qk_data::TDriverReadData* data = EntryReadData(Entry);
  if (data == nullptr) return;
  const std::string written = EntryText(qk_data::kDriverFileHigh, parameter ? data->ParameterFile : data->MapFile);
  FIOR::CRed2A* redirection =
      MainWindow != nullptr && MainWindow->Compiler != nullptr ? &MainWindow->Compiler->Redirection : nullptr;
  char found[kConfiguratorPathHigh + 1] = {};
  if (!written.empty()) {
    // The existing file the application means, else the name as written.
    if (redirection != nullptr &&
        redirection->GetFullPath(DWORD(written.size()), written.c_str(), kConfiguratorPathHigh, found))
      PutEntryText(pathHigh, path, found);
    else
      PutEntryText(pathHigh, path, written);
    return;
  }
  // A new file: the driver's module name where the redirection places it.
  const std::string fresh = DriverModuleName(Entry->DriverFile) + "." +
                            (parameter ? kParameterExtension : kChannelMapExtension);
  if (redirection != nullptr &&
      redirection->Resolve(DWORD(fresh.size()), fresh.c_str(), kConfiguratorPathHigh, found))
    PutEntryText(pathHigh, path, found);
  else
    PutEntryText(pathHigh, path, fresh);
}

void CPdtIdeCallBack::GetParameterFile(DWORD, const char*, DWORD pathHigh, char* path) {
  DriverDataFile(true, pathHigh, path);
}

void CPdtIdeCallBack::GetChannelMapFile(DWORD, const char*, DWORD pathHigh, char* path) {
  DriverDataFile(false, pathHigh, path);
}

void CPdtIdeCallBack::GetDriverFile(DWORD, const char*, DWORD pathHigh, char* path) {
  PutEntryText(pathHigh, path, "");
  if (EntryReadData(Entry) == nullptr) return;
  const std::string written = EntryText(kConfiguratorPathHigh, Entry->DriverFile);
  if (qk_serv::CDriverManager* manager = qk_serv::GetDriverManager()) {
    const DWORD handle = manager->GetDriverHandle(DWORD(written.size()), written.c_str(), nullptr);
    if (handle != qk_serv::kNoDriver)
      if (qk_serv::CDriverTreeElem* listed = manager->Tree.SearchHandle(handle)) {
        PutEntryText(pathHigh, path, listed->GetPath());
        return;
      }
  }
  PutEntryText(pathHigh, path, written);
}

void CPdtIdeCallBack::GetConfiguratorFile(DWORD, const char*, DWORD pathHigh, char* path) {
  PutEntryText(pathHigh, path, Entry != nullptr ? EntryText(kConfiguratorPathHigh, Entry->ConfiguratorFile) : "");
}

void CPdtIdeCallBack::GetDriverConfiguratorFile(DWORD fileHigh, const char* file, DWORD pathHigh, char* path) {
  // The file is looked up with its extension, as the driver page looks up
  // its own: a registered driver is found with or without it, and an
  // unregistered library only by its full name (the description file
  // beside it takes that name's stem).
  char configurator[kConfiguratorPathHigh + 1];
  PutEntryText(pathHigh, path,
               ConfiguratorOf(EntryText(fileHigh, file), configurator) != ckNone ? configurator : "");
}

bool CPdtIdeCallBack::GetFirstDriver(DWORD nameHigh, char* name, DWORD pathHigh, char* path) {
  Collector.Clear();
  if (qk_serv::CDriverManager* manager = qk_serv::GetDriverManager()) manager->GetDrvInfo2(&Collector);
  return GetNextDriver(nameHigh, name, pathHigh, path);
}

bool CPdtIdeCallBack::GetNextDriver(DWORD nameHigh, char* name, DWORD pathHigh, char* path) {
  PutEntryText(nameHigh, name, "");
  PutEntryText(pathHigh, path, "");
  if (Collector.Next >= Collector.Records.size()) {
    Collector.Clear();
    return false;
  }
  const CDriverInfoCollector::TRecord& r = Collector.Records[Collector.Next++];
  PutEntryText(nameHigh, name, r.Name);
  PutEntryText(pathHigh, path, r.Path);
  return true;
}

bool CPdtIdeCallBack::GetDriversDirectory(DWORD pathHigh, char* path) {
  PutEntryText(pathHigh, path, "");
  // The folder of the loaded framework library.
  const w32::HMODULE views = w32::ModuleOfAddress(reinterpret_cast<const void*>(&vcore::RunPath));
  if (views == nullptr) return false;
  char file[kConfiguratorPathHigh + 1] = {};
  const DWORD n = w32::GetModuleFileNameA(views, file, sizeof file);
  if (n == 0 || n >= sizeof file) return false;
  char directory[kConfiguratorPathHigh + 1] = {}, name[kConfiguratorPathHigh + 1] = {};
  rtbase::PathSplitName(kConfiguratorPathHigh, file, kConfiguratorPathHigh, directory, kConfiguratorPathHigh, name);
  PutEntryText(pathHigh, path, directory);
  return directory[0] != '\0';
}

void CPdtIdeCallBack::ConfigurationUpdated(DWORD mapHigh, const char* mapFile, DWORD parameterHigh,
                                           const char* parameterFile) {
  qk_data::TDriverReadData* data = EntryReadData(Entry);
  if (data == nullptr) return;
  const std::string map = EntryText(mapHigh, mapFile), parameter = EntryText(parameterHigh, parameterFile);
  if (!map.empty()) PutEntryText(qk_data::kDriverFileHigh, data->MapFile, map);
  if (!parameter.empty()) PutEntryText(qk_data::kDriverFileHigh, data->ParameterFile, parameter);
  qk_di::DriverConfigurationUpdated(MainWindow != nullptr ? MainWindow->DataInspector : nullptr, Entry->Driver);
}

void CPdtIdeCallBack::CloseConfigurator() {
  if (Host != nullptr && Entry != nullptr) Host->CloseEntry(false, false, Entry);
}

void CPdtIdeCallBack::GetLanguage(DWORD& language) { language = vpdt::lgCzech; }

// --- The main window's part ------------------------------------------------------------------

bool CcomIDE::DriverIsConfigurable(qk_data::CDriversTreeElem* driver) {
  return DriverConfigurator != nullptr && DriverConfigurator->DriverIsConfigurable(driver);
}

void CcomIDE::ConfigureDriver(qk_data::CDriversTreeElem* driver) {
  if (DriverConfigurator != nullptr) DriverConfigurator->ConfigureDriver(driver);
}

void CcomIDE::DriverModified(qk_data::CDriversTreeElem* driver) {
  if (DriverConfigurator != nullptr) DriverConfigurator->DriverModified(driver);
}

void CcomIDE::DriverWillBeDeleted(qk_data::CDriversTreeElem* driver) {
  if (DriverConfigurator != nullptr) DriverConfigurator->DriverWillBeDeleted(driver);
}

void CcomIDE::OpenDriverDocumentation(qk_data::CDriversTreeElem* driver) {
  const std::string name = DriverModuleName(DriverFileOf(driver).c_str());
  DoReferenceHelp(false, kNoPage, 0, DWORD(name.size()), name.c_str(), false);
}

}  // namespace qke_com
