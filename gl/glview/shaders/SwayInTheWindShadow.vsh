// The shadow volume of swaying geometry: the vertex bent as the geometry
// is, and a vertex of w 0 extruded away from LightPos to infinity.
uniform vec4 LightPos;
#include sway

void main() {
  vec4 bent = Sway(vec4(gl_Vertex.xyz, 1.0));
  vec4 p = gl_Vertex.w == 0.0 ? vec4(bent.xyz * LightPos.w - LightPos.xyz, 0.0) : bent;
  gl_FrontColor = gl_Color;
  gl_Position = gl_ModelViewProjectionMatrix * p;
}
