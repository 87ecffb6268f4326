// The parameter scanner's sources: a text view's text block and a file.
#include "qk_pdt/sources.h"

#include "dv_note/textview.h"
#include "rtbase/storage.h"

namespace qk_pdt {

// Others may keep the file open, for reading or writing, while the
// inspector reads it; saving it is another operation's business.
constexpr DWORD kFileReadSharing = rtbase::FILE_SHARE_READ_ | rtbase::FILE_SHARE_WRITE_;

bool CMemoryParScanner::Init(dv_note::CTextView* view, DWORD options) {
  data = nullptr;
  size = 0;
  if (view) view->GetTextBlock(data, size);
  return CParScanner::Init(options);
}

bool CMemoryParScanner::ReadBlockData(char* block) {
  if (data == nullptr) return false;
  if (size) rtbase::MoveBytes(data, block, size);
  return true;
}

bool CFileParScanner::Init(DWORD high, const char* fileName, DWORD options) {
  handle = rtbase::FileOpenRead(high, fileName, kFileReadSharing);
  if (handle == rtbase::INVALID_FILE) return false;
  fileSize_ = rtbase::FileSize(handle);
  const bool ok = fileSize_ != rtbase::kFileSizeFailed && CParScanner::Init(options);
  rtbase::FileClose(handle);
  handle = rtbase::INVALID_FILE;
  return ok;
}

DWORD CFileParScanner::GetDataSize() { return handle == rtbase::INVALID_FILE ? 0 : fileSize_; }

bool CFileParScanner::ReadBlockData(char* block) {
  if (handle == rtbase::INVALID_FILE) return false;
  if (fileSize_ == 0) return true;
  return rtbase::FileRead(handle, fileSize_ - 1, block, fileSize_) == fileSize_;
}

}  // namespace qk_pdt
