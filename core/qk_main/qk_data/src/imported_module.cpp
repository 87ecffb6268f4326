// Imported modules: the "module" blocks of an application's import part
// (see qk_data/channel.h).
#include <atomic>
#include <string_view>

#include "qk_attr/attributes.h"
#include "qk_comp/compiler.h"
#include "qk_data/channel.h"
#include "qk_data/reading.h"
#include "qk_err/messages.h"
#include "qk_expr/server_lists.h"
#include "qk_keyw/keywords.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"

namespace qk_data {

using namespace qk_expr;

namespace {

constexpr char kImportEnd[] = "end_import";
constexpr char kImportBlock[] = "import block";
constexpr DWORD kLineHigh = 8191;

void Warn(qk_comp::CCompiler* c, const char* text) {
  c->AddCompileWarning(-1, 0, "", rtbase::StrLength(0xFFFF, text), text);
}

}  // namespace

CImportedModule::CImportedModule() {
  SectionKind = kModuleSectionKind;
  Kind = kModuleKind;
  Scope = kModuleScope;
}

void CImportedModule::Done() {
  if (Servers) {
    while (vlist::CListElem* e = Servers->first) {
      Servers->first = e->next;
      if (auto* server = dynamic_cast<CServerListElem*>(e)) server->Done();
      StorageDelete(e);
    }
    StorageDelete(Servers);
    Servers = nullptr;
  }
  // The instruments are listed, not owned.
  Elements.Done();
  Elements.items = nullptr;
  CIdTreeElem::Done();
}

bool CImportedModule::ReadSelfPositional(DWORD high, char* msg) {
  qk_comp::CCompiler* c = PExpressionEngine;
  if (c == nullptr) return false;
  for (;;) {
    vtape::TToken t;
    bool ok = c->ReadToken(high, msg, t, false);
    if (ok && t.Kind == vtape::tkRBrace) {
      if (!(Scope & qk_attr::sfScopeImported)) Warn(c, qk_err_::_Undefined_module_scope);
      return true;
    }
    if (ok) {
      const std::string_view w = t.Kind == vtape::tkIdentifier ? std::string_view(t.Text) : std::string_view();
      if (w == "scope") {
        DWORD scope = Scope;
        ok = ReadScopeAttribute(high, msg, true, false, true, scope);
        Scope = scope;
      } else if (w == "required") {
        DWORD scope = Scope;
        ok = ReadRequiredAttribute(high, msg, true, scope);
        Scope = scope;
      } else if (w == "server") {
        if (!(Scope & qk_attr::sfScopeImported)) {
          Warn(c, qk_err_::_Undefined_scope_assuming_remote);
          Scope |= qk_attr::sfScopeImported | qk_attr::sfScopeRemote;
        }
        // address, module path [, login name, password, interactive logon];
        CServerListElem* server = nullptr;
        ok = ReadServerAttribute(high, msg, false, false, true, this, server);
        if (ok) {
          if (Servers == nullptr) Servers = utilkit::StorageNew<vlist::CList>();
          Servers->Append(server);
        }
      } else {
        SetMessage(high, msg, qk_err_::_Expected_imported_module_keyword);
        ok = false;
      }
    }
    if (ok) continue;
    // Report and skip to where reading can go on.
    if (!c->RecoverId(0, sizeof kImportEnd - 1, kImportEnd, sizeof kImportBlock - 1, kImportBlock, high, msg))
      return false;
    vtape::TToken next;
    if (c->ReadToken(high, msg, next, true) && next.Kind == vtape::tkIdentifier &&
        std::string_view(next.Text) == kImportEnd)
      return true;
  }
}

void CImportedModule::WriteSelf() {
  qk_comp::CCompiler* c = PExpressionEngine;
  if (c == nullptr) return;
  char line[kLineHigh + 1] = "  module ";
  char name[64] = "";
  GetId(63, name);
  rtbase::StrAppend(kLineHigh, line, 63, name);
  rtbase::StrAppend(kLineHigh, line, 2, " {");
  c->AddLine(kLineHigh, line);
  line[0] = '\0';
  ScopeAttributeToString(Scope, 2, false, kLineHigh, line);
  rtbase::StrAppend(kLineHigh, line, 1, ";");
  c->AddLine(kLineHigh, line);
  if (!(Scope & qk_attr::sfRequiredOnStartup)) {
    line[0] = '\0';
    RequiredAttributeToString(Scope, 2, false, kLineHigh, line);
    rtbase::StrAppend(kLineHigh, line, 1, ";");
    c->AddLine(kLineHigh, line);
  }
  if (Servers) {
    for (vlist::CListElem* e = Servers->first; e; e = e->next) {
      auto* server = dynamic_cast<CServerListElem*>(e);
      if (server == nullptr) continue;
      line[0] = '\0';
      ServerAttributeToString(server, 2, false, false, false, kLineHigh, line);
      rtbase::StrAppend(kLineHigh, line, 1, ";");
      c->AddLine(kLineHigh, line);
    }
  }
  c->AddLine(4, "  };");
}

}  // namespace qk_data
