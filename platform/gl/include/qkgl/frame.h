// The picture of the calling thread's current frame. Used by the contexts
// when they copy a frame into a bitmap and by the 3D tests' harness.
//
// Threads: the thread whose OpenGL context is current.
#pragma once

#include <QImage>

#include <cstdint>
#include <vector>

namespace qkgl {

// The width x height pixels from the lower left corner of the current
// read buffer, in OpenGL's order (bottom row first, 4 bytes a pixel: blue,
// green, red, alpha).
std::vector<std::uint8_t> ReadFrameRows(int width, int height);
// The same as a picture, top row first, opaque (QImage::Format_RGB32).
QImage ReadFrame(int width, int height);

}  // namespace qkgl
