// The instrument library of the generation wizard's Windows CE tests
// (qkt_small.so): two classes, "small_lamp" and "small_tag", that declare
// themselves fit for the small-device runtime, so that an application
// compiled for Windows CE may use them. Each is a plain coloured square
// whose section takes only the keywords every instrument knows (owner,
// position, ...).
#include <cstdint>
#include <cstring>
#include <string_view>

#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_err/messages.h"
#include "qk_vinst/instrument.h"
#include "qk_vinst/neighbours.h"
#include "rtbase/str.h"
#include "views/vgr.h"
#include "views/vtape.h"
#include "w32/resource.h"

using qk::BOOL;
using qk::BYTE;
using qk::DWORD;

namespace {

constexpr DWORD kInstrumentInterface = 5;
constexpr DWORD kLibraryVersion = 0x00040000u;
// The highest index of a keyword buffer, not its size: ReadSelf declares its word one byte longer,
// 64 in all, for the terminating zero.
constexpr DWORD kKeywordHigh = 63;
// The context the squares paint with (their own: they set a colour).
constexpr std::uint32_t kOwnContextKind = 15;
constexpr qk::INT kDefaultSize = 20;
// The icon resources of the library and its classes (20 and 40 pixels).
constexpr std::uint32_t kSmallIconId = 1;
constexpr std::uint32_t kIconId = 2;
const char* const kLibraryDescription = "Zkušební knihovna pro malá zařízení"_cz;

// One row of the class table. FindClass and GetInstrumentName work from the rows, so another plain
// coloured square needs only another row.
struct TClass {
  const char* Name;
  const char* Description;
  DWORD Face;
};
const TClass kClasses[] = {
    {"small_lamp", "Kontrolka pro malá zařízení"_cz, 0x0000C000},
    {"small_tag", "Štítek pro malá zařízení"_cz, 0x00C08000},
};

// Gives the row whose name equals the whole given name, case included, or null. The result points
// into the static table, so callers must not free it.
const TClass* FindClass(DWORD high, const char* name) {
  const std::string_view given(name, rtbase::StrLength(high, name));
  for (const TClass& c : kClasses)
    if (given == c.Name) return &c;
  return nullptr;
}

// The address of a constant inside this library identifies the library's own module, so the icons
// are taken from its resources and not from the host's.
void* OwnModule() { return w32::ModuleOfAddress(&kIconId); }

void Icons(vgr::TIcon* smallIcon, vgr::TIcon* icon) {
  *smallIcon = vgr::ResIconNum(OwnModule(), kSmallIconId);
  *icon = vgr::ResIconNum(OwnModule(), kIconId);
}

void Assign(DWORD high, char* out, const char* text) {
  rtbase::StrAssign(high, out, DWORD(std::strlen(text)), text);
}

class CSmallSquare : public qk_vinst::CInstrument {
 public:
  explicit CSmallSquare(DWORD face) : face_(face) {
    MakeOwnContext(kOwnContextKind);
    Rect.w = kDefaultSize;
    Rect.h = kDefaultSize;
  }

  // The base class reads first; then each round takes one statement of the section. An unknown
  // keyword is reported in err and skipped up to its semicolon, and reading goes on as long as
  // that recovery succeeds.
  bool ReadSelf(DWORD high, char* err) override {
    if (!CInstrument::ReadSelf(high, err)) return false;
    for (;;) {
      vtape::TToken t;
      // Running out of tokens counts as success only when the compiler has reached the protected
      // end; otherwise the read fails.
      if (!ReadToken(high, err, t, true)) return PCompiler->ProtectedEndReached;
      char word[kKeywordHigh + 1] = "";
      if (!ReadIdentifier(high, err, kKeywordHigh, word)) {
        if (!RecoverToSemicolon(high, err)) return false;
        continue;
      }
      DWORD id = 0;
      bool ok = true;
      if (IsSystemKeyword(kKeywordHigh, word, id)) {
        ok = ReadSystemKeyword(high, err, id);
      } else {
        Assign(high, err, qk_err_::_Unknown_keyword);
        ok = RecoverToSemicolon(high, err);
      }
      if (!ok) return false;
    }
  }

  void PaintView() override {
    vgr::SetGCPaperColor(face_);
    vgr::Rectangle(0, 0, Rect.w, Rect.h);
  }

 private:
  DWORD face_;
};

}  // namespace

extern "C" {

__attribute__((visibility("default"))) DWORD Version() { return kLibraryVersion; }

__attribute__((visibility("default"))) BOOL Check(DWORD errorHigh, char* error, DWORD, DWORD, DWORD,
                                                  DWORD interfaceVersion, DWORD) {
  if (interfaceVersion == kInstrumentInterface) return 1;
  Assign(errorHigh, error, qk_err_::_Wrong_API_version);
  return 0;
}

__attribute__((visibility("default"))) void GetDLLInfo(DWORD high, char* description, vgr::TIcon* smallIcon,
                                                       vgr::TIcon* icon, BYTE*) {
  Assign(high, description, kLibraryDescription);
  Icons(smallIcon, icon);
}

__attribute__((visibility("default"))) BOOL GetInstrumentInfo(DWORD nameHigh, const char* name, vgr::TIcon* smallIcon,
                                                              vgr::TIcon* icon, DWORD* classFlags, DWORD high,
                                                              char* description) {
  // Looked up before any output is written, so for a name outside the table the caller's variables
  // stay as they were.
  const TClass* c = FindClass(nameHigh, name);
  if (c == nullptr) return 0;
  Icons(smallIcon, icon);
  *classFlags = qk_vinst::cfSmallDevice;
  Assign(high, description, c->Description);
  return 1;
}

__attribute__((visibility("default"))) BOOL GetInstrumentName(DWORD index, DWORD high, char* name) {
  // Indexes run without gaps: 0 gives small_lamp, 1 gives small_tag and 2 is refused, so a caller
  // can count up until the answer is 0.
  if (index >= sizeof kClasses / sizeof kClasses[0]) return 0;
  Assign(high, name, kClasses[index].Name);
  return 1;
}

__attribute__((visibility("default"))) qk_vinst::CInstrument* MakeInstrument(DWORD high, const char* name) {
  const TClass* c = FindClass(high, name);
  // The library keeps no pointer to the new instrument, so it belongs to the caller. A name
  // outside the table gives null.
  return c != nullptr ? new CSmallSquare(c->Face) : nullptr;
}

}  // extern "C"
