// The function help file (dv_grid/helpfile.h): its checked reader and the
// writer that makes it from the built-in function table, with three help
// lines for each function (its call form, its group, its result).
#include "dv_grid/helpfile.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "dv_grid/sw_expr.h"
#include "expr_tables.h"
#include "qk/cp1250.h"

using namespace qk::literals;

namespace sw_dlg2 {

namespace {

// A cursor over the bytes of the file; every read checks what is left.
class CHelpCursor {
 public:
  CHelpCursor(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::size_t Left() const { return size_ - pos_; }
  bool Skip(std::size_t n) {
    if (n > Left()) return false;
    pos_ += n;
    return true;
  }
  bool U16(std::uint16_t& v) {
    if (Left() < 2) return false;
    v = std::uint16_t(data_[pos_] | data_[pos_ + 1] << 8);
    pos_ += 2;
    return true;
  }
  bool U32(std::uint32_t& v) {
    if (Left() < 4) return false;
    v = std::uint32_t(data_[pos_]) | std::uint32_t(data_[pos_ + 1]) << 8 | std::uint32_t(data_[pos_ + 2]) << 16 |
        std::uint32_t(data_[pos_ + 3]) << 24;
    pos_ += 4;
    return true;
  }
  // A u16 length and that many bytes, the length at most max.
  bool Text(std::size_t max, std::string& out) {
    std::uint16_t n = 0;
    if (!U16(n) || n > max || n > Left()) return false;
    out.assign(reinterpret_cast<const char*>(data_ + pos_), n);
    pos_ += n;
    return true;
  }
  std::size_t Pos() const { return pos_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// The smallest records: a group (u16, u16 L) and a function (u16, u32, u16 N).
constexpr std::size_t kGroupRecordMin = 4;
constexpr std::size_t kFunctionRecordMin = 8;

}  // namespace

void THelpFile::Clear() {
  loaded_ = false;
  groups_.clear();
  functions_.clear();
  text_.clear();
}

bool THelpFile::Parse(const std::uint8_t* data, std::size_t size) {
  Clear();
  if (data == nullptr) return false;
  CHelpCursor in(data, size);
  std::uint16_t groupCount = 0, functionCount = 0;
  if (!in.Skip(kHelpHeadSize) || !in.U16(groupCount) || std::size_t(groupCount) * kGroupRecordMin > in.Left())
    return false;
  std::vector<std::string> groups(groupCount);
  for (std::string& g : groups) {
    std::uint16_t unused = 0;
    if (!in.U16(unused) || !in.Text(kHelpGroupNameMax, g)) return false;
  }
  if (!in.U16(functionCount) || std::size_t(functionCount) * kFunctionRecordMin > in.Left()) return false;
  std::vector<CFuncElem> functions(functionCount);
  std::uint32_t lastOffset = 0;
  for (CFuncElem& f : functions) {
    if (!in.U16(f.group) || !in.U32(f.offset) || !in.Text(kHelpFunctionNameMax, f.name)) return false;
    if (f.group < 1 || f.group > groupCount || f.offset < lastOffset) return false;
    lastOffset = f.offset;
  }
  // The text area: every offset must lie inside it (the end included).
  const std::size_t textSize = in.Left();
  if (lastOffset > textSize) return false;
  text_.assign(data + in.Pos(), data + size);
  groups_ = std::move(groups);
  functions_ = std::move(functions);
  loaded_ = true;
  return true;
}

bool THelpFile::Load(const std::string& path) {
  Clear();
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!f) return false;
  std::vector<std::uint8_t> bytes;
  std::uint8_t piece[kHelpReadPiece];
  for (std::size_t n; (n = std::fread(piece, 1, sizeof piece, f.get())) > 0;) bytes.insert(bytes.end(), piece, piece + n);
  if (std::ferror(f.get())) return false;
  return Parse(bytes.data(), bytes.size());
}

void THelpFile::HelpLines(std::size_t index, std::string (&lines)[kHelpLines]) const {
  for (std::string& l : lines) l.clear();
  if (index >= functions_.size()) return;
  const std::size_t begin = functions_[index].offset;
  const std::size_t end = index + 1 < functions_.size() ? functions_[index + 1].offset : text_.size();
  CHelpCursor in(text_.data() + begin, end - begin);
  for (std::string& l : lines) {
    std::string s;
    if (!in.Text(0xFFFF, s)) return;
    if (s.size() > kHelpLineMax) s.resize(kHelpLineMax);
    l = std::move(s);
  }
}

std::size_t THelpFile::IndexInGroup(std::uint32_t group, std::size_t index) const {
  if (group < 1 || group > groups_.size()) return 0;
  std::size_t seen = 0;
  for (std::size_t i = 0; i < functions_.size(); ++i)
    if (functions_[i].group == group && seen++ == index) return i;
  return 0;
}

// --- The writer -----------------------------------------------------------------------------------

namespace {

enum : std::uint16_t {
  hgMath = 1,
  hgStatistics,
  hgText,
  hgLogical,
  hgInformation,
  hgFinancial,
  hgDate,
  hgMatrix,
  hgLookup,
};

struct THelpGroup {
  const char* name;
  const char* line;  // the second help line of its functions
};

const THelpGroup kHelpGroups[] = {
    {"Matematické"_cz, "Matematická funkce jednoho nebo dvou čísel."_cz},
    {"Statistické"_cz, "Statistika hodnot a oblastí buněk."_cz},
    {"Textové"_cz, "Práce s textem: úpravy, hledání a převody."_cz},
    {"Logické"_cz, "Logická hodnota nebo volba podle podmínky."_cz},
    {"Informační"_cz, "Zjišťuje, jakou hodnotu buňka nebo výraz obsahuje."_cz},
    {"Finanční"_cz, "Finanční výpočet: úroky, splátky, odpisy."_cz},
    {"Datum a čas"_cz, "Datum a čas: skládání, rozklad a posuny."_cz},
    {"Maticové"_cz, "Výpočet nad maticí čísel (zadává se jako maticový vzorec)."_cz},
    {"Vyhledávací"_cz, "Hledání v tabulce a údaje o oblastech buněk."_cz},
};

std::uint16_t GroupOfFirst(std::int32_t code) {
  if (code < 100) return hgLogical;  // IIF
  switch (code / 100) {
    case 1: return hgStatistics;
    case 2: return hgText;
    case 3: return hgInformation;
    case 4: return hgFinancial;
    case 5: return hgDate;
    case 6: return hgMatrix;
    default: return hgLookup;
  }
}

std::uint16_t GroupOfSecond(std::int32_t code) {
  const auto c = std::uint32_t(code);
  if (sw_expr::IsDateAddition(c)) return hgDate;
  if (sw_expr::IsSecondTableString(c) || sw_expr::IsTextNumber(c)) return hgText;
  if (code >= 64 && code <= 69) return hgLogical;  // AND, OR, NOT, XOR, TRUE, FALSE
  return hgMath;
}

const char* TypeWord(std::uint32_t type) {
  switch (type) {
    case sw_expr::vtReal: return "číslo"_cz;
    case sw_expr::vtString: return "text";
    case sw_expr::vtBoolean: return "podmínka"_cz;
    case sw_expr::vtMatrix: return "matice";
    default: return "hodnota";
  }
}

const char* ResultLine(std::uint32_t type) {
  switch (type) {
    case sw_expr::vtReal: return "Výsledek: číslo."_cz;
    case sw_expr::vtString: return "Výsledek: text."_cz;
    case sw_expr::vtBoolean: return "Výsledek: logická hodnota."_cz;
    case sw_expr::vtMatrix: return "Výsledek: matice čísel."_cz;
    default: return "Výsledek: hodnota podle argumentů."_cz;
  }
}

// The call form of a function: its arguments by type where the table
// knows them.
std::string CallForm(const sw_expr::TFunctionEntry& e, bool first, std::uint32_t& result) {
  std::uint32_t types[sw_expr::kMaxArguments] = {};
  std::int32_t count = 0;
  result = sw_expr::vtAny;
  if (!first || !sw_expr::FunctionSignature(e.code, result, count, types)) {
    result = first ? sw_expr::vtReal : sw_expr::vtAny;
    return std::string(e.name) + "(...)";
  }
  std::string s = std::string(e.name) + "(";
  const std::int32_t shown = count < 0 ? 1 : std::min<std::int32_t>(count, sw_expr::kMaxArguments);
  for (std::int32_t i = 0; i < shown; ++i) {
    if (i) s += ", ";
    s += TypeWord(types[i]);
  }
  if (count < 0) s += ", ...";
  return s + ")";
}

void PutU16(std::vector<std::uint8_t>& out, std::size_t v) {
  out.push_back(std::uint8_t(v));
  out.push_back(std::uint8_t(v >> 8));
}

void PutU32(std::vector<std::uint8_t>& out, std::size_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(v >> (8 * i)));
}

void PutText(std::vector<std::uint8_t>& out, const std::string& s) {
  PutU16(out, s.size());
  out.insert(out.end(), s.begin(), s.end());
}

struct THelpEntry {
  std::uint16_t group;
  std::string name;
  std::string lines[kHelpLines];
};

}  // namespace

std::vector<std::uint8_t> BuiltInHelp() {
  std::vector<THelpEntry> entries;
  auto add = [&entries](const std::vector<sw_expr::TFunctionEntry>& table, bool first) {
    for (const sw_expr::TFunctionEntry& e : table) {
      THelpEntry h;
      h.group = first ? GroupOfFirst(e.code) : GroupOfSecond(e.code);
      h.name = e.name;
      std::uint32_t result = 0;
      h.lines[0] = CallForm(e, first, result);
      h.lines[1] = kHelpGroups[h.group - 1].line;
      h.lines[2] = ResultLine(result);
      entries.push_back(std::move(h));
    }
  };
  add(sw_expr::FirstTableFunctions(), true);
  add(sw_expr::SecondTableFunctions(), false);
  std::stable_sort(entries.begin(), entries.end(),
                   [](const THelpEntry& a, const THelpEntry& b) { return a.name < b.name; });
  std::vector<std::uint8_t> out(kHelpHeadSize, 0);
  PutU16(out, std::size(kHelpGroups));
  for (const THelpGroup& g : kHelpGroups) {
    PutU16(out, 0);
    PutText(out, g.name);
  }
  PutU16(out, entries.size());
  std::vector<std::uint8_t> text;
  for (const THelpEntry& e : entries) {
    PutU16(out, e.group);
    PutU32(out, text.size());
    PutText(out, e.name);
    for (const std::string& l : e.lines) PutText(text, l);
  }
  out.insert(out.end(), text.begin(), text.end());
  return out;
}

bool WriteHelpFile(const std::string& path) {
  const std::vector<std::uint8_t> bytes = BuiltInHelp();
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "wb"), &std::fclose);
  if (!f) return false;
  if (std::fwrite(bytes.data(), 1, bytes.size(), f.get()) != bytes.size()) return false;
  return std::fclose(f.release()) == 0;
}

}  // namespace sw_dlg2
