// The model stream's core over memory and files, the load-time modes, and
// the resource description's texture registry and line reader.
#include "glstream/stream.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "qk/cp1250.h"

namespace {

using glstream::CStream;

// Positions run from 0 to size − 1, and standing on the last byte already counts as the end,
// although that byte exists.
TEST(ModelStream, SeekAndTheEndOfTheStream) {
  const char data[] = "ab\ncd\n";
  CStream s;
  s.ConnectToExtermalData(data, 6);
  EXPECT_FALSE(s.EndOfStream());
  s.Seek(4);
  EXPECT_EQ(s.position, 4u);
  EXPECT_EQ(s.lineEnd, 4u);  // never onto the last byte
  s.Seek(1);
  EXPECT_EQ(s.lineEnd, 1u);
  // With 6 bytes the last index is 5, so Seek(6) and Seek(600) both land on 5.
  s.Seek(6);
  EXPECT_EQ(s.position, 5u);
  EXPECT_TRUE(s.EndOfStream());
  s.Seek(600);
  EXPECT_EQ(s.lineEnd, 5u);
  s.Seek(0);
  EXPECT_EQ(s.position, 0u);

  // A single byte is first and last at once, so the stream is at its end before any read. With no
  // data there is no last index to clamp to, and Seek has to leave the position at 0.
  CStream one;
  one.ConnectToExtermalData("x", 1);
  EXPECT_TRUE(one.EndOfStream());
  CStream none;
  EXPECT_TRUE(none.EndOfStream());
  none.Seek(3);
  EXPECT_EQ(none.position, 0u);
  s.DisposeData();  // borrowed: nothing freed
  EXPECT_EQ(s.size, 0u);
  EXPECT_EQ(s.textData, nullptr);
}

TEST(ModelStream, TheAsciiTestLooksAtTheFirst256Bytes) {
  // The process id in the name keeps test runs in parallel from overwriting each other's file.
  const std::filesystem::path p =
      std::filesystem::temp_directory_path() / ("qk_stream_ascii_" + std::to_string(::getpid()));
  // The last two cases fix the limit: after 256 letters the byte C3 has index 256 and goes
  // unexamined, while 80 after 255 letters has index 255 and is refused. Tab, carriage return and
  // line feed pass; an empty file does not.
  struct Case {
    std::string bytes;
    bool ascii;
  } cases[] = {
      {"v 1 2 3\r\n\tf 1 2 3\n", true},
      {"", false},
      {"# caf\xE9\n", false},
      {"\x01\n", false},
      {std::string(256, 'a') + "\xC3\xA9", true},
      {std::string(255, 'a') + "\x80", false},
  };
  for (const Case& c : cases) {
    // The temporary stream closes at the end of this statement, so the bytes are on file before
    // LoadASCII opens it.
    std::ofstream(p, std::ios::binary) << c.bytes;
    CStream s;
    char err[128] = {};
    const std::string path = p.string();
    EXPECT_EQ(s.LoadASCII(127, err, static_cast<qk::DWORD>(path.size()), path.c_str()) != 0, c.ascii) << c.bytes;
    if (c.ascii) {
      // The text with a line feed after its last byte.
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.textData), s.size), c.bytes + "\n");
    } else {
      EXPECT_EQ(std::string(err), "Soubor není ASCII text"_cz);
    }
    s.DisposeData();
  }
  std::filesystem::remove(p);
}

TEST(ModelOptions, TextureAndVertexModes) {
  struct Case {
    std::uint32_t mode;
    float s, t;
  } cases[] = {{glstream::tmOriginal, 0.25f, 0.5f},     {glstream::tmMirrorX, -0.25f, 0.5f},
               {glstream::tmMirrorY, 0.25f, -0.5f},     {glstream::tmMirrorXY, -0.25f, -0.5f},
               {glstream::tmComplementX, 0.75f, 0.5f},  {glstream::tmComplementY, 0.25f, 0.5f},
               {glstream::tmComplementXY, 0.75f, 0.5f}, {glstream::tmSwap, 0.5f, 0.25f},
               {8, 0.25f, 0.5f}};
  for (const Case& c : cases) {
    glstream::CModelOptions o;
    o.textureMode = c.mode;
    // Two equal pairs with only the second checked: the count is in pairs, not floats, and the
    // mode must reach past the first pair.
    float pairs[4] = {0.25f, 0.5f, 0.25f, 0.5f};
    o.ApplyTextureMode(pairs, 2);
    EXPECT_FLOAT_EQ(pairs[2], c.s) << c.mode;
    EXPECT_FLOAT_EQ(pairs[3], c.t) << c.mode;
  }
  glstream::CModelOptions o;
  float v[3] = {1, 2, 3};
  // The turn takes (x, y, z) to (x, z, −y), so (1, 2, 3) becomes (1, 3, −2).
  o.vertexMode = glstream::vmRotXMinus90;
  o.ApplyVertexMode(v, 1);
  EXPECT_NEAR(v[0], 1, 1e-6);
  EXPECT_NEAR(v[1], 3, 1e-6);
  EXPECT_NEAR(v[2], -2, 1e-6);
  // Works on the vector already turned in place: swapping y and z of (1, 3, −2) puts −2 in y.
  o.vertexMode = glstream::vmSwapYZ;
  o.ApplyVertexMode(v, 1);
  EXPECT_NEAR(v[1], -2, 1e-6);
  EXPECT_STREQ(glstream::TextureModeStringArray[6].data(), "complement_xy");
  EXPECT_STREQ(glstream::VertexModeString.data(), "original;rot_x_minus_90;swap_yz");
}

TEST(ResourceModel, TexturesAreKeptUnderUpperCaseNames) {
  glstream::CResourceOBJ r;
  char name[] = "Wood.bmp";
  r.AddTex(8, name, 8, "PNGBINARY", 7);
  char type[32] = {};
  qk::DWORD id = 0;
  char err[128] = {};
  // This lookup compares the name as given, so the lower-case spelling misses the stored WOOD.BMP.
  EXPECT_FALSE(r.GetTextureResIds(127, err, 8, "wood.bmp", 31, type, &id));
  EXPECT_EQ(std::string(err), "Nenalezena textura wood.bmp v resource"_cz);
  // FindTex converts the caller's buffer to upper case in place, so it needs a writable array, not
  // a literal.
  char lower[] = "wood.bmp";
  EXPECT_TRUE(r.FindTex(8, lower, 31, type, &id));
  EXPECT_STREQ(lower, "WOOD.BMP");
  EXPECT_STREQ(type, "PNGBINARY");
  EXPECT_EQ(id, 7u);
  // Cleared so that the 7 below can only come from the second lookup.
  id = 0;
  EXPECT_TRUE(r.GetTextureResIds(127, err, 8, "WOOD.BMP", 31, type, &id));
  EXPECT_EQ(id, 7u);
  r.DisposeData();
  EXPECT_TRUE(r.textures.IsEmpty());
}

TEST(ResourceModel, LinesEndAtCarriageReturnsOnly) {
  glstream::CResourceOBJ r;
  const char crlf[] = "v 1 2 3\r\nf 1 2 3\r\n";
  r.objData = reinterpret_cast<const unsigned char*>(crlf);
  r.objSize = sizeof crlf - 1;
  r.ObjSeek(0);
  char line[64];
  r.RdObjStr(63, line);
  EXPECT_STREQ(line, "v 1 2 3");
  // The line feed left after the first carriage return must not appear at the start of this line.
  r.RdObjStr(63, line);
  EXPECT_STREQ(line, "f 1 2 3");
  EXPECT_TRUE(r.ObjEOF());

  const char lf[] = "first\nsecond\nthird\n";
  r.mtlData = reinterpret_cast<const unsigned char*>(lf);
  r.mtlSize = sizeof lf - 1;
  r.MtlSeek(0);
  char small[10] = {};
  // Without a carriage return the whole text is one line. Highest index 8 leaves room for 9
  // characters, "first", the line feed and "sec"; the rest is consumed and dropped, hence the end
  // of data. The tenth, zeroed element terminates the copy.
  r.RdMtlStr(8, small);
  EXPECT_EQ(std::string(small), "first\nsec");
  EXPECT_TRUE(r.MtlEOF());
  // Unlike CStream::Seek, a target past the end goes back to the start instead of the last byte.
  r.MtlSeek(1000);
  EXPECT_EQ(r.mtlPos, 0u);
  EXPECT_FALSE(r.MtlEOF());
}

}  // namespace
