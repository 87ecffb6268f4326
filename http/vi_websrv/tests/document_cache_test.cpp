// The document cache's reader/writer lock across threads, its lookup by
// path and the sweeper's pass over an expired document.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "testkit/time_scale.h"
#include "vi_websrv/document.h"

namespace {

using namespace std::chrono_literals;
using vi_websrv::CDocument;
using vi_websrv::CDocumentCache;

constexpr auto kBlockedFor = 100ms;
constexpr auto kGiveUp = 10s;

TEST(DocumentLock, OneWriterProducesWhileReadersWaitThenReadTogether) {
  CDocumentCache cache;
  bool isNew = false;
  CDocument* doc = cache.FindOrAdd(7, "\\a.htm", isNew);
  ASSERT_TRUE(isNew);
  doc->CacheTimeMs = 60000;

  // The first request becomes the writer without waiting.
  ASSERT_FALSE(doc->Begin());
  std::atomic<int> readers{0};
  auto read = [&] {
    const bool reader = doc->Begin();
    const std::size_t seen = doc->Content.size();
    ++readers;
    return reader && seen == 3;
  };
  std::future<bool> r1 = std::async(std::launch::async, read), r2 = std::async(std::launch::async, read);
  std::this_thread::sleep_for(kBlockedFor);
  EXPECT_EQ(readers.load(), 0) << "readers must wait for the writer";
  doc->Content = {'a', 'b', 'c'};
  doc->Publish();
  doc->End();
  ASSERT_EQ(r1.wait_for(testkit::Scaled(kGiveUp)), std::future_status::ready);
  ASSERT_EQ(r2.wait_for(testkit::Scaled(kGiveUp)), std::future_status::ready);
  EXPECT_TRUE(r1.get());
  EXPECT_TRUE(r2.get());
  EXPECT_EQ(doc->Readers, 2u);

  // Expired: the next writer waits until both readers are done and finds
  // the old content gone.
  doc->MarkExpired();
  std::atomic<bool> writerStarted{false};
  std::future<bool> writer = std::async(std::launch::async, [&] {
    const bool reader = doc->Begin();
    writerStarted = true;
    return !reader && doc->Content.empty();
  });
  std::this_thread::sleep_for(kBlockedFor);
  EXPECT_FALSE(writerStarted.load());
  doc->End();
  std::this_thread::sleep_for(kBlockedFor);
  EXPECT_FALSE(writerStarted.load()) << "one reader is still sending";
  doc->End();
  ASSERT_EQ(writer.wait_for(testkit::Scaled(kGiveUp)), std::future_status::ready);
  EXPECT_TRUE(writer.get());
  doc->Publish();
  doc->End();
  EXPECT_EQ(doc->Readers, 0u);
}

TEST(DocumentLock, ValidityByCacheTimeExpiryMarkAndInvalidation) {
  CDocumentCache cache;
  bool isNew = false;
  CDocument* doc = cache.FindOrAdd(2, "\\x", isNew);
  ASSERT_FALSE(doc->Begin());
  doc->Content = {'1'};
  doc->CacheTimeMs = 0;  // a cache time of 0 keeps nothing
  doc->Publish();
  doc->End();
  EXPECT_FALSE(doc->Begin());
  EXPECT_TRUE(doc->Content.empty());

  doc->Content = {'2'};
  doc->CacheTimeMs = 60000;
  doc->Publish();
  doc->End();
  EXPECT_TRUE(doc->Begin());
  doc->End();
  doc->MarkExpired();
  EXPECT_FALSE(doc->Begin()) << "the mark costs one regeneration";
  doc->Content = {'3'};
  doc->Publish();
  doc->End();
  EXPECT_TRUE(doc->Begin()) << "and no more";
  doc->End();

  doc->State |= vi_websrv::dfOwnCacheTime;
  doc->Occurrences.push_back({});
  doc->Invalidate();
  EXPECT_TRUE(doc->Occurrences.empty());
  EXPECT_EQ(doc->State, vi_websrv::dfInvalid | vi_websrv::dfOwnCacheTime);
  EXPECT_FALSE(doc->Begin());
  doc->Publish();
  doc->End();
}

TEST(DocumentCache, FindsByPathInOrderAndSweepsExpiredContent) {
  CDocumentCache cache;
  bool isNew = false;
  CDocument* b = cache.FindOrAdd(2, "\\b", isNew);
  CDocument* a = cache.FindOrAdd(2, "\\a", isNew);
  EXPECT_EQ(cache.FindOrAdd(2, "\\b", isNew), b);
  EXPECT_FALSE(isNew);
  EXPECT_EQ(cache.FindPath(2, "\\c"), nullptr);
  EXPECT_EQ(cache.NextAfter(""), a);
  EXPECT_EQ(cache.NextAfter("\\a"), b);
  EXPECT_EQ(cache.NextAfter("\\b"), nullptr);

  // The sweeper frees what expired without a request and leaves the
  // document free for the next one.
  ASSERT_FALSE(a->Begin());
  a->Content = {'x'};
  a->CacheTimeMs = 60000;
  a->Publish();
  a->End();
  vi_websrv::SweepDocument(a);
  EXPECT_EQ(a->Content.size(), 1u) << "valid content stays";
  a->MarkExpired();
  vi_websrv::SweepDocument(a);
  EXPECT_TRUE(a->Content.empty());
  EXPECT_EQ(a->Readers, 0u);
  EXPECT_FALSE(a->Begin());
  a->Publish();
  a->End();
}

}  // namespace
