// What the inspector's source writer does with an edit pane, kept as one
// text: the written source with its store offset, and an enumerator that
// writes into it as for the inspector (human-readable), so a pane's
// WriteSelf and the places it records can be checked.
#pragma once

#include <string>

#include "qk_desc/enumerators.h"
#include "qk_expr/engine.h"
#include "qk_expr/source_buffer.h"
#include "qk_sdi/edit_panes.h"

namespace vi_cnvs_test {

class CKeptText : public qk_expr::CSourceTextBuffer {
 public:
  std::string Text;
  qk::DWORD GetCurrentStoreOffset() override { return qk::DWORD(Text.size()); }
  qk::DWORD StoreTextBlock(const char* text, qk::DWORD length) override {
    Text.append(text, length);
    return 0;
  }
};

class CKeepingEnumerator : public qk_desc::CPropertiesEnumerator {
 public:
  CKeptText* Out = nullptr;
  qk::DWORD GetEnumeratorPurpose() override { return qk_desc::epInspector | qk_desc::epHumanText; }
  void AddText(const char* text, qk::DWORD length) override { Out->StoreTextBlock(text, length); }
};

// The pane's section as written after the prefix; the engine keeps the
// text as its source while the pane writes.
class CPaneWriter {
 public:
  CKeptText Kept;
  CKeepingEnumerator Enumerator;
  std::string Write(qk_sdi::CEditPane& pane, qk_expr::CExpressionEngine& engine, const std::string& prefix = "") {
    Kept.Text = prefix;
    Enumerator.Out = &Kept;
    engine.PSourceText = &Kept;
    pane.PrepareWriteSelf(0, &engine, &Enumerator, nullptr);
    pane.WriteSelf(&Enumerator);
    engine.PSourceText = nullptr;
    return Kept.Text.substr(prefix.size());
  }
};

}  // namespace vi_cnvs_test
