// CP1250 texts of the framework as Qt texts, for the sources that hand
// texts to Qt's dialogs and the log.
#pragma once

#include <QString>

#include "qk/cp1250.h"

namespace view {

inline QString QtText(const char* cp1250) {
  QString s;
  for (const char* p = cp1250; p && *p; ++p) s.append(QChar(qk::Cp1250ToUnicode(static_cast<unsigned char>(*p))));
  return s;
}

}  // namespace view
