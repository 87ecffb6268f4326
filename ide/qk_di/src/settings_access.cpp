// The stop access row's editor: the core's access box made and read for
// the settings sheet. Built on its own: the core's access box header and
// its choice boxes header name one constant each their own way.
#include <string>

#include "qk_comp/compiler.h"
#include "qk_di/settings_sheet.h"
#include "qk_sdiv/expression_editors.h"
#include "qk_vinst/error_record.h"

namespace qk_disys {

view::CView* MakeAccessBox(qk_comp::CCompiler* compiler, const std::string& text) {
  auto* b = new qk_sdiv::CAccessPopUpBox;
  b->Init(vcore::TRect{}, compiler, compiler != nullptr ? &compiler->GlobalFrame : nullptr);
  b->SetAccessString(DWORD(text.size()), text.c_str());
  return b;
}

bool AccessBoxText(view::CView* editor, std::string& text) {
  auto* b = dynamic_cast<qk_sdiv::CAccessPopUpBox*>(editor);
  if (b == nullptr) return false;
  std::string buffer(qk_vinst::kErrorTextHigh + 1, '\0');
  b->GetAccessString(qk_vinst::kErrorTextHigh, buffer.data());
  text = buffer.c_str();
  return true;
}

}  // namespace qk_disys
