// The build's icon converter: turns icons drawn as PNG files into icon
// containers and writes a C++ source that registers them as icon resources
// (type 4192) of the module it is compiled into.
//
//   qk_iconc OUTPUT.cpp ID=FILE.png [ID=FILE.png ...]
//
// With --nic it writes single icons (".NIC" records) instead, as arrays of
// the module's data in the given namespace: TABLE holds the records'
// addresses and TABLESize their sizes, in the order given, each image
// black and white (bw) or of 16 colours (16c):
//
//   qk_iconc --nic OUTPUT.cpp NAMESPACE TABLE KIND=FILE.png [KIND=FILE.png ...]
//
// Exits with 1 and a message on a bad argument, an unreadable file or an id
// outside 1 .. 65535.
#include <QImage>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "views/vicon_format.h"

namespace {

constexpr unsigned long kMaxId = 65535;
constexpr unsigned kIconResourceType = 4192;
constexpr int kBytesPerLine = 16;

int Fail(const std::string& what) {
  std::fprintf(stderr, "qk_iconc: %s\n", what.c_str());
  return 1;
}

void WriteBytes(FILE* out, const std::vector<std::uint8_t>& data) {
  for (std::size_t k = 0; k < data.size(); ++k)
    std::fprintf(out, "%s0x%02x,", k % kBytesPerLine ? " " : "\n    ", data[k]);
}

bool Close(FILE* out) { return std::fclose(out) == 0; }

// The --nic form: argv[2] output, argv[3] namespace, argv[4] table name.
int WriteSingleIcons(int argc, char** argv) {
  constexpr int kFirstImage = 5;
  if (argc <= kFirstImage) return Fail("usage: qk_iconc --nic OUTPUT.cpp NAMESPACE TABLE KIND=FILE.png ...");
  std::vector<std::vector<std::uint8_t>> records;
  for (int i = kFirstImage; i < argc; ++i) {
    const std::string arg = argv[i];
    const auto eq = arg.find('=');
    const std::string kindText = eq == std::string::npos ? std::string() : arg.substr(0, eq);
    icf::SingleKind kind;
    if (kindText == "bw")
      kind = icf::SingleKind::BlackWhite;
    else if (kindText == "16c")
      kind = icf::SingleKind::Colours16;
    else
      return Fail("expected bw=FILE.png or 16c=FILE.png: " + arg);
    QImage img;
    if (!img.load(QString::fromStdString(arg.substr(eq + 1)))) return Fail("cannot read " + arg.substr(eq + 1));
    std::vector<std::uint8_t> data = icf::EncodeSingleIcon(img, kind);
    if (data.empty()) return Fail("image too large: " + arg.substr(eq + 1));
    records.push_back(std::move(data));
  }
  FILE* out = std::fopen(argv[2], "wb");
  if (!out) return Fail(std::string("cannot write ") + argv[2]);
  const char* ns = argv[3];
  const char* table = argv[4];
  std::fprintf(out, "// Made by qk_iconc from the module's PNG icons; do not edit.\n");
  std::fprintf(out, "#include <cstddef>\n\nnamespace {\n\n");
  for (std::size_t i = 0; i < records.size(); ++i) {
    std::fprintf(out, "const unsigned char kRecord%zu[] = {", i);
    WriteBytes(out, records[i]);
    std::fprintf(out, "\n};\n");
  }
  std::fprintf(out, "\n}  // namespace\n\nnamespace %s {\n\n", ns);
  std::fprintf(out, "extern const unsigned char* const %s[] = {", table);
  for (std::size_t i = 0; i < records.size(); ++i) std::fprintf(out, "%skRecord%zu", i ? ", " : "", i);
  std::fprintf(out, "};\nextern const std::size_t %sSize[] = {", table);
  for (std::size_t i = 0; i < records.size(); ++i) std::fprintf(out, "%ssizeof kRecord%zu", i ? ", " : "", i);
  std::fprintf(out, "};\n\n}  // namespace %s\n", ns);
  return Close(out) ? 0 : Fail(std::string("cannot write ") + argv[2]);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::string(argv[1]) == "--nic") return WriteSingleIcons(argc, argv);
  if (argc < 3) return Fail("usage: qk_iconc OUTPUT.cpp ID=FILE.png ...");
  struct Icon {
    unsigned long id;
    std::vector<std::uint8_t> data;
  };
  std::vector<Icon> icons;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    const auto eq = arg.find('=');
    if (eq == std::string::npos || eq == 0) return Fail("expected ID=FILE.png: " + arg);
    const std::string idText = arg.substr(0, eq);
    char* end = nullptr;
    const unsigned long id = std::strtoul(idText.c_str(), &end, 10);
    if (!end || *end != 0 || id == 0 || id > kMaxId) return Fail("bad icon id: " + arg);
    QImage img;
    if (!img.load(QString::fromStdString(arg.substr(eq + 1)))) return Fail("cannot read " + arg.substr(eq + 1));
    std::vector<std::uint8_t> data = icf::EncodeIcon(img);
    if (data.empty()) return Fail("image too large: " + arg.substr(eq + 1));
    icons.push_back({id, std::move(data)});
  }
  FILE* out = std::fopen(argv[1], "wb");
  if (!out) return Fail(std::string("cannot write ") + argv[1]);
  std::fprintf(out, "// Made by qk_iconc from the module's PNG icons; do not edit.\n");
  std::fprintf(out, "#include \"w32/resource.h\"\n\nnamespace {\n\n");
  for (const Icon& icon : icons) {
    std::fprintf(out, "const unsigned char kIcon%lu[] = {", icon.id);
    WriteBytes(out, icon.data);
    std::fprintf(out, "\n};\n");
  }
  std::fprintf(out, "\nconst w32::ResourceEntry kIconResources[] = {\n");
  for (const Icon& icon : icons)
    std::fprintf(out, "    {%u, %lu, nullptr, kIcon%lu, sizeof kIcon%lu},\n", kIconResourceType, icon.id, icon.id,
                 icon.id);
  std::fprintf(out, "};\nconst w32::ResourceTable kIconTable(kIconResources);\n\n}  // namespace\n");
  return Close(out) ? 0 : Fail(std::string("cannot write ") + argv[1]);
}
