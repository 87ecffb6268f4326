// The buffer summator and convertor in a running application of the test
// host, with vi_queue joined to its run directory, on buffer blocks the
// test gives the variables: the summator's conditions, coefficients,
// ranges, shorter buffers and integer wrap-around with the state words
// around writing; the convertor's Convert (0) and (n), cut ranges and a
// start past the end; the sections' messages.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "qk_err/record.h"
#include "frame_host.h"
#include "qk_comp/administrator.h"
#include "qk_comp/compiler.h"
#include "qk_log/output_hook.h"
#include "qk_net/value.h"
#include "w32/codepage.h"
#include "section_compiler.h"
#include "vi_queue/buffer_operations.h"

namespace buffer_operations_tests {
namespace {

using vi_queue::CBufferConvertor;
using vi_queue::CBufferSummator;

// The variables get their blocks from the tests, so the declared lengths do not decide the sample
// counts. The order of the inputs and items matters: Summand() counts inputs from 0, and
// Convert(n) counts the items from 1. Items 1 to 3 succeed, while 4 (input 5..2), 5 (output 5..2)
// and 6 (an array of strings) each provoke a run-time error. The panel is there so that Find has a
// top instrument to start from.
constexpr char kApplication[] = R"(var
  a : buffer {buffer_type = real; buffer_length = 1};
  short_in : buffer {buffer_type = real; buffer_length = 1};
  sum : buffer {buffer_type = real; buffer_length = 1};
  part : buffer {buffer_type = real; buffer_length = 1};
  bytes_in : buffer {buffer_type = shortcard; buffer_length = 1};
  bytes_out : buffer {buffer_type = shortcard; buffer_length = 1};
  from_b : buffer {buffer_type = real; buffer_length = 1};
  to_b : buffer {buffer_type = integer; buffer_length = 1};
  words : array [1..3] of string;
end_var;
instrument
  panel main; owner = background; position = 0, 0, 20, 20; end_panel;
  buffer_summator whole;
    input; condition = true; name = a; coefficient = 2; end_input;
    input; name = a; end_input;
    input; condition = true; name = short_in; end_input;
    output = sum;
  end_buffer_summator;
  buffer_summator ranged;
    input; condition = true; name = a; add_all_buffer = false; first_sample = 3; last_sample = 6; end_input;
    input; condition = true; name = a; add_all_buffer = false; coefficient = 10; end_input;
    output = part;
  end_buffer_summator;
  buffer_summator wrap;
    input; condition = true; name = bytes_in; end_input;
    input; condition = true; name = bytes_in; end_input;
    output = bytes_out;
  end_buffer_summator;
  buffer_convertor conv;
    item; condition = false; input_element = from_b; input_index_from = 1; input_index_to = 5;
      output_element = to_b; output_index_from = 1; output_index_to = 3; end_item;
    item; condition = true; input_element = from_b; input_index_from = 2; input_index_to = 3;
      output_element = to_b; output_index_from = 10; output_index_to = 20; end_item;
    item; condition = false; input_element = from_b; input_index_from = 1000; input_index_to = 2000;
      output_element = to_b; output_index_from = 1; output_index_to = 5; end_item;
    item; condition = false; input_element = from_b; input_index_from = 5; input_index_to = 2;
      output_element = to_b; output_index_from = 1; output_index_to = 5; end_item;
    item; condition = false; input_element = from_b; input_index_from = 1; input_index_to = 2;
      output_element = to_b; output_index_from = 5; output_index_to = 2; end_item;
    item; condition = false; input_element = words; input_index_from = 1; input_index_to = 2;
      output_element = to_b; output_index_from = 1; output_index_to = 2; end_item;
  end_buffer_convertor;
end_instrument;
)";

struct THost {
  vi_basic_test::CTestHost Host;
  // The library has to be joined before the text is run, because the text uses its sections. An
  // empty text starts the host alone, which is enough for tests that just compile.
  bool Start(const std::string& application) {
    if (!Host.Start()) return false;
    std::string error;
    if (!vi_frame_test::AddLibraries(Host, {"vi_queue.so"}, error)) {
      Host.Error = error;
      return false;
    }
    return application.empty() || vi_basic_test::RunText(Host, "operations", application);
  }
  // Goes through the compiler kept by the panel "main", so it gives null while no application text
  // is running. Callers cast the result without a check, so the name must belong to an instrument
  // of the expected class.
  qk_vinst::CInstrument* Find(const char* name) {
    qk_vinst::CInstrument* main = Host.TopInstrument("main");
    return main != nullptr && main->PCompiler != nullptr
               ? main->PCompiler->Administrator.GetInstrumentByName(qk::DWORD(std::strlen(name)), name)
               : nullptr;
  }
};

// A block of the element type and size in 256-byte units given to the
// variable (which owns it then); samples at 32, the state word at 24.
struct TBlock {
  // Points into the variable's block without owning it, so copies of a TBlock see the same
  // samples. It stays null until Write has succeeded.
  std::uint8_t* B = nullptr;
  qk::DWORD Size = 8;
  std::uint32_t Count() const {
    std::uint32_t n = 0;
    std::memcpy(&n, B + 4, 4);
    return n;
  }
  // The tests meet two values: 2 while the block is being written and 4 once it is complete.
  std::uint16_t State() const {
    std::uint16_t s = 0;
    std::memcpy(&s, B + 24, 2);
    return s;
  }
  // Samples are copied with memcpy since the block is raw bytes. The index counts from 0 and is
  // not checked against Count().
  double Real(std::uint32_t i) const {
    double v = 0;
    std::memcpy(&v, B + 32 + 8 * std::size_t(i), 8);
    return v;
  }
  void SetReal(std::uint32_t i, double v) { std::memcpy(B + 32 + 8 * std::size_t(i), &v, 8); }
  std::uint8_t Byte(std::uint32_t i) const { return B[32 + i]; }
  std::int16_t Int16(std::uint32_t i) const {
    std::int16_t v = 0;
    std::memcpy(&v, B + 32 + 2 * std::size_t(i), 2);
    return v;
  }
};

// Allocates a block, hands it to the element and reads the element back, so that the pointer kept
// is the one the instruments will work on. The 32 header bytes come on top of the size: 2 units
// are 512 bytes, or 64 long reals; 1 unit holds 32 long reals, 128 16-bit integers or 256 bytes.
void Write(qk_vinst::CInstrument* i, const qk_expr::TDELongHandle& element, TBlock& block, qk::DWORD type,
           std::uint16_t units) {
  qk_def::TValue v{};
  v.Type = qk_def::vtBuffer;
  v.BufInfo.ElemType = std::uint8_t(type);
  v.BufInfo.Size = units;
  // Type, element type and size must be set before this call, which allocates from them and gives
  // 0 on failure.
  ASSERT_NE(qk_def::AllocateValueBuffer(&v), 0u);
  i->SetDataElement(element, nullptr, v);
  qk_def::TValue back{};
  i->GetDataElement(element, nullptr, &back);
  ASSERT_EQ(back.Type, qk_def::vtBuffer);
  block.B = static_cast<std::uint8_t*>(back.BufBlock);
}

// n counts the inputs from 0 in the order of the application text. The walk has no end check, so n
// must be less than the number of inputs.
vi_queue::CSummandItem* Summand(CBufferSummator* s, int n) {
  vlist::CListElem* e = s->Summands.first;
  while (n-- > 0) e = e->next;
  return static_cast<vi_queue::CSummandItem*>(e);
}

TEST(BufferSummator, ConditionsCoefficientsRangesAndWrap) {
  THost h;
  ASSERT_TRUE(h.Start(kApplication)) << h.Host.Error;
  qk_vinst::CInstrument* wi = h.Find("whole");
  qk_vinst::CInstrument* ri = h.Find("ranged");
  qk_vinst::CInstrument* xi = h.Find("wrap");
  ASSERT_NE(wi, nullptr);
  ASSERT_NE(ri, nullptr);
  ASSERT_NE(xi, nullptr);
  auto* whole = static_cast<CBufferSummator*>(wi);
  auto* ranged = static_cast<CBufferSummator*>(ri);
  auto* wrap = static_cast<CBufferSummator*>(xi);
  TBlock a, shortIn, sum, part, bytesIn, bytesOut;
  // The variable a is also read by the second input of this summator and by both inputs of
  // "ranged", so this one block serves them all.
  Write(whole, Summand(whole, 0)->Name, a, qk_def::vtLongReal, 2);       // 64 samples
  Write(whole, Summand(whole, 2)->Name, shortIn, qk_def::vtLongReal, 1); // 32 samples
  Write(whole, whole->Output, sum, qk_def::vtLongReal, 2);
  Write(ranged, ranged->Output, part, qk_def::vtLongReal, 2);
  Write(wrap, Summand(wrap, 0)->Name, bytesIn, qk_def::vtCard8, 1);
  Write(wrap, wrap->Output, bytesOut, qk_def::vtCard8, 1);
  // Each sample holds its own index, so an expected sum shows which samples went into it.
  for (std::uint32_t i = 0; i < a.Count(); ++i) a.SetReal(i, i);
  for (std::uint32_t i = 0; i < shortIn.Count(); ++i) shortIn.SetReal(i, 1000);
  for (std::uint32_t i = 0; i < 256; ++i) bytesIn.B[32 + i] = 200;
  // A leftover in the last sample: without clearing, the result there would be 7 + 126 = 133.
  sum.SetReal(63, 7);
  whole->Action(1);
  // 2 a + short_in for the short one's 32 samples, the summand without a
  // condition never; the rest of the output zero.
  EXPECT_EQ(sum.Real(0), 1000);
  // 2 * 5 + 1000. Had the input without a condition taken part, another 5 would be added.
  EXPECT_EQ(sum.Real(5), 1010);
  EXPECT_EQ(sum.Real(31), 1062);
  // The first sample past the short buffer's 32, so just 2 * 32 remains.
  EXPECT_EQ(sum.Real(32), 64);
  EXPECT_EQ(sum.Real(63), 126) << "the output is cleared first";
  EXPECT_EQ(sum.State(), 4) << "written";
  ranged->Action(1);
  // Samples 3, 4, 5 of a land from output sample 0; a summand with
  // add_all_buffer false and no range adds the whole buffer.
  EXPECT_EQ(part.Real(0), 3 + 0);
  EXPECT_EQ(part.Real(1), 4 + 10);
  EXPECT_EQ(part.Real(2), 5 + 20);
  // The first range stops before sample 6, so the second summand stands alone with 10 * 3.
  // Including sample 6 would give 36.
  EXPECT_EQ(part.Real(3), 30);
  wrap->Action(1);
  // 200 + 200 = 400, and 400 - 256 = 144 is what fits in a byte.
  EXPECT_EQ(bytesOut.Byte(0), std::uint8_t(400 % 256)) << "the sum wraps at the element width";
  EXPECT_EQ(bytesOut.Byte(255), std::uint8_t(400 % 256));
  h.Host.Stop();
  EXPECT_FALSE(h.Host.StoppedAfterError());
}

TEST(BufferConvertor, ConvertZeroAndNCutRangesAndAStartPastTheEnd) {
  THost h;
  ASSERT_TRUE(h.Start(kApplication)) << h.Host.Error;
  auto* conv = static_cast<CBufferConvertor*>(h.Find("conv"));
  ASSERT_NE(conv, nullptr);
  auto* item = static_cast<vi_queue::CConversionItem*>(conv->Conversions.first);
  TBlock from, to;
  // Items 1 to 5 all name from_b and to_b, so giving blocks through the first item covers them.
  // The input holds 32 samples, the output 128.
  Write(conv, item->Input, from, qk_def::vtLongReal, 1);
  Write(conv, item->Output, to, qk_def::vtInt16, 1);
  // With indices counted from 1 in the application text, sample k holds 10.7 * k, whose fraction
  // shows how the conversion to integers rounds.
  for (std::uint32_t i = 0; i < from.Count(); ++i) from.SetReal(i, 10.7 * (i + 1));
  // Zeroes make any sample that a conversion should have left alone easy to recognise.
  std::memset(to.B + 32, 0, 2 * std::size_t(to.Count()));
  // Calls the instrument's method as an application would. 0 runs the items whose condition holds;
  // another number runs that single item.
  const auto convert = [&](qk::DWORD n) {
    qk_def::TValue arg{};
    qk_def::SetValueCard32(&arg, n);
    qk_def::TValue result{};
    char err[64] = "";
    return conv->Invoke(vi_queue::prConvert, &arg, result, sizeof err - 1, err);
  };
  ASSERT_TRUE(convert(0));
  // Only the second item's condition holds: from_b 2..3 into to_b 10..11
  // (the shorter range), truncated toward zero.
  EXPECT_EQ(to.Int16(9), 21);
  // Output index 11 is sample 10 here: 10.7 * 3 = 32.1 becomes 32. The ranges 2..3 and 10..20 have
  // 2 and 11 samples, so two are copied.
  EXPECT_EQ(to.Int16(10), 32);
  EXPECT_EQ(to.Int16(11), 0) << "the rest of the output range unchanged";
  EXPECT_EQ(to.Int16(0), 0) << "the first item's condition is false";
  EXPECT_EQ(to.State(), 4);
  ASSERT_TRUE(convert(1)) << "item 1 runs whatever its condition";
  EXPECT_EQ(to.Int16(0), 10);
  // The third and last sample copied, again 32.1 cut to 32. Five input samples meet room for
  // three.
  EXPECT_EQ(to.Int16(2), 32);
  EXPECT_EQ(to.Int16(3), 0) << "the input range cut to the output's three";
  // Byte 8 of the data belongs to the fifth 16-bit sample, the last of item 3's output range 1..5.
  // The mark would be overwritten if anything were copied from index 1000 of a 32-sample input.
  to.B[32 + 8] = 0x55;
  ASSERT_TRUE(convert(3)) << "a start past the end copies nothing and succeeds";
  EXPECT_EQ(to.B[32 + 8], 0x55);
  h.Host.Stop();
}

TEST(BufferOperations, SectionMessages) {
  THost h;
  ASSERT_TRUE(h.Start("")) << h.Host.Error;
  const struct {
    const char* Body;
    const char* Message;
  } rows[] = {
      {"buffer_summator s; speed = 1; end_buffer_summator;", "Očekáván identifikátor"},
      {"buffer_summator s; input; condition = true; end_input; end_buffer_summator;", "Vstupní buffer nedefinován"},
      {"buffer_summator s; input; name = b; add_all_buffer = false; last_sample = 2; end_input; end_buffer_summator;",
       "Chybí parametr first_sample"},
      {"buffer_summator s; input; name = b; add_all_buffer = false; first_sample = 2; end_input; end_buffer_summator;",
       "Chybí parametr last_sample"},
      {"buffer_summator s; input; name = b; colour = 1; end_input; end_buffer_summator;", "Neznámý identifikátor"},
      {"buffer_summator s; input; name = b; coefficient = 1; coefficient = 2; end_input; end_buffer_summator;",
       "Výraz redefinován"},
      {"buffer_convertor c; item; input_index_from = 1; end_item; end_buffer_convertor;", "Vstup nedefinován"},
      {"buffer_convertor c; item; input_element = b; end_item; end_buffer_convertor;",
       "Nedefinován první index vstupního datového elementu"},
      {"buffer_convertor c; item; input_element = b; input_index_from = 1; end_item; end_buffer_convertor;",
       "Nedefinován poslední index vstupního datového elementu"},
      {"buffer_convertor c; item; input_element = b; input_index_from = 1; input_index_to = 2; end_item;"
       " end_buffer_convertor;",
       "Výstup nedefinován"},
      {"buffer_convertor c; item; input_element = r; end_item; end_buffer_convertor;",
       "Očekáváno pole nebo datový element typu buffer"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Body);
    vi_basic_test::CSectionCompiler c;
    // Every row is compiled after the same declarations: b is a usable buffer, and r is a plain
    // real for the row that needs an element of the wrong kind.
    EXPECT_FALSE(c.Compile(std::string("var b : buffer {buffer_type = real; buffer_length = 1}; r : real; end_var;\n"
                                       "instrument\n  ") +
                           r.Body + "\nend_instrument;\n"));
    // Just the first message is compared, so a row must not contain an earlier mistake than the
    // one it is meant to show.
    EXPECT_EQ(c.FirstMessage(), r.Message);
  }
  // An input channel cannot take the convertor's output: the compiler
  // refuses writing to it as read-only before the convertor's own check
  // ("Výstup na vstupní kanál") is reached. A driver of the core's tests
  // offers the channel.
  std::filesystem::create_symlink(std::filesystem::path(QK_RUN_DIR) / "qkt_drv_both.so",
                                  h.Host.RunDir / "qkt_drv_both.so");
  // Describes channels 1 to 8 as real inputs; the channel "square" below takes number 5, which
  // lies in that range.
  std::ofstream(h.Host.RunDir / "gen.dmf") << "begin\n  1 - 8 real input\nend\n";
  std::ofstream(h.Host.RunDir / "gen.par") << "BEGIN\nEND\n";
  vi_basic_test::CSectionCompiler c;
  EXPECT_FALSE(c.Compile(
      "driver\n  gen = 'qkt_drv_both.dll', '" + (h.Host.RunDir / "gen.dmf").string() + "', '" +
      (h.Host.RunDir / "gen.par").string() + "';\nend_driver;\n"
      "channel\n  square : real, 5, gen, input;\nend_channel;\n"
      "var b : buffer {buffer_type = real; buffer_length = 1}; end_var;\n"
      "instrument\n  buffer_convertor c; item; input_element = b; input_index_from = 1; input_index_to = 2;"
      " output_element = square; end_item; end_buffer_convertor;\nend_instrument;\n"));
  EXPECT_EQ(c.FirstMessage(), "Nelze zapsat do datového elementu určeného jen pro čtení");
}

}  // namespace
}  // namespace buffer_operations_tests

namespace buffer_operations_tests {
namespace {

// The run-time errors the log receives, beside the host's debug lines.
std::vector<std::string>& Errors() {
  // Shared by all rows of the test below, which clears it before each one.
  static std::vector<std::string> lines;
  return lines;
}
qk_log::TOutputHook gHostHook = nullptr;
// Keeps the error lines, converted to UTF-8 so that they can be compared with the texts in this
// source, and passes every line on to the hook that was installed before.
void Collect(char list, const char* text) {
  if (list == qk_log::kHookError) Errors().push_back(w32::Cp1250ToUtf8(text));
  if (gHostHook != nullptr) gHostHook(list, text);
}

TEST(BufferOperations, RuntimeErrorsStopTheApplicationWithTheirTexts) {
  const struct {
    const char* What;
    const char* Text;
  } rows[] = {
      {"summand of another type", "Vstupní buffer má jiný typ dat"},
      {"input indexes reversed", "Nesprávné vstupní indexy"},
      {"output indexes reversed", "Nesprávné výstupní indexy"},
      {"a string array as input", "nesprávný typ"},
      {"no such item", "Pokus o konverzi neexistující položky"},
  };
  // Each row gets its own host, because a run-time error stops the application and nothing more
  // could be tried in it.
  for (const auto& r : rows) {
    SCOPED_TRACE(r.What);
    THost h;
    ASSERT_TRUE(h.Start(kApplication)) << h.Host.Error;
    Errors().clear();
    // Installed after Start, so the hook in place by then is the one remembered and called by
    // Collect.
    gHostHook = qk_log::SetOutputHook(Collect);
    auto* whole = static_cast<CBufferSummator*>(h.Find("whole"));
    auto* conv = static_cast<CBufferConvertor*>(h.Find("conv"));
    ASSERT_NE(whole, nullptr);
    ASSERT_NE(conv, nullptr);
    const auto convert = [&](qk::DWORD n) {
      qk_def::TValue arg{};
      qk_def::SetValueCard32(&arg, n);
      qk_def::TValue result{};
      char err[64] = "";
      return conv->Invoke(vi_queue::prConvert, &arg, result, sizeof err - 1, err);
    };
    // The rows are told apart by their text, so renaming one without its branch here would send it
    // to the last branch.
    if (std::string(r.What) == "summand of another type") {
      TBlock out, in;
      Write(whole, whole->Output, out, qk_def::vtLongReal, 1);
      // A 32-bit integer input against a long real output. The type is checked against the actual
      // blocks at run time, so the declared types do not prevent the error.
      Write(whole, Summand(whole, 0)->Name, in, qk_def::vtInt32, 1);
      whole->Action(1);
      // The mark was set before the mismatch was found, and the error path does not turn it into
      // 4.
      EXPECT_EQ(out.State(), 2) << "the output stays marked as being written";
    } else if (std::string(r.What) == "input indexes reversed") {
      // No block is given to either variable in this case or the next: the reversed indexes are
      // reported without one.
      EXPECT_FALSE(convert(4));
    } else if (std::string(r.What) == "output indexes reversed") {
      EXPECT_FALSE(convert(5));
    } else if (std::string(r.What) == "a string array as input") {
      TBlock out;
      // The output gets a valid block so that the array of strings on the input side is what
      // fails.
      Write(conv, static_cast<vi_queue::CConversionItem*>(conv->Conversions.last)->Output, out, qk_def::vtInt16, 1);
      EXPECT_FALSE(convert(6));
    } else {
      // The application has six items, so 9 names none of them.
      EXPECT_FALSE(convert(9));
    }
    // The stop is waited for by pumping, not expected as soon as the failing call returns; 20000
    // bounds the wait.
    EXPECT_TRUE(vi_basic_test::PumpUntil([&] { return h.Host.StoppedAfterError(); }, 20000));
    bool seen = false;
    // A search within the line, since the logged line may hold more than the message itself.
    for (const std::string& l : Errors()) seen = seen || l.find(r.Text) != std::string::npos;
    EXPECT_TRUE(seen) << (Errors().empty() ? "" : Errors().back());
    h.Host.Stop();
    // The previous hook goes back after Stop, so lines logged during shutdown still pass through
    // Collect, and the next row's host starts without it.
    qk_log::SetOutputHook(gHostHook);
    gHostHook = nullptr;
  }
}

}  // namespace
}  // namespace buffer_operations_tests
