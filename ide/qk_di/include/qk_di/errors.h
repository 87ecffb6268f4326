// Entries of the data inspector's error pane (namespace qk_dicom): messages
// of the compiler, the inspector and its editors (CErrorItem), and the
// flags of objects an editor found incomplete (CIncompleteDataTreeElem),
// kept in a balanced tree by object.
//
// Ownership: an error item owns its message (Done frees it; copies share
// it, so exactly one of them is ended). Object pointers are borrowed: they
// are the compiler's drivers, sections and elements and live in memory
// only. Threads: the GUI thread. Errors: none.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "utilkit/dstring.h"
#include "utilkit/list.h"
#include "utilkit/tree.h"
#include "views/vgr.h"

namespace qk_dicom {

using qk::DWORD;

enum TErrorKind : DWORD {
  ekNone = 0,
  ekError = 1,
  ekWarning = 2,
  ekIncompleteDefinition = 3,  // an object lacks data
  ekInvalidData = 4,           // invalid data or a missing mandatory attribute
};

// An item's code when it carries none, and its object when it has none.
inline constexpr DWORD kNoErrorCode = 0xFFFFFFFFu;
inline constexpr std::uintptr_t kNoObject = ~std::uintptr_t{0};
inline constexpr DWORD kErrorNameHigh = 63;
inline constexpr DWORD kErrorLineHigh = 255;

class CErrorItem final : public vlist::CListElem {
 public:
  TErrorKind kind = ekNone;
  DWORD code = kNoErrorCode;
  DWORD index = 0;                       // the compiler's position (the element's index)
  char name[kErrorNameHigh + 1] = {};    // the name the message is about
  vdstr::TDStringA* message = nullptr;   // owned
  DWORD treeKind = 0;                    // TTreeItemKind current when an entry was flagged
  std::uintptr_t objectId = kNoObject;   // the object of an incomplete-data entry

  CErrorItem() = default;
  // Copies share the message.
  CErrorItem(const CErrorItem& other);
  CErrorItem& operator=(const CErrorItem& other);

  // The line's text: without a code, the name and ": " (when there is a
  // name), then the message; with code 0 there is no line (FALSE); with
  // another code the core's message of the code.
  bool GetErrorPText(vdstr::TDStringA*& text) const;
  // The line's icon: none for code 0; the core's error icon for an error,
  // its warning icon for the other kinds.
  vgr::TIcon GetErrorPIcon() const;
  // Frees the message.
  void Done();
};

class CIncompleteDataTreeElem : public vtree::CAVLTreeElem {
 public:
  TErrorKind kind = ekNone;               // 3 or 4
  DWORD treeKind = 0;
  std::uintptr_t object = kNoObject;      // the key
  std::uintptr_t section = 0;             // a data element's section, 0 otherwise

  // By object address, ascending.
  qk::INT Compare(vtree::CAVLTreeElem* other) override;
};

}  // namespace qk_dicom
