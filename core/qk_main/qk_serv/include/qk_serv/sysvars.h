// The system-variable manager as the data elements use it: the current
// value of a system variable and its setting. The compiler keeps one
// (qk_comp::CCompiler::PSysVarManager); the runtime services provide it.
//
// Threads: the engine's (GUI) thread. Errors: SetSysVar answers false when
// the variable cannot be set; GetSysVar always fills the value.
#pragma once

#include "qk_net/value.h"

namespace qk_expr {
class CDataElement;
}

namespace qk_serv {

class CSysVarManager {
 public:
  virtual ~CSysVarManager() = default;
  virtual void GetSysVar(qk_expr::CDataElement* element, qk_def::TValue& value) = 0;
  virtual bool SetSysVar(qk_expr::CDataElement* element, qk_def::TValue value) = 0;
};

}  // namespace qk_serv
