// Test doubles of the runtime services a compiler asks for while it builds
// a module: system variables that answer "not a value", an application
// manager that takes every application, and module services installed for
// the double's lifetime that answer as a host without drivers would. Tests
// override only what they watch.
//
// Threads: the GUI thread of the test. The services are process-wide: one
// double installed at a time; its destructor puts back what was installed.
#pragma once

#include "qk_comp/module_services.h"
#include "qk_serv/apps.h"
#include "qk_serv/sysvars.h"
#include "qk_vinst/error_record.h"

namespace qk_test {

// System variables that have no value and refuse every write.
class CNoValueSysVars : public qk_serv::CSysVarManager {
 public:
  void GetSysVar(qk_expr::CDataElement*, qk_def::TValue& value) override { value.Type = qk_def::vtNotAValue; }
  bool SetSysVar(qk_expr::CDataElement*, qk_def::TValue) override { return false; }
};

// An application manager that takes every application and starts none.
class CAcceptingApps : public qk_serv::CAppManager {
 public:
  bool MakeApplication(qk::DWORD, const char*, qk::DWORD, const char*, const qk_serv::TAppRect&, bool, bool,
                       qk::DWORD, char*) override {
    return true;
  }
};

// Module services without drivers: no library is found, no parameter file
// is checked, the kernel's host is the one given (null: none).
class CModuleServicesDouble : public qk_comp::IModuleServices {
 public:
  explicit CModuleServicesDouble(qk_core::CCoreHost* host = nullptr) : host_(host) {
    previous_ = qk_comp::SetModuleServices(this);
  }
  ~CModuleServicesDouble() override { qk_comp::SetModuleServices(previous_); }
  CModuleServicesDouble(const CModuleServicesDouble&) = delete;
  CModuleServicesDouble& operator=(const CModuleServicesDouble&) = delete;

  qk_serv::CSysVarManager* MakeSysVarManager(qk_comp::CCompiler&, qk_vinst::TErrorRecord&) override {
    return new CNoValueSysVars;
  }
  qk_serv::CAppManager* MakeAppManager(qk_comp::CCompiler&) override { return new CAcceptingApps; }
  qk_core::CCoreHost* CoreHost(qk_comp::CCompiler&) override { return host_; }
  bool GetDriverLibrary(qk_comp::CCompiler&, qk::DWORD, const char*, qk::DWORD&) override { return false; }
  qk::DWORD CheckDriverParameters(qk_comp::CCompiler&, qk_data::CDriversTreeElem&, qk::DWORD, const char*,
                                  qk::DWORD, const char*, qk::DWORD, char*) override {
    return qk_comp::dcNoDriver;
  }
  void BindDriver(qk_comp::CCompiler&, qk_data::CDriversTreeElem&, qk::DWORD, const char*, qk::DWORD,
                  const char*, bool) override {}
  void RunDriver(qk_data::CDriversTreeElem&) override {}
  void StopDriver(qk_data::CDriversTreeElem&) override {}

 private:
  qk_core::CCoreHost* host_;
  qk_comp::IModuleServices* previous_ = nullptr;
};

}  // namespace qk_test
