// The kept seeds of the library's fuzz targets are what the tests' writer
// makes (QK_UPDATE_GOLDEN=1 writes them anew): libraries of every version
// with each record, and chunk streams with their capacities.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "golden_files.h"
#include "library_writer.h"

namespace {

using drawlib_test::Bytes;
using drawlib_test::TWriter;

// Joins the parts in the order given; an empty part adds nothing.
Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes b;
  for (const Bytes& p : parts) b.insert(b.end(), p.begin(), p.end());
  return b;
}

// Builds the seeds in memory from fixed values, so each run yields the same bytes for CheckSeeds
// to compare with the kept files.
std::vector<std::pair<std::string, Bytes>> LibrarySeeds() {
  std::vector<std::pair<std::string, Bytes>> seeds;
  const Bytes drawing = drawlib_test::EmptyDrawing();
  // One drawing followed by each kind of extra: local data, two tables and two procedures, the
  // second with storage byte 0, so both storage forms are met.
  const Bytes full = Concat({drawing, drawlib_test::LocalChunk("var\r\n  n : integer;\r\nend_var;\r\n"),
                             drawlib_test::TableChunk(".EXP", Bytes(12, 1)), drawlib_test::TableChunk(".CLR", Bytes(5, 2)),
                             drawlib_test::ProceduresChunk({drawlib_test::ProcedureChunk("A#", "procedure A();\r\nbegin\r\nend_procedure;\r\n"),
                                                            drawlib_test::ProcedureChunk("B#", "procedure B();", 0)})});
  for (std::uint32_t version : {0x30000u, 0x40000u, 0x50000u}) {
    TWriter w = drawlib_test::Header(version, drawlib_test::AnsiZ("Seed"));
    drawlib_test::Item(w, version, drawlib_test::AnsiZ("one"), full, 1);
    // The final true writes item length 0, which makes a reader find the item's end from its
    // content.
    drawlib_test::Item(w, version, drawlib_test::AnsiZ("two"), drawing, 2, true);
    // The high word names the seed: 0x30000 >> 16 is 3, giving items_3.
    seeds.emplace_back("items_" + std::to_string(version >> 16), w.b);
  }
  TWriter wide;
  wide.Wide(u"Čerpadla");
  TWriter w = drawlib_test::Header(0x50000, wide.b);
  TWriter texts;
  texts.Wide(u"Čerpadlo").Wide(u"Poznámka");
  drawlib_test::Item(w, 0x50000, texts.b, drawing, 3);
  seeds.emplace_back("wide_texts", w.b);
  seeds.emplace_back("header_only", drawlib_test::Header(0x50000, drawlib_test::AnsiZ("Empty")).b);
  return seeds;
}

std::vector<std::pair<std::string, Bytes>> CodecSeeds() {
  std::vector<std::pair<std::string, Bytes>> seeds;
  // The capacity goes first as 16 bits, then the packed text, so one seed carries both inputs of
  // the codec.
  auto seed = [&](const std::string& name, const std::string& text, std::uint16_t capacity) {
    TWriter w;
    w.U16(capacity).Raw(drawlib_test::Compressed(text));
    seeds.emplace_back(name, w.b);
  };
  seed("abc", "abc", 63);
  seed("runs", std::string(3000, 'a') + std::string(2000, 'b'), 8191);
  std::string mixed;
  // 7919 % 26 is 15, so the letters run a, p, e, t and come round after 26 steps: a fixed text
  // without runs of one letter.
  for (int i = 0; i < 6000; ++i) mixed += char('a' + (i * 7919) % 26);
  seed("mixed", mixed, 8191);
  return seeds;
}

// In update mode the file is written first and then still read back and compared. A failed write
// leaves this function at once, skipping the seeds after it.
void CheckSeeds(const std::string& folder, const std::vector<std::pair<std::string, Bytes>>& seeds) {
  for (const auto& [name, bytes] : seeds) {
    const std::string path = std::string(QK_TEST_DATA_DIR) + "/fuzz/" + folder + "/" + name;
    if (UpdateGoldens()) {
      ASSERT_TRUE(drawlib_test::PutFile(path, bytes)) << path;
    }
    EXPECT_EQ(drawlib_test::FileBytes(path), bytes) << path;
  }
}

TEST(LibrarySeeds, AreTheWritersOutput) {
  CheckSeeds("vi_cnvs_library", LibrarySeeds());
  CheckSeeds("vi_cnvs_lzw", CodecSeeds());
}

}  // namespace
