// gl_model's sections through the real compiler with the manager holding
// vi_objmodel, as the development environment checks a source: the faults
// end reading with the system's texts (bad model files among them), good
// sections read every entry, the counts of the test models, the passes of
// their groups, the built-in empty model at design time, and the colours.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "frame_fixtures.h"
#include "globject/meshobject.h"
#include "globject/modelgroup.h"
#include "section_compiler.h"
#include "test_host.h"
#include "vi_mod/model.h"

namespace {

using vi_mod::CGLModel;

std::string ModelPath(const std::string& name) {
  return std::string(QK_TEST_DATA_DIR) + "/models/" + name;
}

std::string ModelSection(const std::string& body) {
  return "instrument\n  gl_model m; " + body + " end_gl_model;\nend_instrument;\n";
}

std::string FileEntry(const std::string& name) {
  return "file = '" + ModelPath(name) + "';";
}

// The counts of an OBJ text: positions, triangles of its faces (a face of
// n corners is n - 2 of them), groups, texture coordinates.
struct TObjCounts {
  unsigned Vertices = 0, Faces = 0, Groups = 0, TexCoords = 0;
};
TObjCounts CountObj(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  TObjCounts c;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string kind;
    words >> kind;
    if (kind == "v") ++c.Vertices;
    if (kind == "vt") ++c.TexCoords;
    if (kind == "g") ++c.Groups;
    if (kind == "f") {
      unsigned corners = 0;
      for (std::string w; words >> w;) ++corners;
      c.Faces += corners - 2;
    }
  }
  return c;
}

class ModelSections : public ::testing::Test {
protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(vi_frame_test::StartWithLibraries(host_, {"vi_objmodel.so"}, error)) << error;
  }
  void TearDown() override { host_.Stop(); }
  CGLModel* Model(vi_basic_test::CSectionCompiler& c, const std::string& body) {
    EXPECT_TRUE(c.Compile(ModelSection(body))) << c.FirstMessage();
    EXPECT_TRUE(c.Errors.empty()) << c.FirstMessage();
    return static_cast<CGLModel*>(c.Instrument("m"));
  }
  vi_basic_test::CTestHost host_;
};

TEST_F(ModelSections, FaultyEntriesAndModelFilesEndReadingWithTheirMessages) {
  struct TFaultCase {
    std::string Body;
    const char* Message;  // "*": any message
  };
  const TFaultCase cases[] = {
      {"normals_mode = flat;", "Neznámé klíčové slovo"},
      {"shadow_mode = 1;", "Očekáván identifikátor"},
      {"texture_mode = upside_down;", "Neznámé klíčové slovo"},
      {"geometry_transfer_method = telepathy;", "Neznámé klíčové slovo"},
      {"7;", "Očekáván identifikátor"},
      {"colors; 7; end_colors;", "Očekáván identifikátor"},
      // Another word is passed over: what follows it is read as the next
      // entry.
      {"shimmer cull_faces;", ""},
      {"shimmer = 1;", "Očekáván identifikátor"},
      {"colors; shade background = 4, 5, 6; end_colors;", ""},
      {"file = '/nonexistent/folder/model.obj';", "*"},
      {"file = '" + ModelPath("house.mtl") + "';", "*"},
      {FileEntry("truncated.3ds"), "*"},
  };
  for (const TFaultCase& k : cases) {
    vi_basic_test::CSectionCompiler c;
    c.Compile(ModelSection(k.Body));
    const std::string first = c.Errors.empty() ? std::string() : c.Errors[0];
    if (std::string(k.Message) == "*")
      EXPECT_FALSE(first.empty()) << k.Body;
    else
      EXPECT_EQ(first, k.Message) << k.Body;
    auto* m = static_cast<CGLModel*>(c.Instrument("m"));
    if (m != nullptr && std::string(k.Message) == "*") {
      EXPECT_EQ(m->info.Vertices, 0u) << k.Body;
    }
  }
}

// A file whose counts and indices reach far past its data: refused by the
// reader or read without them, never a crash or a huge allocation.
TEST_F(ModelSections, AHostileFileIsReadWithinItsData) {
  vi_basic_test::CSectionCompiler c;
  c.Compile(ModelSection(FileEntry("hostile.obj")));
  auto* m = static_cast<CGLModel*>(c.Instrument("m"));
  if (m != nullptr && m->ModelLoaded()) {
    EXPECT_LE(m->info.Vertices, 3u);
    const globject::CMeshObject* mesh = m->model.mesh;
    for (qk::DWORD t = 0; t < mesh->numTriangles; ++t)
      EXPECT_TRUE(mesh->VerticesInside(mesh->triangles[t].w));
  } else {
    EXPECT_FALSE(c.Errors.empty());
  }
}

TEST_F(ModelSections, EveryEntryIsRead) {
  vi_basic_test::CSectionCompiler c;
  CGLModel* m = Model(c, "position = 5, 6, 70, 80; normals_mode = computed_smooth;"
                         " smoothing_angle = 45; shadow_mode = safety; cull_faces;"
                         " texture_mode = mirror_xy; geometry_transfer_method = client_arrays;"
                         " colors; background = 10, 20, 30; end_colors; " +
                             FileEntry("house.obj"));
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->normalsMode, vi_mod::nmComputedSmooth);
  EXPECT_EQ(m->smoothingAngle, 45.0);
  EXPECT_EQ(m->shadowMode, vi_mod::smSafety);
  EXPECT_EQ(m->model.backFacesCulling, 1);
  EXPECT_EQ(m->model.options.textureMode, 3u);
  EXPECT_EQ(m->model.geometryTransferMethod, 2u);
  EXPECT_EQ(m->InstrumentGetColor(9, "background", false), m->backgroundColor);
  EXPECT_NE(m->backgroundColor, 0u);
  EXPECT_EQ(std::string(m->filePath), ModelPath("house.obj"));
  EXPECT_EQ(m->Rect.x, 5);
  EXPECT_EQ(m->Rect.w, 70);
  // The switches reach every model group.
  for (globject::CModelGroup* g = m->model.mesh->groups; g != nullptr; g = g->nextInMesh) {
    EXPECT_TRUE((g->OptionsBits >> vi_mod::goCullFaces) & 1u) << g->Name.data();
    EXPECT_TRUE((g->OptionsBits >> vi_mod::goSafetyShadow) & 1u) << g->Name.data();
  }
  // The other colour names answer no colour; the blink colour is not the
  // class's.
  EXPECT_EQ(m->InstrumentGetColor(4, "shade", false), 0xFFFFFFFFu);
  EXPECT_EQ(m->InstrumentGetColor(9, "background", true), 0xFFFFFFFFu);
  m->InstrumentSetColor(9, "background", true, 0x123456);
  EXPECT_NE(m->backgroundColor, 0x123456u);
}

// The counts of ModelInfo for the three formats; the groups of a mesh
// with materials draw in their material's pass, those of a mesh without
// (the bare tetrahedron) in all three surface passes.
TEST_F(ModelSections, CountsAndPassesOfTheTestModels) {
  const TObjCounts house = CountObj(ModelPath("house.obj"));
  struct TCountCase {
    const char* File;
    vi_mod::TModelInfo Want;
    std::uint32_t Passes;
  };
  const TCountCase cases[] = {
      {"house.obj", {house.Vertices, house.Faces, house.Groups, 2, 0, house.TexCoords}, 1},
      // Five corners and six triangles of one object with one material.
      {"pyramid.3ds", {5, 6, 1, 1, 0, 0}, 1},
      // Five faces on two layers, each face two triangles (an end repeats
      // its third corner), a material for each layer.
      {"frame.dxf", {0, 10, 2, 2, 0, 0}, 1},
      // No material library: every group in all three surface passes.
      {"bare.obj", {4, 4, 1, 0, 0, 0}, vi_mod::kAllSurfacePasses},
  };
  for (const TCountCase& k : cases) {
    vi_basic_test::CSectionCompiler c;
    CGLModel* m = Model(c, FileEntry(k.File));
    ASSERT_NE(m, nullptr) << k.File;
    ASSERT_TRUE(m->ModelLoaded()) << k.File;
    const vi_mod::TModelInfo& i = m->info;
    if (k.Want.Vertices != 0) {
      EXPECT_EQ(i.Vertices, k.Want.Vertices) << k.File;
    }
    EXPECT_EQ(i.Faces, k.Want.Faces) << k.File;
    EXPECT_EQ(i.Groups, k.Want.Groups) << k.File;
    EXPECT_EQ(i.Materials, k.Want.Materials) << k.File;
    EXPECT_EQ(i.Normals, k.Want.Normals) << k.File;
    EXPECT_EQ(i.TexCoords, k.Want.TexCoords) << k.File;
    for (globject::CModelGroup* g = m->model.mesh->groups; g != nullptr; g = g->nextInMesh)
      if (g->numTriangles != 0) {
        EXPECT_EQ(g->RenderPasses, k.Passes) << k.File << " " << g->Name.data();
      }
    // The model fills the space: its largest extent is the space's.
    const glview::TVertex size = m->model.GetDimensions();
    EXPECT_NEAR(std::max({size.x, size.y, size.z}), 2 * m->Space.x, 1e-3) << k.File;
    // The automatic mode computed normals for the meshes without them.
    EXPECT_GT(m->model.mesh->numNormals, 0u) << k.File;
  }
}

// A section without a file shows the built-in empty model while the
// application is edited; its materials are the instrument's.
TEST_F(ModelSections, WithoutAFileTheEmptyModelIsShown) {
  vi_basic_test::CSectionCompiler c;
  CGLModel* m = Model(c, "");
  ASSERT_NE(m, nullptr);
  ASSERT_TRUE(m->ModelLoaded());
  const TObjCounts empty = CountObj(std::string(QK_TEST_DATA_DIR) + "/../../models/empty.obj");
  EXPECT_EQ(m->info.Vertices, empty.Vertices);
  EXPECT_EQ(m->info.Faces, empty.Faces);
  EXPECT_EQ(m->info.Groups, empty.Groups);
  EXPECT_EQ(m->info.TexCoords, empty.TexCoords);
  EXPECT_EQ(m->info.Normals, 0u);
  EXPECT_EQ(m->info.Materials, 5u);
  EXPECT_EQ(m->filePath[0], '\0');
  char name[] = "textcolor";
  glview::CMaterial* text = m->FindMaterial(sizeof name - 2, name);
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(text->RenderAsTransparent());
  char none[] = "chrome";
  EXPECT_EQ(m->FindMaterial(sizeof none - 2, none), nullptr);
  qk_3dm::CMaterialInfo* list = m->GetMaterialInfo();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->count, 5u);
  list->DisposeData();
  delete list;
}

} // namespace

namespace {

// The class's procedures by their signatures, as the compiler looks them
// up; a call of other argument types finds none.
TEST_F(ModelSections, ProceduresAreFoundByTheirSignatures) {
  vi_basic_test::CSectionCompiler c;
  CGLModel* m = Model(c, "");
  ASSERT_NE(m, nullptr);
  const struct {
    const char* Call;
    qk::DWORD Id;
  } cases[] = {
      {"SetSmoothingAngle#R", vi_mod::kSetSmoothingAngle},
      {"SetSmoothingAngle#I", vi_mod::kSetSmoothingAngle},
      {"LoadModel#s", vi_mod::kLoadModel},
      {"ModelInfo#&C&C&C&C&C&C", vi_mod::kModelInfo},
      {"ModelInfo#&C&C&C", qk::DWORD(-1)},
      {"LoadModel#R", qk::DWORD(-1)},
  };
  for (const auto& k : cases) {
    char declared[qk_vinst::kErrorTextHigh + 1] = "";
    EXPECT_EQ(m->GetIdOfName(qk::DWORD(std::strlen(k.Call) - 1), k.Call, false, sizeof declared - 1,
                             declared),
              k.Id)
        << k.Call;
  }
}

} // namespace

namespace {

// Written back as the development environment writes an edited source, a
// section keeps the entries that differ from their defaults: an angle of
// exactly 60 is the default and is left out, any other is written.
TEST_F(ModelSections, TheSourceWriterKeepsTheChangedEntries) {
  const struct {
    const char* Body;
    const char* Kept;    // written back
    const char* Absent;  // left out
  } cases[] = {
      {"smoothing_angle = 60;", "gl_model m", "smoothing_angle"},
      {"smoothing_angle = 45;", "smoothing_angle = 45", "normals_mode"},
      {"normals_mode = original; cull_faces;", "normals_mode = original", "smoothing_angle"},
      {"cull_faces; shadow_mode = safety;", "cull_faces", "texture_mode"},
      {"geometry_transfer_method = server_arrays;", "geometry_transfer_method = server_arrays", "shadow_mode"},
  };
  for (const auto& k : cases) {
    vi_basic_test::CSectionCompiler c;
    ASSERT_TRUE(c.Compile(
        "instrument\n  gl_model m; owner = background; " + std::string(k.Body) + " end_gl_model;\nend_instrument;\n",
        true))
        << c.FirstMessage();
    std::string written;
    ASSERT_TRUE(c.Write(written)) << k.Body;
    EXPECT_NE(written.find(k.Kept), std::string::npos) << k.Body << "\n" << written;
    EXPECT_EQ(written.find(k.Absent), std::string::npos) << k.Body << "\n" << written;
  }
}

} // namespace
