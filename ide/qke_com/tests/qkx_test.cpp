// Compiled application files: Save through the core's compiler, the golden
// files read with and without the module, Load's checks in their order,
// the blocks and their bounds, and failed saves that leave the target.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "qk_comp/buffers.h"
#include "qk_comp/compiler.h"
#include "qk_err/codes.h"
#include "qk_main/core.h"
#include "qk_main/ide.h"
#include "qke_com/qkx.h"
#include "utilkit/cipher.h"
#include "utilkit/keybytes.h"
#include "views/vtape.h"
#include "views/vview.h"

namespace qkx_tests {

namespace fs = std::filesystem;
using qk::DWORD;
using qke_QKX::CQKXFileBuffer;

// A missing file gives an empty string, not an error, so a test that depends on the contents has
// to check for that itself.
std::string ReadBytes(const fs::path& p) {
  std::stringstream s;
  s << std::ifstream(p, std::ios::binary).rdbuf();
  return s.str();
}

void WriteBytes(const fs::path& p, const std::string& bytes) {
  // The temporary stream is destroyed at the end of this statement, which flushes and closes it,
  // so the bytes can be read back as soon as the function returns.
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// Reads four bytes, lowest first, whatever the byte order of the machine: bytes 05 00 00 00 give
// 5. The caller must make sure that at + 3 lies inside the string.
std::uint32_t U32(const std::string& b, std::size_t at) {
  std::uint32_t v = 0;
  // The cast to an unsigned byte matters where char is signed: a byte such as 0x8A would otherwise
  // be sign-extended and set all the higher bits.
  for (int i = 3; i >= 0; --i) v = (v << 8) | std::uint8_t(b[at + i]);
  return v;
}

// The inverse of U32. It overwrites four existing bytes and does not grow the string.
void PutU32(std::string& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = char(v >> (8 * i));
}

// Fixed key values for the golden files.
std::uint32_t FixedKeyValue(DWORD index) { return 0x1F2E3D4Cu + 0x01010101u * index; }

// An environment that records the messages DisplayError gets.
class CRecordingIDE : public qk_main::CIDE {
 public:
  // Keeps the message text alone, in order of arrival, so a test can check both how many errors
  // were shown and that they were not blank.
  void DisplayError(const qk_vinst::TErrorRecord& record, bool) override { Errors.push_back(record.Message); }
  std::vector<std::string> Errors;
};

// The dialog script of the test: its lines, and the setting pointed at it.
class CDialogScript {
 public:
  explicit CDialogScript(const fs::path& file, const std::vector<std::string>& lines) : file_(file) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    for (const auto& l : lines) out << l << "\n";
    out.close();
    ::setenv("QK_DIALOG_ANSWERS", file.c_str(), 1);
  }
  // Clears the setting at the end of the scope, so a later Open in the same test finds no script.
  // The file itself stays until TearDown removes the folder.
  ~CDialogScript() { ::unsetenv("QK_DIALOG_ANSWERS"); }

 private:
  fs::path file_;
};

// Each test gets its own folder and its own environment and background objects, which stand in for
// the global ones while it runs. The helpers below wrap saving, opening and reading, so that the
// tests differ only in their bytes and expected codes.
class Qkx : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(view::Init_());
    qke_QKX::Init_();
  }
  void SetUp() override {
    // The process id and the test name keep parallel runs apart. The folder is emptied first,
    // because a process id can come round again and leave old files under the same name.
    folder = fs::temp_directory_path() /
             ("qke_qkx_" + std::to_string(::getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
    // The globals will point at members of this fixture, so the earlier pointers are kept and put
    // back in TearDown; otherwise they would dangle once the fixture is destroyed.
    previousIDE = qk_main::PIDE;
    qk_main::PIDE = &ide;
    previousBackground = qk_main::PBackground;
    qk_main::PBackground = &background;
    qke_QKX::SetKeyValueSource(nullptr);
  }
  void TearDown() override {
    // A test that installs FixedKeyValue may end early on a failed assertion, so the source is
    // dropped here and not in the test.
    qke_QKX::SetKeyValueSource(nullptr);
    qk_main::PIDE = previousIDE;
    qk_main::PBackground = previousBackground;
    std::error_code ec;
    // The error_code overload does not throw on a file system error, so a folder that resists
    // removal does not fail the test.
    fs::remove_all(folder, ec);
  }
  // Saves a source text as a QKX file at path.
  DWORD SaveText(const std::string& text, const fs::path& path, const char* password = nullptr) {
    qk_comp::CLinkBuffer source;
    source.Init(text.data(), DWORD(text.size()));
    qk_comp::CCompiler compiler;
    const std::string p = path.string();
    const DWORD n = password ? DWORD(std::strlen(password)) : 0;
    // Protection is passed as a flag of its own, apart from the length: a null password means an
    // open file, while an empty string would ask for a protected one with a password of length 0.
    return qke_QKX::Save(DWORD(p.size()), p.c_str(), &compiler, &source, password != nullptr, n,
                         password ? password : "");
  }
  // The stream the compiler writes for a text.
  static std::string TokenStream(const std::string& text) {
    qk_comp::CLinkBuffer source;
    source.Init(text.data(), DWORD(text.size()));
    qk_comp::CRWBuffer tokens;
    tokens.Init(0);
    tokens.PrepareWrite(true);
    qk_comp::CCompiler compiler;
    char err[512] = {};
    EXPECT_TRUE(compiler.ConvertTextToTokens(sizeof err - 1, err, &source, &tokens)) << err;
    // Writing is closed before the size is taken, and the buffer is switched to reading before the
    // bytes are copied out; the steps depend on this order.
    tokens.WrittingFinished();
    std::string out(tokens.GetDataSize(), '\0');
    tokens.PrepareRead();
    EXPECT_TRUE(tokens.GetSourceText(0, DWORD(out.size()), out.data()));
    return out;
  }
  // Opens a file as the environment does; the code of Load.
  static DWORD Open(CQKXFileBuffer& buffer, const fs::path& path) {
    const std::string p = path.string();
    const DWORD code = buffer.InitPath(DWORD(p.size()), p.c_str(), qke_QKX::kReadFlags, qke_QKX::kBlockSize);
    // Load runs only on a buffer that opened. The caller gets one code for both steps, so a
    // nonzero result may come from either.
    return code != 0 ? code : qke_QKX::Load(buffer);
  }
  // Every byte of the stream read back through the buffer; the load error
  // of the buffer when reading ended early.
  static std::string ReadStream(CQKXFileBuffer& buffer, DWORD& loadError) {
    std::string out;
    buffer.PrepareRead();
    char c = 0;
    while (buffer.ReadChar(c)) out += c;
    // ReadChar returns false both at the end of the stream and when a block is refused, so the
    // error has to be asked for afterwards to tell the two apart.
    loadError = buffer.GetLoadError();
    return out;
  }

  fs::path folder;
  CRecordingIDE ide;
  view::CBackground background;
  qk_main::CIDE* previousIDE = nullptr;
  view::CNodeView* previousBackground = nullptr;
};

TEST_F(Qkx, GoldenFilesAreWrittenByteForByte) {
  // The key values are stored in the block table and also go into the block keys, so they must be
  // fixed for two saves of one text to agree byte for byte.
  qke_QKX::SetKeyValueSource(FixedKeyValue);
  const std::string app = ReadBytes(fs::path(QK_TEST_DATA_DIR) / "qkx" / "app.qk");
  ASSERT_FALSE(app.empty());
  struct {
    const char* golden;
    const char* password;
  } cases[] = {{"app.qkx", nullptr}, {"app_heslo.qkx", "heslo"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.golden);
    const fs::path out = folder / c.golden;
    ASSERT_EQ(0u, SaveText(app, out, c.password));
    const fs::path golden = fs::path(QK_TEST_DATA_DIR) / "qkx" / c.golden;
    // With the variable set to exactly "1" the new output replaces the golden first, so the
    // comparison below then passes by construction. Such a run records the format and does not
    // test it.
    if (std::getenv("QK_UPDATE_GOLDEN") && std::string(std::getenv("QK_UPDATE_GOLDEN")) == "1")
      fs::copy_file(out, golden, fs::copy_options::overwrite_existing);
    EXPECT_EQ(ReadBytes(golden), ReadBytes(out));
  }
}

// The goldens read by offset with the ciphers alone: the clear fields, the
// deciphered header and every block under the key the format gives.
TEST_F(Qkx, GoldenFilesReadWithoutTheModule) {
  const std::string app = ReadBytes(fs::path(QK_TEST_DATA_DIR) / "qkx" / "app.qk");
  const std::string stream = TokenStream(app);
  const std::string keyText = qke_QKX::KeyText();
  // The block key below is built from 20 bytes of this text, one for one, so another length would
  // make that loop wrong.
  ASSERT_EQ(20u, keyText.size());
  struct {
    const char* golden;
    std::string keyWith;
    std::uint32_t flags;
  } cases[] = {{"app.qkx", keyText, 0x1}, {"app_heslo.qkx", "heslo", 0x101}};
  // The key for the header is the one thing that differs between the two files: the key text for
  // the open one, the password for the protected one. The flags differ by 0x100, the bit that
  // marks protection.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.golden);
    std::string f = ReadBytes(fs::path(QK_TEST_DATA_DIR) / "qkx" / c.golden);
    // The fixed part is 180 bytes: 28 in the clear, then 152 enciphered. The block table starts
    // right behind it.
    ASSERT_GE(f.size(), 180u);
    // The length 6 is given because the literal contains a zero byte, at which a plain C string
    // would end.
    EXPECT_EQ(std::string(".QKX\x1A\0", 6), f.substr(0, 6));
    EXPECT_EQ(1, std::uint8_t(f[10]) | (std::uint8_t(f[11]) << 8));
    EXPECT_EQ(5, std::uint8_t(f[12]) | (std::uint8_t(f[13]) << 8));
    EXPECT_EQ(5u, U32(f, 14));
    EXPECT_EQ(c.flags, U32(f, 20));
    EXPECT_EQ(std::string("\x76\x8A\x2D\xE9"), f.substr(24, 4));
    std::uint8_t key[8];
    utilkit::MakeKey8(DWORD(c.keyWith.size()), reinterpret_cast<const std::uint8_t*>(c.keyWith.data()),
                      DWORD(c.keyWith.size()), key);
    // Deciphers in place, so from here on offsets 28 to 179 of f hold clear text and can be read
    // with U32 like the rest.
    ASSERT_EQ(0u, utilkit::CipherDecrypt(3, f.data() + 28, 152, 8, key, 0, nullptr));
    // The deciphered header begins with the very key that opened it. That is how a wrong password
    // can be told from a right one without storing anything in the clear.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(key), 8), f.substr(28, 8));
    const std::uint32_t n = U32(f, 164);
    EXPECT_EQ(0u, U32(f, 168));
    // The count follows from the length of the source text, not of the token stream: anything
    // below 131072 bytes gives 1, exactly 131072 gives 2.
    EXPECT_EQ(app.size() / 131072 + 1, n);
    // The data starts right behind the table of 12-byte entries, so one block puts it at 180 + 12
    // = 192.
    EXPECT_EQ(180 + 12 * n, U32(f, 6));
    std::string joined;
    for (std::uint32_t i = 0; i < n; ++i) {
      const std::uint32_t length = U32(f, 180 + 12 * i), offset = U32(f, 184 + 12 * i),
                          value = U32(f, 188 + 12 * i);
      // Blocks lie at a fixed step of 131072 bytes, so a block's place follows from its index
      // alone.
      EXPECT_EQ(180 + 12 * n + 131072 * i, offset);
      EXPECT_EQ(FixedKeyValue(i), value);
      std::uint8_t blockKey[20];
      // Byte j of the key text is XORed with the first j + 1 bytes of the value, lowest first, and
      // from j = 3 on with all four. For block 0 the value 0x1F2E3D4C gives the masks 4C, 71, 5F
      // and then 40 for the remaining bytes. The key text is used here for the protected file as
      // well; its password goes into the header key alone.
      for (int j = 0; j < 20; ++j) {
        std::uint8_t b = std::uint8_t(keyText[j]);
        for (int k = 0; k <= std::min(j, 3); ++k) b ^= std::uint8_t(value >> (8 * k));
        blockKey[j] = b;
      }
      std::string block = f.substr(offset, length);
      // Each block is deciphered from a fresh start under its own key, so one block can be read
      // without those before it.
      ASSERT_EQ(0u, utilkit::CipherDecrypt(8, block.data(), length, 20, blockKey, 0, nullptr));
      joined += block;
    }
    EXPECT_EQ(stream, joined);
  }
}

TEST_F(Qkx, LoadReadsTheGoldensAndCompilesTheirStream) {
  const std::string stream = TokenStream(ReadBytes(fs::path(QK_TEST_DATA_DIR) / "qkx" / "app.qk"));
  {
    CQKXFileBuffer buffer;
    ASSERT_EQ(0u, Open(buffer, fs::path(QK_TEST_DATA_DIR) / "qkx" / "app.qkx"));
    EXPECT_EQ(qk_expr::kSourceTypeTokens, buffer.GetTypeOfSourceCode());
    DWORD error = 0;
    EXPECT_EQ(stream, ReadStream(buffer, error));
    EXPECT_EQ(0u, error);
  }
  {
    // The protected twin, its password from the dialog script.
    CDialogScript script(folder / "answers", {"heslo"});
    CQKXFileBuffer buffer;
    ASSERT_EQ(0u, Open(buffer, fs::path(QK_TEST_DATA_DIR) / "qkx" / "app_heslo.qkx"));
    DWORD error = 0;
    EXPECT_EQ(stream, ReadStream(buffer, error));
  }
}

// Each case damages one thing in a good file and leaves the rest intact, so the code returned
// shows which check refused it. The cases run from the earliest check to the latest.
TEST_F(Qkx, LoadRefusesMalformedHeadersInOrderWithoutAskingForAPassword) {
  const fs::path good = folder / "good.qkx";
  ASSERT_EQ(0u, SaveText("var x : real; end_var;", good));
  const std::string g = ReadBytes(good);
  // The version is a clear field at offset 14, so it can be changed without touching the
  // enciphered header. Version 5 is the one accepted; 1 and 4 are refused as bad, 0 and 6 as
  // unknown.
  auto version = [&](std::uint32_t v) {
    std::string b = g;
    PutU32(b, 14, v);
    return b;
  };
  std::string wrongId = g;
  wrongId[2] = 'Y';
  std::string wrongMagic = g;
  wrongMagic[25] ^= 1;
  // The header is whole and deciphers, but its one table entry needs bytes 180 to 191 and the file
  // ends after 184.
  std::string shortTable = g.substr(0, 180 + 4);
  std::string protectedFlag = g;
  // The flags are in the clear too, so the file now claims protection while its header is still
  // enciphered under the key text. Load takes the answer as the password, and the header does not
  // open under it.
  PutU32(protectedFlag, 20, 0x101);
  const struct {
    const char* what;
    std::string bytes;
    DWORD code;
  } cases[] = {
      {"17 bytes", g.substr(0, 17), qk_err::ecBadQKXFileSignature},
      {"18 good bytes", g.substr(0, 18), qk_err::ecBadQKXFileSignature},
      {"179 bytes", g.substr(0, 179), qk_err::ecBadQKXFileSignature},
      {"identifier", wrongId, qk_err::ecBadQKXFileSignature},
      {"version 0", version(0), qk_err::ecUnknownQKXFileVersion},
      {"version 1", version(1), qk_err::ecBadQKXFileVersion},
      {"version 4", version(4), qk_err::ecBadQKXFileVersion},
      {"version 6", version(6), qk_err::ecUnknownQKXFileVersion},
      {"magic", wrongMagic, qk_err::ecBadQKXFileSignature},
      {"table past the end", shortTable, qk_err::ecBadQKXFileSignature},
  };
  // A script whose answer would be taken if anything asked.
  CDialogScript script(folder / "answers", {"asked"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path p = folder / "bad.qkx";
    WriteBytes(p, c.bytes);
    CQKXFileBuffer buffer;
    EXPECT_EQ(c.code, Open(buffer, p));
  }
  // Nothing above asked: the one answer is still there for a protected file
  // (whose header does not decipher under it).
  const fs::path p = folder / "protected.qkx";
  WriteBytes(p, protectedFlag);
  CQKXFileBuffer buffer;
  EXPECT_EQ(qk_err::ecBadQKXPassword, Open(buffer, p));
}

// N and R come from the deciphered header: files written with a forged
// count, checked against the file's size before anything is allocated.
TEST_F(Qkx, CountsPastTheFileAreRefused) {
  const fs::path good = folder / "good.qkx";
  ASSERT_EQ(0u, SaveText("var x : real; end_var;", good));
  const std::string keyText = qke_QKX::KeyText();
  std::uint8_t key[8];
  utilkit::MakeKey8(20, reinterpret_cast<const std::uint8_t*>(keyText.data()), 20, key);
  // Deciphers the header, changes one field and enciphers it again under the same key. The key
  // stored at its start still matches, so Load gets past the password check and it is the forged
  // field that is refused. The offset must lie between 28 and 176.
  auto forged = [&](std::size_t offset, std::uint32_t value) {
    std::string f = ReadBytes(good);
    utilkit::CipherDecrypt(3, f.data() + 28, 152, 8, key, 0, nullptr);
    PutU32(f, offset, value);
    utilkit::CipherEncrypt(3, f.data() + 28, 152, 8, key, 0, nullptr);
    return f;
  };
  // The large counts are picked for 32-bit overflow. 0x40000000 entries of 12 bytes wrap to 0, and
  // 180 + 12 * 0xFFFFFFFF wraps to 168; both would seem to fit the file, so the size has to be
  // computed in a wider type.
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {{"N larger than the file", forged(164, 0x40000000)},
               {"R past the end", forged(168, 1000)},
               {"N at the 32-bit limit", forged(164, 0xFFFFFFFF)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path p = folder / "forged.qkx";
    WriteBytes(p, c.bytes);
    CQKXFileBuffer buffer;
    EXPECT_EQ(qk_err::ecBadQKXFileSignature, Open(buffer, p));
  }
}

TEST_F(Qkx, PasswordsAreAskedOnlyForProtectedFiles) {
  const fs::path open = folder / "open.qkx", guarded = folder / "guarded.qkx";
  ASSERT_EQ(0u, SaveText("var x : real; end_var;", open));
  ASSERT_EQ(0u, SaveText("var x : real; end_var;", guarded, "abcdefghijklmnop"));
  {
    // No script at all: an open file opens, a protected one is refused.
    CQKXFileBuffer a, b;
    EXPECT_EQ(0u, Open(a, open));
    EXPECT_EQ(qk_err::ecBadQKXPassword, Open(b, guarded));
  }
  const struct {
    const char* what;
    std::vector<std::string> lines;
    DWORD code;
  } cases[] = {
      {"right", {"abcdefghijklmnop"}, 0},
      {"wrong", {"nesprávné"}, qk_err::ecBadQKXPassword},
      {"cancel", {"cancel"}, qk_err::ecBadQKXPassword},
      {"empty script", {}, qk_err::ecBadQKXPassword},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CDialogScript script(folder / (std::string("answers_") + c.what), c.lines);
    CQKXFileBuffer buffer;
    EXPECT_EQ(c.code, Open(buffer, guarded));
    // A refused password must stop Load before it allocates or reads the block table, so the
    // pointer is still null.
    if (c.code != 0) {
      // Nothing past the header was read: no table.
      EXPECT_EQ(nullptr, buffer.blockTable);
    }
  }
  // The header key samples a long password: another password that agrees
  // in the sampled characters opens the file too.
  std::string twin;
  // The loop has no step because its body runs once: either a twin is found, or the assertion at
  // its end leaves the test.
  for (std::string candidate = "abcdefghijklmnop"; twin.empty();) {
    std::uint8_t want[8], got[8];
    utilkit::MakeKey8(16, reinterpret_cast<const std::uint8_t*>("abcdefghijklmnop"), 16, want);
    for (std::size_t i = 0; i < candidate.size() && twin.empty(); ++i) {
      std::string other = candidate;
      // Replaces one character at a time and compares the derived keys. The password holds no 'Z',
      // so every candidate really differs from it, and an equal key means that position does not
      // count.
      other[i] = 'Z';
      utilkit::MakeKey8(16, reinterpret_cast<const std::uint8_t*>(other.data()), 16, got);
      if (std::memcmp(want, got, 8) == 0) twin = other;
    }
    ASSERT_FALSE(twin.empty()) << "every character is sampled";
  }
  CDialogScript script(folder / "answers_twin", {twin});
  CQKXFileBuffer buffer;
  EXPECT_EQ(0u, Open(buffer, guarded));
}

// Covers both ends: an empty stream, which still gets one block, and a text well beyond 131072
// characters, which has to be split.
TEST_F(Qkx, BlocksSplitAtTheirSizeAndReadBack) {
  // One-letter names: the stream (kind, length, letter) is longer than the text.
  std::string letters;
  while (letters.size() < 200000) letters += "a b c ";
  const std::string big = std::string("comment ") + letters + "end_comment;";
  const struct {
    const char* what;
    std::string text;
  } cases[] = {{"empty", ""}, {"one-letter names", big}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path p = folder / "blocks.qkx";
    ASSERT_EQ(0u, SaveText(c.text, p));
    const std::string stream = TokenStream(c.text);
    const std::string f = ReadBytes(p);
    const std::uint32_t dataStart = U32(f, 6);
    // The ciphers add no padding and the blocks have no gaps, so the file is exactly the header,
    // the table and the stream.
    EXPECT_EQ(f.size(), dataStart + stream.size());
    CQKXFileBuffer buffer;
    ASSERT_EQ(0u, Open(buffer, p));
    const std::uint32_t n = buffer.header.BlockCount;
    EXPECT_GE(std::uint64_t(n) * 131072, stream.size());
    if (c.text.empty()) {
      EXPECT_EQ(1u, n);
    }
    // The second condition skips table entries that no data reached, as the table may have room
    // for more than the stream fills. The 64-bit constant keeps the product from wrapping.
    for (std::uint32_t i = 0; i < n && 131072ull * i < stream.size(); ++i) {
      EXPECT_EQ(dataStart + 131072 * i, buffer.blockTable[i].FileOffset);
      EXPECT_EQ(std::min<std::size_t>(131072, stream.size() - 131072ull * i), buffer.blockTable[i].StoredLength);
      // Compares the block with all earlier ones, so every pair is covered: two blocks with one
      // key value would share one key.
      for (std::uint32_t k = 0; k < i; ++k) EXPECT_NE(buffer.blockTable[k].KeyValue, buffer.blockTable[i].KeyValue);
    }
    DWORD error = 0;
    EXPECT_EQ(stream, ReadStream(buffer, error));
    EXPECT_EQ(0u, error);
  }
}

// The boundary between one block and two: 131072 bytes must fill the first entry and leave the
// second at 0, while one byte more must move into the second.
TEST_F(Qkx, PayloadOfExactlyOneBlockAndOneByteMore) {
  for (const std::size_t size : {std::size_t(131072), std::size_t(131073)}) {
    SCOPED_TRACE(size);
    const std::string payload(size, 'p');
    // A file written through the buffer itself, as Save writes the stream.
    const fs::path p = folder / "payload.qkx";
    {
      std::ofstream(p, std::ios::binary | std::ios::trunc).close();
      CQKXFileBuffer w;
      const std::string ps = p.string();
      ASSERT_EQ(0u, w.InitPath(DWORD(ps.size()), ps.c_str(), qke_QKX::kWriteFlags, qke_QKX::kBlockSize));
      ASSERT_EQ(0u, w.PrepareWrite(true));
      // The table must exist before any payload is stored, because the buffer fills in its entries
      // as it writes blocks. The trailing parentheses zero them, so an entry that was not reached
      // reads as length 0.
      w.header.BlockCount = 2;
      w.blockTable = new qke_QKX::TQKXBlockEntry[2]();
      // Two entries of 12 bytes follow the 180-byte header, so the data starts at 204.
      w.SetDataStart(180 + 24);
      std::string head(180 + 24, '\0');
      ASSERT_EQ(0u, w.StoreBinaryBlock(head.data(), DWORD(head.size())));
      // The header and table area is written out on its own, so that the payload starts a new
      // block at offset 204 and is counted as block 0.
      ASSERT_EQ(0u, w.SaveBlock(w.GetBlockStart(), w.GetBlockLength()));
      ASSERT_EQ(0u, w.StoreBinaryBlock(payload.data(), DWORD(payload.size())));
      const qke_QKX::TQKXBlockEntry* t = w.blockTable;
      // Storing the payload writes out a block when it is full; the rest stays in the buffer until
      // this call. The lengths are checked only after it.
      ASSERT_EQ(0u, w.SaveBlock(w.GetBlockStart(), w.GetBlockLength()));
      EXPECT_EQ(131072u, t[0].StoredLength);
      EXPECT_EQ(size - 131072, t[1].StoredLength);
      if (size > 131072) {
        EXPECT_EQ(180u + 24 + 131072, t[1].FileOffset);
      }
    }
  }
}

// Load accepts all these files, since the header and the size of the table are right. An entry is
// checked when its block is about to be read, so the fault appears as a load error during reading.
TEST_F(Qkx, EntriesOutsideTheFileEndTheReading) {
  const fs::path good = folder / "good.qkx";
  std::string text;
  while (text.size() < 150000) text += "abcdefghij ";
  ASSERT_EQ(0u, SaveText(text, good));
  const std::string g = ReadBytes(good);
  // Changes one field of the first table entry: field 0 is the stored length, at offset 180, and
  // field 1 the file offset, at 184. The table is in the clear, so nothing needs enciphering
  // again.
  auto entry = [&](std::size_t field, std::uint32_t value) {
    std::string f = g;
    PutU32(f, 180 + 4 * field, value);
    return f;
  };
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {{"past the file", entry(1, std::uint32_t(g.size()) - 10)},
               {"longer than a block", entry(0, 131073)},
               {"before the data start", entry(1, 100)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path p = folder / "entries.qkx";
    WriteBytes(p, c.bytes);
    CQKXFileBuffer buffer;
    ASSERT_EQ(0u, Open(buffer, p));
    DWORD error = 0;
    EXPECT_TRUE(ReadStream(buffer, error).empty());
    EXPECT_EQ(qk_err::ecBadQKXFileSignature, error);
  }
  {
    // A file cut behind its first block: the second block's entry reaches past the end.
    const fs::path p = folder / "cut.qkx";
    // Keeps the whole first block and five bytes of the second. The reader must deliver the 131072
    // good characters and none of the five before it reports the error.
    WriteBytes(p, g.substr(0, U32(g, 6) + 131072 + 5));
    CQKXFileBuffer buffer;
    ASSERT_EQ(0u, Open(buffer, p));
    DWORD error = 0;
    EXPECT_EQ(131072u, ReadStream(buffer, error).size());
    EXPECT_EQ(qk_err::ecBadQKXFileSignature, error);
  }
}

TEST_F(Qkx, FailedSavesLeaveTheTargetAndNoTemporaryFile) {
  const fs::path temp = folder / "tmp";
  fs::create_directories(temp);
  ::setenv("TMPDIR", (temp.string() + "/").c_str(), 1);
  const fs::path locked = folder / "locked";
  fs::create_directories(locked);
  const fs::path target = locked / "app.qkx";
  WriteBytes(target, "old contents");
  // Without write permission no file can be created or replaced in the folder, though the old
  // target can still be read.
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
  // Permission bits do not hold root back, so the refusal is tested only for other users.
  const bool root = ::geteuid() == 0;
  if (!root) {
    EXPECT_NE(0u, SaveText("var x : real; end_var;", target)) << "a folder that cannot be written";
  }
  // Write permission is needed again for the later saves, and for TearDown to delete the folder.
  fs::permissions(locked, fs::perms::owner_all, fs::perm_options::replace);
  EXPECT_EQ("old contents", ReadBytes(target));

  // A lexical error: the conversion's message reaches DisplayError.
  EXPECT_EQ(qk_err::ecGenericCompileError, SaveText("var x 'never closed", target));
  EXPECT_EQ("old contents", ReadBytes(target));
  // A count of exactly one also shows that the save into the locked folder reported through its
  // return code alone and not through DisplayError.
  ASSERT_EQ(1u, ide.Errors.size());
  EXPECT_FALSE(ide.Errors[0].empty());

  // A save that succeeds replaces the target.
  EXPECT_EQ(0u, SaveText("var x : real; end_var;", target));
  EXPECT_EQ(".QKX", ReadBytes(target).substr(0, 4));
  // TMPDIR points to this folder, so a working file left by either the failed or the successful
  // saves would show up here.
  for (const auto& e : fs::directory_iterator(temp)) ADD_FAILURE() << "left behind: " << e.path();
  for (const auto& e : fs::directory_iterator(locked))
    EXPECT_EQ("app.qkx", e.path().filename().string()) << "left behind beside the target";
  ::unsetenv("TMPDIR");
}

// The type comes from the name alone, in any letter case: the files hold just "x" and Load is not
// called. A file named "qkx" has no extension and counts as text.
TEST_F(Qkx, TypeOfSourceCodeFollowsTheExtension) {
  const struct {
    const char* name;
    DWORD type;
  } cases[] = {{"APP.QKX", qk_expr::kSourceTypeTokens}, {"app.qk", qk_expr::kSourceTypeText},
               {"app.Qkx", qk_expr::kSourceTypeTokens}, {"qkx", qk_expr::kSourceTypeText}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path p = folder / c.name;
    WriteBytes(p, "x");
    CQKXFileBuffer buffer;
    const std::string ps = p.string();
    ASSERT_EQ(0u, buffer.InitPath(DWORD(ps.size()), ps.c_str(), qke_QKX::kReadFlags, qke_QKX::kBlockSize));
    EXPECT_EQ(c.type, buffer.GetTypeOfSourceCode());
  }
  // A buffer that was not given a path has no extension to judge by and must answer text.
  CQKXFileBuffer none;
  EXPECT_EQ(qk_expr::kSourceTypeText, none.GetTypeOfSourceCode());
}

}  // namespace qkx_tests
