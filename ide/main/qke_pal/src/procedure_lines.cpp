// The procedure lists' copied texts (qke_pal/procedure_lines.h).
#include "qke_pal/procedure_lines.h"

namespace qke_pal {

namespace {
// Turns listed text lines into strings for copying and dragging: the single-line copy replaces one
// word, the drag text puts blanks round that result, and the all-lines text joins the lines
// unreplaced.
constexpr char kNumberWord[] = "number";
constexpr char kRealWord[] = "real";
constexpr char kLineEnd[] = "\r\n";
constexpr char kBlank = ' ';
}  // namespace

std::string LineForCopy(const std::string& line) {
  std::string out;
  const std::string from = kNumberWord;
  std::size_t at = 0;
  for (std::size_t hit = line.find(from); hit != std::string::npos; hit = line.find(from, at)) {
    out.append(line, at, hit - at);
    out += kRealWord;
    // Searching resumes behind the hit; word bounds are not checked, so "numbers" becomes "reals".
    at = hit + from.size();
  }
  out.append(line, at, std::string::npos);
  return out;
}

std::string LineForDrag(const std::string& line) { return kBlank + LineForCopy(line) + kBlank; }

std::string AllLinesForCopy(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + kLineEnd;
  return out;
}

}  // namespace qke_pal
