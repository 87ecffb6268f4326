// The render information of a pass.
#include "glview/renderinfo.h"

namespace glview {

// Puts a CRenderInfo into its starting state: three members come from the arguments, PassCounter
// starts at 1 and the others assigned here are cleared.
void CRenderInfo::Init(std::uint32_t options, void* rcHandle, std::int32_t rcQualifier) {
  Options = options;
  RCHandle = rcHandle;
  RCQualifier = rcQualifier;
  Camera = nullptr;
  PassCounter = 1;
  SkipCulled = 0;
  UncheckedGroup = nullptr;
  OwnerFilter = nullptr;
  MirrorGroup = nullptr;
  EffectVisible = 0;
  RendererFlag = 0;
  EnvMapMode = 0;
  FogMode = 0;
}

}  // namespace glview
