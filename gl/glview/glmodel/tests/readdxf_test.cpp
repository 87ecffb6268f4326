// The DXF reader: 3DFACEs grouped by layer, polyface meshes with their
// vertex and face records, group codes read as whole numbers (subclass
// markers, handles and code lines that are no number passed over),
// invisible edges, and the checks of
// polyface vertex numbers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model_fixture.h"

namespace {

using namespace glmodel_tests;

using DxfReader = ModelFiles;

// Lines joined into a DXF text, one group a pair of lines.
std::string Dxf(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

// The four strings before the coordinates are the entity and its layer when a layer is given; a
// test below inserts at position 4 and relies on this. An empty layer writes no code 8 at all.
std::vector<std::string> Face(const std::string& layer, std::vector<std::array<float, 3>> corners) {
  std::vector<std::string> g = {"0", "3DFACE"};
  if (!layer.empty()) g.insert(g.end(), {"8", layer});
  for (std::size_t k = 0; k < corners.size(); ++k) {
    for (int a = 0; a < 3; ++a) {
      // The tens of the code choose the axis and the units the corner: the y of the third corner
      // (a = 1, k = 2) gets 10 * 2 + 2 = 22.
      g.push_back(std::to_string(10 * (a + 1) + static_cast<int>(k)));
      g.push_back(std::to_string(corners[k][a]));
    }
  }
  return g;
}

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> out = {"0", "SECTION", "2", "ENTITIES"};
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  out.insert(out.end(), {"0", "ENDSEC", "0", "EOF"});
  return out;
}

// A polyface mesh of the given vertices and face records (vertex numbers).
std::vector<std::string> Polyface(std::vector<std::array<float, 3>> vertices,
                                  std::vector<std::vector<std::string>> faces, const std::string& flags = "64") {
  // The flags value in code 70 decides whether the reader takes the polyline for a polyface mesh.
  // Vertex records are marked 192 and face records 128, and the vertices must come before the
  // faces that number them.
  std::vector<std::string> g = {"0", "POLYLINE", "8", "0", "66", "1", "70", flags};
  for (const auto& v : vertices) {
    g.insert(g.end(), {"0", "VERTEX", "8", "0", "10", std::to_string(v[0]), "20", std::to_string(v[1]), "30",
                       std::to_string(v[2]), "70", "192"});
  }
  for (const auto& f : faces) {
    g.insert(g.end(), {"0", "VERTEX", "8", "0", "10", "0", "20", "0", "30", "0", "70", "128"});
    // Codes 71 and up carry the vertex numbers, which count from 1 within the mesh. They are
    // passed as text so that tests can write a minus sign or a number out of range.
    for (std::size_t k = 0; k < f.size(); ++k) g.insert(g.end(), {std::to_string(71 + k), f[k]});
  }
  g.insert(g.end(), {"0", "SEQEND"});
  return g;
}

const std::vector<std::array<float, 3>> kSquare = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};

// Four corners always make two triangles, even when the last two coincide. Welding merges those
// two, so three vertices remain and the second triangle has the same index twice. It is kept, and
// code that computes normals or areas has to expect such triangles.
TEST_F(DxfReader, AFaceWithItsFourthCornerOnTheThirdGivesTwoTrianglesWelded) {
  ASSERT_TRUE(ReadText("f.dxf", Dxf(Join({Face("A", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 0}})}))))
      << err_;
  ASSERT_EQ(model_.mesh->numTriangles, 2u);
  EXPECT_EQ(model_.mesh->numVertices, 3u);
  const glview::TTriangle& second = model_.mesh->triangles[1];
  EXPECT_EQ(second.w[0], second.w[2]);  // degenerate
  EXPECT_EQ(model_.mesh->triangles[0].material, 0);
}

// New groups go to the head of the list, so the order made, A, B, default, is read back as
// default, B, A. Materials are numbered along that list and not in file order: default gets 0, B 1
// and A 2. The second face on A joins the existing group, which then holds triangles 0 and 2.
TEST_F(DxfReader, LayersBecomeGroupsTheLastMadeFirst) {
  ASSERT_TRUE(ReadText("l.dxf", Dxf(Join({Face("A", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}),
                                           Face("B", {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}}),
                                           Face("A", {{0, 0, 2}, {1, 0, 2}, {0, 1, 2}}),
                                           Face("", {{0, 0, 3}, {1, 0, 3}, {0, 1, 3}})}))))
      << err_;
  globject::CModelGroup* a = model_.FindGroup(1, "A");
  globject::CModelGroup* b = model_.FindGroup(1, "B");
  // The face written without code 8 lands in the group named "default".
  globject::CModelGroup* d = model_.FindGroup(7, "default");
  ASSERT_TRUE(a && b && d);
  EXPECT_EQ(model_.mesh->groups, d);
  EXPECT_EQ(d->nextInMesh, b);
  EXPECT_EQ(d->materialIndex, 0u);
  EXPECT_EQ(b->materialIndex, 1u);
  EXPECT_EQ(a->materialIndex, 2u);
  EXPECT_EQ(std::vector<std::uint32_t>(a->triangleIndices, a->triangleIndices + a->numTriangles),
            (std::vector<std::uint32_t>{0, 2}));
  ASSERT_EQ(model_.mesh->numMaterials, 3u);
  char name[64];
  model_.mesh->materials[1].GetName(63, name);
  EXPECT_STREQ(name, "mat_B");
  model_.mesh->materials[2].GetName(63, name);
  EXPECT_STREQ(name, "mat_A");
  EXPECT_EQ(model_.mesh->materials[0].MaterialWord, 64u);
}

// Polylines with flags 64 become groups numbered from polyface_0. The ones with 8 and 65 add
// neither a group nor a triangle. The record of four numbers gives two triangles and the one of
// three gives one, hence 3 in all.
TEST_F(DxfReader, PolyfaceMeshesGetGroupsOfTheirOwn) {
  ASSERT_TRUE(ReadText("p.dxf", Dxf(Join({Polyface(kSquare, {{"1", "2", "3", "4"}}),
                                           Polyface(kSquare, {{"1", "-2", "3"}}),
                                           Polyface(kSquare, {{"1", "2", "3"}}, "8"),
                                           Polyface(kSquare, {{"1", "2", "3"}}, "65")}))))
      << err_;
  globject::CModelGroup* first = model_.FindGroup(10, "polyface_0");
  globject::CModelGroup* second = model_.FindGroup(10, "polyface_1");
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->numTriangles, 2u);
  EXPECT_EQ(second->numTriangles, 1u);
  EXPECT_EQ(model_.FindGroup(10, "polyface_2"), nullptr);
  EXPECT_EQ(model_.mesh->numTriangles, 3u);
  EXPECT_EQ(model_.mesh->numVertices, 4u);  // both squares welded into one
  // The invisible edge before vertex 2 still names vertex 2.
  const glview::TTriangle& t = model_.mesh->triangles[2];
  // A minus sign marks the edge and is dropped from the number: -2 is vertex 2 of its mesh, index
  // 1 in kSquare, at (1, 0, 0).
  const glview::TVertex v = model_.mesh->vertices[t.w[1]];
  EXPECT_EQ(v.x, 1.0f);
  EXPECT_EQ(v.y, 0.0f);
}

TEST_F(DxfReader, FilesWithoutSurfacesOrWithBadNumbers) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::string message;
    bool prefixed;
  } cases[] = {
      {"2D entities only", Join({{"0", "LINE", "8", "0", "10", "0", "20", "0", "11", "1", "21", "1"}}),
       "Nenalezeny použitelné 3D povrchy"_cz, false},
      {"a 3D polyline only", Join({Polyface(kSquare, {}, "8")}), "Nenalezeny použitelné 3D povrchy"_cz, false},
      {"polyface vertex 0", Join({Polyface(kSquare, {{"0", "1", "2"}})}), "Soubor poškozen"_cz, true},
      {"polyface vertex 99", Join({Polyface(kSquare, {{"1", "2", "99"}})}), "Soubor poškozen"_cz, true},
      {"polyface vertex of the next mesh",
       Join({Polyface(kSquare, {{"1", "2", "5"}}), Polyface(kSquare, {{"1", "2", "3"}})}), "Soubor poškozen"_cz,
       true},
      {"a coordinate that is no number", Join({{"0", "3DFACE", "10", "1,5", "11", "0", "12", "0"}}),
       "Nelze převést textový řetězec 1,5 na reálné číslo"_cz, false},
      {"a coordinate beyond a float", Join({{"0", "3DFACE", "10", "1e39", "11", "0", "12", "0"}}),
       "Nelze převést textový řetězec 1e39 na reálné číslo"_cz, false},
      {"a coordinate that is no finite number", Join({{"0", "3DFACE", "10", "-inf", "11", "0", "12", "0"}}),
       "Nelze převést textový řetězec -inf na reálné číslo"_cz, false},
      // Passed over: the "3DFACE" after it is a value, not an entity.
      {"a code line that is no number", {"0", "SECTION", "2", "ENTITIES", "x", "3DFACE"},
       "Nenalezeny použitelné 3D povrchy"_cz, false},
      {"the end inside a face", {"0", "3DFACE", "10", "1", "20", "1", "30", "1"}, "Neočekávaný konec souboru"_cz,
       false},
  };
  // Vertex numbers are checked against their own mesh: 5 is refused in a mesh of four even though
  // the file holds eight, where it would reach into the next one. 1e39 parses as a double but lies
  // beyond the largest float, about 3.4e38. Messages about numbers quote the text as it stands in
  // the file.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(ReadText("bad.dxf", Dxf(c.lines)));
    const std::string want = c.prefixed ? Prefix(model_.filePath.data()) + c.message : c.message;
    EXPECT_EQ(std::string(err_), want);
    EXPECT_EQ(model_.mesh, nullptr);
  }
}

// A code line that is no whole number is passed over with its value line,
// inside a face as between entities; the surfaces around it are read.
TEST_F(DxfReader, ACodeLineThatIsNoNumberIsPassedOver) {
  std::vector<std::string> face = Face("A", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  // Position 4 lies between the layer and the first coordinate. The two lines must be skipped as a
  // pair: dropping one alone would swap codes and values for the rest of the face.
  face.insert(face.begin() + 4, {"x", "3DFACE"});
  ASSERT_TRUE(ReadText("c.dxf", Dxf(Join({{"1.5", "junk"}, face})))) << err_;
  EXPECT_EQ(model_.mesh->numTriangles, 1u);
  EXPECT_EQ(model_.mesh->numVertices, 3u);
  ASSERT_NE(model_.FindGroup(1, "A"), nullptr);
}

TEST_F(DxfReader, AFileAsCurrentCadProgramsWriteItLoads) {
  // Subclass markers, handles, owners, a layer table entry named 3DFACES
  // and invisible-edge flags: none of them is taken for geometry.
  ASSERT_TRUE(Read(ModelData("cube.dxf"))) << err_;
  // A cube welds to its 8 corners, and six sides of two triangles make 12. More of either would
  // mean that some other entry was read as geometry.
  EXPECT_EQ(model_.mesh->numVertices, 8u);
  EXPECT_EQ(model_.mesh->numTriangles, 12u);
  ASSERT_NE(model_.FindGroup(7, "3DFACES"), nullptr);
  EXPECT_EQ(model_.mesh->groups->nextInMesh, nullptr);
}

}  // namespace
