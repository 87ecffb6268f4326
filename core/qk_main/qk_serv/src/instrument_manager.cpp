// The instrument manager: the class map, probing and binding of instrument
// libraries, instances and palette pages of every class.
#include "qk_serv/instrument_manager.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "qk/cp1250.h"
#include "qk_bmp/icons.h"
#include "qk_comp/compiler.h"
#include "qk_db/scheduler.h"
#include "qk_drv/driver.h"
#include "qk_keyw/keywords.h"
#include "qk_main/core.h"
#include "qk_main/log.h"
#include "qk_pal/palette_node.h"
#include "qk_panel/panel.h"
#include "qk_panel/palette.h"
#include "qk_serv/busy.h"
#include "qk_serv/instrument_library.h"
#include "qk_serv/param_file.h"
#include "qk_sys/remote_calls.h"
#include "qk_sys/scheduler.h"
#include "qk_sys/system.h"
#include "qk_vinst/builtin.h"
#include "qk_vinst/instrument.h"
#include "rtbase/case.h"
#include "rtbase/file.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"
#include "views/vcore.h"
#include "views/vdlg.h"
#include "views/vstock.h"
#include "views/vview.h"
#include "w32/codepage.h"
#include "w32/errors.h"
#include "w32/file.h"
#include "w32/module.h"
#include "w32/thread.h"

namespace qk_main {

TSystemClassInfo SystemClassInfo[kSystemClassCount] = {
    {qk_serv::kNoClassHandle, "i SCHEDULER", nullptr, nullptr, nullptr, kClassFlagsScheduler},
    {qk_serv::kNoClassHandle, "i ARCHIVING SCHEDULER", nullptr, nullptr, nullptr, kClassFlagsScheduler},
    {qk_serv::kNoClassHandle, "i REMOTE CALL HANDLER", nullptr, nullptr, nullptr, kClassFlagsScheduler},
    {qk_serv::kNoClassHandle, "sequencer", &qk_bmp::sicSequencer, &qk_bmp::icSequencer,
     "Časovač zajišťující sekvenční aktivaci přístrojů"_cz, kClassFlagsTimer},
    {qk_serv::kNoClassHandle, "iterator", &qk_bmp::sicIterator, &qk_bmp::icIterator,
     "Časovač zajišťující cyklickou aktivaci přístrojů"_cz, kClassFlagsTimer},
    {qk_serv::kNoClassHandle, "selector", &qk_bmp::sicSelector, &qk_bmp::icSelector,
     "Časovač zajišťující podmíněnou aktivaci přístrojů"_cz, kClassFlagsTimer},
    {qk_serv::kNoClassHandle, "panel", &qk_bmp::sicPanel, &qk_bmp::icPanel,
     "Panel sdružující na své ploše ostatní přístroje a zobrazující podkladové obrázky"_cz, kClassFlagsPanel},
    {qk_serv::kNoClassHandle, "system", &qk_bmp::sicSystem, &qk_bmp::icSystem, nullptr, kClassFlagsSystem},
    {qk_serv::kNoClassHandle, "core", &qk_bmp::sicCore, &qk_bmp::icCore, nullptr, kClassFlagsSystem},
    {qk_serv::kNoClassHandle, "files", &qk_bmp::sicFileSystem, &qk_bmp::icFileSystem, nullptr, kClassFlagsSystem},
    {qk_serv::kNoClassHandle, "printer", &qk_bmp::sicPrinter, &qk_bmp::icPrinter, nullptr, kClassFlagsSystem},
    {qk_serv::kNoClassHandle, "date", &qk_bmp::sicDate, &qk_bmp::icDate, nullptr, kClassFlagsSystem},
};

qk_serv::CInstrumentManager* PInstrumentManager = nullptr;

}  // namespace qk_main

namespace qk_serv {

namespace {

// Error texts.
const char* const kErrLoadComponent = "Nelze zavést DLL knihovnu s komponenty"_cz;
const char* const kErrNoVersion = "Procedura Version nenalezena v DLL knihovně s virtuálními přístroji"_cz;
const char* const kErrWrongVersion = "Nesprávná verze DLL knihovny s virtuálními přístroji"_cz;
const char* const kErrDriverVersion = "Nesprávná verze DLL"_cz;
// The interface versions (high word of Version) a driver library may have.
constexpr DWORD kDriverVersionOld = 3;
constexpr DWORD kDriverVersionCurrent = 4;
const char* const kErrNoMap = "Nenalezen mapovací soubor virtuálních přístrojů"_cz;
const char* const kErrNoBegin = "Nenalezeno první klíčové slovo begin"_cz;
const char* const kErrDuplicate = "Zdvojen identifikátor třídy virtuálního přístroje"_cz;
const char* const kErrMap = "Chyba v mapovacím souboru virtuálních přístrojů"_cz;
const char* const kErrBadFormat = "Nesprávný formát DLL knihovny s virtuálními přístroji"_cz;
const char* const kErrNoDLLInfo = "Procedura GetDLLInfo nenalezena v DLL knihovně s virtuálními přístroji"_cz;
const char* const kErrNewIcon = "Je vyžadována nová ikona"_cz;
const char* const kErrInit = "Chyba inicializace systému (nahlédněte do systémového log souboru)"_cz;
const char* const kErrTitle = "Chyba";
const char* const kWarning = "Upozornění"_cz;
const char* const kLibraryWord = "knihovna";
const char* const kNoInstrument = "neobsahuje přístroj"_cz;
// Busy window texts of the scan.
const char* const kBusyScanTitle = "Kontrola virtuálních přístrojů..."_cz;
const char* const kBusyTesting = "Testován "_cz;
const char* const kBusyFound = "Nalezen ";
const char* const kBusyCannotLoad = "Nelze zavést DLL";
const char* const kBusyWrongVersion = "Nesprávná verze DLL"_cz;
// The class map's words.
constexpr char kMapEnd[] = "end";
constexpr char kMapEndOfFile[] = "end.";
// The map is written to a file of this suffix first.
constexpr char kMapTemporarySuffix[] = ".tmp";
constexpr char kMapHeader[] = "virtual instruments INI file";
constexpr char kMapBegin[] = "begin";
constexpr char kLineEnd[] = "\r\n";
constexpr char kLibraryPattern[] = "*.so";
// The framework's pointers and timer.
constexpr std::uint32_t kMouseNormal = 0;
constexpr std::uint32_t kMouseBusy = 10;
constexpr std::uint32_t kReleasePeriodMs = 1000;
constexpr DWORD kFindAllAttributes = 0x3FF7;
// The group every built-in class is described under.
constexpr char kSystemGroup[] = "System";

// The makers of the built-in classes, by entry of the built-in table.
// Entries 8 to 11 are
// procedure groups that the instance of "system" serves: never made.
template <class T>
qk_vinst::CInstrument* MakeBuiltin() {
  return new T;
}

TBuiltinCreator g_creators[qk_main::kSystemClassCount] = {
    MakeBuiltin<qk_sys::CScheduler>,          // "i SCHEDULER"
    MakeBuiltin<qk_db::CDBScheduler>,         // "i ARCHIVING SCHEDULER"
    MakeBuiltin<qk_sys::CRemoteCallHandler>,  // "i REMOTE CALL HANDLER"
    MakeBuiltin<qk_vinst::CSequencer>,        // "sequencer"
    MakeBuiltin<qk_vinst::CIterator>,         // "iterator"
    MakeBuiltin<qk_vinst::CSelector>,         // "selector"
    qk_panel::NewPanel,                       // "panel"
    MakeBuiltin<qk_sys::CSystem>,             // "system"
};

// A text of a buffer of the given highest index, cut where its terminator
// is missing.
std::string Bounded(DWORD high, const char* s) { return s ? std::string(s, rtbase::StrLength(high, s)) : ""; }

void Put(DWORD high, char* buffer, std::string_view text) {
  if (buffer) rtbase::StrAssign(high, buffer, DWORD(text.size()), text.data());
}

// A library name that names no other folder than the run directory.
bool IsPlainLibraryName(std::string_view name) {
  return name.find_first_of("/\\:") == std::string_view::npos && name.find("..") == std::string_view::npos;
}

// The system's text for an error number.
std::string SystemMessage(DWORD code) {
  char text[kErrorHigh + 1] = {};
  w32::FormatMessageA(w32::FORMAT_MESSAGE_FROM_SYSTEM, nullptr, code, 0, text, sizeof text, nullptr);
  std::string s = text;
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
  return s;
}

// A line of the system-message list, with the log window's time stamp.
constexpr DWORD kLogWithTimeStamp = 1;
void Log(const std::string& line) { qk_main::AddLogSystem(kLogWithTimeStamp, DWORD(line.size()), line.c_str()); }

std::string Quoted(const char* name) { return std::string(" '") + name + "'"; }

template <class T>
T Bind(w32::HMODULE module, const char* name) {
  return reinterpret_cast<T>(reinterpret_cast<void*>(w32::GetProcAddress(module, name)));
}

// A driver library through the driver binding's component check: its
// exports, a version of interface 3 or 4 with its description in the
// detail, then the driver's own check of the core's version.
bool CheckDriverLibrary(DWORD errorHigh, char* error, DWORD detailHigh, char* detail, DWORD& version,
                        const std::string& name, w32::HMODULE module, const DWORD (&coreVersion)[8]) {
  qk_drv::CDriverComponentDLLHelper helper;
  if (!helper.Init(errorHigh, error, module)) {
    Put(detailHigh, detail, name);
    return false;
  }
  helper.Version(version);
  const DWORD major = version >> 16;
  bool described = false;
  if (major == kDriverVersionOld || major == kDriverVersionCurrent) {
    described = helper.GetDriverDescription(detailHigh, detail);
  } else {
    Put(detailHigh, detail, name);
  }
  if (!described) {
    Put(errorHigh, error, kErrDriverVersion);
    return false;
  }
  return helper.AbleToRunInThisQK(errorHigh, error, coreVersion[0], coreVersion[1], coreVersion[2]);
}

}  // namespace

// --- Component libraries ------------------------------------------------------------------

w32::HMODULE LoadComponentLibrary(DWORD errorHigh, char* error, DWORD detailHigh, char* detail, DWORD nameHigh,
                                  const char* name) {
  const std::string n = Bounded(nameHigh, name);
  if (n.empty()) return nullptr;
  w32::HMODULE module = nullptr;
  if (n.find_first_of("/\\:") != std::string::npos) {
    module = w32::LoadLibraryExA(n.c_str(), nullptr, w32::LOAD_WITH_ALTERED_SEARCH_PATH);
  } else if (n.find("..") == std::string::npos) {
    const std::string path = vcore::RunPath() + n;
    module = w32::LoadLibraryExA(path.c_str(), nullptr, w32::LOAD_WITH_ALTERED_SEARCH_PATH);
  }
  if (!module) {
    Put(errorHigh, error, kErrLoadComponent);
    Put(detailHigh, detail, n);
  }
  return module;
}

bool CheckComponentLibrary(DWORD errorHigh, char* error, DWORD detailHigh, char* detail, DWORD& version,
                           DWORD nameHigh, const char* name, w32::HMODULE module, DWORD kind) {
  const std::string n = Bounded(nameHigh, name);
  auto fail = [&](const char* text) {
    if (text) Put(errorHigh, error, text);
    Put(detailHigh, detail, n);
    return false;
  };
  DWORD v[8] = {};
  qk_main::GetVersion(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
  if (kind == kComponentDrivers) return CheckDriverLibrary(errorHigh, error, detailHigh, detail, version, n, module, v);
  if (kind != kComponentInstruments) return true;
  auto versionOf = Bind<TLibVersion>(module, kExportVersion);
  if (!versionOf) return fail(kErrNoVersion);
  version = versionOf();
  if (version != kInstrumentLibraryVersion) return fail(kErrWrongVersion);
  auto check = Bind<TLibCheck>(module, kExportCheck);
  if (!check) return true;
  char message[kLibErrorHigh + 1] = {};
  if (check(kLibErrorHigh, message, v[0], v[1], v[2], v[3], v[4])) return true;
  message[kLibErrorHigh] = 0;
  return fail(message);
}

// --- Tree elements ------------------------------------------------------------------------

void CInstrumentClassElem::Done() {
  vgr::DoneIcon(SmallIcon);
  vgr::DoneIcon(Icon);
  qk_data::CHandleAndIdTreeElem::Done();
}

// --- The manager --------------------------------------------------------------------------

CInstrumentManager::~CInstrumentManager() {
  if (TimerRunning) view::ForgetTimer(this);
  DisposeData();
  if (qk_vinst::GetInstrumentManager() == this) qk_vinst::SetInstrumentManager(nullptr);
}

TBuiltinCreator CInstrumentManager::SetBuiltinCreator(DWORD entry, TBuiltinCreator creator) {
  if (entry >= qk_main::kSystemClassCount) return nullptr;
  TBuiltinCreator previous = g_creators[entry];
  g_creators[entry] = creator;
  return previous;
}

bool CInstrumentManager::Init(DWORD errorHigh, char* error, DWORD detailHigh, char* detail, DWORD nameHigh,
                              const char* name) {
  vgr::SetStockMouse(kMouseBusy);
  DisposeData();
  for (DWORD i = 0; i < qk_main::kSystemClassCount; ++i) {
    auto* e = utilkit::StorageNew<CInstrumentClassElem>();
    e->SetId(kClassNameHigh, qk_main::SystemClassInfo[i].Name);
    e->ClassFlags = cfBuiltinTreeEntry;
    qk_main::SystemClassInfo[i].ClassHandle = Classes.AddElement(e);
  }
  auto done = [&](bool result) {
    vgr::SetStockMouse(kMouseNormal);
    return result;
  };
  CParamFile map;
  if (!map.OpenParamFile(nullptr, nameHigh, name)) {
    Put(errorHigh, error, kErrNoMap);
    return done(false);
  }
  auto failMap = [&](const char* text, const char* item) {
    Put(errorHigh, error, text);
    Put(detailHigh, detail, item);
    map.Close();
    Classes.DisposeTree();
    Libraries.clear();
    return done(false);
  };
  if (!map.SetAfterFirstBegin()) return failMap(kErrNoBegin, "");
  map.ReadNextItem(false);
  while (std::strcmp(map.Item, kMapEndOfFile) != 0 && !map.AtEnd()) {
    char library[kClassNameHigh + 1];
    std::memcpy(library, map.Item, sizeof library);
    for (;;) {
      map.ReadNextItem(false);
      if (std::strcmp(map.Item, kMapEnd) == 0) break;
      if (Classes.IdExists(kClassNameHigh, map.Item)) return failMap(kErrDuplicate, map.Item);
      if (std::strcmp(map.Item, kMapEndOfFile) == 0 || map.AtEnd()) return failMap(kErrMap, map.Item);
      auto lib = std::find_if(Libraries.begin(), Libraries.end(),
                              [&](const TInstrumentLibrary& l) { return std::strcmp(l.Name, library) == 0; });
      if (lib == Libraries.end()) {
        Libraries.emplace_back();
        std::memcpy(Libraries.back().Name, library, sizeof library);
        lib = std::prev(Libraries.end());
      }
      auto* e = utilkit::StorageNew<CInstrumentClassElem>();
      e->SetId(kClassNameHigh, map.Item);
      e->Library = &*lib;
      Classes.AddElement(e);
    }
    map.ReadNextItem(false);
    UpdateBusyInfo();
  }
  map.Close();
  if (!ProbeLibraries(errorHigh, error, detailHigh, detail))
    vdlg::DoParagraphMessageBox(view::PBackground, kErrTitle, error, vstock::iconEMark);
  return done(true);
}

std::vector<DWORD> CInstrumentManager::PluginHandles() {
  std::vector<DWORD> handles;
  for (DWORD h = 0; h < Classes.NextHandle; ++h) {
    CInstrumentClassElem* e = nullptr;
    if (SearchClass(h, e)) handles.push_back(h);
  }
  return handles;
}

bool CInstrumentManager::ProbeLibraries(DWORD errorHigh, char* error, DWORD detailHigh, char* detail) {
  bool failed = false;
  for (auto lib = Libraries.begin(); lib != Libraries.end();) {
    char reason[kErrorHigh + 1] = {};
    if (ProbeLibrary(*lib, reason, detailHigh, detail)) {
      ++lib;
      continue;
    }
    failed = true;
    if (reason[0]) Log(std::string(reason) + " - " + kLibraryWord + Quoted(lib->Name));
    for (DWORD h : PluginHandles()) {
      CInstrumentClassElem* e = nullptr;
      if (SearchClass(h, e) && e->Library == &*lib) Classes.DeleteHandle(h);
    }
    vgr::DoneIcon(lib->SmallIcon);
    vgr::DoneIcon(lib->Icon);
    lib = Libraries.erase(lib);
  }
  if (failed) Put(errorHigh, error, kErrInit);
  return !failed;
}

bool CInstrumentManager::ProbeLibrary(TInstrumentLibrary& lib, char* reason, DWORD detailHigh, char* detail) {
  char error[kErrorHigh + 1] = {};
  bool ok = true;
  auto fail = [&](const char* text) {
    Put(kErrorHigh, reason, text);
    ok = false;
  };
  w32::HMODULE module = nullptr;
  if (IsPlainLibraryName(lib.Name))
    module = LoadComponentLibrary(kErrorHigh, error, detailHigh, detail, kClassNameHigh, lib.Name);
  if (!module) {
    fail(kErrBadFormat);
  } else {
    ++lib.RefCount;
    if (!CheckComponentLibrary(kErrorHigh, error, detailHigh, detail, lib.Version, kClassNameHigh, lib.Name, module,
                               kComponentInstruments)) {
      fail(kErrBadFormat);
    } else if (auto info = Bind<TLibGetDLLInfo>(module, kExportGetDLLInfo); !info) {
      fail(kErrNoDLLInfo);
    } else {
      vgr::TIcon small = nullptr, icon = nullptr;
      BYTE reserved = 0;
      info(kClassNameHigh, lib.Description, &small, &icon, &reserved);
      lib.Description[kClassNameHigh] = 0;
      if (vgr::GetIconType(small) != vgr::itResource || vgr::GetIconType(icon) != vgr::itResource) {
        fail(kErrNewIcon);
        Put(detailHigh, detail, lib.Name);
      } else {
        vgr::DoneIcon(lib.SmallIcon);
        vgr::DoneIcon(lib.Icon);
        lib.SmallIcon = vgr::InitIcon(small);
        lib.Icon = vgr::InitIcon(icon);
        auto classInfo = Bind<TLibGetInstrumentInfo>(module, kExportGetInstrumentInfo);
        if (!classInfo) {
          fail(kErrBadFormat);
        } else {
          for (DWORD h : PluginHandles()) {
            CInstrumentClassElem* e = nullptr;
            if (!SearchClass(h, e) || e->Library != &lib) continue;
            char name[kClassNameHigh + 1] = {};
            e->GetId(kClassNameHigh, name);
            vgr::TIcon cs = nullptr, ci = nullptr;
            if (classInfo(kClassNameHigh, name, &cs, &ci, &e->ClassFlags, kDescriptionHigh, e->Description)) {
              e->Description[kDescriptionHigh] = 0;
              vgr::DoneIcon(e->SmallIcon);
              vgr::DoneIcon(e->Icon);
              e->SmallIcon = vgr::InitIcon(cs);
              e->Icon = vgr::InitIcon(ci);
            } else {
              Log(std::string(kWarning) + ": " + kLibraryWord + Quoted(lib.Name) + " " + kNoInstrument +
                  Quoted(name));
              ok = false;  // the warning is the library's only log line
            }
          }
        }
      }
    }
  }
  UpdateBusyInfo();
  if (module) {
    --lib.RefCount;
    w32::FreeLibrary(module);
  }
  return ok;
}

bool CInstrumentManager::ScanInstrumentsWriteIni(DWORD errorHigh, char* error, std::string* ownMap) {
  vgr::SetStockMouse(kMouseBusy);
  MakeBusyInfo(kBusyScanTitle, "");
  SetText2BusyInfo("");
  std::string text = std::string(kMapHeader) + kLineEnd + kLineEnd + kMapBegin + kLineEnd;
  const std::string dir = vcore::RunPath();
  const std::string pattern = dir + kLibraryPattern;
  std::vector<std::string> files;
  rtbase::TFindRec rec{};
  if (rtbase::FindFirst(DWORD(pattern.size()), pattern.c_str(), kFindAllAttributes, rec)) {
    do {
      if (!(rec.data.dwFileAttributes & rtbase::FILE_ATTR_DIRECTORY)) files.emplace_back(rec.data.cFileName);
    } while (rtbase::FindNext(rec));
  }
  std::sort(files.begin(), files.end());
  for (const std::string& file : files) {
    UpdateNewTextBusyInfo((kBusyTesting + file).c_str());
    const std::string path = dir + file;
    // Loading runs the library's code: regular files only.
    const DWORD attributes = rtbase::FileGetAttr(DWORD(path.size()), path.c_str());
    if (attributes == 0xFFFFFFFF || (attributes & rtbase::FILE_ATTR_DIRECTORY)) continue;
    char message[kErrorHigh + 1] = {}, detail[kErrorHigh + 1] = {};
    w32::HMODULE module = LoadComponentLibrary(kErrorHigh, message, kErrorHigh, detail, DWORD(path.size()),
                                               path.c_str());
    if (!module) {
      SetText2BusyInfo(kBusyCannotLoad);
      continue;
    }
    DWORD version = 0;
    std::string library = file.substr(0, kClassNameHigh + 1);
    if (const auto dot = library.rfind('.'); dot != std::string::npos) library.resize(dot);
    std::transform(library.begin(), library.end(), library.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; });
    auto make = Bind<TLibMakeInstrument>(module, kExportMakeInstrument);
    auto nameOf = Bind<TLibGetInstrumentName>(module, kExportGetInstrumentName);
    if (!CheckComponentLibrary(kErrorHigh, message, kErrorHigh, detail, version, DWORD(library.size()),
                               library.c_str(), module, kComponentInstruments) ||
        !make || !nameOf) {
      SetText2BusyInfo(kBusyWrongVersion);
    } else {
      char name[kClassNameHigh + 1] = {};
      DWORD count = 0;
      while (nameOf(count, kClassNameHigh, name)) {
        name[kClassNameHigh] = 0;
        if (count == 0) text += "  " + library + kLineEnd;
        SetText2BusyInfo((std::string(kBusyFound) + name).c_str());
        text += std::string("    ") + name + kLineEnd;
        std::memset(name, 0, sizeof name);
        ++count;
      }
      if (count > 0) text += std::string("  ") + kMapEnd + kLineEnd;
    }
    w32::FreeLibrary(module);
  }
  text += std::string(kMapEndOfFile) + kLineEnd + kLineEnd;
  DoneBusyInfo();
  Put(errorHigh, error, "");
  // The map is written beside its place and renamed into it, so a host
  // that reads it meanwhile sees the old map or the new one, never a part.
  auto write = [&](const std::string& target) {
    const std::string temporary = target + "." + std::to_string(w32::GetCurrentProcessId()) + kMapTemporarySuffix;
    bool saved = false;
    rtbase::HFILE out = rtbase::FileCreate(DWORD(temporary.size()), temporary.c_str(), 0);
    if (out != rtbase::INVALID_FILE) {
      saved = rtbase::FileWrite(out, 0, text.data(), DWORD(text.size())) != 0;
      saved = (rtbase::FileClose(out) != 0) && saved;
      saved = saved && w32::MoveFileExA(temporary.c_str(), target.c_str(), w32::MOVEFILE_REPLACE_EXISTING) != 0;
    }
    if (!saved) {
      Put(errorHigh, error, SystemMessage(w32::GetLastError()));
      rtbase::FileDelete(DWORD(temporary.size()), temporary.c_str());
    }
    return saved;
  };
  bool saved = write(dir + fileInstrIni);
  if (saved) {
    if (ownMap) ownMap->clear();
  } else if (ownMap && !ownMap->empty()) {
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(*ownMap).parent_path(), ignored);
    saved = write(*ownMap);
    if (saved) Put(errorHigh, error, "");
  }
  vgr::SetStockMouse(kMouseNormal);
  return saved;
}

// --- Queries ------------------------------------------------------------------------------

DWORD CInstrumentManager::GetClassHandle(DWORD nameHigh, const char* name) {
  return Classes.GetHandle(nameHigh < kClassNameHigh ? nameHigh : kClassNameHigh, name);
}

DWORD CInstrumentManager::GetClassHandleInternal(DWORD nameHigh, const char* name) {
  qk_data::CHandleAndIdTreeElem* e = nullptr;
  return Classes.SearchId(nameHigh < kClassNameHigh ? nameHigh : kClassNameHigh, name, e) ? e->Handle
                                                                                         : kNoClassHandle;
}

bool CInstrumentManager::SearchClass(DWORD handle, CInstrumentClassElem*& element) {
  qk_data::CHandleAndIdTreeElem* e = nullptr;
  element = nullptr;
  if (!Classes.SearchHandle(handle, e)) return false;
  auto* c = static_cast<CInstrumentClassElem*>(e);
  if (!c->Library) return false;
  element = c;
  return true;
}

void CInstrumentManager::GetClassInfoA(DWORD nameHigh, char* name, vgr::TIcon& smallIcon, vgr::TIcon& icon,
                                       DWORD& classFlags, DWORD descriptionHigh, char* description, DWORD handle) {
  CInstrumentClassElem* e = nullptr;
  if (SearchClass(handle, e)) {
    e->GetId(nameHigh, name);
    smallIcon = e->SmallIcon;
    icon = e->Icon;
    classFlags = e->ClassFlags;
    Put(descriptionHigh, description, Bounded(kDescriptionHigh, e->Description));
    return;
  }
  for (const qk_main::TSystemClassInfo& info : qk_main::SystemClassInfo) {
    if (info.ClassHandle != handle || handle == kNoClassHandle) continue;
    Put(nameHigh, name, info.Name);
    smallIcon = info.SmallIcon();
    icon = info.Icon();
    classFlags = info.ClassFlags;
    Put(descriptionHigh, description, info.Description ? info.Description : "");
    return;
  }
  Put(nameHigh, name, "");
  smallIcon = icon = nullptr;
  classFlags = 0;
  Put(descriptionHigh, description, "");
}

void CInstrumentManager::DescribeClasses(DWORD request, IClassEnumerator& enumerator) {
  if (request & (drBuiltin | drSystem)) {
    const qk_main::TSystemClassInfo& group = qk_main::SystemClassInfo[qk_main::scSystem];
    for (const qk_main::TSystemClassInfo& info : qk_main::SystemClassInfo) {
      const bool system = (request & drSystem) && (info.ClassFlags & cfNotPlugin) && (info.ClassFlags & cfSystemGroup);
      const bool builtin = (request & drBuiltin) && !(info.ClassFlags & cfNotPlugin);
      if (!system && !builtin) continue;
      const char* d = info.Description ? info.Description : "";
      enumerator.Class(info.ClassHandle, kClassNameHigh, info.Name, info.SmallIcon(), info.Icon(), info.ClassFlags,
                       kDescriptionHigh, d, DWORD(sizeof kSystemGroup - 1), kSystemGroup, group.SmallIcon(),
                       group.Icon());
    }
  }
  if (request & drPlugins) {
    for (DWORD h : PluginHandles()) {
      CInstrumentClassElem* e = nullptr;
      if (!SearchClass(h, e)) continue;
      char name[kClassNameHigh + 1] = {};
      e->GetId(kClassNameHigh, name);
      enumerator.Class(h, kClassNameHigh, name, e->SmallIcon, e->Icon, e->ClassFlags, kDescriptionHigh,
                       e->Description, kClassNameHigh, e->Library->Description, e->Library->SmallIcon,
                       e->Library->Icon);
    }
  }
}

// --- Instances ----------------------------------------------------------------------------

bool CInstrumentManager::AcquireLibrary(TInstrumentLibrary& lib) {
  char error[kErrorHigh + 1] = {}, detail[kErrorHigh + 1] = {};
  if (!IsPlainLibraryName(lib.Name)) return false;
  w32::HMODULE module = LoadComponentLibrary(kErrorHigh, error, kErrorHigh, detail, kClassNameHigh, lib.Name);
  if (!module) return false;
  lib.Module = module;
  ++lib.RefCount;
  if (lib.RefCount == 1 && !CheckComponentLibrary(kErrorHigh, error, kErrorHigh, detail, lib.Version,
                                                  kClassNameHigh, lib.Name, module, kComponentInstruments)) {
    ReleaseLibrary(lib);
    return false;
  }
  return true;
}

void CInstrumentManager::ReleaseLibrary(TInstrumentLibrary& lib) {
  if (lib.RefCount > 0) --lib.RefCount;
  if (lib.Module) w32::FreeLibrary(lib.Module);
}

qk_vinst::CInstrument* CInstrumentManager::MakeInstrument(DWORD handle, qk_comp::CCompiler* compiler,
                                                          DWORD& classFlags) {
  if (compiler == nullptr) compiler = qk_main::PDummyCompiler;
  qk_vinst::CInstrument* instrument = nullptr;
  CInstrumentClassElem* e = nullptr;
  if (!SearchClass(handle, e)) {
    classFlags = kBuiltinMadeFlags;
    if (handle == kNoClassHandle) return nullptr;
    for (DWORD i = 0; i < qk_main::kSystemClassCount; ++i) {
      if (qk_main::SystemClassInfo[i].ClassHandle != handle) continue;
      if (g_creators[i]) instrument = g_creators[i]();
      if (instrument && i == qk_main::scPanel) classFlags = kPanelMadeFlags;
      break;
    }
  } else {
    TInstrumentLibrary& lib = *e->Library;
    if (!AcquireLibrary(lib)) return nullptr;
    auto make = Bind<TLibMakeInstrument>(lib.Module, kExportMakeInstrument);
    char name[kClassNameHigh + 1] = {};
    e->GetId(kClassNameHigh, name);
    if (make) instrument = make(kLibMakeNameHigh, name);
    if (!instrument) {
      ReleaseLibrary(lib);
      return nullptr;
    }
    classFlags = e->ClassFlags;
  }
  if (!instrument) return nullptr;
  instrument->PCompiler = compiler;
  if (compiler) {
    instrument->PRed = &compiler->Redirection;
    if (compiler->Flags & kModeRunTimeBit) instrument->StateFlags |= kStateRunTime;
    if (compiler->Flags & kModeSmallDeviceBit) instrument->StateFlags |= kStateSmallDevice;
  }
  instrument->ClassHandle = INT(handle);
  instrument->InitInstrument();
  return instrument;
}

void CInstrumentManager::DoneInstrument(DWORD handle) {
  CInstrumentClassElem* e = nullptr;
  if (SearchClass(handle, e)) {
    ++e->Library->PendingReleases;
    if (!TimerRunning) TimerRunning = view::RegisterTimer(this, kReleasePeriodMs);
  }
  UpdateBusyInfo();
}

void CInstrumentManager::ReceiveEvent(vcore::TEvent* event) {
  if (!event || event->Kind != vcore::evTimer) return;
  for (TInstrumentLibrary& lib : Libraries) {
    if (!lib.Module) continue;
    for (; lib.PendingReleases > 0; --lib.PendingReleases) {
      w32::FreeLibrary(lib.Module);
      if (lib.RefCount > 0) --lib.RefCount;
    }
  }
  view::ForgetTimer(this);
  TimerRunning = false;
}

qk_pal::CAbstractPaletteNode* CInstrumentManager::MakeInstrumentPalette(DWORD handle, const vcore::TRect& rect) {
  if (handle == qk_main::SystemClassInfo[qk_main::scPanel].ClassHandle && handle != kNoClassHandle)
    return qk_panel::MakePanelPalette(rect.x, rect.y, rect.w, rect.h);
  CInstrumentClassElem* e = nullptr;
  if (!SearchClass(handle, e)) return nullptr;
  TInstrumentLibrary& lib = *e->Library;
  if (!AcquireLibrary(lib)) return nullptr;
  auto make = Bind<TLibMakeInstrumentPalette>(lib.Module, kExportMakeInstrumentPalette);
  char name[kClassNameHigh + 1] = {};
  e->GetId(kClassNameHigh, name);
  qk_pal::CAbstractPaletteNode* node = make ? make(kLibMakeNameHigh, name, rect.x, rect.y, rect.w, rect.h) : nullptr;
  if (!node) ReleaseLibrary(lib);
  return node;
}

void CInstrumentManager::DoneInstrumentPalette(DWORD handle, qk_pal::CAbstractPaletteNode* node) {
  CInstrumentClassElem* e = nullptr;
  if (!node) return;
  node->DonePalette();
  if (SearchClass(handle, e)) ReleaseLibrary(*e->Library);
}

void CInstrumentManager::UnloadDLLs() {
  for (TInstrumentLibrary& lib : Libraries) {
    if (lib.Module)
      for (; lib.RefCount > 0; --lib.RefCount) w32::FreeLibrary(lib.Module);
    lib.PendingReleases = 0;
  }
}

void CInstrumentManager::DisposeDLLList() {
  for (TInstrumentLibrary& lib : Libraries) {
    vgr::DoneIcon(lib.SmallIcon);
    vgr::DoneIcon(lib.Icon);
  }
  Libraries.clear();
}

void CInstrumentManager::DisposeData() {
  UnloadDLLs();
  DisposeDLLList();
  Classes.DisposeTree();
}

// --- The compiler's view -----------------------------------------------------------------

INT CInstrumentManager::FindClass(DWORD high, const char* name) {
  const DWORD h = GetClassHandle(high, name);
  return h == kNoClassHandle ? qk_vinst::kNoClass : INT(h);
}

qk_vinst::CInstrument* CInstrumentManager::MakeInstrument(INT handle, qk_comp::CCompiler* compiler,
                                                          DWORD& classFlags) {
  return MakeInstrument(DWORD(handle), compiler, classFlags);
}

void CInstrumentManager::DoneInstrument(INT handle) { DoneInstrument(DWORD(handle)); }

bool CInstrumentManager::GetClassName(INT handle, DWORD high, char* name) {
  char text[kClassNameHigh + 1] = {};
  vgr::TIcon smallIcon = nullptr, icon = nullptr;
  DWORD flags = 0;
  if (handle != qk_vinst::kNoClass)
    GetClassInfoA(kClassNameHigh, text, smallIcon, icon, flags, 0, nullptr, DWORD(handle));
  Put(high, name, text);
  return text[0] != 0;
}

INT CInstrumentManager::SelectorClassHandle() {
  const DWORD h = qk_main::SystemClassInfo[qk_main::scSelector].ClassHandle;
  return h == kNoClassHandle ? qk_vinst::kNoClass : INT(h);
}

}  // namespace qk_serv
