// The basic 3D instruments' application fixture: the test host of the
// basic instruments with vi_solid joined to its run directory runs a .qk
// fixture of tests/data to its end ('end' in the debug log), and gives
// the instruments by name, waits until every 3D view has drawn with the
// render thread idle, and cuts an instrument's part out of the panel's
// picture.
#pragma once

#include <gtest/gtest.h>

#include <QImage>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "frame_fixtures.h"
#include "qk_3d/render.h"
#include "qk_pal/thumbnail_container.h"
#include "qk_pal/thumbnail_view.h"
#include "qk_serv/instrument_manager.h"
#include "qkgl/gltest.h"
#include "test_host.h"
#include "views/vtest.h"

namespace vi_solid_test {

namespace fs = std::filesystem;

// Long enough for frames on a loaded machine under the sanitizers.
constexpr int kFrameWaitMs = 30000;

class CSolidApp : public ::testing::Test {
protected:
  // Runs the fixture file of tests/data; with panels, the 3D library's
  // test plug-in (its 3D panel class "testpanel", named by the test
  // program's QK_3D_TEST_PLUGIN) is joined as well.
  void Start(const char* fixture, bool panels = false) {
    std::string error;
    if (panels) {
#ifdef QK_3D_TEST_PLUGIN
      ASSERT_TRUE(host_.Start()) << host_.Error;
      fs::create_symlink(QK_3D_TEST_PLUGIN, host_.RunDir / fs::path(QK_3D_TEST_PLUGIN).filename());
      ASSERT_TRUE(vi_frame_test::AddLibraries(host_, {"vi_solid.so"}, error)) << error;
#else
      FAIL() << "the test program does not name the 3D test panel's plug-in (QK_3D_TEST_PLUGIN)";
#endif
    } else {
      ASSERT_TRUE(vi_frame_test::StartWithLibraries(host_, {"vi_solid.so"}, error)) << error;
    }
    dir_ = vi_basic_test::NewTempFolder("vi_solid");
    ASSERT_TRUE(
        vi_frame_test::RunUntilEnd(host_, vi_frame_test::PlaceFixture(fixture, dir_), error))
        << error;
    main_ = host_.TopInstrument("main");
    ASSERT_NE(main_, nullptr);
  }
  void TearDown() override {
    host_.Stop();
    EXPECT_FALSE(host_.StoppedAfterError());
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }

  qk_3d::C3DInstrument* Find(const std::string& name) {
    return static_cast<qk_3d::C3DInstrument*>(vi_basic_test::FindInstrument(main_, name));
  }
  // Every 3D view has drawn, the render thread is idle with nothing
  // queued, and the swapped frames are painted.
  bool Settle(const std::vector<qk_3d::C3DInstrument*>& shown) {
    // Invalidated views paint first: that is what asks for their frames.
    view::ProcessPending();
    return vi_basic_test::PumpUntil(qk_3d::CShownFrames(shown), kFrameWaitMs);
  }

  // An instrument's part of the panel's picture.
  QImage Picture(qk_3d::C3DInstrument* i) {
    const QImage all = vtest::WindowImage(main_);
    std::int32_t x = 0, y = 0;
    if (i->PGLView == nullptr || !i->PGLView->PosInTop(x, y)) return QImage();
    return all.copy(x, y, i->PGLView->Rect.w, i->PGLView->Rect.h)
        .convertToFormat(QImage::Format_RGB32);
  }

  // The instruments of the names drawn, settled, each against its golden
  // PREFIX + name.
  void ExpectPictures(const std::string& prefix, const std::vector<std::string>& names) {
    std::vector<qk_3d::C3DInstrument*> shown;
    for (const std::string& n : names) {
      shown.push_back(Find(n));
      ASSERT_NE(shown.back(), nullptr) << n;
    }
    ASSERT_TRUE(Settle(shown));
    for (std::size_t k = 0; k < names.size(); ++k)
      qkgl_test::ExpectGolden3D(prefix + names[k], Picture(shown[k]));
  }

  // The thumbnails of a palette page are the variants drawn at the
  // thumbnails' size by the instruments thumbNNN (tools/render_thumbnails.sh
  // copies these goldens into the library's pictures, which it ships).
  void ExpectThumbnails(int first, int last) {
    std::vector<qk_3d::C3DInstrument*> shown;
    for (int id = first; id <= last; ++id) {
      shown.push_back(Find("thumb" + std::to_string(id)));
      ASSERT_NE(shown.back(), nullptr) << id;
    }
    ASSERT_TRUE(Settle(shown));
    for (int id = first; id <= last; ++id) {
      const QImage picture = Picture(shown[std::size_t(id - first)]);
      qkgl_test::ExpectGolden3D("thumbnail_" + std::to_string(id), picture);
      const QImage shipped = vtest::LoadPng(std::string(QK_TEST_DATA_DIR) +
                                            "/../../pictures/picture" + std::to_string(id) + ".png");
      EXPECT_EQ(shipped.size(), picture.size()) << id;
    }
  }

  // The debug lines logged since the mark.
  std::vector<std::string> LinesSince(std::size_t mark) const {
    return std::vector<std::string>(host_.DebugLines.begin() + std::ptrdiff_t(mark),
                                    host_.DebugLines.end());
  }

  vi_basic_test::CTestHost host_;
  fs::path dir_;
  qk_vinst::CInstrument* main_ = nullptr;
};

// A class's palette page made through the manager: count thumbnails, each
// of the size given (at the picture's own size), all of the class; the
// caller drops into an instrument of the class with Drop and frees the
// page by going out of scope.
class CPalettePage {
public:
  CPalettePage(const char* cls, qk::DWORD count, qk::INT width, qk::INT height)
      : manager_(qk_main::PInstrumentManager),
        handle_(manager_->GetClassHandle(qk::DWORD(std::strlen(cls) - 1), cls)) {
    node_ = manager_->MakeInstrumentPalette(handle_, vcore::TRect{0, 0, 300, 200});
    auto* page = static_cast<qk_pal::CThumbnailContainer*>(node_);
    view_ = page != nullptr ? page->View() : nullptr;
    EXPECT_NE(view_, nullptr) << cls;
    if (view_ == nullptr) return;
    EXPECT_EQ(view_->GetElemCount(), count) << cls;
    for (qk::INT i = 0; i < qk::INT(view_->GetElemCount()); ++i) {
      view_->InitElem(i);
      qk::INT w = 0, h = 0;
      bool stretch = true;
      view_->GetElemSize(i, w, h, stretch);
      EXPECT_EQ(w, width) << cls << " " << i;
      EXPECT_EQ(h, height) << cls << " " << i;
      EXPECT_FALSE(stretch);
      view_->DoneElem(i);
      EXPECT_EQ(view_->GetElemClassHandle(i), handle_);
    }
  }
  ~CPalettePage() {
    if (node_ != nullptr) manager_->DoneInstrumentPalette(handle_, node_);
  }
  CPalettePage(const CPalettePage&) = delete;
  CPalettePage& operator=(const CPalettePage&) = delete;
  bool Made() const { return view_ != nullptr; }
  // A new instrument of the class with variant index dropped into it
  // (the caller destroys it), null when none could be made.
  qk_vinst::CInstrument* Drop(qk::INT index) {
    qk::DWORD flags = 0;
    qk_vinst::CInstrument* dropped = manager_->MakeInstrument(handle_, nullptr, flags);
    if (dropped != nullptr && view_ != nullptr) view_->DropCompleted(index, dropped);
    return dropped;
  }

private:
  qk_serv::CInstrumentManager* manager_;
  qk::DWORD handle_;
  qk_pal::CAbstractPaletteNode* node_ = nullptr;
  qk_pal::CThumbnailView* view_ = nullptr;
};

} // namespace vi_solid_test
