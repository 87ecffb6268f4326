// The shader cache counts references per shader id and never touches the
// shaders it holds.
#include "glview/shadercache.h"

#include <gtest/gtest.h>

namespace {

using namespace glview;

// A shader object of the test: the cache must leave it alone.
struct TestShader {
  int uses = 0;
};

TEST(ShaderCache, CountsReferencesPerId) {
  CShaderManager cache;
  TestShader a, b;
  EXPECT_EQ(cache.GetPShader(7), nullptr);
  EXPECT_FALSE(cache.ForgetPShader(7));  // not cached
  cache.AddPShader(&a, 7);
  cache.AddPShader(&b, 3);
  EXPECT_EQ(cache.count, 2u);
  EXPECT_EQ(cache.GetPShader(7), &a);  // count 2
  EXPECT_EQ(cache.GetPShader(3), &b);  // count 2
  EXPECT_FALSE(cache.ForgetPShader(7));
  EXPECT_TRUE(cache.ForgetPShader(7));
  EXPECT_EQ(cache.GetPShader(7), nullptr);
  EXPECT_EQ(cache.count, 1u);
  EXPECT_FALSE(cache.ForgetPShader(7));
  // An id may be cached again once it is gone.
  cache.AddPShader(&a, 7);
  EXPECT_EQ(cache.GetPShader(7), &a);
  EXPECT_EQ(a.uses, 0);
  cache.DisposeData();
}

TEST(ShaderCache, DisposeElementAndDisposeData) {
  CShaderManager cache;
  TestShader a;
  cache.AddPShader(&a, 1);
  cache.AddPShader(&a, 2);
  cache.GetPShader(1);
  vtree::CAVLTreeElem* first = nullptr;
  ASSERT_TRUE(cache.GetFirst(first));
  auto* e = static_cast<CShaderTreeElem*>(first);
  EXPECT_EQ(e->ShaderId, 1u);
  EXPECT_FALSE(cache.DisposeElement(&e));
  EXPECT_EQ(e, nullptr);
  EXPECT_FALSE(cache.DisposeElement(&e));  // a null variable does nothing
  EXPECT_EQ(cache.count, 2u);
  cache.DisposeData();
  EXPECT_EQ(cache.count, 0u);
  EXPECT_EQ(cache.GetPShader(2), nullptr);
  // A fresh entry carries no id and no reference.
  CShaderTreeElem fresh;
  EXPECT_EQ(fresh.ShaderId, kNoShaderId);
  EXPECT_EQ(fresh.RefCount, 0);
  EXPECT_EQ(fresh.Shader, nullptr);
}

}  // namespace
