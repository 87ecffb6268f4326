// The viewer's compile driver on a headless viewer whose source text the
// test sets: states, command enabling, the compiler's life, a compile
// stopped in mid-page, image mode, an empty page and the pictures bound to
// their maps at the end.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "dv_markup/compiler.h"
#include "dv_markup/statusline.h"
#include "dv_markup/texts.h"
#include "dv_markup/viewer.h"
#include "dv_note/textview.h"
#include "html_dump.h"
#include "html_viewer_fixture.h"
#include "views/vdata.h"
#include "views/view.h"

namespace dv_markup::driver_test {

using namespace dv_markupb;

// Puts page text straight into the viewer's source view, starts a compile with InitCompile and
// drives it by calling CompileStep until the state leaves stCompiling. The tests then look at the
// viewer's state, command bits, paragraphs and maps. The Compiler object exists only between
// InitCompile and the end of the compile, so its step size has to be read before the stepping.
class Driver : public dv_markup::testing::HtmlViewerTest {
 protected:
  void Source(const std::string& text) {
    // Empty text inserts nothing, so the source view stays as it was. A failed assertion leaves
    // only this helper, not the calling test.
    if (!text.empty()) {
      ASSERT_TRUE(v_->SourceView->InsertText(text.data(), DWORD(text.size())));
    }
  }
  // Idle events until the compile has ended; the number of steps.
  int StepToTheEnd() {
    int steps = 0;
    // The limit turns a compile that never ends into a failed step count instead of a hang.
    // Loading ends the loop as well as idle does.
    while (v_->State == stCompiling && steps < 100000) {
      v_->CompileStep();
      ++steps;
    }
    return steps;
  }
};

TEST_F(Driver, ACompileRunsInStepsAndEndsLoadingOrIdle) {
  const std::string page = "<H1>Title</H1>" + std::string(2000, 'x') + "<P>end";
  for (bool load : {true, false}) {
    SCOPED_TRACE(load);
    // The second round would otherwise compile its page after the first one's text.
    v_->SourceView->Clear();
    Source(page);
    v_->LoadDataViews = load;
    // Starting the compile must clear the source and reload bits, set stop and leave back alone.
    v_->CommandEnabling = ceSource | ceReload | ceBack;
    v_->InitCompile(true);
    EXPECT_EQ(v_->State, stCompiling);
    ASSERT_NE(v_->Compiler, nullptr);
    EXPECT_EQ(v_->CommandEnabling, ceStop | ceBack);
    EXPECT_EQ(v_->Compiler->StepSize, 256u);
    // 2020 characters: eight steps, the last one short.
    EXPECT_EQ(StepToTheEnd(), 8);
    EXPECT_EQ(v_->Compiler, nullptr);
    EXPECT_EQ(v_->ParagraphCount, 3u);
    if (load) {
      // The embedded views are loaded next; stop stays enabled.
      EXPECT_EQ(v_->State, stLoading);
      EXPECT_EQ(v_->CommandEnabling, ceStop | ceBack);
    } else {
      EXPECT_EQ(v_->State, stIdle);
      EXPECT_EQ(v_->CommandEnabling, ceSource | ceBack);
    }
  }
}

TEST_F(Driver, TheStatusLineTellsOfTheCompileBeforeItsFirstStep) {
  Source("<P>" + std::string(600, 'w'));
  v_->InitCompile(true);
  // Without a status line nothing is shown.
  EXPECT_NE(v_->StatusText, dv_markup_::sCompiling3D);
  StepToTheEnd();
  ASSERT_NE(v_->InitFriendStatusBar(), nullptr);
  // A different text first, so that the match below proves InitCompile wrote the line before any
  // step ran.
  v_->StatusBar->SetText("Hotovo");
  v_->InitCompile(true);
  EXPECT_EQ(v_->StatusBar->Text(), dv_markup_::sCompiling3D);
  StepToTheEnd();
  v_->DoneFriendWinViews();
}

TEST_F(Driver, TheEndOfACompileBindsPicturesToTheirMaps) {
  // The picture names its map before the map is defined, so the two can be joined only once the
  // map has been compiled.
  Source("<IMG USEMAP=\"#m\" SRC=a.gif><MAP NAME=m><AREA HREF=\"x.htm\" COORDS=0,0,9,9></MAP>");
  v_->InitCompile(true);
  StepToTheEnd();
  vtree::CAVLTreeElem* p = nullptr;
  vtree::CAVLTreeElem* o = nullptr;
  ASSERT_TRUE(v_->Paragraphs.GetFirst(p) && p);
  ASSERT_TRUE(static_cast<CParagraphTreeElem*>(p)->Objects.GetFirst(o) && o);
  vtree::CAVLTreeElem* m = nullptr;
  ASSERT_TRUE(v_->Maps.GetFirst(m) && m);
  const auto* object = static_cast<CDataViewTreeElem*>(o);
  EXPECT_EQ(object->MapNamePending, 0u);
  EXPECT_EQ(object->Map, m);
}

TEST_F(Driver, CharsToReadSetsTheStepSize) {
  Source(std::string(1000, 'y'));
  v_->SetCharsToRead(100);
  v_->InitCompile(true);
  EXPECT_EQ(v_->Compiler->StepSize, 100u);
  // The length is an exact multiple of the step: ten steps take all 1000 characters and an
  // eleventh finds the end.
  EXPECT_EQ(StepToTheEnd(), 11);
  v_->SetCharsToRead(0);
  v_->InitCompile(true);
  EXPECT_EQ(v_->Compiler->StepSize, 256u);
}

TEST_F(Driver, AStoppedCompileKeepsAndLaysOutWhatWasCompiled) {
  Source("<P>first paragraph<P>second one, cut " + std::string(1000, 'z'));
  v_->InitCompile(true);
  // One step takes 256 of the 1037 characters: the 37 up to the blank after "cut", then 219 of the
  // z's.
  v_->CompileStep();
  ASSERT_EQ(v_->State, stCompiling);
  v_->DoneCompile(true);
  EXPECT_EQ(v_->State, stIdle);
  EXPECT_EQ(v_->Compiler, nullptr);
  EXPECT_EQ(v_->CommandEnabling & (ceStop | ceSource), ceSource);
  ASSERT_EQ(v_->ParagraphCount, 2u);
  vtree::CAVLTreeElem* e = nullptr;
  ASSERT_TRUE(v_->Paragraphs.GetLast(e));
  auto* last = static_cast<CParagraphTreeElem*>(e);
  // The paragraph being filled ends where the compile stopped, laid out.
  EXPECT_EQ(last->End, v_->TextLength);
  EXPECT_GT(last->End, last->Start);
  EXPECT_FALSE(last->Lines.IsEmpty());
  EXPECT_EQ(dv_markup::testing::ParagraphText(*v_, last).substr(0, 18), "second one, cut zz");
}

TEST_F(Driver, ImageModeMakesNoCompilerAndAnEmptyPageEndsIdle) {
  v_->ImageMode = 1;
  const std::uint32_t before = v_->State;
  v_->InitCompile(false);
  EXPECT_EQ(v_->Compiler, nullptr);
  EXPECT_EQ(v_->State, before);
  EXPECT_EQ(v_->CommandEnabling & (ceStop | ceSource), ceSource);

  v_->ImageMode = 0;
  // With loading on, a page that has text would end in stLoading; these pages leave no text and
  // must go straight to idle.
  v_->LoadDataViews = 1;
  for (const char* page : {"", "<!-- nothing --><SCRIPT>x</SCRIPT>  "}) {
    SCOPED_TRACE(page);
    v_->SourceView->Clear();
    Source(page);
    v_->InitCompile(true);
    EXPECT_EQ(StepToTheEnd(), 1);
    EXPECT_EQ(v_->TextLength, 0u);
    EXPECT_EQ(v_->ParagraphCount, 0u);
    EXPECT_EQ(v_->State, stIdle);
  }
}

}  // namespace dv_markup::driver_test
