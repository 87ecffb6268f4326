// The layer settings box: swapping and deleting ask the view with the
// layers' numbers; appending and inserting name the layer in the list;
// Smazat is off with one layer, Přidat and Vložit with 64; a moved layer
// keeps its line selected; closing gives back the selected line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "dlg_test.h"
#include "formula_test.h"
#include "dv_grid/dlg_layers.h"
#include "dv_grid/layers.h"

namespace dlg_layers_tests {

using dlgtest::DialogTest;

// A view that keeps the messages it is sent: code, Info and Y.
class CLayerMessages : public view::CNodeView {
 public:
  void ReceiveEvent(vcore::TEvent* event) override {
    if (event != nullptr && event->Kind == vcore::evBroadcast)
      got.push_back(std::to_string(event->Code) + ":" + std::to_string(event->Info) + ":" + std::to_string(event->Y));
  }
  std::vector<std::string> got;
};

using TBoxStep = std::function<void(sw_dlg2::CLayerNameBox&)>;

class LayerBox : public DialogTest {
 protected:
  std::uint32_t Run(std::int32_t layers, std::int32_t& layer, std::vector<TBoxStep> steps,
                    sw_expr::CTableExprEngine* engine = nullptr) {
    list_.SetLastIndex(layers);
    std::uint32_t result = 0;
    Drive<sw_dlg2::CLayerNameBox>(
        [&] { result = sw_dlg::RunBox<sw_dlg2::CLayerNameBox>(&bg, &list_, engine, &view_, &layer); },
        std::move(steps));
    return result;
  }
  std::vector<std::string> Lines(const sw_dlg2::CLayerNameBox& box) {
    std::vector<std::string> out;
    for (std::int32_t i = 1; i <= box.List->Count(); ++i) out.push_back(box.List->GetString(i));
    return out;
  }
  sw_dta::CLayerList list_;
  CLayerMessages view_;
};

TEST_F(LayerBox, SwapAndDeleteAskTheViewWithTheLayersNumbers) {
  std::int32_t layer = 2;
  setenv("QK_MSGBOX_ANSWERS", "yes\n", 1);
  const std::uint32_t result = Run(3, layer, {[&](sw_dlg2::CLayerNameBox& box) {
    EXPECT_EQ(box.Name->Text(), "List2");
    EXPECT_FALSE(box.Up->IsDisabled());
    // Layer 2 up: layers 1 and 2 swap, its name stays selected at line 1.
    Click(box, *box.Up);
    EXPECT_EQ(Lines(box), (std::vector<std::string>{"List2", "List1", "List3"}));
    EXPECT_EQ(box.List->GetSelIndex(), 1);
    EXPECT_TRUE(box.Up->IsDisabled());
    Click(box, *box.Down);
    Click(box, *box.Down);
    EXPECT_EQ(box.List->GetSelIndex(), 3);
    EXPECT_TRUE(box.Down->IsDisabled());
    Click(box, *box.Delete);
    EXPECT_EQ(Lines(box), (std::vector<std::string>{"List1", "List3"}));
    EXPECT_EQ(box.List->GetSelIndex(), 2);
    CloseBox(box);
  }});
  unsetenv("QK_MSGBOX_ANSWERS");
  EXPECT_EQ(view_.got, (std::vector<std::string>{"2357:1:2", "2357:1:2", "2357:2:3", "2354:3:0"}));
  EXPECT_EQ(result, vcore::cmCancel);
  EXPECT_EQ(layer, 2);
}

TEST_F(LayerBox, AppendAndInsertNameTheLayerAndTheLimitsSwitchTheButtons) {
  std::int32_t layer = 1;
  Run(1, layer, {[&](sw_dlg2::CLayerNameBox& box) {
    EXPECT_TRUE(box.Delete->IsDisabled());
    box.Name->SetText("Prijmy");
    Click(box, *box.Append);
    EXPECT_EQ(Lines(box), (std::vector<std::string>{"List1", "Prijmy"}));
    EXPECT_FALSE(box.Delete->IsDisabled());
    // Up in the list: the first line is chosen.
    box.List->Select();
    vtest::KeyPress(&box, vcore::VK_UP, 0);
    vtest::KeyRelease(&box, vcore::VK_UP, 0);
    EXPECT_EQ(box.Name->Text(), "List1");
    box.Name->SetText("Prvni");
    Click(box, *box.Insert);
    box.Name->SetText("Moje data");  // a blank is reserved
    Click(box, *box.Append);
    CloseBox(box);
  }});
  EXPECT_EQ(list_.GetLastIndex(), 3);
  char name[40] = {};
  list_.GetUsrName(1, 32, name);
  EXPECT_STREQ(name, "Prvni");
  list_.GetUsrName(3, 32, name);
  EXPECT_STREQ(name, "Prijmy");
  EXPECT_EQ(view_.got, (std::vector<std::string>{"2352:2:0", "2353:1:0"}));
  EXPECT_EQ(layer, 1);
  view_.got.clear();
  Run(64, layer, {[&](sw_dlg2::CLayerNameBox& box) {
    EXPECT_TRUE(box.Append->IsDisabled());
    EXPECT_TRUE(box.Insert->IsDisabled());
    Click(box, *box.Cancel);
  }});
  EXPECT_TRUE(view_.got.empty());
}

TEST_F(LayerBox, RenameRefusesAClashOrABadNameAndTheFormulasFollow) {
  sw_dta::CDataTable table;
  table.Init(nullptr, 8192, 256);
  table.layerList = &list_;
  formulatest::CTestCompiler compiler;
  sw_expr::CTableExprEngine engine;
  compiler.engine = &engine;
  engine.Init(&table, &list_, &compiler, nullptr);
  char msg[81];
  sw_expr::TValue v;
  sw_expr::SetValueLongReal(v, 25);
  ASSERT_GE(engine.AddConst(80, msg, 3, "KURS", v), 0) << msg;
  sw_expr::SetValuePString(v, 255, "List2.A1*2");
  ASSERT_GE(engine.AddMacro(80, msg, 0, "M", v), 0) << msg;
  sw_expr::FreeValueString(v);
  std::int32_t layer = 2;
  Run(
      2, layer,
      {[&](sw_dlg2::CLayerNameBox& box) {
        // A constant's name in another case, then a reserved blank: both
        // refused, the layer keeps its name.
        for (const char* refused : {"kurs", "Moje data"}) {
          box.Name->SetText(refused);
          Click(box, *box.Rename);
          EXPECT_EQ(Lines(box), (std::vector<std::string>{"List1", "List2"})) << refused;
        }
        box.Name->SetText("Vydaje");
        Click(box, *box.Rename);
        EXPECT_EQ(Lines(box), (std::vector<std::string>{"List1", "Vydaje"}));
        EXPECT_EQ(box.List->GetSelIndex(), 2);
        CloseBox(box);
      }},
      &engine);
  char name[40] = {};
  list_.GetUsrName(2, 32, name);
  EXPECT_STREQ(name, "Vydaje");
  sw_expr::TValue m;
  engine.GetMacro(std::uint32_t(engine.GetNameHandle(0, "M")), m);
  ASSERT_EQ(sw_expr::vtString, m.type);
  EXPECT_STREQ("Vydaje.A1*2", m.str);
  EXPECT_EQ(view_.got, (std::vector<std::string>{"2348:2:0"}));
  EXPECT_EQ(layer, 2);
  engine.Done();
  table.Done();
}

}  // namespace dlg_layers_tests
