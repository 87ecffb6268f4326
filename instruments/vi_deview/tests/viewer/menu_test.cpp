// The data viewer's run-time pop-up menu over compiled sections: the
// entries, in order, for the offered commands of each mode, the single
// group entry when both group commands are offered, the arrangement entry
// only with more than one Y axis, and no menu for the settings alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "section_compiler.h"
#include "vi_deview/viewer.h"
#include "viewer_host.h"
#include "views/vmenu.h"

namespace vi_deview_test {
namespace {

using namespace vi_deview;

// The menu's commands in order, a separator as 0; "none" when no menu.
std::string MenuOf(const std::string& body) {
  const std::string text = "instrument\n  data_viewer dv;\n    owner = background;\n    position = 0, 0, 400, 300;\n" +
                           body + "\n  end_data_viewer;\nend_instrument;\n";
  vi_basic_test::CSectionCompiler c;
  auto* v = c.Compile(text) ? dynamic_cast<CViewer*>(c.Instrument("dv")) : nullptr;
  if (v == nullptr) return "not compiled: " + c.FirstMessage();
  view::CPopUpMenu menu;
  if (!v->FillContextMenu(menu)) return menu.Items().empty() ? "none" : "entries without a menu";
  std::string commands;
  for (const view::TMenuItemRec& i : menu.Items())
    commands += (commands.empty() ? "" : " ") + std::to_string((i.Flags & view::misLine) != 0 ? 0 : i.Command);
  return commands;
}

class ViewerMenu : public CPluginSuite {};

TEST_F(ViewerMenu, EntriesFollowTheOfferedCommands) {
  const std::string twoAxes =
      " chart_description; y_axes; axis_element; name = 'a'; end_axis_element;"
      " axis_element; name = 'b'; end_axis_element; end_y_axes; end_chart_description;";
  struct TCase {
    std::string Body;
    const char* Commands;
  };
  const TCase cases[] = {
      {"tool_content = settings;", "none"},
      {"viewer_mode = table; tool_content = settings, axes_arrange, edit_grid;", "none"},
      {"tool_content = change_mode;", "2022"},
      {"tool_content = change_mode, browse, print;", "2022 0 2024 0 2026"},
      // Both group commands: the group editor alone.
      {"tool_content = change_group, edit_groups;", "1176"},
      {"tool_content = change_group;", "1175"},
      // The arrangement needs two Y axes.
      {"tool_content = axes_arrange, print;", "2026"},
      {"tool_content = axes_arrange, print;" + twoAxes, "2025 0 2026"},
      {"tool_content = edit_look, edit_time_axis, edit_grid, edit_print_page, settings;",
       "1172 1173 1178 1181 0 1235 1236"},
      // Table mode keeps only its own editing entries.
      {"viewer_mode = table; tool_content = change_mode, edit_look, edit_time_axis, edit_title, print;",
       "2022 0 1172 1179 0 2026"},
  };
  for (const TCase& t : cases) EXPECT_EQ(MenuOf(t.Body), t.Commands) << t.Body;
}

}  // namespace
}  // namespace vi_deview_test
