// The start of every drawing test suite: a settings folder of the run's
// own, the framework and the library started once, and the document
// dialogs answering Cancel at once (a suite that drives the real dialogs
// or scripts their answers puts its own runner); and a drawing's picture
// as it paints itself on a white image of its size.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <QImage>

#include "dv_sketch/draw_db.h"
#include "dv_sketch/dv_sketch.h"
#include "views/vcore.h"
#include "views/vgr.h"
#include "views/view.h"

namespace dv_sketch {

inline void StartSketchSuite() {
  const std::filesystem::path home =
      std::filesystem::path(::testing::TempDir()) / ("qk_dv_sketch_" + std::to_string(::getpid()));
  std::filesystem::create_directories(home);
  setenv("QK_HOME", home.c_str(), 1);
  ASSERT_TRUE(view::Init_());
  Init_();
  draw_db::SetDialogRunner([](draw_db::TDialogRequest&) -> std::uint32_t { return vcore::cmCancel; });
}

inline QImage Painted(CPicture& p) {
  QImage img(p.Rect.w, p.Rect.h, QImage::Format_RGB32);
  img.fill(Qt::white);
  vgr::InitDeviceGC(&img);
  p.PaintView();
  vgr::ReleaseResources();
  vgr::DoneDeviceGC();
  return img;
}

}  // namespace dv_sketch
