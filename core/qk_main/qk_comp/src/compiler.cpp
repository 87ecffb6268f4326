// The compiler's operations that stand on the token stream alone.
#include "qk_comp/compiler.h"

#include "qk_err/messages.h"
#include "qk_err/record.h"
#include "qk_expr/reference.h"
#include "rtbase/str.h"

namespace qk_comp {

namespace {

// The expectation message of a token kind.
qk_err::TRecordRef Expected(DWORD kind) {
  using namespace qk_err_;
  switch (kind) {
    case vtape::tkIdentifier: return QK_RECORD_REF(_Expected_identifier);
    case vtape::tkString: return QK_RECORD_REF(_Expected_string);
    case vtape::tkNumber: return QK_RECORD_REF(_Expected_number);
    case vtape::tkComma: return QK_RECORD_REF(_Expected_comma);
    case vtape::tkSemicolon: return QK_RECORD_REF(_Expected_semicolon);
    case vtape::tkColon: return QK_RECORD_REF(_Expected_colon);
    case vtape::tkLParen: return QK_RECORD_REF(_Expected_LParenthesis);
    case vtape::tkRParen: return QK_RECORD_REF(_Expected_RParenthesis);
    case vtape::tkLBracket: return QK_RECORD_REF(_Expected_LSquareBracket);
    case vtape::tkRBracket: return QK_RECORD_REF(_Expected_RSquareBracket);
    case vtape::tkLBrace: return QK_RECORD_REF(_Expected_LCurlyBracket);
    case vtape::tkRBrace: return QK_RECORD_REF(_Expected_RCurlyBracket);
    case vtape::tkEqual: return QK_RECORD_REF(_Expected_equ);
    case vtape::tkRange: return QK_RECORD_REF(_Expected_DoublePoint);
    default: return QK_RECORD_REF(_Expected_);
  }
}

}  // namespace

CCompiler::CCompiler() { GlobalTree.SetEngine(qk_expr::itkGlobal, this); }

CCompiler::~CCompiler() { GlobalTree.DisposeTree(); }

bool CCompiler::ReadSomeToken(DWORD high, char* errBuf, DWORD kind) {
  vtape::TToken token;
  char msg[256] = {};
  if (!ReadToken(sizeof msg - 1, msg, token, true)) {
    rtbase::StrAssign(high, errBuf, sizeof msg - 1, msg);
    return false;
  }
  if (token.Kind != kind) {
    const qk_err::TRecordRef m = Expected(kind);
    rtbase::StrAssign(high, errBuf, m.High, m.Text);
    return false;
  }
  if (!ReadToken(sizeof msg - 1, msg, token, false)) {
    rtbase::StrAssign(high, errBuf, sizeof msg - 1, msg);
    return false;
  }
  rtbase::StrAssign(kTokenTextHigh, tokenText_, kTokenTextHigh, token.Text ? token.Text : "");
  return true;
}

bool CCompiler::TokenToType(DWORD high, char* msg, const vtape::TToken& token, DWORD& type) {
  return qk_expr::StringToType(high, msg, token.Length, token.Text ? token.Text : "", type);
}

}  // namespace qk_comp
