// The library's built-in models as it holds them: each read from its
// "OBJBINARY" texts (the library loaded by the test host), unitized and
// scaled as its instrument does it, has the groups and materials its
// instrument names, and its moving part stands on the axis the animation
// turns it about, so that a changed model cannot break an animation
// quietly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "frame_fixtures.h"
#include "glmodel/model.h"
#include "glstream/stream.h"
#include "test_host.h"
#include "w32/module.h"

namespace {

// The axis a moving part turns about, as the two coordinates across it.
enum class TAxis { None, Y, Z };

struct TModelCase {
  qk::DWORD Obj;
  const char* Library;
  float Extent;
  std::vector<std::string> Groups, Materials;
  const char* Moving;
  TAxis Axis;
  float PivotA, PivotB; // x and z about y, x and y about z
};

TEST(BuiltInModels, HaveTheirGroupsMaterialsAndPivots) {
  vi_basic_test::CTestHost host;
  std::string error;
  ASSERT_TRUE(vi_frame_test::StartWithLibraries(host, {"vi_models.so"}, error)) << error;
  const std::string path = (host.RunDir / "vi_models.so").string();
  const w32::HMODULE library = w32::LoadLibraryA(path.c_str());
  ASSERT_NE(library, nullptr) << path;
  const std::vector<std::string> lines = {"Line01", "Line02", "Line03", "Line04",
                                          "Line05", "Line06", "Line07", "Line08",
                                          "Line09", "Line10", "Line11", "Line12"};
  std::vector<std::string> fan = lines;
  fan.insert(fan.end(), {"Capsule01", "Capsule02", "Cylinder01", "Cylinder02", "Cylinder03",
                         "Torus01"});
  std::sort(fan.begin(), fan.end());
  const TModelCase cases[] = {
      {101, "ventilator01.mtl", 100, fan, {"Metal Default", "Metal Galvanized"}, "Cylinder01",
       TAxis::Z, 0.4f, 0.6f},
      {103, "mixer01.mtl", 100,
       {"Cylinder01", "Cylinder02", "Sphere01", "Sphere02", "Wing01", "Wing02"},
       {"cylinder", "wings"}, "Cylinder01", TAxis::Y, 0, 0},
      {105, "mixer02.mtl", 100, {"Bottom", "Container", "Mixer", "Water"},
       {"mat_bottom", "mat_container", "mat_mixer", "mat_water"}, "Mixer", TAxis::Y, 0, 0},
      {107, "valve01.mtl", 20, {"Body", "Handle"}, {"mat_body", "mat_handle"}, "Handle", TAxis::Y,
       0, 0},
      {109, "valve02.mtl", 20, {"Body", "Handle0", "Handle1"},
       {"mat_body", "mat_handle0", "mat_handle1"}, "Handle0", TAxis::Y, 0, 6.2f},
      {111, "valve03.mtl", 20, {"Body", "Engine"}, {"mat_body", "mat_engine"}, nullptr,
       TAxis::None, 0, 0},
      {113, "pump01.mtl", 100, {"Body", "Engine", "Spindle"},
       {"mat_body", "mat_engine", "mat_spindle"}, "Spindle", TAxis::Y, 0, 9},
      {115, "gauge01.mtl", 100, {"Cover", "Glass", "Pointer", "Scale", "Tube"},
       {"mat_cover", "mat_glass", "mat_pointer", "mat_scale", "mat_tube"}, "Pointer", TAxis::Z, 0,
       44.75f},
      {117, "tree01.mtl", 100, {"Branch", "Crown", "Trunk"},
       {"branch_mat", "crown_mat", "trunk_mat"}, nullptr, TAxis::None, 0, 0},
  };
  for (const TModelCase& c : cases) {
    SCOPED_TRACE(c.Library);
    glstream::CResourceOBJ resource;
    resource.SetObj(library, 8, "OBJBINARY", c.Obj);
    resource.SetMtl(qk::DWORD(std::strlen(c.Library)), c.Library, 8, "OBJBINARY", c.Obj + 1);
    glmodel::CGLModel model;
    char err[512] = {};
    ASSERT_TRUE(model.ReadOBJ(511, err, 0, "", &resource)) << err;
    resource.DisposeData();
    // No normals in the texts: the instruments compute them.
    EXPECT_EQ(model.mesh->numNormals, 0u);
    model.Unitize();
    model.Scale(c.Extent);
    const glview::TVertex size = model.GetDimensions();
    EXPECT_NEAR(std::max({size.x, size.y, size.z}), 2 * c.Extent, 1e-3f * c.Extent);
    std::vector<std::string> groups, materials;
    for (globject::CModelGroup* g = model.mesh->groups; g != nullptr; g = g->nextInMesh)
      groups.emplace_back(g->Name.data());
    for (qk::DWORD k = 0; k < model.mesh->numMaterials; ++k)
      materials.emplace_back(model.mesh->materials[k].Name);
    std::sort(groups.begin(), groups.end());
    std::sort(materials.begin(), materials.end());
    EXPECT_EQ(groups, c.Groups);
    EXPECT_EQ(materials, c.Materials);
    if (c.Moving == nullptr) {
      model.DisposeModel();
      continue;
    }
    // The end of the moving part along its axis (the spindle's top, the
    // stem's nut, the shaft's front, the pointer's hub) is a ring about
    // the axis: its middle across the axis is the pivot.
    globject::CModelGroup* g = model.FindGroup(qk::DWORD(std::strlen(c.Moving)), c.Moving);
    ASSERT_NE(g, nullptr);
    const auto along = [&](const glview::TVertex& p) { return c.Axis == TAxis::Y ? p.y : p.z; };
    const auto across = [&](const glview::TVertex& p, bool second) {
      return second ? (c.Axis == TAxis::Y ? p.z : p.y) : p.x;
    };
    const auto corners = [&](auto visit) {
      for (qk::DWORD t = 0; t < g->numTriangles; ++t)
        for (int k = 0; k < 3; ++k)
          visit(model.mesh->vertices[model.mesh->triangles[g->triangleIndices[t]].w[k]]);
    };
    float top = -1e9f;
    corners([&](const glview::TVertex& p) { top = std::max(top, along(p)); });
    float lo[2] = {1e9f, 1e9f}, hi[2] = {-1e9f, -1e9f};
    corners([&](const glview::TVertex& p) {
      if (along(p) < top - 1e-3f * c.Extent) return;
      for (int k = 0; k < 2; ++k) {
        lo[k] = std::min(lo[k], across(p, k == 1));
        hi[k] = std::max(hi[k], across(p, k == 1));
      }
    });
    const float tolerance = 0.002f * c.Extent;
    EXPECT_NEAR((lo[0] + hi[0]) / 2, c.PivotA, tolerance);
    EXPECT_NEAR((lo[1] + hi[1]) / 2, c.PivotB, tolerance);
    EXPECT_GT(hi[0] - lo[0], 0.01f * c.Extent);
    model.DisposeModel();
  }
  w32::FreeLibrary(library);
  host.Stop();
}

} // namespace
