// The data viewer's section checked through the real compiler with the
// plug-in's class: each fault of a data group gives its compile message at
// the position of the entry it concerns, an entry without an axis a
// warning, and the section is still read to its end. Reversed ranges and limits are put in
// order, a chart without a Y axis gets one and a table gets none.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "qk_attr/attributes.h"
#include "qk_err/codes.h"
#include "qk_expr/idtree.h"
#include "qk_expr/runtime_links.h"
#include "qk_expr/section.h"
#include "qk_net/adpdata.h"
#include "registering_compiler.h"
#include "section_compiler.h"
#include "vchart/axis.h"
#include "vi_deview/viewer.h"
#include "viewer_host.h"
#include "w32/codepage.h"

namespace vi_deview_test {
namespace {

using namespace vi_deview;
using qk::DWORD;
using qk::INT;

// Keeps each error's position and the warnings besides the messages.
class CCheckedCompiler : public vi_basic_test::CSectionCompiler {
 public:
  std::vector<INT> Positions;
  std::vector<std::string> Warnings;
  void AddCompileError(INT position, DWORD labelHigh, const char* label, DWORD messageHigh,
                       const char* message) override {
    if (message != nullptr) Positions.push_back(position);
    vi_basic_test::CSectionCompiler::AddCompileError(position, labelHigh, label, messageHigh, message);
  }
  void AddCompileWarning(INT position, DWORD labelHigh, const char* label, DWORD messageHigh,
                         const char* message) override {
    if (message != nullptr) Warnings.push_back(w32::Cp1250ToUtf8(std::string(message, ::strnlen(message, messageHigh + 1))));
    qk_comp::CCompiler::AddCompileWarning(position, labelHigh, label, messageHigh, message);
  }
};

// An application with the elements t1 and t2, and a viewer whose body is
// given; its axes are Teplota and Tlak unless the body brings its own.
std::string ViewerSource(const std::string& body) {
  return "var\n  t1 : real;\n  t2 : real;\nend_var;\n"
         "instrument\n  data_viewer dv;\n    owner = background;\n    position = 0, 0, 400, 300;\n" +
         body + "\n  end_data_viewer;\nend_instrument;\n";
}

const char kAxes[] =
    "    chart_description;\n      y_axes;\n"
    "        axis_element; name = 'Teplota'; end_axis_element;\n"
    "        axis_element; name = 'Tlak'; end_axis_element;\n"
    "      end_y_axes;\n    end_chart_description;\n";

class ViewerSectionChecks : public CPluginSuite {};

TEST_F(ViewerSectionChecks, GroupFaultsAreReportedAtTheirEntries) {
  struct TCase {
    const char* Group;    // the data group's entries
    const char* Message;  // the compile error ("" for none)
    const char* At;       // the text the error's position follows
    const char* Warning;  // the compile warning ("" for none)
  };
  const TCase cases[] = {
      {"group_name = 'g'; item data_element = t1; axis_name = 'Tlak'; end_item;", "", "", ""},
      {"title = 'bez jména'; item data_element = t1; axis_name = 'Tlak'; end_item;", "Chybí jméno skupiny", "title",
       ""},
      {"group_name = 'g'; item data_element = t1; axis_name = 'Vlhkost'; end_item;",
       "Vlhkost:  - neplatné jméno osy", "'Vlhkost'", ""},
      {"group_name = 'g'; item data_element = t1; end_item;", "", "",
       "t1: Neuvedena osa Y. Bude použita osa: Teplota"},
      // A mask is taken as it stands.
      {"group_name = 'g'; item data_element = 't*'; axis_name = 'Tlak'; end_item;", "", "", ""},
  };
  for (const TCase& c : cases) {
    const std::string text = ViewerSource(kAxes + std::string("    data_group;\n      ") + c.Group +
                                          "\n    end_data_group;\n    history = 999;");
    CCheckedCompiler compiler;
    compiler.Compile(text);
    auto* v = dynamic_cast<CViewer*>(compiler.Instrument("dv"));
    ASSERT_NE(v, nullptr) << c.Group << ": " << compiler.FirstMessage();
    EXPECT_EQ(v->chart.HistoryLength, 999u) << c.Group << ": the section is read to its end";
    if (c.Message[0] == 0) {
      EXPECT_TRUE(compiler.Errors.empty()) << c.Group << ": " << compiler.FirstMessage();
    } else {
      ASSERT_EQ(compiler.Errors.size(), 1u) << c.Group;
      EXPECT_EQ(compiler.Errors[0], c.Message);
      EXPECT_EQ(compiler.ErrorLabels[0], "dv");
      // The position lies past the entry it names and before the group's end.
      const std::size_t entry = text.find(c.At);
      const std::size_t end = text.find("end_data_group");
      ASSERT_EQ(compiler.Positions.size(), 1u);
      EXPECT_GT(compiler.Positions[0], INT(entry)) << c.Group;
      EXPECT_LT(compiler.Positions[0], INT(end)) << c.Group;
    }
    if (c.Warning[0] == 0) EXPECT_TRUE(compiler.Warnings.empty()) << c.Group << ": " << compiler.Warnings[0];
    else EXPECT_EQ(compiler.Warnings, std::vector<std::string>{c.Warning});
  }
}

TEST_F(ViewerSectionChecks, AnUnknownElementIsReportedOnceAtItsItem) {
  const std::string text =
      ViewerSource(std::string(kAxes) + "    data_group; group_name = 'g';\n"
                   "      item data_element = t1; axis_name = 'Tlak'; end_item;\n"
                   "      item data_element = nikde; axis_name = 'Tlak'; end_item;\n    end_data_group;");
  CCheckedCompiler compiler;
  compiler.Compile(text);
  ASSERT_EQ(compiler.Errors.size(), 1u) << compiler.FirstMessage();
  EXPECT_NE(compiler.Errors[0].find("nikde"), std::string::npos) << compiler.Errors[0];
  EXPECT_GT(compiler.Positions[0], INT(text.find("nikde")));
  EXPECT_LT(compiler.Positions[0], INT(text.find("end_data_group")));
}

TEST_F(ViewerSectionChecks, AxesAreOrderedAndDefaultedInChartModeOnly) {
  {
    CCheckedCompiler compiler;
    compiler.Compile(ViewerSource(
        "    chart_description;\n      y_axes;\n"
        "        axis_element; name = 'Teplota'; range_from = 100; range_to = 0; low_limit = 75; high_limit = 25;"
        " end_axis_element;\n      end_y_axes;\n    end_chart_description;"));
    auto* v = dynamic_cast<CViewer*>(compiler.Instrument("dv"));
    ASSERT_NE(v, nullptr) << compiler.FirstMessage();
    const vchart::CAxis* axis = v->chart.Axes->FindByName("Teplota");
    ASSERT_NE(axis, nullptr);
    EXPECT_EQ(axis->RangeFrom, 0.0);
    EXPECT_EQ(axis->RangeTo, 100.0);
    EXPECT_EQ(axis->LowLimit, 25.0);
    EXPECT_EQ(axis->HighLimit, 75.0);
  }
  for (const char* mode : {"chart", "table"}) {
    CCheckedCompiler compiler;
    compiler.Compile(ViewerSource(std::string("    viewer_mode = ") + mode + ";"));
    auto* v = dynamic_cast<CViewer*>(compiler.Instrument("dv"));
    ASSERT_NE(v, nullptr) << mode << ": " << compiler.FirstMessage();
    EXPECT_TRUE(compiler.Errors.empty()) << mode << ": " << compiler.FirstMessage();
    int axes = 0;
    for (vlist::CListElem* e = v->chart.Axes->first; e != nullptr; e = e->next) ++axes;
    EXPECT_EQ(axes, std::strcmp(mode, "chart") == 0 ? 1 : 0) << mode;
  }
}

// The first message of the viewer's checks (the warning of an item
// without an axis) marks the application's data sections as imported.
using CRegistering = CRegisteringCompiler<CCheckedCompiler>;

TEST_F(ViewerSectionChecks, TheShownSectionsRegisterTheValueTheViewerReads) {
  // Two sections: the unnamed one holds t1 and t2, "other" holds u.
  const std::string other = "var other;\n  u : real;\nend_var;\nend_data;\n";
  const std::string group = "group_name = 'g'; item data_element = t1; end_item;";
  const std::string none = "", named = "other";
  struct TCase {
    const char* Rights;
    std::string Group;
    std::string Masks;
    std::vector<std::string> Registered;  // the sections handed a set, in order
  } cases[] = {
      {"none", group, "", {none}},
      {"none", group, "mask_element; section_mask = 'oth*'; end_mask_element;", {none}},
      {"mask", group, "mask_element; section_mask = 'oth*'; end_mask_element;", {none, named}},
      // Every section once, whatever the groups hold.
      {"all", group, "", {none, named}},
      {"all", group + " item data_element = t2; end_item;", "", {none, named}},
      // A fault in the description: nothing is registered.
      {"none", "item data_element = t1; end_item;", "", {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Rights) + ": " + c.Group + " " + c.Masks);
    CRegistering compiler;
    std::string source = ViewerSource(kAxes + std::string("    user_rights = ") + c.Rights +
                                      ";\n    data_group;\n      " + c.Group + "\n    end_data_group;\n    " + c.Masks);
    source.insert(source.find("end_var;\n") + 9, other);
    source.insert(0, "data\n");
    compiler.Compile(source);
    ASSERT_NE(dynamic_cast<CViewer*>(compiler.Instrument("dv")), nullptr)
        << compiler.FirstMessage() << " of " << compiler.Errors.size() << "\n" << source;
    ASSERT_EQ(compiler.Marked.size(), 2u) << "the application has its two data sections";
    std::vector<std::string> registered = compiler.Registered;
    std::sort(registered.begin(), registered.end());
    EXPECT_EQ(registered, c.Registered);
    for (const qk_clnt::TAttributeSet& set : compiler.Sets) {
      EXPECT_NE(set.bits[qk_attr::atValue / 8] & (1u << (qk_attr::atValue % 8)), 0u) << "the value";
      EXPECT_EQ(0, std::memcmp(set.bits, CViewer::UsedAttributes().bits, sizeof set.bits));
    }
  }
}

}  // namespace
}  // namespace vi_deview_test
