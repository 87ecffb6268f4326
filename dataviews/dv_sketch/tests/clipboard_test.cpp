// The drawing clipboard between two drawings in data windows: the block's
// length field, a copied group pasted into a drawing of another zoom and
// origin, a copy without a selection, and blocks of other programs that
// paste nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "editor_fixture.h"
#include "views/vmenu.h"
#include "views/vtool.h"
#include "w32/clipboard.h"

namespace sketch_test {
namespace {

using draw_obj::CDrawingObject;
using draw_obj::CGroupObject;

// The clipboard's block of a format as bytes (empty when there is none).
std::vector<std::uint8_t> ClipboardBytes(std::uint32_t format) {
  std::vector<std::uint8_t> out;
  if (!w32::OpenClipboard(nullptr)) return out;
  if (w32::HGLOBAL mem = w32::GetClipboardData(format)) {
    const auto* p = static_cast<const std::uint8_t*>(w32::GlobalLock(mem));
    if (p != nullptr) out.assign(p, p + w32::GlobalSize(mem));
    w32::GlobalUnlock(mem);
  }
  w32::CloseClipboard();
  return out;
}

void PutOnClipboard(std::uint32_t format, const std::vector<std::uint8_t>& bytes) {
  ASSERT_TRUE(w32::OpenClipboard(nullptr));
  w32::EmptyClipboard();
  w32::HGLOBAL mem = w32::GlobalAlloc(w32::GMEM_MOVEABLE, bytes.size());
  ASSERT_NE(mem, nullptr);
  if (!bytes.empty()) std::memcpy(w32::GlobalLock(mem), bytes.data(), bytes.size());
  w32::GlobalUnlock(mem);
  w32::SetClipboardData(format, mem);
  w32::CloseClipboard();
}

std::uint32_t LengthField(const std::vector<std::uint8_t>& b) {
  return b.size() < 4 ? 0 : b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}

class Clipboard : public EditorTest {
 protected:
  void TearDown() override {
    if (second_ != nullptr) {
      secondWin_->Done();
      delete secondWin_;
    }
    EditorTest::TearDown();
  }
  // A second drawing in a window of its own.
  CPicture& Second() {
    auto* v = dynamic_cast<CPicture*>(registry_.InitDataView(".SKR"));
    EXPECT_NE(v, nullptr);
    second_ = v;
    secondWin_ = vdata::GetDataWindow(second_, {500, 10, 460, 380});
    bg_.Register(secondWin_);
    secondWin_->Show();
    return *second_;
  }
  static void CommandTo(CPicture& p, std::uint32_t code) {
    vcore::TEvent e;
    e.Kind = vcore::evCommand;
    e.Code = code;
    e.Target = &p;
    p.ReceiveEvent(&e);
  }
  CPicture* second_ = nullptr;
  vwin::CWindow* secondWin_ = nullptr;
};

TEST_F(Clipboard, AGroupTravelsToADrawingOfAnotherZoomAndOrigin) {
  AddBox(20, 30, 40, 40);
  AddBox(80, 50, 40, 40);
  Click({21, 40});
  Click({81, 60}, vcore::kcShift);
  ASSERT_NE(pic_->TemporaryGroup(), nullptr);
  Command(dv_sketch::cmEditCopy);
  const std::vector<std::uint8_t> block = ClipboardBytes(pic_->ClipboardFormat);
  ASSERT_GT(block.size(), 4u);
  EXPECT_EQ(LengthField(block), block.size());
  // Paste is offered in the pop-up menu, the friend menu and the tool box.
  EXPECT_TRUE(pic_->Menu->IsEnabled(dv_sketch::cmEditPaste));
  EXPECT_TRUE(pic_->FriendMenuBar->IsEnabled(dv_sketch::cmEditPaste));
  EXPECT_TRUE(pic_->FriendToolBox->IsEnabled(dv_sketch::cmEditPaste));

  CPicture& other = Second();
  other.SetScale({0, 0}, 2.0f, 2.0f, false);
  other.SetCentre(100, 60, 1, 1);
  other.SetSaved(true);
  CommandTo(other, dv_sketch::cmEditPaste);
  ASSERT_EQ(other.Objects.count, 1u);
  auto* g = static_cast<CDrawingObject*>(other.Objects.first);
  ASSERT_EQ(g->Kind, draw_obj::kGroup);
  EXPECT_EQ(static_cast<CGroupObject*>(g)->Stored, 1);
  EXPECT_EQ(static_cast<CGroupObject*>(g)->MemberCount(), 2u);
  EXPECT_EQ(other.Selected, g);
  EXPECT_FALSE(other.Saved);
  // (20, 30) from the origin at zoom 1 is (40, 60) from the other origin
  // at zoom 2; the group's 100 x 60 is 200 x 120 there.
  EXPECT_NEAR(draw_pro::RelCoord(g->X, 0), 40, 1);
  EXPECT_NEAR(draw_pro::RelCoord(g->Y, 0), 60, 1);
  EXPECT_NEAR(g->Width, 200u, 2);
  EXPECT_NEAR(g->Height, 120u, 2);
  // The source drawing is as it was.
  EXPECT_EQ(Objects().size(), 2u);
}

TEST_F(Clipboard, ACopyWithoutASelectionLeavesTheClipboard) {
  AddBox(20, 30, 40, 40);
  const std::vector<std::uint8_t> text = {'a', 'b', 0};
  PutOnClipboard(w32::CF_TEXT, text);
  Command(dv_sketch::cmEditCopy);
  EXPECT_EQ(ClipboardBytes(w32::CF_TEXT), text);
  EXPECT_FALSE(w32::IsClipboardFormatAvailable(pic_->ClipboardFormat));
}

TEST_F(Clipboard, BlocksThatDoNotHoldADrawingPasteNothing) {
  CDrawingObject* box = AddBox(20, 30, 40, 40);
  Click({21, 40});
  Command(dv_sketch::cmEditCopy);
  const std::vector<std::uint8_t> good = ClipboardBytes(pic_->ClipboardFormat);
  ASSERT_GT(good.size(), 40u);
  std::vector<std::uint8_t> longer = good;  // the length passes the block's end
  longer[0] = static_cast<std::uint8_t>(longer[0] + 1);
  std::vector<std::uint8_t> damaged = good;  // a drawing that does not read
  damaged[4 + 26] = 'X';  // its chunk id
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
  } cases[] = {{"length past the end", longer},
               {"length 3", {3, 0, 0, 0, 0, 0, 0, 0}},
               {"three bytes", {3, 0, 0}},
               {"damaged drawing", damaged}};
  for (const auto& c : cases) {
    PutOnClipboard(pic_->ClipboardFormat, c.bytes);
    pic_->SetSaved(true);
    Command(dv_sketch::cmEditPaste);
    EXPECT_EQ(Objects(), (std::vector<CDrawingObject*>{box})) << c.what;
    EXPECT_EQ(pic_->Selected, box) << c.what;
    EXPECT_TRUE(pic_->Saved) << c.what;
  }
  // The good block pastes.
  PutOnClipboard(pic_->ClipboardFormat, good);
  Command(dv_sketch::cmEditPaste);
  EXPECT_EQ(Objects().size(), 2u);
}

}  // namespace
}  // namespace sketch_test
