// Procedure headers: parameter lists read from source, their signatures,
// wildcard signatures and declaration texts, the faults of the reader, and
// the event procedure tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "procedure_fixture.h"
#include "qk_expr/messages.h"
#include "qk_proc/messages.h"

namespace {

using qk::BYTE;
using qk::DWORD;
using qk::INT;

using namespace qk_proc;
using qk_proc_test::CProcCompiler;

// What one reading of a header leaves behind, filled in after a failed reading too, so that the
// fault cases can check the message and the remaining elements.
struct THeader {
  bool Ok = false;
  std::string Message;
  DWORD Result = 0;
  DWORD Count = 0;
  std::string Decoration, Wild, Text;
  std::vector<DWORD> Types;
  std::vector<std::string> Names;
  std::string Next;  // the token after the header
};

// Reads one header and renders its list in all three text forms. The word "next" is appended so
// that a reader which takes too much or too little shows up in the token that follows.
THeader Read(const std::string& source) {
  CProcCompiler c(false);
  c.SetSource(source + " next");
  vlist::CList list;
  char err[256] = "";
  THeader h;
  h.Ok = ReadParameters(sizeof err - 1, err, list, h.Result, c);
  h.Message = err;
  // Everything wanted from the list is copied out before DisposeList below, the names as strings
  // of their own.
  h.Count = list.count;
  char buf[256] = "";
  ParametersToDecoration(list, h.Result, sizeof buf - 1, buf);
  h.Decoration = buf;
  ParametersToWildDecoration(list, h.Result, sizeof buf - 1, buf);
  h.Wild = buf;
  ParametersToString(list, h.Result, sizeof buf - 1, buf);
  h.Text = buf;
  for (vlist::CListElem* e = list.first; e; e = e->next) {
    // The list links plain CListElem nodes; the cast relies on ReadParameters adding
    // CParameterListElem nodes.
    h.Types.push_back(static_cast<CParameterListElem*>(e)->TypeWord);
    h.Names.push_back(static_cast<CParameterListElem*>(e)->Name.Text);
  }
  list.DisposeList();
  vtape::TToken t;
  // Message was copied earlier, so a fault here cannot change it; it leaves Next empty, which the
  // comparison with "next" then reports.
  if (c.ReadToken(sizeof err - 1, err, t, true)) h.Next.assign(t.Text, t.Length);
  return h;
}

// A signature is "#", the parameter letters, and a second "#" with the result letter if there is a
// result. "&" marks by reference and "[" an array, so "a, b : integer; var c : real; d : array of
// real" with a boolean result gives "#ii&R[R#l". The wildcard form turns each numeric letter into
// "n" and keeps the others: "#nn&n[n#l". A data parameter adds no letter, and a lone ";" gives
// "##*".
TEST(ProcedureHeaders, ListsSignaturesAndTexts) {
  struct TCase {
    const char* Source;
    // The type number of the result: 0 without one, 13 for a header that is only ";".
    DWORD Result;
    const char* Decoration;
    const char* Wild;
    const char* Text;
  } cases[] = {
      {"( a : integer; var b : real; c : array of boolean ) : string;", 14, "#i&R[l#s", "#n&n[l#s",
       "( a : integer; var b : real; c : array of boolean ): string;"},
      {"( a, b : integer; var c : real; d : array of real ): boolean;", 2, "#ii&R[R#l", "#nn&n[n#l",
       "( a, b : integer; var c : real; d : array of real ): boolean;"},
      {"();", 0, "#", "#", "();"},
      {";", 13, "##*", "##*", "(): ;"},
      {"( x : data );", 0, "#", "#", "( x : data );"},
      {"( var x : array of real );", 0, "#[R", "#[n", "( x : array of real );"},
      {"( var a, var : real );", 0, "#&R&R", "#&n&n", "( var a, var : real );"},
      {"( b : buffer ) : shortcard;", 3, "#u#b", "#u#n", "( b : buffer ): shortcard;"},
      {"( m : longcard; s : shortint; l : longint; f : shortreal; c : cardinal );", 0, "#CjIrc", "#nnnnn",
       "( m : longcard; s : shortint; l : longint; f : shortreal; c : cardinal );"},
  };
  for (const TCase& tc : cases) {
    const THeader h = Read(tc.Source);
    EXPECT_TRUE(h.Ok) << tc.Source << ": " << h.Message;
    EXPECT_EQ(h.Result, tc.Result) << tc.Source;
    EXPECT_EQ(h.Decoration, tc.Decoration) << tc.Source;
    EXPECT_EQ(h.Wild, tc.Wild) << tc.Source;
    EXPECT_EQ(h.Text, tc.Text) << tc.Source;
    EXPECT_EQ(h.Next, "next") << tc.Source;  // the ";" was read, nothing more
  }
  // Bits of the type words: by reference, array (never both).
  const THeader h = Read("( var a, var : real; var x : array of real );");
  // Stops the test here on a wrong count, since the indexes below would run past the vector.
  ASSERT_EQ(h.Types.size(), 3u);
  EXPECT_EQ(h.Types[0], kParamByReference | 10);
  EXPECT_EQ(h.Types[1], kParamByReference | 10);
  // The array drops the "var" before it, so the by-reference bit is absent.
  EXPECT_EQ(h.Types[2], kParamArray | 10);
  // Only the first "var" is the keyword; after the comma the same word is read as a parameter
  // name.
  EXPECT_EQ(h.Names, (std::vector<std::string>{"a", "var", "x"}));
}

// What stays depends on where reading stops. A wrong separator after a name or a complete type
// keeps "a", while a fault in the type, or behind the closing parenthesis, leaves the list empty.
TEST(ProcedureHeaders, FaultsAndWhatStaysInTheList) {
  struct TCase {
    const char* Source;
    const char* Message;
    DWORD Kept;  // elements left in the list
  } cases[] = {
      {"( 5 : real );", qk_proc_::_Expected_identifier_or_rparen, 0},
      {"( var 5 : real );", qk_proc_::_Expected_identifier_or_rparen, 0},
      {"( a b : real );", qk_proc_::_Expected_colon_or_comma, 1},
      {"( a : real, b : real );", qk_proc_::_Expected_semicolon_or_rparen, 1},
      {"( a : 5 );", qk_err_::_Expected_identifier, 0},
      {"( a : array real );", qk_err_::_Expected_OF, 0},
      {"( a : array of 5 );", qk_err_::_Expected_identifier, 0},
      {"( a : float );", qk_expr_::_Unknown_type, 0},
      {"( a : real ) : buffer;", qk_expr_::_Unknown_type, 0},
      {"( a : real ) : real", qk_err_::_Expected_semicolon, 0},
  };
  for (const TCase& tc : cases) {
    // In the last case the appended "next" stands where the semicolon is expected.
    const THeader h = Read(tc.Source);
    EXPECT_FALSE(h.Ok) << tc.Source;
    EXPECT_EQ(h.Message, tc.Message) << tc.Source;
    EXPECT_EQ(h.Count, tc.Kept) << tc.Source;
  }
}

// Covers the copy constructor of the procedure element and the assignment of the parameter
// element.
TEST(ProcedureHeaders, ElementsCopyEveryField) {
  CProcedureListElem p;
  p.SourceOffset = 12;
  p.EventNumber = 8;
  std::strcpy(p.Decoration, "OnKeyDown#C");
  p.OnActivateForm = 4;
  p.OwnerWord = 7;
  p.EventFlag = p.HiddenFlag = p.CalledFlag = 1;
  const CProcedureListElem q(p);
  EXPECT_EQ(q.SourceOffset, 12);
  EXPECT_EQ(q.EventNumber, 8);
  EXPECT_STREQ(q.Decoration, "OnKeyDown#C");
  EXPECT_EQ(q.OnActivateForm, 4u);
  EXPECT_EQ(q.OwnerWord, 7u);
  // The sum checks the three flags at once, each having been set to 1.
  EXPECT_EQ(q.EventFlag + q.HiddenFlag + q.CalledFlag, 3);
  // The copy belongs to no list, so its link is null.
  EXPECT_EQ(q.next, nullptr);
  CParameterListElem a;
  a.TypeWord = kParamByReference | 7;
  std::strcpy(a.Name.Text, "count");
  a.SourceOffset = 3;
  a.FollowedByComma = 1;
  CParameterListElem b;
  // b already exists, so this runs the assignment operator and not the copy constructor.
  b = a;
  EXPECT_EQ(b.TypeWord, a.TypeWord);
  EXPECT_STREQ(b.Name.Text, "count");
  EXPECT_EQ(b.SourceOffset, 3);
  EXPECT_EQ(b.FollowedByComma, 1);
  // A procedure owns its code and frame: it is never copied.
  static_assert(!std::is_copy_constructible_v<CProcedure> && !std::is_copy_assignable_v<CProcedure>);
}

// The tables run in parallel: one event number selects the name, signature and parameter names of
// the same event.
TEST(ProcedureHeaders, EventTables) {
  EXPECT_STREQ(ProcedureNames[0].Text, "OnActivate");
  EXPECT_STREQ(ProcedureNames[19].Text, "OnWindowClose");
  EXPECT_STREQ(ProcedureDecoration[4].Text, "#IIlll");
  EXPECT_STREQ(ProcedureDecoration[15].Text, "#IIII");
  EXPECT_STREQ(ProcedureDescriptions[18].Text, "WasMinimized WasMaximized");
  EXPECT_EQ(ProcedureVisibility[3], 0);
  EXPECT_STREQ(OnActivateDecoration3, "#llll");
  EXPECT_STREQ(OnActivateDescription3, "ByTimer ByInstrument ByDriver ByData");
  // Every event signature is what its parameter names describe.
  for (DWORD i = 0; i < kEventProcedureCount; ++i) {
    const std::string names = ProcedureDescriptions[i].Text;
    // Names are separated by single spaces, so there is one more name than spaces; an empty text
    // has to be taken apart, or it would count as one name.
    const size_t count = names.empty() ? 0 : std::count(names.begin(), names.end(), ' ') + 1;
    // One letter for each parameter plus the leading "#": "WasMinimized WasMaximized" has one
    // space, so two names and a signature of three characters.
    EXPECT_EQ(std::string(ProcedureDecoration[i].Text).size(), count + 1) << ProcedureNames[i].Text;
  }
}

}  // namespace
