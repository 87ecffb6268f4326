// The folder a wizard writes its files into: made with its parents, and
// made only when the user agrees (the question "Cílový adresář").
//
// Threads: the GUI thread, inside a wizard's modal run.
#pragma once

#include "qk/types.h"
#include "views/vview.h"

namespace qk_wiz {

using qk::BOOLEAN;

// Makes the folder with its parents; FALSE when one cannot be made. An
// existing folder is TRUE.
BOOLEAN CreateDirectoryPath(const char* path);

// Whether the wizard may go on into the folder: TRUE when it is named
// empty or exists, or when the user answers Yes to the question whether a
// missing one is to be made and it is made. Any other answer makes nothing
// and gives FALSE; a folder that cannot be made is told in a box of its own
// and gives FALSE.
BOOLEAN ConfirmTargetFolder(view::CEventHandler* owner, const char* path);

}  // namespace qk_wiz
