// The configuration document read from a PDT and a PAR and written back:
// the fixtures of tests/data/config against their golden PAR texts,
// channel maps and message lists, and the passes, made-up definitions and
// messages of reading.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "dv_note/textview.h"
#include "qk/cp1250.h"
#include "qk_drv/driver.h"
#include "qk_pdt/document.h"
#include "qk_pdt/keys.h"
#include "qk_pdt/writer.h"
#include "recording_window.h"
#include "views/view.h"

namespace qk_pdt {
namespace document_test {

namespace fs = std::filesystem;

fs::path ConfigData(const std::string& name) { return fs::path(QK_TEST_DATA_DIR) / "config" / name; }

std::string FileText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool UpdateGoldens() {
  const char* u = std::getenv("QK_UPDATE_GOLDEN");
  return u && std::string(u) == "1";
}

// The text equals the golden file (or becomes it).
void ExpectGoldenText(const std::string& name, const std::string& text) {
  const fs::path golden = ConfigData(name);
  if (UpdateGoldens()) {
    std::ofstream(golden, std::ios::binary) << text;
    return;
  }
  ASSERT_TRUE(fs::exists(golden)) << "missing golden " << golden;
  EXPECT_EQ(FileText(golden), text) << name;
}

std::string ViewText(dv_note::CTextView* view) {
  const char* chars = nullptr;
  DWORD length = 0;
  view->GetTextBlock(chars, length);
  return std::string(chars, length);
}

// A document in a recording window with the PAR editor's text view.
class Config : public ::testing::Test {
 protected:
  CRecordingWindow window;
  CParDocument doc;
  dv_note::CTextView* editor = nullptr;

  void SetUp() override {
    ASSERT_TRUE(view::Init_());
    doc.AttachWindow(&window, nullptr);
    ConfigDocument = &doc;
    editor = NewView();
  }
  void TearDown() override {
    doc.Done();
    ConfigDocument = nullptr;
    editor->Done();
    delete editor;
  }
  static dv_note::CTextView* NewView() {
    auto* v = new dv_note::CTextView;
    v->Init(vcore::TRect{0, 0, 400, 200});
    return v;
  }
  bool LoadPdtFile(const std::string& name) {
    const std::string path = ConfigData(name).string();
    char error[kTextHigh + 1] = {};
    DWORD line = 0, position = 0;
    return doc.LoadPdt(DWORD(path.size()), path.c_str(), kTextHigh, error, line, position);
  }
  bool LoadPdtText(const std::string& text) {
    char error[kTextHigh + 1] = {};
    DWORD line = 0, position = 0;
    return doc.ReadPdtText(text, &doc.definitions, kTextHigh, error, line, position);
  }
  void ReadPar(const std::string& text) {
    editor->Clear();
    editor->InsertText(text.data(), DWORD(text.size()));
    doc.ReadParFromText(editor);
  }
  // What the window does to compile a PAR text: the document emptied, the
  // PDT read, then the text.
  bool Translate(const std::string& pdt, const std::string& par) {
    doc.Clear();
    doc.channels.Clear();
    window.messages.clear();
    if (!LoadPdtFile(pdt)) return false;
    ReadPar(par);
    return true;
  }
  std::string Written() {
    dv_note::CTextView* out = NewView();
    CTextViewWriter writer;
    writer.SetView(out);
    doc.WriteSections(&writer);
    std::string text = ViewText(out);
    out->Done();
    delete out;
    return text;
  }
};

// Each fixture: its PDT, its PAR read and written back; the written PAR,
// the message list and (when the PDT defines channels) the channel map
// equal their goldens; the map is accepted by the kernel's reader; the
// written text read again is written unchanged and reports nothing new.
TEST_F(Config, FixturesRoundTripToTheirGoldens) {
  struct Case {
    const char* name;  // the PAR and the goldens
    const char* pdt;
    bool map;
  };
  const Case cases[] = {
      {"network", "network.pdt", true},
      {"unknown", "network.pdt", true},
      {"depend_on", "depend_on.pdt", false},
      {"optional", "optional.pdt", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Translate(c.pdt, FileText(ConfigData(std::string(c.name) + ".par"))));
    const std::string written = Written();
    ExpectGoldenText(std::string(c.name) + ".par.written", written);
    ExpectGoldenText(std::string(c.name) + ".messages", window.MessageList());
    if (c.map) {
      const fs::path saved = fs::path(::testing::TempDir()) / (std::string(c.name) + ".dmf");
      char message[kTextHigh + 1] = {};
      ASSERT_TRUE(doc.channels.SaveChannelMap(DWORD(saved.string().size()), saved.c_str(), kTextHigh, message))
          << message;
      const std::string map = FileText(saved);
      ExpectGoldenText(std::string(c.name) + ".dmf", map);
      qk_drv::CChannelMap kernel;
      char error[256] = {};
      EXPECT_TRUE(kernel.LoadFromDString(255, error, map)) << error;
    }
    // Again from the written text: the same text.
    ASSERT_TRUE(Translate(c.pdt, written));
    EXPECT_EQ(Written(), written);
  }
}

}  // namespace document_test
}  // namespace qk_pdt
