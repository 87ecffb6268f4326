// The path redirection of one module: the rules of its `directories` block
// (file-name patterns mapped to directories), read from and written back
// into the module's source, with change transactions for editors.
//
// Lookup differs from the base table's in one point: a relative name is not
// tried as it stands, only in the directories of the matching rules and
// then in the default directory, which InitForCompile makes the module's
// own directory.
//
// Ownership: the table owns its rules and its saved copy. Threads: the
// compiler's (GUI) thread. Errors: ReadSelf answers false with its message
// in the caller's buffer and leaves the table empty; faults that do not end
// the block are compile errors and warnings of the compiler.
#pragma once

#include "qk/types.h"
#include "rtbase/redir.h"

namespace qk_comp {

class CCompiler;

// Capacity of the paths the compiler handles (highest index).
inline constexpr qk::DWORD kPathHigh = FIOR::kRedPathHigh;

class CQKRed : public FIOR::CRed2A {
 public:
  CQKRed() = default;
  ~CQKRed() override;

  // The state at the start of a change transaction, null outside one.
  CQKRed* PSaved = nullptr;

  // Search without trying the name as it stands.
  qk::BOOL Locate(qk::DWORD n, const char* name, qk::DWORD np, char* path) override;
  qk::BOOL FindPath2(qk::DWORD n, const char* name, qk::DWORD np, char* path);

  // Base and default directory := the directory of the file being compiled.
  void InitForCompile(CCompiler& compiler);
  // Reads the block from its word to its closing word endWord.
  bool ReadSelf(qk::DWORD high, char* errorText, CCompiler& compiler, qk::DWORD titleHigh, const char* title,
                qk::DWORD endHigh, const char* endWord);
  // Writes the block through the compiler's output operations; with
  // driverFilesOnly only the rules for channel maps, driver parameters and
  // icons. Always true.
  bool WriteSelf(qk::DWORD high, char* errorText, CCompiler& compiler, qk::DWORD headHigh, const char* head,
                 qk::DWORD endHigh, const char* endWord, bool driverFilesOnly);

  // This table := a copy of other (nothing for null or this table).
  void CopyFrom(const CQKRed* other);
  // Drops empty directories, then rules with an empty pattern and no
  // directory left.
  void RemoveFreeItems();
  void BeginChanges();
  void CommitChanges();
  void RollbackChanges();

  // Appends a rule (its directories follow with AppendDirectory).
  FIOR::TRedRule* AppendRule(qk::DWORD high, const char* pattern);
  void AppendDirectory(FIOR::TRedRule* rule, qk::DWORD high, const char* dir);
};

}  // namespace qk_comp
