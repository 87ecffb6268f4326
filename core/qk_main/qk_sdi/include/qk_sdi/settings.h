// The inspector's settings page and window: seven options and the colours
// of defined, modified, warning and error values, read from and written to
// the inspector key of the current user's registry. The page is also a tab
// of the environment's preferences dialog, which places it at (5, 5) with
// no size (it sizes itself) and calls SaveSettings when it stores its
// settings; the window ("Nastavení inspektoru") runs it for command 4005.
//
// Ownership: the page owns its controls, the window its page and buttons.
// Threads: the GUI thread. Errors: a key that cannot be opened or created
// is skipped; a value of the wrong size counts as missing.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "qk/types.h"
#include "qk_sdiv/vi_editor.h"
#include "views/vcont.h"
#include "views/vwin.h"

namespace qk_sdi {

using qk::DWORD;

// The page's buttons: the defaults in the controls, and forgetting the
// state of every instrument class.
inline constexpr std::uint32_t cmDefaultSettings = 4026;
inline constexpr std::uint32_t cmForgetClassSettings = 4027;
// The window's options.
inline constexpr std::uint32_t kSettingsWindowStyle = 2819;
inline constexpr std::int32_t kSettingsButtonRoom = 80;

class CInspectorSettingsNodeView : public view::CDBNodeView {
 public:
  ~CInspectorSettingsNodeView() override;
  // The controls from the top at x 5, 5 pixels apart, loaded from the
  // registry; the page sizes itself (at least rect).
  void Init(const vcore::TRect& rect);
  // 4026: the defaults; 4027: the per-class state deleted at once.
  void ReceiveEvent(vcore::TEvent* event) override;
  // The controls show the defaults (nothing is written).
  void DefaultSettings();
  // Writes the controls' values.
  void SaveSettings();

  std::array<vcont::CCheckBox*, 7> Options{};
  std::array<qk_sdiv::CTextColorView*, 4> Colors{};

 private:
  std::vector<view::CView*> own_;
  bool made_ = false;
};

class CInspectorSettingsWindow : public vwin::CWindow {
 public:
  ~CInspectorSettingsWindow() override;
  // At rect's position, the page's width + 80 and its height.
  void Init(const vcore::TRect& rect);
  // A close request becomes Cancel (5).
  void ReceiveEvent(vcore::TEvent* event) override;
  // Runs until OK (4: the page saves) or Cancel (5).
  std::uint32_t Exec() override;

  CInspectorSettingsNodeView* Page = nullptr;
  vcont::CButton* OK = nullptr;
  vcont::CButton* Cancel = nullptr;
};

}  // namespace qk_sdi
