// The display-list manager's shared lists of the 3D instruments are given
// back when an instrument goes: each of the classes of both libraries that
// keep geometry there, drawn in an application compiled by the real
// compiler, leaves the manager with fewer lists once it has left the
// render thread, and with none of its own context's.
#include <gtest/gtest.h>

#include <string>

#include "qk_3d/managers.h"
#include "solid_app.h"

namespace {

class ListsApp : public vi_solid_test::CSolidApp {
protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(
        vi_frame_test::StartWithLibraries(host_, {"vi_models.so", "vi_solid.so"}, error))
        << error;
    dir_ = vi_basic_test::NewTempFolder("vi_models_lists");
    ASSERT_TRUE(vi_frame_test::RunUntilEnd(
        host_, vi_frame_test::PlaceFixture("lists_run.qk", dir_), error))
        << error;
    main_ = host_.TopInstrument("main");
    ASSERT_NE(main_, nullptr);
  }
};

// Each instrument draws in a context of its own, so every list it holds
// is its alone: when it leaves the render thread (the first step of its
// Done), the manager frees them all.
TEST_F(ListsApp, AnInstrumentThatGoesGivesItsListsBack) {
  const char* const names[] = {"flange", "bend",    "pipe", "valve",
                               "tank",   "pointer", "led",  "poster"};
  std::vector<qk_3d::C3DInstrument*> shown;
  for (const char* n : names) {
    shown.push_back(Find(n));
    ASSERT_NE(shown.back(), nullptr) << n;
  }
  ASSERT_TRUE(Settle(shown));
  for (qk_3d::C3DInstrument* i : shown) {
    const qk::DWORD before = qk_3d::PDisplayListManager->SetCount();
    i->PrepareForDone();
    const qk::DWORD after = qk_3d::PDisplayListManager->SetCount();
    EXPECT_LT(after, before) << i->Name.Text;
  }
  // The manager holds the lists of no instrument any more.
  EXPECT_EQ(qk_3d::PDisplayListManager->SetCount(), 0u);
}

} // namespace
