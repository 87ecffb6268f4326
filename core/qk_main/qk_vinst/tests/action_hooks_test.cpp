// Action hooks of an instrument: indexes, reuse of forgotten slots, and the
// call order at an activation.
#include <gtest/gtest.h>

#include <string>

#include "instrument_fixture.h"

namespace qk_test {
namespace {

class CLoggingHook : public qk_vinst::CActionHook {
 public:
  CLoggingHook(std::string& log, char name) : log_(log), name_(name) {}
  void Action(DWORD reasons) override { log_ += name_ + std::to_string(reasons); }

 private:
  std::string& log_;
  char name_;
};

TEST(ActionHooks, CalledInIndexOrderAndForgottenByIndex) {
  std::string log;
  CLoggingHook a(log, 'a'), b(log, 'b'), c(log, 'c');
  CKitInstrument i;
  i.CallActionHooks(1);  // none registered
  EXPECT_EQ(0u, i.RegisterActionHook(&a));
  EXPECT_EQ(1u, i.RegisterActionHook(&b));
  i.CallActionHooks(4);
  EXPECT_EQ("a4b4", log);
  i.ForgetActionHook(0);
  i.ForgetActionHook(99);  // unknown: ignored
  EXPECT_EQ(0u, i.RegisterActionHook(&c));  // the free slot
  log.clear();
  i.CallActionHooks(2);
  EXPECT_EQ("c2b2", log);
}

}  // namespace
}  // namespace qk_test
