// The run-once initialiser of the dBase table engine (vi_arxb/dbf_table.h).
#include "vi_arxb/dbf_table.h"
#include "vi_arxb_/texts.h"
#include "vi_frame/frame.h"
#include "vi_store_/icons.h"
#include "views/vdata.h"
#include "views/vini.h"

namespace vi_arxb {

namespace {

int gInitRuns = 0;

}  // namespace

void Init_() {
  if (!vi_frame::FirstRun(gInitRuns)) return;
  (void)view::Init_();
  vcore::Init_();
  vi_arxb_::Init_();
  vi_store_::Init_();
  vdata::Init_();
  vsort::Init_();
}

}  // namespace vi_arxb
