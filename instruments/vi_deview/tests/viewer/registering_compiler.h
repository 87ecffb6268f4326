// A section compiler that records the attribute sets a viewer registers
// with the application's data-element sections while it reads its own
// section. Sweep (the first compile message, or a caller's own trigger
// once the data sections are read) turns every data-element section of the
// application into an archived section that a running application imports;
// what is registered afterwards is kept, with the section's name, in order.
// The sections are given back as they were when the compiler goes.
// Single-threaded, as the compile it watches.
#pragma once

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "qk_err/codes.h"
#include "qk_expr/idtree.h"
#include "qk_expr/runtime_links.h"
#include "qk_expr/section.h"
#include "qk_net/adpdata.h"

namespace vi_deview_test {

template <class TBase>
class CRegisteringCompiler : public TBase {
 public:
  // One section's record; every set handed to it is kept in the
  // compiler's lists with the section's name.
  class CRecord : public qk_expr::CRemoteSectionLink {
   public:
    CRecord(CRegisteringCompiler& owner, std::string section) : Owner(owner), Section(std::move(section)) {}
    CRegisteringCompiler& Owner;
    std::string Section;
    bool IsConnected() override { return false; }
    qk::INT CurrentServerItem() override { return -1; }
    bool CurrentServer(qk_expr::TServerDescription&) override { return false; }
    qk::DWORD dbGetHistoricalValue(qk_expr::CDataElement*, qk_def::TValue*, qk::INT, qk::DWORD, const qk_def::CUTC&,
                                   qk_expr::TSequentialState*, qk::DWORD&, qk_expr::CHistoricalValueInfo*) override {
      return qk_err::ecDBNoData;
    }
    void RegisterInternallyUsedAttributes(bool check, const qk_clnt::TAttributeSet& attributes) override {
      if (!check) return;
      Owner.Sets.push_back(attributes);
      Owner.Registered.push_back(Section);
    }
  };
  struct TMarked {
    qk_expr::CDataElementSection* Section;
    qk::DWORD Kind, SectionKind, RT;
  };
  std::vector<qk_clnt::TAttributeSet> Sets;
  std::vector<std::string> Registered;  // the section of each set, in order
  std::deque<CRecord> Records;
  std::vector<TMarked> Marked;
  bool Swept = false;

  ~CRegisteringCompiler() override {
    for (const TMarked& m : Marked) {
      m.Section->Kind = m.Kind;
      m.Section->SectionKind = m.SectionKind;
      m.Section->RTFlags = m.RT;
      m.Section->PRemoteSection = nullptr;
    }
  }
  void AddCompileError(qk::INT position, qk::DWORD labelHigh, const char* label, qk::DWORD messageHigh,
                       const char* message) override {
    Sweep();
    TBase::AddCompileError(position, labelHigh, label, messageHigh, message);
  }
  void AddCompileWarning(qk::INT position, qk::DWORD labelHigh, const char* label, qk::DWORD messageHigh,
                         const char* message) override {
    Sweep();
    TBase::AddCompileWarning(position, labelHigh, label, messageHigh, message);
  }

 protected:
  void Sweep() {
    if (Swept) return;
    Swept = true;
    qk_expr::TSectionParseData cursor;
    qk_expr::CIdSection* section = nullptr;
    for (bool s = this->GlobalTree.GetFirstSectionOfKind(cursor, 0, 0, 0, 0, section); s;
         s = this->GlobalTree.GetNextSectionOfKind(cursor, section))
      if (auto* ds = dynamic_cast<qk_expr::CDataElementSection*>(section)) {
        Marked.push_back({ds, ds->Kind, ds->SectionKind, ds->RTFlags});
        ds->Kind |= kArchivedKind;
        ds->SectionKind |= qk_expr::skRemoteAttributes;
        ds->RTFlags |= qk_expr::rtfRun;
        ds->PRemoteSection = &Records.emplace_back(*this, ds->GetName2(false).Text);
      }
  }
  static constexpr qk::DWORD kArchivedKind = 0x200;
};

}  // namespace vi_deview_test
