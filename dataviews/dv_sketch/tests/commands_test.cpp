// The drawing's commands in a data window: arranging (order, groups, the
// text alignment groups, select next), the point menu, zoom, units and the
// coordinate dialog, colours, the band's picks and the page setup, with
// the dialogs answered by a runner of the test.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "dv_sketch/draw_db.h"
#include "editor_fixture.h"
#include "views/vcont.h"
#include "views/vmenu.h"
#include "views/vscreen.h"
#include "views/vtool.h"

namespace sketch_test {
namespace {

using draw_obj::CDrawingObject;
using draw_obj::CGroupObject;

// The dialogs' answers: a function of the test edits the request's values
// and says OK, or the dialog answers Cancel.
std::function<bool(draw_db::TDialogRequest&)>& DialogAnswer() {
  static std::function<bool(draw_db::TDialogRequest&)> answer;
  return answer;
}
std::uint32_t AnswerByTest(draw_db::TDialogRequest& r) {
  return DialogAnswer() && DialogAnswer()(r) ? vcore::cmOK : vcore::cmCancel;
}

class Commands : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    old_ = draw_db::SetDialogRunner(AnswerByTest);
  }
  void TearDown() override {
    draw_db::SetDialogRunner(old_);
    DialogAnswer() = nullptr;
    EditorTest::TearDown();
  }
  CGroupObject* TemporaryGroup() { return static_cast<CGroupObject*>(pic_->TemporaryGroup()); }
  // Shift-clicks the objects at the points into a selection group.
  void SelectGroup(std::vector<TPoint> points) {
    Click(points[0]);
    for (std::size_t i = 1; i < points.size(); ++i) Click(points[i], vcore::kcShift);
  }
  draw_db::TDialogRunner old_ = nullptr;
};

TEST_F(Commands, StackingOrderMovesTheSelectionAndMarksTheDrawing) {
  CDrawingObject* a = AddBox(20, 20, 40, 40);
  CDrawingObject* b = AddBox(80, 20, 40, 40);
  CDrawingObject* c = AddBox(140, 20, 40, 40);
  CDrawingObject* d = AddBox(200, 20, 40, 40);
  // The topmost brought to front: the same order, and modified all the same.
  Click({201, 30});
  pic_->SetSaved(true);
  Command(dv_sketch::cmToFront);
  EXPECT_EQ(Objects(), (std::vector<CDrawingObject*>{a, b, c, d}));
  EXPECT_FALSE(pic_->Saved);
  Command(dv_sketch::cmToBack);
  EXPECT_EQ(Objects(), (std::vector<CDrawingObject*>{d, a, b, c}));
  Command(dv_sketch::cmOneUp);
  EXPECT_EQ(Objects(), (std::vector<CDrawingObject*>{a, d, b, c}));
  Command(dv_sketch::cmOneDown);
  Command(dv_sketch::cmOneDown);  // already at the bottom
  EXPECT_EQ(Objects(), (std::vector<CDrawingObject*>{d, a, b, c}));
  // Two adjacent members one up: both above their upper neighbour, in order.
  SelectGroup({{21, 30}, {81, 30}});
  ASSERT_NE(TemporaryGroup(), nullptr);
  Command(dv_sketch::cmOneUp);
  EXPECT_EQ(Objects(), (std::vector<CDrawingObject*>{d, c, a, b}));
  Command(dv_sketch::cmToBack);
  EXPECT_EQ(Objects(), (std::vector<CDrawingObject*>{a, b, d, c}));
  Command(dv_sketch::cmToFront);
  EXPECT_EQ(Objects(), (std::vector<CDrawingObject*>{d, c, a, b}));
  // PgUp and PgDn do the same from the keyboard.
  Click({201, 30});
  ASSERT_EQ(pic_->Selected, d);
  Script(Key(vcore::VK_PRIOR, 0), {});
  EXPECT_EQ(Objects(), (std::vector<CDrawingObject*>{c, d, a, b}));
}

TEST_F(Commands, GroupingSplittingAndGroupingAll) {
  // Everything of an empty drawing: one empty group.
  Command(dv_sketch::cmGroupAll);
  ASSERT_EQ(Objects().size(), 1u);
  EXPECT_EQ(Objects()[0]->Kind, draw_obj::kGroup);
  EXPECT_EQ(static_cast<CGroupObject*>(Objects()[0])->MemberCount(), 0u);
  EXPECT_EQ(pic_->Selected, Objects()[0]);
  Command(dv_sketch::cmEditDelete);
  ASSERT_TRUE(Objects().empty());
  // One object: a group of one.
  CDrawingObject* a = AddBox(20, 20, 40, 40);
  Command(dv_sketch::cmGroupAll);
  ASSERT_EQ(Objects().size(), 1u);
  auto* all = static_cast<CGroupObject*>(Objects()[0]);
  EXPECT_EQ(all->MemberCount(), 1u);
  EXPECT_EQ(all->FirstMember(), a);
  Command(dv_sketch::cmSplitGroup);
  EXPECT_EQ(Objects(), (std::vector<CDrawingObject*>{a}));
  EXPECT_EQ(a->X, B(20));
  EXPECT_EQ(pic_->Selected, nullptr);
  // A selection group made a stored group, then split: its members come
  // back on top, where they were.
  CDrawingObject* b = AddBox(80, 20, 40, 40);
  CDrawingObject* c = AddBox(140, 60, 40, 40);
  SelectGroup({{21, 30}, {141, 70}});
  Command(dv_sketch::cmGroup);
  ASSERT_EQ(Objects().size(), 2u);
  EXPECT_EQ(Objects()[0], b);
  auto* g = static_cast<CGroupObject*>(Objects()[1]);
  EXPECT_EQ(g->Stored, 1);
  EXPECT_EQ(pic_->Selected, g);
  EXPECT_EQ(g->X, B(20));
  EXPECT_EQ(g->Y, B(20));
  EXPECT_EQ(g->Width, 160u);
  pic_->SetSaved(true);
  Command(dv_sketch::cmSplitGroup);
  EXPECT_EQ(Objects(), (std::vector<CDrawingObject*>{b, a, c}));
  EXPECT_EQ(a->X, B(20));
  EXPECT_EQ(c->X, B(140));
  EXPECT_EQ(c->Y, B(60));
  EXPECT_FALSE(pic_->Saved);
  // A selection group is no stored group: splitting it does nothing.
  SelectGroup({{21, 30}, {81, 30}});
  Command(dv_sketch::cmSplitGroup);
  EXPECT_EQ(Objects(), (std::vector<CDrawingObject*>{b, a, c}));
}

TEST_F(Commands, TheAlignmentGroupsAreIndependentAndGoToTheSelection) {
  view::CMenuBar* menu = pic_->FriendMenuBar;
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->IsChecked(dv_sketch::cmAlignLeft));
  EXPECT_TRUE(menu->IsChecked(dv_sketch::cmAlignTop));
  CDrawingObject* box = AddBox(20, 20, 40, 40);
  Click({21, 30});
  pic_->Attributes.TextAlign = vgr::tjLeft | vgr::tjTop;
  Command(dv_sketch::cmAlignRight);
  EXPECT_EQ(pic_->Attributes.TextAlign, vgr::tjRight | vgr::tjTop);
  EXPECT_FALSE(menu->IsChecked(dv_sketch::cmAlignLeft));
  EXPECT_TRUE(menu->IsChecked(dv_sketch::cmAlignRight));
  EXPECT_TRUE(menu->IsChecked(dv_sketch::cmAlignTop));
  // The rectangle keeps the bits, though only texts use them.
  EXPECT_EQ(box->Attributes.TextAlign, vgr::tjRight | vgr::tjTop);
  Command(dv_sketch::cmAlignCentreV);
  EXPECT_EQ(pic_->Attributes.TextAlign, vgr::tjRight | vgr::tjBaseline);
  EXPECT_TRUE(menu->IsChecked(dv_sketch::cmAlignRight));
  EXPECT_FALSE(menu->IsChecked(dv_sketch::cmAlignTop));
  EXPECT_EQ(box->Attributes.TextAlign, vgr::tjRight | vgr::tjBaseline);
}

TEST_F(Commands, SelectNextWrapsAndLeavesASelectionGroup) {
  CDrawingObject* a = AddBox(20, 20, 40, 40);
  CDrawingObject* b = AddBox(80, 20, 40, 40);
  CDrawingObject* c = AddBox(140, 20, 40, 40);
  Command(dv_sketch::cmSelectNext);
  EXPECT_EQ(pic_->Selected, a);
  Command(dv_sketch::cmSelectNext);
  EXPECT_EQ(pic_->Selected, b);
  Click({141, 30});
  Command(dv_sketch::cmSelectNext);
  EXPECT_EQ(pic_->Selected, a);  // from the topmost to the bottom
  // From a selection group: the object after its topmost member, the
  // members let go.
  SelectGroup({{21, 30}, {81, 30}});
  Command(dv_sketch::cmSelectNext);
  EXPECT_EQ(pic_->Selected, c);
  for (CDrawingObject* o : Objects()) EXPECT_EQ(o->State & draw_obj::stGroupMember, 0);
  EXPECT_EQ(Objects(), (std::vector<CDrawingObject*>{a, b, c}));
}

TEST_F(Commands, ColoursGoToNewObjectsAndEveryMemberOfAGroup) {
  CDrawingObject* a = AddBox(20, 20, 40, 40);
  CDrawingObject* b = AddBox(80, 20, 40, 40);
  DialogAnswer() = [](draw_db::TDialogRequest& r) {
    EXPECT_EQ(r.Which, draw_db::TDialog::Colours);
    r.Attributes->InkColor = 0x0000FF;
    r.Attributes->LineWidth = 5;
    return true;
  };
  // Nothing selected: only the attributes of new objects.
  pic_->SetSaved(true);
  Command(dv_sketch::cmColours);
  EXPECT_EQ(pic_->Attributes.InkColor, 0x0000FFu);
  EXPECT_EQ(a->Attributes.InkColor, 0u);
  EXPECT_TRUE(pic_->Saved);
  ASSERT_NE(pic_->ColourBand, nullptr);
  EXPECT_EQ(pic_->ColourBand->InkColour, 0x0000FFu);
  // A stored group: every member, not the group's own record.
  SelectGroup({{21, 30}, {81, 30}});
  Command(dv_sketch::cmGroup);
  auto* g = static_cast<CGroupObject*>(pic_->Selected);
  const vgr::TColor groupInk = g->Attributes.InkColor;
  DialogAnswer() = [](draw_db::TDialogRequest& r) {
    r.Attributes->InkColor = 0x00FF00;
    return true;
  };
  Command(dv_sketch::cmColours);
  EXPECT_EQ(a->Attributes.InkColor, 0x00FF00u);
  EXPECT_EQ(b->Attributes.InkColor, 0x00FF00u);
  EXPECT_EQ(a->Attributes.LineWidth, 5u);
  EXPECT_EQ(g->Attributes.InkColor, groupInk);
  EXPECT_FALSE(pic_->Saved);
  // Cancel changes nothing.
  DialogAnswer() = nullptr;
  Command(dv_sketch::cmColours);
  EXPECT_EQ(pic_->Attributes.InkColor, 0x00FF00u);
}

TEST_F(Commands, TheBandPicksTheInkOrTheFillOfTheSelection) {
  CDrawingObject* box = AddBox(20, 20, 40, 40);
  box->Attributes.LineWidth = 3;
  Click({21, 30});
  draw_fv::CColorBand* band = pic_->ColourBand;
  ASSERT_NE(band, nullptr);
  ASSERT_TRUE(band->IsVisible());
  const auto pressBand = [this, band](std::int32_t x, std::uint8_t button) {
    std::int32_t ax = x, ay = 10;
    band->ConvertToAbs(ax, ay);
    const TPoint w{ax - win_->Rect.x, ay - win_->Rect.y};
    Script([&] { vtest::MousePress(win_, w.x, w.y, button); }, {[&] { vtest::MouseRelease(win_, w.x, w.y, button); }});
  };
  const sk_cnst::TPaletteEntry entry3 = pic_->Palette[3];
  const vgr::TColor paperBefore = box->Attributes.PaperColor;
  pressBand(draw_fv::kFirstSwatchX + 3 * draw_fv::kSwatchW + 5, vcore::mbLeft);
  EXPECT_EQ(pic_->Attributes.InkColor, entry3.Color);
  EXPECT_EQ(box->Attributes.InkColor, entry3.Color);
  EXPECT_EQ(box->Attributes.PaperColor, paperBefore);
  EXPECT_EQ(box->Attributes.LineWidth, 3u);
  EXPECT_EQ(band->InkColour, entry3.Color);
  const sk_cnst::TPaletteEntry entry5 = pic_->Palette[5];
  pressBand(draw_fv::kFirstSwatchX + 5 * draw_fv::kSwatchW + 1, vcore::mbRight);
  EXPECT_EQ(box->Attributes.PaperColor, entry5.Color);
  EXPECT_EQ(box->Attributes.PaperMode, entry5.Flag ? vgr::pmSolid : vgr::pmPattern);
  EXPECT_EQ(box->Attributes.InkColor, entry3.Color);
  EXPECT_EQ(box->Attributes.LineWidth, 3u);
  EXPECT_EQ(band->PaperColour, entry5.Color);
}

// The colour dialog's answers (headless: the dialog script, one a line).
void ColourAnswers(const std::string& lines) {
  const std::string path = ::testing::TempDir() + "sketch_colour_answers.txt";
  FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs(lines.c_str(), f);
  std::fclose(f);
  setenv("QK_DIALOG_ANSWERS", path.c_str(), 1);
}

TEST_F(Commands, ADoubleClickOnTheBandEditsTheEntryAndTheEditButtonTheFieldsColour) {
  CDrawingObject* box = AddBox(20, 20, 40, 40);
  Click({21, 30});
  draw_fv::CColorBand* band = pic_->ColourBand;
  ASSERT_NE(band, nullptr);
  std::int32_t ax = draw_fv::kFirstSwatchX + 4 * draw_fv::kSwatchW + 5, ay = 10;
  band->ConvertToAbs(ax, ay);
  const TPoint at{ax - win_->Rect.x, ay - win_->Rect.y};
  const auto doubleClick = [&] {
    Script([&] { vtest::MousePress(win_, at.x, at.y); }, {[&] { vtest::MouseRelease(win_, at.x, at.y); }});
    Script([&] { vtest::DoubleClickPress(win_, at.x, at.y); }, {[&] { vtest::MouseRelease(win_, at.x, at.y); }});
  };
  // A colour taken in the dialog: the entry holds it (its flag kept) and
  // it is the ink of the drawing and of the selection.
  const sk_cnst::TPaletteEntry before = pic_->Palette[4];
  ColourAnswers("#123456\n");
  doubleClick();
  EXPECT_EQ(pic_->Palette[4].Color, vgr::MakeRGB(0x12, 0x34, 0x56));
  EXPECT_EQ(pic_->Palette[4].Flag, before.Flag);
  EXPECT_EQ(box->Attributes.InkColor, vgr::MakeRGB(0x12, 0x34, 0x56));
  EXPECT_EQ(band->InkColour, vgr::MakeRGB(0x12, 0x34, 0x56));
  // Cancelled: the entry stays and is still picked.
  pic_->Palette[4].Color = vgr::MakeRGB(1, 2, 3);
  ColourAnswers("cancel\n");
  doubleClick();
  EXPECT_EQ(pic_->Palette[4].Color, vgr::MakeRGB(1, 2, 3));
  EXPECT_EQ(box->Attributes.InkColor, vgr::MakeRGB(1, 2, 3));
  // A single press opens no dialog: the script's answer is left.
  ColourAnswers("#FFFFFF\n");
  Script([&] { vtest::MousePress(win_, at.x, at.y); }, {[&] { vtest::MouseRelease(win_, at.x, at.y); }});
  EXPECT_EQ(pic_->Palette[4].Color, vgr::MakeRGB(1, 2, 3));

  // "Editace..." in the palette window: the colour under choice edited,
  // then sent; cancelled, the unchanged colour is sent all the same.
  Command(dv_sketch::cmShowPalette);
  draw_fv::CPaletteWindow* palette = pic_->ColourPalette;
  ASSERT_NE(palette, nullptr);
  const auto edit = [&] {
    vcore::TEvent e;
    e.Kind = vcore::evCommand;
    e.Code = palette->EditButton->Command;
    palette->ReceiveEvent(&e);
    EXPECT_EQ(e.Kind, 0u);
  };
  palette->Field->Selected = vgr::MakeRGB(200, 0, 0);
  palette->Field->LeftButton = 1;
  ColourAnswers("#00FF00\n");
  edit();
  EXPECT_EQ(palette->Field->Selected, vgr::MakeRGB(0, 255, 0));
  EXPECT_EQ(box->Attributes.InkColor, vgr::MakeRGB(0, 255, 0));
  box->Attributes.InkColor = 0;
  ColourAnswers("cancel\n");
  edit();
  EXPECT_EQ(palette->Field->Selected, vgr::MakeRGB(0, 255, 0));
  EXPECT_EQ(box->Attributes.InkColor, vgr::MakeRGB(0, 255, 0));
  unsetenv("QK_DIALOG_ANSWERS");
}

// The font command: the font and text colour of new objects, and of the
// selection only when it is a text; the drawing is not marked modified.
TEST_F(Commands, TheFontGoesToNewObjectsAndOnlyToASelectedText) {
  CDrawingObject* box = AddBox(20, 20, 40, 40);
  CDrawingObject* text = AddBox(120, 20, 60, 30, draw_obj::kText);
  const vgr::HFONT boxFont = box->Attributes.Font;
  const vgr::TColor boxText = box->Attributes.TextColor;
  const auto face = [](vgr::HFONT f) {
    vgr::TFontInfoEx info;
    return vgr::GetFontInfoEx(f, info) ? std::string(info.FaceName) : std::string();
  };
  Click({21, 30});
  ASSERT_EQ(pic_->Selected, box);
  pic_->SetSaved(true);
  ColourAnswers("Courier New, 14, bold, #FF0000\n");
  Command(dv_sketch::cmFont);
  EXPECT_EQ(face(pic_->Attributes.Font), "Courier New");
  EXPECT_EQ(pic_->Attributes.TextColor, vgr::MakeRGB(255, 0, 0));
  EXPECT_EQ(box->Attributes.Font, boxFont);
  EXPECT_EQ(box->Attributes.TextColor, boxText);
  EXPECT_TRUE(pic_->Saved);
  Click({121, 30});
  ASSERT_EQ(pic_->Selected, text);
  ColourAnswers("Times New Roman, 12, normal, #0000FF\n");
  Command(dv_sketch::cmFont);
  EXPECT_EQ(face(text->Attributes.Font), "Times New Roman");
  EXPECT_EQ(text->Attributes.TextColor, vgr::MakeRGB(0, 0, 255));
  EXPECT_EQ(pic_->Attributes.TextColor, vgr::MakeRGB(0, 0, 255));
  EXPECT_TRUE(pic_->Saved);
  // Cancelled: nothing changes.
  ColourAnswers("cancel\n");
  Command(dv_sketch::cmFont);
  EXPECT_EQ(face(text->Attributes.Font), "Times New Roman");
  EXPECT_EQ(pic_->Attributes.TextColor, vgr::MakeRGB(0, 0, 255));
  unsetenv("QK_DIALOG_ANSWERS");
}

TEST_F(Commands, TheAboutBoxNamesTheLibrary) {
  ::testing::internal::CaptureStderr();
  Command(dv_sketch::cmAbout);
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("O aplikaci"), std::string::npos) << log;
  EXPECT_NE(log.find("Sketra"), std::string::npos) << log;
}

TEST_F(Commands, PageSetupKeepsEveryObjectInPlace) {
  CDrawingObject* box = AddBox(100, 80, 40, 40);
  // Cancel: nothing changes.
  pic_->SetSaved(true);
  Command(dv_sketch::cmPageSetup);
  EXPECT_TRUE(pic_->Saved);
  // OK with the same paper: the fractions are made anew, modified.
  DialogAnswer() = [](draw_db::TDialogRequest& r) { return r.Which == draw_db::TDialog::PageSetup; };
  Command(dv_sketch::cmPageSetup);
  EXPECT_FALSE(pic_->Saved);
  EXPECT_EQ(box->X, B(100));
  // A wider paper: the box stays where it was.
  DialogAnswer() = [](draw_db::TDialogRequest& r) {
    r.Paper->Width = 1169;
    r.Paper->Height = 826;
    return true;
  };
  Command(dv_sketch::cmPageSetup);
  EXPECT_EQ(pic_->LogDim, (vdata::TLogCoord{1169, 826}));
  EXPECT_EQ(box->X, B(100));
  EXPECT_EQ(box->Y, B(80));
  EXPECT_EQ(box->Width, 40u);
  pic_->NewLogDim(pic_->LogDim);
  EXPECT_EQ(box->X, B(100));
  EXPECT_EQ(box->Width, 40u);
}

// A drawing opened into a view with rulers gives them the file's zoom,
// origin and axis directions.
TEST_F(Commands, AnOpenedDrawingGivesItsRulersItsZoomAndOrigin) {
  ASSERT_NE(pic_->HorizontalRuler, nullptr);
  ASSERT_NE(pic_->VerticalRuler, nullptr);
  AddBox(20, 20, 40, 40);
  pic_->SetScale(pic_->LogPos, 2.0f, 2.0f, false);
  pic_->SetCentre(200, 50, 0, 1);
  vstream::CMemoryStream image;
  ASSERT_TRUE(pic_->SaveDoc(&image));
  pic_->SetScale(pic_->LogPos, 1.0f, 1.0f, false);
  pic_->SetCentre(0, 0, 1, 1);
  for (draw_fv::CRuler* r : {pic_->HorizontalRuler, pic_->VerticalRuler}) {
    r->SetOrigin(0, 1);
    r->SetScale(1.0);
  }
  pic_->Clear();
  image.Seek(0);
  ASSERT_TRUE(pic_->OpenDoc(&image));
  EXPECT_EQ(pic_->ScaleX, 2.0f);
  EXPECT_EQ(pic_->OriginX, 200);
  EXPECT_EQ(pic_->HorizontalRuler->Scale, 2.0);
  EXPECT_EQ(pic_->VerticalRuler->Scale, 2.0);
  EXPECT_EQ(pic_->HorizontalRuler->Origin, pic_->OriginX);
  EXPECT_EQ(pic_->VerticalRuler->Origin, pic_->OriginY);
  EXPECT_EQ(pic_->HorizontalRuler->AxisPositive, 0);
  EXPECT_EQ(pic_->VerticalRuler->AxisPositive, 1);
}

// A new origin, zoom or position set by the document itself (follow-frame,
// printing, a reader) reaches the rulers as a command's does.
TEST_F(Commands, TheRulersFollowEveryNewOriginZoomAndPosition) {
  ASSERT_NE(pic_->HorizontalRuler, nullptr);
  ASSERT_NE(pic_->VerticalRuler, nullptr);
  ASSERT_TRUE(pic_->RulersShown);
  pic_->SetCentre(30, 40, 0, 1);
  EXPECT_EQ(pic_->HorizontalRuler->Origin, 30);
  EXPECT_EQ(pic_->VerticalRuler->Origin, 40);
  EXPECT_EQ(pic_->HorizontalRuler->AxisPositive, 0);
  pic_->SetScale({0, 0}, 2.0f, 2.0f, false);
  EXPECT_EQ(pic_->HorizontalRuler->Scale, 2.0);
  EXPECT_EQ(pic_->HorizontalRuler->Origin, 60);
  EXPECT_EQ(pic_->VerticalRuler->Origin, 80);
  pic_->NewLogPos({25, 35});
  ASSERT_EQ(pic_->LogPos, (vdata::TLogCoord{25, 35}));
  EXPECT_EQ(pic_->HorizontalRuler->Scroll, 25);
  EXPECT_EQ(pic_->VerticalRuler->Scroll, 35);
}

TEST_F(Commands, UnitsKeepTheGridAndTheCoordinateDialogSeesTheOriginUnscaled) {
  pic_->Unit = dv_sketch::unCentimetres;
  pic_->GridStep = 1.0;
  DialogAnswer() = [](draw_db::TDialogRequest& r) {
    *r.Unit = dv_sketch::unInches;
    return true;
  };
  Command(dv_sketch::cmUnitsDialog);
  EXPECT_EQ(pic_->Unit, dv_sketch::unInches);
  EXPECT_NEAR(pic_->GridStep, 0.393701, 1e-9);
  EXPECT_EQ(pic_->HorizontalRuler->Unit, dv_sketch::unInches);
  EXPECT_EQ(pic_->FriendStatusBar->Decimals, 2);
  // The same unit changes nothing.
  Command(dv_sketch::cmUnitsDialog);
  EXPECT_NEAR(pic_->GridStep, 0.393701, 1e-9);

  pic_->SetScale(pic_->LogPos, 2.0f, 0.5f, false);
  pic_->SetCentre(200, 50, 1, 1);
  std::int32_t shownX = 0, shownY = 0;
  DialogAnswer() = [&](draw_db::TDialogRequest& r) {
    EXPECT_EQ(r.Which, draw_db::TDialog::Coordinates);
    shownX = *r.OriginX, shownY = *r.OriginY;
    *r.OriginX = 30;
    *r.YAxisDown = 0;
    return true;
  };
  Command(dv_sketch::cmCoordinates);
  EXPECT_EQ(shownX, 100);
  EXPECT_EQ(shownY, 100);
  EXPECT_EQ(pic_->OriginX, 60);
  EXPECT_EQ(pic_->OriginY, 50);
  EXPECT_EQ(pic_->YAxisDown, 0);
}

TEST_F(Commands, ScaleEntryAndZoomOutSteps) {
  // Cancelled: the scale stays.
  Command(dv_sketch::cmScaleDialog);
  EXPECT_EQ(pic_->ScaleX, 1.0f);
  std::int32_t shown = 0;
  DialogAnswer() = [&](draw_db::TDialogRequest& r) {
    shown = *r.Percent;
    *r.Percent = 250;
    return true;
  };
  Command(dv_sketch::cmScaleDialog);
  EXPECT_EQ(shown, 100);
  EXPECT_FLOAT_EQ(pic_->ScaleX, 2.5f);
  EXPECT_FLOAT_EQ(pic_->ScaleY, 2.5f);
  // Out undoes the entered scale; then, with nothing to undo, down by 0.2;
  // at 0.2 the factor would fall under 0.01 and is refused.
  Command(dv_sketch::cmZoomOut);
  EXPECT_FLOAT_EQ(pic_->ScaleX, 1.0f);
  Command(dv_sketch::cmZoomOut);
  EXPECT_FLOAT_EQ(pic_->ScaleX, 0.8f);
  pic_->SetScale({0, 0}, 0.2f, 0.2f, false);
  pic_->ZoomBackScale = 0.2f;
  Command(dv_sketch::cmZoomOut);
  EXPECT_FLOAT_EQ(pic_->ScaleX, 0.2f);
  // The page fitted into the window.
  const float fit = std::min(pic_->LogSize.x / 826.0f, pic_->LogSize.y / 1169.0f);
  Command(dv_sketch::cmFitPage);
  EXPECT_FLOAT_EQ(pic_->ScaleX, fit);
  EXPECT_EQ(pic_->LogPos, (vdata::TLogCoord{0, 0}));
}

TEST_F(Commands, ZoomInByRectangleAndBackExactly) {
  CDrawingObject* box = AddBox(40, 40, 60, 60);
  Click({41, 50});
  ASSERT_EQ(pic_->Selected, box);
  pic_->GridSnap = 1;
  pic_->GridStep = 25;
  pic_->SetScale({0, 0}, 1.0f, 1.0f, false);
  pic_->NewLogPos({20, 30});
  const vdata::TLogCoord pos0 = pic_->LogPos;
  const vdata::TLogCoord size = pic_->LogSize;
  // Keys and commands before the press are swallowed: Delete leaves the
  // selection where it is.
  Script([this] { Command(dv_sketch::cmZoomIn); },
         {Key(vcore::VK_DELETE, 0), Press({50, 60}), Move({80, 80}), Move({150, 140}), Release({150, 140})});
  EXPECT_EQ(pic_->Selected, box);
  EXPECT_EQ(Objects().size(), 1u);
  EXPECT_EQ(pic_->GridSnap, 1);
  // The band from (50, 60) to (150, 140) holds 101 x 81 points: the
  // smaller of the two factors.
  const float want = std::min(size.x / 101.0f, size.y / 81.0f);
  EXPECT_FLOAT_EQ(pic_->ScaleX, want);
  EXPECT_FLOAT_EQ(pic_->ScaleY, want);
  Command(dv_sketch::cmZoomOut);
  EXPECT_EQ(pic_->ScaleX, 1.0f);
  EXPECT_EQ(pic_->LogPos, pos0);
  Command(dv_sketch::cmZoomOut);
  EXPECT_FLOAT_EQ(pic_->ScaleX, 0.8f);
  // A click without a drag: an infinite factor, ignored.
  Script([this] { Command(dv_sketch::cmZoomIn); }, {Press({60, 60}), Release({60, 60})});
  EXPECT_FLOAT_EQ(pic_->ScaleX, 0.8f);
  // A flat band takes the factor of its width.
  pic_->SetScale({0, 0}, 1.0f, 1.0f, false);
  Script([this] { Command(dv_sketch::cmZoomIn); }, {Press({40, 60}), Move({100, 60}), Move({140, 60}), Release({140, 60})});
  EXPECT_FLOAT_EQ(pic_->ScaleX, size.x / 101.0f);
}

TEST_F(Commands, PrintOptionsThenThePrintOfTheFramework) {
  AddBox(40, 40, 200, 100);
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(::testing::TempDir()) / ("qk_sketch_print_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  vgr::TPrintParam* param = pic_->InitDefaultPrintPageParam();
  ASSERT_NE(param, nullptr);
  param->FileName = (dir / "job.pdf").string();
  // Cancelled: nothing is printed.
  Command(dv_sketch::cmPrintOptions);
  EXPECT_FALSE(fs::exists(param->FileName));
  const auto printedPages = [&] {
    const std::string cmd =
        "pdftoppm -r 12 -png '" + param->FileName + "' '" + (dir / "page").string() + "' 2>/dev/null";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    std::size_t pages = 0;
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().extension() == ".png") {
        ++pages;
        fs::remove(e.path());
      }
    fs::remove(param->FileName);
    return pages;
  };
  // OK: the options are kept and the framework prints; one page, then
  // with tiles the several pages of the tile rule.
  std::uint8_t tile = 0;
  DialogAnswer() = [&tile](draw_db::TDialogRequest& r) {
    EXPECT_EQ(r.Which, draw_db::TDialog::PrintOptions);
    *r.PrintTile = tile;
    *r.PrintOverlap = 10;
    return true;
  };
  Command(dv_sketch::cmPrintOptions);
  EXPECT_EQ(pic_->PrintOverlap, 10u);
  ASSERT_TRUE(fs::exists(param->FileName));
  EXPECT_EQ(printedPages(), 1u);
  tile = 1;
  Command(dv_sketch::cmPrintOptions);
  EXPECT_EQ(pic_->PrintTile, 1);
  EXPECT_GT(printedPages(), 1u);
  fs::remove_all(dir);
}

// The point menu of a curve: a control point opens nothing, an end anchor
// the two point tools, an inner anchor all six with the anchor's state.
class PointMenu : public Commands {
 protected:
  draw_obj::CBezierObject* AddCurve() {
    auto* c = static_cast<draw_obj::CBezierObject*>(draw_obj::CreateObject(draw_obj::kBezier));
    c->Kind = draw_obj::kBezier;
    c->Attributes = pic_->Attributes;
    for (TPoint p : {TPoint{40, 200}, TPoint{120, 80}, TPoint{200, 200}}) c->AppendPoint(B(p.x), B(p.y));
    c->BuildBezier();
    // The end anchors' control points away from their anchors.
    c->Points[1].x += 30;
    c->Points[5].x -= 30;
    c->UpdateRelative(static_cast<std::uint32_t>(pic_->LogDim.x), static_cast<std::uint32_t>(pic_->LogDim.y));
    pic_->AppendObject(c);
    pic_->Selected = c;
    pic_->InvalidateView();
    return c;
  }
  // Double-clicks the point and runs the steps while the menu is open (a
  // null box when none opened).
  void DoubleClickAt(TPoint p, std::function<void(vtool::CToolBox*)> inMenu) {
    const TPoint w = At(p);
    Click(p);
    bool seen = false;
    // The menu runs inside the second press's handling.
    Script([&] { vtest::DoubleClickPress(win_, w.x, w.y); },
           {[&] { vtest::MouseRelease(win_, w.x, w.y); },
            [&] {
              seen = true;
              vtool::CToolBox* box = vtest::OpenWindow<vtool::CToolBox>(&bg_);
              inMenu(box);
              // A menu the check left open is closed.
              if (box != nullptr && vtest::OpenWindow<vtool::CToolBox>(&bg_) == box)
                vtest::KeyPress(box, vcore::VK_ESCAPE, 0x1B);
            }});
    EXPECT_TRUE(seen);
  }
};

TEST_F(PointMenu, ItOffersWhatTheAnchorAllows) {
  draw_obj::CBezierObject* curve = AddCurve();
  ASSERT_EQ(curve->PointCount, 7);
  const auto anchor = [curve](std::uint32_t i) {
    return TPoint{draw_pro::RelCoord(curve->Points[i].x, 0), draw_pro::RelCoord(curve->Points[i].y, 0)};
  };
  // The inner anchor (point 4): six tools, symmetric and continuous pressed;
  // closed by Escape, which dispatches no editing command.
  DoubleClickAt(anchor(3), [this](vtool::CToolBox* box) {
    ASSERT_NE(box, nullptr);
    std::vector<std::uint32_t> commands;
    for (view::CView* v : box->Children())
      if (auto* t = dynamic_cast<vtool::CToolButton*>(v)) commands.push_back(t->Command);
    EXPECT_EQ(commands, (std::vector<std::uint32_t>{dv_sketch::cmPointDelete, dv_sketch::cmPointInsert,
                                                    dv_sketch::cmPointSymmetric, dv_sketch::cmPointSymmetric,
                                                    dv_sketch::cmPointBroken, dv_sketch::cmPointBroken}));
    std::vector<bool> pressed;
    for (view::CView* v : box->Children())
      if (auto* t = dynamic_cast<vtool::CToolCheckBox*>(v)) pressed.push_back(t->Checked());
    EXPECT_EQ(pressed, (std::vector<bool>{false, true, true, false}));
    vtest::KeyPress(box, vcore::VK_ESCAPE, 0x1B);
  });
  EXPECT_EQ(curve->PointCount, 7);
  EXPECT_TRUE(curve->IsSymmetric());
  // Near the screen's right and bottom edges the menu is pulled back onto
  // the screen.
  const vcore::TRect home = win_->Rect;
  std::int32_t ax = anchor(3).x, ay = anchor(3).y;
  pic_->ConvertToAbs(ax, ay);
  win_->NewRect({home.x + vcore::ScreenWidth - 20 - ax, home.y + vcore::ScreenDepth - 10 - ay, home.w, home.h});
  DoubleClickAt(anchor(3), [](vtool::CToolBox* box) {
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Rect.x + box->Rect.w, vcore::ScreenWidth);
    EXPECT_EQ(box->Rect.y + box->Rect.h, vcore::ScreenDepth);
  });
  win_->NewRect(home);
  // The first anchor: delete and insert only; "Vložit nový bod" chosen.
  DoubleClickAt(anchor(0), [](vtool::CToolBox* box) {
    ASSERT_NE(box, nullptr);
    std::vector<vtool::CToolButton*> tools;
    for (view::CView* v : box->Children())
      if (auto* t = dynamic_cast<vtool::CToolButton*>(v)) tools.push_back(t);
    ASSERT_EQ(tools.size(), 2u);
    EXPECT_EQ(tools[1]->Command, dv_sketch::cmPointInsert);
    vtest::Click(box, tools[1]->Rect.x + 4, tools[1]->Rect.y + 4);
  });
  EXPECT_EQ(curve->PointCount, 10);
  // A control point: no menu.
  const TPoint control = anchor(1);
  DoubleClickAt(control, [](vtool::CToolBox* box) { EXPECT_EQ(box, nullptr); });
  // 1258 toggles the symmetry at the current anchor; other kinds ignore
  // the point commands.
  curve->Handle = 4;
  Command(dv_sketch::cmPointSymmetric);
  EXPECT_FALSE(curve->IsSymmetric());
  CDrawingObject* box = AddBox(300, 40, 40, 40);
  pic_->Selected = box;
  for (std::uint32_t c : {dv_sketch::cmPointInsert, dv_sketch::cmPointDelete, dv_sketch::cmPointSymmetric,
                          dv_sketch::cmPointBroken})
    Command(c);
  EXPECT_EQ(box->Width, 40u);
}

}  // namespace
}  // namespace sketch_test
