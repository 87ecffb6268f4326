// The main job's plant (examples/plant) printed from the environment's text
// page by Ctrl+P, a real key: every page of the PDF holds words of the
// source, and the source's first and last lines are on it.
#include <signal.h>

#include <algorithm>
#include <set>
#include <string>

#include "../../../../platform/views/tests/pdf_text.h"
#include "screen.h"
#include "testkit/example_files.h"

namespace source_print_desktop {

namespace fs = std::filesystem;

class SourcePrint : public desktop::CDesktopTest {};

TEST_P(SourcePrint, ThePlantsSourcePrintsWithoutABlankPage) {
  testkit::CopyExample(fs::path(QK_EXAMPLES_DIR) / "plant", Folder / "app");
  fs::remove(Folder / "app" / "plant.sqlite");
  const fs::path plant = Folder / "app" / "plant.qk";
  const fs::path pdf = Folder / "source.pdf";
  desktop::CProgram& qk5 = Start(QK_DESKTOP_QK5, {"--stop-after", "300", plant.string()},
                                 {{"QK_PRINT_FILE", pdf.string()}});
  desktop::TWindow main = 0;
  desktop::TRect at;
  ASSERT_NO_FATAL_FAILURE(desktop_test::WaitMainWindow(X, qk5, Folder, main, at));
  ASSERT_NO_FATAL_FAILURE(desktop_test::ToTextPage(X, at, Folder)) << qk5.Err();
  ASSERT_TRUE(X.Key("ctrl+p"));
  // The job is whole once the PDF's end mark is written.
  ASSERT_TRUE(desktop::WaitUntil(
      [&] {
        return fs::exists(pdf) && desktop::ReadFileText(pdf).find("%%EOF") != std::string::npos;
      },
      30000))
      << "nothing printed\n"
      << qk5.Err();

  const std::string text = PdfText(pdf.string());
  const int pages = int(std::count(text.begin(), text.end(), '\f'));
  std::set<int> withWords;
  for (const TPdfWord& w : PdfWords(pdf.string()).Words)
    withWords.insert(w.Page);
  ASSERT_GT(pages, 1);
  EXPECT_EQ(std::size_t(pages), withWords.size()) << "pages without a word among the " << pages;
  EXPECT_EQ(pages, *withWords.rbegin());
  // The source's first and last lines are printed.
  EXPECT_NE(std::string::npos, text.find("comment")) << text.substr(0, 300);
  EXPECT_NE(std::string::npos, text.find("end_instrument;"))
      << text.substr(text.size() - std::min<std::size_t>(text.size(), 300));
  qk5.Signal(SIGTERM);
  EXPECT_EQ(0, qk5.Wait()) << qk5.Err();
}

QK_DESKTOP_CASES(SourcePrint);

} // namespace source_print_desktop
