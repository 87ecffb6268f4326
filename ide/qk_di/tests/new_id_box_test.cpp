// The new identifier dialog, run modally and driven from a timer: a name
// and the section of a new element, a name that begins with a digit held
// back, trimming, the window's close box as Cancel, and a kind without
// sections.
#include "di_host.h"
#include "temp_home.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <functional>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "qk/cp1250.h"
#include "qk_di/new_id_box.h"
#include "utilkit/rect.h"

using namespace qk::literals;

namespace new_id_box_tests {

using qk::DWORD;

class NewIdBox : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(view::Init_()); }
  void SetUp() override { bg_ = &bg; }
  // Runs the dialog while the steps run one by one from a timer; each step
  // gets the dialog's window (the modal view on top).
  bool Run(qk_comp::CCompiler* compiler, DWORD kind, bool sectionMode, std::vector<std::function<void()>> steps) {
    std::size_t next = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
      if (next < steps.size()) steps[next++]();
    });
    timer.start(5);
    return qk_dicom::DoNewIdBox({0, 0, 0, 0}, &bg, compiler, kind, sectionMode, sizeof name - 1, name,
                                sizeof second - 1, second, number);
  }
  // The dialog running on the background.
  static qk_dicom::CNewIdWindow* Dialog() {
    for (view::CView* v : bg_->Children())
      if (auto* w = dynamic_cast<qk_dicom::CNewIdWindow*>(v)) return w;
    return nullptr;
  }
  static void Type(const std::string& text) {
    for (char c : text) vtest::KeyPress(Dialog(), 0, static_cast<std::uint8_t>(c));
  }
  static void Press(std::uint32_t command) {
    vcore::TEvent ev;
    ev.Kind = vcore::evBroadcast;
    ev.Code = command;
    Dialog()->ReceiveEvent(&ev);
  }
  di_tests::CTempHome home_{"qk_di_newid_"};
  view::CBackground bg;
  static inline view::CBackground* bg_ = nullptr;
  char name[64] = "";
  char second[64] = "old";
  DWORD number = 99;
};

TEST_F(NewIdBox, ElementNameAndSectionAreTakenOnOK) {
  di_host::CHost host;
  ASSERT_TRUE(host.ok) << host.Messages();
  std::string title;
  std::int32_t w = 0, h = 0;
  const bool ok = Run(host.compiler, qk_dicom::dekVariable, false,
                      {[&] {
                         title = Dialog()->WinTitle();
                         w = Dialog()->Rect.w;
                         h = Dialog()->Rect.h;
                         EXPECT_TRUE(Dialog()->haveSections);
                         EXPECT_GE(Dialog()->sections.Count(), 4);
                         // Separators are not typed; a leading digit is held back.
                         Type("9 t.x");
                         Press(vcore::cmOK);
                       },
                       [&] {
                         EXPECT_EQ("9tx", Dialog()->nameBox.Text());
                         Dialog()->nameBox.SetText("  teplota\t");
                         Dialog()->sections.SetSel(1);
                         Press(vcore::cmOK);
                       }});
  EXPECT_TRUE(ok);
  EXPECT_EQ("Přidat novou proměnnou"_cz, title);
  EXPECT_EQ(qk_dicom::CNewIdWindow::kWidth, w);
  EXPECT_EQ(qk_dicom::CNewIdWindow::kElementHeight, h);
  EXPECT_STREQ("teplota", name);
  EXPECT_EQ(2u, number);
  EXPECT_STREQ("Spare", second);
}

// On a 144-dpi display the window and its controls are half as large again
// as their 96-dpi design sizes.
TEST_F(NewIdBox, TheLayoutIsScaledFromA96DpiDisplay) {
  std::int32_t dpiX = 0, dpiY = 0;
  utilkit::GetDisplayPixelsPerInch(dpiX, dpiY);
  utilkit::SetDisplayPixelsPerInch(144, 144);
  std::vector<vcore::TRect> rects;
  const bool ok = Run(nullptr, qk_dicom::dekConstant, false, {[&] {
                        qk_dicom::CNewIdWindow* d = Dialog();
                        for (view::CView* v : std::initializer_list<view::CView*>{
                                 d, &d->nameLabel, &d->nameBox, &d->sectionLabel, &d->sections, &d->ok, &d->cancel})
                          rects.push_back(v->Rect);
                        d->nameBox.SetText("a");
                        Press(vcore::cmOK);
                      }});
  utilkit::SetDisplayPixelsPerInch(dpiX, dpiY);
  EXPECT_TRUE(ok);
  ASSERT_EQ(rects.size(), 7u);
  EXPECT_EQ(rects[0].w, 525);
  EXPECT_EQ(rects[0].h, 210);
  const std::int32_t want[][3] = {{15, 15, 375}, {15, 45, 375}, {15, 82, 375}, {15, 112, 375}, {405, 15, 105}, {405, 60, 105}};
  for (std::size_t i = 0; i < std::size(want); ++i) {
    EXPECT_EQ(rects[i + 1].x, want[i][0]) << i;
    EXPECT_EQ(rects[i + 1].y, want[i][1]) << i;
    EXPECT_EQ(rects[i + 1].w, want[i][2]) << i;
  }
}

TEST_F(NewIdBox, CloseIsCancelAndAKindWithoutSectionsNeedsAName) {
  std::snprintf(name, sizeof name, "x");
  EXPECT_FALSE(Run(nullptr, qk_dicom::dekConstant, true, {[] { Press(vcore::cmClose); }}));
  EXPECT_STREQ("x", name);
  // No sections: one disabled "<bezejména>" line; an empty name cancels.
  EXPECT_FALSE(Run(nullptr, qk_dicom::dekChannel, false, {[] {
                     EXPECT_FALSE(Dialog()->haveSections);
                     EXPECT_TRUE(Dialog()->sections.IsDisabled());
                     Dialog()->nameBox.SetText("");
                     Press(vcore::cmOK);
                   }}));
  EXPECT_TRUE(Run(nullptr, qk_dicom::dekChannel, false, {[] {
                    Dialog()->nameBox.SetText("kanal");
                    Press(vcore::cmOK);
                  }}));
  EXPECT_STREQ("kanal", name);
  EXPECT_STREQ("", second);
  EXPECT_EQ(0u, number);
  // Section mode: the smaller window and its own title.
  std::string title;
  std::int32_t h = 0;
  EXPECT_TRUE(Run(nullptr, qk_dicom::dekConstant, true, {[&] {
                    title = Dialog()->WinTitle();
                    h = Dialog()->Rect.h;
                    Press(vcore::cmOK);
                  }}));
  EXPECT_EQ("Přidat sekci"_cz, title);
  EXPECT_EQ(qk_dicom::CNewIdWindow::kSectionHeight, h);
}

}  // namespace new_id_box_tests
