// The new-application wizard at the desktop, for the tests that go
// through it: qk5 started without an application asks what to do in its
// start box, whose OK ("Vytvořit novou aplikaci" is chosen) opens the
// wizard, a window of its own; Next through its pages, Finish on the last
// one and OK on its summary make "nová aplikace.qk" in the projects folder
// it proposes, which the environment then shows.
//
// Where things are: the start box's and the wizard's sizes and the points
// of their buttons (points of the window; the wizard's thin title bar lies
// above the client area it lays out).
//
// Threads: the test's. Errors: gtest failures (call with
// ASSERT_NO_FATAL_FAILURE) or 0 for a window that did not come.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "frames.h"
#include "pictures.h"

namespace desktop_test {

inline constexpr int kBoxW = 332, kBoxH = 362, kBoxOkX = 277, kBoxOkY = 340;
inline constexpr int kWizardW = 512, kWizardH = 384 + kThinTitleHeight;
inline constexpr int kWizardButtonY = 371 + kThinTitleHeight, kWizardNextX = 353, kSummaryOkX = 258;
// The pages of the default choices: Next seven times from page 1 to 8,
// then Finish.
inline constexpr int kWizardNextClicks = 7;
// The page's part of the wizard (right of the picture column).
inline constexpr int kWizardPageX = 150, kWizardPageY = 8 + kThinTitleHeight, kWizardPageW = 350, kWizardPageH = 330;
// The projects folder the wizard proposes below HOME, and the file it makes
// there with its default choices.
inline constexpr char kProjectsFolder[] = "Projekty Quorvik Lab";
inline constexpr char kNewApplicationFile[] = "nová aplikace.qk";

// The program's viewable window of the size (the start box, the wizard),
// waited for; 0 when none came.
inline desktop::TWindow WaitSizedWindow(const desktop::CDisplay& x, const desktop::CProgram& program, int width,
                                        int height) {
  desktop::TWindow found = 0;
  desktop::WaitUntil([&] {
    for (const desktop::TWindow w : x.FindWindows(".*", program.Pid())) {
      const auto g = x.Geometry(w);
      if (g && g->Width == width && g->Height == height && x.IsViewable(w)) found = w;
    }
    return found != 0;
  });
  return found;
}

// The points of the wizard's page part that differ between two pictures.
inline int WizardPageDiffering(const QImage& a, const QImage& b) {
  return DifferingPoints(a, b, kWizardPageX, kWizardPageY, kWizardPageW, kWizardPageH);
}

// The start box's OK clicked once it is painted, and the wizard that it
// opens, steady (wizard).
inline void OpenNewApplicationWizard(const desktop::CDisplay& x, const desktop::CProgram& qk5,
                                     const desktop::fs::path& folder, desktop::TWindow& wizard) {
  const desktop::TWindow box = WaitSizedWindow(x, qk5, kBoxW, kBoxH);
  ASSERT_NE(0u, box) << "no start box\n" << qk5.Err();
  const auto b = x.Geometry(box);
  ASSERT_TRUE(b);
  ASSERT_TRUE(WaitScreen(x, folder / "box.png", [&](const QImage& p) {
    return TextOnRow(p, b->Y + kBoxOkY, b->X + kBoxOkX - 20, b->X + kBoxOkX + 20);
  }));
  ASSERT_TRUE(x.Click(b->X + kBoxOkX, b->Y + kBoxOkY));
  wizard = WaitSizedWindow(x, qk5, kWizardW, kWizardH);
  ASSERT_NE(0u, wizard) << "the wizard is no window of its own\n" << qk5.Err();
  ASSERT_TRUE(x.WaitSteady(wizard));
}

// The wizard's picture (null when none was taken).
inline QImage WizardPicture(const desktop::CDisplay& x, desktop::TWindow wizard, const desktop::fs::path& file) {
  return x.ScreenshotWindow(wizard, file) ? QImage(QString::fromStdString(file.string())) : QImage();
}

// Next clicked on every page and Finish on the last (the wizard at w),
// each click waited for until another page is painted whole; page is told
// of each page but the summary, painted.
template <class OnPage>
void WizardToTheSummary(const desktop::CDisplay& x, const desktop::CProgram& qk5, desktop::TWindow wizard,
                        const desktop::TRect& w, const desktop::fs::path& folder, OnPage page) {
  QImage shown;
  ASSERT_TRUE(desktop::WaitUntil([&] {
    shown = WizardPicture(x, wizard, folder / "page_1.png");
    return !shown.isNull() && TextOnRow(shown, kWizardButtonY, kWizardNextX - 20, kWizardNextX + 20);
  }));
  for (int i = 0; i <= kWizardNextClicks; ++i) {
    const std::string name = i < kWizardNextClicks ? "page_" + std::to_string(i + 2) : "summary";
    const desktop::fs::path file = folder / (name + ".png");
    ASSERT_TRUE(x.Click(w.X + kWizardNextX, w.Y + kWizardButtonY));
    QImage next;
    ASSERT_TRUE(desktop::WaitUntil([&] {
      next = WizardPicture(x, wizard, file);
      return !next.isNull() && WizardPageDiffering(next, shown) > 500;
    })) << "the click " << i + 1 << " on Next showed no new page; see " << file << "\n"
        << qk5.Err();
    ASSERT_TRUE(desktop::WaitUntil([&] {
      const QImage again = WizardPicture(x, wizard, file);
      const bool same = !again.isNull() && WizardPageDiffering(again, next) == 0;
      next = again;
      return same;
    }));
    if (i < kWizardNextClicks) page(next, file);
    shown = next;
  }
}

// The whole way with the default choices: the start box, every page, and
// the summary's OK; the environment then names the new file in its title.
inline void MakeNewApplication(const desktop::CDisplay& x, const desktop::CProgram& qk5,
                               const desktop::fs::path& folder) {
  desktop::TWindow wizard = 0;
  ASSERT_NO_FATAL_FAILURE(OpenNewApplicationWizard(x, qk5, folder, wizard));
  const auto w = x.Geometry(wizard);
  ASSERT_TRUE(w);
  ASSERT_NO_FATAL_FAILURE(WizardToTheSummary(x, qk5, wizard, *w, folder, [](const QImage&, const desktop::fs::path&) {}));
  ASSERT_TRUE(x.Click(w->X + kSummaryOkX, w->Y + kWizardButtonY));
  EXPECT_TRUE(desktop::WaitUntil([&] { return !x.IsViewable(wizard); })) << "the summary does not close";
  ASSERT_NE(0u, x.WaitWindow("Quorvik Lab - .*aplikace\\.qk", qk5.Pid())) << qk5.Err();
}

}  // namespace desktop_test
