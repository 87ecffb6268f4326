// The panel's DataView background: after reading, the document the section
// names is found (through the file-name redirection), its DataView type
// chosen (the given id or the file's extension among the registered
// types), the DataView created over the panel and the document opened.
// An image background while no image view is installed shows the plain
// background with a warning.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "qk_comp/compiler.h"
#include "qk_comp/instrument_sections.h"
#include "qk_comp/redirection.h"
#include "qk_err/record.h"
#include "qk_expr/convert.h"
#include "qk_panel/messages.h"
#include "qk_panel/panel.h"
#include "qk_vinst/error_record.h"
#include "rtbase/str.h"
#include "views/vdata.h"

namespace qk_panel {

namespace {

// The type id of the image view, and the extensions only it opens.
constexpr vdata::TStr3_ kImageId = {'.', 'I', 'M', 'G'};
constexpr const char* kImageExtensions[] = {".BMP", ".PCX", ".GIF", ".TIF", ".JPG", ".PNG", ".TGA", ".ICO"};
// Characters that make a file name one the redirection leaves alone (a
// drive, or a directory part in either spelling).
constexpr char kPathMarks[] = ":\\/";

vdata::TStr3_ IdOf(std::string_view text) {
  vdata::TStr3_ id = vdata::NilId;
  std::copy_n(text.begin(), std::min(text.size(), id.size()), id.begin());
  return id;
}

// The extension of a file name from its last ".", in upper case ("" none).
std::string UpperExtension(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || name.find_first_of(kPathMarks, dot) != std::string_view::npos) return "";
  std::string ext(name.substr(dot));
  for (char& c : ext) c = char(std::toupper(static_cast<unsigned char>(c)));
  return ext;
}

bool IsImageExtension(std::string_view ext) {
  return std::find(std::begin(kImageExtensions), std::end(kImageExtensions), ext) != std::end(kImageExtensions);
}

}  // namespace

void CPanel::ResolveDataViewFile(const char* name, char (&path)[kPanelFileHigh + 1]) {
  rtbase::StrAssign(kPanelFileHigh, path, kPanelFileHigh, name);
  char found[kPanelFileHigh + 1] = "";
  if (path[0] && !std::strpbrk(path, kPathMarks) && PRed && PRed->GetFullPath(kPanelFileHigh, path, kPanelFileHigh, found))
    rtbase::StrAssign(kPanelFileHigh, path, kPanelFileHigh, found);
}

void CPanel::SwapDataView(vdata::CDataView* fresh) {
  if (!fresh) return;
  const vcore::TRect rect = DataView ? DataView->Rect : vcore::TRect{0, 0, Rect.w, Rect.h};
  fresh->Init(rect);
  fresh->SetEmbedded(true);
  DropDataView();
  DataView = fresh;
  Register(DataView);
  if (IsVisible()) DataView->Show();
  InvalidateView();
}

bool CPanel::InvokeDataView(DWORD methodId, qk_def::TValue* arguments) {
  // Every DataView procedure needs a DataView; those taking a file name
  // need their argument.
  if (!DataView) return true;
  char text[kPanelFileHigh + 1] = "";
  if (methodId != prDVClear) {
    if (!arguments) return true;
    qk_expr::ValueToString(arguments[0], kPanelFileHigh, text);
  }
  char path[kPanelFileHigh + 1] = "";
  char err[qk_vinst::kErrorTextHigh + 1] = "";
  switch (methodId) {
    case prDVNewFile: {
      if (!text[0]) break;
      DataView->NewLogPos(vdata::TLogCoord{});
      rtbase::StrAssign(kPanelFileHigh, DataViewFile, kPanelFileHigh, text);
      ResolveDataViewFile(text, path);
      if (!GetDataViewId().empty()) {
        if (DataView->Open(kPanelFileHigh, path, sizeof err - 1, err)) DataView->InvalidateView();
        break;
      }
      vdata::CDataView* fresh =
          vdata::DataViewBase ? vdata::DataViewBase->InitDataViewFile(kPanelFileHigh, path, sizeof err - 1, err) : nullptr;
      if (!fresh) break;
      SwapDataView(fresh);
      DataView->SetEditable(false);
      break;
    }
    case prDVNewType: {
      if (!text[0]) break;
      std::string id = text;
      if (id[0] != '.') id.insert(0, ".");
      std::memset(DataViewId, 0, sizeof DataViewId);
      std::memcpy(DataViewId, id.data(), std::min(id.size(), sizeof DataViewId));
      const vdata::TStr3_ wanted = IdOf(GetDataViewId());
      if (wanted == DataView->GetDataId() || !vdata::DataViewBase) break;
      SwapDataView(vdata::DataViewBase->InitDataView(wanted));
      break;
    }
    case prDVOpen:
      ResolveDataViewFile(text, path);
      if (DataView->Open(kPanelFileHigh, path, sizeof err - 1, err)) DataView->InvalidateView();
      break;
    case prDVClear:
      DataView->Clear();
      DataView->InvalidateView();
      break;
    case prDVSave:
      ResolveDataViewFile(text, path);
      DataView->Save(kPanelFileHigh, path, sizeof err - 1, err);
      break;
    default:
      break;
  }
  return true;
}

void CPanel::SetVisible(bool on) {
  if (DataView && Flags[pfLoadOnShow]) {
    if (on) {
      char path[kPanelFileHigh + 1] = "";
      char err[qk_vinst::kErrorTextHigh + 1] = "";
      ResolveDataViewFile(DataViewFile, path);
      if (path[0]) DataView->Open(kPanelFileHigh, path, sizeof err - 1, err);
      DataView->SetEditable(false);
    } else {
      DataView->Clear();
    }
  }
  CInstrument::SetVisible(on);
}

void CPanel::DropDataView() {
  if (!DataView) return;
  if (DataView->Owner) Forget(DataView);
  vdata::DoneDataView(DataView);
}

void CPanel::AttachDataView() {
  const std::string_view givenId = GetDataViewId();
  if (!DataViewFile[0] && givenId.empty()) return;
  vdata::Init_();
  vdata::CDataViewBase* registry = vdata::DataViewBase;
  const INT idPos = dvIdPos_ >= 0 ? dvIdPos_ : dvFilePos_;
  const INT filePos = dvFilePos_ >= 0 ? dvFilePos_ : dvIdPos_;

  // The document: a bare name is sought through the redirection.
  char path[kPanelFileHigh + 1] = "";
  ResolveDataViewFile(DataViewFile, path);
  if (path[0]) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
      AddCompileError(filePos, qk_err::High(qk_panel_::_Bad_dataview_file), qk_panel_::_Bad_dataview_file);
      return;
    }
  }

  // The type: the given id, else the first registered type opening the
  // file's extension.
  vdata::TStr3_ id = vdata::NilId;
  const std::string ext = UpperExtension(path);
  if (!givenId.empty()) {
    id = IdOf(givenId);
  } else if (registry) {
    for (const auto& elem : registry->Elements())
      if (ext.size() == id.size() && elem->OpensId(IdOf(ext))) {
        id = elem->DataId;
        break;
      }
  }
  const bool imageWanted = id == kImageId || (id == vdata::NilId && IsImageExtension(ext));
  if (imageWanted && !(registry && registry->DataViewExists(kImageId))) {
    // Until an image view is installed, the panel keeps its plain background.
    AddCompileWarning(qk_err::High(qk_panel_::_No_image_view), qk_panel_::_No_image_view);
    return;
  }
  if (id == vdata::NilId) {
    AddCompileError(filePos, qk_err::High(qk_panel_::_No_dataview_for_file), qk_panel_::_No_dataview_for_file);
    return;
  }
  if (!registry || !registry->DataViewExists(id)) {
    AddCompileError(idPos, qk_err::High(qk_panel_::_Cannot_create_dataview), qk_panel_::_Cannot_create_dataview);
    return;
  }

  DataView = registry->InitDataView(id);
  if (!DataView) {
    AddCompileError(idPos, qk_err::High(qk_panel_::_Cannot_create_dataview), qk_panel_::_Cannot_create_dataview);
    return;
  }
  DataView->Init(vcore::TRect{0, 0, Rect.w, Rect.h});
  DataView->NewLogPos(vdata::TLogCoord{});
  DataView->SetEditable(false);
  DataView->SetEmbedded(true);
  Register(DataView);

  const bool checkingOnly = PCompiler && (PCompiler->Flags & qk_comp::kModeFullEdit);
  if (!path[0] || checkingOnly || Flags[pfLoadOnShow]) return;
  char err[qk_vinst::kErrorTextHigh + 1] = "";
  if (DataView->Open(kPanelFileHigh, path, sizeof err - 1, err)) return;
  if (err[0]) AddCompileError(filePos, sizeof err - 1, err);
  else AddCompileError(filePos, qk_err::High(qk_panel_::_Bad_dataview_file), qk_panel_::_Bad_dataview_file);
}

}  // namespace qk_panel
