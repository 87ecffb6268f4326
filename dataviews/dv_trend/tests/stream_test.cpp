// The trend document's stream form: SaveDoc against a golden byte file,
// golden streams of the three versions, and streams that are refused (a
// wrong id, an unknown version, every truncation) leaving the viewer as
// it was.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "dv_trend/trendview.h"
#include "utilkit/dstring.h"
#include "views/vstream.h"
#include "w32/clipboard.h"

namespace {

using dv_trend::CTrendViewer;
using qk::DWORD;

const std::string kData = QK_DV_TREND_TEST_DATA;

std::string Bytes(const std::string& f) {
  std::ifstream in(f, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class TrendStream : public ::testing::Test {
 protected:
  CTrendViewer* V = nullptr;
  void SetUp() override {
    V = new CTrendViewer;
    V->Init({0, 0, 400, 300});
  }
  void TearDown() override {
    V->Done();
    delete V;
  }
  std::string Saved() {
    vstream::CMemoryStream s;
    s.Init(nullptr, 0);
    EXPECT_TRUE(V->SaveDoc(&s));
    std::string out(s.Size(), '\0');
    s.Seek(0);
    s.RdBin(DWORD(out.size()), out.data(), DWORD(out.size()));
    s.Done();
    return out;
  }
  bool Load(const std::string& bytes) {
    vstream::CMemoryStream s;
    s.Init(bytes.data(), DWORD(bytes.size()));
    const bool ok = V->OpenDoc(&s);
    s.Done();
    return ok;
  }
  void OpenSettings() {
    const std::string f = kData + "/settings/full.tvi";
    ASSERT_TRUE(V->Open(DWORD(f.size()), f.c_str(), 0, nullptr));
  }
};

TEST_F(TrendStream, SaveDocEqualsItsGoldenAndReadsBack) {
  OpenSettings();
  const std::string saved = Saved();
  const std::string golden = Bytes(kData + "/stream/full_500.bin");
  ASSERT_FALSE(golden.empty());
  EXPECT_EQ(golden, saved);
  EXPECT_LE(saved.size(), V->DocSize()) << "the estimate is an upper bound";
  // Read into a fresh viewer and written again: the same bytes.
  V->Clear();
  ASSERT_TRUE(Load(golden));
  EXPECT_EQ(golden, Saved());
  EXPECT_STREQ("tajne", V->odbc.password);
  ASSERT_EQ(2u, V->series.count);
}

TEST_F(TrendStream, OlderVersionsOpen) {
  ASSERT_TRUE(Load(Bytes(kData + "/stream/full_400.bin")));
  EXPECT_EQ(nullptr, V->sqlCommand) << "0x400 has no query";
  EXPECT_STREQ("hh:mm", V->timeFormat);
  EXPECT_STREQ("TEPLOTA", V->SerieAt(0)->itemName);
  ASSERT_TRUE(Load(Bytes(kData + "/stream/full_300.bin")));
  EXPECT_EQ(nullptr, V->sqlCommand);
  EXPECT_STREQ("hh:mm:ss", V->timeFormat) << "0x300 keeps the default formats";
  EXPECT_STREQ("dd.mm.yyyy", V->dateFormat);
  EXPECT_TRUE(V->showDate);
  EXPECT_STREQ("Tlak", V->SerieAt(1)->label);
}

TEST_F(TrendStream, RefusedStreamsLeaveTheViewer) {
  OpenSettings();
  const std::string before = Saved();
  const std::string golden = Bytes(kData + "/stream/full_500.bin");
  std::string wrongId = golden;
  wrongId[1] = 'X';
  std::string version = golden;
  version[5] = 0x06;
  EXPECT_FALSE(Load(wrongId));
  EXPECT_FALSE(Load(version));
  for (std::size_t n = 0; n < golden.size(); ++n) {
    ASSERT_FALSE(Load(golden.substr(0, n))) << "cut at " << n;
  }
  EXPECT_EQ(before, Saved());
  // A query length past the end and a series count the bytes cannot hold.
  std::string text = before;
  const std::size_t sqlAt = text.find("ARC*.DBF\r\n") + 10;
  text[sqlAt + 3] = 0x7F;
  EXPECT_FALSE(Load(text));
  text = before;
  text[text.size() - 1] = char(0xFF);  // status of the last series
  ASSERT_TRUE(Load(text));
  EXPECT_EQ(before.substr(0, before.size() - 1), Saved().substr(0, before.size() - 1));
}

// Puts bytes on the clipboard as the viewer's format.
void PutOnClipboard(qk::UINT format, const std::string& bytes) {
  ASSERT_TRUE(w32::OpenClipboard(nullptr));
  ASSERT_TRUE(w32::EmptyClipboard());
  w32::HGLOBAL block = w32::GlobalAlloc(w32::GMEM_MOVEABLE, bytes.size());
  std::memcpy(w32::GlobalLock(block), bytes.data(), bytes.size());
  w32::GlobalUnlock(block);
  ASSERT_NE(nullptr, w32::SetClipboardData(format, block));
  w32::CloseClipboard();
}

TEST_F(TrendStream, CopyInOneViewerPasteIntoAnother) {
  OpenSettings();
  V->ClipCopy();
  CTrendViewer second;
  second.Init({0, 0, 300, 200});
  EXPECT_EQ(V->clipFormat, second.clipFormat) << "one format a name within the process";
  ASSERT_TRUE(second.ClipboardDataReady());
  ASSERT_TRUE(second.ClipPaste());
  const std::string copied = Saved();
  vstream::CMemoryStream s;
  s.Init(nullptr, 0);
  ASSERT_TRUE(second.SaveDoc(&s));
  std::string pasted(s.Size(), '\0');
  s.Seek(0);
  s.RdBin(DWORD(pasted.size()), pasted.data(), DWORD(pasted.size()));
  s.Done();
  EXPECT_EQ(copied, pasted);

  // Data another viewer cannot take leave it as it was: another id, data
  // shorter than the header, a size field that cuts the stream.
  second.Clear();
  std::string other = copied;
  other[1] = 'X';
  std::string cut = copied;
  cut[8] = 40, cut[9] = cut[10] = cut[11] = 0;
  for (const std::string& bad : {other, copied.substr(0, 8), cut}) {
    PutOnClipboard(second.clipFormat, bad);
    ASSERT_TRUE(second.ClipboardDataReady());
    EXPECT_FALSE(second.ClipPaste());
    EXPECT_TRUE(second.DataEmpty());
    EXPECT_STREQ("", second.title);
  }
  second.Done();
}

}  // namespace
