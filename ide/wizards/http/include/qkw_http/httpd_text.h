// The httpd instrument's text that the wizard writes: the instance name,
// the head (name, access line, the colour procedure), and the directory
// rule that lets the application's directories find the index page when
// the pages do not lie beside the application.
//
// Paths take both separators, "\" and "/"; the rule's directory is written
// with the separators of the target folder.
//
// Ownership: nothing is kept; the rule belongs to the directories block.
// Threads: the GUI thread. Errors: none; MakeInstanceName gives the first
// free name, RelativePath answers FALSE without a common root.
#pragma once

#include "qk/types.h"
#include "rtbase/redir.h"

namespace qk_comp {
class CCompiler;
}
namespace dv_note {
class CTextView;
}

namespace qkw_http {

using qk::BOOLEAN;
using qk::DWORD;

inline constexpr DWORD kInstanceNameHigh = 63;

// "httpd_wizard" and the first number from 1 that names no instrument of
// the compiler's application.
void MakeInstanceName(qk_comp::CCompiler& compiler, DWORD high, char* name);

// The head of the text: the instrument line, the access line when the
// application's login system is enabled, and the colour procedure.
void WriteHttpdHead(dv_note::CTextView* view, const char* instanceName, bool loginEnabled);

// target relative to base ("" when equal, ".\x", "..\x", "..\"); FALSE
// when they share no root.
BOOLEAN RelativePath(const char* base, const char* target, DWORD high, char* out);

// Puts a rule for the index file name in front of the directories' rules,
// unless the target folder is their base folder or they already find the
// name there. An empty target folder becomes the name's folder below the
// current directory.
void AddRedirectionRule(FIOR::CRed2A& red, const char* targetDir, DWORD high, const char* name);

}  // namespace qkw_http
