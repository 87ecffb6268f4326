// Editing the attributes of a data element through their texts: one
// attribute's text is compiled in a text of its own and read by slot 67; a
// reset takes an attribute (or one entry of a list attribute) away.
// Copying takes the attributes another element was given: the source
// describes them as a brace block, which this element reads as if edited.
#include <cstring>

#include "qk_attr/attributes.h"
#include "qk_comp/buffers.h"
#include "qk_comp/compiler.h"
#include "qk_err/codes.h"
#include "qk_err/messages.h"
#include "qk_err/record.h"
#include "qk_expr/element.h"
#include "qk_expr/notify.h"
#include "qk_sys/scheduler.h"
#include "rtbase/str.h"

namespace qk_expr {

namespace element_edit_ {

// Attribute properties used here.
constexpr DWORD apList = 1u << 1;
constexpr DWORD apNeedsRebuild = 1u << 19;
constexpr DWORD apCannotReset = 1u << 30;
// The engine's flag of a change made from an editor.
constexpr DWORD efEditorChange = 1u << 28;
// Purpose of a change from an editor.
constexpr DWORD kPurposeEditor = 1;
// Describe flags of a copy: enumerator start, one-line brace block,
// keyword, value, given attributes; a common container adds bit 23.
constexpr DWORD kCopyDescribe = 0x8BA;
constexpr DWORD kDescribeContainer = 1u << 23;
constexpr DWORD kFirstAttribute = 2;
constexpr DWORD kLastAttribute = 145;
constexpr DWORD kSectionNameAttribute = 2;
constexpr DWORD kNameAttribute = 23;

// The source text of a copy: the names stay the target's own, so the
// element's and its section's names are left out.
class CCopyEnumerator : public CSourceTextElementEnumerator {
 public:
  void Attribute(DWORD attribute, DWORD flags, const char* keyword, const char* value, const char* third, DWORD word,
                 qk_desc::TSyntaxToken token, std::uint64_t attributes, qk_desc::TExclusiveAttributes exclusive,
                 const char* hint) override {
    if (attribute == kSectionNameAttribute || attribute == kNameAttribute) return;
    CSourceTextElementEnumerator::Attribute(attribute, flags, keyword, value, third, word, token, attributes,
                                            exclusive, hint);
  }
};

DWORD Properties(DWORD attribute) {
  const qk_attr::TAttributeRecord* r = qk_attr::GetAttributeRecord(attribute);
  return r ? r->Properties : 0;
}

// Sets the engine's editor flag for the time of a call from an editor.
class CEditorChange {
 public:
  CEditorChange(qk_comp::CCompiler* c, DWORD purpose)
      : c_(purpose == kPurposeEditor && c && !(c->Flags & efEditorChange) ? c : nullptr) {
    if (c_) c_->Flags |= efEditorChange;
  }
  ~CEditorChange() {
    if (c_) c_->Flags &= ~efEditorChange;
  }

 private:
  qk_comp::CCompiler* c_;
};

// Compiles text for the element: the text is loaded into the compiler's
// link buffer (or one of its own when the compiler has none), read with the
// element as the current element and, when no instrument is being
// compiled, with the compiler's default instrument (its scheduler). read
// reads the text with the editor's 511-character message buffer. Status 0,
// the code of a text that could not be started, or ecGenericCompileError
// when read failed or compile errors were counted meanwhile.
template <class TRead>
DWORD CompileText(CDataElement* element, qk_comp::CCompiler* c, char* text, TRead read) {
  element->SetRTFlags(rtfTextReader);
  qk_comp::CLinkBuffer own;
  qk_comp::CLinkBuffer* buffer = &own;
  qk_expr::CSourceTextBuffer* shared = nullptr;
  if (c->GetSourceBuffer(kLinkBufferId, shared))
    if (auto* link = dynamic_cast<qk_comp::CLinkBuffer*>(shared)) buffer = link;
  buffer->Init(text, DWORD(std::strlen(text)));
  qk_expr::CIdTreeElem* current = c->PCurrentElement;
  qk_vinst::CInstrument* compiled = c->PCompiledInstrument;
  c->PCurrentElement = element;
  DWORD status = c->StartCompileText(buffer, false, compiled ? compiled : c->PScheduler);
  if (status != 0) {
    c->AddCompileErrorCode(-1, status);
  } else {
    const DWORD errorsBefore = c->GetErrorCount();
    char msg[kAttributeTextHigh + 1] = "";
    if (!read(kAttributeTextHigh, msg) || c->GetErrorCount() != errorsBefore) status = qk_err::ecGenericCompileError;
    c->StopCompileText();
  }
  c->PCompiledInstrument = compiled;
  c->PCurrentElement = current;
  element->ClearRTFlags(rtfTextReader);
  return status;
}

}  // namespace element_edit_

using element_edit_::CEditorChange;
using element_edit_::Properties;

DWORD CDataElement::SetAttributeData(DWORD purpose, DWORD attribute, INT index, char* text, bool& flag) {
  flag = (Properties(attribute) & element_edit_::apNeedsRebuild) != 0;
  qk_comp::CCompiler* c = PExpressionEngine;
  if (c == nullptr || text == nullptr) return qk_err::ecGenericCompileError;
  CEditorChange editor(c, purpose);
  return element_edit_::CompileText(this, c, text, [&](DWORD high, char* msg) {
    if (ReadAttributeData(high, msg, attribute, index, false) != 0) return true;
    AddError(high, msg);
    return false;
  });
}

DWORD CDataElement::ResetAttributeData(DWORD purpose, DWORD attribute, INT index, bool& flag) {
  flag = false;
  const DWORD props = Properties(attribute);
  if (props & element_edit_::apCannotReset) {
    AddErrorCode(qk_err::ecUnableToDeleteRequiredAttribute);
    return qk_err::ecUnableToDeleteRequiredAttribute;
  }
  CEditorChange editor(PExpressionEngine, purpose);
  if (props & element_edit_::apList) {
    char msg[kAttributeTextHigh + 1] = "";
    if (ReadAttributeData(kAttributeTextHigh, msg, attribute, index, true) == 0) {
      AddError(kAttributeTextHigh, msg);
      return qk_err::ecGenericCompileError;
    }
  } else {
    SetAttributeGiven(attribute, false);
  }
  flag = (props & element_edit_::apNeedsRebuild) != 0;
  return 0;
}

DWORD CDataElement::CopyAttributes(CDataElement* source, bool& flag) {
  flag = false;
  qk_comp::CCompiler* c = PExpressionEngine;
  if (c == nullptr || source == nullptr) return qk_err::ecGenericCompileError;
  char text[CSourceTextElementEnumerator::kOutputHigh + 1] = "";
  element_edit_::CCopyEnumerator enumerator;
  enumerator.SetOutput(text);
  source->DescribeAttributes(element_edit_::kCopyDescribe | ((RTFlags & rtfSectionSelf) ? element_edit_::kDescribeContainer : 0),
                             &enumerator);
  const DWORD status = element_edit_::CompileText(this, c, text, [&](DWORD high, char* msg) {
    vtape::TToken t;
    if (!c->ReadToken(high, msg, t, false) || t.Kind != vtape::tkLBrace) {
      AddError(qk_err::High(qk_err_::_Expected_LCurlyBracket), qk_err_::_Expected_LCurlyBracket);
      return false;
    }
    if (ReadAttributesChain(high, msg, (RTFlags & rtfSectionSelf) != 0, true)) return true;
    AddError(high, msg);
    return false;
  });
  if (status == 0) {
    for (DWORD a = element_edit_::kFirstAttribute; a <= element_edit_::kLastAttribute; ++a)
      if (IsAttributeGiven(a) && (Properties(a) & element_edit_::apNeedsRebuild)) flag = true;
  }
  return status;
}

}  // namespace qk_expr
