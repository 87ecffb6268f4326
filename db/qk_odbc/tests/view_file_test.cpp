// An archive's template opened in a DataView: the view of type ".ODB"
// receives the file, and the temporary file is gone afterwards whether the
// view opened it, refused it or no view of the type exists.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "engine_fixture.h"
#include "qk_odbc/dataview.h"
#include "views/vdata.h"
#include "views/view.h"

namespace {

using namespace qk_odbc_test;

class ViewFile : public EngineTest {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(view::Init_());
    vdata::Init_();
    ASSERT_NE(vdata::DataViewBase, nullptr);
  }
  void SetUp() override {
    EngineTest::SetUp();
    vdata::DataViewBase->Scan(QK_ODBC_TEST_DATAVIEWS);
    received = Dir / "received";
    setenv("QK_ODBC_TEST_RECEIVED", received.c_str(), 1);
    Make();
  }
  void TearDown() override {
    unsetenv("QK_ODBC_TEST_RECEIVED");
    EngineTest::TearDown();
  }
  std::string Template(const char* table) {
    qk_odbc::CDataViewDescriptor dv;
    dv.Init({'.', 'O', 'D', 'B'}, 0, "x", qk_odbc::dvDefaultTemplate);
    char file[300] = {}, error[100] = {};
    EXPECT_TRUE(dv.PrepareDefaultTemplateFile(Engine, qk::DWORD(std::strlen(table) - 1), table, sizeof file - 1,
                                              file, sizeof error - 1, error))
        << error;
    return file;
  }
  fs::path received;
};

TEST_F(ViewFile, TheViewReceivesTheTemplateAndTheFileGoes) {
  ASSERT_TRUE(vdata::DataViewBase->DataViewExists(".ODB"));
  const std::string file = Template("T1");
  const std::string bytes = Bytes(Native(file));
  ASSERT_NE(bytes.find("table name = T1"), std::string::npos);
  Engine->RunDataView(".ODB", qk::DWORD(file.size() - 1), file.c_str(), true);
  EXPECT_EQ(Bytes(received), bytes);
  EXPECT_FALSE(fs::exists(Native(file)));
}

TEST_F(ViewFile, TheFileGoesAfterARefusedOpenAndWithoutTheView) {
  std::string file = Template("FAIL");
  Engine->RunDataView(".ODB", qk::DWORD(file.size() - 1), file.c_str(), true);
  EXPECT_TRUE(fs::exists(received));  // the view had it
  EXPECT_FALSE(fs::exists(Native(file)));
  fs::remove(received);
  file = Template("T2");
  Engine->RunDataView(".XYZ", qk::DWORD(file.size() - 1), file.c_str(), true);
  EXPECT_FALSE(fs::exists(received));
  EXPECT_FALSE(fs::exists(Native(file)));
  // A file that is not temporary stays.
  const fs::path kept = Dir / "ARC.DBF";
  std::ofstream(kept) << "x";
  Engine->RunDataView(".ODB", qk::DWORD(kept.string().size() - 1), kept.c_str(), false);
  EXPECT_TRUE(fs::exists(kept));
}

}  // namespace
