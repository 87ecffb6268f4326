// The 3D data viewer's event procedures: known by their name and signature
// together, the instrument's own events and no others.
#include <gtest/gtest.h>

#include "vi_deview3d/viewer.h"
#include "viewer_host.h"

namespace vi_deview3d_test {
namespace {

using qk::DWORD;

class ViewerEvents : public CPluginSuite {
 protected:
  void TearDown() override { viewer.Done(); }
  vi_deview3d::CViewer viewer;
};

TEST_F(ViewerEvents, KnownByNameAndSignature) {
  struct TCase {
    const char* name;
    const char* signature;
    bool known;
  } cases[] = {
      {"OnGroupChanged", "#C", true},
      {"OnBlink", "#l", true},
      {"OnGroupChanged", "#l", false},  // another signature
      {"ongroupchanged", "#C", false},  // compared exactly
      {"OnModeChanged", "#ll", false},  // the 2D viewer's, not this one's
  };
  for (const TCase& c : cases) {
    char signature[16] = {};
    std::snprintf(signature, sizeof signature, "%s", c.signature);
    DWORD event = 7, form = 7;
    bool sorted = true, second = false;
    const bool known = viewer.IdentifyEventProcedure(DWORD(std::strlen(c.name)) - 1, c.name,
                                                     DWORD(std::strlen(signature)) - 1, signature, event, sorted,
                                                     second, form);
    EXPECT_EQ(known, c.known) << c.name << c.signature;
    if (c.known) {
      EXPECT_EQ(event, vi_deview3d::kNoMethod);
      EXPECT_FALSE(sorted);
      EXPECT_TRUE(second) << "an event of the instrument";
      EXPECT_EQ(form, 0u);
    }
  }
}

}  // namespace
}  // namespace vi_deview3d_test
