// The framework's settings file: sections of named text values, kept in
// the registry under HKEY_CURRENT_USER, key vcore::GetRegistryIniPath(0)
// followed by "\Ini\" and the section's name. Texts are CP1250.
#pragma once

#include <cstdint>
#include <string>

#include "utilkit/textscan.h"

namespace vcore {

class CIniBase {
 public:
  // FALSE when the section or the key is missing.
  bool Get(const std::string& section, const std::string& key, std::string& value) const;
  std::string ReadString(const std::string& section, const std::string& key, const std::string& def = "") const;
  // "TRUE"/"FALSE" (any case), or a number (non-zero is TRUE); def otherwise.
  bool ReadBool(const std::string& section, const std::string& key, bool def) const;
  std::int32_t ReadInt(const std::string& section, const std::string& key, std::int32_t def) const;
  // Creates the section when missing. FALSE when the store refuses.
  bool WriteString(const std::string& section, const std::string& key, const std::string& value);
  bool WriteBool(const std::string& section, const std::string& key, bool value);  // "TRUE"/"FALSE"
  bool WriteInt(const std::string& section, const std::string& key, std::int32_t value);
  bool DeleteKey(const std::string& section, const std::string& key);

 private:
  std::string SectionPath(const std::string& section) const;
};

extern CIniBase IniBase;

// A settings file of its own (an INI file of sections and "key = value"
// lines, CP1250), read whole into the text scanner and written back by Save,
// with every operation of vscan::CTextScanner. One thread at a time.
class CIniScanner : public vscan::CTextScanner {
 public:
  // Reads the file (highest index, name). A file that does not exist yet
  // starts empty, and the first Save creates it; FALSE when the file exists
  // but cannot be read, or the name is a folder.
  bool Open(std::uint32_t high, const char* file);
};

// Module initialisers (nothing to set up; kept for callers' start-up order).
void Init_();

}  // namespace vcore
