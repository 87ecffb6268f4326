#include "utilkit/sysmsg.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "qk/cp1250.h"
#include "w32/errors.h"

namespace utilkit {
namespace {

// The user's (Czech) text, code page 1250, without the line end.
TEST(SystemErrorText, TextWithoutTheLineEnd) {
  char text[256];
  GetSystemErrorText(w32::ERROR_FILE_NOT_FOUND, 255, text);
  EXPECT_STREQ(text, "Systém nemůže nalézt uvedený soubor."_cz);

  char16_t wide[256];
  GetSystemErrorTextW(w32::ERROR_ACCESS_DENIED, 255, wide);
  EXPECT_EQ(std::u16string(wide), u"Přístup byl odepřen.");

  // Unknown codes and texts that do not fit give the empty text.
  std::strcpy(text, "old");
  GetSystemErrorText(0x7FFF1234, 255, text);
  EXPECT_STREQ(text, "");
  char tiny[6] = "old";
  GetSystemErrorText(w32::ERROR_FILE_NOT_FOUND, 5, tiny);
  EXPECT_STREQ(tiny, "");
}

} // namespace
} // namespace utilkit
