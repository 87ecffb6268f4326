// qkcheck FILE: checks one application source and prints its compile
// messages (see check.h); exit status 0 clean, 1 errors, 2 unreadable.
#include <iostream>

#include "check.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: qkcheck FILE\n";
    return qk_check::kCheckUnreadable;
  }
  return qk_check::CheckSource(argv[1], argv[1], std::cout);
}
