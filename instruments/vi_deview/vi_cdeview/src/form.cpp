// The viewer library's form record and the module start.
#include "vi_cdeview/form.h"

#include "vchart/defaults.h"
#include "vchart/init.h"
#include "vi_dlg/groupchange.h"
#include "vi_dlg/readers.h"

namespace vi_cdeview {

namespace {

// A function rather than a stored value, so a later change of the chart defaults is picked up at
// each call.
vgr::TColor WindowColour() { return vchart::Defaults.WindowColor; }

TViewerForm& Current() {
  static TViewerForm form = DefaultViewerForm();
  return form;
}

}  // namespace

TViewerForm DefaultViewerForm() {
  TViewerForm form;
  form.DefaultBackgroundColor = WindowColour;
  form.TextToChartType = vi_dlg::TextToChartType;
  return form;
}

// Replaces the whole record. It has to run before the first Init_, which calls the start hooks of
// the form just once.
void SetViewerForm(const TViewerForm& form) { Current() = form; }

const TViewerForm& ViewerForm() { return Current(); }

void Init_() {
  static int calls = 0;
  if (calls++ > 0) return;
  vi_dlg::Init_();
  vchart::Init_();
  StartModules(ViewerForm());
}

// Icons come before modules, and a null hook is skipped.
void StartModules(const TViewerForm& form) {
  if (form.InitIcons != nullptr) form.InitIcons();
  if (form.InitModules != nullptr) form.InitModules();
}

}  // namespace vi_cdeview
