// The attribute records of the attribute sheets (namespace qk_ild): one
// CAttributeTreeElem for every attribute (and every value of a repeatable
// attribute) that the core describes to a CAttributeEnumerator, kept in a
// two-key tree: key 1 the column number (the order of arrival, from 1),
// key 2 the attribute key (CreateAttributeKey2: the attribute number and
// the value's index).
//
// The data inspectors' sheets and the local data sheet (qk_ild/sheet.h)
// read the records.
//
// Ownership: the tree owns its records (made with utilkit::StorageNew,
// ended through Done, which frees the texts they copied). Threads: the
// GUI thread. Errors: none; a text that cannot be copied stays empty.
#pragma once

#include <cstdint>
#include <string_view>

#include "qk/types.h"
#include "qk_desc/enumerators.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "utilkit/dstring.h"
#include "utilkit/storage_new.h"
#include "utilkit/tree2.h"

namespace qk_ild {

using qk::DWORD;

// The description flag of a repeatable attribute.
inline constexpr DWORD kRepeatableAttribute = 1u << 21;
// The longest value text and choice list a record keeps.
inline constexpr DWORD kAttributeTextHigh = 8191;

inline DWORD CreateAttributeKey2(DWORD attribute, DWORD index) { return attribute + index * 65536u; }

class CAttributeTreeElem : public vtree::CAVLTreeElem2 {
 public:
  DWORD column = 0xFFFFFFFFu;
  DWORD key = 0xFFFFFFFFu;
  vdstr::TDStringA* text = nullptr;  // the value text, owned
  DWORD attribute = 0xFFFFFFFFu;
  DWORD index = 0;
  DWORD flags = 0;
  vdstr::TDStringA* name = nullptr;  // owned copies of the describer's texts
  vdstr::TDStringA* hint = nullptr;
  DWORD value = 0;
  qk_desc::TSyntaxToken token = qk_desc::stValue;
  std::uint64_t choices = 0;
  qk_desc::TExclusiveAttributes exclusive = qk_desc::TExclusiveAttributes(0);
  vdstr::TDStringA* choiceList = nullptr;  // null: none

  qk::INT Compare1(vtree::CAVLTreeElem2* other) override {
    const DWORD o = static_cast<CAttributeTreeElem*>(other)->column;
    return column < o ? -1 : column > o ? 1 : 0;
  }
  qk::INT Compare2(vtree::CAVLTreeElem2* other) override {
    const DWORD o = static_cast<CAttributeTreeElem*>(other)->key;
    return key < o ? -1 : key > o ? 1 : 0;
  }
  void Done() override {
    for (vdstr::TDStringA** s : {&text, &name, &hint, &choiceList}) {
      void* block = *s;
      if (block != nullptr) rtbase::StorageFree(block);
      *s = nullptr;
    }
  }
  // A text of the record, empty for none.
  static std::string_view View(vdstr::TDStringA* s) {
    return s != nullptr ? std::string_view(s->Chars(), s->length) : std::string_view();
  }
};

// Fills its tree with what the core describes.
class CAttributeEnumerator : public qk_desc::CElementEnumerator {
 public:
  void Init(vtree::CAVLTree2* destination) { tree_ = destination; }

  void Attribute(DWORD attribute, DWORD flags, const char* name, const char* text, const char* hint, DWORD value,
                 qk_desc::TSyntaxToken token, std::uint64_t choices, qk_desc::TExclusiveAttributes exclusive,
                 const char* choiceList) override {
    if (tree_ == nullptr) return;
    // A repeatable attribute's values take the indexes from 0 in order; an
    // attribute described again keeps its first record.
    DWORD index = 0;
    CAttributeTreeElem probe;
    vtree::CAVLTreeElem2* found = nullptr;
    probe.key = CreateAttributeKey2(attribute, index);
    while (tree_->Find2(&probe, found)) {
      if ((flags & kRepeatableAttribute) == 0) return;
      probe.key = CreateAttributeKey2(attribute, ++index);
    }
    auto* e = utilkit::StorageNew<CAttributeTreeElem>();
    e->column = tree_->count + 1;
    e->key = CreateAttributeKey2(attribute, index);
    e->attribute = attribute;
    e->index = index;
    e->flags = flags;
    e->value = value;
    e->token = token;
    e->choices = choices;
    e->exclusive = exclusive;
    Copy(e->text, text);
    Copy(e->name, name);
    Copy(e->hint, hint);
    if (choiceList != nullptr) Copy(e->choiceList, choiceList);
    tree_->Insert(e);
  }

 private:
  static void Copy(vdstr::TDStringA*& to, const char* from) {
    if (from == nullptr) return;
    utilkit::DStrAssignChars(to, from, rtbase::StrLength(kAttributeTextHigh, from));
  }
  vtree::CAVLTree2* tree_ = nullptr;
};

}  // namespace qk_ild
