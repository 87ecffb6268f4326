// A view painted on its own into a picture, as its window would paint it
// (the picture first filled with magenta, so unpainted pixels show).
#pragma once

#include <QImage>

#include "views/vgr.h"
#include "views/vview.h"

inline QImage PaintedView(view::CView* v) {
  QImage img(v->Rect.w, v->Rect.h, QImage::Format_RGB32);
  img.fill(qRgb(255, 0, 255));
  vgr::InitDeviceGC(&img);
  v->PaintView();
  vgr::ReleaseResources();
  vgr::DoneDeviceGC();
  return img;
}
