// The fitting materials as the piping instruments reset them: a material
// of a name given the colours of one of the default records of
// vi_models/fittings.h ("off", "on", "screws", the valve's "handle"), shininess 65 and the
// defined-component bits of the family.
//
// Threads: the GUI thread (the instrument's reset). Errors: none.
#pragma once

#include "glview/material.h"

namespace vi_models {

enum class TFittingMaterial { Off, On, Screws, Handle };

// The material's data disposed, its name, the record's ambient, diffuse
// and specular colours, shininess 65 and bits 6, 8, 10, 11, 13 and 20.
void ResetFittingMaterial(glview::CMaterial& m, const char* name, TFittingMaterial kind);

} // namespace vi_models
