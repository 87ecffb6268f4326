// Reading the environment's command line: "/I", "/T" and "/F=" with a
// quoted file name.
#include <string>

#include "qke_main/main_ide.h"
#include "rtbase/case.h"

namespace qke_main {

namespace {

constexpr char kFileOption[] = "/F=\"";
constexpr char kQuote = '"';
constexpr char kNoSettingsOption[] = "/I";
constexpr char kTextEditorOption[] = "/T";

}  // namespace

std::string Trimmed(const std::string& s) {
  const std::size_t from = s.find_first_not_of(" \t");
  if (from == std::string::npos) return std::string();
  const std::size_t to = s.find_last_not_of(" \t");
  return s.substr(from, to - from + 1);
}

TCommandLine ParseCommandLine(const char* line) {
  TCommandLine out;
  if (line == nullptr) return out;
  std::string text(line);
  if (text.size() > qke_com::kPathHigh) text.resize(qke_com::kPathHigh);
  std::string upper = text;
  for (char& c : upper) c = rtbase::CharUpper(c);
  // The quoted name of "/F=" is cut out of what the options are looked
  // for in, so that a path holding "/i" or "/t" switches nothing.
  std::string searched = upper;
  const std::size_t file = upper.find(kFileOption);
  if (file != std::string::npos) {
    const std::size_t from = file + sizeof kFileOption - 1;
    const std::size_t quote = text.find(kQuote, from);
    const std::size_t to = quote == std::string::npos ? text.size() : quote;
    out.FileGiven = true;
    out.File = Trimmed(text.substr(from, to - from));
    searched = upper.substr(0, file) + " " + (quote == std::string::npos ? std::string() : upper.substr(quote + 1));
  }
  out.NoSettings = searched.find(kNoSettingsOption) != std::string::npos;
  out.TextEditor = searched.find(kTextEditorOption) != std::string::npos;
  return out;
}

}  // namespace qke_main
