// A procedure's own source text (taken from the source buffer when the
// procedure is read, written back when its instrument writes its section),
// the access summary of what the code touches, and the debug listing of
// the instruction code.
#include <cstdio>
#include <cstring>
#include <string>

#include "ipclink/dbgout.h"
#include "qk_comp/administrator.h"
#include "qk_comp/compiler.h"
#include "qk_data/value.h"
#include "qk_expr/convert.h"
#include "qk_expr/element.h"
#include "qk_expr/signature.h"
#include "qk_proc/procedure.h"
#include "qk_vinst/instrument.h"
#include "rtbase/str.h"

namespace qk_proc {

namespace {

// Words that open the declarations or the body of a procedure.
constexpr const char* kOpeningWords[] = {"begin", "var", "static", "const", "label"};
// The column the declarations are brought to when the text is reindented.
constexpr DWORD kDeclarationColumn = 4;
// The highest index passed to WriteLine for a line of the listing limit.
constexpr DWORD kWriteLineHigh = 4095;

bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }
// Wider than IsLineBreak because it is applied at the end of the text only. Blanks at the front
// are the first line's indentation and have to survive.
bool IsTrailingBlank(char c) { return c == '\r' || c == '\n' || c == '\t' || c == ' '; }

// The offset at which the first opening word begins (the text's length
// when none does).
DWORD FindOpeningWord(const char* text, DWORD length) {
  // Offsets form the outer loop, so the earliest position wins whatever the order of the words in
  // the table: "  var x; begin" gives 2, the place of "var", although "begin" is listed first.
  for (DWORD at = 0; at < length; ++at)
    for (const char* word : kOpeningWords) {
      const DWORD n = DWORD(std::strlen(word));
      // The length check comes before memcmp, so the comparison never reads beyond the given
      // length and the text needs no terminating zero.
      if (at + n <= length && std::memcmp(text + at, word, n) == 0) return at;
    }
  return length;
}

// Kind bits of data elements the summary reads.
constexpr DWORD kKindVariable = 1u << 9;
constexpr DWORD kKindScheduled = 1u << 20;

// The bits a write to the element adds.
DWORD WriteBits(qk_expr::CDataElement* element) {
  // A missing element adds nothing, so callers can pass an operand straight from the code without
  // testing it.
  if (!element) return 0;
  qk_expr::CIdSection* section = element->GetSourceSection2();
  // An element without a source section counts as local.
  const bool global = section != nullptr && (section->SectionKind & qk_expr::skGlobal) != 0;
  const DWORD kind = element->Kind;
  // A local element gives exactly one bit and returns here. The channel, expression and constant
  // tests below apply to global elements alone.
  if (!global) return (kind & kKindVariable) ? piLocalVariable : piLocalElement;
  // For a global element the bits accumulate. One whose kind holds dkChannel, dkInput and dkOutput
  // yields both piChannelIn and piChannelOut.
  DWORD bits = 0;
  if (kind & qk_expr::dkConst) bits |= piGlobalConstant;
  if (kind & kKindVariable) {
    bits |= piGlobalVariable;
    if (element->StateFlags & qk_expr::sfImportedOnly) bits |= piExternalChannel;
  }
  if (kind & qk_data::dkChannel) {
    if (kind & qk_expr::dkInput) bits |= piChannelIn;
    if (kind & qk_expr::dkOutput) bits |= piChannelOut;
  }
  // Scheduling, archiving and alarms are looked at only for expressions. Without dkExpression
  // those kind bits leave the summary unchanged.
  if (kind & qk_expr::dkExpression) {
    bits |= piGlobalExpression;
    if (kind & kKindScheduled) bits |= piScheduled;
    if (kind & qk_expr::dkArchived) bits |= piArchived;
    if (kind & qk_expr::dkAlarmed) bits |= piAlarmed;
  }
  return bits;
}

// Maps the receiver kind of a call to a single summary bit. Own and empty receivers count as self
// calls, and a kind not named here adds nothing.
DWORD CallBits(DWORD receiverKind) {
  switch (receiverKind) {
    case qk_comp::rkSelf:
    case qk_comp::rkEmpty: return piCallSelf;
    case qk_comp::rkBuiltIn: return piCallBuiltIn;
    case qk_comp::rkSection:
    case qk_comp::rkInstrument: return piCallForeign;
    case qk_comp::rkRemote: return piCallRemote;
    default: return 0;
  }
}

// Always eight digits with leading zeros, so 0x1A4 becomes "000001A4" and the addresses in the
// listing line up. The buffer has room for the digits and the terminator.
std::string Hex8(DWORD value) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", value);
  return text;
}

// The low 32 bits of a pointer operand, as the listing shows references.
DWORD LowWord(const void* p) { return DWORD(reinterpret_cast<std::uintptr_t>(p)); }

// The instruction name padded to the operands' column.
std::string Mnemonic(const char* name) {
  std::string s = " ";
  s += name;
  // The size test matters because resize would cut a name longer than the column. Such a name is
  // kept whole and its operands simply start further right.
  if (s.size() < kListingNameWidth) s.resize(kListingNameWidth, ' ');
  return s;
}

// Rebuilds an expression tree as text for the listing. A null tree gives empty text, and the
// buffer has one character more than the highest index passed on, which leaves room for the
// terminator.
std::string Expression(qk_vinst::CInstrument* instrument, qk_expr::TExprTreeRecord* tree) {
  if (!tree) return {};
  char text[kListingTextHigh + 1] = "";
  instrument->RebuildExpression(tree, kListingTextHigh, text);
  return text;
}

}  // namespace

// Copies a range of the buffer, trims it and hands it to the overload that takes a pointer and a
// length. Leading line breaks go but leading blanks stay, since WriteProcedure measures them:
// "\r\n  begin end;\r\n" is stored as "  begin end;".
void CProcedure::SetSourceText(qk_expr::CSourceTextBuffer* buffer, DWORD start, DWORD length) {
  if (!buffer) return;
  // Reading may move the buffer's position, so it is remembered here and restored at the end for
  // whoever is scanning the buffer.
  const DWORD saved = buffer->GetPosition();
  std::string text(length, '\0');
  // A failed read is treated as empty text, so the zero-filled string is never stored as source.
  if (length && !buffer->GetSourceText(start, length, text.data())) text.clear();
  DWORD from = 0;
  DWORD to = DWORD(text.size());
  while (from < to && IsLineBreak(text[from])) ++from;
  while (to > from && IsTrailingBlank(text[to - 1])) --to;
  SetSourceText(text.data() + from, to - from);
  buffer->SeekTo(saved);
}

// Returns true on every path, including when there is no text or no compiler to write to. Without
// reindent the stored text is added unchanged in one piece; with it the text goes out line by line
// under a temporary indentation.
bool CProcedure::WriteProcedure(DWORD, char*, qk_vinst::CInstrument* instrument, bool reindent) {
  if (!Frame.SourceText || Frame.SourceLength == 0 || !instrument || !instrument->PCompiler) return true;
  qk_comp::CCompiler* compiler = instrument->PCompiler;
  const char* text = Frame.SourceText;
  const DWORD length = Frame.SourceLength;
  if (!reindent) {
    compiler->AddText(text, length);
    return true;
  }
  qk_expr::CSourceTextBuffer* out = compiler->PSourceText;
  const DWORD savedIndentation = out ? out->GetCurrentIndentation() : 0;
  // Bring the declarations to the fourth column.
  const DWORD opening = FindOpeningWord(text, length);
  // Counts the blanks directly before the opening word. With two of them the indentation becomes 4
  // - 2 = 2; with four or more it is 0, so text already far enough right is not moved.
  DWORD blanks = 0;
  while (blanks < opening && (text[opening - blanks - 1] == ' ' || text[opening - blanks - 1] == '\t')) ++blanks;
  if (out) out->SetIndentation(blanks < kDeclarationColumn ? kDeclarationColumn - blanks : 0);
  // Line by line; the line break that ends a line (CR LF or a bare LF) is
  // the writer's. A line is written whole however long it is, and a line
  // ended by a bare LF loses only that: cutting a long line, or dropping
  // two characters from every line end, would lose the engineer's text
  // when the section is written back.
  std::string line;
  for (DWORD at = 0; at < length;) {
    DWORD end = at;
    while (end < length && text[end] != '\n') ++end;
    DWORD stop = end;
    // The carriage return is dropped only when a line feed follows it. For "a\r\nb" the first line
    // is "a" and the next starts at offset 3, while a lone CR at the very end of the text is kept.
    if (end < length && stop > at && text[stop - 1] == '\r') --stop;
    line.assign(text + at, stop - at);
    // WriteLine takes the highest index, not the length. An empty line passes 0, because size() -
    // 1 would wrap around to a huge value.
    instrument->WriteLine(line.empty() ? 0 : DWORD(line.size() - 1), line.c_str());
    at = end < length ? end + 1 : end;
  }
  if (out) out->SetIndentation(savedIndentation);
  return true;
}

// Walks the instructions in storage order, without following jumps, and gathers bits from
// expressions, written elements, calls and sends. The summary is cleared before the checks, so a
// procedure without code reports 0.
void CProcedure::GetProcedureInfo(DWORD& summary, qk_vinst::CInstrument* instrument) {
  summary = 0;
  const BYTE* c = Code();
  if (!c || !instrument || !instrument->PCompiler) return;
  qk_comp::CCompiler* e = instrument->PCompiler;
  const DWORD size = CodeSize();
  auto info = [&](DWORD operand) {
    if (auto* tree = GetOperand<qk_expr::TExprTreeRecord*>(c, operand)) e->GetExpressionInfo(tree, summary, nullptr);
  };
  for (DWORD ip = 0; ip + 4 <= size;) {
    const DWORD op = GetOperand<DWORD>(c, ip) & kOpMask;
    // The opcode must be checked first because it indexes the size table. The second test ensures
    // all operands lie inside the code before any is read; a failure ends the walk and keeps what
    // was gathered.
    if (op > kLastOpCode || ip + kInstructionSize[op] > size) break;
    switch (op) {
      case opJumpTrue:
      case opJumpFalse: info(ip + ops::kCondition); break;
      case opJumpTable: info(ip + ops::kTableSelector); break;
      case opReturn: info(ip + ops::kResult); break;
      case opPause:
      case opWait:
      case opSound: info(ip + ops::kExpression); break;
      case opSetDataElement:
      case opSetDataElementIndexed:
        info(ip + ops::kSetValue);
        if (op == opSetDataElementIndexed) info(ip + ops::kSetIndex);
        summary |= WriteBits(GetOperand<qk_expr::CDataElement*>(c, ip + ops::kSetElement));
        break;
      // All three expressions are examined, and the source element goes through WriteBits just
      // like the destination, so a move reports both.
      case opMove:
        info(ip + ops::kMoveSourceStart);
        info(ip + ops::kMoveDestinationStart);
        info(ip + ops::kMoveCount);
        summary |= WriteBits(GetOperand<qk_expr::CDataElement*>(c, ip + ops::kMoveSource));
        summary |= WriteBits(GetOperand<qk_expr::CDataElement*>(c, ip + ops::kMoveDestination));
        break;
      case opCall: {
        summary |= CallBits(e->Administrator.GetReceiverKind(INT(GetOperand<DWORD>(c, ip + ops::kCallReceiver))));
        auto args = GetOperand<qk_expr::TParameterArray>(c, ip + ops::kCallArguments);
        const DWORD count = GetOperand<DWORD>(c, ip + ops::kCallCount);
        for (DWORD k = 0; args && k < count; ++k) {
          const qk_expr::TParameter& a = args[k];
          // An expression argument is searched for what it touches. Elements and arrays, passed by
          // value or by reference, are classified directly by WriteBits.
          if (a.Flag == qk_expr::pfExpression) {
            if (a.Expression) e->GetExpressionInfo(a.Expression, summary, nullptr);
          } else if (a.Flag == qk_expr::pfDataElement || a.Flag == qk_expr::pfRefDataElement ||
                     a.Flag == qk_expr::pfArray) {
            summary |= WriteBits(a.DataElement);
          }
        }
        break;
      }
      case opSend:
        // A send that names a module is external whatever its receiver; the receiver is looked at
        // only when there is no module.
        if (GetOperand<std::uintptr_t>(c, ip + ops::kSendModule) != kNoSendModule)
          summary |= piSendExternal;
        else if (const INT r = INT(GetOperand<DWORD>(c, ip + ops::kSendReceiver));
                 r == qk_comp::rhSelf || r == qk_comp::rhEmpty)
          summary |= piSendSelf;
        else
          summary |= piSendOther;
        break;
      default: break;
    }
    if (op == opEnd) break;
    ip += kInstructionSize[op];
  }
  Frame.InstructionPointer = 0;
}

// Lists the code one instruction per line, to the sink if one is given and otherwise to the debug
// output. It steps through the code under the same bounds as GetProcedureInfo, so a new opcode
// needs its entry in the size table for both.
void CProcedure::Disassembly(qk_vinst::CInstrument* instrument, TListingSink sink, void* context) {
  const BYTE* c = Code();
  if (!c || !instrument) return;
  auto emit = [&](const std::string& line) {
    // The appended line break also keeps the size at 2 or more, so size() - 1 cannot wrap even for
    // an empty line.
    const std::string full = line + "\r\n";
    if (sink) sink(context, DWORD(full.size() - 1), full.c_str());
    else vwthread::DbgOutSA(DWORD(full.size() - 1), full.c_str());
  };
  emit(kListingHead);
  const DWORD size = CodeSize();
  for (DWORD ip = 0; ip + 4 <= size;) {
    const DWORD op = GetOperand<DWORD>(c, ip) & kOpMask;
    if (op > kLastOpCode || ip + kInstructionSize[op] > size) break;
    auto tree = [&](DWORD operand) { return Expression(instrument, GetOperand<qk_expr::TExprTreeRecord*>(c, ip + operand)); };
    std::string line = Hex8(ip);
    bool emptyLineAfter = false;
    switch (op) {
      case opNop: line += " Nop"; break;
      case opJump: line += Mnemonic("Jump") + Hex8(GetOperand<DWORD>(c, ip + ops::kTarget)); break;
      case opJumpTrue:
      case opJumpFalse:
        line += Mnemonic(op == opJumpTrue ? "JumpTrue" : "JumpFalse") + tree(ops::kCondition) + ", " +
                Hex8(GetOperand<DWORD>(c, ip + ops::kTarget));
        break;
      case opJumpTable: {
        line += Mnemonic("JumpTable") + tree(ops::kTableSelector) + " else " +
                Hex8(GetOperand<DWORD>(c, ip + ops::kTableElse));
        emit(line);
        // The heading line has to precede the entries, so it is emitted at once and then cleared,
        // which keeps the common emit after the switch from printing it again.
        line.clear();
        const auto* entries = GetOperand<TJumpEntry*>(c, ip + ops::kTableEntries);
        const DWORD count = GetOperand<DWORD>(c, ip + ops::kTableCount);
        // The table's type decides which field of each entry is read. Values that are neither
        // boolean nor string are printed as whole numbers, so 3.0 appears as 3.
        const DWORD type = GetOperand<DWORD>(c, ip + ops::kTableType);
        for (DWORD k = 0; entries && k < count; ++k) {
          std::string entry(kListingEntryIndent, ' ');
          if (type == qk_def::vtBoolean) {
            entry += entries[k].Boolean ? "TRUE" : "FALSE";
          } else if (type == qk_def::vtString) {
            if (entries[k].String) entry.append(entries[k].String->Chars(), entries[k].String->length);
          } else {
            entry += std::to_string(DWORD(entries[k].Real));
          }
          emit(entry + ", " + Hex8(entries[k].Target));
        }
        break;
      }
      case opReturn: line += Mnemonic("Return") + tree(ops::kResult); break;
      case opSetDataElement:
      case opSetDataElementIndexed: {
        line += Mnemonic("SetDataElement") + Hex8(LowWord(GetOperand<void*>(c, ip + ops::kSetElement)));
        // The attribute lies at a different offset in the indexed form, while the element and
        // value offsets are shared. An attribute of 0 is left out of the line.
        const DWORD attribute =
            GetOperand<DWORD>(c, ip + (op == opSetDataElement ? ops::kSetAttribute : ops::kSetIndexedAttribute));
        if (attribute) line += ":" + std::to_string(attribute);
        if (op == opSetDataElementIndexed) line += "[ " + tree(ops::kSetIndex) + " ]";
        line += ", " + tree(ops::kSetValue);
        emptyLineAfter = true;
        break;
      }
      case opMove: line += Mnemonic("Move") + "vajco, vajco, vajco"; break;
      case opPause: line += Mnemonic("Pause") + tree(ops::kExpression); break;
      case opWait: line += Mnemonic("Wait") + tree(ops::kExpression); break;
      case opCall: {
        char text[kListingTextHigh + 1] = "";
        // The frame is pushed and popped around the rebuild even when there is no compiler, which
        // keeps the instrument's stack balanced.
        instrument->PushStackFrame(false);
        if (instrument->PCompiler)
          instrument->PCompiler->RebuildCall(GetOperand<DWORD>(c, ip + ops::kCallReceiver),
                                             GetOperand<const char*>(c, ip + ops::kCallName),
                                             GetOperand<qk_expr::TParameterArray>(c, ip + ops::kCallArguments),
                                             GetOperand<DWORD>(c, ip + ops::kCallCount), false, kListingTextHigh,
                                             text);
        instrument->PopStackFrame();
        line += Mnemonic("Call") + text;
        break;
      }
      case opSend: line += Mnemonic("Send") + Hex8(GetOperand<DWORD>(c, ip + ops::kSendReceiver)); break;
      case opSound: line += Mnemonic("Sound") + tree(ops::kExpression); break;
      case opEnd: line += " End"; break;
      default: break;
    }
    if (!line.empty()) emit(line);
    if (emptyLineAfter) emit("");
    if (op == opEnd) break;
    ip += kInstructionSize[op];
  }
  Frame.InstructionPointer = 0;
}

}  // namespace qk_proc
