// The data inspectors' settings page (qk_di::CDataInspectorSettings): the
// two editing options and the text colours of disabled, inherited,
// required and invalid values, shown in colour samples. The development
// environment's preferences dialog hosts it at (5, 5) with no size (the
// page sizes itself to its controls) and calls SaveSettings when the
// dialog is confirmed. Also the page's texts (namespace qk_di_), constant
// records of code page 1250 as qk_err/record.h describes them.
//
// The page works on a copy of the settings: the data inspector's when it
// is given one, else the settings loaded from the registry. Nothing leaves
// the page before SaveSettings, which writes the copy to the registry
// (qk_dicom::CInspectorSettings::Save) and hands it to the inspector.
//
// Ownership: the page owns its controls; the data inspector is borrowed
// and must outlive the page's use of it. Threads: the GUI thread. Errors:
// a registry that cannot be written keeps its old values; nothing is
// reported.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "qk_di/settings.h"
#include "qk_sdiv/vi_editor.h"
#include "views/vcont.h"
#include "views/view.h"

namespace qk_di_ {

extern const char (&_DIS_DropDownList)[36];
extern const char (&_DIS_Autocomplete)[40];
extern const char (&_DIS_ColorDisabled)[32];
extern const char (&_DIS_ColorInherited)[28];
extern const char (&_DIS_ColorRequired)[30];
extern const char (&_DIS_ColorInvalid)[29];
extern const char (&_DIS_DefaultColors)[17];

}  // namespace qk_di_

namespace qk_di {

class CDataInspector;

// The page's button: the samples show the default colours.
inline constexpr std::uint32_t cmDefaultColors = 13022;
// The colour samples, in the page's order.
enum TSettingsSample : std::size_t {
  ssDisabled = 0,
  ssInherited = 1,
  ssRequired = 2,
  ssInvalid = 3,
  kSettingsSamples = 4,
};

class CDataInspectorSettings : public view::CDBNodeView {
 public:
  ~CDataInspectorSettings() override;
  // The controls from the top at x 5, 5 units apart; the page's size is
  // the extent of its controls plus 5 (at least rect's). inspector: the
  // data inspector whose settings the page shows (null, or a view that is
  // no data inspector: the settings in the registry).
  void Init(const vcore::TRect& rect, view::CView* inspector);
  // 13022: DefaultColors.
  void ReceiveEvent(vcore::TEvent* event) override;
  // The page's copy back to the defaults, the samples showing the default
  // colours; the check boxes keep their state.
  void DefaultColors();
  // The check boxes and the samples' colours into the copy, the copy
  // saved; with a data inspector, the copy becomes its settings and the
  // inspector is repainted. Nothing before Init.
  void SaveSettings();

  CDataInspector* dataInspector = nullptr;
  qk_dicom::CInspectorSettings settings;
  vcont::CCheckBox* dropDownList = nullptr;
  vcont::CCheckBox* autocomplete = nullptr;
  std::array<qk_sdiv::CTextColorView*, kSettingsSamples> samples{};
  vcont::CButton* defaultColors = nullptr;

 private:
  // The samples show the copy's colours.
  void ShowColors();
  template <class T>
  T* Make() {
    auto* v = new T;
    own_.emplace_back(v);
    return v;
  }
  std::vector<std::unique_ptr<view::CView>> own_;
  bool made_ = false;
};

}  // namespace qk_di
