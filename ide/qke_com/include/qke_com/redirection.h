// The application's redirection file (namespace qke_RED): found beside the
// application, in the current directory, beside the program or through
// the redirection tables, converted into a temporary copy in which every
// directory is absolute (relative ones are based on the redirection file's
// own directory), and loaded into one or two redirection tables, whose
// default directory becomes the application's directory.
//
// A redirection file holds one rule a line: a pattern, "=", and directories
// separated by blanks or semicolons. Lines are read up to 2047 characters
// (the rest of a longer line is dropped); a UTF-16 file is converted to
// code page 1250.
//
// Ownership: the tables belong to the caller; the temporary copy is
// deleted before LoadRED returns. Threads: the GUI thread (it shows the
// busy cursor). Errors: none are reported; the answer says whether a file
// was found and loaded.
#pragma once

#include "qk/types.h"
#include "rtbase/redir.h"

namespace qke_RED {

using qk::BOOL;
using qk::DWORD;

// The longest line read from a redirection file.
inline constexpr DWORD kLineHigh = 2047;
// The prefix of the temporary copy's name.
inline constexpr const char* kTempPrefix = "qkr";
// The extension of a redirection file.
inline constexpr const char* kRedExtension = "RED";

// Finds the redirection file of the application at appPath (CP1250, highest
// index appHigh), copies the found path into redPath (highest index
// redHigh; cut to it) and loads the converted file into first and, when
// not null, second. In every case the application's directory becomes the
// tables' default directory. found (and the answer) is TRUE when a file
// was found and loaded; FALSE when there is none or no temporary copy
// could be made.
BOOL LoadRED(FIOR::CRed2A* first, FIOR::CRed2A* second, DWORD appHigh, const char* appPath, DWORD redHigh,
             char* redPath, BOOL& found);

// Converts the redirection file at redFile into a file at output (both
// CP1250 paths): the rules with every directory made absolute. FALSE when
// the input cannot be read or the output cannot be created.
BOOL ConvertRED(const char* redFile, const char* output);

// Run-once initialiser of the module and the modules it uses.
void Init_();

}  // namespace qke_RED
