// Bump mapping: the colour texture (unit 0) lit through the normal map
// (unit 1) with the height map (unit 2) shifting the lookup, an
// environment map on unit 3 when EnvMapMode is not 0, and the fog of the
// scene by FogMode (1 linear, 2 exponential, 3 squared exponential).
uniform sampler2D TexChan0;
uniform sampler2D TexChan1;
uniform sampler2D TexChan2;
uniform sampler2D TexChan3;
uniform int EnvMapMode;
uniform int FogMode;
varying vec3 LightDir;
varying vec3 EyeDir;
varying float FogCoord;

void main() {
  vec3 eye = normalize(EyeDir);
  float height = texture2D(TexChan2, gl_TexCoord[0].st).r * 0.04 - 0.02;
  vec2 uv = gl_TexCoord[0].st + eye.xy * height;
  vec3 normal = normalize(texture2D(TexChan1, uv).rgb * 2.0 - 1.0);
  vec3 light = normalize(LightDir);
  float diffuse = max(dot(normal, light), 0.0);
  float specular = pow(max(dot(reflect(-light, normal), eye), 0.0), 16.0);
  vec4 base = texture2D(TexChan0, uv) * gl_Color;
  vec4 colour = base * (gl_LightSource[0].ambient + gl_LightSource[0].diffuse * diffuse) +
                gl_LightSource[0].specular * specular;
  if (EnvMapMode != 0) colour.rgb += texture2D(TexChan3, reflect(-eye, normal).xy * 0.5 + 0.5).rgb * 0.25;
  float f = 1.0;
  if (FogMode == 1) f = (gl_Fog.end - FogCoord) * gl_Fog.scale;
  else if (FogMode == 2) f = exp(-gl_Fog.density * FogCoord);
  else if (FogMode == 3) f = exp(-pow(gl_Fog.density * FogCoord, 2.0));
  gl_FragColor = vec4(mix(gl_Fog.color.rgb, colour.rgb, clamp(f, 0.0, 1.0)), base.a);
}
