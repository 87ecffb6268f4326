// A test program whose first two tests fail in their own processes, the
// one of a fixture and the one that asks for its copy in its body, and
// whose third passes: the program the own-process test runs.
#include <gtest/gtest.h>

#include "testkit/own_process.h"

namespace {

class FailingCopy : public testkit::TOwnProcessTest {};

TEST_F(FailingCopy, FailsInItsCopy) { ADD_FAILURE() << "the copy's failure"; }

TEST(PlainCopy, FailsInItsCopy) {
  if (!testkit::RunInOwnProcess()) return;
  ADD_FAILURE() << "the copy's failure";
}

TEST(After, Runs) { SUCCEED(); }

}  // namespace
