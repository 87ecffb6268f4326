// Reading and writing the list attributes of data sections: one server
// entry (`server`) and one client access item (`client_access`), from the
// compiler's tokens into a list element and back into source text.
#include <string>

#include "qk_attr/attributes.h"
#include "qk_comp/acl.h"
#include "qk_comp/compiler.h"
#include "qk_comp/redirection.h"
#include "qk_err/messages.h"
#include "qk_expr/convert.h"
#include "qk_expr/element.h"
#include "qk_expr/idtree.h"
#include "qk_expr/section.h"
#include "qk_expr/server_lists.h"
#include "qk_expr/source_buffer.h"
#include "qk_keyw/keywords.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"

namespace qk_expr {

// Helpers of this file only (a named namespace: the library is built in
// unity batches).
namespace server_attribute_ {

using qk_err::TRecordRef;

// The warning for an address given to a section that does not connect to
// its servers by address (the address follows in parentheses).
constexpr const char* kServerAddressIgnored =
    "Jméno serveru (nebo IP adresa) bude ignorováo -- sekce není imported_remotely ani synchronized_shared_remotely"_cz;

// The highest index of the text of a level list written back.
constexpr DWORD kACLTextHigh = 2047;

template <std::size_t N>
void Append(DWORD high, char* buf, const char (&record)[N]) {
  rtbase::StrAppend(high, buf, DWORD(N - 1), record);
}

void AppendSeparator(DWORD high, char* buf) { rtbase::StrAppend(high, buf, 1, ", "); }

bool Is(const char* ident, const TRecordRef& word) {
  return rtbase::StrEqual(qk_comp::kTokenTextHigh, ident, word.High, word.Text);
}

template <std::size_t N>
void Report(qk_comp::CCompiler& c, const char (&record)[N]) {
  c.AddCompileError(-1, 0, "", DWORD(N - 1), record);
}

INT ReadOutPosition(qk_comp::CCompiler& c) {
  CSourceTextBuffer* top = c.TopSource();
  return top ? INT(top->GetTapePosition().Offset) : -1;
}

// The next token without reading it; false at the end of the text.
bool Peek(qk_comp::CCompiler& c, DWORD high, char* errBuf, vtape::TToken& token) {
  if (!c.ReadToken(high, errBuf, token, true)) return false;
  return token.Kind != vtape::tkEnd;
}

// An item written back: its literal, or the text of the expression it was
// read from ("''" without one).
void AppendItem(qk_comp::CCompiler* c, bool asLiterals, const vdstr::TDStringA* text, TExprTreeRecord* expression,
                DWORD high, char* buf) {
  if (asLiterals) {
    AppendDStrLiteralToStr(high, buf, text);
  } else if (expression != nullptr && c != nullptr) {
    c->RebuildExpressionInternal(expression, true, high, buf);
  } else {
    rtbase::StrAppend(high, buf, 1, "''");
  }
}

void DisposeServer(CServerListElem*& server) {
  server->Done();
  StorageDelete(server);
  server = nullptr;
}

}  // namespace server_attribute_

using namespace server_attribute_;

bool CIdTreeElem::ReadServerAttribute(DWORD high, char* errBuf, bool withRemoteName, bool plain, bool framed,
                                      CDataElementSection* section, CServerListElem*& server) {
  server = nullptr;
  qk_comp::CCompiler* c = PExpressionEngine;
  if (c == nullptr) return false;
  if (framed && !c->ReadSomeToken(high, errBuf, vtape::tkEqual)) return false;
  server = utilkit::StorageNew<CServerListElem>();
  server->Engine = c;
  server->Section = section;
  server->SourcePosition = ReadOutPosition(*c);
  const DWORD scope = section ? section->Scope.load() : 0;
  auto fail = [&] {
    DisposeServer(server);
    return false;
  };
  vtape::TToken t;
  char ident[qk_comp::kTokenTextHigh + 1];
  auto readKeyword = [&](bool withPriority) -> bool {
    if (!Peek(*c, high, errBuf, t) || t.Kind != vtape::tkIdentifier) return true;  // no keyword
    if (!c->ReadSomeToken(high, errBuf, vtape::tkIdentifier)) return false;
    rtbase::StrAssign(qk_comp::kTokenTextHigh, ident, qk_comp::kTokenTextHigh, c->TokenText());
    if (withPriority && Is(ident, QK_RECORD_REF(qk_keyw::kwPRIMARY)))
      server->ServerFlags |= svPrimary;
    else if (withPriority && Is(ident, QK_RECORD_REF(qk_keyw::kwBACKUP)))
      server->ServerFlags |= svBackup;
    else if (Is(ident, QK_RECORD_REF(qk_keyw::kwDEPENDENT)))
      server->ServerFlags |= svDependent;
    else if (Is(ident, QK_RECORD_REF(qk_keyw::kwSTART_IF_NEEDED)))
      server->ServerFlags |= svStartIfNeeded;
    else if (!Is(ident, QK_RECORD_REF(qk_keyw::kwSTANDALONE))) {
      if (withPriority)
        AddError(qk_err::High(qk_err_::_Expected_priority_dependency_keyword_or_server),
                 qk_err_::_Expected_priority_dependency_keyword_or_server);
      else
        AddError(qk_err::High(qk_err_::_Expected_dependency_keyword_or_server),
                 qk_err_::_Expected_dependency_keyword_or_server);
    }
    return c->ReadSomeToken(high, errBuf, vtape::tkComma);
  };
  if (!plain) {
    if (!readKeyword(true)) return fail();
    if ((server->ServerFlags & (svPrimary | svBackup)) && !readKeyword(false)) return fail();
  }
  const bool remote = (scope & qk_attr::sfScopeRemote) != 0;
  if (!plain || remote) {
    if (!c->ReadConstantExpressionToDString(high, errBuf, server->AddressExpression, server->AddressText)) {
      Report(*c, qk_err_::_Expected_server_IP);
      return fail();
    }
    if (!c->ReadSomeToken(high, errBuf, vtape::tkComma)) return fail();
    if (remote) {
      vdstr::TDStringA* given = nullptr;
      utilkit::DStrAssign(given, server->AddressText);
      server->SetAddress(given);
      void* p = given;
      if (p) rtbase::StorageFree(p);
    } else if (!utilkit::DStrIsEmpty(server->AddressText)) {
      std::string text = kServerAddressIgnored;
      char address[qk_comp::kTokenTextHigh + 1] = "";
      utilkit::DStrToArray(qk_comp::kTokenTextHigh, address, server->AddressText);
      text += std::string(" (") + address + ")";
      c->AddCompileWarning(-1, 0, "", DWORD(text.size()), text.c_str());
    }
  }
  if (!c->ReadConstantExpressionToDString(high, errBuf, server->ModulePathExpression, server->ModulePath)) {
    Report(*c, qk_err_::_Expected_module_path);
    return fail();
  }
  // A remote server's module is named on its own computer, by its name
  // alone: only a module of this project is looked for among its files.
  if (!remote) {
    char path[qk_comp::kPathHigh + 1] = "";
    utilkit::DStrToArray(qk_comp::kPathHigh, path, server->ModulePath);
    bool extensionGiven = false;
    if (path[0] != '\0' && c->ExpandExtensionAndFindPath(qk_comp::kPathHigh, path, extensionGiven))
      utilkit::DStrAssignArray(server->ModulePath, qk_comp::kPathHigh, path);
  }
  if (withRemoteName) {
    if (!c->ReadSomeToken(high, errBuf, vtape::tkComma)) return fail();
    if (!c->ReadConstantExpressionToDString(high, errBuf, server->SectionNameExpression,
                                            server->RemoteSectionName)) {
      Report(*c, qk_err_::_Expected_section_name);
      return fail();
    }
  }
  if (!plain && Peek(*c, high, errBuf, t) && t.Kind == vtape::tkComma) {
    c->ReadSomeToken(high, errBuf, vtape::tkComma);
    if (!c->ReadConstantExpressionToDString(high, errBuf, server->LoginNameExpression, server->LoginName)) {
      Report(*c, qk_err_::_Expected_user_logon_name);
      return fail();
    }
    if (!c->ReadSomeToken(high, errBuf, vtape::tkComma)) return fail();
    if (!c->ReadConstantExpressionToDString(high, errBuf, server->LoginPasswordExpression, server->LoginPassword)) {
      Report(*c, qk_err_::_Expected_user_logon_password);
      return fail();
    }
    if (!c->ReadSomeToken(high, errBuf, vtape::tkComma)) return fail();
    qk_def::TValue v{};
    const bool ok = c->ReadConstantExpressionToValue(high, errBuf, server->AllowInteractiveLogonExpression, v) &&
                    v.Type == qk_def::vtBoolean;
    if (ok) server->AllowInteractiveLogon = v.Boolean ? 1 : 0;
    qk_def::DoneValue(&v);
    if (!ok) {
      Report(*c, qk_err_::_Expected_allow_interactive_logon);
      return fail();
    }
  }
  if (framed && !c->ReadSomeToken(high, errBuf, vtape::tkSemicolon)) return fail();
  server->ServerFlags |= scope & qk_attr::kScopeBits;
  server->SourcePosition = ReadOutPosition(*c);
  return true;
}

void CIdTreeElem::ServerAttributeToString(CServerListElem* server, DWORD indent, bool withRemoteName, bool valueOnly,
                                          bool asLiterals, DWORD high, char* buf, bool withPassword) {
  if (!valueOnly) {
    buf[0] = '\0';
    for (DWORD i = 0; i < indent; ++i) rtbase::StrAppend(high, buf, 1, "  ");
    Append(high, buf, qk_keyw::kwSERVER);
    rtbase::StrAppend(high, buf, 2, " = ");
  }
  const DWORD f = server->ServerFlags;
  if (f & svPrimary) {
    Append(high, buf, qk_keyw::kwPRIMARY);
    AppendSeparator(high, buf);
  } else if (f & svBackup) {
    Append(high, buf, qk_keyw::kwBACKUP);
    AppendSeparator(high, buf);
  }
  if ((f & kDependencyMask) == svDependent) {
    Append(high, buf, qk_keyw::kwDEPENDENT);
    AppendSeparator(high, buf);
  } else if ((f & kDependencyMask) == svStartIfNeeded) {
    Append(high, buf, qk_keyw::kwSTART_IF_NEEDED);
    AppendSeparator(high, buf);
  }
  qk_comp::CCompiler* c = server->Engine;
  AppendItem(c, asLiterals, server->AddressText, server->AddressExpression, high, buf);
  AppendSeparator(high, buf);
  AppendItem(c, asLiterals, server->ModulePath, server->ModulePathExpression, high, buf);
  if (withRemoteName) {
    AppendSeparator(high, buf);
    AppendItem(c, asLiterals, server->RemoteSectionName, server->SectionNameExpression, high, buf);
  }
  if (!utilkit::DStrIsEmpty(server->LoginName) || server->LoginNameExpression != nullptr) {
    AppendSeparator(high, buf);
    AppendItem(c, asLiterals, server->LoginName, server->LoginNameExpression, high, buf);
    AppendSeparator(high, buf);
    if (withPassword)
      AppendItem(c, asLiterals, server->LoginPassword, server->LoginPasswordExpression, high, buf);
    else
      AppendItem(c, true, nullptr, nullptr, high, buf);
    AppendSeparator(high, buf);
    if (asLiterals || server->AllowInteractiveLogonExpression == nullptr || c == nullptr) {
      if (server->AllowInteractiveLogon)
        Append(high, buf, qk_keyw::kwTRUE);
      else
        Append(high, buf, qk_keyw::kwFALSE);
    } else {
      c->RebuildExpressionInternal(server->AllowInteractiveLogonExpression, true, high, buf);
    }
  }
}

// --- Client access items ---------------------------------------------------------------

bool ReadClientAccessItem(DWORD high, char* errBuf, CAccessListElem* item, qk_comp::CCompiler& c) {
  if (!c.ReadSomeToken(high, errBuf, vtape::tkIdentifier)) return false;
  const char* word = c.TokenText();
  if (Is(word, QK_RECORD_REF(qk_keyw::kwALLOW)))
    item->flags |= aiAllow;
  else if (Is(word, QK_RECORD_REF(qk_keyw::kwDENY)))
    item->flags |= aiDeny;
  else if (Is(word, QK_RECORD_REF(qk_keyw::kwWIDEN)))
    item->flags |= aiWiden;
  else if (Is(word, QK_RECORD_REF(qk_keyw::kwNARROW)))
    item->flags |= aiNarrow;
  else {
    rtbase::StrAssign(high, errBuf, qk_err::High(qk_err_::_Expected_access_keyword), qk_err_::_Expected_access_keyword);
    return false;
  }
  vtape::TToken t;
  // "," then end, the address, or the first modifier.
  if (!Peek(c, high, errBuf, t)) return true;
  if (t.Kind != vtape::tkComma) {
    item->address = 0;
    SetIP(item->Mask, 0);
    return true;
  }
  c.ReadSomeToken(high, errBuf, vtape::tkComma);
  if (!Peek(c, high, errBuf, t)) return true;
  const bool modifier =
      t.Kind == vtape::tkIdentifier && (rtbase::StrEqual(vtape::kMaxTokenText, t.Text, qk_err::High(qk_keyw::kwCLIENTS),
                                                         qk_keyw::kwCLIENTS) ||
                                        rtbase::StrEqual(vtape::kMaxTokenText, t.Text, qk_err::High(qk_keyw::kwLEVEL),
                                                         qk_keyw::kwLEVEL));
  if (!modifier) {
    vdstr::TDStringA* text = nullptr;
    if (!c.ReadConstantExpressionToDString(high, errBuf, item->AddressExpression, text)) {
      c.AddCompileError(INT(0xFFFFFFFF), 0, "", qk_err::High(qk_err_::_Expected_client_IP),
                        qk_err_::_Expected_client_IP);
      void* p = text;
      if (p) rtbase::StorageFree(p);
      return false;
    }
    item->SetAddress(text);
    void* p = text;
    if (p) rtbase::StorageFree(p);
    if (!Peek(c, high, errBuf, t) || t.Kind != vtape::tkComma) return true;
    c.ReadSomeToken(high, errBuf, vtape::tkComma);
  }
  for (;;) {
    if (!c.ReadSomeToken(high, errBuf, vtape::tkIdentifier)) return false;
    char name[qk_comp::kTokenTextHigh + 1];
    rtbase::StrAssign(qk_comp::kTokenTextHigh, name, qk_comp::kTokenTextHigh, c.TokenText());
    if (Is(name, QK_RECORD_REF(qk_keyw::kwCLIENTS))) {
      if (!c.ReadSomeToken(high, errBuf, vtape::tkEqual)) return false;
      if (!c.ReadConstantExpressionToCardinal(high, errBuf, item->ClientsExpression, item->Clients)) return false;
    } else if (Is(name, QK_RECORD_REF(qk_keyw::kwLEVEL))) {
      if (!c.ReadSomeToken(high, errBuf, vtape::tkEqual)) return false;
      qk_comp::FreeACL(item->Levels, item->LevelCount, &c);
      if (!qk_comp::ReadACL(high, errBuf, item->Levels, item->LevelCount, c)) return false;
    } else {
      rtbase::StrAssign(high, errBuf, qk_err::High(qk_err_::_Expected_access_modifier),
                        qk_err_::_Expected_access_modifier);
      return false;
    }
    if (!Peek(c, high, errBuf, t) || t.Kind != vtape::tkComma) return true;
    c.ReadSomeToken(high, errBuf, vtape::tkComma);
  }
}

void CreateClientAccessString(CAccessListElem* item, bool append, DWORD high, char* text, qk_comp::CCompiler& c) {
  if (!append) text[0] = '\0';
  const DWORD f = item->flags;
  if (f & aiAllow)
    Append(high, text, qk_keyw::kwALLOW);
  else if (f & aiDeny)
    Append(high, text, qk_keyw::kwDENY);
  else if (f & aiNarrow)
    Append(high, text, qk_keyw::kwNARROW);
  else if (f & aiWiden)
    Append(high, text, qk_keyw::kwWIDEN);
  if (item->AddressExpression != nullptr) {
    AppendSeparator(high, text);
    c.RebuildExpressionInternal(item->AddressExpression, true, high, text);
  }
  if (item->ClientsExpression != nullptr) {
    AppendSeparator(high, text);
    Append(high, text, qk_keyw::kwCLIENTS);
    rtbase::StrAppend(high, text, 2, " = ");
    c.RebuildExpressionInternal(item->ClientsExpression, true, high, text);
  }
  if (item->LevelCount != 0) {
    AppendSeparator(high, text);
    Append(high, text, qk_keyw::kwLEVEL);
    rtbase::StrAppend(high, text, 2, " = ");
    char levels[kACLTextHigh + 1] = "";
    qk_comp::RebuildACL(item->Levels, item->LevelCount, kACLTextHigh, levels, c);
    rtbase::StrAppend(high, text, kACLTextHigh, levels);
  }
}

}  // namespace qk_expr
