// The environment's dialogs, property sheets and wizard pages show every
// text whole: the check a test makes on an open window (labels as wide,
// paragraphs as high as their texts in the fonts they paint with).
//
// Threads: the GUI thread. Errors: each cut text fails the test, named
// with where it was seen.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "views/vtextfit.h"

namespace ide_test {

inline void ExpectTextsWhole(view::CView* window, const std::string& where) {
  for (const vcont::TCutText& t : vcont::CutTexts(window)) ADD_FAILURE() << where << ": " << vcont::Describe(t);
}

}  // namespace ide_test
