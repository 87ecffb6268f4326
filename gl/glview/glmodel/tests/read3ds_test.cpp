// The 3DS reader over files made by the tests' chunk writer: header and
// version, the axis swap, colours and percentages, objects, meshes and
// their ring, face material groups, and the checks of counts, lengths and
// indices that refuse damaged files before anything is allocated.
#include <gtest/gtest.h>

#include <cfenv>
#include <limits>
#include <string>
#include <vector>

#include "model_fixture.h"
#include "rtbase/fpu.h"

namespace {

using namespace glmodel_tests;

using Reader3DS = ModelFiles;

// Three corners in the plane z = 0. With three vertices the valid face indices are 0 to 2, so the
// damaged case below uses 3 as the first index out of range.
const std::vector<glview::TVertex> kTriangleCorners = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};

// A chunk with data and no children, used for the value inside a colour or percentage chunk. The
// kind decides how the values must be packed: 0x0011 and 0x0012 take three bytes, 0x0010 three
// floats, 0x0030 a 16-bit number and 0x0031 a float.
Chunk3DS Color(std::uint16_t kind, std::string values) { return {kind, std::move(values), {}}; }

// The name chunk goes first and the chunks of more follow in their given order. more is taken by
// value, so moving out of it leaves a caller's vector untouched.
Chunk3DS Material(const std::string& name, std::vector<Chunk3DS> more = {}) {
  Chunk3DS m{0xAFFF, "", {{0xA000, Chunk3DS::Str(name), {}}}};
  for (Chunk3DS& c : more) m.kids.push_back(std::move(c));
  return m;
}

// One byte of a well-formed file is changed, so that the header check alone can refuse it. The
// version case has no faces either, yet the message expected is the version's. A last argument of
// 1 to File3DS is refused, while 0 loads.
TEST_F(Reader3DS, HeaderAndVersion) {
  const std::string good = File3DS({Object3DS("t", {Vertices3DS(kTriangleCorners), Faces3DS({{0, 1, 2}})})});
  std::string noMain = good;
  noMain[0] = 0x4E;
  EXPECT_FALSE(ReadText("h.3ds", noMain));
  EXPECT_EQ(std::string(err_), "Nesprávná hlavička 3DS souboru"_cz);
  EXPECT_FALSE(ReadText("v.3ds", File3DS({Object3DS("t", {Vertices3DS(kTriangleCorners)})}, 1)));
  EXPECT_EQ(std::string(err_), "Neznámá verze 3DS souboru"_cz);
  EXPECT_EQ(model_.mesh, nullptr);
  EXPECT_TRUE(ReadText("n.3ds", File3DS({Object3DS("t", {Vertices3DS(kTriangleCorners), Faces3DS({{0, 1, 2}})})}, 0)))
      << err_;
}

// The reader sets the vertex mode itself and leaves its choice in the options. The corner (1, 2,
// 3) must become (1, 3, -2): y takes the old z, and z the negated old y. A plain exchange would
// give (1, 3, 2), so the sign of z tells the rotation from a swap.
TEST_F(Reader3DS, VerticesTurnAboutXWhateverTheModeWas) {
  model_.options.vertexMode = glstream::vmSwapYZ;
  ASSERT_TRUE(ReadText("a.3ds", File3DS({Object3DS("t", {Vertices3DS({{1, 2, 3}, {0, 0, 0}, {1, 1, 1}}),
                                                          Faces3DS({{0, 1, 2}})})})))
      << err_;
  const glview::TVertex v = model_.mesh->vertices[0];
  EXPECT_NEAR(v.x, 1.0f, 1e-6);
  EXPECT_NEAR(v.y, 3.0f, 1e-6);
  EXPECT_NEAR(v.z, -2.0f, 1e-6);
  EXPECT_EQ(model_.options.vertexMode, glstream::vmRotXMinus90);
}

// Five properties, each with a different kind of value chunk. The expected colours divide a byte
// by 256, not 255: 0xFF gives 255/256 = 0.99609375 and 0x80 gives 0.5. A shininess of 50 percent
// is 0.5 * 128 = 64, and the 25 percent in 0xA050 is transparency, so the opacity is 1 - 0.25 =
// 0.75.
TEST_F(Reader3DS, ColoursAndPercentages) {
  // The length is given because the last byte is zero: built from the literal alone, the string
  // would end before it and hold two bytes.
  const std::string bytes = std::string("\xFF\x80\x00", 3);
  std::vector<Chunk3DS> more = {
      {0xA020, "", {Color(0x0011, bytes)}},
      {0xA010, "", {Color(0x0012, bytes)}},
      {0xA030, "", {Color(0x0010, Chunk3DS::F32(0.25f) + Chunk3DS::F32(0.5f) + Chunk3DS::F32(1))}},
      {0xA040, "", {Color(0x0030, Chunk3DS::U16(50))}},
      {0xA050, "", {Color(0x0031, Chunk3DS::F32(25))}},
  };
  ASSERT_TRUE(ReadText("c.3ds", File3DS({Material("paint", more),
                                          Object3DS("t", {Vertices3DS(kTriangleCorners), Faces3DS({{0, 1, 2}})})})))
      << err_;
  ASSERT_EQ(model_.mesh->numMaterials, 1u);
  const glview::CMaterial& m = model_.mesh->materials[0];
  EXPECT_FLOAT_EQ(m.Diffuse[0], 0.99609375f);
  EXPECT_FLOAT_EQ(m.Diffuse[1], 0.5f);
  EXPECT_FLOAT_EQ(m.Diffuse[2], 0.0f);
  EXPECT_FLOAT_EQ(m.Diffuse[3], 0.75f);  // the opacity below 1 becomes the diffuse alpha
  EXPECT_NEAR(m.Ambient[3], (0.99609375 + 0.5) * 0.333, 1e-6);
  EXPECT_FLOAT_EQ(m.Specular[1], 0.5f);
  EXPECT_FLOAT_EQ(m.Shininess, 64.0f);
  EXPECT_FLOAT_EQ(m.Opacity, 0.75f);
  // The model must be empty before the next reading. The reference m points into the disposed
  // model and must not be used from here on.
  model_.DisposeModel();
  // Sub-chunks of a kind the reader does not know are passed over: a grey
  // colour, a percentage of 0.
  std::vector<Chunk3DS> odd = {
      {0xA020, "", {Color(0x0099, bytes)}},
      {0xA040, "", {Color(0x0098, Chunk3DS::U16(50))}},
      {0xA050, "", {Color(0x0098, Chunk3DS::U16(50))}},
  };
  ASSERT_TRUE(ReadText("u.3ds", File3DS({Material("odd", odd),
                                          Object3DS("t", {Vertices3DS(kTriangleCorners), Faces3DS({{0, 1, 2}})})})))
      << err_;
  const glview::CMaterial& u = model_.mesh->materials[0];
  for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(u.Diffuse[k], 0.5f) << k;
  EXPECT_FLOAT_EQ(u.Diffuse[3], 1.0f);
  EXPECT_FLOAT_EQ(u.Shininess, 0.0f);
  EXPECT_FLOAT_EQ(u.Opacity, 1.0f);
}

// The percentage is scaled by 128 / 100 and then limited: 150 gives 192 and is cut to 128, -10
// gives -12.8 and is raised to 0. 65535 must count as unsigned, since as a signed 16-bit number it
// would be -1 and end at 0. NaN fails ordinary comparisons, so a limit built from them needs care
// to turn it into 0.
TEST_F(Reader3DS, ShininessOutsideWhatOpenGLTakesIsClamped) {
  struct {
    Chunk3DS percent;
    float shininess;
  } cases[] = {
      {Color(0x0030, Chunk3DS::U16(100)), 128.0f},
      {Color(0x0030, Chunk3DS::U16(150)), 128.0f},
      {Color(0x0030, Chunk3DS::U16(65535)), 128.0f},
      {Color(0x0031, Chunk3DS::F32(-10)), 0.0f},
      {Color(0x0031, Chunk3DS::F32(std::numeric_limits<float>::quiet_NaN())), 0.0f},
  };
  for (auto& c : cases) {
    ASSERT_TRUE(ReadText("s.3ds", File3DS({Material("shiny", {{0xA040, "", {c.percent}}}),
                                            Object3DS("t", {Vertices3DS(kTriangleCorners), Faces3DS({{0, 1, 2}})})})))
        << err_;
    EXPECT_EQ(model_.mesh->materials[0].Shininess, c.shininess) << c.percent.data.size();
    model_.DisposeModel();
  }
}

TEST_F(Reader3DS, TwoObjectsMakeARingOfMeshesSharingTheMaterials) {
  ASSERT_TRUE(ReadText("two.3ds", File3DS({Material("a"), Material("b"),
                                            Object3DS("one", {Vertices3DS(kTriangleCorners), Faces3DS({{0, 1, 2}})}),
                                            Object3DS("two", {Vertices3DS(kTriangleCorners), Faces3DS({{2, 1, 0}})})})))
      << err_;
  globject::CMeshObject* root = model_.mesh;
  ASSERT_NE(root->next, nullptr);
  EXPECT_STREQ(root->name.data(), "one");
  EXPECT_STREQ(root->next->name.data(), "two");
  // The list of meshes is closed: the last one leads back to the root, so a walk along next has to
  // stop at the root and not wait for null.
  EXPECT_EQ(root->next->next, root);
  EXPECT_EQ(root->next->owner, root);
  EXPECT_EQ(root->numMaterials, 2u);
  // The materials are held by the root alone. The triangles of the other meshes in the ring index
  // the root's array, reached through owner.
  EXPECT_EQ(root->next->numMaterials, 0u);
  EXPECT_EQ(root->FindMeshObjectStructure(2, "two"), root->next);
}

// Objects side by side are linked through next, but one nested in another is hung below the root
// as a child. The groups follow the same tree, so the child's group has the root's group as its
// Parent.
TEST_F(Reader3DS, AnObjectInsideAMeshBecomesAChildOfTheRoot) {
  Chunk3DS inner = Object3DS("inner", {Vertices3DS(kTriangleCorners), Faces3DS({{0, 1, 2}})});
  ASSERT_TRUE(ReadText("nest.3ds", File3DS({Object3DS("outer", {Vertices3DS(kTriangleCorners),
                                                                 Faces3DS({{0, 1, 2}}), inner})})))
      << err_;
  globject::CMeshObject* root = model_.mesh;
  ASSERT_NE(root->lastChild, nullptr);
  EXPECT_STREQ(root->lastChild->name.data(), "inner");
  EXPECT_EQ(root->lastChild->parent, root);
  EXPECT_EQ(root->lastChild->groups->Parent, root->groups);
}

// Triangle 0 is listed under "b", the second material, and gets index 1. Triangle 2 is listed
// under a name no material has and falls back to 0. Triangle 1 is in no list and keeps -1, so -1
// means no material assigned, not an unknown one.
TEST_F(Reader3DS, FaceMaterialGroupsAndTextureCoordinates) {
  std::string uv = Chunk3DS::U16(2) + Chunk3DS::F32(0) + Chunk3DS::F32(0) + Chunk3DS::F32(1) + Chunk3DS::F32(1);
  ASSERT_TRUE(ReadText("fm.3ds",
                       File3DS({Material("a"), Material("b"),
                                Object3DS("t", {Vertices3DS(kTriangleCorners),
                                                Faces3DS({{0, 1, 2}, {2, 1, 0}, {1, 2, 0}},
                                                         {FaceMaterial3DS("b", {0}), FaceMaterial3DS("zzz", {2})}),
                                                {0x4140, uv, {}}})})))
      << err_;
  const globject::CMeshObject* m = model_.mesh;
  EXPECT_EQ(m->triangles[0].material, 1);
  EXPECT_EQ(m->triangles[1].material, -1);
  EXPECT_EQ(m->triangles[2].material, 0);
  EXPECT_EQ(m->groups->materialSwitches, 2u);
  EXPECT_EQ(m->groups->numTriangles, 3u);
  // The two coordinates are kept even though the mesh has three vertices; what is dropped is their
  // use by the triangles.
  EXPECT_EQ(m->numTexCoords, 2u);
  EXPECT_EQ(m->triangles[0].w[6], 0u);  // counts differ: no texture indices
  EXPECT_EQ(m->triangles[0].w[8], 0u);
}

TEST_F(Reader3DS, TextureCoordinatesOneAVertexGiveTheFacesTheirIndices) {
  std::string uv = Chunk3DS::U16(3);
  for (float f : {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f}) uv += Chunk3DS::F32(f);
  // Here the coordinate chunk stands before the faces, while the test above puts it after them.
  ASSERT_TRUE(ReadText("uv.3ds", File3DS({Object3DS("t", {Vertices3DS(kTriangleCorners), {0x4140, uv, {}},
                                                          Faces3DS({{2, 0, 1}, {1, 2, 0}})})})))
      << err_;
  const globject::CMeshObject* m = model_.mesh;
  ASSERT_EQ(m->numTexCoords, 3u);
  for (qk::DWORD i = 0; i < m->numTriangles; ++i) {
    for (int k = 0; k < 3; ++k) EXPECT_EQ(m->triangles[i].w[6 + k], m->triangles[i].w[k]) << i << ' ' << k;
  }
  // Pins one index to a value other than zero: the first face starts at vertex 2, so its first
  // texture index must be 2 too.
  EXPECT_EQ(m->triangles[0].w[6], 2u);
}

TEST_F(Reader3DS, TextureMapsAndMasksLoadBesideTheFile) {
  // The map chunks name the texture without a folder, so it has to lie in the folder of the model
  // file.
  fs::copy_file(ModelData("tex.bmp"), dir_ / "tex.bmp");
  auto map = [](std::uint16_t kind, const std::string& file) {
    return Chunk3DS{kind, "", {{0xA300, Chunk3DS::Str(file), {}}}};
  };
  ASSERT_TRUE(ReadText("t.3ds", File3DS({Material("masked", {map(0xA200, "tex.bmp"), map(0xA33E, "tex.bmp")}),
                                         Material("plain", {map(0xA200, "tex.bmp")}),
                                         Material("lost", {map(0xA200, "nowhere.bmp")}),
                                         Object3DS("t", {Vertices3DS(kTriangleCorners), Faces3DS({{0, 1, 2}})})})))
      << err_;
  const glview::CMaterial* m = model_.mesh->materials;
  EXPECT_TRUE(m[0].Image != nullptr);
  EXPECT_TRUE(m[1].Image != nullptr);
  EXPECT_TRUE(m[2].Image == nullptr);  // a texture that does not load is passed over
}

// A true result does not promise a mesh. Materials are reached through the mesh, so a file with no
// object leaves the pointer null, and callers must test it even after success.
TEST_F(Reader3DS, MaterialsWithoutObjectsGiveAnEmptyModel) {
  EXPECT_TRUE(ReadText("m.3ds", File3DS({Material("lonely")}))) << err_;
  EXPECT_EQ(model_.mesh, nullptr);
}

// A long name is shortened, not refused, and the mesh and its group are cut alike. The OBJ reader
// instead refuses a group name of 300 characters.
TEST_F(Reader3DS, NamesAreCutAt255Characters) {
  const std::string name(400, 'q');
  ASSERT_TRUE(ReadText("long.3ds", File3DS({Object3DS(name, {Vertices3DS(kTriangleCorners), Faces3DS({{0, 1, 2}})})})))
      << err_;
  EXPECT_EQ(std::string(model_.mesh->name.data()), name.substr(0, 255));
  EXPECT_EQ(std::string(model_.mesh->groups->Name.data()), name.substr(0, 255));
}

TEST_F(Reader3DS, DamagedFilesFailAndLeaveTheModelEmpty) {
  const std::string objectName = Chunk3DS::Str("t");
  // A face list claiming 65535 faces in a file of 40 bytes.
  std::string claim = Chunk3DS::U16(0x4D4D) + Chunk3DS::U32(40) + Chunk3DS::U16(0x3D3D) + Chunk3DS::U32(34) +
                      Chunk3DS::U16(0x4000) + Chunk3DS::U32(28) + objectName + Chunk3DS::U16(0x4100) +
                      Chunk3DS::U32(20) + Chunk3DS::U16(0x4120) + Chunk3DS::U32(14) + Chunk3DS::U16(0xFFFF) +
                      Chunk3DS::U32(0x80000000u) + Chunk3DS::U16(0);
  ASSERT_EQ(claim.size(), 40u);
  // The same file whose face list claims 2^31 bytes.
  std::string longList = claim;
  // The headers before the face list take 6 + 6 + 6 + 2 + 6 = 26 bytes and its id two more, so its
  // length starts at byte 28. Held as a signed 32-bit number, 2^31 would be negative and slip
  // through a plain test against the bytes left.
  longList.replace(28, 4, Chunk3DS::U32(0x80000000u));
  Chunk3DS longChild{0x4000, objectName, {{0x4100, "", {}}}};
  // The offset written to below is the sum of the main header, the version chunk, the editor
  // header, the object header, the name with its zero and the id of the triangle object, plus one.
  // That is the second byte of the length, so 6 becomes 0x7F06 = 32518.
  std::string tooLong = File3DS({longChild});
  // The triangle object's length reaches beyond its named object.
  tooLong[6 + 10 + 6 + 6 + 2 + 2 + 1] = 0x7F;
  struct Case {
    const char* what;
    std::string file;
    std::string message;
    bool prefixed;
  } cases[] = {
      {"count beyond the chunk", claim, "Nesprávný formát 3DS souboru"_cz, false},
      {"list beyond the file", longList, "Nesprávný formát 3DS souboru"_cz, false},
      {"chunk beyond its parent", tooLong, "Nesprávný formát 3DS souboru"_cz, false},
      {"vertex index beyond the vertices",
       File3DS({Object3DS("t", {Vertices3DS(kTriangleCorners), Faces3DS({{0, 1, 3}})})}), "Soubor poškozen"_cz, true},
      {"faces without vertices", File3DS({Object3DS("t", {Faces3DS({{0, 0, 0}})})}), "Soubor poškozen"_cz, true},
      {"face group index beyond the faces",
       File3DS({Material("a"),
                Object3DS("t", {Vertices3DS(kTriangleCorners), Faces3DS({{0, 1, 2}}, {FaceMaterial3DS("a", {1})})})}),
       "Soubor poškozen"_cz, true},
      {"colour cut off", Chunk3DS{0x4D4D, "", {{0x3D3D, "", {{0xAFFF, "", {{0xA020, "", {Color(0x0011, "\x01")}}}}}}}}.Bytes(),
       "Neočekávaný konec souboru"_cz, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(ReadText("bad.3ds", c.file));
    // Prefix is built after the reading, from the path the model then holds. In this table the
    // damage found in indices carries it, while errors of format and length do not.
    const std::string want = c.prefixed ? Prefix(model_.filePath.data()) + c.message : c.message;
    EXPECT_EQ(std::string(err_), want);
    EXPECT_EQ(model_.mesh, nullptr);
  }
}

// Named objects nested levels deep, a triangle object in the innermost.
std::string Nested3DS(std::size_t levels) {
  std::string inner = Object3DS("leaf", {Vertices3DS(kTriangleCorners), Faces3DS({{0, 1, 2}})}).Bytes();
  // Each further level wraps the one inside it: a header and a name.
  std::string heads;
  // Written as a flat string, so no structure of ten thousand nested chunks is needed. A wrapper
  // takes 6 bytes of header and 2 of name, and its length covers itself and what lies inside: for
  // three levels the lengths are 16 and 8 plus the leaf's size. The leaf counts as a level, so
  // levels - 1 heads are written.
  for (std::size_t k = 1; k < levels; ++k) {
    const std::size_t length = 8 * (levels - k) + inner.size();
    heads += Chunk3DS::U16(0x4000) + Chunk3DS::U32(static_cast<std::uint32_t>(length)) + Chunk3DS::Str("o");
  }
  Chunk3DS editor{0x3D3D, heads + inner, {}};
  return Chunk3DS{0x4D4D, "", {{0x0002, Chunk3DS::U32(3), {}}, editor}}.Bytes();
}

TEST_F(Reader3DS, NestingOfNamedObjectsIsBounded) {
  // 64 levels read, with the innermost mesh; one more, or ten thousand (a
  // file of some 80 KB), are refused with the reader's message.
  ASSERT_TRUE(ReadText("deep.3ds", Nested3DS(64))) << err_;
  ASSERT_NE(model_.mesh, nullptr);
  // The wrapping objects hold no triangle object and give no mesh, so the leaf becomes the root.
  EXPECT_STREQ(model_.mesh->name.data(), "leaf");
  EXPECT_EQ(model_.mesh->numTriangles, 1u);
  model_.DisposeModel();
  for (std::size_t levels : {65u, 10000u}) {
    SCOPED_TRACE(levels);
    EXPECT_FALSE(ReadText("deeper.3ds", Nested3DS(levels)));
    EXPECT_EQ(std::string(err_), "Nesprávný formát 3DS souboru"_cz);
    EXPECT_EQ(model_.mesh, nullptr);
  }
}

// Both ways out of the reader are tried, a refusal and a success, and each must give back the
// control value found on entry. The checks are EXPECTs so that the last line is reached even when
// one fails; otherwise later tests would run with the exceptions enabled.
TEST_F(Reader3DS, TheFloatingPointSettingIsRestoredAfterAReading) {
  const std::uint32_t before = rtbase::EnableFloatExceptions();
  const std::uint32_t enabled = rtbase::GetFloatControl();
  EXPECT_FALSE(ReadText("bad.3ds", File3DS({Object3DS("t", {Faces3DS({{0, 0, 0}})})})));
  EXPECT_EQ(rtbase::GetFloatControl(), enabled);
  EXPECT_TRUE(ReadText("good.3ds", File3DS({Object3DS("t", {Vertices3DS(kTriangleCorners), Faces3DS({{0, 1, 2}})})})));
  EXPECT_EQ(rtbase::GetFloatControl(), enabled);
  EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0);
  rtbase::RestoreFloatExceptions(before);
}

}  // namespace
