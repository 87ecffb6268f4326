// The system icons and the inspector's icons and texts in the editors'
// test host, after qk_main::Init: every record loaded at its size with its
// greyed twin, the clock frames and the loaded flags, freeing and loading
// again, a contact sheet of all icons against its golden, every data
// element of the compiled fixture with an icon, and the texts byte for
// byte against a CP1250 list.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "edit_host.h"
#include "editors_fixture.h"
#include "golden_files.h"
#include "qk_bmp/icons.h"
#include "qk_expr/element.h"
#include "qk_msg_/texts.h"
#include "qk_sdi_/sdi_.h"

namespace {

using qk_edit_host::CEditHost;
using qk_edit_host::CEditorsIDE;

// The sizes of the system icons by resource number.
struct TSizeRange {
  std::uint32_t First, Last;
  std::int32_t Width, Height;
};
constexpr TSizeRange kSizes[] = {
    {1001, 1005, 20, 20}, {1009, 1009, 20, 20}, {1020, 1029, 20, 20}, {1050, 1066, 20, 20}, {1204, 1207, 20, 20},
    {1217, 1223, 20, 20}, {1320, 1320, 20, 20}, {1030, 1038, 40, 40}, {1101, 1133, 30, 15}, {1201, 1202, 30, 15},
    {1006, 1006, 13, 13}, {1007, 1008, 10, 10}, {1203, 1203, 20, 12}, {1208, 1210, 20, 16}, {1214, 1216, 20, 16},
    {1211, 1213, 20, 17}, {1306, 1307, 15, 15}, {3000, 4083, 24, 16}, {1300, 1305, 18, 18},
};

bool SizeOf(std::uint32_t resource, std::int32_t& w, std::int32_t& h) {
  for (const TSizeRange& r : kSizes)
    if (resource >= r.First && resource <= r.Last) {
      w = r.Width;
      h = r.Height;
      return true;
    }
  return false;
}

void ExpectSize(vgr::TIcon icon, std::int32_t w, std::int32_t h, const std::string& what) {
  ASSERT_NE(nullptr, icon) << what;
  std::int32_t iw = 0, ih = 0;
  vgr::GetIconSize(icon, iw, ih);
  EXPECT_EQ(w, iw) << what;
  EXPECT_EQ(h, ih) << what;
}

class Icons : public qk_edit_host::CEditorsSuite {};

TEST_F(Icons, EveryRecordIsLoadedAtItsSizeWithItsGreyedTwin) {
  ASSERT_TRUE(qk_bmp::IconsLoaded());
  std::uint32_t count = 0;
  const qk_bmp::TIconRecord* records = qk_bmp::IconRecords(count);
  // The table: 288 numbered pictures and 10 greyed twins, the three
  // icons of the run window apart.
  EXPECT_EQ(288u + 10u, count);
  for (std::uint32_t i = 0; i < count; ++i) {
    std::int32_t w = 0, h = 0;
    ASSERT_TRUE(SizeOf(records[i].Resource, w, h)) << records[i].Resource;
    ExpectSize(*records[i].Icon, w, h, std::to_string(records[i].Resource));
  }
  // Named records: number, size and the greyed twin where there is one.
  struct TNamed {
    vgr::TIcon* Icon;
    std::int32_t W, H;
    vgr::TIcon* Grey;
  };
  const TNamed named[] = {
      {&qk_bmp::sicOK, 20, 20, &qk_bmp::grsicOK},           {&qk_bmp::sicCancel, 20, 20, &qk_bmp::grsicCancel},
      {&qk_bmp::sicPanel, 20, 20, &qk_bmp::grsicPanel},     {&qk_bmp::piClock, 20, 20, &qk_bmp::giClock},
      {&qk_bmp::piInstruments, 20, 20, &qk_bmp::giInstruments},
      {&qk_bmp::sicXCross, 13, 13, nullptr},                {&qk_bmp::piCheckBoxChecked, 10, 10, nullptr},
      {&qk_bmp::icPanel, 40, 40, nullptr},                  {&qk_bmp::sicLocBuffer, 30, 15, nullptr},
      {&qk_bmp::sicPlug, 20, 12, nullptr},                  {&qk_bmp::piListBoxProcNative, 20, 17, nullptr},
      {&qk_bmp::piRunProjectQMark, 15, 15, nullptr},        {&qk_bmp::icToolInfo, 20, 20, nullptr},
      {&qk_bmp::piDEArchAlarmSectionNew, 24, 16, nullptr}, {&qk_bmp::piDEVarLocParStrArray, 24, 16, nullptr},
  };
  for (const TNamed& n : named) {
    ExpectSize(*n.Icon, n.W, n.H, "named");
    if (n.Grey != nullptr) {
      ExpectSize(*n.Grey, n.W, n.H, "greyed");
      EXPECT_NE(*n.Icon, *n.Grey);
    }
  }
  EXPECT_EQ(nullptr, qk_bmp::icSystemInstr);
}

TEST_F(Icons, TheClockFramesFollowTheFirstLoadingAndFreeingEmptiesEveryRecord) {
  std::uint32_t count = 0;
  const qk_bmp::TIconRecord* records = qk_bmp::IconRecords(count);
  // The core loaded them without the clock; a second loading asking for
  // the clock changes nothing.
  const vgr::TIcon ok = qk_bmp::sicOK;
  for (vgr::TIcon frame : qk_bmp::piRunProjectClock.Frames) EXPECT_EQ(nullptr, frame);
  qk_bmp::InitIcons(true);
  EXPECT_EQ(ok, qk_bmp::sicOK);
  for (vgr::TIcon frame : qk_bmp::piRunProjectClock.Frames) EXPECT_EQ(nullptr, frame);

  qk_bmp::DoneIcons();
  EXPECT_FALSE(qk_bmp::IconsLoaded());
  for (std::uint32_t i = 0; i < count; ++i) EXPECT_EQ(nullptr, *records[i].Icon) << records[i].Resource;
  EXPECT_EQ(nullptr, qk_bmp::piRunProjectCheck);
  EXPECT_EQ(nullptr, qk_bmp::icToolInfo);
  qk_bmp::DoneIcons();  // nothing to free
  EXPECT_FALSE(qk_bmp::IconsLoaded());

  qk_bmp::InitIcons(true);
  for (vgr::TIcon frame : qk_bmp::piRunProjectClock.Frames) ExpectSize(frame, 18, 18, "clock");
  ExpectSize(qk_bmp::sicOK, 20, 20, "again");
  // Back to the core's state for the other tests.
  qk_bmp::DoneIcons();
  qk_bmp::InitIcons(false);
  for (vgr::TIcon frame : qk_bmp::piRunProjectClock.Frames) EXPECT_EQ(nullptr, frame);
}

TEST_F(Icons, TheInspectorsPairsLoadOnceAndFreeOnlyWhatWasLoaded) {
  std::uint32_t count = 0;
  const qk_sdi_::TIconPair* pairs = qk_sdi_::IconPairs(count);
  ASSERT_EQ(66u, count);
  EXPECT_EQ(&qk_sdi_::PiconProperties, pairs[0].Normal);
  EXPECT_EQ(&qk_sdi_::GiconFceHelp, pairs[65].Grey);
  std::vector<vgr::TIcon> loaded;
  for (std::uint32_t i = 0; i < count; ++i) {
    EXPECT_EQ(qk_sdi_::kFirstIconResource + i, pairs[i].Resource);
    ExpectSize(*pairs[i].Normal, 20, 20, "normal");
    ExpectSize(*pairs[i].Grey, 20, 20, "grey");
    loaded.push_back(*pairs[i].Normal);
    loaded.push_back(*pairs[i].Grey);
  }
  qk_sdi_::InitIcons();  // loaded already: every pointer stays
  for (std::uint32_t i = 0; i < count; ++i) {
    EXPECT_EQ(loaded[2 * i], *pairs[i].Normal);
    EXPECT_EQ(loaded[2 * i + 1], *pairs[i].Grey);
  }
  qk_sdi_::DoneIcons();
  for (std::uint32_t i = 0; i < count; ++i) EXPECT_EQ(nullptr, *pairs[i].Normal);
  qk_sdi_::DoneIcons();  // before the next loading: frees nothing
  qk_sdi_::InitIcons();
  for (std::uint32_t i = 0; i < count; ++i) EXPECT_NE(nullptr, *pairs[i].Grey);
}

// All icons on one sheet: rows of the system icons, then the inspector's
// pairs, each normal picture with its greyed twin beside it where it has
// one.
TEST_F(Icons, AContactSheetOfAllIconsMatchesItsGolden) {
  constexpr int kCell = 44, kColumns = 24;
  std::vector<std::pair<vgr::TIcon, vgr::TIcon>> sheet;
  std::uint32_t count = 0;
  const qk_bmp::TIconRecord* records = qk_bmp::IconRecords(count);
  std::map<std::uint32_t, vgr::TIcon> greys;
  for (std::uint32_t i = 0; i < count; ++i)
    if (records[i].Grey) greys[records[i].Resource] = *records[i].Icon;
  for (std::uint32_t i = 0; i < count; ++i)
    if (!records[i].Grey)
      sheet.push_back({*records[i].Icon, greys.count(records[i].Resource) ? greys[records[i].Resource] : nullptr});
  for (vgr::TIcon icon : {qk_bmp::piRunProjectCheck, qk_bmp::piRunProjectQMark, qk_bmp::icToolInfo})
    sheet.push_back({icon, nullptr});
  const qk_sdi_::TIconPair* pairs = qk_sdi_::IconPairs(count);
  for (std::uint32_t i = 0; i < count; ++i) sheet.push_back({*pairs[i].Normal, *pairs[i].Grey});
  const int rows = int((sheet.size() + kColumns - 1) / kColumns);
  QImage image(kColumns * kCell * 2, rows * kCell, QImage::Format_ARGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  for (std::size_t i = 0; i < sheet.size(); ++i) {
    const int x = int(i % kColumns) * kCell * 2, y = int(i / kColumns) * kCell;
    for (int k = 0; k < 2; ++k) {
      vgr::TIcon icon = k == 0 ? sheet[i].first : sheet[i].second;
      if (icon != nullptr) p.drawImage(x + k * kCell + 2, y + 2, *vgr::IconImage(icon));
    }
  }
  p.end();
  ExpectGolden("editors/system_icons", image);
}

TEST_F(Icons, EveryDataElementOfTheFixtureGetsAnIcon) {
  for (const char* name : {"limit_high", "limit_low", "greeting", "level", "flags", "samples", "packet", "kept",
                           "kept_list", "kept_packet", "pressure", "valve", "doubled", "ticking", "level_h"}) {
    qk_expr::CDataElement* e = host->Element(name);
    ASSERT_NE(nullptr, e) << name;
    EXPECT_NE(nullptr, e->GetIcon()) << name;
    EXPECT_NE(nullptr, e->GetIconOfKind()) << name;
  }
}

TEST(Texts, TheInspectorsAndTheRuntimeTextsEqualTheirListByteForByte) {
  std::string list;
  std::uint32_t count = 0;
  const qk_sdi_::TTextEntry* texts = qk_sdi_::Texts(count);
  ASSERT_EQ(200u, count);
  for (std::uint32_t i = 0; i < count; ++i) {
    // Each record holds exactly its text and a terminator.
    ASSERT_EQ(std::strlen(texts[i].Record.Text), texts[i].Record.High) << texts[i].Name;
    list += std::string(texts[i].Name) + "=" + texts[i].Record.Text + "\r\n";
  }
  const struct {
    const char* Name;
    const char* Text;
  } runtime[] = {{"_NONE", qk_msg_::_NONE},
                 {"_Offset", qk_msg_::_Offset},
                 {"_InstrumentsClasses", qk_msg_::_InstrumentsClasses},
                 {"_InstrumentsNames", qk_msg_::_InstrumentsNames}};
  for (const auto& r : runtime) list += std::string(r.Name) + "=" + r.Text + "\r\n";
  std::ifstream in(std::string(QK_TEST_DATA_DIR) + "/editors/texts.txt", std::ios::binary);
  const std::string golden((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(golden, list);
  EXPECT_EQ(9u, sizeof qk_sdi_::_GoToNextElem - 1);
  EXPECT_STREQ("N\xE1sleduj\xED", qk_sdi_::_GoToNextElem);
  EXPECT_STREQ("abc", qk_sdi_::_ISB_SampleText);
  EXPECT_STREQ("<smazat>", qk_sdi_::_CB_DELETE);
}

}  // namespace

// A program of its own: the host starts the core once for the process.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
