#include "w32/clipboard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "qk/cp1250.h"
#include "w32/errors.h"

namespace w32 {
namespace {

// Puts a CP1250 text on the clipboard the way applications do.
void PutText(const char* text) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  ASSERT_TRUE(EmptyClipboard());
  std::size_t n = std::strlen(text) + 1;
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, n);
  ASSERT_NE(mem, nullptr);
  std::memcpy(GlobalLock(mem), text, n);
  GlobalUnlock(mem);
  EXPECT_EQ(SetClipboardData(CF_TEXT, mem), mem);
  EXPECT_EQ(GlobalFree(mem), mem) << "the clipboard owns the block now";
  ASSERT_TRUE(CloseClipboard());
}

template <class C> std::basic_string<C> GetText(UINT format) {
  std::basic_string<C> out;
  if (!OpenClipboard(nullptr)) return out;
  if (HGLOBAL h = GetClipboardData(format)) {
    auto* p = static_cast<const C*>(GlobalLock(h));
    out.assign(p, GlobalSize(h) / sizeof(C));
    out.resize(out.find(C(0)));
    GlobalUnlock(h);
  }
  CloseClipboard();
  return out;
}

class Clipboard : public testing::Test {
protected:
  void TearDown() override {
    SetClipboardHook({nullptr, nullptr});
    if (OpenClipboard(nullptr)) {
      EmptyClipboard();
      CloseClipboard();
    }
  }
};

TEST_F(Clipboard, TextIsOfferedInBothForms) {
  PutText("Žluťoučký kůň"_cz);
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_BITMAP));
  EXPECT_EQ(GetText<char>(CF_TEXT), std::string("Žluťoučký kůň"_cz));
  EXPECT_EQ(GetText<char16_t>(CF_UNICODETEXT), u"Žluťoučký kůň");

  // A wide text replaces the narrow one.
  ASSERT_TRUE(OpenClipboard(nullptr));
  HGLOBAL mem = GlobalAlloc(GHND, 8);
  std::memcpy(GlobalLock(mem), u"ěšč", 8);
  GlobalUnlock(mem);
  ASSERT_EQ(SetClipboardData(CF_UNICODETEXT, mem), mem);
  CloseClipboard();
  EXPECT_EQ(GetText<char>(CF_TEXT), std::string("ěšč"_cz));
}

// A registered name gives one private number whatever its case; a block
// of that number is offered like any other format.
TEST_F(Clipboard, RegisteredFormatsAreNamedNumbers) {
  const UINT a = RegisterClipboardFormatA("Test Format A");
  const UINT b = RegisterClipboardFormatA("Test Format B");
  EXPECT_GE(a, kFirstRegisteredFormat);
  EXPECT_GE(b, kFirstRegisteredFormat);
  EXPECT_NE(a, b);
  EXPECT_EQ(RegisterClipboardFormatA("TEST format a"), a);
  SetLastError(0);
  EXPECT_EQ(RegisterClipboardFormatA(""), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegisterClipboardFormatA(nullptr), 0u);
  EXPECT_FALSE(IsClipboardFormatAvailable(a));
  ASSERT_TRUE(OpenClipboard(nullptr));
  ASSERT_TRUE(EmptyClipboard());
  HGLOBAL mem = GlobalAlloc(GHND, 4);
  ASSERT_EQ(SetClipboardData(a, mem), mem);
  ASSERT_TRUE(CloseClipboard());
  EXPECT_TRUE(IsClipboardFormatAvailable(a));
  EXPECT_FALSE(IsClipboardFormatAvailable(b));
}

TEST_F(Clipboard, CallsNeedTheClipboardOpen) {
  EXPECT_FALSE(EmptyClipboard());
  EXPECT_EQ(GetLastError(), ERROR_CLIPBOARD_NOT_OPEN);
  EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, 1);
  EXPECT_EQ(SetClipboardData(CF_TEXT, mem), nullptr);
  EXPECT_FALSE(CloseClipboard());
  EXPECT_EQ(GlobalFree(mem), nullptr);
  // A released block is no block any more.
  EXPECT_EQ(GlobalLock(mem), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_EQ(SetClipboardData(CF_TEXT, nullptr), nullptr);
  EXPECT_EQ(SetClipboardData(CF_TEXT, mem), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  // One block cannot serve two formats.
  HGLOBAL text = GlobalAlloc(GMEM_MOVEABLE, 2);
  ASSERT_EQ(SetClipboardData(CF_TEXT, text), text);
  EXPECT_EQ(SetClipboardData(CF_TEXT, text), text);
  EXPECT_EQ(SetClipboardData(CF_OEMTEXT, text), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  CloseClipboard();
}

TEST_F(Clipboard, AnotherThreadWaitsUntilItIsClosed) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  BOOL other = 1;
  DWORD error = 0;
  std::thread([&] {
    other = OpenClipboard(nullptr);
    error = GetLastError();
  }).join();
  EXPECT_FALSE(other);
  EXPECT_EQ(error, ERROR_ACCESS_DENIED);
  CloseClipboard();
  std::thread([&] {
    other = OpenClipboard(nullptr);
    CloseClipboard();
  }).join();
  EXPECT_TRUE(other);
}

TEST_F(Clipboard, LockCountsAndSizes) {
  HGLOBAL mem = GlobalAlloc(GMEM_FIXED, 5);
  EXPECT_EQ(GlobalSize(mem), 5u);
  auto* p = static_cast<unsigned char*>(GlobalLock(mem));
  EXPECT_EQ(p[4], 0) << "blocks start zero-filled";
  EXPECT_EQ(GlobalLock(mem), p);
  EXPECT_TRUE(GlobalUnlock(mem));
  EXPECT_FALSE(GlobalUnlock(mem));
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  EXPECT_FALSE(GlobalUnlock(mem));
  EXPECT_EQ(GetLastError(), ERROR_NOT_LOCKED);
  EXPECT_EQ(GlobalFree(mem), nullptr);
}

std::u16string g_desktop;
bool g_desktopHasText = false;
int g_published = 0;

TEST_F(Clipboard, HookConnectsADesktopClipboard) {
  SetClipboardHook({[](std::u16string* text) {
                      if (!g_desktopHasText) return false;
                      *text = g_desktop;
                      return true;
                    },
                    [](const WCHAR* text, std::size_t n) {
                      ++g_published;
                      g_desktop = text ? std::u16string(text, n) : std::u16string();
                    }});
  g_published = 0;
  // What this process copies reaches the desktop when the clipboard closes.
  PutText("Dobrý den"_cz);
  EXPECT_EQ(g_published, 1);
  EXPECT_EQ(g_desktop, u"Dobrý den");
  // Reading publishes nothing.
  EXPECT_EQ(GetText<char>(CF_TEXT), std::string("Dobrý den"_cz));
  EXPECT_EQ(g_published, 1);

  // What another program copied is read when the clipboard opens.
  g_desktopHasText = true;
  g_desktop = u"z plochy ř";
  EXPECT_EQ(GetText<char>(CF_TEXT), std::string("z plochy ř"_cz));
  g_desktop = u"";
  EXPECT_EQ(GetText<char>(CF_TEXT), "");
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT)) << "an empty desktop clipboard empties ours";
  g_desktopHasText = false;
}

// The desktop of the next test: the registered blocks another program
// published, whether it answers, and what this process published.
std::vector<ClipboardFormatBlock> g_desktopBlocks;
bool g_desktopAnswers = false;
std::vector<ClipboardFormatBlock> g_publishedBlocks;
int g_formatPublications = 0;

// A block of a format on the clipboard, put as applications do.
void PutBlock(UINT format, const std::string& bytes) {
  HGLOBAL mem = GlobalAlloc(GHND, bytes.size());
  ASSERT_NE(mem, nullptr);
  std::memcpy(GlobalLock(mem), bytes.data(), bytes.size());
  GlobalUnlock(mem);
  ASSERT_EQ(SetClipboardData(format, mem), mem);
}

std::string BlockOf(UINT format) {
  std::string out = "(none)";
  if (!OpenClipboard(nullptr)) return "(not opened)";
  if (HGLOBAL h = GetClipboardData(format)) {
    out.assign(static_cast<const char*>(GlobalLock(h)), GlobalSize(h));
    GlobalUnlock(h);
  }
  CloseClipboard();
  return out;
}

TEST_F(Clipboard, RegisteredFormatsTravelByNameThroughTheHook) {
  ClipboardHook hook{nullptr, nullptr};
  hook.fetchFormats = [](std::vector<ClipboardFormatBlock>* blocks) {
    if (!g_desktopAnswers) return false;
    *blocks = g_desktopBlocks;
    return true;
  };
  hook.publishFormats = [](const ClipboardFormatBlock* blocks, std::size_t count) {
    ++g_formatPublications;
    g_publishedBlocks.assign(blocks, blocks + count);
  };
  SetClipboardHook(hook);
  g_formatPublications = 0;
  const UINT drawing = RegisterClipboardFormatA("Hook drawing");
  const UINT table = RegisterClipboardFormatA("Hook table");
  // A copy publishes every registered block under its name, the text and
  // standard formats not among them.
  ASSERT_TRUE(OpenClipboard(nullptr));
  ASSERT_TRUE(EmptyClipboard());
  PutBlock(drawing, std::string("\x01\x00\xFFkresba", 9));
  PutBlock(table, "tabulka");
  PutBlock(CF_DIB, "dib");
  ASSERT_TRUE(CloseClipboard());
  EXPECT_EQ(g_formatPublications, 1);
  ASSERT_EQ(g_publishedBlocks.size(), 2u);
  EXPECT_EQ(g_publishedBlocks[0].name, "HOOK DRAWING");
  EXPECT_EQ(std::string(g_publishedBlocks[0].bytes.begin(), g_publishedBlocks[0].bytes.end()),
            std::string("\x01\x00\xFFkresba", 9));
  EXPECT_EQ(g_publishedBlocks[1].name, "HOOK TABLE");
  // Reading publishes nothing; a desktop that keeps quiet leaves ours.
  EXPECT_EQ(BlockOf(table), "tabulka");
  EXPECT_EQ(g_formatPublications, 1);

  // Another program's blocks replace ours when the clipboard opens: a name
  // known here keeps its number, a new name is registered (case does not
  // count), and ours that the desktop lacks are gone.
  g_desktopAnswers = true;
  g_desktopBlocks = {{"hook drawing", {'x', 'y'}}, {"HOOK NEW FORMAT", {'n'}}, {"", {'e'}}};
  EXPECT_EQ(BlockOf(drawing), "xy");
  EXPECT_FALSE(IsClipboardFormatAvailable(table));
  const UINT fresh = RegisterClipboardFormatA("Hook new format");
  EXPECT_TRUE(IsClipboardFormatAvailable(fresh));
  EXPECT_EQ(BlockOf(fresh), "n");
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_DIB)) << "the picture is the picture hook's";
  // The desktop emptied of them: none left here.
  g_desktopBlocks.clear();
  EXPECT_EQ(BlockOf(drawing), "(none)");
  EXPECT_FALSE(IsClipboardFormatAvailable(fresh));
  // Emptied here: an empty publication.
  g_desktopAnswers = false;
  ASSERT_TRUE(OpenClipboard(nullptr));
  ASSERT_TRUE(EmptyClipboard());
  ASSERT_TRUE(CloseClipboard());
  EXPECT_EQ(g_formatPublications, 2);
  EXPECT_TRUE(g_publishedBlocks.empty());
}

} // namespace
} // namespace w32
