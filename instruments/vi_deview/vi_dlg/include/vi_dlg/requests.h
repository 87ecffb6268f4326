// The request queue of a viewer: commands that cannot run at the moment
// they are asked for (a read is under way, another command runs) wait
// here as small records, each with a command number, a key and a payload,
// until the viewer's processing step runs them from the head.
//
// Merging: a request is named by (command, key); the unkeyed posts use key
// 0. A post with front clear updates the first request of that name in
// place (it keeps its place) or appends a new one; a post with front set
// puts the new request at the head and drops every later request of the
// same name. Text requests never merge.
//
// Ownership: the queue owns its requests; an object request owns its chart
// model copy (released with Done and delete). PostObject takes the object
// over from the caller. Take hands the head request to the caller, who
// deletes it (and with it the object, unless it was taken out).
// Threads: GUI thread only; no lock. Errors: none; the queue has no limit.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "utilkit/list.h"

namespace vchart {
class CChart;
}

namespace vi_dlg {

using qk::DWORD;
using qk::INT;

inline constexpr INT kNoRequestCommand = -1;
inline constexpr DWORD kNoRequestKey = 0xFFFFFFFF;
inline constexpr DWORD kUnkeyed = 0;

class CRequest : public vlist::CListElem {
 public:
  INT Command = kNoRequestCommand;
  DWORD Key = kNoRequestKey;
  // The payload: one of these by the command's kind.
  std::uint8_t Flag = 0;
  DWORD Card[2] = {0, 0};
  double Real[2] = {0, 0};
  // A text request: its length with the terminator, and the characters.
  DWORD TextLength = 0;
  char* Text = nullptr;
  vchart::CChart* Object = nullptr;

  CRequest() = default;
  virtual ~CRequest();
  // The object handed over (the request no longer releases it).
  vchart::CChart* TakeObject();
  void ReleaseObject();
};

class CRequestQueue : public vlist::CList {
 public:
  CRequestQueue() = default;
  ~CRequestQueue() override { Clear(); }

  void PostBool(INT command, std::uint8_t value, bool front) { PostKeyedBool(command, kUnkeyed, value, front); }
  void PostKeyedBool(INT command, DWORD key, std::uint8_t value, bool front);
  void PostCard(INT command, DWORD value, bool front) { PostKeyedCard(command, kUnkeyed, value, front); }
  void PostKeyedCard(INT command, DWORD key, DWORD value, bool front);
  void PostCardPair(INT command, DWORD first, DWORD second, bool front);
  void PostReal(INT command, double value, bool front) { PostKeyedReal(command, kUnkeyed, value, front); }
  void PostKeyedReal(INT command, DWORD key, double value, bool front);
  void PostRealPair(INT command, double first, double second, bool front) {
    PostKeyedRealPair(command, kUnkeyed, first, second, front);
  }
  void PostKeyedRealPair(INT command, DWORD key, double first, double second, bool front);
  // The text up to its terminator, at most high + 1 characters.
  void PostString(INT command, DWORD high, const char* text);
  // Takes the object over and clears the caller's pointer.
  void PostObject(INT command, vchart::CChart*& object, bool front);

  // The head request unlinked (null when empty); the caller deletes it.
  CRequest* Take();
  // Whether a request of the command waits; Withdraw drops every unkeyed
  // one of it.
  bool Holds(INT command) {
    CRequest* r = nullptr;
    return FindCommand(command, r);
  }
  void Withdraw(INT command) { DropDuplicates(command, kUnkeyed, nullptr); }
  // Frees every request (and the objects they carry).
  void Clear();
  CRequest* Head() const { return static_cast<CRequest*>(first); }

 private:
  bool FindCommand(INT command, CRequest*& out);
  bool FindNextCommand(INT command, CRequest*& inOut);
  // Finds the request of that name or makes one (front: at the head, with
  // the later duplicates dropped; else appended); true when it was made.
  CRequest* Place(INT command, DWORD key, bool front, bool& made);
  void DropDuplicates(INT command, DWORD key, CRequest* keep);
};

}  // namespace vi_dlg
