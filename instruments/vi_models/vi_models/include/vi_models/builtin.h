// What the classes on the library's built-in models share (the valve and
// the library models): reading a model from the library's "OBJBINARY"
// resources into the unit box scaled to the instrument's extent, the scene
// root's location given again to the model's new groups, the model's
// materials on the instrument's texture manager, and the write of a moving
// group's turn by the instrument's synchronization mode.
//
// Threads: the GUI thread. Errors: a model that cannot be read leaves the
// reader's message in the caller's buffer and the model empty.
#pragma once

#include <functional>

#include "glmodel/model.h"
#include "qk/types.h"
#include "qk_3d/instrument.h"

namespace vi_models {

// The built-in model of resource obj with its material library (resource
// mtl, whose file name the OBJ text's "mtllib" gives), unitized and scaled
// by extent; false with the reader's message in err.
bool ReadBuiltInModel(glmodel::CGLModel& model, qk::DWORD obj, qk::DWORD mtl, const char* library,
                      float extent, qk::DWORD errHigh, char* err);
// The scene root's own location applied again to its whole tree (the
// model's groups that just joined it).
void ReapplyRootLocation(qk_3d::C3DInstrument& instrument);
// Every material of the model on the instrument's texture manager, and
// texture unit 0 marked on each of its groups whose material has an image.
void ShareModelTextures(qk_3d::C3DInstrument& instrument, glmodel::CGLModel& model);
// A moving group's transform written by the synchronization mode: under
// the instrument's lock with "lock" or while the render thread does not
// draw the group in passes; under the selection lock with
// "lock_on_collision"; else ("parallel" while drawn) not at all. The view
// is invalidated when it was written.
void WriteMovingGroup(qk_3d::C3DInstrument& instrument, glview::CGroup* group,
                      const std::function<void()>& write);

} // namespace vi_models
