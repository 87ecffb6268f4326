// Error items and incomplete-data flags of the data inspector.
#include "qk_di/errors.h"

#include <cstring>
#include <string>

#include "qk_err/status.h"
#include "qk_sdi_/sdi_.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"

namespace qk_dicom {

// The base part is default-constructed, so the list links are not taken from other; operator= then
// copies the data fields alone.
CErrorItem::CErrorItem(const CErrorItem& other) : vlist::CListElem() { *this = other; }

CErrorItem& CErrorItem::operator=(const CErrorItem& other) {
  kind = other.kind;
  code = other.code;
  index = other.index;
  std::memcpy(name, other.name, sizeof name);
  // Copies the pointer, not the text: both items then refer to one block, and Done may run on just
  // one of them.
  message = other.message;
  treeKind = other.treeKind;
  objectId = other.objectId;
  return *this;
}

// Code 0 means the item has no line. With kNoErrorCode the stored message is used, so name "Speed"
// and message "bad" give "Speed: bad"; with another code the text comes from the code and name and
// message are ignored.
bool CErrorItem::GetErrorPText(vdstr::TDStringA*& text) const {
  if (code == 0) return false;
  std::string line;
  if (code == kNoErrorCode) {
    line = std::string(name, rtbase::StrLength(kErrorNameHigh, name));
    if (!line.empty()) line += ": ";
    const char* chars = nullptr;
    DWORD length = 0;
    utilkit::DStrGet(message, chars, length);
    if (chars != nullptr) line.append(chars, length);
  } else {
    char buf[kErrorLineHigh + 1];
    qk_err::GetErrorMessage(code, kErrorLineHigh, buf);
    line.assign(buf, rtbase::StrLength(kErrorLineHigh, buf));
  }
  utilkit::DStrAssignChars(text, line.data(), DWORD(line.size()));
  return true;
}

vgr::TIcon CErrorItem::GetErrorPIcon() const {
  if (code == 0) return nullptr;
  switch (kind) {
    case ekError: return qk_sdi_::PiconError;
    case ekWarning:
    case ekIncompleteDefinition:
    case ekInvalidData: return qk_sdi_::PiconWarning;
    default: return nullptr;
  }
}

void CErrorItem::Done() {
  void* block = message;
  if (block != nullptr) rtbase::StorageFree(block);
  // Clearing the pointer makes a second Done on this item harmless.
  message = nullptr;
}

qk::INT CIncompleteDataTreeElem::Compare(vtree::CAVLTreeElem* other) {
  const auto* o = static_cast<CIncompleteDataTreeElem*>(other);
  // Orders by address with comparisons, since a difference of two addresses need not fit the
  // result type.
  return object < o->object ? -1 : object > o->object ? 1 : 0;
}

}  // namespace qk_dicom
