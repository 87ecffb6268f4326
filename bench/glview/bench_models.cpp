// The model readers against a general model importer reading the same
// buffers from memory with its post-processing off: a 200,000-triangle OBJ,
// a 100,000-triangle 3DS (two objects, as the format's counts are 16-bit)
// and a 50,000-face DXF.
#include <benchmark/benchmark.h>

#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "glmodel/model.h"
#include "ratio.h"
#include "w32/resource.h"

namespace {

// The model buffers as resources of this program ("OBJBINARY" 1).
w32::ResourceEntry g_modelEntries[] = {{0, 1, nullptr, nullptr, 0, u"OBJBINARY"}};
// The single entry starts without data; Ours points it at the buffer to be read before each run.
const w32::ResourceTable g_modelTable(g_modelEntries, 1);

// Low byte first, as 3DS files store numbers: 0x4110 becomes the bytes 10 41 in hex.
std::string U16(std::uint16_t v) { return std::string{char(v & 0xFF), char(v >> 8)}; }
std::string U32(std::uint32_t v) {
  return std::string{char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
}
std::string F32(float f) {
  std::uint32_t b;
  // Copies the bit pattern rather than converting the value: 1.0f is 0x3F800000 and is written as
  // 00 00 80 3F.
  std::memcpy(&b, &f, 4);
  return U32(b);
}
// The length counts the chunk's own header, 2 bytes of id and 4 of length, so a body of 4 bytes is
// stored with length 10.
std::string Chunk(std::uint16_t id, const std::string& body) { return U16(id) + U32(std::uint32_t(body.size() + 6)) + body; }

// A wavy grid of w x h quads.
float Height(int i, int j) { return 0.01f * float((i * 7 + j * 13) % 17); }

// With 250 x 400 cells this gives 100,651 vertices and 100,000 quads, which make 200,000
// triangles.
std::string GridObj(int w, int h) {
  std::string s = "# grid\n";
  char line[96];
  for (int j = 0; j <= h; ++j)
    for (int i = 0; i <= w; ++i) {
      std::snprintf(line, sizeof line, "v %.4f %.4f %.4f\n", i * 0.01, j * 0.01, double(Height(i, j)));
      s += line;
    }
  for (int j = 0; j <= h; ++j)
    for (int i = 0; i <= w; ++i) {
      // Written in the same order as the vertices, so a face can use one index for both position
      // and texture coordinate.
      std::snprintf(line, sizeof line, "vt %.4f %.4f\n", double(i) / w, double(j) / h);
      s += line;
    }
  s += "vn 0 0 1\ng grid\n";
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      // OBJ indices start at 1. For w = 250 the first cell has a = 1, b = 2, c = 253 and d = 252,
      // going round the quad.
      const int a = j * (w + 1) + i + 1, b = a + 1, c = a + w + 2, d = a + w + 1;
      std::snprintf(line, sizeof line, "f %d/%d/1 %d/%d/1 %d/%d/1 %d/%d/1\n", a, a, b, b, c, c, d, d);
      s += line;
    }
  return s;
}

std::string GridObject3DS(const std::string& name, int w, int h, float z0) {
  // Counts must stay below 65,536: 125 x 200 cells give 25,326 vertices and 50,000 triangles, so
  // 100,000 triangles need two objects.
  std::string v = U16(std::uint16_t((w + 1) * (h + 1)));
  for (int j = 0; j <= h; ++j)
    for (int i = 0; i <= w; ++i) v += F32(i * 0.01f) + F32(j * 0.01f) + F32(z0 + Height(i, j));
  std::string f = U16(std::uint16_t(2 * w * h));
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      // Indices start at 0 here, unlike in the OBJ text: for w = 125 the first cell is 0, 1, 127,
      // 126, split into two triangles along a to c.
      const int a = j * (w + 1) + i, b = a + 1, c = a + w + 2, d = a + w + 1;
      f += U16(std::uint16_t(a)) + U16(std::uint16_t(b)) + U16(std::uint16_t(c)) + U16(7);
      f += U16(std::uint16_t(a)) + U16(std::uint16_t(c)) + U16(std::uint16_t(d)) + U16(7);
    }
  // Chunks are nested from the inside out, since each header needs the size of its finished body.
  // The name's closing zero is added as a string of length 1, because a plain literal would end
  // before it.
  return Chunk(0x4000, name + std::string(1, '\0') + Chunk(0x4100, Chunk(0x4110, v) + Chunk(0x4120, f)));
}

std::string Grid3DS() {
  // The second object is raised by 1, so the two sheets do not coincide.
  const std::string editor = Chunk(0x3D3D, GridObject3DS("one", 125, 200, 0) + GridObject3DS("two", 125, 200, 1));
  return Chunk(0x4D4D, Chunk(0x0002, U32(3)) + editor + Chunk(0xB000, Chunk(0xB00A, U16(5) + "KF\0")));
}

std::string GridDxf(int faces) {
  std::string s = "0\nSECTION\n2\nENTITIES\n";
  char buf[64];
  for (int n = 0; n < faces; ++n) {
    // Faces fill rows of 250, so 50,000 faces make 200 rows. Face 251 is column 1, row 1, on
    // layer3, at height 0.03.
    const int i = n % 250, j = n / 250;
    s += "0\n3DFACE\n8\nlayer";
    s += std::to_string(n % 4) + "\n";
    const float xs[4] = {0, 1, 1, 0}, ys[4] = {0, 0, 1, 1};
    for (int k = 0; k < 4; ++k) {
      // The corner number is the second digit of the group codes: corner 2 writes x, y and z under
      // 12, 22 and 32. All four corners take the height of the cell, so each face is flat.
      std::snprintf(buf, sizeof buf, "1%d\n%.3f\n2%d\n%.3f\n3%d\n%.3f\n", k, (i + xs[k]) * 0.01, k,
                    (j + ys[k]) * 0.01, k, double(Height(i, j)));
      s += buf;
    }
  }
  return s + "0\nENDSEC\n0\nEOF\n";
}

// Built once and kept until the program ends, so text generation is not repeated for each read and
// the resource entry can point straight into the strings.
struct Buffers {
  std::string obj = GridObj(250, 400);
  std::string tds = Grid3DS();
  std::string dxf = GridDxf(50000);
};
Buffers& B() {
  static Buffers b;
  return b;
}

using Reader = qk::BOOLEAN (glmodel::CGLModel::*)(qk::DWORD, char*, qk::DWORD, const char*, glstream::CResourceOBJ*);

void Ours(const std::string& data, Reader read) {
  // Only the pointer is stored, so data has to stay alive and unchanged until the read is over.
  g_modelEntries[0].data = data.data();
  g_modelEntries[0].size = static_cast<qk::DWORD>(data.size());
  glstream::CResourceOBJ res;
  // The 8 is the index of the last character of the nine-letter type name, not its length; the 511
  // passed to the reader is likewise one less than the size of err.
  res.SetObj(w32::ModuleOfAddress(g_modelEntries), 8, "OBJBINARY", 1);
  glmodel::CGLModel model;
  char err[512] = {};
  if (!(model.*read)(511, err, 0, "", &res)) std::fprintf(stderr, "model reader: %s\n", err);
  qkbench::Keep(model.mesh->numTriangles);
  // Freeing the model is part of the work measured, as it is on the other side, where the importer
  // releases its scene when it goes out of scope.
  model.DisposeModel();
}

void Theirs(const std::string& data, const char* hint) {
  Assimp::Importer importer;
  // The 0 asks for no post-processing. A buffer has no file name, so the hint names the format by
  // its extension.
  const aiScene* scene = importer.ReadFileFromMemory(data.data(), data.size(), 0, hint);
  if (scene == nullptr) std::fprintf(stderr, "importer: %s\n", importer.GetErrorString());
  qkbench::Keep(scene);
}

QK_RATIO("obj_read_vs_assimp", [] { Ours(B().obj, &glmodel::CGLModel::ReadOBJ); }, [] { Theirs(B().obj, "obj"); });
QK_RATIO("3ds_read_vs_assimp", [] { Ours(B().tds, &glmodel::CGLModel::Read3DS); }, [] { Theirs(B().tds, "3ds"); });
QK_RATIO("dxf_read_vs_assimp", [] { Ours(B().dxf, &glmodel::CGLModel::ReadDXF); }, [] { Theirs(B().dxf, "dxf"); });

void BM_ReadObj(benchmark::State& state) {
  for (auto _ : state) Ours(B().obj, &glmodel::CGLModel::ReadOBJ);
}
BENCHMARK(BM_ReadObj)->Unit(benchmark::kMillisecond);

void BM_Read3DS(benchmark::State& state) {
  for (auto _ : state) Ours(B().tds, &glmodel::CGLModel::Read3DS);
}
BENCHMARK(BM_Read3DS)->Unit(benchmark::kMillisecond);

void BM_ReadDxf(benchmark::State& state) {
  for (auto _ : state) Ours(B().dxf, &glmodel::CGLModel::ReadDXF);
}
BENCHMARK(BM_ReadDxf)->Unit(benchmark::kMillisecond);

}  // namespace
