// A table shown in the system's dBase browser through a temporary file.
#include <cstring>
#include <string>

#include "rtbase/file.h"
#include "rtbase/path.h"
#include "vi_arxb/dbf_table.h"
#include "views/vdata.h"
#include "views/vwin.h"

namespace vi_arxb {

namespace {

// Saves a table to a temporary file, opens that file as a data view under the caller's name and
// deletes it again. Resolve supplies the path, or the bare name serves when it cannot, and Save,
// InitDataViewFile and Delete all use that same path. A null result means that the save, the view
// or the window failed.
constexpr char kTemporaryName[] = "$@$@$@$@.DBF";

// The file part of a path (after its last separator or drive colon).
std::string FilePart(const std::string& path) {
  const std::size_t at = path.find_last_of("\\/:");
  return at == std::string::npos ? path : path.substr(at + 1);
}

}  // namespace

vwin::CWindow* ShowTableInBrowser(DWORD nameHigh, const char* name, CDBFTable& table) {
  char temporary[FIOR::kRedPathHigh + 1] = {};
  // The index of the last character, not a length: the array has 13 bytes with its terminator, so
  // this is 11.
  const DWORD tempHigh = DWORD(sizeof kTemporaryName - 2);
  if (table.Redirection == nullptr ||
      !table.Redirection->Resolve(tempHigh, kTemporaryName, FIOR::kRedPathHigh, temporary))
    std::memcpy(temporary, kTemporaryName, sizeof kTemporaryName);
  const DWORD pathHigh = DWORD(std::strlen(temporary)) - 1;
  if (!table.Save(pathHigh, temporary)) return nullptr;
  // Bounded by nameHigh + 1, so a name without a terminator is not read past its end.
  const std::string caller(name, ::strnlen(name, std::size_t(nameHigh) + 1));
  vwin::CWindow* window = nullptr;
  vdata::CDataView* view =
      vdata::DataViewBase != nullptr ? vdata::DataViewBase->InitDataViewFile(pathHigh, temporary) : nullptr;
  if (view != nullptr) {
    // The caption names the caller's file, never the temporary one.
    std::string caption = view->Caption;
    for (std::size_t at = caption.find(temporary); at != std::string::npos; at = caption.find(temporary))
      caption.erase(at, std::strlen(temporary));
    if (caption.size() > vdata::kCaptionHigh) caption.resize(vdata::kCaptionHigh);
    caption += FilePart(caller);
    if (caption.size() > vdata::kCaptionHigh) caption.resize(vdata::kCaptionHigh);
    view->Caption = caption;
    rtbase::StrAssign(vdata::kFileNameHigh, view->FileName, nameHigh, name);
    rtbase::StrAssign(vdata::kFileNameHigh, view->FileName2, nameHigh, name);
    window = vdata::DataViewBase->RunDataAppDV(view, 0, 0);
    // Without a window nothing else holds the view, so it is released here.
    if (window == nullptr) vdata::DoneDataView(view);
  }
  if (table.Redirection != nullptr) table.Redirection->Delete(pathHigh, temporary);
  else rtbase::FileDelete(pathHigh, temporary);
  return window;
}

}  // namespace vi_arxb
