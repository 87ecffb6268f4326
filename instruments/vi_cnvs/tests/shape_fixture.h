// The fixture of the shape tests: one object of a kind made for the test
// draw instrument, its statement read and written back, its bounds and
// status texts, and a page it paints on for the golden pictures.
#pragma once

#include <gtest/gtest.h>

#include <QImage>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "draw_host_fixture.h"
#include "vi_cnvso/draw_object.h"
#include "views/vgr.h"

namespace vi_cnvs_test {

using qk::INT;

template <class T>
class ShapeFixture : public DrawFixture {
 protected:
  T* object = nullptr;
  std::unique_ptr<vi_cnvso::CObjectCommon> running;  // made from the reset module context

  void SetUp() override {
    DrawFixture::SetUp();
    vi_cnvso::ResetModuleGC();
    running = std::make_unique<vi_cnvso::CObjectCommon>();
  }
  void TearDown() override {
    vi_cnvso::DisposeDrawObject(object);
    running->FreeAttributes(&draw);
    DrawFixture::TearDown();
  }
  // A new object of the kind and look, its statement (after the keyword)
  // read; false when the reader fails.
  bool Make(INT kind, const std::string& text, INT look = vi_cnvso::kLookOutline) {
    vi_cnvso::DisposeDrawObject(object);
    object = static_cast<T*>(vi_cnvso::CreateDrawObject(kind, &draw));
    if (!object) return false;
    object->Look = look;
    Source(text);
    return object->ReadSource(sizeof err - 1, err);
  }
  // The statement read with the look and written back as keyword, blank
  // and the same text.
  void ExpectRoundTrip(INT kind, INT look, const char* keyword, const char* text) {
    ASSERT_TRUE(Make(kind, text, look)) << text << ": " << err;
    EXPECT_TRUE(compiler.Errors.empty()) << text;
    EXPECT_EQ(Written(), std::string(keyword) + " " + text);
    EXPECT_EQ(object->Kind, kind);
  }
  // The colours of the golden pictures (blue ink, orange paper, white and
  // grey shadows) and the pen width, in the object's record.
  void Style(DWORD width) {
    vi_cnvso::CObjectCommon* a = object->Attributes;
    a->EnsureAttributes(vi_cnvso::kAllKinds, false);
    a->SetColor(vi_cnvso::kKindInk, 0x7F0000);
    a->SetColor(vi_cnvso::kKindSolidPaper, 0x00C0FF);
    a->SetColor(vi_cnvso::kKindTopShadow, 0xFFFFFF);
    a->SetColor(vi_cnvso::kKindBottomShadow, 0x404040);
    a->SetPaperType(vi_cnvso::kPaperSolid);
    a->SetPenWidth(width);
  }
  // Takes the object out of the fixture into the list.
  void Keep(std::vector<T*>& shapes) {
    shapes.push_back(object);
    object = nullptr;
  }
  std::string Written() {
    draw.Lines.clear();
    char buf[kHigh + 1] = "";
    object->WriteSource(kHigh, buf, running.get());
    return draw.Lines.empty() ? "" : draw.Lines.back();
  }
  vcore::TRect Bounds(bool paint = false) {
    vcore::TRect r;
    if (paint)
      object->GetPaintBounds(r);
    else
      object->GetBounds(r);
    return r;
  }
  std::string Status() {
    char text[kHigh + 1];
    object->GetStatusText(kHigh, text);
    return text;
  }
  vi_cnvso::TDrawPoint HandlePoint(bool screen = false) {
    vi_cnvso::TDrawPoint p;
    if (screen)
      object->GetHandleScreenPoint(p);
    else
      object->GetHandlePoint(p);
    return p;
  }
};

// The rows an object describes: id and caption.
struct CRowNames : vi_cnvso::CPropertyRowSink {
  std::vector<std::pair<DWORD, std::string>> Rows;
  void AddRow(DWORD id, DWORD, void*, DWORD, DWORD n, const char* caption, DWORD, const char*) override {
    Rows.emplace_back(id, std::string(caption, n));
  }
};

inline void ExpectRect(const vcore::TRect& r, INT x, INT y, INT w, INT h) {
  EXPECT_EQ(r.x, x);
  EXPECT_EQ(r.y, y);
  EXPECT_EQ(r.w, w);
  EXPECT_EQ(r.h, h);
}

// A white page of the size; paint draws into it with the module context.
template <class F>
QImage PaintPage(int w, int h, F paint) {
  QImage page(w, h, QImage::Format_RGB32);
  page.fill(Qt::white);
  vgr::SetGContext(&vi_cnvso::ModuleGC());
  vgr::InitDeviceGCRect(&page, 0, 0, 0, 0, w, h);
  paint();
  vgr::ReleaseResources();
  vgr::DoneDeviceGC();
  vgr::SetGContext(nullptr);
  return page;
}

}  // namespace vi_cnvs_test

namespace vi_cnvs_test {

// The shapes painted at the zoom in their design colours, each in its
// turn, on a white page.
template <class S>
QImage PaintShapes(const std::vector<S*>& shapes, float zoom, int w, int h, DWORD mode = vi_cnvso::kPaintShown) {
  return PaintPage(w, h, [&] {
    for (S* s : shapes) {
      s->SetZoom(zoom, zoom);
      s->Attributes->ApplyDesignColors();
      s->Paint(mode);
    }
  });
}

}  // namespace vi_cnvs_test
