// The inspector window as the document, the channel table and the sheet
// see it: its message list, its channel table view and its edit commands.
//
// The base operations take their arguments and do nothing; the
// inspector's window derives from this class and gives the real ones. The
// document's command events (cmDocumentModified ... cmDefinitionsReloaded)
// reach the window through PostCommand, which the window turns into a
// command event of kind 0x1000 to itself.
// Texts cross as highest index and pointer and are terminated.
//
// Threads: the window thread only. Ownership: nothing is owned. Errors:
// none.
#pragma once
#include "qk_pdt/value.h"

namespace view {
class CEventHandler;
}

namespace qk_pdt {

// The position of a message that points at no character of a line.
inline constexpr DWORD kNoPosition = 0xFFFFFFFF;

// The kind of the window's command events.
inline constexpr DWORD kCommandKind = 0x1000;
// Command codes the window receives from its document.
inline constexpr DWORD cmDocumentModified = 1001;
inline constexpr DWORD cmTableRemoved = 1002;
inline constexpr DWORD cmCellEdited = 1003;
inline constexpr DWORD cmDefinitionsReloaded = 1004;

class CConfigWindowBase {
 public:
  virtual ~CConfigWindowBase() = default;
  // A warning line: text, then detail, at a line of the file (kNoLine for
  // none).
  virtual void AddWarning(DWORD, const char*, DWORD, const char*, DWORD) {}
  // An error line; the window counts it.
  virtual void AddError(DWORD, const char*, DWORD, const char*, DWORD) {}
  // An error line with a position in its line.
  virtual void AddErrorAt(DWORD, const char*, DWORD, const char*, DWORD, DWORD) {}
  // Ors the mask into the window's status flags.
  virtual void AddFlags(DWORD) {}
  // Selects a row (from 1) of the channel table view.
  virtual void SelectChannelRow(DWORD) {}
  // The channel table changed.
  virtual void ChannelsChanged() {}
  virtual void UpdateEditCommands(bool, bool, bool) {}
  virtual void SetHintText(DWORD, DWORD, const char*) {}
  // A command event for the window (info: the table handle of
  // cmTableRemoved, else 0).
  virtual void PostCommand(DWORD, DWORD) {}
  // The owner of the message boxes shown over the window; null: none.
  virtual view::CEventHandler* BoxOwner() { return nullptr; }
};

}  // namespace qk_pdt
