// The archive file box: the window an operator picks an archive file (or
// ODBC table) in, chooses how to show it and, for dBase archives, copies
// a file. CDataEngine::ShowFileBox runs it modally at the instrument and
// opens the choice with RunDataView; UpdateFileBox refreshes its list
// while it is open.
//
// Its texts come from section "qk_odbc" of the runtime message file (the
// built-in Czech texts are the defaults); its sizes follow the display's
// vertical resolution (96 pixels an inch headless).
//
// Ownership: ShowFileBox makes the box, the engine's FileBox points to it
// while it runs, and ShowFileBox disposes it; the box owns its controls
// and its file list, never the engine. Threads: the GUI thread. Errors:
// shown to the operator in message boxes; nothing reaches the caller and
// nothing changes the archive.
#pragma once

#include <cstdint>
#include <vector>

#include "qk_odbc/dataview.h"
#include "qk_odbc/descriptor.h"
#include "utilkit/list.h"
#include "views/vcont.h"
#include "views/vwin.h"

namespace qk_odbc {

class CDataEngine;

// The box's own command: Copy (dBase archives only).
inline constexpr std::uint32_t cmCopyArchiveFile = 1001;

class CArchiveFileBox : public vwin::CWindow {
 public:
  // Builds the box for the engine; on Show the box leaves the DataView
  // type id (4 characters and a zero), the file and the delete-after flag
  // in the caller's places (typeId holds 5 characters, file kPathHigh + 1).
  void Init(CDataEngine* engine, char* typeId, char* file, bool* deleteAfter);
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  // Runs until Show (4, once the choice is prepared) or Close (5).
  std::uint32_t Exec() override;
  // Rebuilds the list from the engine, keeping the selected line by its text.
  void Refresh();
  // Copies the selected file to a target the save dialog names.
  void Copy();
  // The chosen presentation and file into the caller's places; false
  // (after a message when the preparation failed) ends the box without
  // viewing.
  bool Prepare();
  // The path of the selected file into the status line.
  void UpdateStatus();

  vlist::CBList Files;
  char Status[kPathHigh + 1] = {};
  vcont::CStaticText StatusLine, Caption;
  vcont::CListBox List;
  vcont::CButtonGroup Group;
  vcont::CButton ShowButton, CloseButton, CopyButton;
  // The presentations, one radio button each, in the descriptor's order.
  std::vector<CDataViewDescriptor*> Presentations;
  std::vector<vcont::CRadioButton*> Radios;

 private:
  CDataEngine* engine_ = nullptr;
  char* typeId_ = nullptr;
  char* file_ = nullptr;
  bool* deleteAfter_ = nullptr;
  bool copy_ = false;
};

// The display's vertical resolution over 96 applied to a size.
std::int32_t ScaledSize(std::int32_t size);

}  // namespace qk_odbc
