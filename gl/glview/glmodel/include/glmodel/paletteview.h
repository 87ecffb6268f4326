// The model preview: an OpenGL view owning one model that it loads from a
// file, brings to a unit size and paints in three passes (solid,
// alpha-tested, transparent) in immediate mode, into its own window or,
// for a palette thumbnail or a printout, into the current device through
// an off-screen picture.
//
// Ownership: the view owns its model; LoadFile drops the previous one. The
// view is not copied (its base is not, and a copied model would share the
// mesh both views dispose of).
//
// Threads: the GUI thread that owns the view loads and paints it. Done
// holds the view's render lock, when it has one, while it frees the
// model's context resources.
//
// Errors: LoadFile answers false with the reader's message in the caller's
// buffer and leaves the view empty; a paint without a window, bitmap or
// printing context does nothing.
#pragma once

#include "glmodel/model.h"
#include "glview/glview.h"
#include "qk/types.h"

namespace glmodel {

class CPaletteModelView : public glview::CGLView {
 public:
  CPaletteModelView();
  ~CPaletteModelView() override;
  CPaletteModelView(const CPaletteModelView&) = delete;
  CPaletteModelView& operator=(const CPaletteModelView&) = delete;

  // Frees the model's context resources in the view's context and the
  // model, then ends the view.
  void Done() override;
  // With sfPrinting clear, GLRender; with it set, the picture is drawn
  // off-screen (rendering target 2 or 3) or through the printing context
  // (0 or 1) and copied to (0, 0) of the current device.
  void PaintView() override;

  // Reads the model (the reader by the file's extension), unitizes it,
  // scales it by the scene's x half-extent and computes normals at 60
  // degrees when the file has none.
  qk::BOOLEAN LoadFile(qk::DWORD errHigh, char* err, qk::DWORD pathHigh, const char* path);
  // Draws the model into the view's own window and swaps it there.
  void GLRender();

  CGLModel model;

 private:
  // Clear colour with alpha 1 and depth 1.
  void ClearFrame();
  // The three passes between a push and a pop of the matrix, then glFinish.
  void RenderPasses(glview::CRenderInfo& info);
  // The view's picture from the bitmap or read-back context copied to the
  // current device at (0, 0), half-tone stretched.
  void CopyToCurrentDevice(w32::HDC source);
  void PaintOffScreen();
  void PaintThroughPrintingContext();
};

// The crease angle of the normals a preview computes.
inline constexpr float kPreviewNormalAngle = 60.0f;

}  // namespace glmodel
