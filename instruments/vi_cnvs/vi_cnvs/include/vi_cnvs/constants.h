// The drawing constants' frames: the constants every draw instrument's
// expressions and procedures see behind their own names live in one stack
// frame per compiler, shared by all draw instruments that compiler
// compiles. The registry is module-wide; each instrument acquires it, takes
// the frame of its compiler and pushes it below its own frames.
//
// Ownership: the registry owns its frames; it ends itself when its last
// user releases it, and a frame ends with its last reference (its
// identifiers deallocated). Threads: the GUI thread (compile and run); the
// module state is not locked. Errors: none.
#pragma once

#include "qk/types.h"
#include "qk_expr/engine.h"
#include "utilkit/list.h"

namespace vi_cnvs {

using qk::DWORD;

// Tree kind of a constants frame.
inline constexpr DWORD kConstantsTreeKind = 3;

class CConstantsFrame final : public vlist::CListElem {
 public:
  DWORD References = 0;
  DWORD PushCount = 0;
  qk_expr::CExpressionEngine* Compiler = nullptr;
  qk_expr::CStackFrame Frame;
};

class CConstantsRegistry {
 public:
  vlist::CList Frames;  // of CConstantsFrame, owned
  DWORD Users = 0;

  // The module's registry, made on first use, with one user more.
  static CConstantsRegistry* Acquire();
  // One user less; the last ends every frame and the registry.
  static void Release();
  // The module's registry, or null while nobody holds it.
  static CConstantsRegistry* Current();

  // The frame of the compiler, made (empty, one reference) when missing
  // and fresh true then; otherwise one reference more.
  CConstantsFrame* TakeFrame(qk_expr::CExpressionEngine* compiler, bool& fresh);
  // One reference less; the last ends the frame.
  void DropFrame(CConstantsFrame* frame);
  // The frame on the compiler's stack while any instrument pushes it.
  static void Push(CConstantsFrame* frame);
  static void Pop(CConstantsFrame* frame);
};

// Declares the drawing constants (DrawConstants) in a new frame: an
// unnamed section of their own, each a 16-bit cardinal.
void DeclareDrawConstants(CConstantsFrame* frame);

}  // namespace vi_cnvs
