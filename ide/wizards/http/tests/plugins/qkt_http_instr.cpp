// The instrument library of the HTTP wizard's tests (qkt_http_instr.so):
// - "httpd", standing for the system's HTTP server instrument in the
//   wizard's port check and in its creation check: it reads its port
//   ("ip_port = n;") and describes it back as a number, as the server's
//   own description does; without "ip_port" it describes none;
// - "alarm_viewer", standing for the alarm table (timed or not, as its
//   section says).
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_err/messages.h"
#include "qk_err/record.h"
#include "qk_vinst/description.h"
#include "qk_expr/reference.h"
#include "qk_vinst/instrument.h"
#include "rtbase/str.h"
#include "views/vgr.h"
#include "w32/resource.h"

using qk::BOOL;
using qk::BYTE;
using qk::DWORD;
using qk::INT;

namespace {

// The two class names are spelled here once; listing, lookup and creation all compare against or
// copy these constants.
constexpr char kClassName[] = "httpd";
constexpr char kAlarmViewerClass[] = "alarm_viewer";
// GetInstrumentName and Known walk this table, but MakeInstrument tests each name by itself. A
// class added here also needs its branch there, or it would be listed and then created as null.
constexpr const char* kClassNames[] = {kClassName, kAlarmViewerClass};
constexpr DWORD kInstrumentInterface = 5;
constexpr DWORD kLibraryVersion = 0x00040000u;
constexpr DWORD kMainPart = qk_vinst::kFirstClassPart;
// Highest index of a keyword buffer, not its size: the buffers are declared one larger, 64 chars
// for indexes 0 to 63.
constexpr DWORD kKeywordHigh = 63;
constexpr std::uint32_t kSmallIconId = 1;
constexpr std::uint32_t kIconId = 2;
// Shared by ReadSelf and DescribeProperties, so the keyword read and the keyword described cannot
// drift apart.
constexpr char kPortKeyword[] = "ip_port";
const char* const kLibraryDescription = "Zkušební knihovna průvodce HTTPD"_cz;
const char* const kClassDescription = "Zkušební server HTTP"_cz;

// The address of a constant of this library identifies the module, so the icons are looked up in
// this library's resources and not in those of the program that loaded it.
void* OwnModule() { return w32::ModuleOfAddress(&kIconId); }

// Index of the last character: "ip_port" has 7 characters and gives 6. Null and empty text give 0,
// the same as a text of one character.
DWORD High(const char* text) { return text && *text ? DWORD(std::strlen(text) - 1) : 0; }

class CTestHttpd : public qk_vinst::CInstrument {
 public:
  INT Port = 0;
  // Stays false while no ip_port entry has been met; DescribeProperties passes it along with Port,
  // so a port of 0 can be told from an absent one.
  bool PortDefined = false;

  bool ReadSelf(DWORD high, char* err) override {
    // The base class reads first; its failure ends the reading before any entry is taken.
    if (!CInstrument::ReadSelf(high, err)) return false;
    for (;;) {
      vtape::TToken t;
      // The loop has no other successful exit: when no further token comes, ProtectedEndReached
      // decides whether the section ended well.
      if (!ReadToken(high, err, t, true)) return PCompiler->ProtectedEndReached;
      char word[kKeywordHigh + 1] = "";
      if (!ReadIdentifier(high, err, kKeywordHigh, word)) {
        // An entry that does not begin with an identifier is skipped up to its semicolon and
        // reading goes on with the next one.
        if (!RecoverToSemicolon(high, err)) return false;
        continue;
      }
      DWORD id = 0, ref = 0;
      bool ok = true;
      if (std::string_view(word) == kPortKeyword) {
        // The steps stop at the first that fails, and only then is the rest of the entry skipped.
        // A successful recovery leaves ok true, so the entries after it are still read.
        ok = (ReadEqu(high, err) && ReadInteger(high, err, false, Port, ref) && ReadSemicolon(high, err)) ||
             RecoverToSemicolon(high, err);
        PortDefined = true;
      } else if (IsSystemKeyword(kKeywordHigh, word, id)) {
        ok = ReadSystemKeyword(high, err, id);
      } else {
        // The message is stored before the skip; an unknown keyword alone does not make ReadSelf
        // return false, only a failed recovery does.
        rtbase::StrAssign(high, err, qk_err::High(qk_err_::_Unknown_keyword), qk_err_::_Unknown_keyword);
        ok = RecoverToSemicolon(high, err);
      }
      if (!ok) return false;
    }
  }

  void DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* e) override {
    if (e == nullptr || part != kMainPart) return;
    DescribeKeywordEquInteger(e, High(kPortKeyword), kPortKeyword, High("Port"), "Port", PortDefined, Port,
                              qk_vinst::kLiteralConst);
  }
};

// Reads its section with the system keywords; each own keyword by its
// reader.
class CTestInstrument : public qk_vinst::CInstrument {
 protected:
  // Reads the entry of an own keyword; false: not its keyword.
  virtual bool ReadOwn(const std::string_view& word, DWORD high, char* err, bool& ok) = 0;

 public:
  bool ReadSelf(DWORD high, char* err) override {
    if (!CInstrument::ReadSelf(high, err)) return false;
    for (;;) {
      vtape::TToken t;
      if (!ReadToken(high, err, t, true)) return PCompiler->ProtectedEndReached;
      char word[kKeywordHigh + 1] = "";
      if (!ReadIdentifier(high, err, kKeywordHigh, word)) {
        if (!RecoverToSemicolon(high, err)) return false;
        continue;
      }
      DWORD id = 0;
      bool ok = true;
      // The result says whether the word was an own keyword, while ok carries the outcome of
      // reading its entry. The empty branch is deliberate: the entry is already consumed, and ok
      // is tested below.
      if (ReadOwn(std::string_view(word), high, err, ok)) {
      } else if (IsSystemKeyword(kKeywordHigh, word, id)) {
        ok = ReadSystemKeyword(high, err, id);
      } else {
        rtbase::StrAssign(high, err, qk_err::High(qk_err_::_Unknown_keyword), qk_err_::_Unknown_keyword);
        ok = RecoverToSemicolon(high, err);
      }
      if (!ok) return false;
    }
  }
};

class CTestAlarmViewer : public CTestInstrument {
 protected:
  // Claims no word and leaves ok alone, so each entry is either a system keyword or reported as
  // unknown.
  bool ReadOwn(const std::string_view&, DWORD, char*, bool&) override { return false; }
};

bool Known(DWORD high, const char* name) {
  // The length is taken within high, so the comparison uses no more of the name than the caller's
  // bound; it is exact, including case.
  const std::string_view n(name, rtbase::StrLength(high, name));
  for (const char* c : kClassNames)
    if (n == c) return true;
  return false;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) DWORD Version() { return kLibraryVersion; }

__attribute__((visibility("default"))) BOOL Check(DWORD errorHigh, char* error, DWORD, DWORD, DWORD,
                                                  DWORD interfaceVersion, DWORD) {
  // Only an equal interface version is accepted; the error text is written on refusal alone.
  if (interfaceVersion == kInstrumentInterface) return 1;
  rtbase::StrAssign(errorHigh, error, DWORD(std::strlen(qk_err_::_Wrong_API_version)), qk_err_::_Wrong_API_version);
  return 0;
}

__attribute__((visibility("default"))) void GetDLLInfo(DWORD high, char* description, vgr::TIcon* smallIcon,
                                                       vgr::TIcon* icon, BYTE*) {
  rtbase::StrAssign(high, description, DWORD(std::strlen(kLibraryDescription)), kLibraryDescription);
  *smallIcon = vgr::ResIconNum(OwnModule(), kSmallIconId);
  *icon = vgr::ResIconNum(OwnModule(), kIconId);
}

__attribute__((visibility("default"))) BOOL GetInstrumentInfo(DWORD nameHigh, const char* name, vgr::TIcon* smallIcon,
                                                              vgr::TIcon* icon, DWORD* classFlags, DWORD high,
                                                              char* description) {
  // An unknown name returns before any output is written, so the caller's icons, flags and
  // description keep their values.
  if (!Known(nameHigh, name)) return 0;
  *smallIcon = vgr::ResIconNum(OwnModule(), kSmallIconId);
  *icon = vgr::ResIconNum(OwnModule(), kIconId);
  *classFlags = 0;
  rtbase::StrAssign(high, description, DWORD(std::strlen(kClassDescription)), kClassDescription);
  return 1;
}

__attribute__((visibility("default"))) BOOL GetInstrumentName(DWORD index, DWORD high, char* name) {
  // Indexes run from 0 without gaps: 0 gives "httpd", 1 gives "alarm_viewer", and 2 returns 0 with
  // name untouched.
  if (index >= std::size(kClassNames)) return 0;
  rtbase::StrAssign(high, name, DWORD(std::strlen(kClassNames[index])), kClassNames[index]);
  return 1;
}

// The new object is handed to the caller, as the library keeps no pointer to it; an unknown name
// gives null.
__attribute__((visibility("default"))) qk_vinst::CInstrument* MakeInstrument(DWORD high, const char* name) {
  const std::string_view n(name, rtbase::StrLength(high, name));
  if (n == kClassName) return new CTestHttpd;
  if (n == kAlarmViewerClass) return new CTestAlarmViewer;
  return nullptr;
}

}  // extern "C"
