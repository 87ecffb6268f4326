// The scriptable DDE server of the tests (see dde_test_server.h).
#include "dde_test_server.h"

#include <chrono>
#include <cstring>

#include "w32/codepage.h"
#include "w32/thread.h"
#include "w32/timer.h"

namespace ddetest {
namespace {

// Runs a scripted DDE server on a thread of its own, so tests can drive it from theirs. The
// constructor starts the thread and waits until its windows exist; Proc hands their messages to
// Handle, which notes DDE messages and answers as the items say. Calls that must post from the
// server's windows go through RunOnThread. mu_ guards the shared state and is let go before a
// message is sent or Note, SendData or AnswerRequest is called, since those lock it again. The
// destructor ends the loop, and the thread then frees what was left open.
constexpr char16_t kClassName[] = u"QkDdeTestServer";
constexpr w32::UINT kRunWork = w32::WM_APP + 1;
constexpr std::uint16_t kOtherFormat = 0xC123;
constexpr int kNameBuffer = 256;

// Servers in one process share the window class; a second RegisterClassW with that name would
// fail. The first caller's proc is kept, which works as each passes the same one.
void RegisterOnce(w32::WNDPROC proc) {
  static std::once_flag once;
  std::call_once(once, [proc] {
    w32::WNDCLASSW wc{};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = kClassName;
    w32::RegisterClassW(&wc);
  });
}

bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (w32::ToUpper1250(a[i]) != w32::ToUpper1250(b[i])) return false;
  return true;
}

// Returns the text after the first skip bytes, up to a NUL. With skip 4, the bytes 00 20 01 00 '1'
// '7' 00 give flags 0x2000, format 1 and the text 17. A null or short block gives an empty text
// and leaves both outputs alone.
std::string BlockText(w32::HGLOBAL block, std::size_t skip, std::uint16_t* flags, std::uint16_t* format) {
  std::string text;
  if (!block) return text;
  auto* p = static_cast<const char*>(w32::GlobalLock(block));
  const std::size_t size = w32::GlobalSize(block);
  if (p && size >= skip) {
    if (skip >= w32::DDE_BLOCK_HEADER) {
      if (flags) *flags = w32::DdeBlockFlags(p);
      if (format) *format = w32::DdeBlockFormat(p);
    }
    text.assign(p + skip, size - skip);
    if (auto nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
  }
  if (p) w32::GlobalUnlock(block);
  return text;
}

// The item of that name, compared without case as atoms are.
template <class Map>
auto FindItem(Map& items, const std::string& name) {
  // Iterators into the map come back, so callers keep mu_ locked while they use them.
  for (auto it = items.begin(); it != items.end(); ++it)
    if (SameName(it->first, name)) return it;
  return items.end();
}

}  // namespace

std::string AtomText(w32::ATOM atom) {
  char name[kNameBuffer];
  return w32::GlobalGetAtomNameA(atom, name, sizeof name) ? std::string(name) : std::string();
}

Server::Server(std::string service, std::vector<std::string> topics)
    : service_(std::move(service)), topics_(std::move(topics)) {
  RegisterOnce(&Server::Proc);
  thread_ = std::thread([this] {
    w32::MSG m;
    // Makes the thread's message queue before tid_ is published, so the destructor's WM_QUIT has
    // somewhere to go.
    w32::PeekMessageW(&m, nullptr, 0, 0, w32::PM_NOREMOVE);
    // A top-level window, as WM_DDE_INITIATE broadcasts reach only those; the message-only
    // stranger_ below gets none and serves as a sender outside the conversation.
    hwnd_ = w32::CreateWindowExW(0, kClassName, u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    stranger_ = w32::CreateWindowExW(0, kClassName, u"", 0, 0, 0, 0, 0, w32::HWND_MESSAGE, nullptr, nullptr,
                                     nullptr);
    w32::SetWindowLongPtrW(hwnd_, w32::GWLP_USERDATA, reinterpret_cast<w32::LONG_PTR>(this));
    w32::SetWindowLongPtrW(stranger_, w32::GWLP_USERDATA, reinterpret_cast<w32::LONG_PTR>(this));
    {
      std::lock_guard<std::mutex> lock(mu_);
      tid_ = w32::GetCurrentThreadId();
      ready_ = true;
    }
    cv_.notify_all();
    while (w32::GetMessageW(&m, nullptr, 0, 0) > 0) w32::DispatchMessageW(&m);
    // Blocks of data that the client never acknowledged are ours again.
    for (const Sent& s : sent_) {
      w32::GlobalFree(s.block);
      w32::GlobalDeleteAtom(s.atom);
    }
    // Requests whose delay hadn't run out still own their atom.
    for (const Pending& p : pending_) w32::GlobalDeleteAtom(p.atom);
    // Only the thread that made a window may destroy it.
    w32::DestroyWindow(stranger_);
    w32::DestroyWindow(hwnd_);
  });
  std::unique_lock<std::mutex> lock(mu_);
  cv_.wait(lock, [this] { return ready_; });
}

Server::~Server() {
  // WM_QUIT makes GetMessageW return 0. The join must come before the members go, as the thread
  // still uses them while cleaning up.
  w32::PostThreadMessageW(tid_, w32::WM_QUIT, 0, 0);
  thread_.join();
}

void Server::SetItem(const std::string& name, const Item& item) {
  std::lock_guard<std::mutex> lock(mu_);
  items_[name] = item;
}

void Server::SetExecuteAnswer(Answer answer) {
  std::lock_guard<std::mutex> lock(mu_);
  executeAnswer_ = answer;
}

void Server::SetAnswerTerminate(bool on) {
  std::lock_guard<std::mutex> lock(mu_);
  answerTerminate_ = on;
}

// Queues the work, wakes the server's thread and blocks until it ran. The lambda may hold
// references to these locals only because of that wait. Called from the server's own thread it
// would never return, as that thread is the one to run the work.
void Server::RunOnThread(std::function<void()> work) {
  std::mutex done;
  std::condition_variable cv;
  bool finished = false;
  {
    std::lock_guard<std::mutex> lock(mu_);
    work_.push_back([&] {
      work();
      // Locked through notify_all, so the caller can't wake and destroy cv while it is still in
      // use.
      std::lock_guard<std::mutex> l(done);
      finished = true;
      cv.notify_all();
    });
  }
  w32::PostMessageW(hwnd_, kRunWork, 0, 0);
  std::unique_lock<std::mutex> lock(done);
  cv.wait(lock, [&] { return finished; });
}

// Sends to every link on the item. The value isn't stored in items_, so a client that requests
// after a deferred notice gets what SetItem or a poke left there.
void Server::Advise(const std::string& item, const std::string& value) {
  RunOnThread([this, item, value] {
    std::vector<Link> links;
    w32::HWND client;
    {
      std::lock_guard<std::mutex> lock(mu_);
      links = links_;
      client = client_;
    }
    for (const Link& l : links) {
      if (!SameName(l.item, item)) continue;
      if (l.deferred) {
        // A deferred link gets a notice with no block; the client has to request the data.
        w32::ATOM atom = w32::GlobalAddAtomA(item.c_str());
        w32::PostMessageW(client, w32::WM_DDE_DATA, reinterpret_cast<w32::WPARAM>(hwnd_),
                          w32::PackDDElParam(w32::WM_DDE_DATA, 0, atom));
      } else {
        SendData(hwnd_, client, item, value, l.format,
                 static_cast<w32::WORD>(w32::DDE_FRELEASE | (l.ackReq ? w32::DDE_FACKREQ : 0)));
      }
    }
  });
}

// Data from a window the client has no conversation with. It asks for an acknowledgement, so
// SendData keeps the block in sent_ until one comes or the thread ends.
void Server::DataFromStranger(w32::HWND client, const std::string& item, const std::string& value) {
  RunOnThread([=, this] {
    SendData(stranger_, client, item, value, w32::CF_TEXT,
             static_cast<w32::WORD>(w32::DDE_FRELEASE | w32::DDE_FACKREQ));
  });
}

void Server::Terminate() {
  RunOnThread([this] {
    w32::HWND client;
    {
      std::lock_guard<std::mutex> lock(mu_);
      client = client_;
      awaitingReply_ = true;  // the client's answer ends it
    }
    if (client) w32::PostMessageW(client, w32::WM_DDE_TERMINATE, reinterpret_cast<w32::WPARAM>(hwnd_), 0);
  });
}

std::vector<Received> Server::ReceivedMessages() {
  std::lock_guard<std::mutex> lock(mu_);
  return received_;
}

// Looks through everything received since the start, so a message that came before the call counts
// at once. False means ms ran out.
bool Server::WaitFor(w32::UINT msg, int ms) {
  std::unique_lock<std::mutex> lock(mu_);
  return cv_.wait_for(lock, std::chrono::milliseconds(ms), [&] {
    for (const Received& r : received_)
      if (r.msg == msg) return true;
    return false;
  });
}

std::size_t Server::Count(w32::UINT msg) {
  std::lock_guard<std::mutex> lock(mu_);
  std::size_t n = 0;
  for (const Received& r : received_) n += r.msg == msg;
  return n;
}

std::size_t Server::AdviseLinks() {
  std::lock_guard<std::mutex> lock(mu_);
  return links_.size();
}

std::size_t Server::MostInFlight() {
  std::lock_guard<std::mutex> lock(mu_);
  return mostInFlight_;
}

w32::HWND Server::Client() {
  std::lock_guard<std::mutex> lock(mu_);
  return client_;
}

std::size_t Server::AcksReceived(bool positive) {
  std::lock_guard<std::mutex> lock(mu_);
  return acks_[positive ? 1 : 0];
}

void Server::Note(const Received& r) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    received_.push_back(r);
  }
  cv_.notify_all();
}

// The atom or block in value goes back to the receiver along with the message. A null from stands
// for hwnd_.
void Server::Ack(w32::HWND to, w32::WORD flags, w32::UINT_PTR value, w32::HWND from) {
  w32::PostMessageW(to, w32::WM_DDE_ACK, reinterpret_cast<w32::WPARAM>(from ? from : hwnd_),
                    w32::PackDDElParam(w32::WM_DDE_ACK, flags, value));
}

// Builds header, text and NUL in one block (a value of 17 takes 4 + 2 + 1 = 7 bytes) and posts it
// with a fresh atom reference. Runs on the server's thread, so an acknowledgement can't be handled
// before the block is in sent_.
bool Server::SendData(w32::HWND from, w32::HWND to, const std::string& item, const std::string& value,
                      std::uint16_t format, w32::WORD flags) {
  w32::HGLOBAL block = w32::GlobalAlloc(w32::GMEM_MOVEABLE | w32::GMEM_DDESHARE,
                                        w32::DDE_BLOCK_HEADER + value.size() + 1);
  auto* p = static_cast<char*>(w32::GlobalLock(block));
  w32::DdeSetBlockHeader(p, flags, format);
  std::memcpy(p + w32::DDE_BLOCK_HEADER, value.c_str(), value.size() + 1);
  w32::GlobalUnlock(block);
  w32::ATOM atom = w32::GlobalAddAtomA(item.c_str());
  if (!w32::PostMessageW(to, w32::WM_DDE_DATA, reinterpret_cast<w32::WPARAM>(from),
                         w32::PackDDElParam(w32::WM_DDE_DATA, reinterpret_cast<w32::UINT_PTR>(block), atom))) {
    w32::GlobalFree(block);
    w32::GlobalDeleteAtom(atom);
    return false;
  }
  // Only data that asks for an acknowledgement is tracked; the rest belongs to the receiver once
  // posted.
  if (flags & w32::DDE_FACKREQ) {
    std::lock_guard<std::mutex> lock(mu_);
    sent_.push_back({atom, block});
  }
  return true;
}

// Owns the atom reference that came with the request: an acknowledgement hands it back, the other
// answers delete it.
void Server::AnswerRequest(const std::string& name, std::uint16_t format, w32::ATOM atom) {
  Item item;
  bool known;
  w32::HWND client;
  {
    std::lock_guard<std::mutex> lock(mu_);
    auto it = FindItem(items_, name);
    known = it != items_.end();
    if (known) item = it->second;
    client = client_;
    --inFlight_;
  }
  if (!known || item.answer == Answer::kNegative) {
    Ack(client, 0, atom);
  } else if (item.answer == Answer::kBusy) {
    Ack(client, w32::DDE_FBUSY, atom);
  } else if (item.answer == Answer::kSilent) {
    w32::GlobalDeleteAtom(atom);
  } else {
    w32::GlobalDeleteAtom(atom);  // the data carries an atom of its own
    const std::uint16_t answerFormat = item.answer == Answer::kOtherFormat ? kOtherFormat : format;
    SendData(hwnd_, client, name, item.value, answerFormat,
             static_cast<w32::WORD>(w32::DDE_FRESPONSE | w32::DDE_FRELEASE));
  }
}

w32::LRESULT Server::Proc(w32::HWND hwnd, w32::UINT msg, w32::WPARAM wParam, w32::LPARAM lParam) {
  auto* self = reinterpret_cast<Server*>(w32::GetWindowLongPtrW(hwnd, w32::GWLP_USERDATA));
  if (!self) return w32::DefWindowProcW(hwnd, msg, wParam, lParam);
  return self->Handle(hwnd, msg, wParam, lParam);
}

w32::LRESULT Server::Handle(w32::HWND hwnd, w32::UINT msg, w32::WPARAM wParam, w32::LPARAM lParam) {
  const auto from = reinterpret_cast<w32::HWND>(wParam);
  w32::UINT_PTR lo = 0, hi = 0;
  switch (msg) {
    case kRunWork: {
      std::vector<std::function<void()>> work;
      {
        std::lock_guard<std::mutex> lock(mu_);
        // Swapped out so the work runs without mu_, which it may lock. A later kRunWork that finds
        // the list empty does nothing.
        work.swap(work_);
      }
      for (auto& w : work) w();
      return 0;
    }
    case w32::WM_TIMER: {
      Pending due{};
      bool found = false;
      {
        std::lock_guard<std::mutex> lock(mu_);
        for (auto it = pending_.begin(); it != pending_.end(); ++it) {
          if (it->timer != wParam) continue;
          due = *it;
          pending_.erase(it);
          found = true;
          break;
        }
      }
      // A timer repeats until killed, and one request gets one answer.
      w32::KillTimer(hwnd, wParam);
      if (found) AnswerRequest(due.item, due.format, due.atom);
      return 0;
    }
    case w32::WM_DDE_INITIATE: {
      if (hwnd != hwnd_ || from == hwnd_) return 0;
      const std::string app = AtomText(static_cast<w32::ATOM>(lParam & 0xFFFF));
      const std::string topic = AtomText(static_cast<w32::ATOM>((lParam >> 16) & 0xFFFF));
      Note({msg, from, topic, 0, app, 0});
      if (!app.empty() && !SameName(app, service_)) return 0;
      std::vector<std::string> answers;
      if (!topic.empty()) {
        bool ours = topics_.empty();
        for (const auto& t : topics_) ours = ours || SameName(t, topic);
        if (ours) answers.push_back(topic);
      } else {
        answers = topics_.empty() ? std::vector<std::string>{"TOPIC"} : topics_;
      }
      for (const auto& t : answers) {
        {
          std::lock_guard<std::mutex> lock(mu_);
          // Set before the acknowledgement, so anything the client sends in reply finds it.
          client_ = from;
        }
        const w32::ATOM a = w32::GlobalAddAtomA(service_.c_str());
        const w32::ATOM b = w32::GlobalAddAtomA(t.c_str());
        // This acknowledgement is sent, not posted, and unlike the others isn't a packed pair:
        // service in the low word, topic in the high one. Its atoms go to the client.
        w32::SendMessageW(from, w32::WM_DDE_ACK, reinterpret_cast<w32::WPARAM>(hwnd_),
                          static_cast<w32::LPARAM>(a | (static_cast<w32::UINT_PTR>(b) << 16)));
      }
      return 0;
    }
    case w32::WM_DDE_REQUEST: {
      const auto atom = static_cast<w32::ATOM>((lParam >> 16) & 0xFFFF);
      const auto format = static_cast<std::uint16_t>(lParam & 0xFFFF);
      const std::string name = AtomText(atom);
      Note({msg, from, name, format, {}, 0});
      std::uint32_t delay = 0;
      {
        std::lock_guard<std::mutex> lock(mu_);
        if (auto it = FindItem(items_, name); it != items_.end()) delay = it->second.delayMs;
        // Counts overlapping requests: a second one that arrives during the first one's delay
        // makes the most 2.
        mostInFlight_ = std::max(mostInFlight_, ++inFlight_);
      }
      if (delay) {
        static w32::UINT_PTR nextTimer = 100;
        // The timer's message comes through this thread's own loop, so the entry is in pending_
        // before it can be handled.
        const w32::UINT_PTR id = w32::SetTimer(hwnd_, ++nextTimer, delay, nullptr);
        std::lock_guard<std::mutex> lock(mu_);
        pending_.push_back({id, name, format, atom});
      } else {
        AnswerRequest(name, format, atom);
      }
      return 0;
    }
    case w32::WM_DDE_ADVISE:
    case w32::WM_DDE_POKE: {
      w32::UnpackDDElParam(msg, lParam, &lo, &hi);
      w32::FreeDDElParam(msg, lParam);
      const auto block = reinterpret_cast<w32::HGLOBAL>(lo);
      const auto atom = static_cast<w32::ATOM>(hi);
      const std::string name = AtomText(atom);
      std::uint16_t flags = 0, format = 0;
      const std::string data =
          BlockText(block, w32::DDE_BLOCK_HEADER, &flags, &format);
      Note({msg, from, name, format, msg == w32::WM_DDE_POKE ? data : std::string(), flags});
      Answer answer = Answer::kValue;
      {
        std::lock_guard<std::mutex> lock(mu_);
        if (auto it = FindItem(items_, name); it != items_.end()) answer = it->second.answer;
        else answer = Answer::kNegative;
        if (answer == Answer::kValue) {
          if (msg == w32::WM_DDE_ADVISE) {
            links_.push_back({name, format, (flags & w32::DDE_FDEFERUPD) != 0, (flags & w32::DDE_FACKREQ) != 0});
          } else {
            // The item exists, as kValue can only have come from it, under the same lock.
            FindItem(items_, name)->second.value = data;
          }
        }
      }
      if (answer == Answer::kSilent) return 0;
      const bool positive = answer == Answer::kValue;
      // A positive acknowledgement makes the block ours to free.
      if (positive && (msg == w32::WM_DDE_ADVISE || (flags & w32::DDE_FRELEASE))) w32::GlobalFree(block);
      Ack(from, positive ? w32::DDE_FACK : answer == Answer::kBusy ? w32::DDE_FBUSY : 0, atom);
      return 0;
    }
    case w32::WM_DDE_UNADVISE: {
      const auto atom = static_cast<w32::ATOM>((lParam >> 16) & 0xFFFF);
      const std::string name = AtomText(atom);
      Note({msg, from, name, static_cast<std::uint16_t>(lParam & 0xFFFF), {}, 0});
      bool removed = false;
      {
        std::lock_guard<std::mutex> lock(mu_);
        // Drops every link on the item, whatever its format. erase returns the next position, so
        // only the other branch steps on.
        for (auto it = links_.begin(); it != links_.end();) {
          if (SameName(it->item, name)) {
            it = links_.erase(it);
            removed = true;
          } else {
            ++it;
          }
        }
      }
      Ack(from, removed ? w32::DDE_FACK : 0, atom);
      return 0;
    }
    case w32::WM_DDE_EXECUTE: {
      const auto block = reinterpret_cast<w32::HGLOBAL>(lParam);
      // An execute's block has no header, hence skip 0. It goes back in the acknowledgement and
      // isn't freed here.
      Note({msg, from, {}, 0, BlockText(block, 0, nullptr, nullptr), 0});
      Answer answer;
      {
        std::lock_guard<std::mutex> lock(mu_);
        answer = executeAnswer_;
      }
      if (answer == Answer::kSilent) return 0;
      Ack(from, answer == Answer::kValue ? w32::DDE_FACK : answer == Answer::kBusy ? w32::DDE_FBUSY : 0,
          reinterpret_cast<w32::UINT_PTR>(block));
      return 0;
    }
    case w32::WM_DDE_ACK: {
      w32::UnpackDDElParam(msg, lParam, &lo, &hi);
      w32::FreeDDElParam(msg, lParam);
      const auto atom = static_cast<w32::ATOM>(hi);
      const bool positive = (lo & w32::DDE_FACK) != 0;
      Note({msg, from, AtomText(atom), 0, {}, static_cast<std::uint16_t>(lo)});
      w32::HGLOBAL block = nullptr;
      {
        std::lock_guard<std::mutex> lock(mu_);
        ++acks_[positive ? 1 : 0];
        // Blocks sent for the same item carry the same atom, so the first match, the oldest, is
        // taken. The entry leaves sent_ whatever the answer, which keeps the thread's end from
        // freeing the block again.
        for (auto it = sent_.begin(); it != sent_.end(); ++it) {
          if (it->atom != atom) continue;
          block = it->block;
          sent_.erase(it);
          break;
        }
      }
      // A refused block stays the sender's.
      if (!positive && block) w32::GlobalFree(block);
      w32::GlobalDeleteAtom(atom);
      return 0;
    }
    case w32::WM_DDE_TERMINATE: {
      Note({msg, from, {}, 0, {}, 0});
      bool answer;
      {
        std::lock_guard<std::mutex> lock(mu_);
        // A terminate that replies to our own gets no answer, or the two sides would go on ending
        // each other. Clearing the flag readies the next conversation.
        answer = answerTerminate_ && !awaitingReply_;
        awaitingReply_ = false;
        links_.clear();
        client_ = nullptr;
      }
      if (answer) w32::PostMessageW(from, w32::WM_DDE_TERMINATE, reinterpret_cast<w32::WPARAM>(hwnd_), 0);
      return 0;
    }
    default:
      return w32::DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

}  // namespace ddetest
