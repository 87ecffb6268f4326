// The icon cache of a module as the instruments use it: icons loaded from
// files by name through the module's file-name redirection, kept until the
// compiled data is disposed. The compiler holds the module's cache
// (qk_comp::CCompiler::PIconManager); the runtime services provide it.
//
// Ownership: the cache owns every icon it hands out; DisposeIcons frees
// them all. Threads: the GUI thread. Errors: a file that cannot be loaded
// gives null (false) with a Czech message in the caller's buffer.
#pragma once

#include "qk/types.h"
#include "views/vgr.h"

namespace qk_comp {
class CQKRed;
}

namespace qk_serv {

class CIconManager {
 public:
  virtual ~CIconManager() = default;
  // The cached icon of the file, else the file loaded and cached; null with
  // the message in err when it cannot be loaded.
  virtual vgr::TIcon GetIconAddress(qk::DWORD high, char* err, qk_comp::CQKRed* redirection, qk::DWORD nameHigh,
                                    const char* name) = 0;
  // The same with the icon's disabled look (null when the file has none);
  // false with the message when there is no icon at all.
  virtual bool GetIconAddress2(qk::DWORD high, char* err, qk_comp::CQKRed* redirection, qk::DWORD nameHigh,
                               const char* name, vgr::TIcon& icon, vgr::TIcon& disabled) = 0;
  virtual void DisposeIcons() = 0;
};

}  // namespace qk_serv
