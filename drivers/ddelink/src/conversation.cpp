// The DDE client's side of the conversation on its thread: the messages
// the server sends (terminate, acknowledgements, data) and the messages the
// client posts.
#include <cstring>

#include "ddelink/ddelink.h"
#include "rtbase/case.h"
#include "rtbase/str.h"
#include "w32/window.h"

namespace ddelink {
namespace {

w32::WPARAM AsWParam(w32::HWND h) { return reinterpret_cast<w32::WPARAM>(h); }

}  // namespace

BOOL CDDEClient::ReceiveMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  const auto window = reinterpret_cast<w32::HWND>(wParam);
  qk::UINT_PTR low = 0, high = 0;
  switch (msg) {
    case w32::WM_DDE_TERMINATE:
      MessageTime = Now();
      STerminate(window);
      break;
    case w32::WM_DDE_ACK:
      MessageTime = Now();
      if (State == csConnecting || State == csInitiated || Initiating) {
        // The answer to an initiate is not packed.
        SInitiateAck(window, static_cast<w32::ATOM>(lParam & 0xFFFF), static_cast<w32::ATOM>((lParam >> 16) & 0xFFFF));
      } else {
        w32::UnpackDDElParam(msg, lParam, &low, &high);
        w32::FreeDDElParam(msg, lParam);
        SAck(window, static_cast<WORD>(low), static_cast<w32::ATOM>(high), high, MessageTime);
      }
      break;
    case w32::WM_DDE_DATA:
      MessageTime = Now();
      w32::UnpackDDElParam(msg, lParam, &low, &high);
      w32::FreeDDElParam(msg, lParam);
      SData(window, reinterpret_cast<w32::HGLOBAL>(low), static_cast<w32::ATOM>(high), MessageTime);
      break;
    default:
      return view::CEventHandler::ReceiveMsg(msg, wParam, lParam, result);
  }
  result = 0;
  return 1;
}

BOOL CDDEClient::STerminate(w32::HWND window) {
  if (!window || window != ServerWnd) {
    ClientError(ceStrangerTerminate);
    return 0;
  }
  const DWORD state = State;
  if (state == csTerminating) {
    DWORD id = 0;
    for (DWORD i = 0; Table && i < Capacity; ++i) {
      if (Table[i].InUse == kSlotInUse && Table[i].Kind == rkDisconnect) {
        id = Table[i].Identifier;
        ReleaseRequest(i);
        break;
      }
    }
    State = csDisconnected;
    RequestCompleted(id, 0, "", nullptr, 0, 0, ccEnded, Now());
    return 1;
  }
  if (state == csDisconnected) return 1;
  // The server ends the conversation.
  const BOOL posted = PostToServer(w32::WM_DDE_TERMINATE, 0);
  State = csDisconnected;
  ReleaseRequests(0, 1, 0);
  RequestCompleted(0, 0, "", nullptr, 0, 0, ccEnded, Now());
  return posted;
}

BOOL CDDEClient::SInitiateAck(w32::HWND window, w32::ATOM application, w32::ATOM topic) {
  char app[kInitiateNameSize] = {};
  char top[kInitiateNameSize] = {};
  bool accepted = w32::GlobalGetAtomNameA(application, app, sizeof app) > 0 &&
                  w32::GlobalGetAtomNameA(topic, top, sizeof top) > 0;
  w32::GlobalDeleteAtom(application);
  w32::GlobalDeleteAtom(topic);
  accepted = accepted && window &&
             (Topic[0] == '\0' || rtbase::StrCollateNoCase(kTopicHigh, Topic, sizeof top - 1, top) == 0);
  if (!accepted) {
    ClientError(ceInitiateRefused);
    return 0;
  }
  if (Topic[0] == '\0') rtbase::StrAssign(kTopicHigh, Topic, sizeof top - 1, top);
  ServerWnd = window;
  rtbase::StrAssign(kClientNameHigh, ClientName, sizeof app - 1, app);
  State = csConnected;
  for (DWORD i = 0; Table && i < Capacity; ++i) {
    if (Table[i].InUse == kSlotInUse && Table[i].Kind == rkConnect) {
      Complete(i, ccDone, MessageTime);
      break;
    }
  }
  return 1;
}

BOOL CDDEClient::SAck(w32::HWND window, WORD status, w32::ATOM atom, qk::UINT_PTR value, DWORD timeMs) {
  if (window && window != ServerWnd) return 0;
  // The acknowledgement of an execute carries the command block where
  // others carry the atom, so only both empty mean "no atom".
  if ((atom == 0 && value == 0) || !Table) return 1;
  char name[kItemNameSize] = {};
  w32::GlobalGetAtomNameA(atom, name, sizeof name);
  DWORD index = 0;
  for (; index < Capacity; ++index) {
    const TClientRequest& r = Table[index];
    // Only a request that was sent can be answered.
    if (r.InUse != kSlotInUse || !r.Active) continue;
    const bool named = r.Kind >= rkRequest && r.Kind <= rkPoke && r.Name;
    if ((named && name[0] && CompareEx(kItemNameHigh, r.Name, kItemNameHigh, name) == 0) || r.Kind == rkExecute ||
        (value && reinterpret_cast<qk::UINT_PTR>(r.Memory.load()) == value))
      break;
  }
  if (index == Capacity) {
    w32::GlobalDeleteAtom(atom);
    return 1;
  }
  TClientRequest& r = Table[index];
  if (r.Kind != rkExecute) {
    const w32::ATOM held = r.Atom.exchange(0);
    if (held && held != atom) w32::GlobalDeleteAtom(held);
    w32::GlobalDeleteAtom(atom);
  } else if (w32::HGLOBAL commands = r.Memory.exchange(nullptr)) {
    w32::GlobalFree(commands);
  }
  if (!(status & w32::DDE_FACK)) {
    if (w32::HGLOBAL mem = r.Memory.exchange(nullptr)) w32::GlobalFree(mem);
  }
  DWORD code = ccDone;
  if (!(status & w32::DDE_FACK)) code = ccNegative;
  if (status & w32::DDE_FBUSY) code = ccBusy;
  if (r.Kind >= rkRequest && r.Kind <= rkExecute) {
    RequestCompleted(r.Identifier, kItemNameHigh, NameOf(r), nullptr, 0, 0, code, timeMs);
    // The server keeps (and frees) a block it acknowledged.
    if (r.Kind >= rkAdvise && r.Kind <= rkPoke) r.Memory = nullptr;
  }
  ReleaseRequest(index);
  return 1;
}

BOOL CDDEClient::SData(w32::HWND window, w32::HGLOBAL data, w32::ATOM atom, DWORD timeMs) {
  if (!Table) return 0;
  const qk::BYTE* block = nullptr;
  const void* value = nullptr;
  DWORD length = 0;
  WORD flags = 0;
  WORD format = 0;
  bool readable = true;
  if (data) {
    block = static_cast<const qk::BYTE*>(w32::GlobalLock(data));
    const std::size_t size = w32::GlobalSize(data);
    if (!block || size < w32::DDE_BLOCK_HEADER) {
      // Not a DDEDATA block: it stays the sender's and is refused.
      if (block) w32::GlobalUnlock(data);
      block = nullptr;
      readable = false;
    } else {
      flags = w32::DdeBlockFlags(block);
      format = w32::DdeBlockFormat(block);
      value = block + w32::DDE_BLOCK_HEADER;
      length = static_cast<DWORD>(size - w32::DDE_BLOCK_HEADER);
    }
  }
  bool handled = false;
  bool acked = false;
  const bool fromServer = window && window == ServerWnd;
  char name[kItemNameSize] = {};
  if (!readable) {
    acked = SendGeneralAck(window, atom, 0);
  } else if (fromServer && atom) {
    if (!w32::GlobalGetAtomNameA(atom, name, sizeof name)) {
      acked = SendGeneralAck(window, atom, 0);
    } else {
      if (block && (flags & w32::DDE_FRESPONSE)) {
        DWORD i = 0;
        for (; i < Capacity; ++i) {
          const TClientRequest& r = Table[i];
          if (r.InUse == kSlotInUse && r.Active && r.Kind == rkRequest && r.Name &&
              CompareEx(kItemNameHigh, r.Name, kItemNameHigh, name) == 0)
            break;
        }
        if (i < Capacity) {
          TClientRequest& r = Table[i];
          const w32::ATOM held = r.Atom.exchange(0);
          if (held && held != atom) w32::GlobalDeleteAtom(held);
          const DWORD code = format == r.Format ? ccDone : ccOtherFormat;
          RequestCompleted(r.Identifier, kItemNameHigh, r.Name, value, length, format, code, timeMs);
          ReleaseRequest(i);
          handled = true;
        } else {
          handled = DataAdvised(kItemNameHigh, name, value, length, format, timeMs);
        }
      } else if (block) {
        handled = DataAdvised(kItemNameHigh, name, value, length, format, timeMs);
      } else {
        handled = DataAdvised(kItemNameHigh, name, nullptr, 0, 0, timeMs);
      }
      if (!block || (flags & w32::DDE_FACKREQ)) acked = SendGeneralAck(window, atom, handled);
    }
  } else if (!fromServer && window && block && (flags & w32::DDE_FACKREQ)) {
    acked = SendGeneralAck(window, atom, 0);
  }
  if (block) {
    w32::GlobalUnlock(data);
    if ((flags & w32::DDE_FRELEASE) && (handled || !(flags & w32::DDE_FACKREQ))) w32::GlobalFree(data);
  }
  if (!acked && atom) w32::GlobalDeleteAtom(atom);
  return 1;
}

BOOL CDDEClient::PostToServer(UINT msg, LPARAM lParam) {
  const w32::HWND server = ServerWnd;
  if (server && w32::PostMessageW(server, msg, AsWParam(GetHWnd()), lParam)) return 1;
  ClientError(cePostFailed);
  return 0;
}

BOOL CDDEClient::SendInitiate() {
  if (Flags & cfReleasing) return State == csConnected;
  if (State == csConnected) return 1;
  if ((Flags & cfClosing) || !(Flags & cfInitialised)) return 0;
  AskNames();
  const DWORD state = State;
  if (state == csDisconnecting || state == csClosed) return 0;
  if (state != csConnecting) return 1;
  if (!AppAtom) AppAtom = w32::GlobalAddAtomA(ServiceName);
  if (!TopicAtom && Topic[0]) TopicAtom = w32::GlobalAddAtomA(Topic);
  State = csInitiated;
  Initiating = 1;
  const BOOL sent = static_cast<BOOL>(w32::SendMessageTimeoutW(
      w32::HWND_BROADCAST, w32::WM_DDE_INITIATE, AsWParam(GetHWnd()),
      static_cast<LPARAM>(AppAtom | (static_cast<qk::UINT_PTR>(TopicAtom) << 16)), w32::SMTO_ABORTIFHUNG,
      ConnectTimeout, nullptr));
  Initiating = 0;
  if (AppAtom) w32::GlobalDeleteAtom(AppAtom);
  if (TopicAtom) w32::GlobalDeleteAtom(TopicAtom);
  AppAtom = TopicAtom = 0;
  if (!sent) {
    ClientError(cePostFailed);
    return 0;
  }
  return 1;
}

namespace {

// The conditions every item message shares; the item's atom, or 0.
w32::ATOM ItemAtom(const CDDEClient& c, const TClientRequest& r) {
  if (c.State != csConnected || !(c.Flags & cfInitialised) || !r.Name || !r.Name[0]) return 0;
  return w32::GlobalAddAtomA(r.Name);
}

// A movable block of `size` bytes, or null.
w32::HGLOBAL NewBlock(std::size_t size) { return w32::GlobalAlloc(w32::GMEM_MOVEABLE | w32::GMEM_DDESHARE, size); }

}  // namespace

BOOL CDDEClient::SendRequest(TClientRequest& r) {
  const w32::ATOM atom = ItemAtom(*this, r);
  if (!atom) return 0;
  r.Atom = atom;
  if (PostToServer(w32::WM_DDE_REQUEST, w32::PackDDElParam(w32::WM_DDE_REQUEST, r.Format, atom))) return 1;
  r.Atom = 0;
  w32::GlobalDeleteAtom(atom);
  return 0;
}

BOOL CDDEClient::SendAdvise(TClientRequest& r) {
  const WORD flags =
      static_cast<WORD>((r.AckReq ? w32::DDE_FACKREQ : 0) | (r.Kind != rkAdviseData ? w32::DDE_FDEFERUPD : 0));
  return PostItemBlock(w32::WM_DDE_ADVISE, r, flags, nullptr, 0, r.AckReq != 0);
}

BOOL CDDEClient::SendUnadvise(TClientRequest& r) {
  const w32::ATOM atom = ItemAtom(*this, r);
  if (!atom) return 0;
  if (r.AckReq) r.Atom = atom;
  if (PostToServer(w32::WM_DDE_UNADVISE, w32::PackDDElParam(w32::WM_DDE_UNADVISE, r.Format, atom))) return 1;
  r.Atom = 0;
  w32::GlobalDeleteAtom(atom);
  return 0;
}

BOOL CDDEClient::SendPokeData(TClientRequest& r) {
  return PostItemBlock(w32::WM_DDE_POKE, r, w32::DDE_FRELEASE, r.Data, r.DataLength, true);
}

// An advise or poke: a block of the header (flags, the request's format)
// and the value, posted with the item's atom. The slot keeps both while the
// server holds them when `keep`; nothing is left when it cannot be posted.
BOOL CDDEClient::PostItemBlock(UINT msg, TClientRequest& r, WORD flags, const void* value, DWORD length, bool keep) {
  const w32::ATOM atom = ItemAtom(*this, r);
  if (!atom) return 0;
  const w32::HGLOBAL block = NewBlock(w32::DDE_BLOCK_HEADER + length);
  if (!block) {
    w32::GlobalDeleteAtom(atom);
    return 0;
  }
  auto* p = static_cast<qk::BYTE*>(w32::GlobalLock(block));
  w32::DdeSetBlockHeader(p, flags, r.Format);
  if (length) std::memcpy(p + w32::DDE_BLOCK_HEADER, value, length);
  w32::GlobalUnlock(block);
  if (keep) {
    r.Atom = atom;
    r.Memory = block;
  }
  const LPARAM lParam = w32::PackDDElParam(msg, reinterpret_cast<qk::UINT_PTR>(block), atom);
  if (PostToServer(msg, lParam)) return 1;
  w32::FreeDDElParam(msg, lParam);
  r.Atom = 0;
  r.Memory = nullptr;
  w32::GlobalFree(block);
  w32::GlobalDeleteAtom(atom);
  return 0;
}

BOOL CDDEClient::SendExecute(TClientRequest& r) {
  if (State != csConnected || !(Flags & cfInitialised)) return 0;
  const w32::HGLOBAL block = NewBlock(r.DataLength);
  if (!block) return 0;
  auto* p = static_cast<qk::BYTE*>(w32::GlobalLock(block));
  if (r.DataLength) std::memcpy(p, r.Data, r.DataLength);
  w32::GlobalUnlock(block);
  r.Memory = block;
  if (PostToServer(w32::WM_DDE_EXECUTE,
                   w32::PackDDElParam(w32::WM_DDE_EXECUTE, 0, reinterpret_cast<qk::UINT_PTR>(block))))
    return 1;
  r.Memory = nullptr;
  w32::GlobalFree(block);
  return 0;
}

BOOL CDDEClient::SendTerminate() {
  if (State == csDisconnected) return 1;
  State = csTerminating;
  TerminateTime = Now();
  if (PostToServer(w32::WM_DDE_TERMINATE, 0)) return 1;
  State = csDisconnected;
  return 0;
}

BOOL CDDEClient::SendGeneralAck(w32::HWND window, w32::ATOM atom, BOOL positive) {
  const WORD status =
      static_cast<WORD>((positive ? w32::DDE_FACK : 0) | ((Flags & cfInitialised) ? 0 : w32::DDE_FBUSY));
  const LPARAM lParam = w32::PackDDElParam(w32::WM_DDE_ACK, status, atom);
  if (window && w32::PostMessageW(window, w32::WM_DDE_ACK, AsWParam(GetHWnd()), lParam)) return 1;
  w32::FreeDDElParam(w32::WM_DDE_ACK, lParam);
  ClientError(cePostFailed);
  return 0;
}

}  // namespace ddelink
