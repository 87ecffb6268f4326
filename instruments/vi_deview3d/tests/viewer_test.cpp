// A viewer object outside an application: the deferral of its commands
// with its handler's window up (a registration the worker library refuses
// sends the command at once and leaves nothing waiting; a registered one
// waits, and its message is dropped while the chart does not run), its
// block of pick names taken once, the background of blinking, and the
// end of a run, after which no buffer refers to a series the chart freed.
#include <gtest/gtest.h>

#include <vector>

#include "vchtool/chtool.h"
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

TEST_F(DeferredCommands, PickNamesAreTakenOncePerViewer) {
  CViewer a;
  CViewer b;
  const DWORD first = a.pickNameBase;
  EXPECT_GE(b.pickNameBase, first + kCursorPickNames) << "a block of its own";
  for (int run = 0; run < 3; ++run) a.ResetRunData(true);
  EXPECT_EQ(a.pickNameBase, first) << "the same block at every reset";
  a.Done();
  b.Done();
}

TEST_F(DeferredCommands, BlinkingSwapsTheBackground) {
  CViewer v;
  v.chart.Options.BackgroundColor = 0xFFFFFF;
  v.chart.Options.BlinkColor = 0x0000FF;  // red
  v.Blink(true);
  EXPECT_FLOAT_EQ(v.BackgroundColor.r, 1.0f);
  EXPECT_FLOAT_EQ(v.BackgroundColor.g, 0.0f);
  v.Blink(false);
  EXPECT_FLOAT_EQ(v.BackgroundColor.g, 1.0f);
  EXPECT_EQ(v.onBlinkId, kNoMethod) << "no event procedure to call";
  v.Done();
}

TEST_F(DeferredCommands, AtTheEndOfARunNoBufferKeepsAFreedSeries) {
  CViewer v;
  v.chart.ResetLists();
  for (const char* name : {"s.a", "s.b"}) {
    auto* s = new vi_deviewdl::CViewerSeries;
    vchtool::SetText(s->Name, name);
    v.chart.Series->Append(s);
  }
  ASSERT_NE(v.seriesBuffers, nullptr);
  v.seriesBuffers->Reload();
  ASSERT_EQ(v.seriesBuffers->count, 2);
  v.Finalize(false);
  EXPECT_EQ(v.seriesBuffers->count, 0) << "the chart's end of run freed its series";
  EXPECT_EQ(v.chart.Running, 0);
  EXPECT_EQ(v.chart.RunState, kCommandIdle);
  v.Done();
}

}  // namespace
}  // namespace vi_deview3d_test
