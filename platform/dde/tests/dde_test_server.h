// A scriptable DDE server for tests: one thread with a top-level window
// that answers initiates for its service and topics and serves items as
// the test scripts them. It records what it received and how many requests
// were in flight, and on command sends advise updates, data from a window
// that is not the server, and terminates.
//
// Threads: the server runs on its own thread; every public operation may be
// called from any other thread (commands run on the server's thread and
// return when done). The records are read under the server's lock.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "dde/dde.h"
#include "w32/window.h"

namespace ddetest {

// How the server answers an item.
enum class Answer {
  kValue,        // data of the item's format (a request) or a positive acknowledgement
  kBusy,         // an acknowledgement with fBusy
  kNegative,     // a negative acknowledgement
  kOtherFormat,  // data in another format than asked for
  kSilent,       // no answer at all
};

struct Item {
  std::string value;
  std::uint16_t format = w32::CF_TEXT;
  Answer answer = Answer::kValue;
  std::uint32_t delayMs = 0;  // the answer to a request leaves this late
};

// One message the server received.
struct Received {
  w32::UINT msg;
  w32::HWND from;
  std::string item;    // the item (or, for an initiate, the topic)
  std::uint16_t format;
  std::string data;    // a poke's value or an execute's command
  std::uint16_t flags; // the block's or acknowledgement's flags word
};

class Server {
 public:
  // Starts the thread and its window. topics empty: every topic.
  Server(std::string service, std::vector<std::string> topics);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  w32::HWND Window() const { return hwnd_; }
  void SetItem(const std::string& name, const Item& item);
  // Acknowledges an execute positively (true) or negatively.
  void SetExecuteAnswer(Answer answer);
  // Answers a terminate from the client (the default) or not.
  void SetAnswerTerminate(bool on);

  // Sends the item's value to every advise link on it (a notice without
  // data for a warm link).
  void Advise(const std::string& item, const std::string& value);
  // Sends WM_DDE_DATA for the item from a second window of this thread.
  void DataFromStranger(w32::HWND client, const std::string& item, const std::string& value);
  // Sends WM_DDE_TERMINATE to the client of the conversation.
  void Terminate();

  std::vector<Received> ReceivedMessages();
  // Waits up to ms for a received message of that number.
  bool WaitFor(w32::UINT msg, int ms);
  std::size_t Count(w32::UINT msg);
  std::size_t AdviseLinks();
  std::size_t MostInFlight();
  w32::HWND Client();
  // Acknowledgements the client gave to data we sent: positive, negative.
  std::size_t AcksReceived(bool positive);

 private:
  struct Link {
    std::string item;
    std::uint16_t format;
    bool deferred;
    bool ackReq;
  };
  struct Pending {  // a delayed answer
    w32::UINT_PTR timer;
    std::string item;
    std::uint16_t format;
    w32::ATOM atom;
  };
  struct Sent {  // data sent that waits for the client's acknowledgement
    w32::ATOM atom;
    w32::HGLOBAL block;
  };

  static w32::LRESULT Proc(w32::HWND, w32::UINT, w32::WPARAM, w32::LPARAM);
  w32::LRESULT Handle(w32::HWND, w32::UINT, w32::WPARAM, w32::LPARAM);
  void RunOnThread(std::function<void()> work);
  void Note(const Received& r);
  void Ack(w32::HWND to, w32::WORD flags, w32::UINT_PTR value, w32::HWND from = nullptr);
  bool SendData(w32::HWND from, w32::HWND to, const std::string& item, const std::string& value,
                std::uint16_t format, w32::WORD flags);
  void AnswerRequest(const std::string& item, std::uint16_t format, w32::ATOM atom);

  std::string service_;
  std::vector<std::string> topics_;
  std::thread thread_;
  w32::DWORD tid_ = 0;
  w32::HWND hwnd_ = nullptr;
  w32::HWND stranger_ = nullptr;

  std::mutex mu_;
  std::condition_variable cv_;
  bool ready_ = false;
  std::map<std::string, Item> items_;
  Answer executeAnswer_ = Answer::kValue;
  bool answerTerminate_ = true;
  bool awaitingReply_ = false;  // we sent a terminate
  std::vector<Received> received_;
  std::vector<Link> links_;
  std::vector<Pending> pending_;
  std::vector<Sent> sent_;
  w32::HWND client_ = nullptr;
  std::size_t inFlight_ = 0;
  std::size_t mostInFlight_ = 0;
  std::size_t acks_[2] = {0, 0};
  std::vector<std::function<void()>> work_;
};

// A name held by an atom, or "" when it is not one.
std::string AtomText(w32::ATOM atom);

}  // namespace ddetest
