// The OBJ reader and its material libraries from files: faces in their four
// forms and fans, relative indices, groups, material use, the library's
// statements, every message, and the index checks that keep a model empty.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model_fixture.h"
#include "utilkit/sysmsg.h"
#include "w32/resource.h"
#include "w32/errors.h"

namespace {

using namespace glmodel_tests;

using ObjReader = ModelFiles;

constexpr const char* kQuad = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";

std::vector<std::array<std::uint32_t, 3>> VertexIndices(const globject::CMeshObject* m) {
  std::vector<std::array<std::uint32_t, 3>> out;
  for (qk::DWORD i = 0; i < m->numTriangles; ++i) out.push_back({m->triangles[i].w[0], m->triangles[i].w[1], m->triangles[i].w[2]});
  return out;
}

// A face of more than three elements is split into triangles that share its first one: 1 2 3 4
// gives (0, 1, 2) and (0, 2, 3). Negative numbers count back from the newest vertex, so -1 is
// index 3 here. A fourth element in a different form, 4/4 after plain numbers, ends the fan
// without an error.
TEST_F(ObjReader, FacesFanOutAndRelativeIndicesCountBack) {
  struct Case {
    const char* faces;
    std::vector<std::array<std::uint32_t, 3>> triangles;
  } cases[] = {
      {"f 1 2 3 4\n", {{0, 1, 2}, {0, 2, 3}}},
      {"f -1 -2 -3\n", {{3, 2, 1}}},
      {"f 1 2 3 4/4\n", {{0, 1, 2}}},
      {"f 1 2 3\nf 2 3 4\n", {{0, 1, 2}, {1, 2, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.faces);
    ASSERT_TRUE(ReadText("fan.obj", std::string(kQuad) + c.faces)) << err_;
    EXPECT_EQ(VertexIndices(model_.mesh), c.triangles);
    model_.DisposeModel();
  }
}

TEST_F(ObjReader, ElementFormsFillTheirIndices) {
  const std::string body = std::string(kQuad) + "vt 0 0\nvt 1 0\nvt 1 1\nvn 0 0 1\nvn 0 1 0\nvn 1 0 0\n";
  ASSERT_TRUE(ReadText("forms.obj", body + "f 1/1/1 2/2/2 3/3/3\n")) << err_;
  const glview::TTriangle& full = model_.mesh->triangles[0];
  // The nine indices of a triangle lie in threes: 0 to 2 for vertices, 3 to 5 for normals, 6 to 8
  // for texture coordinates. The file writes texture before normal, so the order changes on the
  // way in.
  EXPECT_EQ((std::vector<std::uint32_t>(full.w, full.w + 9)), (std::vector<std::uint32_t>{0, 1, 2, 0, 1, 2, 0, 1, 2}));
  EXPECT_EQ(model_.mesh->numTexCoords, 3u);
  EXPECT_EQ(model_.mesh->numNormals, 3u);
  model_.DisposeModel();

  ASSERT_TRUE(ReadText("forms.obj", body + "f 1//3 2//2 3//1\n")) << err_;
  const glview::TTriangle& vn = model_.mesh->triangles[0];
  // The normals are given in reverse to show where they land. The missing texture indices stay 0,
  // which looks the same as a use of the first coordinate.
  EXPECT_EQ((std::vector<std::uint32_t>(vn.w, vn.w + 9)), (std::vector<std::uint32_t>{0, 1, 2, 2, 1, 0, 0, 0, 0}));
}

// A vp line counts as a vertex, but its numbers are not taken, so it adds one at the origin. It
// therefore shifts the numbering: the line after it is vertex 3.
TEST_F(ObjReader, VerticesTakeMissingNumbersAsZero) {
  ASSERT_TRUE(ReadText("v.obj", "v 1 2\nvp 0.5 0.25\nv 4 5 6\nf 1 2 3\n")) << err_;
  ASSERT_EQ(model_.mesh->numVertices, 3u);
  const glview::TVertex* v = model_.mesh->vertices;
  EXPECT_EQ(v[0].x, 1.0f);
  EXPECT_EQ(v[0].z, 0.0f);
  EXPECT_EQ(v[1].x, 0.0f);
  EXPECT_EQ(v[1].y, 0.0f);
  EXPECT_EQ(v[2].z, 6.0f);
}

// A malformed face stops the reading with its line once a good face has been read; when no good
// face comes before it, the file just has no usable surfaces. A backslash does not join lines.
// 4294967297 is 2^32 + 1 and would wrap to the valid index 1 in 32 bits, so it has to be refused
// while it is converted. With three vertices, -4 is the first relative index too far back.
TEST_F(ObjReader, BadFilesFailWithTheirMessages) {
  struct Case {
    std::string text;
    std::string message;  // after the prefix when prefixed
    bool prefixed;
  } cases[] = {
      {"v 0 0 0\nv 1 0 0\nf 1 2\n", "Nenalezeny použitelné 3D povrchy"_cz, false},
      {"f 1 2 3\n", "Nenalezeny použitelné 3D povrchy"_cz, false},
      {"# nothing\n", "Nenalezeny použitelné 3D povrchy"_cz, false},
      {"v 0 0 0\nv 1 0 0\nv 1 1 0\nf 1.0 2.0 3.0\n", "Nenalezeny použitelné 3D povrchy"_cz, false},
      // Every refusal of the file's text names its reason and its line.
      {"v 0 0 0\nv 1 0 0\nv 1 1 0\nf 1 2 3\nf 1.0 2.0 3.0\n", "Neznámý formát popis povrchu modelu, řádek 5"_cz, false},
      {"v 0 0 0\nv 1 0 0\nv 1 1 0\nf 1 2 3\nf 1 2/2 3\n", "Neznámý formát popis povrchu modelu, řádek 5"_cz, false},
      {"v 0 0 0\nv 1 0 0\nv 1 1 0\nf 1 2 3\nf 1 2\n", "Neznámý formát popis povrchu modelu, řádek 5"_cz, false},
      {"v 0 0 0\nv 1 0 0\nv 1 1 0\nf 1 2 3\nf 1 2 \\\n3\n", "Neznámý formát popis povrchu modelu, řádek 5"_cz, false},
      {"v 0 0 0\nv 1 0 0\nv 1 1 0\nf 1 2 3\nf 1 2", "Neočekávaný konec souboru, řádek 5"_cz, false},
      {"v 0 0 0\nv 1 0 0\nv 1 1 0\nf 1 2 3\r\nf 1 2 9\n", "Soubor poškozen, řádek 5"_cz, true},
      {"v 0 0 0\nv 1 0 0\nv 1 1 0\nf 0 1 2\n", "Soubor poškozen, řádek 4"_cz, true},
      {"v 0 0 0\nv 1 0 0\nv 1 1 0\nf -4 1 2\n", "Soubor poškozen, řádek 4"_cz, true},
      {"v 0 0 0\nv 1 0 0\nv 1 1 0\nvt 0 0\nf 1/1 2/2 3/1\n", "Soubor poškozen, řádek 5"_cz, true},
      {"v 0 0 0\nv 1 0 0\nv 1 1 0\nf 1 2 3 4\n", "Soubor poškozen, řádek 4"_cz, true},
      {"v 1 2.5.5 3\nf 1 1 1\n", "Nelze převést textový řetězec 2.5.5 na reálné číslo, řádek 1"_cz, false},
      {"v 0 0 0\nf 99999999999 1 1\n", "Nelze převést textový řetězec 99999999999 na celé číslo, řádek 2"_cz, false},
      {"v 0 0 0\nv 1 0 0\nv 1 1 0\nf 1 4294967297 3\n",
       "Nelze převést textový řetězec 4294967297 na celé číslo, řádek 4"_cz, false},
      {"v 0 0 0\nv 1 0 0\nv 1 1 0\nf 1 2 " + std::string(300, '7') + "\n", "Příliš dlouhý řetězec čísla , řádek 4"_cz,
       false},
      // Numbers that no model can hold are refused as the DXF reader does.
      {"v 0 nan 0\nf 1 1 1\n", "Nelze převést textový řetězec nan na reálné číslo, řádek 1"_cz, false},
      {"v 0 0 0\nv INF 0 0\nf 1 1 1\n", "Nelze převést textový řetězec INF na reálné číslo, řádek 2"_cz, false},
      {"v 0 0 -inf\nf 1 1 1\n", "Nelze převést textový řetězec -inf na reálné číslo, řádek 1"_cz, false},
      {"v 1e39 0 0\nf 1 1 1\n", "Nelze převést textový řetězec 1e39 na reálné číslo, řádek 1"_cz, false},
      {"vn 0 0 1,5\nv 0 0 0\nf 1 1 1\n", "Nelze převést textový řetězec 1,5 na reálné číslo, řádek 1"_cz, false},
  };
  // One model serves the whole table without being disposed between cases, which works because a
  // refused file leaves it empty.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_FALSE(ReadText("bad.obj", c.text));
    const std::string want = c.prefixed ? Prefix(model_.filePath.data()) + c.message : c.message;
    EXPECT_EQ(std::string(err_), want);
    EXPECT_EQ(model_.mesh, nullptr);
  }
}

TEST_F(ObjReader, TheLastLineWithoutALineEndIsReadWhole) {
  ASSERT_TRUE(ReadText("end.obj", "v 0 0 0\nv 1 0 0\nv 1 1 25\nf 1 2 3\nf 1 3 2")) << err_;
  // A reader that lost the last character would still find a number here, 2 instead of 25, and
  // report nothing.
  EXPECT_EQ(model_.mesh->vertices[2].z, 25.0f);
  EXPECT_EQ(VertexIndices(model_.mesh), (std::vector<std::array<std::uint32_t, 3>>{{0, 1, 2}, {0, 2, 1}}));
  model_.DisposeModel();
  ASSERT_TRUE(ReadText("end.obj", "v 0 0 0\nv 1 0 0\nf 1 2 2\nv 1 1 25")) << err_;
  EXPECT_EQ(model_.mesh->vertices[2].z, 25.0f);
  model_.DisposeModel();
  // The same through a material library: its last number is whole too.
  Write("last.mtl", "newmtl a\nNs 100");
  ASSERT_TRUE(ReadText("lib.obj", std::string("mtllib last.mtl\n") + kQuad + "usemtl a\nf 1 2 3\n")) << err_;
  // Ns is scaled by 128 / 1000, so 100 gives 12.8; with its last digit lost it would give 1.28.
  EXPECT_FLOAT_EQ(model_.mesh->materials[0].Shininess, 100.0f * 128.0f / 1000.0f);
}

TEST_F(ObjReader, ShininessOutsideWhatOpenGLTakesIsClamped) {
  // Ns runs to 1000 in the format, scaled to OpenGL's 0 to 128.
  Write("ns.mtl", "newmtl top\nNs 1000\nnewmtl over\nNs 2000\nnewmtl under\nNs -5\nnewmtl mid\nNs 500\n");
  ASSERT_TRUE(ReadText("ns.obj", std::string("mtllib ns.mtl\n") + kQuad + "f 1 2 3\n")) << err_;
  // No usemtl names these materials: the library is loaded whole, in its own order, whether or not
  // a face uses them.
  ASSERT_EQ(model_.mesh->numMaterials, 4u);
  EXPECT_FLOAT_EQ(model_.mesh->materials[0].Shininess, 128.0f);
  EXPECT_FLOAT_EQ(model_.mesh->materials[1].Shininess, 128.0f);
  EXPECT_FLOAT_EQ(model_.mesh->materials[2].Shininess, 0.0f);
  EXPECT_FLOAT_EQ(model_.mesh->materials[3].Shininess, 64.0f);
}

// A model and its library in the program's resources, neither ending with
// a line end.
const char kEndlessObj[] = "mtllib r.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 25\nusemtl a\nf 1 2 3";
const char kEndlessMtl[] = "newmtl a\nNs 100";
// The sizes leave out the terminating zero of the literals, so the data really end with the last
// digit. Counting the zero would give the reader a character after it and hide the case being
// tested.
const w32::ResourceEntry kEndless[] = {
    {0, 41, nullptr, kEndlessObj, sizeof kEndlessObj - 1, u"OBJENDLESS"},
    {0, 42, nullptr, kEndlessMtl, sizeof kEndlessMtl - 1, u"OBJENDLESS"},
};
const w32::ResourceTable kEndlessTable(kEndless);

TEST_F(ObjReader, TheLastLineOfAResourceIsReadWholeToo) {
  glstream::CResourceOBJ res;
  res.SetObj(w32::ModuleOfAddress(kEndless), 10, "OBJENDLESS", 41);
  // The name must match the mtllib statement of the model text, since that is how the library is
  // asked for. The ids 41 and 42 are those of the table above.
  res.SetMtl(5, "r.mtl", 10, "OBJENDLESS", 42);
  ASSERT_TRUE(model_.ReadOBJ(kErrHigh, err_, 0, "", &res)) << err_;
  EXPECT_EQ(model_.mesh->numTriangles, 1u);
  EXPECT_EQ(model_.mesh->vertices[2].z, 25.0f);
  EXPECT_FLOAT_EQ(model_.mesh->materials[0].Shininess, 100.0f * 128.0f / 1000.0f);
  res.DisposeData();
}

TEST_F(ObjReader, SLOW_AModelOfMoreThan2To24VerticesIsRefusedBeforeItIsAllocated) {
  // "vvv" is a vertex statement (at the origin): four bytes a vertex.
  std::string text;
  text.reserve(4 * (std::size_t{glstream::kMaxModelElements} + 1) + 8);
  // The loop runs to the limit inclusive and so writes one vertex too many, 16777217 lines in all.
  // The message names that last line, which shows that the refusal comes at the surplus vertex and
  // not at the face after it.
  for (qk::DWORD i = 0; i <= glstream::kMaxModelElements; ++i) text += "vvv\n";
  text += "f 1 2 3\n";
  EXPECT_FALSE(ReadText("huge.obj", text));
  EXPECT_EQ(std::string(err_), Prefix(model_.filePath.data()) + "Soubor poškozen, řádek 16777217"_cz);
  EXPECT_EQ(model_.mesh, nullptr);
}

// Faces before the first g statement go to a group named "default", and a later "g default"
// continues that group instead of making another. It holds triangles 0 and 2 while "wheel front",
// a single name with a space in it, holds 1. Returning to a group does not move it in the list.
TEST_F(ObjReader, GroupsCollectTheirFacesInFileOrder) {
  const std::string text = std::string(kQuad) +
                           "f 1 2 3\n"
                           "g wheel front\n"
                           "f 1 3 4\n"
                           "g default\n"
                           "f 2 3 4\n";
  ASSERT_TRUE(ReadText("groups.obj", text)) << err_;
  globject::CModelGroup* wheel = model_.FindGroup(11, "wheel front");
  globject::CModelGroup* def = model_.FindGroup(7, "default");
  ASSERT_NE(wheel, nullptr);
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(model_.mesh->groups, wheel);  // the newest group heads the list
  EXPECT_EQ(std::vector<std::uint32_t>(def->triangleIndices, def->triangleIndices + def->numTriangles),
            (std::vector<std::uint32_t>{0, 2}));
  EXPECT_EQ(std::vector<std::uint32_t>(wheel->triangleIndices, wheel->triangleIndices + wheel->numTriangles),
            (std::vector<std::uint32_t>{1}));
}

TEST_F(ObjReader, AGroupNameBeyond255CharactersIsNotFoundAgain) {
  const std::string name(300, 'n');
  EXPECT_FALSE(ReadText("long.obj", std::string(kQuad) + "g " + name + "\nf 1 2 3\n"));
  EXPECT_EQ(std::string(err_), "Vnitřní chyba - nerozpoznáno jméno skupiny: '"_cz + name + "', řádek 5"_cz);
  EXPECT_EQ(model_.mesh, nullptr);
}

// Three states of a triangle's material: -1 before any usemtl, the index in the library for a
// known name, and 0 for an unknown one. The unknown name is no error, and its triangle looks as if
// it used the first material.
TEST_F(ObjReader, MaterialUseSetsTrianglesAndGroups) {
  Write("two.mtl", "newmtl first\nKd 1 0 0\nnewmtl second\nKd 0 1 0\n");
  const std::string text = std::string("mtllib two.mtl\n") + kQuad +
                           "g before\n"
                           "f 1 2 3\n"
                           "usemtl second\n"
                           "f 1 3 4\n"
                           "usemtl nothing such\n"
                           "f 2 3 4\n";
  ASSERT_TRUE(ReadText("use.obj", text)) << err_;
  const globject::CMeshObject* m = model_.mesh;
  EXPECT_EQ(m->triangles[0].material, -1);
  EXPECT_EQ(m->triangles[1].material, 1);
  EXPECT_EQ(m->triangles[2].material, 0);
  globject::CModelGroup* before = model_.FindGroup(6, "before");
  ASSERT_NE(before, nullptr);
  EXPECT_EQ(before->materialSwitches, 2u);
  EXPECT_EQ(before->materialIndex, 0u);
  EXPECT_EQ(std::string(model_.mtlLibrary.data()), "two.mtl");
  // Set to 1 first so that the test sees it cleared. The index returned for a missing name is 0,
  // the same as for the first material, so found is what tells the two apart.
  qk::BOOLEAN found = 1;
  EXPECT_EQ(model_.FindMaterial(7, "missing", &found), 0u);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(model_.FindPMaterial(6, "second"), &m->materials[1]);
}

// The index 0 is given even though there are no materials. Code that follows a triangle's material
// has to compare it with numMaterials before it reads the array.
TEST_F(ObjReader, WithoutALibraryEveryMaterialUseGivesZero) {
  ASSERT_TRUE(ReadText("nolib.obj", std::string(kQuad) + "usemtl any\nf 1 2 3\n")) << err_;
  EXPECT_EQ(model_.mesh->triangles[0].material, 0);
  EXPECT_EQ(model_.mesh->numMaterials, 0u);
}

TEST_F(ObjReader, LibraryStatementsSetTheMaterials) {
  Write("lib.mtl",
        "# colours\n"
        "newmtl shiny\n"
        "Ka 0.25 0.5 0.75\n"
        "Kd 1 0.5 0\n"
        "Ks 0 0 1\n"
        "Ns 1000\n"
        "Ke 9 9 9\nNi 1.5\nTr 0.1\nillum 2\n"
        "d 0.5\n"
        "newmtl dispersed\n"
        "disp x.tga\n");
  ASSERT_TRUE(ReadText("lib.obj", std::string("mtllib lib.mtl\n") + kQuad + "f 1 2 3\n")) << err_;
  ASSERT_EQ(model_.mesh->numMaterials, 2u);
  glview::CMaterial& shiny = model_.mesh->materials[0];
  char name[256];
  shiny.GetName(255, name);
  EXPECT_STREQ(name, "shiny");
  EXPECT_FLOAT_EQ(shiny.Ambient[1], 0.5f);
  EXPECT_FLOAT_EQ(shiny.Ambient[3], 1.0f);
  EXPECT_FLOAT_EQ(shiny.Diffuse[0], 1.0f);
  EXPECT_FLOAT_EQ(shiny.Specular[2], 1.0f);
  EXPECT_FLOAT_EQ(shiny.Shininess, 128.0f);
  // The d statement sets the opacity and the alpha of the diffuse colour together, so the two
  // agree.
  EXPECT_FLOAT_EQ(shiny.Opacity, 0.5f);
  EXPECT_FLOAT_EQ(shiny.Diffuse[3], 0.5f);
  EXPECT_EQ(shiny.MaterialWord, 64u);
  // The disp line is taken as a d statement without a number, and the missing number counts as 0.
  // The material becomes fully transparent, and the absent x.tga is not reported.
  EXPECT_FLOAT_EQ(model_.mesh->materials[1].Opacity, 0.0f);
}

// The first map line of a material supplies its texture, whatever the map is for. Once there is
// one, later map lines do no harm: missing.bmp does not exist and the file still loads.
TEST_F(ObjReader, AnyMapLineGivesTheTextureOfAMaterialWithoutOne) {
  fs::copy_file(ModelData("tex.bmp"), dir_ / "tex.bmp");
  Write("maps.mtl",
        "newmtl first\nmap_Ks tex.bmp\nmap_bump missing.bmp\n"
        "newmtl second\nmap_Kd tex.bmp\n"
        "newmtl plain\nKd 1 1 1\n");
  ASSERT_TRUE(ReadText("maps.obj", std::string("mtllib maps.mtl\n") + kQuad + "f 1 2 3\n")) << err_;
  glview::CMaterial* m = model_.mesh->materials;
  EXPECT_TRUE(m[0].IsImage());
  EXPECT_TRUE(m[1].IsImage());
  EXPECT_FALSE(m[2].IsImage());
  char dir[300];
  m[2].GetTextureDirectory(299, dir);
  // The folder is set for a material without a texture too, and it is the folder of the model.
  EXPECT_EQ(std::string(dir), std::string(model_.directory.data()));
}

TEST_F(ObjReader, LibraryFailures) {
  Write("empty.mtl", "# no materials\nKd 1 1 1\n");
  EXPECT_FALSE(ReadText("a.obj", std::string("mtllib empty.mtl\n") + kQuad + "f 1 2 3\n"));
  // Taken after the first reading, which sets the directory, and copied because the model is read
  // into again below.
  const std::string dir = model_.directory.data();
  EXPECT_EQ(std::string(err_), "MTL soubor "_cz + dir + "\\empty.mtl neobsahuje žádné materiály"_cz);
  EXPECT_EQ(model_.mesh, nullptr);

  EXPECT_FALSE(ReadText("b.obj", std::string("mtllib none.mtl\n") + kQuad + "f 1 2 3\n"));
  EXPECT_EQ(std::string(err_), "Nelze otevřít knihovnu materiálů "_cz + dir + "\\none.mtl");

  Write("tex.mtl", "newmtl t\nmap_Kd missing.png\n");
  EXPECT_FALSE(ReadText("c.obj", std::string("mtllib tex.mtl\n") + kQuad + "f 1 2 3\n"));
  EXPECT_EQ(std::string(err_), "Nelze otevřít soubor textury "_cz + dir + "\\missing.png, řádek 2"_cz);
  EXPECT_EQ(model_.mesh, nullptr);
}

TEST_F(ObjReader, ALibraryOrTextureWhosePathIsTooLongIsRefusedWithItsReason) {
  // A model in a folder of 250 characters: its own path fits, the joins of
  // the folder with the names below do not.
  const std::string base = dir_.string() + "/";
  // Keeps the subtraction in the next line from going below zero and leaves a folder name of more
  // than ten characters.
  ASSERT_LT(base.size(), 240u);
  const fs::path folder = base + std::string(250 - base.size(), 'f');
  ASSERT_EQ(folder.string().size(), 250u);
  fs::create_directories(folder);
  // Writes into the long folder. The stream is a temporary and closes at the end of its statement,
  // so the text is on disk before the path is handed to the reader.
  auto write = [&](const std::string& name, const std::string& text) {
    const fs::path p = folder / name;
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  };
  char reason[512];
  // The system's own text is fetched, so the test does not depend on its wording. It must not be
  // empty, or the comparisons below would pass without a reason in the message.
  utilkit::GetSystemErrorText(w32::ERROR_FILENAME_EXCED_RANGE, 511, reason);
  ASSERT_NE(reason[0], 0);

  // Windows paths hold 259 characters and a zero. The folder, a separator and m.obj make 256 and
  // fit; with missing_library.mtl they make 270 and do not. The message then gives the bare name,
  // as there is no joined path to show.
  EXPECT_FALSE(Read(write("m.obj", std::string("mtllib missing_library.mtl\n") + kQuad + "f 1 2 3\n")));
  EXPECT_EQ(std::string(err_), "Nelze otevřít knihovnu materiálů missing_library.mtl "_cz + std::string(reason));
  EXPECT_EQ(model_.mesh, nullptr);
  model_.DisposeModel();

  write("t.mtl", "newmtl t\nmap_Kd a_texture_named_at_length.png\n");
  EXPECT_FALSE(Read(write("t.obj", std::string("mtllib t.mtl\n") + kQuad + "f 1 2 3\n")));
  EXPECT_EQ(std::string(err_),
            "Nelze otevřít soubor textury a_texture_named_at_length.png "_cz + std::string(reason) + ", řádek 2"_cz);
  EXPECT_EQ(model_.mesh, nullptr);
  model_.DisposeModel();

  // A model path of 260 characters is refused before it is opened.
  const std::string longName = base + std::string(260 - base.size() - 4, 'n') + ".obj";
  ASSERT_EQ(longName.size(), 260u);
  EXPECT_FALSE(Read(longName));
  EXPECT_EQ(std::string(err_), "Nelze otevřít soubor "_cz + std::string(reason));
}

// Letter case does not matter, and the last extension decides, so d.3ds.bak is no 3DS file.
// ReadOBJ checks the extension itself and refuses a .dxf name with the same message.
TEST_F(ObjReader, ModelFilesAreChosenByTheirExtension) {
  const std::string body = std::string(kQuad) + "f 1 2 3\n";
  for (const char* name : {"a.obj", "b.Obj", "c.OBJ"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(ReadText(name, body)) << err_;
    model_.DisposeModel();
  }
  EXPECT_FALSE(ReadText("d.3ds.bak", body));
  EXPECT_EQ(std::string(err_), "Neznámý formát souboru modelu"_cz);
  char err[64] = {};
  EXPECT_FALSE(model_.ReadOBJ(63, err, 5, "x.dxf", nullptr));
  EXPECT_EQ(std::string(err), "Neznámý formát souboru modelu"_cz);
}

TEST_F(ObjReader, ASecondReadingNeedsAnEmptyModel) {
  const std::string path = Write("twice.obj", std::string(kQuad) + "f 1 2 3\n");
  ASSERT_TRUE(Read(path)) << err_;
  globject::CMeshObject* first = model_.mesh;
  EXPECT_FALSE(Read(path));
  EXPECT_EQ(std::string(err_), "Struktura modelu není před zavedením nového modelu prázdná"_cz);
  // The refusal leaves the loaded model as it was, with the same mesh, so the caller loses
  // nothing. Disposing of it makes the next reading possible.
  EXPECT_EQ(model_.mesh, first);
  model_.DisposeModel();
  EXPECT_TRUE(Read(path)) << err_;
}

TEST_F(ObjReader, TextFilesMustBeAscii) {
  EXPECT_FALSE(ReadText("empty.obj", ""));
  EXPECT_EQ(std::string(err_), "Soubor není ASCII text"_cz);
  // The escape \xBF ends at the v because v is no hexadecimal digit, so the three bytes stand in
  // front of a complete vertex line. They alone make the file fail the test for ASCII.
  EXPECT_FALSE(ReadText("bom.obj", std::string("\xEF\xBB\xBFv 0 0 0\n") + kQuad + "f 1 2 3\n"));
  EXPECT_EQ(std::string(err_), "Soubor není ASCII text"_cz);
  EXPECT_FALSE(Read((dir_ / "absent.obj").string()));
  EXPECT_EQ(std::string(err_), "Nelze otevřít soubor : "_cz + (dir_ / "absent.obj").string());
}

TEST_F(ObjReader, TextureModeAppliesToTheCoordinates) {
  // The mode must be set before the reading, which applies it as the coordinates are stored: t
  // becomes 1 - 0.75 = 0.25, and s stays 0.25.
  model_.options.textureMode = glstream::tmComplementY;
  ASSERT_TRUE(ReadText("t.obj", std::string(kQuad) + "vt 0.25 0.75\nf 1/1 2/1 3/1\n")) << err_;
  EXPECT_FLOAT_EQ(model_.mesh->texCoords[0].s, 0.25f);
  EXPECT_FLOAT_EQ(model_.mesh->texCoords[0].t, 0.25f);
}

TEST_F(ObjReader, TheCubeFixtureReadsWithItsLibrary) {
  // Its library names a texture: only the folder of the file is needed.
  const std::string path = ModelData("cube.obj");
  fs::copy_file(path, dir_ / "cube.obj");
  // Takes the place of the cube's own library under the same name, without a texture, so no image
  // has to be copied. The order matters: blue is the third material, which the last check expects
  // as index 2.
  Write("cube.mtl", "newmtl red\nKd 1 0 0\nnewmtl green\nKd 0 1 0\nnewmtl blue\nKd 0 0 1\n");
  ASSERT_TRUE(Read((dir_ / "cube.obj").string())) << err_;
  EXPECT_EQ(model_.mesh->numVertices, 8u);
  EXPECT_EQ(model_.mesh->numTriangles, 12u);
  EXPECT_EQ(model_.mesh->numMaterials, 3u);
  globject::CModelGroup* blue = model_.FindGroup(9, "side_blue");
  ASSERT_NE(blue, nullptr);
  EXPECT_EQ(blue->numTriangles, 4u);
  EXPECT_EQ(model_.mesh->triangles[blue->triangleIndices[0]].material, 2);
}

}  // namespace
