// gl_text_label, a static 3D text of one or more lines in outline
// lettering that fills the instrument's space: the widest line fills the
// width, the lines share the height, each aligned left, right or centred.
// It shows no value; ClearText# and AddText#s replace its lines while the
// application runs, and an edited label without lines shows "Text Label".
//
// Ownership: the instrument owns both line lists, its font and its
// material; the glyph lists are the display-list manager's. Threads: the
// section and the procedures change the source lines on the GUI thread
// under the instrument's lock; the render thread copies them into the
// shown lines under the same lock and draws those. Errors: the section's
// messages end reading.
#pragma once

#include <string>
#include <vector>

#include "glview/material.h"
#include "qk_3d/instrument.h"
#include "qk_vinst/methods.h"
#include "vi_3dcommon/value.h"
#include "vi_solidstd/lettering.h"

namespace vi_solidtxl {

using qk::DWORD;
using qk::INT;

enum : DWORD { prClearText, prAddText };
inline constexpr DWORD kLabelMethodCount = 2;
inline constexpr INT kDefaultWidth = 120;
inline constexpr INT kDefaultHeight = 20;
// The line an edited label without lines shows.
extern const char (&PlaceholderText)[11]; // "Text Label"

// A line of the label: its text and the named constant it came from.
struct TTextLine {
  std::string Text;
  DWORD Const = qk_vinst::kLiteralConst;
};

class CGLTextLabel : public qk_3d::C3DInstrument {
public:
  CGLTextLabel();

  void Done() override;
  void InstrumentSetColor(DWORD nameHigh, const char* colorName, bool blink, DWORD color) override;
  DWORD InstrumentGetColor(DWORD nameHigh, const char* colorName, bool blink) override;
  bool NeedsTiming() override;
  void Action(DWORD reasons) override;
  void Blink(bool on) override;
  void DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* enumerator) override;
  void DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* enumerator) override;
  bool ReadSelf(DWORD high, char* err) override;
  void ReadFinalized() override;
  bool GetMinMaxSize(qk_vinst::TPoint& minimum, qk_vinst::TPoint& maximum) override;
  DWORD GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh,
                    char* declared) override;
  bool Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh,
              char* errText) override;
  void GLBuildRCResources(glview::CRenderInfo* info, glview::CGroup* group) override;
  void GLFreeRCResources(glview::CRenderInfo* info) override;
  void GLRender(glview::CRenderInfo* info, glview::CGroup* group) override;
  glview::CMaterial* FindMaterial(DWORD high, char* name) override;
  qk_3dm::CMaterialInfo* GetMaterialInfo() override;

  virtual void SetRect(const view::TRect& rect);

  void ResetDefaults();

  std::vector<TTextLine> SourceLines; // under CS
  std::vector<TTextLine> ShownLines;  // render thread (and ReadFinalized under CS)
  bool TextChanged = true;            // under CS
  vi_solidstd::TLettering Lettering;
  vi_3dcommon::TBackgrounds Backgrounds;
  DWORD BlinkRate = qk_vinst::kBlinkNormal;
  qk_expr::TExprTreeRecord* BlinkExpr = nullptr;
  glview::CMaterial Material;
  // The description cursor of the text_list group (kind 21's line).
  DWORD DescribedLine = 0;
};

qk_vinst::CInstrument* MakeGLTextLabel();
void Init_();

} // namespace vi_solidtxl
