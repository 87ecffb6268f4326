// The scriptable DDE server as a program of its own, for tests that talk
// to a server in another process over the user's DDE bus.
//
//   dde_test_peer SERVICE TOPIC [ITEM=VALUE[:busy|:negative|:other|:silent]]...
//
// Prints "ready" once it has joined the bus, then reads commands, one a
// line, from its standard input:
//   advise ITEM VALUE   sends the value to the advise links on the item
//   terminate           ends the conversation from the server's side
//   count MSG           prints how many messages of that number arrived
//   quit                ends; prints "left BLOCKS PAIRS" (what is still
//                       held once the server is gone) and exits 0 when
//                       nothing is, 3 otherwise
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

#include "dde_test_server.h"

namespace {

ddetest::Item ParseItem(const std::string& spec, std::string& name) {
  ddetest::Item item;
  const auto eq = spec.find('=');
  name = spec.substr(0, eq);
  std::string value = eq == std::string::npos ? "" : spec.substr(eq + 1);
  const auto colon = value.rfind(':');
  if (colon != std::string::npos) {
    const std::string mode = value.substr(colon + 1);
    if (mode == "busy") item.answer = ddetest::Answer::kBusy;
    else if (mode == "negative") item.answer = ddetest::Answer::kNegative;
    else if (mode == "other") item.answer = ddetest::Answer::kOtherFormat;
    else if (mode == "silent") item.answer = ddetest::Answer::kSilent;
    if (mode == "busy" || mode == "negative" || mode == "other" || mode == "silent") value.resize(colon);
  }
  item.value = value;
  return item;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: dde_test_peer SERVICE TOPIC [ITEM=VALUE[:MODE]]...\n");
    return 2;
  }
  if (!w32::DdeJoinBus()) {
    std::fprintf(stderr, "dde_test_peer: cannot join the DDE bus\n");
    return 1;
  }
  {
    ddetest::Server server(argv[1], {argv[2]});
    for (int i = 3; i < argc; ++i) {
      std::string name;
      const ddetest::Item item = ParseItem(argv[i], name);
      server.SetItem(name, item);
    }
    std::cout << "ready" << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
      std::istringstream in(line);
      std::string command;
      in >> command;
      if (command == "advise") {
        std::string item, value;
        in >> item >> value;
        server.Advise(item, value);
        std::cout << "advised" << std::endl;
      } else if (command == "terminate") {
        server.Terminate();
        std::cout << "terminated" << std::endl;
      } else if (command == "count") {
        unsigned msg = 0;
        in >> std::hex >> msg;
        std::cout << server.Count(msg) << std::endl;
      } else if (command == "quit") {
        break;
      }
    }
  }
  w32::DdeLeaveBus();
  const std::size_t blocks = w32::GlobalBlockCount();
  const std::size_t pairs = w32::PackedDDElParamCount();
  std::cout << "left " << blocks << " " << pairs << std::endl;
  return blocks == 0 && pairs == 0 ? 0 : 3;
}
