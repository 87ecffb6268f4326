// Status codes: range tests, texts of codes of every area and family, the
// error-count summary and the bytes of the records.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "qk_err/codes.h"
#include "qk_err/messages.h"
#include "qk_err/status.h"
#include "qk_ipc/module.h"
#include "utilkit/sysmsg.h"
#include "w32/errors.h"

namespace {

using qk::DWORD;

std::string Message(DWORD code, DWORD high = 511) {
  std::string buf(high + 1, '\x7f');
  EXPECT_TRUE(qk_err::GetErrorMessage(code, high, buf.data()));
  return std::string(buf.data(), strnlen(buf.data(), high + 1));
}

TEST(StatusCodes, RangeTests) {
  struct Case {
    DWORD code;
    bool success;
    bool error;
  };
  const Case cases[] = {
      {0, true, false},          {1, false, true},           {0x7FFF, false, true},
      {0x8000, true, false},     {0x3FFFFFFF, true, false},  {0x40000000, false, false},
      {0x2120000A, true, false}, {0x61200012, false, false}, {0x7FFFFFFF, false, false},
      {0x80000000, false, true}, {0xE1201006, false, true},  {0xFFFFFFFF, false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(qk_err::IsSuccess(c.code), c.success) << std::hex << c.code;
    EXPECT_EQ(qk_err::IsError(c.code), c.error) << std::hex << c.code;
  }
}

TEST(StatusCodes, NamedCodesFollowTheLayout) {
  EXPECT_EQ(qk_err::MakeCode(qk_err::kSeverityError, 0x1006), qk_err::ecSectionNotFound);
  EXPECT_EQ(qk_err::MakeCode(qk_err::kSeverityInformation, 0x12), qk_err::resRC_WaitForMore);
  EXPECT_EQ(qk_err::MakeCode(qk_err::kSeveritySuccess, 0x0A), qk_err::resIN_Authorized);
}

TEST(StatusCodes, TextsOfEveryAreaAndFamily) {
  struct Case {
    DWORD code;
    const char* text;
  };
  const Case cases[] = {
      {0x2120000A, "Úspěšná autorizace"_cz},
      {0x212004EB, "V databázi nejsou žádná data"_cz},
      {0x61200012, "Přijato méně dat, než je očekáváno"_cz},
      {0x61200C0B, "Vzdálená sekce nebyla nalezena -- buď neběží, nebo není dostupná"_cz},
      {0x61201017, "Publikovaná sekce nebude dostupná, neboť jiná sekce téhož jména již běží"_cz},
      {0xE1200019, "Chyba timeout"},
      {0xE120001A, "Zabezpečené spojení selhalo: záznam neprošel kontrolou nebo protistrana spojení odmítla"_cz},
      {0xE1200C0C, "Sekce s odpovídajícím jménem byla nalezena, avšak tato sekce obsahuje elementy jiného druhu"_cz},
      {0xE1201006, "Sekce nebyla nalezena"},
      {0xE120100D, "Dělení nulou"_cz},
      {0xE120101D, "Nelze zapsat do HKLM registru"},
      {0xE120104E, "Druhý požadavek ovladače zvětšit vstupní buffer"_cz},
      {0xE1201408, "Source buffer je určen jen pro čtení"_cz},
      {0xE1201428, "nesprávný typ"_cz},
      {0xE120146F, "Automatický výběr serveru je vypnut a žádný přímý server není připraven"_cz},
      {0xE1201499, "Poškozena identifikace zálohy"_cz},
      {0xE12014F0, "Požadavek získat vzdálená data je v místní sekci neplatný"_cz},
      {0xE120150D, "Obecná chyba volání"_cz},
      {0xE120150E, "Výsledek volání není znám: odpověď serveru nepřišla včas nebo spojení skončilo"_cz},
      {0xE120150F, "Výsledek zápisu není znám: potvrzení serveru nepřišlo včas nebo spojení skončilo"_cz},
      {0xE12017E8, "Internal -- RemapInstrument"},
  };
  for (const Case& c : cases) EXPECT_EQ(Message(c.code), c.text) << std::hex << c.code;
}

TEST(StatusCodes, UnknownOwnCodesGiveTheirNumber) {
  EXPECT_EQ(Message(0x21200011), "<unknown error> (555745297)");
  EXPECT_EQ(Message(0xE1201005), "<unknown error> (3776974853)");
  // Cut at the buffer's capacity like any text.
  EXPECT_EQ(Message(0x21200011, 16), "<unknown error> (");
}

TEST(StatusCodes, PlatformCodesGetThePlatformText) {
  char expected[512];
  utilkit::GetSystemErrorText(w32::ERROR_FILE_NOT_FOUND, 511, expected);
  ASSERT_NE(expected[0], 0);
  EXPECT_EQ(Message(w32::ERROR_FILE_NOT_FOUND), expected);
  // 0 has no bit 29: it is the platform's text too, never a table lookup.
  utilkit::GetSystemErrorText(0, 511, expected);
  EXPECT_EQ(Message(0), expected);
}

TEST(StatusCodes, ShortBufferIsFilledWithoutTerminator) {
  char buf[6] = {'x', 'x', 'x', 'x', 'x', 'x'};
  qk_err::GetErrorMessage(0xE1201006, 4, buf);
  EXPECT_EQ(std::string(buf, 5), "Sekce");
  EXPECT_EQ(buf[5], 'x');  // nothing written beyond the capacity
}

TEST(StatusCodes, ErrorCountSummary) {
  struct Case {
    DWORD count;
    const char* text;
  };
  const Case cases[] = {
      {0, "Bylo nalezeno celkem 0 chyb."},
      {1, "Byla nalezena celkem 1 chyba."},
      {2, "Byly nalezeny celkem 2 chyby."},
      {4, "Byly nalezeny celkem 4 chyby."},
      {5, "Bylo nalezeno celkem 5 chyb."},
      {22, "Bylo nalezeno celkem 22 chyb."},
      {4294967295u, "Bylo nalezeno celkem 4294967295 chyb."},
  };
  for (const Case& c : cases) {
    char buf[80];
    qk_err::FillErrorStringWithCount(c.count, sizeof buf - 1, buf);
    EXPECT_STREQ(buf, c.text) << c.count;
  }
  char small[11];
  qk_err::FillErrorStringWithCount(3, 10, small);
  EXPECT_EQ(std::string(small, 11), "Byly naleze");
}

TEST(MessageRecords, HoldTheirCp1250BytesAndCapacity) {
  // "Očekáván identifikátor": č = E8, á = E1.
  const unsigned char expected[] = {'O', 0xE8, 'e', 'k', 0xE1, 'v', 0xE1, 'n', ' ', 'i', 'd', 'e',
                                    'n', 't',  'i', 'f', 'i',  'k', 0xE1, 't', 'o', 'r', 0};
  ASSERT_EQ(sizeof(qk_err_::_Expected_identifier), sizeof expected);
  EXPECT_EQ(std::memcmp(qk_err_::_Expected_identifier, expected, sizeof expected), 0);
  EXPECT_EQ(qk_err::High(qk_err_::_Expected_identifier), 22u);
  // "Neznámé klíčové slovo": á E1, é E9, í ED, č E8.
  const unsigned char keyword[] = {'N', 'e', 'z', 'n', 0xE1, 'm', 0xE9, ' ', 'k', 'l', 0xED,
                                   0xE8, 'o', 'v', 0xE9, ' ', 's', 'l', 'o', 'v', 'o', 0};
  ASSERT_EQ(sizeof(qk_err_::_Unknown_keyword), sizeof keyword);
  EXPECT_EQ(std::memcmp(qk_err_::_Unknown_keyword, keyword, sizeof keyword), 0);
  // Parts of longer messages keep their blanks; CRLF is two characters.
  EXPECT_STREQ(qk_err_::_Section_, "Sekce ");
  EXPECT_STREQ(qk_err_::_Section_redefined, " redefinována"_cz);
  EXPECT_STREQ(qk_err_::_Expected_, "Očekáváno "_cz);
  EXPECT_STREQ(qk_err_::CRLF, "\r\n");
  EXPECT_EQ(qk_err::High(qk_err_::CRLF), 2u);
  // "Řetězec": "Ř" is 0xD8 and "ě" 0xEC.
  EXPECT_EQ(static_cast<unsigned char>(qk_err_::_ecStrToNumFailed[0]), 0xD8);
  EXPECT_EQ(static_cast<unsigned char>(qk_err_::_ecStrToNumFailed[3]), 0xEC);
}

TEST(MessageRecords, InitialiserRunsOnce) {
  const DWORD before = qk_err::InitCallCount();
  qk_err::Init_();
  qk_err::Init_();
  EXPECT_EQ(qk_err::InitCallCount(), before + 2);
}

// In a fresh copy of the program: the first call starts the administration
// protocol too (whose start needs the connection layer before it).
TEST(MessageRecords, InitialiserStartsTheLayersWhoseCodesItNames) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        if (qk_ipc::InitCallCount() != 0) std::exit(2);
        qk_err::Init_();
        std::exit(qk_ipc::InitCallCount() != 0 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
