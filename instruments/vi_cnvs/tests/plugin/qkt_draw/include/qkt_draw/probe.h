// The draw model's probe instrument of the host tests: it owns an
// expression table and a colour table (entries "table_color NAME colour;")
// and reads the attribute statements into one record, "color" colour
// statements into one colour record and "param" lists of coordinate
// parameters; object statements make drawing objects, each with the
// record's attributes as the statement found them. The test reaches the members through the instrument and
// collects what the writers write in Lines.
//
// Threads: the GUI thread. Errors: compile errors of the readers.
#pragma once

#include <string>
#include <vector>

#include "vi_cnvs/draw_host.h"
#include "vi_cnvse/expressions.h"
#include "vi_cnvso/attributes.h"
#include "vi_cnvso/colors.h"
#include "vi_cnvso/coord_params.h"
#include "vi_cnvso/draw_object.h"
#include "vi_frame/frame.h"

namespace qkt_draw {

inline constexpr qk::DWORD kParamsMax = 8;

class CDrawProbe : public vi_cnvs::CDrawHost {
 public:
  CDrawProbe();
  bool ReadSelf(qk::DWORD high, char* err) override;
  void WriteLine(qk::DWORD high, const char* text) override;
  void Done() override;

  vi_cnvse::CDrawExpressions Table;
  vi_cnvso::CObjectCommon Record;
  vi_cnvso::CColorRecord Color;
  vi_cnvso::TCoordParam Params[kParamsMax];
  qk::DWORD ParamCount = 0;
  std::vector<vi_cnvso::CDrawObject*> Objects;  // owned
  std::vector<std::string> Lines;

 private:
  bool ReadStatement(qk::DWORD high, char* err, const char* word);
  bool ReadObject(qk::DWORD high, char* err, qk::INT kind, qk::INT look);
};

// The library's two icons (resources 1000 and 1001), made when it loads.
inline constexpr std::size_t kIconCount = 2;
inline constexpr qk::DWORD kIconIds[kIconCount] = {1000, 1001};
extern vgr::TIcon Icons[kIconCount];
void AttachIcons();
void DetachIcons();
void Init_();

}  // namespace qkt_draw
