// The settings-file forms of a viewer model as a viewer's settings reader
// and writer call them: the axes, the groups and the print setup written
// as a section of a new file, and a section's top level read back, each
// block line handed to its reader.
//
// Threads: the GUI thread. Errors: false when the file cannot be made,
// loaded or saved, or has no such section.
#pragma once

#include <fstream>
#include <string>

#include "vchtool/settings.h"
#include "vi_deviewdl/chart.h"
#include "vi_deviewdl/settings.h"

namespace vi_deview_test {

inline constexpr qk::DWORD kSectionNameHigh = 63;

inline bool WriteForms(const CDataViewerChart& m, const std::string& path, const char* section = "dv") {
  std::ofstream(path, std::ios::binary | std::ios::trunc).close();
  vchtool::CSettingsFile f;
  if (!f.Load(path.c_str()) || !f.CreateSection(kSectionNameHigh, section) || !f.ClearSection(kSectionNameHigh, section))
    return false;
  static_cast<const vi_deviewdl::CViewerAxisList*>(m.Axes)->WriteSettings(f, 2);
  m.ViewerGroups()->WriteSettings(m.Engine, f, 2);
  m.WritePrintSetup(f, 2);
  return f.Save();
}

// Every block of the section's top level into the model.
inline void ReadSection(CDataViewerChart& m, qk_vinst::CInstrument* in, vchtool::CSettingsFile& f) {
  char key[vchtool::kSettingsKeyChars + 1] = {}, value[vchtool::kSettingsValueChars + 1] = {};
  for (bool more = f.GetFirstKey(sizeof key - 1, key, sizeof value - 1, value); more;
       more = f.GetNextKey(sizeof key - 1, key, sizeof value - 1, value)) {
    const std::string k(key);
    if (k == "axis_element") static_cast<vi_deviewdl::CViewerAxisList*>(m.Axes)->ReadAxisSettings(f, value);
    else if (k == "data_group") m.ViewerGroups()->ReadGroupSettings(in, m.Engine, f, value);
    else if (k == "print_setup") m.ReadPrintSetup(f);
    else if (k == "grid") vi_deviewdl::ReadGridSettings(f, m);
    else if (k == "time_axis") vi_deviewdl::ReadTimeAxisSettings(f, m);
    else if (k == "values") vi_deviewdl::ReadValuesSettings(f, m);
    else if (k == "title") vi_deviewdl::ReadTitleSettings(f, m);
  }
}

inline bool ReadForms(CDataViewerChart& m, qk_vinst::CInstrument* in, const std::string& path,
                      const char* section = "dv") {
  vchtool::CSettingsFile f;
  if (!f.Load(path.c_str()) || !f.SetSection(kSectionNameHigh, section)) return false;
  ReadSection(m, in, f);
  return true;
}

}  // namespace vi_deview_test
