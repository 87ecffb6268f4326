// The test suite base of the tests that open the real inspector on the
// compiled fixture of the editors' test host as the environment opens it
// (ActivateInspector), with the lookup of a property's value cell. The
// inspector the compiler keeps is ended with the suite.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "editors_fixture.h"
#include "qk_comp/compiler.h"
#include "qk_sdi/inspector.h"
#include "qk_sdi/syntax_cells.h"
#include "qk_vinst/inspector.h"
#include "utilkit/storage_new.h"

namespace qk_edit_host {

class CInspectorSuite : public CEditorsSuite {
 protected:
  static void TearDownTestSuite() {
    if (qk_comp::CCompiler* c = host ? host->Compiler() : nullptr; c && c->PInstrumentInspector) {
      auto* i = dynamic_cast<qk_sdi::CInstrumentInspector*>(c->PInstrumentInspector);
      c->PInstrumentInspector = nullptr;
      if (i) {
        i->Done();
        delete i;
      }
    }
    CEditorsSuite::TearDownTestSuite();
  }
  // The inspector on the fixture's instruments of these names.
  qk_sdi::CInstrumentInspector* Open(std::initializer_list<const char*> names,
                                     qk::DWORD options = qk_sdi::kInitialInspectorOptions) {
    auto* list = new vlist::CList;
    for (const char* n : names) {
      auto* e = utilkit::StorageNew<qk_vinst::CEditedElem>();
      e->Instrument = host->Instrument(n);
      list->Append(e);
    }
    qk_comp::CCompiler* c = host->Compiler();
    c->ActivateInspector(list, &ide->Receiver, false, options);
    auto* inspector = dynamic_cast<qk_sdi::CInstrumentInspector*>(c->PInstrumentInspector);
    EXPECT_NE(nullptr, inspector);
    return inspector;
  }
};

// The value cell of a property anywhere in a tree (the first part after
// its equal sign).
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

// The section of an instrument ("probe name;" to its end) in the module
// the host writes back; false (with the host's reason or the missing
// section in why) when there is none. The second compile's messages go
// into messages.
inline bool WrittenBackSection(CEditHost& host, const std::string& name, std::string& section,
                               std::vector<TMessage>& messages, std::string& why) {
  std::string first, second;
  if (!host.WrittenBack(first, second, messages)) {
    why = host.Error;
    return false;
  }
  const std::size_t at = first.find("probe " + name + ";");
  if (at == std::string::npos) {
    why = "no section of " + name;
    return false;
  }
  section = first.substr(at, first.find("end_probe;", at) - at);
  return true;
}

}  // namespace qk_edit_host
