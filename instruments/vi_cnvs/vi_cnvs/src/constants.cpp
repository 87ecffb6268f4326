// The module's registry of drawing constants' frames, one per compiler.
#include "vi_cnvs/constants.h"

namespace vi_cnvs {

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
  if (!gRegistry || --gRegistry->Users > 0) return;
  while (gRegistry->Frames.first) {
    auto* frame = static_cast<CConstantsFrame*>(gRegistry->Frames.first);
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
  if (frame->PushCount++ == 0) frame->Compiler->PushStackFrame(&frame->Frame, false);
}

void CConstantsRegistry::Pop(CConstantsFrame* frame) {
  if (frame->PushCount == 0) return;
  if (--frame->PushCount == 0) frame->Compiler->PopStackFrame();
}

}  // namespace vi_cnvs
