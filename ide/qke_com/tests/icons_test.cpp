// The environment's icons: every resource number loaded with its greyed
// twin or none, the contact sheet of all of them against its golden, a
// second InitIcons, DoneIcons after InitModule alone, and the driver-state
// resources the driver list loads itself.
#include "golden_files.h"
#include <gtest/gtest.h>

#include <QImage>

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "qke_com/icons.h"
#include "views/view.h"
#include "w32/resource.h"

namespace icons_tests {

// The module of the library, as its users find it.
void* Library() { return w32::ModuleOfAddress(&qke_bmp::piRun); }

// The resource numbers of the normal icons, as ranges.
std::vector<std::uint32_t> NormalIds() {
  const std::pair<std::uint32_t, std::uint32_t> ranges[] = {{1000, 1001}, {1010, 1058}, {1061, 1082},
                                                            {1100, 1117}, {1150, 1157}, {2000, 2007}};
  std::vector<std::uint32_t> ids;
  for (auto [from, to] : ranges)
    for (std::uint32_t id = from; id <= to; ++id) ids.push_back(id);
  return ids;
}

// The numbers whose icon has a greyed twin, made from the same resource;
// AddProject, RemoveProject and Import1 grey their own 1051, 1052 and 1054.
const std::set<std::uint32_t> kGreyed = {1000, 1001, 1010, 1011, 1012, 1013, 1017, 1036, 1037, 1038, 1039, 1040,
                                         1041, 1042, 1046, 1047, 1051, 1052, 1054, 1056, 1058, 1062, 1063};

class Icons : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(view::Init_());
    qke_bmp::Init_();
    qke_bmp::InitModule();
    qke_bmp::InitIcons();
  }
  static void TearDownTestSuite() { qke_bmp::DoneIcons(); }
};

bool SamePicture(vgr::TIcon a, vgr::TIcon b) {
  const QImage* x = vgr::IconImage(a);
  const QImage* y = vgr::IconImage(b);
  return x && y && *x == *y;
}

TEST_F(Icons, EveryRecordHoldsItsOwnResourceAndGreyedTwin) {
  std::size_t count = 0;
  const qke_bmp::TIconRecord* records = qke_bmp::IconRecords(count);
  const std::vector<std::uint32_t> ids = NormalIds();
  ASSERT_EQ(ids.size(), count);
  void* module = Library();
  for (std::size_t i = 0; i < count; ++i) {
    const qke_bmp::TIconRecord& r = records[i];
    SCOPED_TRACE(r.Id);
    EXPECT_EQ(ids[i], r.Id);
    vgr::TIcon normal = vgr::InitResIconNum(module, r.Id);
    ASSERT_NE(nullptr, normal) << "the resource is embedded";
    ASSERT_NE(nullptr, *r.Normal);
    EXPECT_EQ(vgr::itMade, vgr::GetIconType(*r.Normal));
    EXPECT_TRUE(SamePicture(normal, *r.Normal));
    std::int32_t w = 0, h = 0;
    vgr::GetIconSize(*r.Normal, w, h);
    EXPECT_EQ(16, w);
    EXPECT_EQ(16, h);
    if (kGreyed.count(r.Id)) {
      ASSERT_NE(nullptr, r.Grey);
      vgr::TIcon grey = vgr::InitGrayResIconNum(module, r.Id);
      EXPECT_TRUE(SamePicture(grey, *r.Grey));
      EXPECT_FALSE(SamePicture(normal, *r.Grey));
      vgr::DoneIcon(grey);
    } else {
      EXPECT_TRUE(r.Grey == nullptr || *r.Grey == nullptr);
    }
    vgr::DoneIcon(normal);
  }
  // The five greyed icons without a picture, and the mended three by name.
  for (vgr::TIcon i : {qke_bmp::giOpenProject, qke_bmp::giNewProject, qke_bmp::giMarkProject,
                       qke_bmp::giRenameModule, qke_bmp::giImport2})
    EXPECT_EQ(nullptr, i);
  for (auto [grey, id] : {std::pair{qke_bmp::giAddProject, 1051u}, std::pair{qke_bmp::giRemoveProject, 1052u},
                          std::pair{qke_bmp::giImport1, 1054u}}) {
    vgr::TIcon own = vgr::InitGrayResIconNum(module, id);
    vgr::TIcon neighbour = vgr::InitGrayResIconNum(module, id - 1);
    EXPECT_TRUE(SamePicture(own, grey)) << id;
    EXPECT_FALSE(SamePicture(neighbour, grey)) << id;
    vgr::DoneIcons(own, neighbour);
  }
}

TEST_F(Icons, StartPicturesComeFromOneCallOfTheMultipleLoader) {
  void* module = Library();
  const std::pair<vgr::TIcon, std::uint32_t> start[] = {
      {qke_bmp::piNewApp, 2010}, {qke_bmp::piOpenApp, 2011}, {qke_bmp::piExampleApp, 2012}};
  for (auto [icon, id] : start) {
    vgr::TIcon own = vgr::InitResIconNum(module, id);
    EXPECT_TRUE(SamePicture(own, icon)) << id;
    std::int32_t w = 0, h = 0;
    vgr::GetIconSize(icon, w, h);
    EXPECT_EQ(32, w);
    vgr::DoneIcon(own);
  }
}

TEST_F(Icons, DriverStateResourcesLoad) {
  for (std::uint32_t id : {qke_bmp::kDriverDisabledIcon, qke_bmp::kDriverUnknownIcon, qke_bmp::kDriverActiveIcon,
                           qke_bmp::kDriverUnavailableIcon}) {
    vgr::TIcon icon = vgr::InitResIconNum(Library(), id);
    EXPECT_NE(nullptr, icon) << id;
    vgr::DoneIcon(icon);
  }
  EXPECT_EQ(nullptr, vgr::ResIconNum(Library(), 2024));
}

// Every icon on one sheet: the normal icons in resource order, the
// start-up pictures and the driver states, then the greyed twins.
TEST_F(Icons, ContactSheetEqualsItsGolden) {
  constexpr int kCell = 18, kColumns = 16, kBig = 34;
  std::size_t count = 0;
  const qke_bmp::TIconRecord* records = qke_bmp::IconRecords(count);
  std::vector<vgr::TIcon> normal, grey, driver;
  for (std::size_t i = 0; i < count; ++i) {
    normal.push_back(*records[i].Normal);
    if (records[i].Grey && *records[i].Grey) grey.push_back(*records[i].Grey);
  }
  for (std::uint32_t id = qke_bmp::kDriverDisabledIcon; id <= qke_bmp::kDriverUnavailableIcon; ++id)
    driver.push_back(vgr::InitResIconNum(Library(), id));
  const int normalRows = int(normal.size() + kColumns - 1) / kColumns;
  const int greyRows = int(grey.size() + kColumns - 1) / kColumns;
  const int height = (normalRows + greyRows + 1) * kCell + kBig + 4;
  QImage img(kColumns * kCell + 2, height, QImage::Format_RGB32);
  img.fill(qRgb(236, 233, 216));
  vgr::TGContext gc;
  vgr::SetGContext(&gc);
  vgr::InitDeviceGC(&img);
  int y = 1;
  auto grid = [&](const std::vector<vgr::TIcon>& icons) {
    for (std::size_t i = 0; i < icons.size(); ++i)
      vgr::PutIcon(2 + int(i % kColumns) * kCell, y + int(i / kColumns) * kCell, icons[i]);
    y += int(icons.size() + kColumns - 1) / kColumns * kCell;
  };
  grid(normal);
  int x = 2;
  for (vgr::TIcon big : {qke_bmp::piNewApp, qke_bmp::piOpenApp, qke_bmp::piExampleApp}) {
    vgr::PutIcon(x, y + 1, big);
    x += kBig;
  }
  for (vgr::TIcon d : driver) {
    vgr::PutIcon(x, y + 9, d);
    x += kCell;
  }
  y += kBig + 2;
  grid(grey);
  vgr::DoneDeviceGC();
  vgr::SetGContext(nullptr);
  ExpectGolden("icons_sheet", img);
  for (vgr::TIcon& d : driver) vgr::DoneIcon(d);
}

// A second InitIcons releases the first set (ASan finds a leak otherwise)
// and loads the same pictures again; DoneIcons after InitModule alone
// frees nothing, since InitModule only forgets the pointers.
TEST_F(Icons, ReloadingReleasesAndInitModuleForgets) {
  const QImage before = *vgr::IconImage(qke_bmp::piCompile);
  qke_bmp::InitIcons();
  ASSERT_NE(nullptr, qke_bmp::piCompile);
  EXPECT_EQ(before, *vgr::IconImage(qke_bmp::piCompile));
  EXPECT_NE(nullptr, qke_bmp::giCompile);

  std::size_t count = 0;
  const qke_bmp::TIconRecord* records = qke_bmp::IconRecords(count);
  std::vector<vgr::TIcon> held;
  for (std::size_t i = 0; i < count; ++i) {
    held.push_back(*records[i].Normal);
    if (records[i].Grey && *records[i].Grey) held.push_back(*records[i].Grey);
  }
  for (vgr::TIcon i : {qke_bmp::piNewApp, qke_bmp::piOpenApp, qke_bmp::piExampleApp}) held.push_back(i);
  qke_bmp::InitModule();
  EXPECT_EQ(nullptr, qke_bmp::piRun);
  EXPECT_EQ(nullptr, qke_bmp::giRun);
  EXPECT_EQ(nullptr, qke_bmp::piExampleApp);
  qke_bmp::DoneIcons();
  for (vgr::TIcon i : held) EXPECT_EQ(vgr::itMade, vgr::GetIconType(i)) << "still alive";
  for (vgr::TIcon& i : held) vgr::DoneIcon(i);
  qke_bmp::InitIcons();  // back to a loaded set for the other tests
  EXPECT_NE(nullptr, qke_bmp::piRun);
}

}  // namespace icons_tests
