// The format registry: data ids, detection, the open, save and compression
// lists, the reader and save dispatch, and the plug-in lists.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dv_pict/codecs.h"
#include "dv_pict/registry.h"
#include "dv_pict/texts.h"
#include "pict_fixtures.h"
#include "views/vcore.h"
#include "views/vstream.h"

namespace pict_tests {

using namespace img_dlg;

namespace {

// Runs GetImageType on the bytes and gives its id as text. The stream is first moved to the
// middle, so a right answer shows that detection reads from the start, and the position check
// shows that it leaves the stream at 0 for the reader that follows.
std::string Type(const Bytes& bytes, const char* hint) {
  vstream::CMemoryStream s;
  s.Init(bytes.b.data(), static_cast<std::uint32_t>(bytes.size()));
  s.Seek(static_cast<std::uint32_t>(bytes.size() / 2));
  const std::string type = vdata::IdText(GetImageType(&s, hint));
  EXPECT_EQ(0u, s.GetPos());
  return type;
}

}  // namespace

TEST(Registry, DataIdOfName) {
  struct Case {
    const char* name;
    std::uint32_t high;
    const char* id;
  };
  // Ids come out in upper case with their dot, or empty for a name without one. A highest index of
  // 3 leaves room for three characters and the zero, so a.tiff gives .TI. The last name's
  // extension of 37 characters is cut to 31.
  for (const Case& c : {Case{"c:\\pics.old\\photo.jpeg", kIdHigh, ".JPEG"}, Case{"icon.Nic", kIdHigh, ".NIC"},
                        Case{"readme", kIdHigh, ""}, Case{"a.tiff", 3, ".TI"},
                        Case{"long.abcdefghijklmnopqrstuvwxyz0123456789", kIdHigh, ".ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"}}) {
    char id[kIdHigh + 1];
    // Filled with x, so that a zero found below was written by GetDataId and did not stand there
    // before.
    std::memset(id, 'x', sizeof id);
    GetDataId(static_cast<std::uint32_t>(std::strlen(c.name)), c.name, c.high, id);
    // The id ends within its highest index, whatever the name's length.
    ASSERT_NE(std::memchr(id, 0, c.high + 1), nullptr) << c.name;
    EXPECT_STREQ(id, c.id) << c.name;
  }
}

TEST(Registry, Detection) {
  // These bytes carry no signature that detection goes by: the table expects .TGA only when the
  // hint says so, and .NIL with another hint or none.
  const Bytes targa = Bytes().raw({0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 24, 0}).fill(12, 0x80);
  struct Case {
    Bytes bytes;
    const char* hint;
    const char* type;
  };
  const Case cases[] = {
      {Bytes().tag("GIF89a").fill(10), nullptr, ".GIF"},
      {Bytes().u8(10).tag("BM").tag("GIF87a"), nullptr, ".PCX"},  // first byte 10 whatever follows
      {Bytes().tag("MM").fill(10), nullptr, ".TIF"},
      {Bytes().tag("II*").fill(10), nullptr, ".TIF"},
      {Bytes().tag("BM").fill(10), nullptr, ".BMP"},
      {Bytes().u32(40).fill(36), nullptr, ".BM_"},
      {Bytes().raw({0xFF, 0xD8, 0xFF}), nullptr, ".JPG"},
      {Bytes().raw({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}), nullptr, ".PNG"},
      {Bytes().tag(".NIC"), nullptr, ".ICO"},
      {Bytes().tag(".MIC"), nullptr, ".ICO"},
      {Bytes().tag(".ICO"), nullptr, ".ICO"},
      {Bytes().raw({0, 0, 1, 0, 1, 0}), nullptr, ".ICO"},
      {Bytes().tag(".I24").fill(8), nullptr, ".IMG"},
      {Bytes().tag(".I16").fill(8), nullptr, ".IMG"},
      {Bytes().tag("/* x */ static char bits[] = {"), nullptr, ".XBM"},
      {Bytes().tag("#define w 8"), nullptr, ".XBM"},
      {Bytes().fill(4).raw({0x12, 0xAF}).fill(10), nullptr, ".FLC"},
      {Bytes().raw({0x19, 0x91}).fill(10), nullptr, ".FLC"},
      {targa, ".TGA", ".TGA"},
      {targa, ".BMP", ".NIL"},
      {targa, nullptr, ".NIL"},
      {Bytes(), nullptr, ".NIL"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.type, Type(c.bytes, c.hint)) << c.type << " " << (c.hint ? c.hint : "");

  // The hint of a file stream.
  CFileStream file;
  // The call with one argument takes its hint from the stream's DataId, so it is set here by hand.
  std::strcpy(file.DataId, ".TGA");
  const std::string path = ::testing::TempDir() + "qk_dv_pict_targa_" + std::to_string(::getpid());
  // The temporary ofstream closes at the end of this statement, so the whole file is written
  // before Open reads it.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(targa.b.data()), targa.b.size());
  ASSERT_TRUE(file.Open(path, vstream::CFileStream::omRead));
  EXPECT_EQ(".TGA", vdata::IdText(GetImageType(&file)));
  file.Done();
  std::filesystem::remove(path);
}

TEST(Registry, OpenAndSaveLists) {
  std::vector<std::string> ids, descs;
  char id[kIdHigh + 1] = {}, desc[kDescHigh + 1] = {};
  std::uint32_t lo = 0, hi = 0;
  do {
    // Steps from the entry named by id to the next one: an empty id starts the walk, and an empty
    // id coming back ends it. The limit of 20 stops the loop if the end never comes.
    GetOpenId(kIdHigh, id, kDescHigh, desc, lo, hi);
    if (id[0]) ids.push_back(id), descs.push_back(desc);
  } while (id[0] && ids.size() < 20);
  EXPECT_EQ((std::vector<std::string>{".PCX", ".GIF", ".TIF", ".BMP", ".JPG;.JPEG", ".PNG", ".TGA", ".IMG", ".ICO",
                                      ".XBM", ".FLI;.FLC;.CEL"}),
            ids);
  EXPECT_EQ(std::string(dv_pict_::_FormatFLI), descs.back());
  // The text is compared in its single-byte encoding. The escape ends before the t, which is no
  // hex digit; a letter from a to f there would be taken into it.
  EXPECT_EQ(std::string("Windows BMP form\xE1t"), descs[3]);

  // The first item of ".JPG;.JPEG" walks on as its entry.
  struct Step {
    const char* from;
    const char* to;
    std::uint32_t lo, hi;
  };
  for (const Step& s : {Step{".JPG", ".JPEG", 1, 24}, Step{".JPEG", ".PNG", 1, 24}, Step{".GIF", ".TIF", 1, 24},
                        Step{".JP", "", 1, 24}, Step{".FLI", "", 1, 24}}) {
    std::strcpy(id, s.from);
    // A marker: where a next entry exists the description must have been replaced, while at the
    // end of the list it may be empty or untouched.
    std::strcpy(desc, "old");
    GetOpenId(kIdHigh, id, kDescHigh, desc, lo, hi);
    EXPECT_STREQ(s.to, id) << s.from;
    EXPECT_EQ(s.to[0] != 0, desc[0] != 0 && std::strcmp(desc, "old") != 0) << s.from;
    EXPECT_EQ(std::make_pair(s.lo, s.hi), std::make_pair(lo, hi)) << s.from;
  }
  // Cut to the caller's capacity.
  char shortId[5] = ".PNG";
  // A highest index of 3 holds the four characters at 0 to 3 and no terminating zero, hence the
  // comparison of four bytes instead of strings.
  GetOpenId(3, shortId, kDescHigh, desc, lo, hi);
  EXPECT_EQ(0, std::memcmp(shortId, ".TGA", 4));

  ids.clear();
  // The open walk left its last id here; the save walk has to start from an empty one.
  id[0] = 0;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> depths;
  do {
    GetSaveId(kIdHigh, id, kDescHigh, desc, lo, hi);
    if (id[0]) ids.push_back(id), depths.emplace_back(lo, hi);
  } while (id[0] && ids.size() < 20);
  EXPECT_EQ((std::vector<std::string>{".BMP", ".PCX", ".TIF", ".GIF", ".IMG", ".PNG", ".ICO"}), ids);
  EXPECT_EQ(std::make_pair(4u, 8u), depths.back());
  std::strcpy(id, ".TIFF");
  // .TIFF is no entry of the save list, so the step from it gives the end at once, yet
  // GetSaveDepths below answers for it.
  GetSaveId(kIdHigh, id, kDescHigh, desc, lo, hi);
  EXPECT_STREQ("", id);
  GetSaveDepths(".TIFF", lo, hi);
  EXPECT_EQ(std::make_pair(1u, 24u), std::make_pair(lo, hi));
  GetSaveDepths(".GIF", lo, hi);
  EXPECT_EQ(std::make_pair(1u, 8u), std::make_pair(lo, hi));
}

TEST(Registry, CompressionSteps) {
  const auto walk = [](const char* type) {
    std::vector<std::string> out;
    char name[kDescHigh + 1] = "unchanged";
    // The same code starts and ends the walk: each call turns the code into the next one and sets
    // its name. At the end only the code changes, so .IMG closes with its last name repeated, and
    // .BMP, which offers no choice, leaves the name as given. Codes may skip numbers: .TIF goes 1,
    // 2, 9.
    std::uint32_t code = kCompressEnd;
    for (int i = 0; i < 10; ++i) {
      GetCompression(type, code, kDescHigh, name);
      out.push_back(std::to_string(code) + " " + name);
      if (code == kCompressEnd) break;
    }
    return out;
  };
  EXPECT_EQ((std::vector<std::string>{"1 Bez komprese", "2 RLE komprese", "0 RLE komprese"}), walk(".IMG"));
  EXPECT_EQ((std::vector<std::string>{"1 Bez komprese", "2 LZW komprese", "9 RLE komprese", "0 RLE komprese"}),
            walk(".TIF"));
  EXPECT_EQ((std::vector<std::string>{"0 unchanged"}), walk(".BMP"));
}

TEST(Registry, ReadAndSaveDispatch) {
  Bitmap b(6, 3, 8);
  Scramble(b, 3);
  struct Case {
    const char* id;
    std::uint32_t compression;
    bool saved;
    std::uint8_t first;
  };
  for (const Case& c : {Case{".BMP", 1, true, 'B'}, Case{".PCX", 1, true, 10}, Case{".IMG", 2, true, '.'},
                        Case{".ICO", 1, true, '.'}, Case{".TIFF", 1, false, 0}, Case{".GIF", 1, true, 'G'},
                        Case{".TIF", 3, true, 'I'}}) {
    SCOPED_TRACE(c.id);
    vstream::CMemoryStream s;
    // The old text shows that a successful save empties the message.
    char msg[kMsgHigh + 1] = "old";
    ASSERT_EQ(c.saved, SaveImage(&s, kIdHigh, c.id, b.p, c.compression, kMsgHigh, msg));
    if (!c.saved) continue;
    EXPECT_STREQ("", msg);
    EXPECT_EQ(c.first, s.Data()[0]);
    if (std::strcmp(c.id, ".IMG") == 0) {
      EXPECT_EQ(img_cbmp::kImgRL, s.Data()[8]);
    }  // the choice less one
    // The stream is handed over as the writer left it, with no Seek, so ReadImage has to find the
    // start itself.
    TOBitmap* r = ReadImage(&s, kMsgHigh, msg);
    ASSERT_NE(nullptr, r);
    EXPECT_EQ(6u, GetWidth(r->first.bitmap));
    DoneBitmap(r);
  }
  // A GIF without an image, and an unknown format.
  for (const Bytes& bytes : {Bytes().tag("GIF89a").fill(20), Bytes().fill(30, 0x33)}) {
    vstream::CMemoryStream s;
    s.Init(bytes.b.data(), static_cast<std::uint32_t>(bytes.size()));
    char msg[kMsgHigh + 1] = "";
    EXPECT_EQ(nullptr, ReadImage(&s, kMsgHigh, msg));
  }
  // A refusal carries the reader's message.
  const Bytes bad = Bytes().tag("BM").fill(12).u32(99).fill(40);
  // The tag and 12 filler bytes put the 99 at offset 14, where a BMP file states the size of its
  // info header.
  vstream::CMemoryStream s;
  s.Init(bad.b.data(), static_cast<std::uint32_t>(bad.size()));
  char msg[kMsgHigh + 1] = "";
  EXPECT_EQ(nullptr, ReadImage(&s, kMsgHigh, msg));
  EXPECT_STREQ(dv_pict_::_NotValidImage, msg);
}

TEST(Registry, PlugInLists) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(::testing::TempDir()) / ("qk_dv_pict_plugins_" + std::to_string(::getpid()));
  // Makes the plug-in directory too. A folder bearing a library's name must not end up in the
  // lists.
  fs::create_directories(dir / "img_folder.so");
  const fs::path built = fs::path(QK_RUN_DIR) / "img_qktest.so";
  ASSERT_TRUE(fs::exists(built));
  fs::copy_file(built, dir / "img_qktest.so", fs::copy_options::overwrite_existing);
  // The same library under another name lacks that name's exports.
  fs::copy_file(built, dir / "img_other.so", fs::copy_options::overwrite_existing);
  std::ofstream(dir / "img_junk.so") << "no library";

  // InitListId is given no directory and searches the run path, which outlives this test; the old
  // value is kept to be put back.
  const std::string saved = vcore::RunPath();
  vcore::SetRunPath(dir.string() + "/");
  vlist::CList open, save;
  InitListId(open, save);
  const auto names = [](vlist::CList& list) {
    std::vector<std::string> out;
    vlist::CListElem* e;
    // The list hands out base pointers; the cast below relies on InitListId adding CFileElem
    // elements.
    for (bool ok = list.GetFirst(e); ok; ok = list.GetNext(e)) {
      auto* f = static_cast<CFileElem*>(e);
      out.push_back(vdata::IdText(f->id) + " " + f->description + " " + std::to_string(f->minDepth) + "-" +
                    std::to_string(f->maxDepth) + " " + f->fileName);
    }
    return out;
  };
  // One library gives two formats to open and one to save, each with its own depths. The folder,
  // the renamed copy and the junk file add nothing.
  EXPECT_EQ((std::vector<std::string>{".QK1 Test one 1-8 img_qktest.so", ".QK2 Test two 4-24 img_qktest.so"}),
            names(open));
  EXPECT_EQ((std::vector<std::string>{".QK1 Test one 8-8 img_qktest.so"}), names(save));
  InitListId(open, save);  // built once
  EXPECT_EQ(2u, open.count);
  EXPECT_EQ(1u, save.count);
  vcore::SetRunPath(saved);
  open.DisposeList();
  save.DisposeList();
  fs::remove_all(dir);
}

}  // namespace pict_tests
