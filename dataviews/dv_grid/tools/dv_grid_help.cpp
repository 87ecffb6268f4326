// Writes the function help file of the table (dv_grid.hlp) from the
// formula engine's built-in function table: dv_grid_help OUTPUT-FILE.
#include <cstdio>

#include "dv_grid/helpfile.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: dv_grid_help OUTPUT-FILE\n");
    return 2;
  }
  if (!sw_dlg2::WriteHelpFile(argv[1])) {
    std::fprintf(stderr, "dv_grid_help: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
