// Helpers of the document, sheet and window tests: a file's bytes, a text
// view's text, a view painted into a picture, and a document filled from a
// PDT text and a PAR text as the window fills it.
#pragma once

#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "../../../platform/views/tests/painted_view.h"
#include "dv_note/textview.h"
#include "qk_pdt/document.h"
#include "views/vgr.h"
#include "views/vview.h"

namespace qk_pdt {

inline std::string FileText(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::string ViewText(dv_note::CTextView* view) {
  const char* chars = nullptr;
  DWORD length = 0;
  view->GetTextBlock(chars, length);
  return std::string(chars, length);
}

// The PDT text read into the document, then the PAR text through a text
// view.
inline void LoadDocument(CParDocument& doc, const std::string& pdt, const std::string& par) {
  char error[kTextHigh + 1] = {};
  DWORD line = 0, position = 0;
  ASSERT_TRUE(doc.ReadPdtText(pdt, &doc.definitions, kTextHigh, error, line, position)) << error << " " << line;
  dv_note::CTextView view;
  view.Init(vcore::TRect{0, 0, 100, 100});
  view.InsertText(par.data(), DWORD(par.size()));
  doc.ReadParFromText(&view);
  view.Done();
}

}  // namespace qk_pdt
