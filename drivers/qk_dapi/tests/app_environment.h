// A running application as a driver sees it: a compiler whose redirection
// rules are read from a file, and a driver object whose 32-bit handle is
// the environment the driver API library is given (the core's callback
// answers it with the compiler's redirection).
#pragma once

#include <string>

#include "qk_comp/compiler.h"
#include "qk_drv_impl/core_driver.h"

namespace dapi_test {

class TApplicationDriver : public qk_drv_impl::CCoreDriver {
 public:
  qk::DWORD Environment() { return RegisterHandle(); }
};

struct TApplication {
  qk_comp::CCompiler Compiler;
  TApplicationDriver Driver;
  // redirectionFile: the rules ("*.par = params; new"), relative to its folder.
  explicit TApplication(const std::string& redirectionFile) {
    Compiler.Redirection.Load(qk::DWORD(redirectionFile.size()), redirectionFile.c_str());
    Driver.Compiler = &Compiler;
  }
  ~TApplication() { Driver.Done(); }
  qk::DWORD Environment() { return Driver.Environment(); }
};

}  // namespace dapi_test
