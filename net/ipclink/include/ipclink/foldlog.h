// Lines about peers folded per address and kind: the first line of a kind
// from an address is written, those that follow within the fold window
// (a minute) are only counted, and the count is written as one line once
// the window is over (by the log's own timer, without waiting for another
// line), with the next written line of the key when that comes first, and
// by Flush (at stop). So a peer that provokes a refusal or a failed link
// at will, as fast as it can connect, costs a line a minute per address
// and kind after its first, however long it goes on.
//
//   vnet::CFoldedLog log(sink, [](std::uint32_t address, const std::string& kind, const TFolded& n) {
//     return "refused " + Dotted(address) + ": " + std::to_string(n.count[0]) + " more ...";
//   }, [](const TFolded& n) { return std::to_string(n.count[0]) + " more ..."; });
//   log.Note(address, "", "refused 127.0.0.1: wrong password");   // written
//   log.Note(address, "", "refused 127.0.0.1: wrong password");   // counted
//   ... a minute later, by the timer: "refused 127.0.0.1: 1 more ..."
//
// A note may count in one of two sorts (a refusal, a held login), each
// counted apart. The line written after a folded stretch that was not
// written yet gets the stretch's text appended: "LINE (and TEXT)".
//
// The window is a minute; a test may shorten it with the setting
// QK_TEST_FOLD_SECONDS (1 to 60; another value keeps the minute), read
// once by the first log made.
//
// Ownership: the log owns its sink, its formatters, its table of keys and
// its timer thread (started with the first folded note, ended by the
// destructor, which writes nothing).
// Threads: Note and Flush may be called from any thread; the sink and the
// formatters are called with the log's lock held, from those threads and
// from the timer's, so they must not call back into the log.
// Errors: none; a sink that fails loses the line, nothing more.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace vnet {

// The setting that shortens the fold window for tests.
inline constexpr const char* kFoldSecondsSetting = "QK_TEST_FOLD_SECONDS";

class CFoldedLog {
 public:
  using TClock = std::chrono::steady_clock;
  static constexpr int kSorts = 2;
  struct TFolded {
    std::uint32_t count[kSorts] = {};
    bool Any() const { return count[0] != 0 || count[1] != 0; }
  };
  using TSink = std::function<void(const std::string& line)>;
  // The line that writes a folded stretch by itself.
  using TFoldedLine = std::function<std::string(std::uint32_t address, const std::string& kind, const TFolded&)>;
  // The text a written line gets appended for a stretch not written yet.
  using TFoldedText = std::function<std::string(const TFolded&)>;

  // Keys whose window ended this many windows ago are forgotten.
  static constexpr int kForgetAfterWindows = 10;
  // The most keys the log keeps, whatever their number within that time
  // (a peer that comes from many addresses grows the table no further): a
  // new one takes the place of the one written longest ago, whose folded
  // count is written first.
  static constexpr std::size_t kMostKeys = 1024;

  CFoldedLog(TSink sink, TFoldedLine line, TFoldedText text);
  ~CFoldedLog();
  CFoldedLog(const CFoldedLog&) = delete;
  CFoldedLog& operator=(const CFoldedLog&) = delete;

  // The window: a minute, or what the test setting gives.
  static TClock::duration Window();

  // A line of the peer at address (network order) of the kind: written
  // unless the key was written within the window, else counted in sort.
  // True when it was written.
  bool Note(std::uint32_t address, const std::string& kind, const std::string& line, int sort = 0) {
    return Note(address, kind, line, sort, TClock::now());
  }
  bool Note(std::uint32_t address, const std::string& kind, const std::string& line, int sort, TClock::time_point now);

  // Writes the count of every key's folded lines now.
  void Flush();
  // The keys the log keeps now.
  std::size_t Keys();
  // Where the lines go from now on.
  void SetSink(TSink sink);

 private:
  using TKey = std::pair<std::uint32_t, std::string>;
  struct TEntry {
    TClock::time_point written{};
    TFolded folded;
  };
  // Writes the folded counts of the keys whose window ended by now (every
  // key with all), except the one given; lock held.
  void WriteFoldedLocked(TClock::time_point now, bool all, const TKey* except);
  void WriteLocked(const TKey& key, TEntry& entry);
  // Room for one more key (kMostKeys); lock held.
  void MakeRoomLocked();
  void TimerLoop();

  const TClock::duration window_;
  std::mutex lock_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread timer_;
  TSink sink_;
  TFoldedLine line_;
  TFoldedText text_;
  std::map<TKey, TEntry> keys_;
};

}  // namespace vnet
