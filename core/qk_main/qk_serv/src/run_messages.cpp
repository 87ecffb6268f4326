// Runtime message texts of "qkrunmsg.ini".
#include "qk_serv/run_messages.h"

#include <string>

#include "rtbase/str.h"
#include "views/vcore.h"

namespace qk_main {
qk_serv::CRuntimeMessageScanner RunMsgScanner;
}

namespace qk_serv {

namespace {

// The key cut to its highest index, terminated.
std::string KeyText(DWORD high, const char* key) {
  const DWORD n = rtbase::StrLength(high, key);
  return std::string(key, n > kRunMsgKeyHigh + 1 ? kRunMsgKeyHigh + 1 : n);
}

}  // namespace

bool CRuntimeMessageScanner::Init() {
  Scanner.Done();
  for (const std::string& dir : {vcore::ExecPath(), vcore::RunPath()}) {
    const std::string path = dir + fileQKRunMsg;
    if (Scanner.Init(DWORD(path.size()), path.c_str())) return true;
  }
  Scanner.Done();
  return false;
}

const char* CRuntimeMessageScanner::GetKeyPMsg(DWORD keyHigh, const char* key, DWORD defaultHigh,
                                               const char* defaultText) {
  (void)defaultHigh;
  const std::string k = KeyText(keyHigh, key);
  if (!Scanner.GetKeyStr(DWORD(k.size()), k.c_str(), kRunMsgValueHigh, value_)) return defaultText;
  return value_;
}

DWORD CRuntimeMessageScanner::GetKeyHotPos(DWORD keyHigh, const char* key, DWORD defaultPos) {
  const std::string k = KeyText(keyHigh, key);
  DWORD pos = 0;
  return Scanner.GetKeyCard(DWORD(k.size()), k.c_str(), pos) ? pos : defaultPos;
}

}  // namespace qk_serv
