// The one source of the target that builds the test programs' shared
// precompiled header (cmake/test_headers.h); its object is linked nowhere.
