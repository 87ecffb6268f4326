// Fuzz target: the definition reader. The bytes are a PDT read into a
// fresh document model without a parameter file; whatever the text, the
// reader ends, its message fits its buffer, and the model it built is
// disposed without leaks.
#include <cstdint>
#include <cstring>
#include <string_view>

#include "qk_fuzz.h"
#include "qk_pdt/channels.h"
#include "qk_pdt/document.h"
#include "qk_pdt/keys.h"
#include "qk_pdt/pdt_parser.h"
#include "qk_pdt/variables.h"

namespace {

// The document as the model reaches it: channels counted up, scopes
// linked into the root scope.
class CFuzzDocument : public qk_pdt::CParDocument {
 public:
  qk_pdt::CVarScope* root = nullptr;
  qk_pdt::CChannelTable* table = nullptr;
  qk::DWORD AllocateChannel(qk::DWORD, qk::DWORD) override { return 1; }
  qk_pdt::CDefNode* VariableChanged(qk_pdt::CVariable*, const qk_pdt::TParValue&, bool&) override { return nullptr; }
  bool ChangeChannelBlock(qk::DWORD first, qk::DWORD keyword, const qk_pdt::TParValue& o,
                          const qk_pdt::TParValue& n) override {
    return table->ChangeBlock(first, keyword, o, n);
  }
  void LinkScope(qk_pdt::CVarScope* s) override { root->Link(s); }
  void UnlinkScope() override { root->UnlinkFirst(); }
  bool ReserveBlock(qk::DWORD f, qk::DWORD l, qk::DWORD t, qk::DWORD d) override {
    return table->AddChannelDefinitionNoText(f, l, t, d);
  }
  void ReportBadChannelNumber() override {}
  void LoadLibraryPdt(qk_pdt::CLoadedSectionList*, qk::DWORD, const char*) override {}
  void ReleaseBlock(qk::DWORD first) override { table->DeleteBlock(first); }
  void AppendSingleChannel(qk::DWORD t, qk::DWORD d, qk::DWORD& f, qk::DWORD& l, bool c) override {
    table->AppendSingleChannel(t, d, f, l, c);
  }
  void AddError(qk::DWORD, const char*, qk::DWORD, const char*, qk::DWORD) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CFuzzDocument doc;
  qk_pdt::CChannelTable table;
  qk_pdt::CVarScope root;
  root.SetOwner(&doc);
  doc.root = &root;
  doc.table = &table;
  vlist::CList sections, keywords;
  char message[300];
  std::memset(message, 0x5A, sizeof message);
  qk::DWORD line = 0, position = 0;
  bool multiple = false, noChannels = false;
  {
    qk_pdt::CPdtParser parser;
    parser.Init(&doc, text, &root, &sections);
    const bool ok = parser.Parse(&table, &keywords, qk_pdt::kTextHigh, message, line, position, multiple, noChannels);
    QK_FUZZ_CHECK(message[qk_pdt::kTextHigh + 1] == '\x5A');
    QK_FUZZ_CHECK(std::memchr(message, 0, qk_pdt::kTextHigh + 1) != nullptr);
    QK_FUZZ_CHECK(!ok || message[0] == 0);
    QK_FUZZ_CHECK(line >= 1);
    parser.Done();
  }
  while (auto* s = static_cast<qk_pdt::CSectionDef*>(sections.first)) {
    sections.first = s->next;
    s->Done();
    delete s;
  }
  sections.Reset();
  keywords.DisposeList();
  root.Clear();
  return 0;
}
