// The handle and id tree: a two-way dictionary between names and small
// numeric handles. Each name added gets the next handle (0, 1, 2, ...);
// handles are never reused while the tree lives, and disposing the tree
// starts the numbering again at 0. Entries are found, tested and deleted by
// either key. The instrument manager keeps the instrument class names in
// one; instrument libraries look their class handles up in it.
//
// Ownership: the tree owns its elements and their names; a search probe
// borrows the caller's characters. Threads: every insertion, search,
// deletion and the disposal run under the tree's lock, so names may be
// looked up from any thread while another adds. Errors: none; absent keys
// answer false, 0xFFFFFFFF or an empty name.
#pragma once

#include "qk/types.h"
#include "qk_expr/idtree.h"
#include "utilkit/dstring.h"
#include "utilkit/locked.h"
#include "w32/sync.h"

namespace qk_data {

using qk::DWORD;
using qk::INT;

// The handle of no entry.
inline constexpr DWORD kNoTreeHandle = 0xFFFFFFFF;
// Names are compared and copied up to this highest index.
inline constexpr DWORD kTreeIdHigh = 63;

class CHandleAndIdTreeElem : public vtree::CAVLTreeElem2 {
 public:
  DWORD Handle = kNoTreeHandle;
  vdstr::TDStringA* Id = nullptr;  // owned

  INT Compare1(vtree::CAVLTreeElem2* other) override;
  INT Compare2(vtree::CAVLTreeElem2* other) override;
  void Done() override;

  // A name given with a highest index below 63 is read up to its
  // terminator through a 64-character copy.
  virtual void SetId(DWORD high, const char* name);
  void GetId(DWORD high, char* buffer) const;
  qk_expr::TStr63_ GetId2() const;
};

// A search probe on the caller's stack: its name is the caller's array.
class CSearchHelperHandleAndIdTreeElem : public CHandleAndIdTreeElem {
 public:
  const char* Borrowed = nullptr;
  DWORD BorrowedHigh = 0;

  INT Compare2(vtree::CAVLTreeElem2* other) override;
  void Done() override { vtree::CAVLTreeElem2::Done(); }
  void SetId(DWORD high, const char* name) override;
};

class CHandleAndIdTree : public vtree::CLockedAVLTree2 {
 public:
  DWORD NextHandle = 0;

  CHandleAndIdTree();
  ~CHandleAndIdTree();

  DWORD AddId(DWORD high, const char* name);
  // Gives the element the next handle and inserts it; the name is not
  // checked for duplicates (callers ask IdExists first).
  DWORD AddElement(CHandleAndIdTreeElem* element);
  bool SearchHandle(DWORD handle, CHandleAndIdTreeElem*& element);
  bool SearchId(DWORD high, const char* name, CHandleAndIdTreeElem*& element);
  bool IdExists(DWORD high, const char* name);
  void DeleteHandle(DWORD handle);
  void DeleteId(DWORD high, const char* name);
  DWORD GetHandle(DWORD high, const char* name);
  void GetId(DWORD handle, DWORD high, char* buffer);
  void DisposeTree() override;
};

}  // namespace qk_data
