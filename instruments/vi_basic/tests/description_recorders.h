// Recorders of what an instrument tells the development environment: the
// inspector's rules (DescribeProperties) and the signatures of its
// procedures and events (DescribeProcedures), for the instruments' tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "qk_desc/procedures.h"
#include "qk_vinst/description.h"

namespace vi_basic_test {

struct TRule {
  qk::DWORD Token;
  qk::DWORD Part;
  std::string Text;
  std::uint64_t Attributes;
  std::string Hint;
};

// Records the rules an instrument gives, undefined ones included.
class CRuleRecorder : public qk_desc::CPropertiesEnumerator {
 public:
  std::vector<TRule> Rules;
  qk::DWORD GetEnumeratorPurpose() override { return qk_vinst::kPurposeInspector; }
  bool Undefined() override { return true; }
  void Rule(qk_desc::TSyntaxToken token, qk::DWORD part, qk::DWORD, const char* text, qk::DWORD, const char* hint,
            std::uint64_t attributes, qk_desc::TExclusiveAttributes, qk::DWORD, const char*, view::CView*) override {
    Rules.push_back({qk::DWORD(token), part, text != nullptr ? text : "", attributes, hint != nullptr ? hint : ""});
  }
  // The hint (the inspector's caption) of the keyword (or group) rule of a word.
  std::string HintOf(const std::string& word) const {
    for (const TRule& r : Rules)
      if ((r.Token == qk_desc::stKeyword || r.Token == qk_desc::stBlock) && r.Text == word) return r.Hint;
    ADD_FAILURE() << "no rule " << word;
    return {};
  }
  // The attributes of the keyword (or group) rule of a word.
  std::uint64_t Of(const std::string& word) const {
    for (const TRule& r : Rules)
      if ((r.Token == qk_desc::stKeyword || r.Token == qk_desc::stBlock) && r.Text == word) return r.Attributes;
    ADD_FAILURE() << "no rule " << word;
    return 0;
  }
};

// Records the signatures of the procedures and events an instrument lists.
class CSignatureRecorder : public qk_desc::CProcedureEnumerator {
 public:
  std::vector<std::string> Implemented, Offered;
  // The parameter captions given with each signature.
  std::vector<std::pair<std::string, std::string>> Captions;
  void EnumeratedSignature2(bool implemented, qk::DWORD, qk::DWORD, const char* signature, qk::DWORD,
                            const char* names, const vdstr::TDStringA*, void*) override {
    (implemented ? Implemented : Offered).push_back(signature);
    Captions.emplace_back(signature, names != nullptr ? names : "");
  }
  bool Has(const std::vector<std::string>& list, const std::string& s) const {
    return std::find(list.begin(), list.end(), s) != list.end();
  }
};

}  // namespace vi_basic_test
