// The tree viewer's sorted insert (views/vtreeview.h): a new element
// placed among its siblings by the locale's order of their texts.
#include <string>

#include "views/vsort.h"
#include "views/vtreeview.h"

namespace vcont {

namespace {
// Texts of elements are compared in full.
constexpr std::size_t kWholeText = std::string::npos;
}  // namespace

CTreeViewerTreeElem* CTreeViewer::InsertSorted(CTreeViewerTreeElem* parent, const char* text, vgr::TIcon icon,
                                               vgr::TIcon secondIcon, vgr::HFONT font, vgr::TColor textColor,
                                               bool update) {
  if (parent != nullptr && parent->Viewer() != this) return nullptr;
  const auto& siblings = parent != nullptr ? parent->Children() : Roots();
  CTreeViewerTreeElem* before = nullptr;
  for (const auto& s : siblings)
    if (vsort::CompareTexts(s->Text.c_str(), text, kWholeText) > 0) {
      before = s.get();
      break;
    }
  return Insert(parent, before, text, icon, secondIcon, font, textColor, update);
}

}  // namespace vcont
