// The check of a table that already exists when a section is added at
// connection: an alarm table must have the columns of the alarm layout; a
// history table is altered to match its section (columns added, retyped
// and, once the user agreed, dropped), and a table still in the old
// one-row-per-value layout is converted with its data, unless its section
// keeps a journal in that layout (storage method journal), which is left
// as it is. What cannot be done without losing data is asked of the user;
// a refusal stops the start.
//
// Ownership: the table and the compiler are borrowed for the call.
//
// Threads: CheckTableStructure is called on the GUI thread while the
// database connects. The work (CTableTreeElem::CheckAlarmTableStructure,
// AlterArchiveTable, ConvertTableFormatFromSP0toSP1) runs on the archive
// connection's worker and reaches the user only through IStructureHost;
// the calling thread keeps dispatching, asks the questions, keeps the busy
// window alive with the texts the worker hands it, and gives the compile
// messages to the compiler when the work has ended.
//
// Errors: false with the message in the caller's buffer; compile errors
// and warnings carry the section's source position and name.
#pragma once

#include <string>

#include "qk/types.h"

namespace qk_comp {
class CCompiler;
}

namespace qk_db {

class CTableTreeElem;

// What the structure work needs of the user and of the compiler. Called
// on the thread that runs the work.
class IStructureHost {
public:
  virtual ~IStructureHost() = default;
  // The data-loss question with its detail (second line): true for Yes.
  virtual bool AskDataLoss(const std::string& detail) = 0;
  virtual void CompileError(const std::string& text) = 0;
  virtual void CompileWarning(const std::string& text) = 0;
  // The busy window: opened with its two lines, refreshed, closed.
  virtual void BusyShow(const std::string& title, const std::string& text) = 0;
  virtual void BusyUpdate() = 0;
  virtual void BusyClose() = 0;
};

// The question as the user sees it: the warning box with the data-loss
// line, the detail, the question whether to go on, Yes and No (No the
// default). True for Yes. The calling thread shows it.
bool AskDataLossQuestion(const std::string& detail);

// Checks (alarm) or alters (history) the table on its archive worker, as
// described above; compiler null: the messages are dropped.
bool CheckTableStructure(CTableTreeElem* table, bool alarm, qk_comp::CCompiler* compiler,
                         qk::DWORD high, char* errorText);

} // namespace qk_db
