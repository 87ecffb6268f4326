// The configuration document as the value model sees it.
//
// Value items, variables and expressions reach the one document of the
// inspector through the module global ConfigDocument: they ask it for new
// channel blocks, tell it of changed variables and ask it to change a
// block's attributes. The document itself (its sections, channel table and
// sheet contents) is built on this class; these are the operations the
// model calls.
//
// Threads: the window thread only. Ownership: the global does not own the
// document; whoever installs one clears the global before the document
// ends.
#pragma once
#include "qk_pdt/value.h"

namespace qk_pdt {

class CDefNode;
class CLoadedSectionList;
class CVarScope;
class CVariable;

class CParDocument {
 public:
  virtual ~CParDocument() = default;
  // A new block of count channels after the highest block already
  // defined; the result is its first channel. configured 0: type and
  // direction are left to the user.
  virtual DWORD AllocateChannel(DWORD configured, DWORD count) = 0;
  // A variable took a new value; accepted := false refuses it. The result
  // is the change handle (the instance the change belongs to), or null.
  virtual CDefNode* VariableChanged(CVariable* variable, const TParValue& value, bool& accepted) = 0;
  // Changes the attribute keyword of the block that starts at first
  // (kNoNumber when the keyword itself is the block's start) from the old
  // to the new value; false when the change is refused.
  virtual bool ChangeChannelBlock(DWORD first, DWORD keyword, const TParValue& oldValue,
                                  const TParValue& newValue) = 0;
  // Makes a node's scope visible in front of the document scope's links,
  // and hides the one linked last again.
  virtual void LinkScope(CVarScope* scope) = 0;
  virtual void UnlinkScope() = 0;
  // Lays a block first..last with a type and direction keyword (kNoNumber
  // undefined) over the channel table; conflicts are reported there and
  // answer false.
  virtual bool ReserveBlock(DWORD first, DWORD last, DWORD type, DWORD direction) = 0;
  // The box that tells the user a channel number is not valid.
  virtual void ReportBadChannelNumber() = 0;
  // Replaces the definitions a library item loaded (listed in loaded) by
  // those of the named library's definition; an empty name only removes
  // them.
  virtual void LoadLibraryPdt(CLoadedSectionList* loaded, DWORD high, const char* library) = 0;
  // Removes the block that starts at first.
  virtual void ReleaseBlock(DWORD first) = 0;
  // One new channel right after the highest channel in use; its number
  // comes back as first and last. The document sends its modified event.
  virtual void AppendSingleChannel(DWORD type, DWORD direction, DWORD& first, DWORD& last, bool configured) = 0;
  // A message of the document's window: text and detail, at a line of the
  // file (kNoLine for none).
  virtual void AddError(DWORD high, const char* text, DWORD detailHigh, const char* detail, DWORD line) = 0;
};

// The inspector's document; null while none is open.
extern CParDocument* ConfigDocument;

}  // namespace qk_pdt
