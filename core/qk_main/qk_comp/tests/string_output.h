// An output buffer of the source writers' tests: everything stored is
// collected in a string, with the indentation a text buffer keeps (blanks
// stored by StoreIndentation); human-readable or compact as asked.
#pragma once

#include <string>

#include "qk_expr/source_buffer.h"

namespace qk_test {

class CStringOutput : public qk_expr::CSourceTextBuffer {
 public:
  explicit CStringOutput(bool human = true) : human_(human) {}
  std::string Text;
  int Prepared = 0;

  qk::DWORD PrepareWrite(bool reset) override {
    ++Prepared;
    if (reset) Text.clear();
    return 0;
  }
  qk::DWORD StoreTextBlock(const char* text, qk::DWORD length) override {
    Text.append(text, length);
    return 0;
  }
  qk::DWORD StoreBinaryBlock(const void* data, qk::DWORD length) override {
    Text.append(static_cast<const char*>(data), length);
    return 0;
  }
  void StoreIndentation() override { Text.append(indentation_, ' '); }
  qk::DWORD GetCurrentIndentation() override { return indentation_; }
  void SetIndentation(qk::DWORD n) override { indentation_ = n; }
  bool HumanReadable() override { return human_; }

 private:
  bool human_;
  qk::DWORD indentation_ = 0;
};

}  // namespace qk_test
