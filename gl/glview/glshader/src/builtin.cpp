// The built-in shaders: their files, uniforms and attributes.
#include "glshader/builtin.h"

#include "glviewext/glviewext.h"

namespace glshader {

namespace {

// Adds to CShader what the built-in shaders need of their own: file names, uniform names and
// per-vertex vectors. LoadShader fills the source slots, the base build compiles and links them
// and then calls GetDataLocation, and each GLBindShader calls SetData to send the stored values.
// The light position and the sway inputs are only stored by their setters, so a change shows at
// the next bind; the tangent and binormal go straight to the GL instead.
constexpr char kSwayFile[] = "SwayInTheWind.vsh";
constexpr char kSwayShadowFile[] = "SwayInTheWindShadow.vsh";
constexpr char kBumpVertexFile[] = "Bumpmap.vsh";
constexpr char kBumpFragmentFile[] = "Bumpmap.fsh";

// Needs a linked program. A name the program does not use gives location -1, which glUniform1fARB
// ignores without an error, so a shader may leave out some of the four inputs.
void LocateSway(GLhandleARB program, TSwayInputs& s) {
  s.angleLocation = glviewext::glGetUniformLocationARB(program, "Angle");
  s.fromYLocation = glviewext::glGetUniformLocationARB(program, "FromY");
  s.toYLocation = glviewext::glGetUniformLocationARB(program, "ToY");
  s.noiseLocation = glviewext::glGetUniformLocationARB(program, "Noise");
}

// Uniform calls write to the current program, so this relies on GLBindShader having made the
// program current before it calls SetData.
void SendSway(const TSwayInputs& s) {
  glviewext::glUniform1fARB(s.angleLocation, s.angle);
  glviewext::glUniform1fARB(s.fromYLocation, s.fromY);
  glviewext::glUniform1fARB(s.toYLocation, s.toY);
  glviewext::glUniform1fARB(s.noiseLocation, s.noise);
}

void StoreSway(TSwayInputs& s, float angle, float fromY, float toY, float noise) {
  s.angle = angle;
  s.fromY = fromY;
  s.toY = toY;
  s.noise = noise;
}

}  // namespace

// --- The shadow-volume shader ----------------------------------------------------------

void CShadowVolumeShader::GetDataLocation() {
  CShader::GetDataLocation();
  lightPosLocation = glviewext::glGetUniformLocationARB(programObject, "LightPos");
}

void CShadowVolumeShader::SetData(glview::CRenderInfo* info) {
  CShader::SetData(info);
  const float v[4] = {lightPos.x, lightPos.y, lightPos.z, lightPos.w};
  glviewext::glUniform4fvARB(lightPosLocation, 1, v);
}

std::uint32_t CShadowVolumeShader::GetShaderId() { return kShadowVolumeShaderId; }

void CShadowVolumeShader::SetLightPos(glview::THVertex position) { lightPos = position; }

// --- The swaying shaders -------------------------------------------------------------

void CSwayInTheWindShader::GetDataLocation() {
  // The bit goes in before the base call, which looks up NumEnabledLights only when it is set. Set
  // afterwards, the first build would leave the location at -1 and the light count would not
  // arrive.
  standardUniforms |= suNumEnabledLights;
  CShader::GetDataLocation();
  LocateSway(programObject, sway);
}

void CSwayInTheWindShader::SetData(glview::CRenderInfo* info) {
  CShader::SetData(info);
  SendSway(sway);
}

std::uint32_t CSwayInTheWindShader::GetShaderId() { return kSwayInTheWindShaderId; }

qk::BOOLEAN CSwayInTheWindShader::LoadShader() {
  return LoadVertexShaderFromFile(kLoadShaderMsgHigh, message, kSwayFile);
}

void CSwayInTheWindShader::SetShaderInputData(float angle, float fromY, float toY, float noise) {
  StoreSway(sway, angle, fromY, toY, noise);
}

void CSwayInTheWindShadowVolumeShader::GetDataLocation() {
  CShadowVolumeShader::GetDataLocation();
  LocateSway(programObject, sway);
}

void CSwayInTheWindShadowVolumeShader::SetData(glview::CRenderInfo* info) {
  CShadowVolumeShader::SetData(info);
  SendSway(sway);
}

std::uint32_t CSwayInTheWindShadowVolumeShader::GetShaderId() { return kSwayInTheWindShadowVolumeShaderId; }

qk::BOOLEAN CSwayInTheWindShadowVolumeShader::LoadShader() {
  return LoadVertexShaderFromFile(kLoadShaderMsgHigh, message, kSwayShadowFile);
}

void CSwayInTheWindShadowVolumeShader::SetShaderInputData(float angle, float fromY, float toY, float noise) {
  StoreSway(sway, angle, fromY, toY, noise);
}

// --- The bump-map shader -------------------------------------------------------------

void CBumpmapShader::BindAttributeLocations() {
  // An attribute binding takes effect at the next link, so bindAttributes has to be set before the
  // build; CompileProgram calls this just before linking.
  if (!bindAttributes) return;
  glviewext::glBindAttribLocationARB(programObject, kTangentAttribute, "Tangent");
  glviewext::glBindAttribLocationARB(programObject, kBinormalAttribute, "Binormal");
}

void CBumpmapShader::GetDataLocation() {
  // Bits 0 to 3 switch on TexChan0 to TexChan3. The masks are or-ed in, so bits set earlier by a
  // caller stay.
  texChannels |= 0x0Fu;
  standardUniforms |= suEnvMapMode | suFogMode;
  CShader::GetDataLocation();
  // The same flag that chose the fixed locations before linking decides here whether to use them
  // or ask the program.
  if (bindAttributes) {
    tangentLocation = static_cast<std::int32_t>(kTangentAttribute);
    binormalLocation = static_cast<std::int32_t>(kBinormalAttribute);
  } else {
    tangentLocation = glviewext::glGetAttribLocationARB(programObject, "Tangent");
    binormalLocation = glviewext::glGetAttribLocationARB(programObject, "Binormal");
  }
}

void CBumpmapShader::SetData(glview::CRenderInfo* info) { CShader::SetData(info); }

std::uint32_t CBumpmapShader::GetShaderId() { return kBumpmapShaderId; }

qk::BOOLEAN CBumpmapShader::LoadShader() {
  // Both loads run even if the first fails, and they share one message buffer. With the vertex
  // source in its slot, FragmentKind picks skVFShaders.
  const bool vertex = LoadVertexShaderFromFile(kLoadShaderMsgHigh, message, kBumpVertexFile);
  const bool fragment = LoadFragmentShaderFromFile(kLoadShaderMsgHigh, message, kBumpFragmentFile);
  return vertex && fragment ? 1 : 0;
}

void CBumpmapShader::SetVertexInputData(glview::TVertex tangent, glview::TVertex binormal) {
  // A vector the linked program lacks (location -1) is not sent.
  const float t[3] = {tangent.x, tangent.y, tangent.z};
  const float b[3] = {binormal.x, binormal.y, binormal.z};
  // The GL keeps the value as current state and the next vertex call picks it up, so the vectors
  // must be sent before the vertex they belong to.
  if (tangentLocation >= 0) glviewext::glVertexAttrib3fvARB(static_cast<GLuint>(tangentLocation), t);
  if (binormalLocation >= 0) glviewext::glVertexAttrib3fvARB(static_cast<GLuint>(binormalLocation), b);
}

}  // namespace glshader
