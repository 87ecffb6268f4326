// The deferral of a viewer's commands with its handler's window up: a
// registration the worker library refuses sends the command at once (and
// leaves nothing waiting); a registered one waits and comes back as its
// window message once the GUI thread is idle, only while the chart runs.
#include <gtest/gtest.h>

#include <vector>

#include "vi_deview3d/deferred.h"
#include "vi_deview3d/viewer.h"
#include "viewer_host.h"

namespace vi_deview3d_test {
namespace {

using namespace vi_deview3d;

class CTarget : public view::CEventHandler {
 public:
  std::vector<DWORD> Codes;
  void ReceiveEvent(vcore::TEvent* event) override { Codes.push_back(event->Code); }
};

DWORD Refused(w32::HANDLE, const void*, w32::HWND, qk::UINT) { return 1; }

class DeferredCommands : public CPluginSuite {};

TEST_F(DeferredCommands, ARefusedRegistrationSendsAtOnce) {
  CViewer v;
  ASSERT_TRUE(v.deferredHandler.CreatePeerWindow());
  CTarget target;
  const TIdleRegistration saved = SetIdleRegistration(Refused);
  for (DWORD command : {cmUpdate, cmGetLastValue}) v.PostCommand(&target, kCommandEvent, command);
  SetIdleRegistration(saved);
  EXPECT_EQ(target.Codes, (std::vector<DWORD>{cmUpdate, cmGetLastValue}));
  EXPECT_EQ(v.deferredHandler.waiting, 0u) << "nothing waits for a message that never comes";
  // Registered: the command waits; its message while the chart does not
  // run is dropped, which frees the activation command to wait again.
  v.PostCommand(&target, kCommandEvent, cmUpdate);
  EXPECT_EQ(target.Codes.size(), 2u);
  EXPECT_EQ(v.deferredHandler.waiting, 2u);
  ASSERT_TRUE(vi_basic_test::PumpUntil([&] { return v.deferredHandler.waiting == 0; }, 20000));
  EXPECT_EQ(target.Codes.size(), 2u);
  v.deferredHandler.DeletePeerWindow();
  v.Done();
}

}  // namespace
}  // namespace vi_deview3d_test
