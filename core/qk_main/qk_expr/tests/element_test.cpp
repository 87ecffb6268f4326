// The data element base: construction state, which attributes the base
// accepts, and the end of an element with owned values and a buffer's
// initial value.
#include <gtest/gtest.h>

#include <new>

#include "qk/cp1250.h"
#include "qk_expr/element.h"
#include "rtbase/storage.h"
#include "utilkit/storage_new.h"

namespace {

using qk::DWORD;

TEST(DataElement, ConstructionState) {
  qk_expr::CDataElement e;
  EXPECT_EQ(e.GetIdKind(), qk_expr::kIdKindDataElement);
  EXPECT_EQ(e.Type, 0u);
  EXPECT_EQ(e.Color, -1);
  EXPECT_EQ(e.BackupIndex, -1);
  EXPECT_EQ(e.PNextToActivateOrInitialize, qk_expr::kNotChained);
  for (DWORD id : e.EventProcIds) EXPECT_EQ(id, qk_expr::kNoHandle);
  // The two outputs start at different values to show which one GetPeriod1 writes: on its false
  // return the period has become 0xFFFFFFFE, while the offset still holds its 7.
  DWORD period = 0, offset = 7;
  EXPECT_FALSE(e.GetPeriod1(period, offset));
  EXPECT_EQ(period, 0xFFFFFFFEu);
  EXPECT_EQ(offset, 7u);
}

TEST(DataElement, AttributesTheBaseAccepts) {
  qk_expr::CDataElement scalarText;
  scalarText.Type = qk_def::vtString;
  qk_expr::CDataElement numericArray;
  numericArray.Type = qk_def::vtInt16;
  numericArray.Kind = qk_expr::dkArray;
  // The numeric array takes 35, 36, 37, 43 and 46, which the scalar text refuses. 145 is accepted
  // for both, and 0 and 146 for neither.
  const struct {
    DWORD attribute;
    bool text, numericArray;
  } cases[] = {{2, true, true},    {26, true, true},   {27, false, false}, {31, true, true},
               {35, false, true},  {36, false, true},  {37, false, true},  {43, false, true},
               {46, false, true},  {47, false, false}, {57, false, false}, {133, true, true},
               {140, true, true},  {145, true, true},  {0, false, false},  {146, false, false}};
  for (const auto& c : cases) {
    for (const bool array : {false, true}) {
      qk_expr::CDataElement& e = array ? numericArray : scalarText;
      char msg[64] = "";
      // Starting from 13 makes a write visible: attributes 31 and 133 replace it with the
      // element's own type, and the other accepted ones leave it alone.
      DWORD type = 13;
      const bool ok = e.IsValidAttribute(63, msg, c.attribute, type);
      EXPECT_EQ(ok, array ? c.numericArray : c.text) << c.attribute << " " << array;
      if (!ok) {
        EXPECT_STREQ(msg, " není pro specifikovaný datový element definován"_cz);
      } else {
        EXPECT_EQ(type, c.attribute == 31 || c.attribute == 133 ? e.Type : 13u) << c.attribute;
      }
    }
  }
}

TEST(DataElement, DoneReleasesWhatTheElementOwns) {
  auto* e = utilkit::StorageNew<qk_expr::CDataElement>();
  qk_def::SetValueString(&e->InitValue, 4, "init");
  utilkit::DStrAssignArray(e->Comment, 6, "comment");
  void* block = nullptr;
  rtbase::StorageAllocate(block, sizeof(qk_def::TValue));
  // Raw storage holds no valid value yet, so placement new puts an empty one there before a string
  // is set on it.
  e->LoRange = new (block) qk_def::TValue{};
  qk_def::SetValueString(e->LoRange, 2, "lo");
  e->Done();
  EXPECT_EQ(e->Comment, nullptr);
  EXPECT_EQ(e->LoRange, nullptr);
  // Done releases what the element points to, but not the element's own block, which came from
  // StorageNew and is freed here.
  void* p = e;
  rtbase::StorageFree(p);

  // A buffer's initial value is its element type and length, not a block.
  auto* b = utilkit::StorageNew<qk_expr::CDataElement>();
  b->Type = qk_def::vtBuffer;
  b->InitValue.Type = qk_def::vtBuffer;
  // Byte 0 carries the element type and the bytes after it the length. A Done that took them for
  // an address would release storage the element never had.
  b->InitValue.Bytes[0] = qk_def::vtInt16;
  b->InitValue.Bytes[1] = 0x34;
  b->InitValue.Bytes[2] = 0x12;
  b->Done();
  EXPECT_EQ(b->InitValue.Type, 0u);
  p = b;
  rtbase::StorageFree(p);
}

}  // namespace
