// How a block reader leaves the block being compiled: CCompiler::AbandonBlock
// and the error limit throw CBlockLeft, and CompileBlock catches it. Every
// object a reader builds on the way is held so that unwinding releases it.
#pragma once

namespace qk_comp {

struct CBlockLeft {};

}  // namespace qk_comp
