// The palette pages of the tests: a class's page made through the real
// instrument manager of the test host (and ended through it), where the
// pictures the library ships live, the check that an element shows its
// picture at its natural size through the image view, and the check that
// the live samples of a page are drawn into its cells whole.
//
// Threads: the GUI thread. Errors: Make answers false with the reason in
// Error; the checks report through gtest.
#pragma once

#include <gtest/gtest.h>

#include <QImage>

#include <cstdint>
#include <string>

#include "golden_files.h"
#include "painted_window.h"
#include "qk_err/record.h"
#include "qk_pal/thumbnail_container.h"
#include "qk_serv/instrument_manager.h"
#include "test_host.h"
#include "vi_basic/palette.h"
#include "views/vcore.h"
#include "views/vtest.h"

namespace vi_basic_test {

// A picture of the palette pages (vi_basic_/palette/NAME.png).
inline std::string PalettePicture(const std::string& name) {
  return std::string(QK_TEST_DATA_DIR) + "/../../vi_basic_/palette/" + name + ".png";
}

struct TPalettePage {
  CTestHost Host;
  qk_serv::CInstrumentManager* Manager = nullptr;
  qk::DWORD Handle = qk_serv::kNoClassHandle;
  qk_pal::CAbstractPaletteNode* Node = nullptr;
  qk_pal::CThumbnailContainer* Page = nullptr;
  std::string Error;

  // Starts the host and makes the page of the class.
  bool Make(const char* className) {
    if (!Host.Start()) return Fail(Host.Error);
    Manager = qk_main::PInstrumentManager;
    if (!Manager) return Fail("no instrument manager");
    Handle = Manager->GetClassHandle(qk::DWORD(std::strlen(className) - 1), className);
    if (Handle == qk_serv::kNoClassHandle) return Fail(std::string("no class ") + className);
    Node = Manager->MakeInstrumentPalette(Handle, vcore::TRect{0, 0, 300, 200});
    Page = dynamic_cast<qk_pal::CThumbnailContainer*>(Node);
    if (!Page || !Page->View()) return Fail("no page with a thumbnail view");
    return true;
  }
  ~TPalettePage() {
    if (Node) Manager->DoneInstrumentPalette(Handle, Node);
  }

 private:
  bool Fail(const std::string& why) {
    Error = why;
    return false;
  }
};

// Element index of the view, prepared, has the picture's size and paints
// it (the JPEG keeps each colour close but blurs hard edges of segments
// and texts a little) and nothing beyond it; released, it holds none.
inline void ExpectElementShowsPicture(vi_basic::CPictureThumbnailView* view, qk::INT index,
                                      const std::string& picture) {
  SCOPED_TRACE(picture);
  const QImage want = vtest::LoadPng(picture);
  ASSERT_FALSE(want.isNull());
  view->InitElem(index);
  ASSERT_NE(view->Picture(), nullptr);
  qk::INT w = 0, h = 0;
  bool stretch = true;
  view->GetElemSize(index, w, h, stretch);
  EXPECT_EQ(w, want.width());
  EXPECT_EQ(h, want.height());
  EXPECT_FALSE(stretch);
  TPaintedScene scene(w + 10, h + 10);
  scene.Window.OnPaint = [&] { view->RenderElem(index); };
  const QImage whole = scene.Repainted();
  std::int64_t differ = 0;
  EXPECT_TRUE(vtest::SameImage(whole.copy(0, 0, w, h), want, 64, 0.08, &differ)) << differ << " pixels";
  EXPECT_EQ(whole.pixel(w + 5, h + 5) & 0xFFFFFF, kWindowFace);
  view->DoneElem(index);
  EXPECT_EQ(view->Picture(), nullptr);
}

// More than a window's frame and title take.
inline constexpr qk::INT kFrameRoom = 60;

// Every element of a page of live samples, as the palette draws it into
// its cell of the page (centred, at its own size), is the sample painted
// as a window paints it, face and child controls, and the whole cell
// equals its golden NAME_i.
inline void ExpectSamplesDrawnWhole(TPalettePage& page, vi_basic::CSampleThumbnailView* view,
                                    const std::string& golden) {
  ASSERT_NE(view, nullptr);
  view->StopPrepare();
  qk::INT tw = 0, th = 0;
  page.Page->GetThumbnailSize(tw, th);
  for (qk::INT i = 0; i < qk::INT(view->GetElemCount()); ++i) {
    SCOPED_TRACE(i);
    // The sample of the element in a window (made larger than the sample
    // by room for its frame).
    view->InitElem(i);
    qk_vinst::CInstrument* sample = view->Sample();
    ASSERT_NE(sample, nullptr);
    const qk::INT w = sample->Rect.w, h = sample->Rect.h;
    ASSERT_GT(w, 0);
    ASSERT_GT(h, 0);
    QImage inWindow;
    {
      TPaintedScene scene(w + kFrameRoom, h + kFrameRoom);
      scene.Window.Register(sample);
      inWindow = scene.Repainted().copy(0, 0, w, h);
      scene.Window.Forget(sample);
    }
    view->DoneElem(i);

    // The palette's own drawing of the element into its cell.
    view->PrepareElem(i);
    EXPECT_EQ(view->Sample(), nullptr) << "the sample ends with its element";
    const QImage* pageImage = view->PageImage();
    ASSERT_NE(pageImage, nullptr);
    qk::INT cx = 0, cy = 0;
    ASSERT_TRUE(view->GetCellPos(view->CellOf(i), cx, cy));
    const QImage cell = pageImage->copy(cx, cy, tw, th).convertToFormat(QImage::Format_RGB32);
    std::int64_t differ = 0;
    EXPECT_TRUE(vtest::SameImage(cell.copy((tw - w) / 2, (th - h) / 2, w, h), inWindow, 0, 0.0, &differ))
        << differ << " pixels differ from the sample in a window";
    ExpectGolden(golden + "_" + std::to_string(i), cell, 0, 0.01);
  }
}

}  // namespace vi_basic_test
