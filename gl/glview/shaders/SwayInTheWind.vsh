// Swaying geometry (parts of tree models): bent, then lit as the fixed
// pipeline lights it.
uniform int NumEnabledLights;
#include sway lighting

void main() {
  vec4 bent = Sway(gl_Vertex);
  vec4 eye = gl_ModelViewMatrix * bent;
  vec3 normal = normalize(gl_NormalMatrix * gl_Normal);
  gl_FrontColor = LitColor(eye.xyz, normal, NumEnabledLights);
  gl_BackColor = gl_FrontColor;
  gl_TexCoord[0] = gl_MultiTexCoord0;
  gl_Position = gl_ModelViewProjectionMatrix * bent;
}
