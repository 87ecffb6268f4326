// The headers that the test programs' unity sources share, compiled once
// into a precompiled header of the build (cmake/QuorvikTargets.cmake,
// "Precompiled headers") that every test program reuses: the test
// framework and the standard library's headers the tests include most.
// Qt's headers are not among them: a test program without Qt would then
// need Qt's library, whose version its headers make every program that
// includes them ask for. A test file still includes what it uses; this
// list only saves the compiler parsing them in every unit.
#pragma once

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
