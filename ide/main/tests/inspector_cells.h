// The instrument inspector's cells as the environment's tests reach them:
// the cell of a keyword or block and the value cell of a property anywhere
// in the cell tree, a value put into a cell as its editor leaves it, a
// value's cell pane with the combo box it makes as the sheet makes it, and
// the text the pane gives once left.
//
// Threads: the GUI thread. Errors: KeywordCell and ValueCell answer null
// when the tree has no such keyword or property; PaneCombo answers null
// with the pane's message when its view is not made, and null when the
// pane holds no combo box.
#pragma once

#include <string>
#include <vector>

#include "qk_sdi/edit_panes.h"
#include "qk_sdi/inspector.h"
#include "qk_sdi/syntax_cells.h"
#include "views/vcont.h"
#include "views/vview.h"

namespace ide_test {

// The cell of a block or a keyword, the first in the tree's order.
inline qk_sdi::CSyntaxListElem* KeywordCell(vlist::CBList* list, const std::string& text) {
  for (qk_sdi::CSyntaxListElem* c = qk_sdi::FirstCell(list); c; c = qk_sdi::NextCell(c)) {
    if ((c->Token == qk_desc::stKeyword || c->Token == qk_desc::stBlock) && c->Text == text) return c;
    if (c->Children)
      if (qk_sdi::CSyntaxListElem* inner = KeywordCell(c->Children, text)) return inner;
  }
  return nullptr;
}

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

// The cell editor pane of a value edited in one (null for another
// value).
inline qk_sdi::CCellEditPane* CellPane(qk_sdi::CSyntaxListElem* value) {
  return value->Token == qk_desc::stCellPane ? dynamic_cast<qk_sdi::CCellEditPane*>(value->EditPane) : nullptr;
}

// The source text a cell pane gives once its editor is left; left false
// when the pane refuses to be left.
inline std::string LeftPaneSource(qk_sdi::CCellEditPane* pane, bool& left) {
  char message[256] = "";
  left = pane->Deactivate(sizeof message - 1, message);
  char source[qk_sdi::kSourceTextHigh + 1] = "";
  pane->GetSourceText(qk_sdi::kSourceTextHigh, source);
  return source;
}

// The value cell's pane activated through the inspector, which hands a
// pane that needs one its clone of the instrument; the pane's combo box.
// The caller ends the view (DoneView).
inline vcont::CComboBox* PaneCombo(qk_sdi::CSyntaxListElem* value, qk_sdi::CInstrumentInspector* i,
                                   std::string& message) {
  char text[256] = "";
  if (!value->CreateView(vcore::TRect{0, 0, 200, 18}, 18, i, sizeof text - 1, text)) {
    message = text;
    return nullptr;
  }
  auto* node = dynamic_cast<view::CNodeView*>(value->EditPane);
  if (node == nullptr) return nullptr;
  for (view::CView* v : node->Children())
    if (auto* c = dynamic_cast<vcont::CComboBox*>(v)) return c;
  return nullptr;
}

// The entries of a pane's combo box in their order.
inline std::vector<std::string> ComboEntries(vcont::CComboBox* combo) {
  std::vector<std::string> entries;
  for (std::int32_t n = 1; n <= combo->Count(); ++n) entries.push_back(combo->GetString(n));
  return entries;
}

}  // namespace ide_test
