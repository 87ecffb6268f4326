// Bump mapping: the light and eye directions in the surface's tangent
// space, from the Tangent and Binormal of each vertex.
attribute vec3 Tangent;
attribute vec3 Binormal;
varying vec3 LightDir;
varying vec3 EyeDir;
varying float FogCoord;

void main() {
  vec4 eye = gl_ModelViewMatrix * gl_Vertex;
  vec3 n = normalize(gl_NormalMatrix * gl_Normal);
  vec3 t = normalize(gl_NormalMatrix * Tangent);
  vec3 b = normalize(gl_NormalMatrix * Binormal);
  vec3 toLight = gl_LightSource[0].position.w == 0.0 ? gl_LightSource[0].position.xyz
                                                      : gl_LightSource[0].position.xyz - eye.xyz;
  LightDir = vec3(dot(toLight, t), dot(toLight, b), dot(toLight, n));
  EyeDir = vec3(dot(-eye.xyz, t), dot(-eye.xyz, b), dot(-eye.xyz, n));
  FogCoord = abs(eye.z);
  gl_FrontColor = gl_Color;
  gl_TexCoord[0] = gl_MultiTexCoord0;
  gl_Position = ftransform();
}
