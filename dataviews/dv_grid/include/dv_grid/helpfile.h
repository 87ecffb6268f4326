// The function help file "dv_grid.hlp" of the run directory, which the
// function list of the formula edit line shows: its reader and the writer
// that makes it from the formula engine's built-in function table.
//
// Layout (little-endian): a 5-byte head (not read); u16 G and G groups
// (u16 not read, u16 L, L bytes of the name, L at most 80); u16 F and F
// functions (u16 group 1 to G, u32 offset of its help text in the text
// area, u16 N, N bytes of the name, N at most 255); then the text area, all
// bytes to the end of the file. A function's help runs from its offset to
// the next function's (the last one's to the end) and holds three strings,
// each a u16 length and its bytes: the three help lines.
//
// Ownership: a THelpFile owns its copies of the names and the text area.
// Threads: any; a THelpFile is not shared. Errors: a file that breaks any
// rule above (a count, a length, a group number or an offset that does
// not fit the file) loads as an empty help (no groups, no functions,
// Loaded() FALSE); nothing is read past what the file holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sw_dlg2 {

inline constexpr char kHelpFileName[] = "dv_grid.hlp";
inline constexpr std::size_t kHelpHeadSize = 5;
inline constexpr std::size_t kHelpGroupNameMax = 80;
inline constexpr std::size_t kHelpFunctionNameMax = 255;
// The file is read in pieces of at most this size.
inline constexpr std::size_t kHelpReadPiece = 32768;
// The help lines of a function, each up to 255 characters.
inline constexpr std::size_t kHelpLines = 3;
inline constexpr std::size_t kHelpLineMax = 255;

// One function of the list: its name, with the group and the offset of
// its help text that the file's index gives it.
struct CFuncElem {
  std::uint16_t group = 0;  // 1 to the number of groups
  std::uint32_t offset = 0;  // into the text area
  std::string name;
};

class THelpFile {
 public:
  // The bytes of a whole file; FALSE (and empty) when they break a rule.
  bool Parse(const std::uint8_t* data, std::size_t size);
  // The file at path; FALSE (and empty) when it cannot be read or parsed.
  bool Load(const std::string& path);
  void Clear();
  bool Loaded() const { return loaded_; }
  const std::vector<std::string>& Groups() const { return groups_; }
  const std::vector<CFuncElem>& Functions() const { return functions_; }
  // The help lines of function index (of the whole file): each string is
  // taken only while its length and its bytes lie inside the function's
  // text; the lines after one that does not are empty. All empty for an
  // index past the functions.
  void HelpLines(std::size_t index, std::string (&lines)[kHelpLines]) const;
  // The index in the whole file of the (index + 1)-th function of group
  // (1 to G, in file order); 0 for another group or when there is none.
  std::size_t IndexInGroup(std::uint32_t group, std::size_t index) const;

 private:
  bool loaded_ = false;
  std::vector<std::string> groups_;
  std::vector<CFuncElem> functions_;
  std::vector<std::uint8_t> text_;
};

// Writes the help file of the built-in functions (their groups, names and
// help lines) to path; FALSE when the file cannot be written.
bool WriteHelpFile(const std::string& path);
// The bytes WriteHelpFile writes.
std::vector<std::uint8_t> BuiltInHelp();

}  // namespace sw_dlg2
