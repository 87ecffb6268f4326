// Fuzz target: alarm sections (definitions, templates, code lists, the
// synchronize and colors blocks and the archive sub-sections), compiled as
// the inside of an instrument block by the real compiler with vi_basic and
// vi_store loaded; a refused source leaves a message, nothing crashes, and
// the manager keeps the alarm class. After a section that compiled, every
// instrument describes every group of the inspector, each definition of
// its lists made the current one in turn.
#include "library_section_fuzz.h"
#include "qk_vinst/description.h"

namespace {

// Takes the rules as the inspector does (a pane given is the receiver's).
class CAlarmRuleSink : public qk_vinst::IRuleReceiver {
 public:
  void Rule(qk_desc::TSyntaxToken, qk::DWORD, qk::DWORD, const char*, qk::DWORD, const char*, std::uint64_t,
            qk_desc::TExclusiveAttributes, qk::DWORD, const char*, view::CView* pane) override {
    if (pane != nullptr) {
      pane->Done();
      delete pane;
    }
  }
};

// The groups of the alarm (main, synchronize, item, mask_item,
// array_item, colors) and of the archive file's descriptor.
constexpr qk::DWORD kAlarmGroups[] = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x20000, 0x20001, 0x20002, 0x20003};

void DescribeAlarmGroups(qk_comp::CCompiler& compiler) {
  CAlarmRuleSink sink;
  qk_vinst::CInstrument* i = nullptr;
  for (bool more = compiler.Administrator.GetFirst(i); more; more = compiler.Administrator.GetNext(i)) {
    if (i == nullptr) continue;
    for (qk::DWORD group : kAlarmGroups) {
      qk_vinst::CInspectorEnumerator e;
      e.Init(&sink);
      i->DescribeProperties(group, &e);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return vi_frame_fuzz::CompileSection("vi_store_alarm_section", {"vi_basic.so", "vi_store.so"}, {"alarm"}, data,
                                       size, DescribeAlarmGroups);
}
