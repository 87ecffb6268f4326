// The pipe symbol (vi_pipe::CPipe): a run/stop symbol of
// vi_emblem/runstop.h drawn as a straight horizontal or vertical pipe in
// one of three styles ("content": shaded, line_shaded, flat). Stopped it
// shows its stop colours; running with a direction the medium moves:
// dashes of "flow_step" pixels in the run colour and gaps of twice that in
// the stop colour, one flow step downstream on every true output (the
// shaded tube is shifted on the screen and only the uncovered strip is
// painted anew); its palette page of stored pictures and its module
// initialiser.
//
// Threads: the GUI thread. Errors: as the run/stop symbols'.
#pragma once

#include "vi_emblem/palette.h"
#include "vi_emblem/runstop.h"
#include "views/vdata.h"

namespace vi_pipe {

inline constexpr qk::DWORD mdRight = 0;
inline constexpr qk::DWORD mdLeft = 1;
inline constexpr qk::DWORD mdUp = 2;
inline constexpr qk::DWORD mdDown = 3;
inline constexpr qk::DWORD mdHorizontal = 4;
inline constexpr qk::DWORD mdVertical = 5;
inline constexpr qk::DWORD cnShaded = 0;
inline constexpr qk::DWORD cnLineShaded = 1;
inline constexpr qk::DWORD cnFlat = 2;
inline constexpr qk::INT kDefaultFlowStep = 10;
inline constexpr qk::DWORD kFlowPhases = 3;
// The palette's stored pictures: type and the first id.
inline constexpr char kPictureType[] = "JPEGBinary";
inline constexpr qk::DWORD kFirstPictureId = 101;
inline constexpr qk::DWORD kPaletteEntries = 14;

inline bool Horizontal(qk::DWORD mode) { return mode == mdRight || mode == mdLeft || mode == mdHorizontal; }
inline bool Directed(qk::DWORD mode) { return mode <= mdDown; }

class CPipe : public vi_emblem::CRunStop {
 public:
  CPipe();

  qk::DWORD content = cnShaded;
  qk::DWORD flowPhase = 0;
  qk::INT flowStep = kDefaultFlowStep;
  qk::DWORD flowStepFormat = qk_vinst::kLiteralConst;

  void ResetDefaults() override;
  void PaintView() override;

 protected:
  TEntry ReadClassEntry(qk::DWORD high, char* err, const char* word) override;
  void DescribeClassEntries(qk_desc::CPropertiesEnumerator* e) override;
  void CallOwnProcedure(qk::DWORD index, qk_def::TValue* arguments) override;
  void React() override;

 private:
  // One piece of the pipe, from a to a + n along it, in the style.
  void Piece(qk::INT a, qk::INT n, qk::DWORD color, qk::DWORD top, qk::DWORD bottom);
};

}  // namespace vi_pipe

namespace vi_pipe {

// The pipe's palette page shows stored pictures (GIF images of 75 x 15
// and 15 x 75 kept as resources kPictureType 101 to 114 of the library):
// each element is an image view of the picture DataView, opened when the
// element is made and ended when it is released.
class CPipePictureView : public vi_emblem::CSymbolThumbnailView {
 public:
  explicit CPipePictureView(const vi_emblem::TPaletteTable& table) : CSymbolThumbnailView(table) {}
  ~CPipePictureView() override;
  void InitElem(qk::INT index) override;
  void DoneElem(qk::INT index) override;
  void GetElemSize(qk::INT index, qk::INT& width, qk::INT& height, bool& stretch) override;
  void RenderElem(qk::INT index) override;

 private:
  void Release();
  vdata::CDataView* picture_ = nullptr;
};

}  // namespace vi_pipe
