// A test with a text view to write into and a writer on it; Text gives
// what was written.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "dv_note/textview.h"
#include "qk_pdt/writer.h"
#include "views/view.h"

namespace qk_pdt {

class TextViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(view::Init_());
    view_ = new dv_note::CTextView;
    view_->Init(vcore::TRect{0, 0, 400, 200});
    writer_.SetView(view_);
  }
  void TearDown() override {
    view_->Done();
    delete view_;
  }
  std::string Text() {
    const char* chars = nullptr;
    DWORD length = 0;
    view_->GetTextBlock(chars, length);
    return std::string(chars, length);
  }
  dv_note::CTextView* view_ = nullptr;
  CTextViewWriter writer_;
};

}  // namespace qk_pdt
