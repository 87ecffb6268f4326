// The exported entry points of an instrument library, answered from the
// library's record (vi_frame::ThisLibrary). Every library of the frame
// carries this one implementation.
#include "qk_err/messages.h"
#include "qk_err/record.h"
#include "rtbase/str.h"
#include "vi_frame/frame.h"

namespace {

using vi_frame::TClassEntry;
using vi_frame::TLibraryRecord;

constexpr qk::BYTE kDLLInfoFlag = 0;

}  // namespace

extern "C" {

qk::DWORD Version() { return qk_serv::kInstrumentLibraryVersion; }

// Only the instrument interface (the fourth number) is looked at.
qk::BOOL Check(qk::DWORD errorHigh, char* error, qk::DWORD, qk::DWORD, qk::DWORD, qk::DWORD interfaceVersion,
               qk::DWORD) {
  // The other four numbers are ignored, and on acceptance the error buffer is not written.
  if (interfaceVersion == vi_frame::kInstrumentInterface) return 1;
  // A library may word its own refusal; null selects the core's text.
  const char* message = vi_frame::ThisLibrary().CheckMessage;
  if (message != nullptr)
    rtbase::StrAssign(errorHigh, error, rtbase::StrLength(errorHigh, message), message);
  else
    rtbase::StrAssign(errorHigh, error, qk_err::High(qk_err_::_Wrong_API_version), qk_err_::_Wrong_API_version);
  return 0;
}

// Has no failure result: name, smallIcon, icon and flag are all written through unchecked, so each
// must point at writable storage.
void GetDLLInfo(qk::DWORD high, char* name, vgr::TIcon* smallIcon, vgr::TIcon* icon, qk::BYTE* flag) {
  const TLibraryRecord& library = vi_frame::ThisLibrary();
  rtbase::StrAssign(high, name, library.TextHigh, library.Text);
  *smallIcon = *library.SmallIcon;
  *icon = *library.Icon;
  *flag = kDLLInfoFlag;
}

// Lets a caller list the classes by counting the index up from 0 until the answer is 0.
qk::BOOL GetInstrumentName(qk::DWORD index, qk::DWORD high, char* name) {
  const TLibraryRecord& library = vi_frame::ThisLibrary();
  // The index is unsigned, so this one test covers the whole range: with a ClassCount of 3,
  // indexes 0 to 2 have a name and 3 is refused.
  if (index >= library.ClassCount) {
    if (library.UnknownIndex == vi_frame::TUnknownIndex::Emptied) rtbase::StrAssign(high, name, 0, "");
    return 0;
  }
  rtbase::StrAssign(high, name, library.Classes[index].NameHigh, library.Classes[index].Name);
  return 1;
}

qk::BOOL GetInstrumentInfo(qk::DWORD nameHigh, const char* name, vgr::TIcon* smallIcon, vgr::TIcon* icon,
                           qk::DWORD* classFlags, qk::DWORD descriptionHigh, char* description) {
  const TLibraryRecord& library = vi_frame::ThisLibrary();
  // Stored before the lookup, so an unknown or null name leaves this word behind. For a known name
  // the entry's ClassFlags replace it below.
  if (library.UnknownName == vi_frame::TUnknownName::FlagsFirst) *classFlags = library.FlagsFirst;
  const TClassEntry* c = vi_frame::FindClass(library, nameHigh, name);
  // What the outputs hold after a refusal depends on the record: untouched, only the flags
  // changed, or all cleared. A caller should go by the result and not by the outputs.
  if (c == nullptr) {
    if (library.UnknownName == vi_frame::TUnknownName::Cleared) {
      *smallIcon = nullptr;
      *icon = nullptr;
      *classFlags = 0;
      rtbase::StrAssign(descriptionHigh, description, 0, "");
    }
    return 0;
  }
  *smallIcon = *c->SmallIcon;
  *icon = *c->Icon;
  *classFlags = c->ClassFlags;
  rtbase::StrAssign(descriptionHigh, description, c->DescriptionHigh, c->Description);
  return 1;
}

// Null stands for two cases, an unknown name and a known class without a maker; GetInstrumentInfo
// tells them apart, since it still answers for the second.
qk_vinst::CInstrument* MakeInstrument(qk::DWORD nameHigh, const char* name) {
  const TClassEntry* c = vi_frame::FindClass(vi_frame::ThisLibrary(), nameHigh, name);
  return c != nullptr && c->Make != nullptr ? c->Make() : nullptr;
}

qk_pal::CAbstractPaletteNode* MakeInstrumentPalette(qk::DWORD nameHigh, const char* name, qk::INT x, qk::INT y,
                                                    qk::INT width, qk::INT height) {
  const TLibraryRecord& library = vi_frame::ThisLibrary();
  const TClassEntry* c = vi_frame::FindClass(library, nameHigh, name);
  // The class is looked up even when the library has no palette pages, but both cases end in the
  // same null.
  if (c == nullptr || library.MakePalette == nullptr) return nullptr;
  // The entry's distance from the start of the table is its index: the entry at Classes + 2 gives
  // 2. This holds because FindClass returns a pointer into that same table and not a copy.
  return library.MakePalette(qk::DWORD(c - library.Classes), x, y, width, height);
}

}  // extern "C"
