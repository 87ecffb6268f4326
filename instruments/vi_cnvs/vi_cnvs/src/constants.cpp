// The module's registry of drawing constants' frames, one per compiler,
// and the 41 drawing constants its frames declare.
#include "vi_cnvs/constants.h"

#include <cstring>

#include "vi_cnvs/procedures.h"

namespace vi_cnvs {

// Lets all instruments that share a compiler share one stack frame of drawing constants. An
// instrument acquires the registry, takes the frame kept for its compiler, has it filled when it
// comes back fresh, and then pushes and pops it around its own frames. It drops the frame before
// it releases the registry. Separate counts of registry users, frame references and frame pushes
// decide when each is really ended or taken off the stack.
const TDrawConstant DrawConstants[kDrawConstantCount] = {
    {"otLine", 51},          {"otPolyline", 52},      {"otPolygon", 53},        {"otBox", 54},
    {"otRoundbox", 55},      {"otFrame", 56},         {"otEllipse", 57},        {"otRing", 58},
    {"otArc", 59},           {"otPie", 60},           {"otText", 61},           {"otFixGroup", 62},
    {"fmOutline", 100},      {"fmFill", 102},         {"fmOutlineFill", 103},   {"optPatternPaper", 200},
    {"optSolidPaper", 201},  {"optGradientPaper", 202}, {"optBitmapPaper", 203}, {"lsFull", 600},
    {"lsDot", 601},          {"lsDash", 602},         {"lsDashDot", 603},       {"lsDashDotDot", 604},
    {"justifyLeft", 1},      {"justifyRight", 2},     {"justifyHCenter", 4},    {"justifyTop", 8},
    {"justifyBottom", 16},   {"justifyVCenter", 32},  {"fsRegular", 5000},      {"fsItalic", 5001},
    {"fsBold", 5002},        {"fsBoldItalic", 5003},  {"msArrow", 0},           {"msHelp", 1},
    {"msFinger", 2},         {"msMArrow", 3},         {"msXCross", 4},          {"msCross", 5},
    {"msProhibit", 6},
};

// AddConstInternal is told neither frame nor section, so the frame is pushed and its new section
// selected first. The pop stands outside the test, so the stack is balanced even when no section
// was made.
void DeclareDrawConstants(CConstantsFrame* frame) {
  qk_expr::CExpressionEngine* compiler = frame->Compiler;
  compiler->PushStackFrame(&frame->Frame, false);
  qk_expr::CIdSection* section =
      frame->Frame.Identifiers.AddSection(0, kConstantsSectionKind, kConstantsSectionFlags, 0, "");
  if (section) {
    frame->Frame.Identifiers.SetSection(section);
    for (const TDrawConstant& c : DrawConstants) {
      qk_def::TValue value{};
      // The narrowing to 16 bits loses nothing: the largest value in the table is 5003.
      qk_def::SetValueCard16(&value, std::uint16_t(c.Value));
      char err[kConstantNameSize * 4] = "";
      // A name the compiler refuses is left out.
      compiler->AddConstInternal(sizeof err - 1, err, DWORD(std::strlen(c.Name)), c.Name, value, true);
      qk_def::DoneValue(&value);
    }
  }
  compiler->PopStackFrame();
}

namespace {

CConstantsRegistry* gRegistry = nullptr;

void EndFrame(CConstantsFrame* frame) {
  frame->Frame.DeallocateData();
  delete frame;
}

}  // namespace

CConstantsRegistry* CConstantsRegistry::Current() { return gRegistry; }

CConstantsRegistry* CConstantsRegistry::Acquire() {
  if (!gRegistry) gRegistry = new CConstantsRegistry;
  ++gRegistry->Users;
  return gRegistry;
}

void CConstantsRegistry::Release() {
  // With two users the first call only lowers Users from 2 to 1. The last one ends every frame
  // still listed, whatever its References, so no frame pointer may be used after it.
  if (!gRegistry || --gRegistry->Users > 0) return;
  while (gRegistry->Frames.first) {
    auto* frame = static_cast<CConstantsFrame*>(gRegistry->Frames.first);
    // The link lies in the frame itself, so it is read before EndFrame deletes it.
    gRegistry->Frames.first = frame->next;
    EndFrame(frame);
  }
  delete gRegistry;
  gRegistry = nullptr;
}

CConstantsFrame* CConstantsRegistry::TakeFrame(qk_expr::CExpressionEngine* compiler, bool& fresh) {
  fresh = false;
  for (vlist::CListElem* e = Frames.first; e; e = e->next) {
    auto* frame = static_cast<CConstantsFrame*>(e);
    // Frames are matched by the compiler's address. A second instrument on the same compiler gets
    // the existing frame with fresh false, and so does not declare the constants twice.
    if (frame->Compiler == compiler) {
      ++frame->References;
      return frame;
    }
  }
  auto* frame = new CConstantsFrame;
  frame->Compiler = compiler;
  frame->References = 1;
  frame->Frame.Init(qk_expr::TIdTreeKind(kConstantsTreeKind), compiler);
  Frames.Append(frame);
  fresh = true;
  return frame;
}

void CConstantsRegistry::DropFrame(CConstantsFrame* frame) {
  if (!frame || --frame->References > 0) return;
  if (Frames.Locate(frame)) Frames.Remove();
  EndFrame(frame);
}

void CConstantsRegistry::Push(CConstantsFrame* frame) {
  // Nested users put the frame on the stack once: counts 0 to 1 push it, 1 to 2 does not, and only
  // the return from 1 to 0 pops it.
  if (frame->PushCount++ == 0) frame->Compiler->PushStackFrame(&frame->Frame, false);
}

void CConstantsRegistry::Pop(CConstantsFrame* frame) {
  if (frame->PushCount == 0) return;
  if (--frame->PushCount == 0) frame->Compiler->PopStackFrame();
}

}  // namespace vi_cnvs
