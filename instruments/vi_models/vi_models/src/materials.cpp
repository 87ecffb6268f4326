// The fitting materials (vi_models/materials.h).
#include "vi_models/materials.h"

#include "vi_3dcommon/value.h"
#include "vi_models/fittings.h"

namespace vi_models {

namespace {

// Sets up a fitting's material by choosing the ambient, diffuse and specular records of its kind,
// copying them into plain arrays and passing those to SetMaterialDefaults. The kinds differ in
// colour only, as this shininess is common to them.
constexpr float kFittingShininess = 65.0f;

void CopyFittingColour(const glview::T4GLfloat& from, float (&to)[4]) {
  for (int i = 0; i < 4; ++i) to[i] = from[i];
}

} // namespace

void ResetFittingMaterial(glview::CMaterial& m, const char* name, TFittingMaterial kind) {
  // The "off" records are the starting choice, so a kind that none of the branches below names,
  // including a newly added one, silently gets the "off" colours.
  const glview::T4GLfloat* records[3] = {&off_ambientMaterial, &off_diffuseMaterial,
                                         &off_specularMaterial};
  if (kind == TFittingMaterial::On) {
    records[0] = &on_ambientMaterial;
    records[1] = &on_diffuseMaterial;
    records[2] = &on_specularMaterial;
  } else if (kind == TFittingMaterial::Screws) {
    records[0] = &screws_ambientMaterial;
    records[1] = &screws_diffuseMaterial;
    records[2] = &screws_specularMaterial;
  } else if (kind == TFittingMaterial::Handle) {
    records[0] = &handle_ambientMaterial;
    records[1] = &handle_diffuseMaterial;
    records[2] = &handle_specularMaterial;
  }
  float a[4], d[4], s[4];
  CopyFittingColour(*records[0], a);
  CopyFittingColour(*records[1], d);
  CopyFittingColour(*records[2], s);
  vi_3dcommon::SetMaterialDefaults(m, name, a, d, s, kFittingShininess, {6, 8, 10, 11, 13, 20});
}

} // namespace vi_models
