// The frame of vi_query as the core binds it: the frame's table test over
// the library's record, class table and answers (the name "sql", its
// flags, description and icons; index 1 an emptied name and false; "SQL"
// makes nothing; Check of another interface version refused).
#include "library_table_test.h"

#include "qk/cp1250.h"
#include "vi_query/frame.h"

namespace {

using namespace qk::literals;
using vi_frame_test::TIndexAnswer;
using vi_frame_test::TNameAnswer;

const vi_frame_test::TExpectedLibrary kExpected{
    "vi_query.so",
    "SQL",
    20,
    20,
    40,
    40,
    {
        {"sql", 0x3040024, "Přístup k databázím přes ODBC a zpracování dat pomocí SQL příkazů"_cz, 20, 20, 40, 40,
         true},
    },
    TIndexAnswer::Emptied,
    TNameAnswer::Untouched,
    0,
    {"vi_query", "vi_odbc", "vi_query_"},
    {{"vi_query_::PairIcons", 5}, {"vi_query_::PairGrayIcons", 5}},
    {},
};

}  // namespace

namespace vi_frame_test {
INSTANTIATE_TEST_SUITE_P(vi_query, LibraryTable, ::testing::Values(&kExpected));
}  // namespace vi_frame_test
