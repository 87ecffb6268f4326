// The drawing stream's object records: every kind written, read back and
// written again byte for byte with bound and unbound expressions, the
// common header by version, the text's font forms, groups of groups, and
// the records a reader refuses (a vertex count beyond the bytes, a deep
// nesting of groups, an unknown member kind, a cut record).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "qk/cp1250.h"
#include "qk_tool/fonts.h"
#include "golden_files.h"
#include "shape_fixture.h"
#include "vi_cnvso/group.h"
#include "vi_cnvso/polyline.h"
#include "vi_cnvso/stream_format.h"
#include "vi_cnvso/stream_text.h"
#include "vi_cnvso/text.h"
#include "views/view.h"
#include "views/vstream.h"

namespace {

using qk::DWORD;
using qk::INT;
using vi_cnvso::CDrawObject;
using Bytes = std::vector<std::uint8_t>;

// The kept records: the golden stream of each kind, also the seeds of the
// object records' fuzz target (first byte: the current version, bit 7
// bound expressions).
std::string RecordFile(const std::string& name) {
  return std::string(QK_TEST_DATA_DIR) + "/fuzz/vi_cnvs_objects/" + name;
}
constexpr std::uint8_t kCurrentVersionSelector = 5;
constexpr std::uint8_t kBoundSelector = 0x80;


class ObjectStreams : public vi_cnvs_test::ShapeFixture<CDrawObject> {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(view::Init_()); }
  // The record equals its kept file (or writes it with QK_UPDATE_GOLDEN=1).
  static void ExpectKeptRecord(const std::string& name, bool bound, const Bytes& record) {
    Bytes kept = {std::uint8_t(kCurrentVersionSelector | (bound ? kBoundSelector : 0))};
    kept.insert(kept.end(), record.begin(), record.end());
    const std::string file = RecordFile(name);
    if (UpdateGoldens()) {
      std::FILE* f = std::fopen(file.c_str(), "wb");
      ASSERT_NE(f, nullptr) << file;
      std::fwrite(kept.data(), 1, kept.size(), f);
      std::fclose(f);
      return;
    }
    std::FILE* f = std::fopen(file.c_str(), "rb");
    ASSERT_NE(f, nullptr) << "missing " << file;
    Bytes stored(kept.size() + 16);
    stored.resize(std::fread(stored.data(), 1, stored.size(), f));
    std::fclose(f);
    EXPECT_EQ(stored, kept) << file;
  }
  static Bytes Of(vstream::CMemoryStream& s) { return Bytes(s.Data(), s.Data() + s.Size()); }
  Bytes Write(CDrawObject* o) {
    vstream::CMemoryStream s;
    EXPECT_TRUE(o->WriteStream(s));
    return Of(s);
  }
  // Reads a record (its kind first) into a new object of the instrument.
  CDrawObject* Read(const Bytes& bytes, DWORD version, bool bound, bool* ok = nullptr) {
    vstream::CMemoryStream s;
    s.Init(bytes.data(), std::uint32_t(bytes.size()));
    DWORD kind = 0;
    if (!vi_cnvso::ReadStreamWord(s, kind)) return nullptr;
    CDrawObject* o = vi_cnvso::CreateDrawObject(INT(kind), &draw);
    if (!o) return nullptr;
    o->SetBindExpressions(bound);
    const bool read = o->ReadStream(s, version);
    if (ok) *ok = read;
    if (read) o->CalcScreenCoords();
    return o;
  }
  static std::string TextOf(const CDrawObject* o) {
    DWORD n = 0;
    const char* chars = static_cast<const vi_cnvso::CDrawText*>(o)->GetText(n);
    return std::string(chars, n);
  }
  std::string WrittenOf(CDrawObject* o) {
    std::swap(o, object);
    const std::string text = Written();
    std::swap(o, object);
    return text;
  }
};

const struct {
  INT kind;
  INT look;
  const char* text;
  const char* file;
} kRecords[] = {
    {vi_cnvso::kObjectLine, 1, "Pipe {selectable; mouse_shape = finger} 10, 20, 110 relative {x * 2}, 20;", "line"},
    {vi_cnvso::kObjectPolyline, 1, "Path 3, 10, 10, 50, 10 {x}, 50, 40;", "polyline"},
    {vi_cnvso::kObjectPolygon, 3, "Roof 3, 0, 0, 10, 0, 10, 10;", "polygon"},
    {vi_cnvso::kObjectBox, 2, "Tank 10, 20, 100, 50 {x * 10};", "box"},
    {vi_cnvso::kObjectFrame, 3, "0, 0, 200, 120, 4;", "frame"},
    {vi_cnvso::kObjectRoundBox, 1, "Čerpadlo 10, 20, 100, 50, 8;"_cz, "roundbox"},
    {vi_cnvso::kObjectRing, 2, "60, 40, 50, 20, 25, 10 {x};", "ring"},
    {vi_cnvso::kObjectEllipse, 3, "Lamp 60, 40, 50, 20;", "ellipse"},
    {vi_cnvso::kObjectArc, 1, "50, 30, 50, 30, 85, 9, 85, 51;", "arc"},
    {vi_cnvso::kObjectPie, 2, "50, 30, 50 {x * 20}, 30, 85, 9, 85, 51;", "pie"},
};

TEST_F(ObjectStreams, EveryKindWritesReadsAndWritesAgainByteForByte) {
  for (const auto& r : kRecords) {
    for (bool bound : {true, false}) {
      ASSERT_TRUE(Make(r.kind, r.text, r.look)) << r.text << ": " << err;
      object->SetBindExpressions(bound);
      const Bytes first = Write(object);
      bool ok = false;
      CDrawObject* back = Read(first, vi_cnvso::kVersionCurrent, bound, &ok);
      ASSERT_NE(back, nullptr) << r.text;
      EXPECT_TRUE(ok) << r.text;
      EXPECT_EQ(Write(back), first) << r.text << (bound ? " bound" : " unbound");
      ExpectKeptRecord(std::string(r.file) + (bound ? "_bound" : "_unbound"), bound, first);
      EXPECT_EQ(back->Look, r.look) << r.text;
      if (bound) {
        EXPECT_EQ(WrittenOf(back), Written()) << r.text;  // the same statement again
      }
      vi_cnvso::DisposeDrawObject(back);
    }
  }
}

TEST_F(ObjectStreams, TheCommonHeaderByteByByte) {
  ASSERT_TRUE(Make(vi_cnvso::kObjectLine, "Pipe {selectable; mouse_shape = finger} 1, 2, 3, 4;"));
  object->SetBindExpressions(false);
  const Bytes bytes = Write(object);
  const Bytes head = {3, 0, 0, 0, 0, 0, 4, 0, 0, 0, 'P', 'i', 'p', 'e', 1, 2, '.', 'O', 'C', 'M'};
  ASSERT_GE(bytes.size(), head.size());
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + head.size()), head);
  // An unbound coordinate record: the value and two zero words.
  const Bytes last = {4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(Bytes(bytes.end() - 12, bytes.end()), last);

  // A name with "č" in the wide form: length 2 x units + 2, then the mark.
  ASSERT_TRUE(Make(vi_cnvso::kObjectLine, "Č 1, 2, 3, 4;"_cz));
  const Bytes wide = Write(object);
  const Bytes name = {4, 0, 0, 0, 0xFF, 0xFE, 0x0C, 0x01};
  EXPECT_EQ(Bytes(wide.begin() + 6, wide.begin() + 14), name);
  CDrawObject* back = Read(wide, vi_cnvso::kVersionCurrent, false);
  ASSERT_NE(back, nullptr);
  EXPECT_STREQ(back->GetName(), "Č"_cz);
  vi_cnvso::DisposeDrawObject(back);

  // Version 0x40000: no selectable and mouse-shape bytes, but the flags
  // word of the references.
  Bytes old(head.begin(), head.begin() + 14);
  old.insert(old.end(), {0, 0, 0, 0});  // no chunk: straight to the tail
  for (INT v : {1, 2, 3, 4}) old.insert(old.end(), {std::uint8_t(v), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  old.erase(old.begin() + 14, old.begin() + 18);
  bool ok = false;
  back = Read(old, vi_cnvso::kVersionFlagsWord, false, &ok);
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(ok);
  EXPECT_EQ(back->Flags & vi_cnvso::kObjectSelectable, 0u);
  vi_cnvso::TDrawPoint o;
  back->GetOrigin(o);
  EXPECT_EQ(o.x, 1);
  EXPECT_EQ(o.y, 2);
  vi_cnvso::DisposeDrawObject(back);
}

TEST_F(ObjectStreams, TextsKeepTheirFontTextAndLiveExpression) {
  qk_proc_test::CTestData* label = compiler.AddString("label", "level");
  (void)label;
  vgr::TFontInfoEx info;
  info.Height = -14;
  info.Weight = 700;
  rtbase::StrAssign(sizeof info.FaceName - 1, info.FaceName, 5, "Arial");
  char font[256] = "";
  ASSERT_TRUE(qk_tool::CreateFontStringInfo(info, vgr::GetResolution(), false, true, sizeof font - 1, font));
  ASSERT_TRUE(Make(vi_cnvso::kObjectText, std::string("T 10, 20, 'It''s' {label}, font = ") + font + ";")) << err;
  EXPECT_TRUE(compiler.Errors.empty());
  const INT height = static_cast<vi_cnvso::CDrawText*>(object)->FontHeight;
  object->SetBindExpressions(true);
  const Bytes first = Write(object);
  ExpectKeptRecord("text_bound", true, first);
  CDrawObject* back = Read(first, vi_cnvso::kVersionCurrent, true);
  ASSERT_NE(back, nullptr);
  auto* t = static_cast<vi_cnvso::CDrawText*>(back);
  EXPECT_EQ(t->FontHeight, height);
  EXPECT_NE(t->LiveExpression, nullptr);
  EXPECT_EQ(TextOf(t), "It's");
  EXPECT_EQ(Write(back), first);
  vi_cnvso::DisposeDrawObject(back);

  // The 64-byte font form of the older versions: the face in 32 bytes,
  // then the extra word; read with 0x40000 (header without the two bytes).
  object->SetBindExpressions(false);
  const Bytes current = Write(object);
  // Rebuild: header without the two bytes, two records, the long font form, text and reference.
  const std::size_t headerEnd = 4 + 2 + 4 + 1;  // kind, look, name "T"
  Bytes old(current.begin(), current.begin() + headerEnd);
  const std::size_t chunkAt = headerEnd + 2;
  std::size_t at = chunkAt;
  // The chunk runs to its end tag 255 (the last 255 before the records).
  vstream::CMemoryStream chunk;
  chunk.Init(current.data() + chunkAt, std::uint32_t(current.size() - chunkAt));
  vi_cnvso::CObjectCommon scratch;
  ASSERT_TRUE(scratch.ReadStream(chunk, vi_cnvso::kVersionCurrent, &draw, false));
  at += chunk.GetPos();
  scratch.FreeAttributes(&draw);
  old.insert(old.end(), current.begin() + chunkAt, current.begin() + at);
  old.insert(old.end(), current.begin() + at, current.begin() + at + 24);  // x, y
  at += 24;
  old.insert(old.end(), current.begin() + at, current.begin() + at + 28);  // measures
  at += 28 + 4;                                                             // and the extra word
  Bytes face(32, 0);
  std::memcpy(face.data(), "Arial", 5);
  old.insert(old.end(), face.begin(), face.end());
  old.insert(old.end(), {96, 0, 0, 0});
  at += 4 + (current[at] | current[at + 1] << 8);  // the face string
  old.insert(old.end(), current.begin() + at, current.end());
  bool ok = false;
  back = Read(old, vi_cnvso::kVersionFlagsWord, false, &ok);
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(ok);
  t = static_cast<vi_cnvso::CDrawText*>(back);
  EXPECT_EQ(t->FontHeight, height);
  ASSERT_TRUE(vgr::GetFontInfoEx(t->Font, info));
  EXPECT_STREQ(info.FaceName, "Arial");
  EXPECT_EQ(TextOf(t), "It's");
  vi_cnvso::DisposeDrawObject(back);
}

TEST_F(ObjectStreams, GroupsOfGroupsShiftTheirMembersAndBack) {
  auto* outer = static_cast<vi_cnvso::CDrawGroup*>(vi_cnvso::CreateDrawObject(vi_cnvso::kObjectGroup, &draw));
  auto* inner = static_cast<vi_cnvso::CDrawGroup*>(vi_cnvso::CreateDrawObject(vi_cnvso::kObjectGroup, &draw));
  outer->Origin[0].Value = 100;
  outer->Origin[1].Value = 50;
  inner->Origin[0].Value = 120;
  inner->Origin[1].Value = 60;
  outer->CalcScreenCoords();
  inner->CalcScreenCoords();
  ASSERT_TRUE(Make(vi_cnvso::kObjectBox, "130, 70, 10, 10;"));
  inner->AddMember(object);
  object = nullptr;
  ASSERT_TRUE(Make(vi_cnvso::kObjectEllipse, "110, 55, 5, 5;"));
  outer->AddMember(object);
  object = nullptr;
  outer->AddMember(inner);
  const Bytes first = Write(outer);
  ExpectKeptRecord("group_of_groups_unbound", false, first);
  EXPECT_EQ(Bytes(first.end() - 8, first.end()), (Bytes{0xFF, 0x00, 0x00, 0xFE, 0xFF, 0x00, 0x00, 0xFE}));
  bool ok = false;
  CDrawObject* back = Read(first, vi_cnvso::kVersionCurrent, false, &ok);
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(ok);
  EXPECT_EQ(Write(back), first);
  auto* g = static_cast<vi_cnvso::CDrawGroup*>(back);
  CDrawObject* m = nullptr;
  ASSERT_TRUE(g->GetFirstMember(m));
  EXPECT_EQ(m->Kind, vi_cnvso::kObjectEllipse);
  vi_cnvso::TDrawPoint p;
  m->GetOrigin(p);
  EXPECT_EQ(p.x, 5);  // relative to the group again
  vcore::TRect r;
  back->GetBounds(r);
  vcore::TRect want;
  outer->GetBounds(want);
  EXPECT_EQ(r.x, want.x);
  EXPECT_EQ(r.w, want.w);
  vi_cnvso::DisposeDrawObject(back);
  vi_cnvso::DisposeDrawObject(outer);
}

TEST_F(ObjectStreams, RecordsTheReaderRefuses) {
  // A polyline whose count the remaining bytes cannot hold, and one above
  // the limit: refused before anything is allocated.
  ASSERT_TRUE(Make(vi_cnvso::kObjectPolyline, "2, 1, 1, 2, 2;"));
  object->SetBindExpressions(false);
  Bytes bytes = Write(object);
  const std::size_t countAt = bytes.size() - 4 - 2 * 2 * 12;
  for (DWORD count : {0x7FFFFFFFu, 3u, vi_cnvso::kMaxVertices + 1}) {
    Bytes bad = bytes;
    for (int i = 0; i < 4; ++i) bad[countAt + i] = std::uint8_t(count >> (8 * i));
    bool ok = true;
    CDrawObject* o = Read(bad, vi_cnvso::kVersionCurrent, false, &ok);
    ASSERT_NE(o, nullptr);
    EXPECT_FALSE(ok) << count;
    EXPECT_EQ(static_cast<vi_cnvso::CDrawPolyline*>(o)->Capacity, 0u) << count;
    vi_cnvso::DisposeDrawObject(o);
  }
  // A count of 0 leaves no vertices.
  Bytes none(bytes.begin(), bytes.begin() + countAt);
  none.insert(none.end(), {0, 0, 0, 0});
  bool ok = false;
  CDrawObject* o = Read(none, vi_cnvso::kVersionCurrent, false, &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(static_cast<vi_cnvso::CDrawPolyline*>(o)->Vertices, nullptr);
  vi_cnvso::DisposeDrawObject(o);
  // Every cut of a record fails cleanly.
  for (std::size_t n = 4; n < bytes.size(); ++n) {
    o = Read(Bytes(bytes.begin(), bytes.begin() + n), vi_cnvso::kVersionCurrent, false, &ok);
    EXPECT_FALSE(ok) << n;
    vi_cnvso::DisposeDrawObject(o);
  }

  // A thousand groups nested in each other fail instead of exhausting the
  // stack; an unknown member kind and a missing end mark fail too.
  auto* g = static_cast<vi_cnvso::CDrawGroup*>(vi_cnvso::CreateDrawObject(vi_cnvso::kObjectGroup, &draw));
  g->SetBindExpressions(false);
  const Bytes group = Write(g);  // header, origin, end mark
  vi_cnvso::DisposeDrawObject(g);
  const Bytes open(group.begin(), group.end() - 4);
  Bytes deep;
  for (int i = 0; i < 1000; ++i) deep.insert(deep.end(), open.begin(), open.end());
  for (int i = 0; i < 1000; ++i) deep.insert(deep.end(), group.end() - 4, group.end());
  o = Read(deep, vi_cnvso::kVersionCurrent, false, &ok);
  EXPECT_FALSE(ok);
  vi_cnvso::DisposeDrawObject(o);
  Bytes unknown = open;
  unknown.insert(unknown.end(), {13, 0, 0, 0, 0, 0, 0, 0});
  o = Read(unknown, vi_cnvso::kVersionCurrent, false, &ok);
  EXPECT_FALSE(ok);
  vi_cnvso::DisposeDrawObject(o);
  o = Read(open, vi_cnvso::kVersionCurrent, false, &ok);
  EXPECT_FALSE(ok);
  vi_cnvso::DisposeDrawObject(o);
  // The selection set has nothing beyond the common header.
  CDrawObject* sel = vi_cnvso::CreateDrawObject(vi_cnvso::kObjectSelection, &draw);
  const Bytes s = Write(sel);
  ExpectKeptRecord("selection_unbound", false, s);
  EXPECT_EQ(s[0], 17);
  o = Read(s, vi_cnvso::kVersionCurrent, false, &ok);
  EXPECT_TRUE(ok);
  vi_cnvso::DisposeDrawObject(o);
  vi_cnvso::DisposeDrawObject(sel);
}

}  // namespace
