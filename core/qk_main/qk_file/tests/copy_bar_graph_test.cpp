// The progress window of a file copy, driven by a thread that plays the
// copying side: totals of bytes read after each block, posted when the
// caller returns at once and sent while the caller waits in the dispatch
// loop, then the end of the copy, which closes the window.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "qk/cp1250.h"
#include "qk_file/copy_bar_graph.h"
#include "qk_main/logo.h"
#include "../../../../platform/views/tests/golden_files.h"
#include "views/vtest.h"
#include "views/view.h"
#include "views/vscreen.h"
#include "views/vview.h"
#include "w32/message.h"
#include "w32/sync.h"
#include "w32/thread.h"

namespace {

using qk::DWORD;

constexpr DWORD kBlock = 65536;

// The copying side of one file: after each block read without error the
// total so far, then the end. A read error on the first block sends no
// total at all.
struct TCopySide {
  w32::HWND Window = nullptr;
  DWORD Size = 0;
  bool ReadError = false;
  bool Send = false;  // the caller waits for the copy

  static DWORD Run(void* p) {
    auto* c = static_cast<TCopySide*>(p);
    DWORD total = 0;
    if (!c->ReadError) {
      do {
        total += std::min(kBlock, c->Size - total);
        if (c->Send)
          w32::SendMessageW(c->Window, qk_file::kCopyProgress, 0, qk::LPARAM(total));
        else
          w32::PostMessageW(c->Window, qk_file::kCopyProgress, 0, qk::LPARAM(total));
      } while (total < c->Size);
    }
    w32::PostMessageW(c->Window, qk_file::kCopyFinished, 0, 0);
    return 0;
  }
};

// The window, recording each message and the bar's value after it.
class CRecordingCopyBar : public qk_file::CCopyBarGraph {
 public:
  std::vector<DWORD> Totals;  // the bar after each progress message
  bool Ended = false;
  qk::BOOL ReceiveMsg(qk::UINT msg, qk::WPARAM wParam, qk::LPARAM lParam, qk::LRESULT& result) override {
    const qk::BOOL handled = CCopyBarGraph::ReceiveMsg(msg, wParam, lParam, result);
    if (msg == qk_file::kCopyFinished) Ended = true;
    if (msg == qk_file::kCopyProgress) Totals.push_back(Bar().Value());
    return handled;
  }
};

class CopyProgressWindow : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(view::Init_()); }

  // What the copy does before its thread starts.
  void Open(CRecordingCopyBar& bar, DWORD size) {
    const std::string first = std::string("kopíruje se"_cz) + " data.bin do kopie.bin";
    const std::string second = std::to_string(size);
    const char* title = "Kopírování"_cz;
    bar.Init(DWORD(std::string(title).size()), title, DWORD(first.size()), first.c_str(), DWORD(second.size()),
             second.c_str(), size);
    vcore::TRect r = bar.Rect;
    r.x = (vcore::ScreenWidth - r.w) / 2;
    r.y = (vcore::ScreenDepth - r.h) / 2;
    bar.NewRect(r);
    background_.RegisterFirst(&bar);
    bar.Select();
    bar.Show();
    bar.Paint();
  }

  // Runs the copying thread; a waiting caller runs the dispatch loop until
  // the thread ended. Then the window's thread handles what is queued.
  void Copy(CRecordingCopyBar& bar, DWORD size, bool readError, bool send) {
    TCopySide side{bar.GetWndHandle(), size, readError, send};
    DWORD id = 0;
    w32::HANDLE thread = w32::CreateThread(nullptr, 0, &TCopySide::Run, &side, 0, &id);
    ASSERT_NE(thread, nullptr);
    if (send) {
      view::EnterDispatchLoop();
      for (;;) {
        w32::MSG msg{};
        while (view::PeekMessageA(&msg, nullptr, 0, 0, w32::PM_REMOVE)) view::DispatchMessageA(&msg);
        if (w32::MsgWaitForMultipleObjects(1, &thread, 0, 5000, w32::QS_ALLINPUT) == w32::WAIT_OBJECT_0) break;
      }
      view::LeaveDispatchLoop();
    } else {
      ASSERT_EQ(w32::WaitForSingleObject(thread, 10000), w32::WAIT_OBJECT_0);
    }
    w32::CloseHandle(thread);
    EXPECT_TRUE(vtest::PumpUntil([&] { return bar.Ended; }, 10000));
  }

  view::CBackground background_;
};

TEST_F(CopyProgressWindow, TotalsArriveInOrderAndTheEndClosesTheWindow) {
  const struct {
    const char* name;
    DWORD size;
    bool readError;
    std::vector<DWORD> totals;
  } cases[] = {
      {"empty", 0, false, {0}},
      {"one block", 65536, false, {65536}},
      {"one byte more", 65537, false, {65536, 65537}},
      {"three blocks", 3 * 65536 - 5, false, {65536, 131072, 3 * 65536 - 5}},
      {"read error", 65537, true, {}},
  };
  for (const bool send : {false, true}) {
    for (const auto& k : cases) {
      SCOPED_TRACE(std::string(k.name) + (send ? " sent" : " posted"));
      CRecordingCopyBar bar;
      Open(bar, k.size);
      ASSERT_EQ(bar.Owner, &background_);
      Copy(bar, k.size, k.readError, send);
      EXPECT_EQ(bar.Totals, k.totals);
      // Closed: out of the background view.
      EXPECT_EQ(bar.Owner, nullptr);
    }
  }
}

TEST_F(CopyProgressWindow, OtherMessagesAreTheWindowsWithTheResultCleared) {
  CRecordingCopyBar bar;
  Open(bar, 10);
  qk::LRESULT result = 77;
  EXPECT_FALSE(bar.ReceiveMsg(w32::WM_USER + 7, 1, 2, result));
  EXPECT_EQ(result, 0);
  result = 77;
  EXPECT_TRUE(bar.ReceiveMsg(qk_file::kCopyProgress, 0, 4, result));
  EXPECT_EQ(result, 0);
  EXPECT_EQ(bar.Bar().Value(), 4u);
  bar.Done();
}

TEST_F(CopyProgressWindow, WindowShowsTitleBothLinesAndTheBar) {
  CRecordingCopyBar bar;
  Open(bar, 200000);
  EXPECT_EQ(bar.WinTitle(), std::string("Kopírování"_cz));
  EXPECT_EQ(std::string(bar.LeftText()), std::string("kopíruje se"_cz) + " data.bin do kopie.bin");
  EXPECT_STREQ(bar.RightText(), "200000");
  qk::LRESULT result = 0;
  bar.ReceiveMsg(qk_file::kCopyProgress, 0, 100000, result);
  const QImage image = vtest::WindowImage(&bar);
  ASSERT_FALSE(image.isNull());
  // Title, both lines and the bar as drawn; texts may differ slightly
  // between font builds.
  ExpectGolden("copy_progress", image, 48, 0.03);
  // The bar is filled about half way: its filled part and the rest look
  // different in the picture.
  const std::int32_t filled = bar.Bar().FilledWidth();
  EXPECT_GT(filled, qk_tool::kBarWidth / 2 - 4);
  EXPECT_LT(filled, qk_tool::kBarWidth / 2 + 4);
  // The client area's corner in the picture (the frame is as wide at the
  // bottom as at the sides).
  std::int32_t cw = 0, ch = 0;
  bar.GetClientSize(cw, ch);
  EXPECT_EQ(cw, qk_tool::kBarGraphWidth);
  EXPECT_EQ(ch, qk_tool::kBarGraphDepth);
  const std::int32_t fx = (image.width() - cw) / 2, fy = image.height() - ch - fx;
  const std::int32_t y = fy + qk_tool::kBarTop + qk_tool::kBarDepth / 2;
  const QRgb inFilled = image.pixel(fx + qk_tool::kBarLeft + filled / 2, y);
  const QRgb inRest = image.pixel(fx + qk_tool::kBarLeft + filled + (qk_tool::kBarWidth - filled) / 2, y);
  EXPECT_NE(inFilled, inRest);
  bar.Done();
}

TEST(ProgressWindowPlace, MiddleOfTheScreenOrBelowTheLogo) {
  EXPECT_EQ(qk_tool::BarGraphTop(vcore::TRect{}), vcore::ScreenDepth / 2 - 31);
  EXPECT_EQ(qk_tool::BarGraphTop(vcore::TRect{100, 100, 300, 200}), 310);
  // Too little room below the logo: near the bottom of the screen.
  const std::int32_t frame = 2 * (vcore::NoZoomFrameWidth + 2 * vcore::HeightOfFrame);
  const std::int32_t title = vcore::WinTitleSize + 2 * vcore::HeightOfTitle;
  EXPECT_EQ(qk_tool::BarGraphTop(vcore::TRect{0, vcore::ScreenDepth - 100, 10, 50}),
            vcore::ScreenDepth - (frame + title + 62));
}

}  // namespace
