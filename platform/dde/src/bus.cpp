// The user's DDE bus: the listening socket in the user's object folder,
// the connections to the user's other processes, the proxy windows that
// stand for their windows, and the links between atoms and blocks and
// their copies on the other side.
//
// Threads: one thread owns the proxy windows and writes what is posted or
// sent to them; one accepts peers; one per connection reads its frames and
// delivers them. Everything shared sits in Bus under its lock, which is
// never held while a window procedure or a socket call runs.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "bus_internal.h"
#include "dde/bus_frame.h"
#include "dde/dde.h"
#include "w32/sync.h"
#include "w32/thread.h"
#include "w32/user_objects.h"
#include "w32/window.h"

namespace w32::ddebus {
namespace {

constexpr char kSocketPrefix[] = "dde.";
constexpr char16_t kProxyClass[] = u"QkDdeProxy";
// Sent to the control window to have the bus thread create a proxy; the answer is the new window's
// handle.
constexpr UINT kMakeProxy = WM_APP + 0x3E0;
constexpr mode_t kPrivateSocket = 0600;
constexpr int kListenBacklog = 16;
constexpr std::size_t kReadChunk = 64 * 1024;
// How long a reader waits for a window of this process to take the answer
// to an initiate.
constexpr UINT kDeliverSendMs = 5000;
// The longest a reader relays a peer's initiate to the windows here,
// whatever time the peer says it has left.
constexpr std::uint32_t kMaxRelayMs = 30000;

// Shared by its reader thread, the Bus list, proxies and links. Only the reader closes fd, and it
// sets it to -1 under writeLock, so whoever holds writeLock can rely on the descriptor not being
// reused. PeerGone sets dead once, and it never goes back.
struct Connection {
  int fd = -1;
  pid_t pid = 0;
  bool oddLinks = false;  // this side numbers its links odd
  std::mutex writeLock;
  std::atomic<bool> dead{false};
};
using ConnPtr = std::shared_ptr<Connection>;

struct Proxy {
  ConnPtr conn;
  // The window's handle in the peer's process, carried as a number; it means nothing to window
  // calls here.
  std::uint64_t remote = 0;
  // PeerGone posts WM_DDE_TERMINATE to each of these, so conversations end even when the peer
  // cannot say so itself.
  std::set<HWND> partners;  // windows here that talked with it
};

// An atom or block of this process linked with a copy on the other side.
// Incoming: made here for what the peer sent; outgoing: ours, sent.
struct Link {
  ConnPtr conn;
  // Given by the side that first sent the value, so an incoming link carries the peer's number. It
  // is unique only together with conn.
  std::uint32_t id = 0;
  bool incoming = false;
  // Either atom or block is set, and the other stays zero; searches tell the two kinds of link
  // apart by this.
  ATOM atom = 0;
  HGLOBAL block = nullptr;
};

// Lives on the stack of BroadcastHook. Others reach it through Bus::waiters while holding the bus
// lock, and it is taken out of that map before it goes away.
struct Waiter {
  HANDLE event = nullptr;
  std::set<Connection*> pending;
};

struct Bus {
  std::mutex lock;
  bool joined = false;
  std::string path;
  int listenFd = -1;
  DWORD busTid = 0;
  HWND control = nullptr;
  std::thread busThread;
  std::thread acceptThread;
  std::vector<ConnPtr> conns;
  std::map<HWND, Proxy> proxies;
  // One atom may have several links, one for each reference that crossed, so the searches take the
  // first match.
  std::vector<Link> links;
  std::uint32_t nextLink = 1;
  std::map<std::uint32_t, Waiter*> waiters;
  std::uint32_t nextSeq = 1;
};

Bus& TheBus() {
  static Bus* b = new Bus;  // lives to the end of the process
  return *b;
}

// Set only around the broadcast in Relay, so that BroadcastHook on the same thread does not send a
// peer's initiate out to the peers again.
thread_local bool t_relaying = false;  // a reader broadcasting for a peer

void Log(const std::string& text) { std::fprintf(stderr, "dde bus: %s\n", text.c_str()); }

// The kernel supplies the credentials, so the user and process id do not depend on anything the
// peer writes. *pid is set only on success.
bool SamePeerUser(int fd, pid_t* pid) {
  struct ucred cred {};
  socklen_t len = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
  if (cred.uid != ::getuid()) {
    Log("refused a peer of user " + std::to_string(cred.uid) + " (process " + std::to_string(cred.pid) + ")");
    return false;
  }
  *pid = cred.pid;
  return true;
}

// The caller holds b.lock. The counter is shared by all connections and starts at 1, so the odd
// side gives 3, 5, 7 and the even side 2, 4, 6, with gaps where other connections took a number.
// Zero is skipped if the count wraps.
std::uint32_t NewLinkIdLocked(Bus& b, const Connection& c) {
  // Each side numbers its own links, odd or even, so that ids never clash.
  std::uint32_t id = b.nextLink++ * 2 + (c.oddLinks ? 1 : 0);
  if (id == 0) id = 2;
  return id;
}

bool WriteAll(Connection& c, const std::vector<std::uint8_t>& bytes) {
  // Held for the whole frame, because the bus thread, readers and broadcasting threads all write
  // here, and send may take a frame in pieces. Without it two frames could mix and the peer would
  // lose the frame boundaries.
  std::lock_guard<std::mutex> lock(c.writeLock);
  if (c.dead || c.fd < 0) return false;
  std::size_t done = 0;
  while (done < bytes.size()) {
    // MSG_NOSIGNAL turns a closed connection into an error return instead of a SIGPIPE that would
    // end the process.
    const ssize_t n = ::send(c.fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// The result is dropped on purpose of simplicity for callers: a lost connection also ends the
// reader's recv, and PeerGone then cleans up.
void Send(const ConnPtr& c, const Frame& f) { WriteAll(*c, WriteFrame(f)); }

// --- Links -----------------------------------------------------------------------------

// The value that carries a local atom to the peer.
bool EncodeAtom(ATOM atom, const ConnPtr& c, Value& v) {
  char name[kMaxName + 1];
  if (!atom || !GlobalGetAtomNameA(atom, name, sizeof name)) return false;
  v.tag = ValueTag::kAtom;
  v.name = name;
  Bus& b = TheBus();
  {
    std::lock_guard<std::mutex> lock(b.lock);
    auto it = std::find_if(b.links.begin(), b.links.end(), [&](const Link& l) {
      // Only an incoming link counts as a return. An atom that came from elsewhere goes out as new
      // even if the peer has an equal name.
      return l.conn == c && l.incoming && l.atom == atom;
    });
    if (it == b.links.end()) {
      v.link = LinkKind::kNew;
      v.linkId = NewLinkIdLocked(b, *c);
      // The link is stored before the frame is written, so an answer naming this id finds it. The
      // local reference is not deleted: it is held for the peer until the atom comes back or is
      // released.
      b.links.push_back({c, v.linkId, false, atom, nullptr});
      return true;
    }
    v.link = LinkKind::kReturned;
    v.linkId = it->id;
    b.links.erase(it);
  }
  // The reference goes back to the peer, whose original it was.
  DeleteAtomQuietly(atom);
  return true;
}

bool EncodeBlock(HGLOBAL block, const ConnPtr& c, Value& v) {
  auto* p = static_cast<const std::uint8_t*>(GlobalLock(block));
  if (!p) return false;
  const std::size_t size = GlobalSize(block);
  // An oversized block is refused before its bytes are copied, and the message that carried it is
  // not sent.
  const bool fits = size <= kMaxBlock;
  if (fits) v.bytes.assign(p, p + size);
  GlobalUnlock(block);
  if (!fits) return false;
  v.tag = ValueTag::kBlock;
  Bus& b = TheBus();
  std::lock_guard<std::mutex> lock(b.lock);
  auto it = std::find_if(b.links.begin(), b.links.end(),
                         [&](const Link& l) { return l.conn == c && l.block == block; });
  // Unlike an atom's link, a block's link stays when the block goes back, so one block can travel
  // to and fro under the same id until either side frees it.
  if (it != b.links.end()) {
    v.link = LinkKind::kReturned;
    v.linkId = it->id;
  } else {
    v.link = LinkKind::kNew;
    v.linkId = NewLinkIdLocked(b, *c);
    b.links.push_back({c, v.linkId, false, 0, block});
  }
  return true;
}

// Tells a block handle from an atom in the high half of a posted acknowledgement, where the
// message number alone does not say which it is.
bool IsLinkedBlock(qk::UINT_PTR value, const ConnPtr& c) {
  Bus& b = TheBus();
  std::lock_guard<std::mutex> lock(b.lock);
  return std::any_of(b.links.begin(), b.links.end(), [&](const Link& l) {
    return l.conn == c && l.block && reinterpret_cast<qk::UINT_PTR>(l.block) == value;
  });
}

// The local atom for an arriving value; 0 when none can be made.
ATOM DecodeAtom(const Value& v, const ConnPtr& c) {
  Bus& b = TheBus();
  // A returned atom needs no new reference, since the outgoing link has kept one all along. If
  // that link is gone, the name carried in the frame is added as an ordinary local atom with no
  // link.
  if (v.link == LinkKind::kReturned) {
    std::lock_guard<std::mutex> lock(b.lock);
    auto it = std::find_if(b.links.begin(), b.links.end(),
                           [&](const Link& l) { return l.conn == c && !l.incoming && l.atom && l.id == v.linkId; });
    if (it != b.links.end()) {
      const ATOM atom = it->atom;
      b.links.erase(it);
      return atom;  // our reference, held for the peer, comes back
    }
  }
  const ATOM atom = GlobalAddAtomA(v.name.c_str());
  if (atom && v.link == LinkKind::kNew) {
    std::lock_guard<std::mutex> lock(b.lock);
    b.links.push_back({c, v.linkId, true, atom, nullptr});
  }
  return atom;
}

HGLOBAL DecodeBlock(const Value& v, const ConnPtr& c) {
  Bus& b = TheBus();
  if (v.link == LinkKind::kReturned) {
    std::lock_guard<std::mutex> lock(b.lock);
    auto it = std::find_if(b.links.begin(), b.links.end(),
                           [&](const Link& l) { return l.conn == c && l.block && l.id == v.linkId; });
    // The original block is handed back as it is; the bytes in the frame are not copied into it.
    if (it != b.links.end()) return it->block;
  }
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, v.bytes.size());
  if (!block) return nullptr;
  if (!v.bytes.empty()) {
    std::memcpy(GlobalLock(block), v.bytes.data(), v.bytes.size());
    GlobalUnlock(block);
  }
  std::lock_guard<std::mutex> lock(b.lock);
  // Recorded as incoming so that freeing the copy here tells the peer through FreeHook, and
  // PeerGone knows the copy is this side's to free.
  b.links.push_back({c, v.linkId, true, 0, block});
  return block;
}

// Lets go of what an undeliverable message brought.
void Drop(const Value& v, qk::UINT_PTR local) {
  if (!local) return;
  // The ordinary delete is used so that AtomDeleted can tell the peer to let go of its original as
  // well.
  if (v.tag == ValueTag::kAtom) GlobalDeleteAtom(static_cast<ATOM>(local));
  if (v.tag == ValueTag::kBlock && v.link == LinkKind::kNew) GlobalFree(reinterpret_cast<HGLOBAL>(local));
}

// A block may have been sent to several peers, so all of its links are removed and each peer is
// told. The frames are collected first and written after the lock is released, since a socket
// write can block.
void FreeHook(HGLOBAL freed) {
  Bus& b = TheBus();
  std::vector<std::pair<ConnPtr, std::uint32_t>> tell;
  {
    std::lock_guard<std::mutex> lock(b.lock);
    for (auto it = b.links.begin(); it != b.links.end();) {
      if (it->block == freed) {
        tell.emplace_back(it->conn, it->id);
        it = b.links.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto& [c, id] : tell) {
    Frame f;
    f.type = FrameType::kBlockFree;
    f.link = id;
    Send(c, f);
  }
}

// --- Proxy windows --------------------------------------------------------------------

std::optional<Proxy> FindProxy(HWND hwnd) {
  Bus& b = TheBus();
  std::lock_guard<std::mutex> lock(b.lock);
  auto it = b.proxies.find(hwnd);
  if (it == b.proxies.end()) return std::nullopt;
  return it->second;
}

void AddPartner(HWND proxy, HWND partner) {
  if (!partner) return;
  Bus& b = TheBus();
  std::lock_guard<std::mutex> lock(b.lock);
  auto it = b.proxies.find(proxy);
  if (it != b.proxies.end()) it->second.partners.insert(partner);
}

// Turns what was posted or sent to a proxy into a frame for its peer.
void Forward(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  const auto proxy = FindProxy(hwnd);
  // An answer to an initiate is sent, not posted, and carries two plain atoms in lParam. Posted
  // messages carry a packed lParam, which has to be unpacked and freed.
  const bool sent = InSendMessage() != 0 && msg == WM_DDE_ACK;
  qk::UINT_PTR lo = 0, hi = 0;
  if (!sent) {
    UnpackDDElParam(msg, lParam, &lo, &hi);
    FreeDDElParam(msg, lParam);
  } else {
    lo = static_cast<qk::UINT_PTR>(lParam) & 0xFFFF;
    hi = (static_cast<qk::UINT_PTR>(lParam) >> 16) & 0xFFFF;
  }
  // Checked only after the packed lParam has been freed, because the receiver owns it whether or
  // not the peer is still there.
  if (!proxy || proxy->conn->dead) return;
  const ConnPtr& c = proxy->conn;
  const auto from = reinterpret_cast<HWND>(wParam);
  AddPartner(hwnd, from);
  Frame f;
  f.msg = msg;
  f.flags = sent ? kFlagSent : 0;
  // A proxy's handle would mean nothing to the peer. Zero marks the message as not to be
  // forwarded, which also stops traffic from one proxy to another.
  f.from = DdeIsProxyWindow(from) ? 0 : static_cast<std::uint64_t>(wParam);
  f.to = proxy->remote;
  bool ok = f.from != 0;
  auto scalar = [](Value& v, qk::UINT_PTR x) {
    v.tag = ValueTag::kScalar;
    v.scalar = x;
  };
  switch (msg) {
    case WM_DDE_ACK:
      if (sent) {
        ok = ok && EncodeAtom(static_cast<ATOM>(lo), c, f.low) && EncodeAtom(static_cast<ATOM>(hi), c, f.high);
      } else {
        scalar(f.low, lo & 0xFFFF);
        if (hi && IsLinkedBlock(hi, c)) ok = ok && EncodeBlock(reinterpret_cast<HGLOBAL>(hi), c, f.high);
        else if (hi && hi <= 0xFFFF) ok = ok && EncodeAtom(static_cast<ATOM>(hi), c, f.high);
      }
      break;
    case WM_DDE_ADVISE:
    case WM_DDE_POKE:
    case WM_DDE_DATA:
      // WM_DDE_DATA may come without a block, as a notice that data changed; the low value then
      // stays empty. Advise and poke need one, so a missing block stops the message.
      if (lo || msg != WM_DDE_DATA) ok = ok && EncodeBlock(reinterpret_cast<HGLOBAL>(lo), c, f.low);
      ok = ok && EncodeAtom(static_cast<ATOM>(hi), c, f.high);
      break;
    case WM_DDE_REQUEST:
    case WM_DDE_UNADVISE:
      scalar(f.low, lo);
      ok = ok && EncodeAtom(static_cast<ATOM>(hi), c, f.high);
      break;
    case WM_DDE_EXECUTE:
      ok = ok && EncodeBlock(reinterpret_cast<HGLOBAL>(hi), c, f.high);
      break;
    case WM_DDE_TERMINATE:
      break;
    default:
      return;
  }
  if (ok && MessageFits(f)) Send(c, f);
}

// Serves both the control window and the proxies. DDE messages to a proxy are forwarded on the bus
// thread, and a sent one returns only after Forward has finished.
LRESULT ProxyProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == kMakeProxy && hwnd == TheBus().control) {
    return reinterpret_cast<LRESULT>(
        CreateWindowExW(0, kProxyClass, u"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr));
  }
  if (msg >= WM_DDE_FIRST && msg <= WM_DDE_LAST && hwnd != TheBus().control) {
    Forward(hwnd, msg, wParam, lParam);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// The proxy of the peer's window, made on the bus thread when new.
HWND ProxyFor(const ConnPtr& c, std::uint64_t remote) {
  Bus& b = TheBus();
  HWND control;
  {
    std::lock_guard<std::mutex> lock(b.lock);
    for (auto& [h, p] : b.proxies)
      if (p.conn == c && p.remote == remote) return h;
    control = b.control;
  }
  // Sent with the lock released: the bus thread may be inside Forward and need that lock before it
  // can answer.
  const auto made = reinterpret_cast<HWND>(SendMessageW(control, kMakeProxy, 0, 0));
  if (!made) return nullptr;
  std::lock_guard<std::mutex> lock(b.lock);
  b.proxies[made] = Proxy{c, remote, {}};
  return made;
}

// --- Frames from a peer -----------------------------------------------------------------

void Deliver(const ConnPtr& c, const Frame& f) {
  const auto to = reinterpret_cast<HWND>(static_cast<qk::UINT_PTR>(f.to));
  // Neither side may be a proxy: the target has to be a real window of this process, and a sender
  // of zero has no window to stand for.
  if (!f.from || !IsWindow(to) || DdeIsProxyWindow(to)) return;  // gone since: nobody to tell
  const HWND proxy = ProxyFor(c, f.from);
  if (!proxy) return;
  AddPartner(proxy, to);
  // Turns each half of the frame into something valid here. Atoms and blocks get local copies, or
  // the originals if they are coming home.
  auto local = [&](const Value& v) -> qk::UINT_PTR {
    switch (v.tag) {
      case ValueTag::kAtom:
        return DecodeAtom(v, c);
      case ValueTag::kBlock:
        return reinterpret_cast<qk::UINT_PTR>(DecodeBlock(v, c));
      case ValueTag::kScalar:
        return static_cast<qk::UINT_PTR>(v.scalar);
      case ValueTag::kNone:
        break;
    }
    return 0;
  };
  const qk::UINT_PTR lo = local(f.low);
  const qk::UINT_PTR hi = local(f.high);
  const auto wParam = reinterpret_cast<WPARAM>(proxy);
  if (f.flags & kFlagSent) {
    DWORD_PTR ignored;
    // Sent answers hold both atoms in one value: 0xC002 low and 0xC005 high give 0xC005C002. The
    // sender here is a reader thread, which cannot read further frames until the window answers or
    // the time runs out.
    if (!SendMessageTimeoutW(to, f.msg, wParam, static_cast<LPARAM>(lo | (hi << 16)), SMTO_NORMAL, kDeliverSendMs,
                             &ignored)) {
      Drop(f.low, lo);
      Drop(f.high, hi);
    }
    return;
  }
  const LPARAM lParam = PackDDElParam(f.msg, lo, hi);
  if (!PostMessageW(to, f.msg, wParam, lParam)) {
    // Frees only the packing around the two values; Drop then deals with the values themselves.
    FreeDDElParam(f.msg, lParam);
    Drop(f.low, lo);
    Drop(f.high, hi);
  }
}

void Relay(const ConnPtr& c, const Frame& f) {
  const HWND proxy = ProxyFor(c, f.from);
  const ATOM app = f.application.empty() ? 0 : GlobalAddAtomA(f.application.c_str());
  const ATOM topic = f.topic.empty() ? 0 : GlobalAddAtomA(f.topic.c_str());
  if (proxy && f.timeLeftMs) {
    t_relaying = true;
    // Windows answer by sending to the proxy while they handle the initiate, so their frames are
    // written before kDone and the other side delivers them first. The peer's time is capped:
    // 45000 ms becomes 30000.
    SendMessageTimeoutW(HWND_BROADCAST, WM_DDE_INITIATE, reinterpret_cast<WPARAM>(proxy),
                        static_cast<LPARAM>(app | (static_cast<qk::UINT_PTR>(topic) << 16)), SMTO_ABORTIFHUNG,
                        std::min(f.timeLeftMs, kMaxRelayMs), nullptr);
    t_relaying = false;
  }
  if (app) GlobalDeleteAtom(app);
  if (topic) GlobalDeleteAtom(topic);
  // Sent even if no proxy was made or no time was left, as the broadcaster would otherwise wait
  // until its deadline.
  Frame done;
  done.type = FrameType::kDone;
  done.seq = f.seq;
  Send(c, done);
}

// The caller holds the bus lock. A peer can be reported twice, by kDone and by PeerGone; the
// second erase removes nothing, so it has no effect.
void Finish(Waiter* w, Connection* c) {
  if (w->pending.erase(c) && w->pending.empty()) SetEvent(w->event);
}

void Released(const ConnPtr& c, const Frame& f) {
  Bus& b = TheBus();
  Link found;
  {
    std::lock_guard<std::mutex> lock(b.lock);
    auto it = std::find_if(b.links.begin(), b.links.end(), [&](const Link& l) {
      return l.conn == c && l.id == f.link && (f.type == FrameType::kAtomRelease ? l.atom != 0 : l.block != nullptr);
    });
    if (it == b.links.end()) return;
    found = *it;
    b.links.erase(it);
  }
  // The quiet delete keeps the peer from being told of a release it has itself just asked for.
  if (found.atom) DeleteAtomQuietly(found.atom);
  if (found.block) GlobalFree(found.block);  // the link is gone: the hook tells nobody
}

void PeerGone(const ConnPtr& c) {
  Bus& b = TheBus();
  // Both the reader and DdeLeaveBus may get here; the exchange lets only the first one clean up.
  if (c->dead.exchange(true)) return;
  {
    std::lock_guard<std::mutex> lock(c->writeLock);
    // Wakes the reader out of recv. Closing is left to the reader, so the descriptor number is not
    // reused while it may still be in use there.
    if (c->fd >= 0) ::shutdown(c->fd, SHUT_RDWR);
  }
  std::vector<std::pair<HWND, HWND>> terminate;  // proxy, partner
  std::vector<HGLOBAL> held;
  {
    std::lock_guard<std::mutex> lock(b.lock);
    for (auto& [h, p] : b.proxies)
      if (p.conn == c)
        for (HWND partner : p.partners) terminate.emplace_back(h, partner);
    for (auto it = b.links.begin(); it != b.links.end();) {
      if (it->conn != c) {
        ++it;
        continue;
      }
      // Copies the peer sent and nobody here took are ours to free; atoms
      // stay with their holders here, which delete them as usual.
      if (it->incoming && it->block) held.push_back(it->block);
      it = b.links.erase(it);
    }
    // No kDone can come any more, so a broadcast waiting on this peer is released now.
    for (auto& [seq, w] : b.waiters) Finish(w, c.get());
    b.conns.erase(std::remove(b.conns.begin(), b.conns.end(), c), b.conns.end());
  }
  // Done after the links are erased and the lock released: FreeHook takes the same lock, and now
  // finds nobody to tell.
  for (HGLOBAL h : held) GlobalFree(h);
  for (auto& [proxy, partner] : terminate)
    PostMessageW(partner, WM_DDE_TERMINATE, reinterpret_cast<WPARAM>(proxy), 0);
}

void Handle(const ConnPtr& c, const Frame& f) {
  switch (f.type) {
    case FrameType::kMessage:
      Deliver(c, f);
      break;
    case FrameType::kBroadcast:
      Relay(c, f);
      break;
    case FrameType::kDone: {
      Bus& b = TheBus();
      std::lock_guard<std::mutex> lock(b.lock);
      if (auto it = b.waiters.find(f.seq); it != b.waiters.end()) Finish(it->second, c.get());
      break;
    }
    case FrameType::kAtomRelease:
    case FrameType::kBlockFree:
      Released(c, f);
      break;
  }
}

void ReadLoop(ConnPtr c) {
  std::vector<std::uint8_t> buffer;
  std::vector<std::uint8_t> chunk(kReadChunk);
  for (;;) {
    const ssize_t n = ::recv(c->fd, chunk.data(), chunk.size(), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    buffer.insert(buffer.end(), chunk.begin(), chunk.begin() + n);
    std::size_t used = 0;
    bool bad = false;
    for (;;) {
      Frame f;
      std::size_t taken = 0;
      const ReadResult r = ReadFrame(buffer.data() + used, buffer.size() - used, f, &taken);
      // The stream keeps no frame boundaries. If 70 bytes arrive holding a 40-byte frame and half
      // of a 60-byte one, used ends at 40 and the other 30 bytes stay in buffer for the next recv.
      if (r == ReadResult::kNeedMore) break;
      if (r == ReadResult::kBad) {
        Log("dropped process " + std::to_string(c->pid) + " for a bad frame");
        bad = true;
        break;
      }
      used += taken;
      // Runs on this thread, so a connection's frames take effect in the order they were sent, and
      // a long relay holds back those behind it.
      Handle(c, f);
    }
    if (bad) break;
    buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(used));
  }
  PeerGone(c);
  std::lock_guard<std::mutex> lock(c->writeLock);  // no write is under way on the descriptor
  ::close(c->fd);
  c->fd = -1;
}

ConnPtr Adopt(int fd, pid_t pid) {
  auto c = std::make_shared<Connection>();
  c->fd = fd;
  c->pid = pid;
  // Both ends compare the same two ids and get opposite results: between processes 400 and 900,
  // process 400 numbers odd and 900 even.
  c->oddLinks = ::getpid() < pid;
  {
    Bus& b = TheBus();
    std::lock_guard<std::mutex> lock(b.lock);
    // Listed before the reader starts, because a reader that fails at once removes the connection
    // from this list; adding it afterwards would leave a dead entry.
    b.conns.push_back(c);
  }
  std::thread(ReadLoop, c).detach();
  return c;
}

void AcceptLoop(int listenFd) {
  for (;;) {
    const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;  // the bus was left
    }
    pid_t pid = 0;
    if (!SamePeerUser(fd, &pid)) {
      ::close(fd);
      continue;
    }
    Adopt(fd, pid);
  }
}

// A connection to the process of that socket, made when missing.
ConnPtr ConnectTo(const std::string& path, pid_t pid) {
  Bus& b = TheBus();
  {
    std::lock_guard<std::mutex> lock(b.lock);
    for (auto& c : b.conns)
      if (c->pid == pid && !c->dead) return c;
  }
  struct stat st {};
  // lstat does not follow a symbolic link, so only a socket lying in the folder itself and owned
  // by this user is tried.
  if (::lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != ::getuid()) return nullptr;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return nullptr;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    if (errno == ECONNREFUSED) ::unlink(path.c_str());  // its process is gone
    ::close(fd);
    return nullptr;
  }
  pid_t peer = 0;
  if (!SamePeerUser(fd, &peer)) {
    ::close(fd);
    return nullptr;
  }
  // Stored under the id the kernel reported, not the one in the file name. Adopt takes over the
  // descriptor.
  return Adopt(fd, peer);
}

// Every other process of the user that joined, by its socket.
std::vector<ConnPtr> Peers() {
  std::vector<ConnPtr> out;
  const std::string folder = UserObjectFolder();
  if (folder.empty()) return out;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return out;
  const std::string prefix = kSocketPrefix;
  while (dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    char* end = nullptr;
    const long pid = std::strtol(name.c_str() + prefix.size(), &end, 10);
    // The rest of the name has to be a positive number: "dde.1234" gives 1234, while "dde.12x" and
    // "dde." are passed over, as is this process's own socket.
    if (!end || *end || pid <= 0 || pid == ::getpid()) continue;
    if (auto c = ConnectTo(folder + "/" + name, static_cast<pid_t>(pid))) out.push_back(c);
  }
  ::closedir(dir);
  return out;
}

// The initiate broadcast's way to the user's other processes: each relays
// it to its windows and says when it is done; meanwhile the answers, sent
// to this thread, are served.
void BroadcastHook(UINT msg, WPARAM wParam, LPARAM lParam, UINT timeLeftMs) {
  if (msg != WM_DDE_INITIATE || t_relaying) return;
  // Fixed before the peers are looked up, so time spent connecting counts against the caller's
  // limit.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeLeftMs);
  char app[kMaxName + 1] = {}, topic[kMaxName + 1] = {};
  if (const ATOM a = static_cast<ATOM>(lParam & 0xFFFF)) GlobalGetAtomNameA(a, app, sizeof app);
  if (const ATOM t = static_cast<ATOM>((lParam >> 16) & 0xFFFF)) GlobalGetAtomNameA(t, topic, sizeof topic);
  const std::vector<ConnPtr> peers = Peers();
  if (peers.empty()) return;
  Bus& b = TheBus();
  Waiter w;
  w.event = CreateEventW(nullptr, 1, 0, nullptr);
  Frame f;
  f.type = FrameType::kBroadcast;
  f.from = static_cast<std::uint64_t>(wParam);
  f.application = app;
  f.topic = topic;
  {
    std::lock_guard<std::mutex> lock(b.lock);
    f.seq = b.nextSeq++;
    // Every peer is entered before the first frame goes out. Otherwise a quick kDone could empty
    // the set and set the event while others had yet to be asked.
    for (auto& c : peers) w.pending.insert(c.get());
    b.waiters[f.seq] = &w;
  }
  for (auto& c : peers) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // Worked out anew for each peer: with 1000 ms allowed and 200 already spent, the next is told
    // 800. It never goes below zero.
    f.timeLeftMs = static_cast<std::uint32_t>(std::max<std::int64_t>(left.count(), 0));
    if (!WriteAll(*c, WriteFrame(f))) {
      // A failed write brings no kDone, so the peer is counted as finished here.
      std::lock_guard<std::mutex> lock(b.lock);
      Finish(&w, c.get());
    }
  }
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) break;
    const DWORD r = MsgWaitForMultipleObjects(1, &w.event, 0, static_cast<DWORD>(left), QS_SENDMESSAGE);
    if (r == WAIT_OBJECT_0) break;
    MSG m;
    // Answers reach this thread's windows through SendMessageTimeoutW from the reader, and this
    // call lets them run while leaving posted messages in the queue. Without it the reader would
    // be stuck and could not get to the kDone behind them.
    PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE);  // serves the answers sent meanwhile
  }
  {
    std::lock_guard<std::mutex> lock(b.lock);
    // Finish runs under the same lock, so after this no reader can reach the waiter on this stack
    // or its event.
    b.waiters.erase(f.seq);
  }
  CloseHandle(w.event);
}

void BusThread(HANDLE ready) {
  MSG m;
  // Makes the thread's message queue exist before ready is set, so that the WM_QUIT posted by
  // DdeLeaveBus has somewhere to go.
  PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE);
  Bus& b = TheBus();
  {
    std::lock_guard<std::mutex> lock(b.lock);
    b.busTid = GetCurrentThreadId();
    b.control = CreateWindowExW(0, kProxyClass, u"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  }
  SetEvent(ready);
  while (GetMessageW(&m, nullptr, 0, 0) > 0) DispatchMessageW(&m);
  std::vector<HWND> windows;
  {
    std::lock_guard<std::mutex> lock(b.lock);
    for (auto& [h, p] : b.proxies) windows.push_back(h);
    b.proxies.clear();
    windows.push_back(b.control);
    b.control = nullptr;
  }
  // Windows must be destroyed by the thread that created them, so this happens here and not in
  // DdeLeaveBus. The lock is free by then, as window procedures run during the call.
  for (HWND h : windows) DestroyWindow(h);
}

}  // namespace

// At most one link ends per deletion, matching the one reference that was dropped.
// GlobalDeleteAtom calls this for atoms that never crossed too, and those find no link.
void AtomDeleted(ATOM atom) {
  Bus& b = TheBus();
  ConnPtr c;
  std::uint32_t id = 0;
  {
    std::lock_guard<std::mutex> lock(b.lock);
    auto it = std::find_if(b.links.begin(), b.links.end(), [&](const Link& l) { return l.atom == atom; });
    if (it == b.links.end()) return;
    c = it->conn;
    id = it->id;
    b.links.erase(it);
  }
  Frame f;
  f.type = FrameType::kAtomRelease;
  f.link = id;
  Send(c, f);
}

}  // namespace w32::ddebus

namespace w32 {

using namespace ddebus;

BOOL DdeJoinBus() {
  Bus& b = TheBus();
  std::lock_guard<std::mutex> join(b.lock);
  if (b.joined) return 1;
  const std::string folder = UserObjectFolder();
  if (folder.empty()) return 0;
  b.path = folder + "/" + kSocketPrefix + std::to_string(::getpid());
  sockaddr_un addr{};
  // The terminator has to fit as well: with Linux's 108-byte sun_path, 107 characters pass and 108
  // fail.
  if (b.path.size() >= sizeof addr.sun_path) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return 0;
  }
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
  }
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, b.path.c_str(), sizeof addr.sun_path - 1);
  ::unlink(b.path.c_str());
  // The mode is set before listen, so no connection is taken while the socket still has its
  // default permissions.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::chmod(b.path.c_str(), kPrivateSocket) != 0 ||
      ::listen(fd, kListenBacklog) != 0) {
    ::close(fd);
    ::unlink(b.path.c_str());
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
  }
  static std::once_flag classOnce;
  // The class outlives a leave, so joining again must not register it a second time.
  std::call_once(classOnce, [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &ProxyProc;
    wc.lpszClassName = kProxyClass;
    RegisterClassW(&wc);
  });
  b.listenFd = fd;
  HANDLE ready = CreateEventW(nullptr, 1, 0, nullptr);
  b.busThread = std::thread(BusThread, ready);
  // BusThread needs this lock to store its control window before it sets ready; waiting with the
  // lock held would never end. It is taken again for the guard to release.
  b.lock.unlock();
  WaitForSingleObject(ready, INFINITE);
  b.lock.lock();
  CloseHandle(ready);
  // Started only once the control window exists, since a peer's first frame may already need a
  // proxy.
  b.acceptThread = std::thread(AcceptLoop, fd);
  SetBroadcastSendHook(&BroadcastHook);
  SetGlobalFreeHook(&FreeHook);
  b.joined = true;
  return 1;
}

void DdeLeaveBus() {
  Bus& b = TheBus();
  std::vector<ConnPtr> conns;
  std::thread busThread, acceptThread;
  DWORD busTid;
  {
    std::lock_guard<std::mutex> lock(b.lock);
    if (!b.joined) return;
    b.joined = false;
    SetBroadcastSendHook(nullptr);
    ::shutdown(b.listenFd, SHUT_RDWR);
    ::unlink(b.path.c_str());
    conns = b.conns;
    busThread = std::move(b.busThread);
    acceptThread = std::move(b.acceptThread);
    busTid = b.busTid;
  }
  // Joined without the lock, because Adopt may be waiting for it on that thread. The descriptor is
  // closed only after the thread has stopped using it.
  acceptThread.join();
  ::close(b.listenFd);
  // Comes before WM_QUIT: PeerGone finds the windows to notify in the proxy table, which the bus
  // thread empties as it ends.
  for (auto& c : conns) PeerGone(c);
  PostThreadMessageW(busTid, WM_QUIT, 0, 0);
  busThread.join();
}

// Takes the bus lock, which is not recursive, so it must not be called with that lock held.
bool DdeIsProxyWindow(HWND hwnd) {
  Bus& b = TheBus();
  std::lock_guard<std::mutex> lock(b.lock);
  return b.proxies.count(hwnd) != 0;
}

}  // namespace w32
