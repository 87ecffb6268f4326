// The two sources the inspector reads parameter files from: the text of an
// open text view (the inspector's editor) and a file on disk. Both hand
// the parameter scanner its data through GetDataSize and ReadBlockData
// and call the scanner's Init as soon as they hold their text.
//
// Ownership: the memory source points into the view's text block (not
// owned) while the scanner reads it, and the scanner keeps its own copy;
// the file source has the file open only during Init. Threads: the window
// thread only. Errors: Init is false when there is no text view, when the
// file cannot be opened or when it cannot be read whole.
#pragma once

#include "qk_pdt/par_scanner.h"
#include "rtbase/file.h"

namespace dv_note {
class CTextView;
}

namespace qk_pdt {

using qk::DWORD;

class CMemoryParScanner : public par_scanner::CParScanner {
 public:
  const char* data = nullptr;
  DWORD size = 0;

  // The view's whole text as one block; false without a view.
  bool Init(dv_note::CTextView* view, DWORD options);
  DWORD GetDataSize() override { return size; }
  bool ReadBlockData(char* block) override;
};

class CFileParScanner : public par_scanner::CParScanner {
 public:
  rtbase::HFILE handle = rtbase::INVALID_FILE;

  // Opens the file for reading (others may read and write it meanwhile),
  // reads it whole and closes it.
  bool Init(DWORD high, const char* fileName, DWORD options);
  DWORD GetDataSize() override;
  bool ReadBlockData(char* block) override;

 private:
  DWORD fileSize_ = 0;
};

}  // namespace qk_pdt
