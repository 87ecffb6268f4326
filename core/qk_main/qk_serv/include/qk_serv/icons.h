// The icon cache of a module: icons loaded from icon files by name through
// the module's file-name redirection, each file once, handed out to every
// instrument that names it and kept until the compiled data is disposed.
// The compiler holds the module's cache (qk_comp::CCompiler::PIconManager).
// Names are compared exactly (byte for byte): names that differ in letter
// case are two entries.
//
// Ownership: the cache owns every icon it hands out; DisposeIcons frees
// them all (callers keep no icon beyond it). Threads: the GUI thread.
// Errors: a file that does not exist gives "Soubor nenalezen: <path>", one
// that is no icon "Nesprávný formát souboru ikony: <path>", in the caller's
// buffer, with null (false).
#pragma once

#include <map>
#include <string>

#include "qk/types.h"
#include "views/vgr.h"

namespace qk_comp {
class CQKRed;
}

namespace qk_serv {

// The highest index of a cached name and of a resolved path.
inline constexpr qk::DWORD kIconNameHigh = 63;
inline constexpr qk::DWORD kIconPathHigh = 259;

class CIconManager {
 public:
  CIconManager() = default;
  CIconManager(const CIconManager&) = delete;
  CIconManager& operator=(const CIconManager&) = delete;
  virtual ~CIconManager() { DisposeIcons(); }

  // The cached icon of the file, else the file loaded and cached; null with
  // the message in err when it cannot be loaded.
  virtual vgr::TIcon GetIconAddress(qk::DWORD high, char* err, qk_comp::CQKRed* redirection, qk::DWORD nameHigh,
                                    const char* name);
  // The file's first icon and its second one (the disabled look); false
  // with the message when there is no first icon. A file with one icon
  // gives it and null.
  virtual bool GetIconAddress2(qk::DWORD high, char* err, qk_comp::CQKRed* redirection, qk::DWORD nameHigh,
                               const char* name, vgr::TIcon& icon, vgr::TIcon& disabled);
  // Frees every cached icon.
  virtual void DisposeIcons();

  qk::DWORD Count() const { return qk::DWORD(icons_.size()); }

 private:
  struct TIconElem {
    vgr::TIcon Icon = nullptr;
    vgr::TIcon Second = nullptr;
  };
  std::map<std::string, TIconElem> icons_;  // by the name as written
};

}  // namespace qk_serv
