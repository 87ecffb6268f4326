// Checking and reading expressions given as text.
#include "qk_tool/expressions.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "qk/cp1250.h"
#include "qk_comp/buffers.h"
#include "qk_comp/compiler.h"
#include "qk_err/status.h"
#include "qk_expr/source_buffer.h"
#include "qk_vinst/instrument.h"
#include "rtbase/str.h"
#include "views/vtape.h"

namespace qk_tool {

namespace {

const char* const kExpectedExpression = "očekáván výraz"_cz;
const char* const kWrongType = "nesprávný typ"_cz;
constexpr char kTextEnd[] = ";;";

void FailExpression(qk_vinst::TErrorRecord& error, const char* message, qk::INT position) {
  rtbase::StrAssign(qk_vinst::kErrorTextHigh, error.Message, DWORD(std::strlen(message)), message);
  error.SourcePosition = position;
}

// Compiles the text for the instrument and runs one read: keep is true
// for the read forms (the tree goes to the caller), false for the check
// forms (read through the instrument and freed at once).
bool CompileExpressionText(std::string text, qk_vinst::CInstrument* instrument, qk_comp::CCompiler* compiler, bool keep,
             qk_expr::TExprTreeRecord** expression, DWORD& type, qk_vinst::TErrorRecord& error) {
  error = qk_vinst::TErrorRecord{};
  if (expression) *expression = nullptr;
  if (instrument == nullptr || compiler == nullptr || text.empty()) return false;
  const DWORD textLength = DWORD(text.size());
  text += kTextEnd;
  if (text.size() > kExpressionTextMax) text.resize(kExpressionTextMax);

  qk_comp::CLinkBuffer own;
  qk_comp::CLinkBuffer* buffer = &own;
  qk_expr::CSourceTextBuffer* shared = nullptr;
  if (compiler->GetSourceBuffer(qk_expr::kLinkBufferId, shared))
    if (auto* link = dynamic_cast<qk_comp::CLinkBuffer*>(shared)) buffer = link;
  buffer->Init(text.data(), DWORD(text.size()));
  const DWORD status = compiler->StartCompileText(buffer, false, instrument);
  if (status != 0) {
    qk_err::GetErrorMessage(status, qk_vinst::kErrorTextHigh, error.Message);
    error.SourcePosition = 0;
    return false;
  }
  // The instrument's local names are visible while its frame is pushed.
  const bool pushed = instrument->StackDepth == 0;
  if (pushed) instrument->PushStackFrame(false);

  char message[qk_vinst::kErrorTextHigh + 1] = "";
  const auto readFailed = [&](const char* text) {
    FailExpression(error, text[0] ? text : kExpectedExpression, qk::INT(buffer->GetPos()));
  };
  bool ok = false;
  qk_expr::TExprTreeRecord* tree = nullptr;
  DWORD found = 0;
  if (!keep) {
    if (!instrument->ReadExpression(qk_vinst::kErrorTextHigh, message, tree, kAnyExpressionType)) {
      readFailed(message);
    } else {
      found = compiler->GetExpressionType(tree);
      instrument->FreeExpression(tree);
      message[0] = 0;
      if (!instrument->ReadSemicolon(qk_vinst::kErrorTextHigh, message))
        FailExpression(error, kExpectedExpression, qk::INT(buffer->GetPos()));
      else
        ok = true;
    }
  } else {
    tree = compiler->ReadExpression(qk_vinst::kErrorTextHigh, message, kAnyExpressionType);
    if (tree == nullptr) {
      readFailed(message);
    } else {
      vtape::TToken token;
      message[0] = 0;
      if (!compiler->ReadToken(qk_vinst::kErrorTextHigh, message, token, false) ||
          token.Kind != vtape::tkSemicolon) {
        FailExpression(error, kExpectedExpression, qk::INT(buffer->GetPos()));
        compiler->FreeExpression(tree);
        tree = nullptr;
      } else {
        found = compiler->GetExpressionType(tree);
        ok = true;
      }
    }
  }
  if (ok && type != kAnyExpressionType && found != type) {
    FailExpression(error, kWrongType, qk::INT(textLength + 1));
    if (tree) compiler->FreeExpression(tree);
    tree = nullptr;
    ok = false;
  }
  if (ok && type == kAnyExpressionType) type = found;
  if (ok && keep && expression) *expression = tree;

  if (pushed) instrument->PopStackFrame();
  compiler->StopCompileText();
  return ok;
}

std::string BoundedExpressionText(DWORD high, const char* text) {
  return text ? std::string(text, rtbase::StrLength(high, text)) : std::string();
}

std::string ExpressionTextOf(const vdstr::TDStringA* text) {
  if (text == nullptr) return {};
  return std::string(text->Chars(), std::min<DWORD>(text->length, kExpressionTextMax));
}

}  // namespace

bool CheckExpressionString(DWORD high, const char* text, DWORD& type, qk_vinst::CInstrument* instrument,
                           qk_vinst::TErrorRecord& error) {
  return CompileExpressionText(BoundedExpressionText(high, text), instrument, instrument ? instrument->PCompiler : nullptr, false, nullptr,
                 type, error);
}

bool CheckExpressionDString(const vdstr::TDStringA* text, DWORD& type, qk_vinst::CInstrument* instrument,
                            qk_vinst::TErrorRecord& error) {
  return CompileExpressionText(ExpressionTextOf(text), instrument, instrument ? instrument->PCompiler : nullptr, false, nullptr, type,
                 error);
}

bool ReadExpressionString(DWORD high, const char* text, qk_vinst::CInstrument* instrument,
                          qk_comp::CCompiler* compiler, qk_expr::TExprTreeRecord*& expression, DWORD& type,
                          qk_vinst::TErrorRecord& error) {
  return CompileExpressionText(BoundedExpressionText(high, text), instrument, compiler, true, &expression, type, error);
}

bool ReadExpressionDString(const vdstr::TDStringA* text, qk_vinst::CInstrument* instrument,
                           qk_comp::CCompiler* compiler, qk_expr::TExprTreeRecord*& expression, DWORD& type,
                           qk_vinst::TErrorRecord& error) {
  return CompileExpressionText(ExpressionTextOf(text), instrument, compiler, true, &expression, type, error);
}

}  // namespace qk_tool
