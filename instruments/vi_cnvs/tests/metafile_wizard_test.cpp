// The metafile import wizard driven from the editor's command 6205 inside
// its modal loop by real clicks and keys: the browse dialog answered from
// the dialog script and "ImportPath" stored, the loading page's progress,
// the result message and its details, the size page with kept proportions,
// the group name, and the group centred in the editor; going back keeps
// the size and the loaded drawing, a missing file keeps page 1, a failed
// load ends on the error page without touching the drawing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "dv_pict/imageview.h"
#include "editor_fixture.h"
#include "metafile_writer.h"
#include "qk/cp1250.h"
#include "vi_cnvsi/metafile_reader.h"
#include "vi_cnvsi/metafile_wizard.h"
#include "vi_cnvso/box.h"
#include "views/vkeys.h"

namespace {

using qk_test_metafile::EmfWriter;
using vi_cnvs_test::EditorFixture;
using vi_cnvsi::CMetafileWizard;
using vi_cnvso::CDrawObject;
using qk::INT;

constexpr qk::DWORD kWizardRectangle = 43;

// A step of a wizard script: it runs once its condition holds.
struct TWizardStep {
  std::function<bool(CMetafileWizard&)> ready;
  std::function<void(CMetafileWizard&)> act;
};

class MetafileWizard : public EditorFixture {
 protected:
  void SetUp() override {
    EditorFixture::SetUp();
    art = home / "art";
    std::filesystem::create_directories(art);
  }

  std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const std::string path = (art / name).string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return path;
  }
  // A rectangle 100 x 50 in an enhanced metafile: the chosen size is the
  // objects' bounds.
  std::string Rectangle() { return Write("pump.emf", EmfWriter().Rec(kWizardRectangle, {0, 0, 100, 50}).Bytes()); }

  // Command 6205 on the editor, the script's steps inside the wizard's
  // modal loop; the number of steps that ran.
  std::size_t Import(std::vector<TWizardStep> steps) {
    std::size_t next = 0;
    std::vector<std::function<void()>> plain;
    for (auto& s : steps)
      plain.push_back([&next, act = s.act] {
        ++next;
        act(*vtest::OpenWindow<CMetafileWizard>());
      });
    return vtest::RunWithSteps(
        [&] {
          vcore::TEvent e;
          e.Kind = vcore::evBroadcast;
          e.Code = vi_cnvsi::kCmdImportMetafile;
          editor->ReceiveEvent(&e);
        },
        std::move(plain),
        [&] {
          CMetafileWizard* w = vtest::OpenWindow<CMetafileWizard>();
          return w && next < steps.size() && steps[next].ready(*w);
        });
  }

  static std::function<bool(CMetafileWizard&)> OnPage(int page) {
    return [page](CMetafileWizard& w) { return w.Page == page; };
  }
  static std::function<bool(CMetafileWizard&)> Loaded() {
    return [](CMetafileWizard& w) { return w.Page == 2 && w.NextButton && !w.NextButton->IsDisabled(); };
  }
  static void Click(CMetafileWizard& w, view::CView* v) { ASSERT_TRUE(v && vtest::ClickOn(w, *v)); }
  static void Type(CMetafileWizard& w, const std::string& text) {
    for (char c : text) vtest::KeyPress(&w, 'A', static_cast<std::uint8_t>(c));
  }
  static void Erase(CMetafileWizard& w, int n) {
    vtest::KeyPress(&w, vcore::VK_END, 0);
    for (int i = 0; i < n; ++i) vtest::KeyPress(&w, vcore::VK_BACK, 0);
  }

  std::filesystem::path art;
};

TEST_F(MetafileWizard, TheCommandImportsABrowsedFileAsOneNamedGroupCentredInTheDrawing) {
  const std::string file = Rectangle();
  control_fixtures::ScriptFile answers(file + "\n");
  const std::size_t before = editor->Objects.count;
  editor->SetSelection(a);
  std::int32_t pictureW = 0, pictureH = 0;
  std::uint32_t barMax = 0, barValue = 0;
  std::string result;
  bool listed = false;
  std::int32_t keptHeight = 0;
  const std::size_t ran = Import({
      {OnPage(1),
       [&](CMetafileWizard& w) {
         ASSERT_NE(nullptr, w.Picture);
         w.Picture->GetOriginalSize(pictureW, pictureH);
         EXPECT_TRUE(w.BackButton->IsDisabled());
         Click(w, w.BrowseButton);
         EXPECT_EQ(file, w.FileBox->Text());
         Click(w, w.NextButton);
       }},
      {Loaded(),
       [&](CMetafileWizard& w) {
         EXPECT_EQ("Načítání ukončeno úspěšně"_cz, w.StatusText->Text());
         barMax = w.Progress->Max();
         barValue = w.Progress->Value();
         vtest::KeyPress(&w, vcore::VK_RETURN, '\r');  // the default command: Next
       }},
      {OnPage(3),
       [&](CMetafileWizard& w) {
         result = w.Paragraph->Text();
         Click(w, w.DetailsButton);
         EXPECT_TRUE(w.MessagesShown);
         EXPECT_TRUE(w.DetailsButton->IsDisabled());
         listed = w.Import.Messages && w.Import.Messages->Owner == &w && w.Import.Messages->IsShown();
         Click(w, w.NextButton);
       }},
      {OnPage(4),
       [&](CMetafileWizard& w) {
         EXPECT_EQ(100, w.WidthBox->GetValue());
         EXPECT_EQ(50, w.HeightBox->GetValue());
         EXPECT_TRUE(w.KeepBox->Checked());
         w.WidthBox->Select();
         Erase(w, 3);
         Type(w, "300");
         keptHeight = w.HeightBox->GetValue();
         Click(w, w.NextButton);
       }},
      {OnPage(5),
       [&](CMetafileWizard& w) {
         EXPECT_EQ("Dokončit"_cz, w.NextButton->Text());
         Type(w, "Pump");
         Click(w, w.NextButton);
       }},
  });
  EXPECT_EQ(5u, ran);
  EXPECT_EQ(128, pictureW);
  EXPECT_EQ(280, pictureH);
  // "ImportPath" holds the directory of the browsed file.
  EXPECT_EQ(art.string(), vi_cnvsi::ReadImportPath());
  EXPECT_GT(barMax, 0u);
  EXPECT_EQ(barMax, barValue);
  EXPECT_EQ(
      "Import metafile souboru byl úspěšný. Bylo načteno 3 objektů, z toho bylo zpracováno 3 objektů. Pokud Vás "
      "zajímají podrobnosti zpracování, tlačítkem Podrobnosti získáte jejich přehled. Tlačítkem Další přejdete "
      "na následující obrazovku."_cz,
      result);
  EXPECT_TRUE(listed);
  EXPECT_EQ(150, keptHeight);

  // One group on top, named, 300 x 150, centred in the 200 x 200 drawing;
  // nothing selected and the drawing modified.
  ASSERT_EQ(before + 1, editor->Objects.count);
  auto* group = static_cast<vi_cnvso::CDrawObject*>(editor->Objects.last);
  EXPECT_EQ(vi_cnvso::kObjectGroup, group->Kind);
  EXPECT_STREQ("Pump", group->GetName());
  vcore::TRect r;
  group->GetPaintBounds(r);
  EXPECT_NEAR(-50, r.x, 1);
  EXPECT_NEAR(25, r.y, 1);
  EXPECT_NEAR(300, r.w, 1);
  EXPECT_NEAR(150, r.h, 1);
  EXPECT_EQ(nullptr, editor->Selection);
  EXPECT_EQ(1, editor->Modified);
}

TEST_F(MetafileWizard, GoingBackKeepsTheSizeAndTheLoadAndCancelHandsNothingOver) {
  const std::string file = Rectangle();
  const std::size_t before = editor->Objects.count;
  editor->SetSelection(a);
  int loads = 0;
  std::vector<std::int32_t> sizes;
  const std::size_t ran = Import({
      {OnPage(1),
       [&](CMetafileWizard& w) {
         Type(w, file);
         Click(w, w.NextButton);
       }},
      {Loaded(),
       [&](CMetafileWizard& w) {
         ++loads;
         Click(w, w.NextButton);
       }},
      {OnPage(3), [&](CMetafileWizard& w) { Click(w, w.NextButton); }},
      {OnPage(4),
       [&](CMetafileWizard& w) {
         Click(w, w.KeepBox);  // proportions no longer kept
         w.WidthBox->Select();
         Erase(w, 3);
         Type(w, "240");
         sizes.push_back(w.HeightBox->GetValue());
         Click(w, w.BackButton);
       }},
      {OnPage(3), [&](CMetafileWizard& w) { Click(w, w.NextButton); }},
      {OnPage(4),
       [&](CMetafileWizard& w) {
         sizes.push_back(w.WidthBox->GetValue());
         sizes.push_back(w.HeightBox->GetValue());
         sizes.push_back(w.KeepBox->Checked() ? 1 : 0);
         Click(w, w.BackButton);
       }},
      {OnPage(3), [&](CMetafileWizard& w) { Click(w, w.BackButton); }},
      // The same file again: straight to the result, no second load.
      {OnPage(1),
       [&](CMetafileWizard& w) {
         EXPECT_EQ(file, w.FileBox->Text());
         Click(w, w.NextButton);
         EXPECT_EQ(3, w.Page);
         Click(w, w.NextButton);
       }},
      // Cancelled on page 4 with a drawing loaded.
      {OnPage(4), [&](CMetafileWizard& w) { Click(w, w.CancelButton); }},
  });
  EXPECT_EQ(9u, ran);
  EXPECT_EQ(1, loads);
  EXPECT_EQ((std::vector<std::int32_t>{50, 240, 50, 0}), sizes);
  EXPECT_EQ(before, editor->Objects.count);
  EXPECT_EQ(a, editor->Selection);
  EXPECT_EQ(0, editor->Modified);
}

TEST_F(MetafileWizard, AMissingFileKeepsTheFirstPageAndAFailedLoadEndsOnTheErrorPage) {
  const std::string empty = Write("empty.emf", {});
  const std::size_t before = editor->Objects.count;
  std::vector<int> pages;
  const std::size_t ran = Import({
      {OnPage(1),
       [&](CMetafileWizard& w) {
         Click(w, w.NextButton);  // no file named
         pages.push_back(w.Page);
         Type(w, (art / "missing.emf").string());
         Click(w, w.NextButton);  // no such file
         pages.push_back(w.Page);
         Erase(w, int(w.FileBox->Text().size()));
         Type(w, empty);
         Click(w, w.NextButton);
       }},
      {OnPage(7),
       [&](CMetafileWizard& w) {
         EXPECT_EQ(nullptr, w.Import.Drawing);
         EXPECT_TRUE(w.BackButton->IsDisabled());
         EXPECT_TRUE(w.CancelButton->IsDisabled());
         Click(w, w.DetailsButton);
         EXPECT_TRUE(w.MessagesShown);
         vtest::KeyPress(&w, vcore::VK_RETURN, '\r');  // Finish: closes
       }},
  });
  EXPECT_EQ(2u, ran);
  EXPECT_EQ((std::vector<int>{1, 1}), pages);
  EXPECT_EQ(before, editor->Objects.count);
  EXPECT_EQ(0, editor->Modified);
}

// The window's close box ends the modal run as cancelled, on any page.
TEST_F(MetafileWizard, TheCloseBoxCancelsWithADrawingLoaded) {
  const std::string file = Rectangle();
  const std::size_t before = editor->Objects.count;
  const std::size_t ran = Import({
      {OnPage(1),
       [&](CMetafileWizard& w) {
         Type(w, file);
         vtest::KeyPress(&w, vcore::VK_RETURN, '\r');
       }},
      {Loaded(), [&](CMetafileWizard& w) { w.MakeEvent(vcore::evBroadcast, vcore::cmClose); }},
  });
  EXPECT_EQ(2u, ran);
  EXPECT_EQ(before, editor->Objects.count);
  EXPECT_EQ(0, editor->Modified);
}

TEST_F(MetafileWizard, TheResultMessageNamesIgnoredRecordsAndErrorsOnlyWhenThereAreSome) {
  const std::string head =
      "Import metafile souboru byl úspěšný. Bylo načteno 12 objektů, z toho bylo zpracováno "_cz;
  const std::string ignored =
      " Některé objekty nebo nastavení nebyly zpracovány, protože nemají požadovaný ekvivalent."_cz;
  const std::string errors = " Bylo zaznamenáno, že metafile soubor obsahuje chyby."_cz;
  const std::string tail =
      " Pokud Vás zajímají podrobnosti zpracování, tlačítkem Podrobnosti získáte jejich přehled. Tlačítkem Další "
      "přejdete na následující obrazovku."_cz;
  const struct {
    qk::DWORD ignored, errors;
    std::string expected;
  } cases[] = {
      {0, 0, head + "12 objektů."_cz + tail},
      {2, 0, head + "10 objektů."_cz + ignored + tail},
      {0, 1, head + "12 objektů."_cz + errors + tail},
      {3, 4, head + "9 objektů."_cz + ignored + errors + tail},
  };
  for (const auto& c : cases) {
    CMetafileWizard w;
    w.Import.Read = 12;
    w.Import.Ignored = c.ignored;
    w.Import.Errors = c.errors;
    EXPECT_EQ(c.expected, w.ResultMessage()) << c.ignored << " " << c.errors;
  }
}

// The objects' union with the origin is centred in the 200 x 200 drawing:
// a box that starts at (10, 10) moves by half of what the union of it and
// the origin leaves free, so the free margins left and right are equal.
TEST_F(MetafileWizard, InsertedObjectsAreCentredWithTheOriginAndEndUnselected) {
  vi_cnvso::CDrawingView imported;
  CDrawObject* box = Box(10, 10, 40, 20);
  box->SetOwner(nullptr);
  imported.Objects.Append(box);
  vcore::TRect r0;
  box->GetPaintBounds(r0);
  ASSERT_GT(r0.x, 0);
  const std::size_t before = editor->Objects.count;
  editor->SetSelection(a);
  editor->InsertImported(&imported.Objects);
  EXPECT_EQ(0u, imported.Objects.count);
  ASSERT_EQ(before + 1, editor->Objects.count);
  EXPECT_EQ(box, editor->Objects.last);
  EXPECT_EQ(&draw, box->Owner);
  vcore::TRect r;
  box->GetPaintBounds(r);
  // The union (0, 0, right, bottom) stands centred: its left edge (the
  // box's left edge less its old x) as far from 0 as its right edge from
  // 200, within the halving.
  const INT left = r.x - r0.x, top = r.y - r0.y;
  const INT right = r.x + r.w, bottom = r.y + r.h;
  EXPECT_NEAR(left, 200 - right, 1);
  EXPECT_NEAR(top, 200 - bottom, 1);
  EXPECT_EQ(r0.w, r.w);
  EXPECT_EQ(r0.h, r.h);
  EXPECT_EQ(nullptr, editor->Selection);
  EXPECT_EQ(1, editor->Modified);
  imported.Done();
}

}  // namespace
