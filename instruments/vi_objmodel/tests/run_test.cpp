// The model viewer in an application compiled by the real compiler and
// run by the basic instruments' test host: the pictures of the three test
// models against their goldens, the application's own calls of LoadModel
// (a missing file: no model, the run goes on, an error line in the log)
// and ModelInfo, and the procedures called while the render thread draws.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "qk_log/output_hook.h"
#include "qk_vinst/methods.h"
#include "solid_app.h"
#include "vi_mod/model.h"
#include "views/view.h"
#include "w32/codepage.h"

namespace {

namespace fs = std::filesystem;
using vi_mod::CGLModel;

std::vector<std::string>* gModelErrors = nullptr;
qk_log::TOutputHook gHostHook = nullptr;

// The log's error lines; every line goes on to the host's hook.
void CollectModelErrors(char list, const char* text) {
  if (gModelErrors != nullptr && list == qk_log::kHookError)
    gModelErrors->push_back(w32::Cp1250ToUtf8(text));
  if (gHostHook != nullptr) gHostHook(list, text);
}

class ModelApp : public vi_solid_test::CSolidApp {
protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(vi_frame_test::StartWithLibraries(host_, {"vi_objmodel.so"}, error)) << error;
    gModelErrors = &errors_;
    gHostHook = qk_log::SetOutputHook(CollectModelErrors);
    dir_ = vi_basic_test::NewTempFolder("vi_objmodel");
    for (const char* name : {"house.obj", "house.mtl", "pyramid.3ds", "frame.dxf", "truncated.3ds"})
      fs::copy_file(fs::path(QK_TEST_DATA_DIR) / "models" / name, dir_ / name);
    ASSERT_TRUE(vi_frame_test::RunUntilEnd(
        host_, vi_frame_test::PlaceFixture("objmodel_run.qk", dir_), error))
        << error;
    main_ = host_.TopInstrument("main");
    ASSERT_NE(main_, nullptr);
  }
  void TearDown() override {
    vi_solid_test::CSolidApp::TearDown();
    qk_log::SetOutputHook(gHostHook);
    gModelErrors = nullptr;
  }
  CGLModel* Model(const std::string& name) { return static_cast<CGLModel*>(Find(name)); }
  // Calls one of the model's procedures as the application does.
  bool Call(CGLModel* m, const char* signature, qk_def::TValue* args, std::string& err) {
    char declared[qk_vinst::kErrorTextHigh + 1] = "";
    const qk::DWORD id = m->GetIdOfName(qk::DWORD(std::strlen(signature) - 1), signature, false,
                                        sizeof declared - 1, declared);
    EXPECT_NE(id, qk::DWORD(qk_vinst::kNoMethod)) << signature;
    qk_def::TValue result{};
    char text[qk_vinst::kErrorTextHigh + 1] = "";
    const bool answer = m->Invoke(id, args, result, sizeof text - 1, text);
    err = w32::Cp1250ToUtf8(text);
    return answer;
  }
  bool LoadModel(CGLModel* m, const std::string& path, std::string& err) {
    qk_def::TValue arg{};
    qk_def::SetValueString(&arg, qk::DWORD(path.size()), path.c_str());
    const bool answer = Call(m, "LoadModel#s", &arg, err);
    qk_def::DoneValue(&arg);
    return answer;
  }
  std::vector<std::string> errors_;
};

// The three formats drawn in their instruments; the instrument without a
// file stays empty while the application runs.
TEST_F(ModelApp, PicturesOfTheThreeFormats) {
  ExpectPictures("model_", {"obj", "tds", "dxf", "empty"});
  for (const char* name : {"obj", "tds", "dxf"}) EXPECT_TRUE(Model(name)->ModelLoaded()) << name;
  EXPECT_FALSE(Model("empty")->ModelLoaded());
}

// The application replaced the house of "swap" by a file that does not
// exist: the procedure answered and the run went on to its end, the
// instrument has no model and its counts (ModelInfo) are zeros, as are
// those of the instrument without a file; the log holds the failure with
// the instrument's name.
TEST_F(ModelApp, TheApplicationsLoadOfAMissingFile) {
  const std::vector<std::string>& lines = host_.DebugLines;
  EXPECT_NE(std::find(lines.begin(), lines.end(), "loaded"), lines.end());
  EXPECT_FALSE(Model("swap")->ModelLoaded());
  EXPECT_EQ(Model("swap")->PGroupNode->LastChild, nullptr);
  bool logged = false;
  for (const std::string& e : errors_) logged = logged || e.find("swap: ") != std::string::npos;
  EXPECT_TRUE(logged) << errors_.size() << " error lines";
  const CGLModel* obj = Model("obj");
  const vi_mod::TModelInfo& i = obj->info;
  const struct {
    const char* Name;
    std::vector<unsigned> Want;
  } cases[] = {
      {"swap", {0, 0, 0, 0, 0, 0}},
      {"empty", {0, 0, 0, 0, 0, 0}},
      {"obj", {i.Vertices, i.Faces, i.Groups, i.Materials, i.Normals, i.TexCoords}},
  };
  EXPECT_EQ(i.Groups, 2u);
  for (const auto& k : cases) {
    qk_def::TValue counts[6]{};
    for (qk_def::TValue& v : counts) qk_def::SetValueCard32(&v, 77);
    std::string err;
    EXPECT_TRUE(Call(Model(k.Name), "ModelInfo#&C&C&C&C&C&C", counts, err));
    std::vector<unsigned> got;
    for (const qk_def::TValue& v : counts) got.push_back(v.Card32);
    EXPECT_EQ(got, k.Want) << k.Name;
  }
}

// LoadModel and SetSmoothingAngle from here: a model where there was none,
// a bad file after a good one (no model, the message in the caller's
// buffer and the log), and the angle, which an instrument without a model
// keeps as it was.
TEST_F(ModelApp, ProceduresReplaceTheModel) {
  CGLModel* swap = Model("swap");
  std::string err;
  EXPECT_TRUE(LoadModel(swap, (dir_ / "pyramid.3ds").string(), err));
  EXPECT_TRUE(err.empty()) << err;
  ASSERT_TRUE(swap->ModelLoaded());
  EXPECT_EQ(swap->info.Faces, 6u);
  EXPECT_NE(swap->PGroupNode->LastChild, nullptr);
  EXPECT_EQ(swap->filePath[0], '\0');
  ExpectPictures("model_", {"swap"});
  const std::size_t before = errors_.size();
  EXPECT_TRUE(LoadModel(swap, (dir_ / "truncated.3ds").string(), err));
  EXPECT_FALSE(err.empty());
  EXPECT_FALSE(swap->ModelLoaded());
  EXPECT_EQ(swap->info.Vertices, 0u);
  ASSERT_TRUE(Settle({swap}));
  EXPECT_GT(errors_.size(), before);

  qk_def::TValue angle{};
  qk_def::SetValueLongReal(&angle, 30);
  EXPECT_TRUE(Call(swap, "SetSmoothingAngle#R", &angle, err));
  EXPECT_EQ(swap->smoothingAngle, vi_mod::kDefaultSmoothingAngle);
  CGLModel* obj = Model("obj");
  EXPECT_TRUE(Call(obj, "SetSmoothingAngle#R", &angle, err));
  EXPECT_EQ(obj->smoothingAngle, 30.0);
  EXPECT_GT(obj->model.mesh->numNormals, 0u);
  ASSERT_TRUE(Settle({obj}));
}

// Models replaced and normals recomputed on this thread while the render
// thread draws them: the model changes under SelectCS after its
// resources were freed on the render thread (the race detector's build
// watches this run).
TEST_F(ModelApp, ModelsChangeWhileTheRenderThreadDraws) {
  CGLModel* swap = Model("swap");
  CGLModel* obj = Model("obj");
  const std::string files[] = {(dir_ / "house.obj").string(), (dir_ / "frame.dxf").string(),
                               (dir_ / "pyramid.3ds").string()};
  std::string err;
  for (int k = 0; k < 12; ++k) {
    EXPECT_TRUE(LoadModel(swap, files[k % 3], err)) << err;
    qk_def::TValue angle{};
    qk_def::SetValueLongReal(&angle, 20 + 5 * k);
    EXPECT_TRUE(Call(obj, "SetSmoothingAngle#R", &angle, err));
    swap->InvalidateView();
    obj->InvalidateView();
    view::ProcessPending();
  }
  ASSERT_TRUE(Settle({swap, obj}));
  EXPECT_TRUE(swap->ModelLoaded());
  EXPECT_EQ(swap->info.Faces, 6u);
}

} // namespace
