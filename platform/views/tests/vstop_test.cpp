// SIGINT, SIGTERM and SIGHUP reach the reading end of the self-pipe; the
// handlers before are back once the object ends; a stop watched at the
// top level ends an open modal run first, and a call made at the top level
// ends a tracking loop first. A recovery file the document's
// folder refuses goes to the user's own recovery folder.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <filesystem>
#include <fstream>

#include "testkit/own_process.h"
#include "testkit/time_scale.h"
#include "views/view.h"
#include "views/vstop.h"
#include "views/vview.h"
#include "views/vwin.h"

namespace {

bool StopReadable(int fd, int timeoutMs) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, timeoutMs) == 1 && (p.revents & POLLIN) != 0;
}

TEST(ViewStopSignals, EachSignalArrivesThroughThePipeAndOneObjectHoldsThem) {
  struct sigaction before[3] {};
  for (int i = 0; i < 3; ++i) ASSERT_EQ(0, ::sigaction(view::kStopSignals[i], nullptr, &before[i]));
  {
    view::CStopSignals stops;
    ASSERT_TRUE(stops.Install());
    view::CStopSignals second;
    EXPECT_FALSE(second.Install()) << "the stops are held already";
    EXPECT_EQ(-1, second.ReadFd());

    EXPECT_FALSE(StopReadable(stops.ReadFd(), 0));
    EXPECT_EQ(0, stops.Take());
    for (const int sig : {SIGTERM, SIGHUP, SIGINT}) {
      ASSERT_EQ(0, ::raise(sig));
      ASSERT_TRUE(StopReadable(stops.ReadFd(), 5000)) << sig;
      EXPECT_EQ(sig, stops.Take());
      EXPECT_FALSE(StopReadable(stops.ReadFd(), 0)) << "Take drains the pipe";
    }

    ASSERT_EQ(0, ::raise(SIGINT));
    ASSERT_EQ(0, ::raise(SIGTERM));
    ASSERT_TRUE(StopReadable(stops.ReadFd(), 5000));
    EXPECT_EQ(SIGTERM, stops.Take()) << "the last one counts";
  }
  for (int i = 0; i < 3; ++i) {
    struct sigaction after {};
    ASSERT_EQ(0, ::sigaction(view::kStopSignals[i], nullptr, &after));
    EXPECT_EQ(before[i].sa_handler, after.sa_handler) << view::kStopSignals[i];
  }
  // Free again for the next holder.
  view::CStopSignals again;
  EXPECT_TRUE(again.Install());
}

// Watched at the top level, a stop that comes during a modal run (a box
// the stop's handler would free) ends the run as its cancel first, and
// the handler is called once, at the top level after the run's end, for
// the two signals that came during it.
TEST(ViewStopSignals, AtTheTopLevelAStopDuringAModalRunEndsTheRunFirst) {
  ASSERT_TRUE(view::Init_());
  view::CView modal;
  modal.Init(vcore::TRect{0, 0, 10, 10});
  std::uint32_t answer = 0;
  int calls = 0, depthAtCall = -1;
  bool runOverAtCall = false;
  {
    view::CStopSignals stops;
    ASSERT_TRUE(stops.InstallAndWatchAtTopLevel([&] {
      ++calls;
      depthAtCall = view::DispatchLoopDepth();
      runOverAtCall = answer != 0;
      view::Quit(0);
    }));
    // The run is ended by the stop, or by the guard with OK.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
      view::EndModalRun(&modal, vcore::cmOK);
      view::Quit(1);
    });
    guard.start(testkit::ScaledMs(10000));
    QTimer::singleShot(0, [&] {
      // Two signals while the run is open.
      QTimer::singleShot(0, [] {
        ::raise(SIGTERM);
        ::raise(SIGHUP);
      });
      answer = modal.Exec();
    });
    view::Run();
    guard.stop();
  }
  modal.Done();
  EXPECT_EQ(vcore::cmCancel, answer);
  EXPECT_EQ(1, calls);
  EXPECT_EQ(0, depthAtCall);
  EXPECT_TRUE(runOverAtCall) << "the handler ran while the modal run was open";
}

// A call requested while a loop that waits for events itself (a held
// button's tracking) waits, with further events queued meanwhile: the wait
// answers FALSE at once, the events left queued, and the call comes once,
// at the top level after the loop has ended, for the two requests made
// inside it; the events are delivered there.
TEST(ViewTopLevelCall, ARequestInATrackingLoopEndsItAndCallsAtTheTopLevel) {
  ASSERT_TRUE(view::Init_());
  struct CCounter : view::CEventHandler {
    int Delivered = 0;
    void ReceiveEvent(vcore::TEvent*) override { ++Delivered; }
  } holder;
  int calls = 0, depthAtCall = -1, taken = 0;
  bool loopOverAtCall = false, loopOver = false;
  view::CTopLevelCall call([&] {
    ++calls;
    depthAtCall = view::DispatchLoopDepth();
    loopOverAtCall = loopOver;
    view::Quit(0);
  });
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [] { view::Quit(1); });
  guard.start(testkit::ScaledMs(10000));
  QTimer::singleShot(0, [&] {
    // Inside the loop's wait, as a signal comes.
    QTimer::singleShot(0, [&] {
      holder.MakeEvent(vcore::evMouseMove, 1);
      holder.MakeEvent(vcore::evMouseUp, 2);
      call.Request();
      call.Request();
      EXPECT_EQ(0, calls) << "called inside the loop";
    });
    vcore::TEvent e;
    while (holder.WaitForEvent(e, testkit::ScaledMs(10000))) ++taken;
    loopOver = true;
  });
  EXPECT_EQ(0, view::Run()) << "the guard ended the run";
  guard.stop();
  EXPECT_EQ(0, taken) << "the loop took events after the request";
  EXPECT_EQ(1, calls);
  EXPECT_EQ(0, depthAtCall);
  EXPECT_TRUE(loopOverAtCall) << "the call came while the loop ran";
  EXPECT_TRUE(testkit::WaitUntil(
      [&] {
        view::ProcessPending();
        return holder.Delivered == 2;
      },
      5000, 1));
  EXPECT_EQ(2, holder.Delivered) << "the events left queued are delivered at the top level";
}

// The recovery file sits beside its document, its extension kept so that
// the same program opens it; a document without a file keeps it in the
// current folder.
// Once the window system has said that the display is gone, a window the
// stop opens (the run's window, a box) and one shown again reach the
// desktop no more: making its window on the broken connection would end
// the program. The loss is told once, to the watcher. In a process of its
// own: the loss lasts for the process.
TEST(ViewDisplayLoss, AfterTheLossNoWindowReachesTheDesktop) {
  if (!testkit::RunInOwnProcess()) return;
  ASSERT_TRUE(view::Init_());
  const auto madeWindows = [] {
    int n = 0;
    for (QWidget* q : QApplication::topLevelWidgets()) n += q->testAttribute(Qt::WA_WState_Created) ? 1 : 0;
    return n;
  };
  view::CBackground bg;
  vwin::CWindow before;
  before.Init(vcore::TRect{10, 10, 200, 100}, vwin::wsTitle | vwin::wsFrame, "před");
  bg.Register(&before);
  ASSERT_GE(madeWindows(), 1) << "a window shown before the loss reaches the desktop";
  int lost = 0;
  view::WatchDisplayLoss([&] { ++lost; });
  qWarning("The X11 connection broke (error 1). Did the X11 server die?");
  qWarning("The X11 connection broke (error 1). Did the X11 server die?");
  EXPECT_EQ(1, lost);
  const int made = madeWindows();
  vwin::CWindow after;
  after.Init(vcore::TRect{40, 40, 200, 100}, vwin::wsTitle | vwin::wsFrame, "po");
  bg.Register(&after);
  before.Hide();
  before.Show();
  EXPECT_EQ(made, madeWindows()) << "a window made after the loss reached the desktop";
  view::WatchDisplayLoss({});
  after.Done();
  before.Done();
}

TEST(ViewRecoveryPath, BesideTheDocumentWithItsExtension) {
  EXPECT_EQ("/a/b/plant.recovery.qk", view::RecoveryPath("/a/b/plant.qk", "untitled.qk"));
  EXPECT_EQ("/a/smena.recovery.TBW", view::RecoveryPath("/a/smena.TBW", "untitled.TBW"));
  EXPECT_EQ("/a/README.recovery", view::RecoveryPath("/a/README", "untitled.qk"));
  EXPECT_EQ((std::filesystem::current_path() / "untitled.recovery.TBW").string(),
            view::RecoveryPath("", "untitled.TBW"));
}

// The document's folder refuses the file (it does not exist): the file
// goes to the user's recovery folder, made for the user alone, a second
// one of the same name numbered beside the first; where the user's folder
// cannot be made either (a file holds its name), both places and their
// reasons are told. In a process of its own, which starts with its
// QK_HOME.
TEST(ViewRecoveryFile, WhatTheDocumentsFolderRefusesGoesToTheUsersOwnFolder) {
  namespace fs = std::filesystem;
  // Named by the test program's process, which the copy knows as its parent.
  const pid_t program = testkit::InOwnProcess() ? ::getppid() : ::getpid();
  const fs::path made = fs::temp_directory_path() / ("qk_recovery_" + std::to_string(program));
  if (!testkit::RunInOwnProcess({{"QK_HOME", (made / "home").string()}})) {
    fs::remove_all(made);
    return;
  }
  const fs::path home = made / "home", dir = made;
  fs::create_directories(dir);
  const view::TRecoveryWriter write = [](const std::string& path, std::string& reason) {
    std::ofstream out(path, std::ios::binary);
    out << "kept";
    if (out.good()) return true;
    reason = "refused";
    return false;
  };
  const std::string beside = (dir / "gone" / "plant.recovery.qk").string();
  std::string written, error;
  ASSERT_TRUE(view::WriteRecoveryFile(beside, write, written, error)) << error;
  EXPECT_EQ((home / "recovery" / "plant.recovery.qk").string(), written);
  EXPECT_EQ(fs::perms::owner_all, fs::status(home / "recovery").permissions() & fs::perms::all);
  ASSERT_TRUE(view::WriteRecoveryFile(beside, write, written, error)) << error;
  EXPECT_EQ((home / "recovery" / "plant.recovery-2.qk").string(), written);
  const std::string own = (dir / "own.recovery.qk").string();
  ASSERT_TRUE(view::WriteRecoveryFile(own, write, written, error));
  EXPECT_EQ(own, written) << "beside the document where its folder takes it";
  fs::remove_all(home / "recovery");
  std::ofstream(home / "recovery") << "x";
  EXPECT_FALSE(view::WriteRecoveryFile(beside, write, written, error));
  EXPECT_EQ("", written);
  EXPECT_NE(std::string::npos, error.find(beside + ": refused")) << error;
  EXPECT_NE(std::string::npos, error.find((home / "recovery").string() + ": ")) << error;
}

}  // namespace
