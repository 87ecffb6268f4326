// The editors' test host itself: the fixture compiles for editing through
// the core's instrument manager, the test instrument library and the test
// driver without a message; its instruments stand on their panels; the
// module written back compiles again without a message into the same text;
// and nothing has reached the environment's receiver.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "edit_host.h"
#include "editors_fixture.h"
#include <cstring>

#include "qk_comp/compiler.h"
#include "qk_expr/convert.h"
#include "qk_expr/tree.h"
#include "qk_net/value.h"
#include "qk_expr/element.h"
#include "qk_vinst/instrument.h"
#include "w32/codepage.h"

namespace {

using qk_edit_host::CEditHost;
using qk_edit_host::CEditorsIDE;
using qk_edit_host::TMessage;

std::string Joined(const std::vector<TMessage>& messages) {
  std::string out;
  for (const TMessage& m : messages) out += (m.Error ? "error: " : "warning: ") + m.Text + "\n";
  return out;
}

class EditHost : public qk_edit_host::CEditorsSuite {};

TEST_F(EditHost, TheFixtureCompilesWithoutMessagesAndItsInstrumentsStandOnTheirPanels) {
  EXPECT_TRUE(host->Messages.empty()) << Joined(host->Messages);
  for (const char* name : {"first", "second", "third"}) {
    qk_vinst::CInstrument* probe = host->Instrument(name);
    ASSERT_NE(nullptr, probe) << name;
    ASSERT_NE(nullptr, probe->PVOwner) << name;
  }
  EXPECT_EQ(host->Instrument("left"), host->Instrument("first")->PVOwner);
  EXPECT_EQ(host->Instrument("right"), host->Instrument("third")->PVOwner);
  EXPECT_NE(nullptr, host->Instrument("clock"));
  EXPECT_NE(nullptr, host->Instrument("choice"));
  for (const char* name : {"limit_high", "greeting", "level", "samples", "packet", "kept", "pressure", "doubled"})
    EXPECT_NE(nullptr, host->Element(name)) << name;
  EXPECT_EQ(nullptr, host->Element("nothing_of_that_name"));
}

TEST_F(EditHost, TheModuleWrittenBackCompilesAgainIntoTheSameText) {
  std::string first, second;
  std::vector<TMessage> messages;
  ASSERT_TRUE(host->WrittenBack(first, second, messages)) << host->Error << Joined(messages) << first;
  EXPECT_TRUE(messages.empty()) << Joined(messages);
  EXPECT_EQ(first, second);
  // What the probes read is written back with them.
  for (const char* text : {"probe first;", "caption = 'první'", "count = 3;", "limit = 2.5;", "mode = slow;",
                           "bits = a, c;", "flag;", "range = 45;", "delay = 1.5;", "most = 7;", "partner = second;",
                           "listeners = second, third;", "on_change = Reset;", "procedure Reset", "driver",
                           "qkt_drv_narrow"})
    EXPECT_NE(std::string::npos, first.find(w32::Utf8ToCp1250(text))) << text << "\n" << first;
}

TEST_F(EditHost, TheProbesNativeProcedureSetLevelTakesANumberAndGivesBackByReference) {
  qk_vinst::CInstrument* probe = host->Instrument("first");
  ASSERT_NE(nullptr, probe);
  const char* signature = "SetLevel#n&n";
  char declared[64] = "";
  const qk::DWORD id = probe->GetIdOfName(qk::DWORD(std::strlen(signature)), signature, true, 63, declared);
  ASSERT_NE(qk_expr::kNoMethod, id);
  EXPECT_STREQ(signature, declared);
  qk_def::TValue arguments[2] = {};
  qk_def::SetValueLongReal(&arguments[0], 7.5);
  qk_def::SetValueLongReal(&arguments[1], -1);
  qk_def::TValue result{};
  char err[64] = "";
  ASSERT_TRUE(probe->Invoke(id, arguments, result, 63, err)) << err;
  EXPECT_EQ(0.0, qk_expr::ValueToLongReal(arguments[1]));  // the level before
  ASSERT_TRUE(probe->Invoke(id, arguments, result, 63, err)) << err;
  EXPECT_EQ(7.5, qk_expr::ValueToLongReal(arguments[1]));
  qk_def::DoneValue(&result);
  for (qk_def::TValue& v : arguments) qk_def::DoneValue(&v);
}

TEST_F(EditHost, TheEnvironmentsReceiverHasRecordedNothing) { EXPECT_TRUE(ide->Receiver.Commands.empty()); }

}  // namespace

// A program of its own: the host starts the core once for the process.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
