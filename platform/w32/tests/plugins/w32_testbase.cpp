// A library that the dependent test library links, and the test program as
// well: an export of its own, and the count of the dependent library's
// unloads.
namespace {
int g_dependentUnloads = 0;
}  // namespace

extern "C" __attribute__((visibility("default"))) int TestBaseAnswer() { return 7; }
extern "C" __attribute__((visibility("default"))) void TestBaseCountUnload() { ++g_dependentUnloads; }
extern "C" __attribute__((visibility("default"))) int TestBaseUnloads() { return g_dependentUnloads; }
