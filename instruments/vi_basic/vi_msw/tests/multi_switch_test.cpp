// The multi_switch: the faults of its section and the sizes of its faces;
// in running applications its seven faces against their goldens (plain,
// blinking, disabled), its procedures and events step by step, the sound
// on every activation, and the mouse and keys through real input events
// with the outputs the fixture logs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "description_recorders.h"
#include "golden_files.h"
#include "qk/cp1250.h"
#include "qk_main/session.h"
#include "qk_serv/wave_player.h"
#include "section_compiler.h"
#include "test_host.h"
#include "vi_msw/multi_switch.h"
#include "views/vtest.h"

namespace multi_switch_tests {
namespace {

using vi_basic_test::CSectionCompiler;
using vi_basic_test::CTestHost;
using vi_basic_test::FindInstrument;
using vi_basic_test::HasLine;
using vi_basic_test::kTextChannelDiff;
using vi_basic_test::kTextShare;
using vi_msw::CMultiSwitch;
using vi_msw::CMultiSwitchItem;

CMultiSwitchItem* Item(CMultiSwitch* m, int number) { return m->ItemAt(qk::DWORD(number)); }

// Input at a point of an instrument (its own coordinates).
struct TAt {
  view::CView* Top = nullptr;
  qk::INT X = 0, Y = 0;
};
TAt At(view::CView* v, qk::INT x, qk::INT y) {
  TAt at;
  qk::INT px = 0, py = 0;
  EXPECT_TRUE(v->PosInTop(px, py));
  at.Top = v->GetTop();
  at.X = px + x;
  at.Y = py + y;
  return at;
}
void Click(view::CView* v, qk::INT x, qk::INT y) {
  const TAt a = At(v, x, y);
  vtest::Click(a.Top, a.X, a.Y);
}
void Key(view::CView* v, std::uint32_t vk, std::uint8_t ch = 0) {
  vtest::KeyPress(v->GetTop(), vk, ch);
  vtest::KeyRelease(v->GetTop(), vk, ch);
}

// The debug lines that start with a prefix, in order.
std::vector<std::string> Lines(const CTestHost& host, const std::string& prefix) {
  std::vector<std::string> out;
  for (const std::string& l : host.DebugLines)
    if (l.rfind(prefix, 0) == 0) out.push_back(l);
  return out;
}

// How the log writes a switch's OnIndex: its name and the number.
std::string Logged(const std::string& name, int n) { return name + "  " + std::to_string(n); }

// What the inspector is told: the rules with their captions and defined
// marks, a block per item (the first marked apart), the colour blocks, and
// the procedures and events with their parameter captions.
TEST(MultiSwitch, TheInspectorGetsTheCaptionsDefinedMarksAndProcedures) {
  CTestHost host;
  ASSERT_TRUE(host.Start()) << host.Error;
  CSectionCompiler c;
  ASSERT_TRUE(c.Compile("instrument\n"
                        "  multi_switch m; mode = radio_button; colors; ink = red; end_colors;\n"
                        "    item; text = 'a'; end_item; item; selected; end_item;\n"
                        "  end_multi_switch;\n"
                        "  multi_switch plain; end_multi_switch;\n"
                        "end_instrument;\n"))
      << c.FirstMessage();
  auto* m = dynamic_cast<CMultiSwitch*>(c.Instrument("m"));
  auto* plain = dynamic_cast<CMultiSwitch*>(c.Instrument("plain"));
  ASSERT_NE(m, nullptr);
  ASSERT_NE(plain, nullptr);
  vi_basic_test::CRuleRecorder main;
  m->DescribeProperties(vi_indic::kMainPart, &main);
  const std::vector<std::pair<const char*, const char*>> captions = {
      {"blink", "Podmínka pro blikání"_cz},
      {"mode", "Typ přístroje"_cz},
      {"sound", "Cesta ke zvukovému WAV souboru"_cz},
      {"font", "Specifikace fontu"_cz},
      {"receivers", "Seznam jmen objektů přijímajících zprávy"_cz},
      {"auto_update", "Nastavení přístroje podle výstupního datového elementu během aktivace"_cz},
      {"colors", "Nastavení barev"_cz},
      {"blink_colors", "Nastavení alternativních barev"_cz},
      {"item", "Položka seznamu"_cz},
  };
  for (const auto& [word, caption] : captions) EXPECT_EQ(main.HintOf(word), caption) << word;
  EXPECT_TRUE(main.Of("mode") & qk_vinst::rfDefined);
  EXPECT_TRUE(main.Of("colors") & qk_vinst::rfDefined);
  EXPECT_FALSE(main.Of("blink_colors") & qk_vinst::rfDefined);
  EXPECT_FALSE(main.Of("font") & qk_vinst::rfDefined);
  std::vector<std::uint64_t> items;
  for (const vi_basic_test::TRule& r : main.Rules)
    if (r.Token == qk_desc::stBlock && r.Text == "item") items.push_back(r.Attributes);
  EXPECT_EQ(items, (std::vector<std::uint64_t>{6, 10}));

  vi_basic_test::CRuleRecorder none;
  plain->DescribeProperties(vi_indic::kMainPart, &none);
  EXPECT_FALSE(none.Of("mode") & qk_vinst::rfDefined) << "a slider";
  EXPECT_FALSE(none.Of("colors") & qk_vinst::rfDefined);
  EXPECT_EQ(none.Of("item"), 4u) << "one empty item block";

  vi_basic_test::CRuleRecorder colors;
  m->DescribeProperties(vi_indic::kColorsPart, &colors);
  const std::vector<std::pair<const char*, const char*>> colorCaptions = {
      {"paper", "Barva papíru"_cz},
      {"ink", "Barva inkoustu"_cz},
      {"top_shadow", "Barva horního stínu"_cz},
      {"bottom_shadow", "Barva dolního stínu"_cz},
      {"select_paper", "Barva papíru vybrané položky"_cz},
      {"select_ink", "Barva inkoustu vybrané položky"_cz},
      {"border_paper", "Barva papíru okraje"_cz},
      {"border_ink", "Barva inkoustu okraje"_cz},
  };
  for (const auto& [word, caption] : colorCaptions) EXPECT_EQ(colors.HintOf(word), caption) << word;
  EXPECT_TRUE(colors.Of("ink") & qk_vinst::rfDefined);
  EXPECT_FALSE(colors.Of("paper") & qk_vinst::rfDefined);

  qk::DWORD itemPart = 0;
  for (const vi_basic_test::TRule& r : main.Rules)
    if (r.Token == qk_desc::stBlock && r.Text == "item") itemPart = r.Part;
  vi_basic_test::CRuleRecorder item;
  m->DescribeProperties(itemPart, &item);
  EXPECT_EQ(item.HintOf("output"), "Výstup z přístroje"_cz);
  EXPECT_EQ(item.HintOf("text"), "Řádek textu"_cz);
  EXPECT_EQ(item.HintOf("selected"), "Vybraná položka"_cz);

  vi_basic_test::CSignatureRecorder methods;
  m->DescribeProcedures(qk_vinst::dpMethods, &methods);
  const std::vector<std::pair<std::string, std::string>> signatures = {
      {"SetIndex#C", "ItemIndex"},         {"DeselectAll#", ""},           {"DisableMenuItem#C", "ItemIndex"},
      {"EnableMenuItem#C", "ItemIndex"},   {"SetSelIndex#C", "ItemIndex"}, {"GetSelIndex##C", ""},
      {"SetItemText#Cs", "ItemIndex Text"}};
  for (const auto& sig : signatures)
    EXPECT_NE(std::find(methods.Captions.begin(), methods.Captions.end(), sig), methods.Captions.end()) << sig.first;
  vi_basic_test::CSignatureRecorder events;
  m->DescribeProcedures(qk_vinst::dpEvents | qk_vinst::dpUnimplementedEvents, &events);
  for (const auto& sig : std::vector<std::pair<std::string, std::string>>{{"OnIndex#I", "Index"},
                                                                           {"OnIndexOutput#Il", "Index Output"}})
    EXPECT_NE(std::find(events.Captions.begin(), events.Captions.end(), sig), events.Captions.end()) << sig.first;
  host.Stop();
}

TEST(MultiSwitch, SectionFaultsAreReportedAndTheFacesTakeTheirSizes) {
  CTestHost host;
  ASSERT_TRUE(host.Start()) << host.Error;
  struct TCase {
    const char* Body;
    const char* Message;
  } cases[] = {
      {"mode = slide;", "Neznámé klíčové slovo"_cz},
      {"colors; paper = red; shade = blue; end_colors;", "Neznámé klíčové slovo"_cz},
      {"item; text = 'a'; colour = red; end_item;", "Neznámé klíčové slovo"_cz},
      {"item; 5; end_item;", "Očekáván identifikátor"_cz},
      {"blink = true; blink = false;", "Výraz redefinován"_cz},
      {"wobble = 1;", "Neznámý identifikátor"_cz},
      {"12;", "Očekáván identifikátor"_cz},
  };
  for (const TCase& c : cases) {
    CSectionCompiler compiler;
    EXPECT_FALSE(compiler.Compile(std::string("instrument multi_switch s; ") + c.Body +
                                  " end_multi_switch; end_instrument;"))
        << c.Body;
    EXPECT_EQ(compiler.FirstMessage(), w32::Cp1250ToUtf8(c.Message)) << c.Body;
  }

  CSectionCompiler c;
  ASSERT_TRUE(c.Compile("instrument\n"
                        "  multi_switch checks; position = 0, 0, 100, 0; mode = check_box;\n"
                        "    item; text = 'a'; end_item; item; text = 'b'; selected; end_item;"
                        " item; text = 'c'; end_item;\n"
                        "  end_multi_switch;\n"
                        "  multi_switch narrow; position = 0, 0, 20, 18; mode = combo_box;\n"
                        "    item; text = 'a very wide item'; end_item; item; text = 'b'; end_item;\n"
                        "  end_multi_switch;\n"
                        "  multi_switch bar; mode = menu_bar; item; text = 'a'; end_item; item; text = 'bb'; end_item;\n"
                        "  end_multi_switch;\n"
                        "  multi_switch empty; colors; select = lred; end_colors; end_multi_switch;\n"
                        "end_instrument;\n"))
      << c.FirstMessage();
  auto* checks = dynamic_cast<CMultiSwitch*>(c.Instrument("checks"));
  auto* narrow = dynamic_cast<CMultiSwitch*>(c.Instrument("narrow"));
  auto* bar = dynamic_cast<CMultiSwitch*>(c.Instrument("bar"));
  auto* empty = dynamic_cast<CMultiSwitch*>(c.Instrument("empty"));
  ASSERT_TRUE(checks && narrow && bar && empty);
  // Three boxes stacked at the item height, W - 2 wide; the height follows the items.
  EXPECT_EQ(checks->ItemCount, 3u);
  EXPECT_EQ(checks->Rect.h, 3 * checks->ItemHeight + 2);
  for (int k = 0; k < 3; ++k) {
    const view::TRect r = Item(checks, k + 1)->Check->Rect;
    EXPECT_EQ(r.x, 1);
    EXPECT_EQ(r.y, k * checks->ItemHeight + 1);
    EXPECT_EQ(r.w, checks->Rect.w - 2);
    EXPECT_EQ(r.h, checks->ItemHeight);
  }
  qk_vinst::TPoint lo, hi;
  ASSERT_TRUE(checks->GetMinMaxSize(lo, hi));
  EXPECT_EQ(lo.y, hi.y) << "its height cannot be changed";
  // A widening keeps every box W - 2 wide.
  checks->NewRect(view::TRect{checks->Rect.x, checks->Rect.y, 140, checks->Rect.h});
  EXPECT_EQ(Item(checks, 3)->Check->Rect.w, 138);
  // The combo box is widened to its widest item.
  EXPECT_EQ(narrow->Rect.w, narrow->WidestItem);
  EXPECT_GT(narrow->Rect.w, 20);
  ASSERT_NE(narrow->List, nullptr);
  EXPECT_EQ(narrow->List->Count(), 2);
  // The menu bar's items lie one after the other; its width is theirs + 4.
  EXPECT_EQ(Item(bar, 1)->X, 0);
  EXPECT_EQ(Item(bar, 2)->X, Item(bar, 1)->Width);
  EXPECT_EQ(bar->Rect.w, Item(bar, 2)->X + Item(bar, 2)->Width + 4);
  // A text longer than an item holds is cut to 255 characters.
  {
    CSectionCompiler longer;
    ASSERT_TRUE(longer.Compile("instrument multi_switch m; mode = menu; item; text = '" + std::string(300, 'x') +
                               "'; end_item; end_multi_switch; end_instrument;"))
        << longer.FirstMessage();
    auto* m = dynamic_cast<CMultiSwitch*>(longer.Instrument("m"));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(std::strlen(Item(m, 1)->Text), 255u);
  }
  // No items: the placeholder's size; `select` is the selected items' ink.
  EXPECT_EQ(empty->Rect.w, vi_msw::PlaceholderSize().x);
  EXPECT_EQ(empty->Rect.h, vi_msw::PlaceholderSize().y);
  EXPECT_NE(empty->Colors[vi_msw::ccSelectInk], narrow->Colors[vi_msw::ccSelectInk]);
  EXPECT_EQ(empty->Colors[vi_msw::ccSelectPaper], narrow->Colors[vi_msw::ccSelectPaper]);
  EXPECT_EQ(empty->InstrumentGetColor(3, "ink", true), empty->Colors[vi_msw::ccPaper]) << "blink paper and ink exchanged";
  EXPECT_EQ(empty->InstrumentGetColor(4, "shade", false), 0xFFFFFFFFu);
}

TEST(MultiSwitchHost, TheSevenFacesPaintTheirGoldensPlainBlinkingAndDisabled) {
  CTestHost host;
  ASSERT_TRUE(host.Start()) << host.Error;
  ASSERT_TRUE(host.Run("multi_switch_faces.qk")) << host.Error;
  qk_vinst::CInstrument* faces = host.TopInstrument("faces");
  ASSERT_NE(faces, nullptr);
  std::vector<CMultiSwitch*> switches;
  for (const char* name : {"slider", "combo", "select", "check", "radio", "menu", "bar"}) {
    auto* s = dynamic_cast<CMultiSwitch*>(FindInstrument(faces, name));
    ASSERT_NE(s, nullptr) << name;
    EXPECT_EQ(s->GetSelIndex(), 2u) << name;
    switches.push_back(s);
  }
  ExpectGolden("multi_switch_faces", vtest::WindowImage(faces), kTextChannelDiff, kTextShare);
  for (CMultiSwitch* s : switches) s->Blink(true);
  ExpectGolden("multi_switch_faces_blink", vtest::WindowImage(faces), kTextChannelDiff, kTextShare);
  for (CMultiSwitch* s : switches) {
    s->Blink(false);
    s->InstrumentDisable();
    EXPECT_FALSE(s->InstrumentIsEnabled());
  }
  ExpectGolden("multi_switch_faces_disabled", vtest::WindowImage(faces), kTextChannelDiff, kTextShare);
  for (CMultiSwitch* s : switches) s->InstrumentEnable();
  ExpectGolden("multi_switch_faces", vtest::WindowImage(faces), kTextChannelDiff, kTextShare);
  host.Stop();
  EXPECT_FALSE(host.StoppedAfterError());
}

TEST(MultiSwitchHost, ProceduresAndEventsSelectAndOutputAsTheModeSays) {
  CTestHost host;
  ASSERT_TRUE(host.Start()) << host.Error;
  ASSERT_TRUE(host.Run("multi_switch_procedures.qk")) << host.Error;
  ASSERT_TRUE(vi_basic_test::PumpUntil([&] { return HasLine(host, "end"); }));
  for (const char* line : {"radio starts with item 1", "plain starts with none", "none gives 1", "check adds",
                           "radio replaces", "radio index 3", "sel index quiet", "events", "disabled quiet",
                           "enabled again", "another chosen"})
    EXPECT_TRUE(HasLine(host, line)) << line << ::testing::PrintToString(host.DebugLines);
  // The watcher sees what the menu wrote: OnIndexOutput set item 4's
  // output as well, whatever its selection.
  const std::vector<std::string> watched = Lines(host, "watcher");
  EXPECT_NE(std::find(watched.begin(), watched.end(), "watcher  101"), watched.end());
  EXPECT_NE(std::find(watched.begin(), watched.end(), "watcher  1001"), watched.end());
  host.Stop();
  EXPECT_FALSE(host.StoppedAfterError());
}

// A wave player that keeps what it was asked to play.
class CRecordingPlayer : public qk_serv::CDWWavePlayer {
 public:
  std::vector<std::string> Played;
  bool PlayWaveFile(qk::DWORD nameHigh, const char* name, qk_comp::CQKRed*) override {
    Played.emplace_back(name, rtbase::StrLength(nameHigh, name));
    return true;
  }
};

TEST(MultiSwitchHost, WithAutoUpdateTheSoundIsAskedForOnEveryActivation) {
  CTestHost host;
  ASSERT_TRUE(host.Start()) << host.Error;
  CRecordingPlayer player;
  qk_serv::CDWWavePlayer* previous = qk_main::WavePlayer;
  qk_main::WavePlayer = &player;
  ASSERT_TRUE(vi_basic_test::RunText(host, "sounds",
                                     "var s1 : boolean {init_value = false}; end_var;\n"
                                     "instrument\n"
                                     "  panel main; owner = background; position = 0, 0, 100, 60; end_panel;\n"
                                     "  multi_switch sounder; owner = main; timer = 0.05; auto_update;"
                                     " sound = 'klik.wav';\n"
                                     "    item; text = 'a'; output = s1; end_item; item; text = 'b'; end_item;\n"
                                     "  end_multi_switch;\n"
                                     "end_instrument;\n"))
      << host.Error;
  // Initialize plays it once; every activation once more.
  EXPECT_TRUE(vi_basic_test::PumpUntil([&] { return player.Played.size() >= 4; }));
  ASSERT_FALSE(player.Played.empty());
  EXPECT_EQ(player.Played[0], "klik.wav");
  host.Stop();
  qk_main::WavePlayer = previous;
}

TEST(MultiSwitchHost, TheSliderSteps_DragsAndTakesTheTextAreaThroughRealInput) {
  CTestHost host;
  ASSERT_TRUE(host.Start()) << host.Error;
  ASSERT_TRUE(host.Run("multi_switch_input.qk")) << host.Error;
  ASSERT_TRUE(vi_basic_test::PumpUntil([&] { return HasLine(host, "ready"); }));
  qk_vinst::CInstrument* main = host.TopInstrument("main");
  auto* slider = dynamic_cast<CMultiSwitch*>(FindInstrument(main, "slider"));
  ASSERT_NE(slider, nullptr);
  ASSERT_EQ(slider->CurrentIndex, 1u);
  const view::TRect track = slider->TrackRect;
  const qk::INT tx = track.x + track.w / 2;
  // Above the thumb at item 1: item 1 stays and nothing is written.
  Click(slider, tx, slider->ThumbRect.y - 1);
  vtest::PumpOnce();
  EXPECT_EQ(slider->CurrentIndex, 1u);
  EXPECT_TRUE(Lines(host, "slider").empty());
  // Held below the thumb: one item per repeat, up to the last.
  const TAt below = At(slider, tx, track.y + track.h - 2);
  vtest::MousePress(below.Top, below.X, below.Y);
  EXPECT_EQ(slider->CurrentIndex, 2u) << "the press steps once";
  EXPECT_TRUE(vi_basic_test::PumpUntil([&] { return slider->CurrentIndex == 4; }, 5000));
  vtest::MouseRelease(below.Top, below.X, below.Y);
  EXPECT_EQ(Lines(host, "slider"), (std::vector<std::string>{Logged("slider", 2), Logged("slider", 3),
                                                             Logged("slider", 4)}));
  EXPECT_EQ(slider->GetSelIndex(), 4u);
  // A drag of the thumb up to the top, pixel by pixel: one output each time
  // the index it points at changes.
  host.DebugLines.clear();
  const qk::INT ty = slider->ThumbRect.y + slider->ThumbRect.h / 2;
  const TAt grip = At(slider, slider->ThumbRect.x + 4, ty);
  vtest::MousePress(grip.Top, grip.X, grip.Y);
  for (qk::INT dy = 1; dy <= 3 * slider->ItemHeight + 4; ++dy)
    vtest::MouseMove(grip.Top, grip.X, grip.Y - dy, vcore::mbLeft);
  vtest::MouseRelease(grip.Top, grip.X, grip.Y - 3 * slider->ItemHeight - 4);
  EXPECT_EQ(Lines(host, "slider"), (std::vector<std::string>{Logged("slider", 3), Logged("slider", 2),
                                                             Logged("slider", 1)}));
  EXPECT_EQ(slider->CurrentIndex, 1u);
  EXPECT_EQ(slider->ThumbRect.y, track.y) << "the thumb stays inside the track";
  // The text area chooses the item under the press; Up on the first wraps.
  host.DebugLines.clear();
  Click(slider, 10, 4 + 2 * slider->ItemHeight + 2);
  EXPECT_EQ(slider->CurrentIndex, 3u);
  Click(slider, 10, 4 + 2);
  Key(slider, vcore::VK_UP);
  EXPECT_EQ(slider->CurrentIndex, 4u);
  EXPECT_EQ(Lines(host, "slider"),
            (std::vector<std::string>{Logged("slider", 3), Logged("slider", 1), Logged("slider", 4)}));
  host.Stop();
  EXPECT_FALSE(host.StoppedAfterError());
}

TEST(MultiSwitchHost, TheMenuMovesItsHighlightByKeysAndOutputsOnEnterAndClicks) {
  CTestHost host;
  ASSERT_TRUE(host.Start()) << host.Error;
  ASSERT_TRUE(host.Run("multi_switch_input.qk")) << host.Error;
  ASSERT_TRUE(vi_basic_test::PumpUntil([&] { return HasLine(host, "ready"); }));
  qk_vinst::CInstrument* main = host.TopInstrument("main");
  auto* menu = dynamic_cast<CMultiSwitch*>(FindInstrument(main, "menu"));
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(Item(menu, 3)->Disabled);
  const qk::INT h = menu->ItemHeight;
  auto row = [&](int n) { return 4 + (n - 1) * h + h / 2; };
  // A click outputs at once (and gives the focus).
  Click(menu, 10, row(1));
  EXPECT_EQ(Lines(host, "menu"), (std::vector<std::string>{Logged("menu", 1)}));
  EXPECT_TRUE(menu->IsSelected());
  // Down moves the raised highlight and writes nothing.
  Key(menu, vcore::VK_DOWN);
  EXPECT_EQ(menu->GetSelIndex(), 2u);
  EXPECT_FALSE(menu->MouseLook);
  EXPECT_EQ(Lines(host, "menu").size(), 1u);
  ExpectGolden("multi_switch_menu_raised", vtest::WindowImage(main), kTextChannelDiff, kTextShare);
  // Enter outputs and draws the entry pressed.
  Key(menu, vcore::VK_RETURN, '\r');
  EXPECT_TRUE(menu->MouseLook);
  EXPECT_EQ(Lines(host, "menu").back(), Logged("menu", 2));
  ExpectGolden("multi_switch_menu_pressed", vtest::WindowImage(main), kTextChannelDiff, kTextShare);
  // Up on the first item wraps to the last, down on the last to the first.
  Click(menu, 10, row(1));
  Key(menu, vcore::VK_UP);
  EXPECT_EQ(menu->CurrentIndex, 4u);
  Key(menu, vcore::VK_DOWN);
  EXPECT_EQ(menu->CurrentIndex, 1u);
  // The disabled item cannot be chosen: the highlight stays on item 1.
  host.DebugLines.clear();
  Click(menu, 10, row(3));
  EXPECT_EQ(menu->GetSelIndex(), 1u);
  EXPECT_TRUE(Lines(host, "menu 3").empty());
  // Below the last item (the bottom margin) nothing changes or is written.
  host.DebugLines.clear();
  Click(menu, 10, menu->Rect.h - 2);
  EXPECT_EQ(menu->GetSelIndex(), 1u);
  EXPECT_TRUE(Lines(host, "menu").empty());
  host.Stop();
  EXPECT_FALSE(host.StoppedAfterError());
}

TEST(MultiSwitchHost, TheControlsOfTheOtherFacesOutputWhatIsChosen) {
  CTestHost host;
  ASSERT_TRUE(host.Start()) << host.Error;
  ASSERT_TRUE(host.Run("multi_switch_input.qk")) << host.Error;
  ASSERT_TRUE(vi_basic_test::PumpUntil([&] { return HasLine(host, "ready"); }));
  qk_vinst::CInstrument* main = host.TopInstrument("main");
  auto* checks = dynamic_cast<CMultiSwitch*>(FindInstrument(main, "checks"));
  auto* radio = dynamic_cast<CMultiSwitch*>(FindInstrument(main, "radio"));
  auto* combo = dynamic_cast<CMultiSwitch*>(FindInstrument(main, "combo"));
  auto* choice = dynamic_cast<CMultiSwitch*>(FindInstrument(main, "choice"));
  ASSERT_TRUE(checks && radio && combo && choice);
  host.DebugLines.clear();
  // A check box adds its item; the others stay.
  const view::TRect third = Item(checks, 3)->Check->Rect;
  Click(checks, third.x + 5, third.y + third.h / 2);
  EXPECT_EQ(Lines(host, "checks"), (std::vector<std::string>{Logged("checks", 1), Logged("checks", 3)}));
  // A radio button replaces the selection.
  const view::TRect second = Item(radio, 2)->Radio->Rect;
  Click(radio, second.x + 5, second.y + second.h / 2);
  EXPECT_EQ(Lines(host, "radio"), (std::vector<std::string>{Logged("radio", 2)}));
  EXPECT_EQ(radio->GetSelIndex(), 2u);
  // The combo box drops its list and takes the item clicked in it.
  Click(combo, combo->Rect.w - 4, combo->Rect.h / 2);
  ASSERT_TRUE(combo->List->Dropped());
  vcont::CListBox* list = combo->List->List;
  const qk::INT itemHeight = list->Pane->ItemHeight();
  Click(list->Pane, 5, 2 * itemHeight + itemHeight / 2);
  EXPECT_FALSE(combo->List->Dropped());
  EXPECT_EQ(Lines(host, "combo"), (std::vector<std::string>{Logged("combo", 3)}));
  // The select box has no button: a press anywhere drops it.
  EXPECT_EQ(choice->List->ButtonWidth(), 0);
  Click(choice, 5, choice->Rect.h / 2);
  ASSERT_TRUE(choice->List->Dropped());
  list = choice->List->List;
  Click(list->Pane, 5, 3 * itemHeight + itemHeight / 2);
  EXPECT_EQ(Lines(host, "choice"), (std::vector<std::string>{Logged("choice", 4)}));
  EXPECT_EQ(choice->GetSelIndex(), 4u);
  // Without access a press is refused with the refusing pointer; a user of
  // the levels allowed operates the switch.
  auto* locked = dynamic_cast<CMultiSwitch*>(FindInstrument(main, "locked"));
  ASSERT_NE(locked, nullptr);
  const qk::DWORD level = qk_main::LoginLevel;
  qk_main::LoginLevel = 0xFFFFFFFF;
  Click(locked, 10, 4 + locked->ItemHeight + locked->ItemHeight / 2);
  EXPECT_EQ(vgr::GetStockMouse(), vgr::smRefused);
  EXPECT_TRUE(Lines(host, "locked").empty());
  qk_main::LoginLevel = 2;
  Click(locked, 10, 4 + locked->ItemHeight + locked->ItemHeight / 2);
  EXPECT_EQ(Lines(host, "locked"), (std::vector<std::string>{Logged("locked", 2)}));
  qk_main::LoginLevel = level;
  host.Stop();
  EXPECT_FALSE(host.StoppedAfterError());
}

// The faces that take the mouse themselves hand presses and releases on to
// the instrument base: the application's OnMouseDown and OnMouseUp run
// after the face has done its part. The buttons of the check box and
// radio faces carry the fill-the-background view option.
TEST(MultiSwitchHost, PressesInTheSliderMenuAndMenuBarReachTheApplicationsProcedures) {
  CTestHost host;
  ASSERT_TRUE(host.Start()) << host.Error;
  ASSERT_TRUE(host.Run("multi_switch_press.qk")) << host.Error;
  ASSERT_TRUE(vi_basic_test::PumpUntil([&] { return HasLine(host, "ready"); }));
  qk_vinst::CInstrument* main = host.TopInstrument("main");
  auto* slider = dynamic_cast<CMultiSwitch*>(FindInstrument(main, "slider"));
  auto* menu = dynamic_cast<CMultiSwitch*>(FindInstrument(main, "menu"));
  auto* bar = dynamic_cast<CMultiSwitch*>(FindInstrument(main, "bar"));
  auto* checks = dynamic_cast<CMultiSwitch*>(FindInstrument(main, "checks"));
  auto* radio = dynamic_cast<CMultiSwitch*>(FindInstrument(main, "radio"));
  ASSERT_TRUE(slider && menu && bar && checks && radio);
  using TLog = std::vector<std::string>;
  const auto log = [&](const char* name) {
    TLog out;
    for (const std::string& l : host.DebugLines)
      if (l.find(name) != std::string::npos) out.push_back(l);
    return out;
  };
  const auto press = [&](view::CView* v, qk::INT x, qk::INT y) {
    const TAt a = At(v, x, y);
    vtest::MousePress(a.Top, a.X, a.Y);
    return a;
  };
  const auto release = [&](const TAt& a) { vtest::MouseRelease(a.Top, a.X, a.Y); };
  host.DebugLines.clear();
  // The slider: the text area, the thumb held and let go, the track below
  // the thumb held and let go.
  const qk::INT h = slider->ItemHeight;
  release(press(slider, 10, 4 + h + h / 2));
  release(press(slider, slider->ThumbRect.x + 4, slider->ThumbRect.y + slider->ThumbRect.h / 2));
  const view::TRect track = slider->TrackRect;
  release(press(slider, track.x + track.w / 2, track.y + track.h - 2));
  EXPECT_EQ(log("slider"), (TLog{"slider  2", "press slider", "release slider", "press slider", "release slider",
                                 "slider  3", "press slider", "release slider"}));
  // The menu and the menu bar: the item is output, then the press runs.
  release(press(menu, 10, 4 + menu->ItemHeight + menu->ItemHeight / 2));
  EXPECT_EQ(log("menu"), (TLog{"menu  2", "press menu", "release menu"}));
  CMultiSwitchItem* two = Item(bar, 2);
  release(press(bar, two->X + two->Width / 2, bar->Rect.h / 2));
  EXPECT_EQ(log("bar"), (TLog{"bar  2", "press bar", "release bar"}));
  for (CMultiSwitch* m : {checks, radio})
    for (int n = 1; n <= 2; ++n) {
      CMultiSwitchItem* item = Item(m, n);
      view::CView* control = item->Check != nullptr ? static_cast<view::CView*>(item->Check) : item->Radio;
      ASSERT_NE(control, nullptr);
      EXPECT_TRUE(control->Options & vi_msw::kButtonViewOption) << n;
    }
  host.Stop();
  EXPECT_FALSE(host.StoppedAfterError());
}

}  // namespace
}  // namespace multi_switch_tests
