// The colours of the editors' test instrument: a probe whose colour block
// holds a defined value (a cell the inspector changed) is written back by
// the core's source writer and compiles again without a message into the
// same text, with the block hand-written with its ";" or as the writer
// leaves it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "editors_fixture.h"

namespace {

namespace fs = std::filesystem;
using qk_edit_host::TMessage;

std::string Joined(const std::vector<TMessage>& messages) {
  std::string out;
  for (const TMessage& m : messages)
    out += (m.Error ? "error: " : "warning: ") + m.Text + "\n";
  return out;
}

// The editors' suite: its host, started with the fixture compiled, then
// compiles the fixtures of these tests.
class ProbeColors : public qk_edit_host::CEditorsSuite {
protected:
  // The editors' fixture with the block given after the first probe's
  // head, as a module file of the host's run directory beside copies of
  // the files the fixture names.
  static fs::path FixtureWith(const std::string& name, const std::string& block) {
    for (const fs::directory_entry& f :
         fs::directory_iterator(qk_edit_host::EditorsFixture().parent_path()))
      if (f.is_regular_file())
        fs::copy_file(f.path(), host->RunDir / f.path().filename(),
                      fs::copy_options::overwrite_existing);
    std::ifstream in(qk_edit_host::EditorsFixture(), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string head = "probe first;";
    const std::size_t at = text.find(head);
    EXPECT_NE(std::string::npos, at);
    if (at != std::string::npos) text.insert(at + head.size(), "\r\n    " + block);
    const fs::path file = host->RunDir / (name + ".qk");
    std::ofstream(file, std::ios::binary) << text;
    return file;
  }
};

TEST_F(ProbeColors, ADefinedColourIsWrittenBackAndCompilesAgainIntoTheSameText) {
  struct TCase {
    const char* Name;
    const char* Block;
  };
  for (const TCase& c :
       {TCase{"by_hand", "colors; color = red; end_colors;"},
        TCase{"as_written", "colors\r\n      text_color = blue;\r\n    end_colors;"}}) {
    SCOPED_TRACE(c.Name);
    ASSERT_TRUE(host->Compile(FixtureWith(c.Name, c.Block)))
        << host->Error << Joined(host->Messages);
    EXPECT_TRUE(host->Messages.empty()) << Joined(host->Messages);
    std::string first, second;
    std::vector<TMessage> messages;
    ASSERT_TRUE(host->WrittenBack(first, second, messages))
        << host->Error << Joined(messages) << first;
    EXPECT_TRUE(messages.empty()) << Joined(messages) << first;
    EXPECT_EQ(first, second);
    // The block is the writer's: the keyword alone, the value, the end word.
    const std::size_t block = first.find("colors\r\n", first.find("probe first;"));
    ASSERT_NE(std::string::npos, block) << first;
    const std::size_t end = first.find("end_colors;", block);
    ASSERT_NE(std::string::npos, end) << first;
    const std::string inside = first.substr(block, end - block);
    EXPECT_NE(std::string::npos,
              inside.find(c.Name == std::string("by_hand") ? " color = " : " text_color = "))
        << inside;
  }
}

} // namespace

// A program of its own: the host starts the core once for the process.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
