// The instrument inspector's cells as the environment's tests reach them:
// the value cell of a property anywhere in the cell tree, and a value put
// into a cell as its editor leaves it.
//
// Threads: the GUI thread. Errors: ValueCell answers null when the tree
// has no such property.
#pragma once

#include <string>

#include "qk_sdi/syntax_cells.h"

namespace ide_test {

// The first part after the property's equal sign.
inline qk_sdi::CSyntaxListElem* ValueCell(vlist::CBList* list, const std::string& keyword) {
  for (qk_sdi::CSyntaxListElem* c = qk_sdi::FirstCell(list); c; c = qk_sdi::NextCell(c)) {
    if (c->Token == qk_desc::stKeyword && c->Text == keyword && c->Children) {
      qk_sdi::CSyntaxListElem* v = qk_sdi::FirstCell(c->Children);
      while (v && v->Token == qk_desc::stEqual) v = qk_sdi::NextCell(v);
      return v;
    }
    if (c->Children)
      if (qk_sdi::CSyntaxListElem* inner = ValueCell(c->Children, keyword)) return inner;
  }
  return nullptr;
}

// The new text of a cell: the cell, its keyword and the blocks around it
// defined and modified, as the cell's editor leaves them.
inline void EditCell(qk_sdi::CSyntaxListElem* cell, const std::string& text) {
  cell->Text = text;
  for (qk_sdi::CSyntaxListElem* c = cell; c != nullptr; c = c->Block)
    for (qk_sdi::CSyntaxListElem* d : {c, c->Head})
      if (d != nullptr) {
        d->SetDefined(true);
        d->SetModified(true);
      }
}

}  // namespace ide_test
