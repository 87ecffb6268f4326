// The 3D data viewer's section compiled by the real compiler (edit mode, on
// the test host with the plug-in loaded) into the plug-in's instrument: a
// full section in the 3D form, the content words of the 3D chart, a table,
// and each fault with its message and position. A section with faulty
// entries is still read to its end, is not laid out again and registers
// no attributes; a clean one registers the viewer's attributes with the
// sections of its entries.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "qk/cp1250.h"
#include "qk_err/messages.h"
#include "../../vi_deview/tests/section/viewer_host.h"
#include "registering_compiler.h"
#include "section_compiler.h"
#include "vchart/groups.h"
#include "vi_deview3d/viewer.h"
#include "viewer_host.h"
#include "w32/codepage.h"

namespace vi_deview3d_test {
namespace {

using namespace vi_deview3d;
using qk::INT;

// A frame list's name that no section read may keep unless it leaves the
// chart as it was.
constexpr std::uint32_t kStaleList = 12345;

using vi_deview_test::CPositionCompiler;

// The host's manager, which marks every 3D viewer it makes as not laid out
// and holding a stale frame list, so that a test sees what the section
// reading changed.
class CMarkingManager : public qk_vinst::IInstrumentManager {
 public:
  explicit CMarkingManager(qk_vinst::IInstrumentManager* host) : host_(host) {}
  INT FindClass(DWORD high, const char* name) override { return host_->FindClass(high, name); }
  qk_vinst::CInstrument* MakeInstrument(INT handle, qk_comp::CCompiler* compiler, DWORD& flags) override {
    qk_vinst::CInstrument* made = host_->MakeInstrument(handle, compiler, flags);
    if (auto* v = dynamic_cast<CViewer*>(made)) {
      v->layoutReady = 0;
      v->backWallList = kStaleList;
    }
    return made;
  }
  void DoneInstrument(INT handle) override { host_->DoneInstrument(handle); }
  INT SelectorClassHandle() override { return host_->SelectorClassHandle(); }
  bool GetClassName(INT handle, DWORD high, char* name) override { return host_->GetClassName(handle, high, name); }

 private:
  qk_vinst::IInstrumentManager* host_;
};

class ViewerSection : public CPluginSuite {
 protected:
  void SetUp() override {
    host_ = qk_vinst::GetInstrumentManager();
    marking_ = new CMarkingManager(host_);
    qk_vinst::SetInstrumentManager(marking_);
  }
  void TearDown() override {
    qk_vinst::SetInstrumentManager(host_);
    delete marking_;
  }
  // A fixture of tests/data/section as UTF-8.
  static std::string Fixture(const std::string& name) {
    std::ifstream in(std::string(QK_TEST_DATA_DIR) + "/section/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static CViewer* Viewer(vi_basic_test::CSectionCompiler& c) { return dynamic_cast<CViewer*>(c.Instrument("dv")); }

 private:
  qk_vinst::IInstrumentManager* host_ = nullptr;
  CMarkingManager* marking_ = nullptr;
};

TEST_F(ViewerSection, AFullSectionInThe3DForm) {
  CPositionCompiler c;
  ASSERT_TRUE(c.Compile(Fixture("full.qk"))) << c.FirstMessage();
  EXPECT_TRUE(c.Errors.empty()) << c.FirstMessage();
  CViewer* v = Viewer(c);
  ASSERT_NE(v, nullptr);
  const CDataViewerChart& m = v->chart;
  EXPECT_EQ(m.Content, kContentTitle | kContentXAxis | kContentYAxis | kContentGrid | kContentLimits |
                           kContentBackSide);
  EXPECT_EQ(m.ToolContent, 0x1u | 0x2u | 0x4u | 0x100u) << "change_group, browse, print, edit_grid";
  EXPECT_EQ(m.Options.ChartType, kChartCone);
  EXPECT_EQ(m.FontType, 0u) << "font_type is read and dropped";
  EXPECT_EQ(m.HistoryLength, 500u);
  EXPECT_EQ(m.Options.BackgroundColor, 0x1E140Au);
  EXPECT_NEAR(v->BackgroundColor.r, 10 / 255.0, 1e-6) << "the scene's background from the chart's";
  EXPECT_NEAR(v->BackgroundColor.b, 30 / 255.0, 1e-6);
  // The 3D base read the location.
  ASSERT_NE(v->PGroupNode, nullptr);
  EXPECT_FLOAT_EQ(v->PGroupNode->LocationPosition.x, 4);
  EXPECT_FLOAT_EQ(v->PGroupNode->LocationPosition.z, 6);
  // The title keeps the second line it does not show; the grid takes its
  // colour and minor grid and passes the line styles over.
  EXPECT_STREQ(m.Title.Text, "Nádrže"_cz);
  EXPECT_STREQ(m.Title.Text2, "Hladiny");
  EXPECT_EQ(m.Title.RefreshTitle, 0);
  EXPECT_EQ(m.Grid.MinorGrid, 1);
  EXPECT_EQ(m.Grid.GridColor, 0xFF0000u);
  EXPECT_EQ(m.Grid.MinorGridColor, 0xFF0000u);
  EXPECT_EQ(m.Grid.MajorLineStyle, vchart::TChartGrid{}.MajorLineStyle);
  EXPECT_EQ(m.Grid.GridOnTop, vchart::TChartGrid{}.GridOnTop);
  // Two Y axes, two groups (the first a mask), the second active.
  ASSERT_EQ(m.Axes->count, 2u);
  EXPECT_STREQ(vi_deviewdl::ViewerAxisOf(m.Axes->first)->Name, "Hladina");
  EXPECT_EQ(vi_deviewdl::ViewerAxisOf(m.Axes->last)->ScaleType, vchart::kScaleLog);
  ASSERT_EQ(m.Groups->count, 2u);
  const vchart::CDataGroup* tanks = vchart::GroupOf(m.Groups->first);
  ASSERT_EQ(tanks->Items->count, 1u);
  EXPECT_STREQ(vchart::ItemOf(tanks->Items->first)->Name, "Tank*");
  EXPECT_STREQ(vchart::ItemOf(tanks->Items->first)->AxisName, "") << "axis_name is passed over";
  const vchart::CDataGroup* others = vchart::GroupOf(m.Groups->last);
  ASSERT_EQ(others->Items->count, 2u);
  const vchart::CGroupItem* flow = vchart::ItemOf(others->Items->first);
  EXPECT_EQ(flow->LineWidth, 3);
  EXPECT_EQ(flow->Color, 0x00FF00);
  EXPECT_STREQ(flow->Description, "Průtok"_cz);
  EXPECT_EQ(vchart::ItemOf(others->Items->last)->ArrayIndex, 3);
  EXPECT_EQ(m.ActiveGroup, 2u);
  EXPECT_EQ(v->layoutReady, 1) << "laid out";
  EXPECT_EQ(v->backWallList, 0u) << "the frame lists deleted";
}

TEST_F(ViewerSection, TheWallsAndTheTimeStamp) {
  CPositionCompiler c;
  ASSERT_TRUE(c.Compile(Fixture("time_stamp.qk"))) << c.FirstMessage();
  EXPECT_TRUE(c.Errors.empty()) << c.FirstMessage();
  CViewer* v = Viewer(c);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->chart.Content, kContentBackSide | kContentLeftSide | kContentBottomSide);
  EXPECT_EQ(v->chart.timeStampFlag, 1);
  EXPECT_EQ(v->chart.TimeAxis.Content, 7u) << "time, date and the time stamp";
  ASSERT_EQ(v->chart.Axes->count, 1u) << "the default value axis of a chart";
}

TEST_F(ViewerSection, ATableIsNotCheckedAndGetsNoAxis) {
  CPositionCompiler c;
  ASSERT_TRUE(c.Compile(Fixture("table.qk"))) << c.FirstMessage();
  EXPECT_TRUE(c.Errors.empty()) << "the entries of a table are not examined: " << c.FirstMessage();
  CViewer* v = Viewer(c);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->chart.ViewMode, 1u);
  EXPECT_EQ(v->chart.Axes->count, 0u);
  EXPECT_EQ(v->layoutReady, 1) << "laid out as usual";
}

struct TErrorCase {
  const char* file;                  // of tests/data/section/errors
  std::vector<std::string> messages;  // UTF-8, in order
  std::vector<const char*> at;        // the token each error points at
  bool read;                         // the section was read (compiled) to its end
};

class ViewerSectionErrors : public ViewerSection, public ::testing::WithParamInterface<TErrorCase> {};

TEST_P(ViewerSectionErrors, MessageAndPosition) {
  const TErrorCase& e = GetParam();
  CPositionCompiler c;
  const std::string text = Fixture(std::string("errors/") + e.file);
  const std::string cp = w32::Utf8ToCp1250(text);
  const bool compiled = c.Compile(text);
  std::vector<std::string> messages = c.Errors;
  if (!compiled && messages.empty()) messages.push_back(c.FirstMessage());
  EXPECT_EQ(messages, e.messages) << e.file;
  ASSERT_EQ(c.Positions.size(), e.at.size()) << e.file;
  for (std::size_t i = 0; i < e.at.size(); ++i) {
    const std::size_t at = cp.find(e.at[i], cp.find("gl_data_viewer dv;"));
    ASSERT_NE(at, std::string::npos) << e.at[i];
    // At the token it names (the list readers point at its start, the
    // entry checks behind its value), before the end of its line.
    EXPECT_GE(c.Positions[i], INT(at) - 1) << e.file << " " << e.at[i];
    EXPECT_LE(c.Positions[i], INT(cp.find('\n', at))) << e.file << " " << e.at[i];
  }
  if (!e.read) return;
  CViewer* v = Viewer(c);
  ASSERT_NE(v, nullptr) << e.file;
  if (std::string(e.file).find("content") != std::string::npos || std::string(e.file) == "change_mode.qk") {
    EXPECT_EQ(v->chart.HistoryLength, 7u) << "reading went on after the list";
  }
}

const std::string kUnknownKeyword = w32::Cp1250ToUtf8(qk_err_::_Unknown_keyword);

INSTANTIATE_TEST_SUITE_P(
    Faults, ViewerSectionErrors,
    ::testing::Values(
        TErrorCase{"no_such_element.qk", {"NoSuchElement : Neplatné jméno datového elementu"}, {"NoSuchElement"}, true},
        TErrorCase{"two_faulty.qk",
                   {"Missing1 : Neplatné jméno datového elementu", "Missing2 : Neplatné jméno datového elementu"},
                   {"Missing1", "Missing2"},
                   true},
        TErrorCase{"legend_content.qk", {kUnknownKeyword}, {"legend"}, true},
        TErrorCase{"change_mode.qk", {kUnknownKeyword}, {"change_mode"}, true},
        TErrorCase{"unknown_keyword.qk", {"E011: " + kUnknownKeyword + " - scroll_bar_step"}, {"scroll_bar_step"},
                   false}));

TEST_F(ViewerSection, FaultyEntriesLeaveTheLayoutAsItWas) {
  CPositionCompiler c;
  c.Compile(Fixture("errors/two_faulty.qk"));
  ASSERT_EQ(c.Errors.size(), 2u);
  CViewer* v = Viewer(c);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->layoutReady, 0) << "not laid out again";
  EXPECT_EQ(v->backWallList, kStaleList) << "the frame lists as they were";
  EXPECT_EQ(v->chart.Groups->count, 2u) << "the groups read";
  EXPECT_EQ(v->chart.Axes->count, 1u) << "the default axis is added all the same";
  // The content fault keeps what was read before it.
  CPositionCompiler legend;
  legend.Compile(Fixture("errors/legend_content.qk"));
  ASSERT_NE(Viewer(legend), nullptr);
  EXPECT_EQ(Viewer(legend)->chart.Content, kContentTitle) << "member 0 kept";
}

// The data sections are marked as imported when the viewer's position is
// read, after the application's data and before the viewer's checks.
class CRegistering3D : public vi_deview_test::CRegisteringCompiler<CPositionCompiler> {
 public:
  bool ReadXYWD(DWORD high, char* errorText, INT& x, INT& y, INT& width, INT& height) override {
    Sweep();
    return CPositionCompiler::ReadXYWD(high, errorText, x, y, width, height);
  }
};

// A clean section hands the sections of its entries the attributes 28, 41,
// 69 and 86, and nothing else; a section with faulty entries registers
// nothing.
TEST_F(ViewerSection, ACleanSectionRegistersItsAttributesWithTheEntriesSections) {
  for (const char* fixture : {"full.qk", "errors/two_faulty.qk"}) {
    SCOPED_TRACE(fixture);
    const bool clean = std::strcmp(fixture, "full.qk") == 0;
    CRegistering3D c;
    c.Compile(Fixture(fixture));
    ASSERT_NE(Viewer(c), nullptr) << c.FirstMessage();
    ASSERT_FALSE(c.Marked.empty()) << "the application's data sections are marked";
    EXPECT_EQ(c.Errors.empty(), clean) << c.FirstMessage();
    EXPECT_EQ(c.Sets.empty(), !clean);
    for (const qk_clnt::TAttributeSet& set : c.Sets)
      for (int a = 0; a < 256; ++a) {
        const bool member = a == 28 || a == 41 || a == 69 || a == 86;
        EXPECT_EQ((set.bits[a / 8] >> (a % 8)) & 1u, member ? 1u : 0u) << "attribute " << a;
      }
  }
}

}  // namespace
}  // namespace vi_deview3d_test
