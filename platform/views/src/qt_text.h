// CP1250 texts of the framework as Qt texts, for the sources that hand
// texts to Qt's dialogs and the log, and Qt texts back as CP1250.
#pragma once

#include <QString>

#include <string>

#include "qk/cp1250.h"

namespace view {

inline QString QtText(const char* cp1250) {
  QString s;
  for (const char* p = cp1250; p && *p; ++p) s.append(QChar(qk::Cp1250ToUnicode(static_cast<unsigned char>(*p))));
  return s;
}

// A Qt text as CP1250, "?" for each unit that has no CP1250 code.
inline std::string Cp1250Text(const QString& text) {
  std::string s;
  s.reserve(static_cast<std::size_t>(text.size()));
  for (const QChar c : text) {
    const int b = qk::UnicodeToCp1250(c.unicode());
    s.push_back(static_cast<char>(b < 0 ? '?' : b));
  }
  return s;
}

}  // namespace view
