// Runtime message texts: an installation may replace the texts of runtime
// windows (buttons, titles, prompts) by the texts of "qkrunmsg.ini" in the
// execution or run directory. A caller chooses its section on the scanner
// (Scanner.SetSection; a section the file lacks makes the file's first line
// current again) and asks for a text by key with its built-in default, and
// for the hot-key position of a text by the key followed by "P".
//
// Ownership: the core holds the one instance (qk_main::RunMsgScanner); a
// text answered stays valid until the next look-up or Init. Threads: the
// GUI thread. Errors: a missing file, key or number gives the default.
#pragma once

#include "qk/types.h"
#include "utilkit/textscan.h"

namespace qk_serv {

using qk::DWORD;

inline constexpr char fileQKRunMsg[] = "qkrunmsg.ini";
// Highest indexes of keys and values.
inline constexpr DWORD kRunMsgKeyHigh = 79;
inline constexpr DWORD kRunMsgValueHigh = 255;

class CRuntimeMessageScanner {
 public:
  vscan::CTextScanner Scanner;

  virtual ~CRuntimeMessageScanner() = default;

  // Loads the file (again); false when neither directory holds it.
  bool Init();
  // Releases the texts; every look-up then answers its default.
  void Done() { Scanner.Done(); }
  // The text of the key in the current section, else the default.
  virtual const char* GetKeyPMsg(DWORD keyHigh, const char* key, DWORD defaultHigh, const char* defaultText);
  // The decimal number stored under the key, else the default.
  virtual DWORD GetKeyHotPos(DWORD keyHigh, const char* key, DWORD defaultPos);

 private:
  char value_[kRunMsgValueHigh + 1] = {};
};

}  // namespace qk_serv

namespace qk_main {
extern qk_serv::CRuntimeMessageScanner RunMsgScanner;
}
