// An archive file (or a template made for it) opened in a new DataView
// window at the instrument.
#include <algorithm>
#include <string>

#include "qk_odbc/engine.h"
#include "qk_odbc_/texts.h"
#include "qk_vinst/instrument.h"
#include "rtbase/file.h"
#include "text_util.h"
#include "views/vdata.h"
#include "views/vdlg.h"
#include "views/vscreen.h"
#include "views/vstock.h"
#include "views/vwin.h"

namespace qk_odbc {

using namespace detail;

namespace {

constexpr std::int32_t kViewWidth = 512;
constexpr std::int32_t kViewHeight = 384;
constexpr DWORD kOpenErrorHigh = 255;

}  // namespace

void CDataEngine::RunDataView(const char* dataViewType, DWORD fileHigh, const char* file, bool deleteAfter) {
  const std::string name = Text(fileHigh, file);
  vdata::TStr3_ id = vdata::NilId;
  for (std::size_t i = 0; i < id.size() && dataViewType != nullptr && dataViewType[i] != 0; ++i) id[i] = dataViewType[i];
  vdata::CDataView* view = vdata::DataViewBase != nullptr ? vdata::DataViewBase->InitDataView(id) : nullptr;
  if (view == nullptr) {
    vdlg::DoMessageBox2(Instrument, qk_odbc_::_Warning, qk_odbc_::_DataViewNotFound, nullptr, nullptr, vdlg::mbOK,
                        vstock::iconEMark);
  } else {
    char error[kOpenErrorHigh + 1] = {};
    if (!view->Open(DWORD(name.size() - 1), name.c_str(), kOpenErrorHigh, error)) {
      vdata::DoneDataView(view);
      vdlg::DoMessageBox2(Instrument, qk_odbc_::_Warning, qk_odbc_::_CantOpenFile, name.c_str(), nullptr, vdlg::mbOK,
                          vstock::iconEMark);
    } else {
      if (deleteAfter) {
        // The view never refers to the temporary file.
        view->FileName[0] = 0;
        view->FileName2[0] = 0;
        char title[80] = {};
        vdata::DataViewBase->GetDataViewProp(id, sizeof title - 1, title, nullptr);
        view->SetWinTitle(title);
      }
      // The middle of the instrument, kept inside the screen.
      std::int32_t x = 0, y = 0;
      if (Instrument != nullptr) {
        x = Instrument->Rect.w / 2;
        y = Instrument->Rect.h / 2;
        Instrument->ConvertToAbs(x, y);
      }
      x = std::max(0, std::min(x, vcore::ScreenWidth - kViewWidth));
      y = std::max(0, std::min(y, vcore::ScreenDepth - kViewHeight));
      vwin::CWindow* window = vdata::GetDataWindow(view, vcore::TRect{x, y, kViewWidth, kViewHeight});
      auto* root = Instrument != nullptr ? dynamic_cast<view::CNodeView*>(Instrument->GetRoot()) : nullptr;
      if (root != nullptr && root != Instrument) {
        root->Register(window);
        window->Show();
        window->Select();
      } else {
        // Nowhere to show it: the window goes with its view.
        window->Done();
        delete window;
      }
    }
  }
  if (deleteAfter) rtbase::FileDelete(DWORD(name.size() - 1), name.c_str());
}

}  // namespace qk_odbc
