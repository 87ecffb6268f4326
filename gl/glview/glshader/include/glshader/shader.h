// Shader programs: the sources of a vertex stage, a fragment stage or
// both, turned into an OpenGL program in the current rendering context.
// Assembly programs of the ARB program extensions are accepted and count
// as built (no program object is made for them); high-level shaders of the
// shader object extensions are compiled and linked. Sources come from
// files of the "shaders" folder of the run directory (with one level of
// "#include" pieces, *.sin, each a plain file name of that folder; a
// source with its pieces is at most 1 MiB), from module resources, or from
// a buffer the caller keeps. The expanded copy of a file goes to the
// user's cache folder (cache/shaders of the settings folder). On binding, the sampler uniforms "TexChan0" .. "TexChan7",
// "NumEnabledLights", "EnvMapMode" and "FogMode" are fed.
//
// Ownership: a stage's source belongs to the shader while its options bit
// (soOwnsVertex, soOwnsFragment) is set (storage service); resource data
// belongs to its module, a connected buffer to the caller, who keeps it
// until the shader is built. Building uses the sources once and empties
// both slots. Threads: loading touches files and memory only; every GL
// operation runs on the thread that owns the rendering context. Errors:
// unreadable files, short reads, missing resources and copies that cannot
// be written give false with the message; compile and link failures give
// an invalid shader (never bound) and their logs on the debug output.
#pragma once

#include <cstdint>

#include "glview/glthread.h"
#include "glview/renderinfo.h"
#include "glviewext/glviewext.h"
#include "qk/types.h"
#include "w32/handle.h"

namespace glshader {

// What a shader holds.
inline constexpr std::uint32_t skNone = 0;
inline constexpr std::uint32_t skVertexProgram = 1;
inline constexpr std::uint32_t skFragmentProgram = 2;
inline constexpr std::uint32_t skVFPrograms = 3;
inline constexpr std::uint32_t skVertexShader = 4;
inline constexpr std::uint32_t skFragmentShader = 5;
inline constexpr std::uint32_t skVFShaders = 6;
// Options bits: write the compiler and linker logs; the shader owns its
// vertex (fragment) source.
inline constexpr std::uint32_t soLogs = 1u << 0;
inline constexpr std::uint32_t soOwnsVertex = 1u << 1;
inline constexpr std::uint32_t soOwnsFragment = 1u << 2;
// Standard uniforms fed on binding.
inline constexpr std::uint32_t suNumEnabledLights = 1u << 0;
inline constexpr std::uint32_t suEnvMapMode = 1u << 1;
inline constexpr std::uint32_t suFogMode = 1u << 2;
inline constexpr int kTexChannels = 8;
// Shader ids of the classes.
inline constexpr std::uint32_t kShaderId = 0;
inline constexpr std::uint32_t kShadowVolumeShaderId = 1;
inline constexpr std::uint32_t kSwayInTheWindShaderId = 2;
inline constexpr std::uint32_t kSwayInTheWindShadowVolumeShaderId = 3;
inline constexpr std::uint32_t kBumpmapShaderId = 4;
// The longest include name and extension.
inline constexpr std::size_t kIncludeNameMax = 255;
inline constexpr std::size_t kExtensionMax = 31;

class CShader {
 public:
  CShader();
  // Frees the sources it owns that were never built.
  virtual ~CShader();
  CShader(const CShader&) = delete;
  CShader& operator=(const CShader&) = delete;

  // --- Loading, in slot order --------------------------------------------------------
  virtual qk::BOOLEAN LoadVertexProgramFromFile(qk::DWORD msgHigh, char* msg, const char* name);
  virtual qk::BOOLEAN LoadVertexShaderFromFile(qk::DWORD msgHigh, char* msg, const char* name);
  virtual qk::BOOLEAN LoadVertexProgramFromResource(qk::DWORD msgHigh, char* msg, w32::HINSTANCE module,
                                                    qk::DWORD typeHigh, const char* type, std::uint32_t id);
  virtual qk::BOOLEAN LoadVertexShaderFromResource(qk::DWORD msgHigh, char* msg, w32::HINSTANCE module,
                                                   qk::DWORD typeHigh, const char* type, std::uint32_t id);
  virtual void ConnectVertexProgramToSource(const char* data, std::uint32_t size);
  virtual void ConnectVertexShaderToSource(const char* data, std::uint32_t size);
  virtual qk::BOOLEAN LoadFragmentProgramFromFile(qk::DWORD msgHigh, char* msg, const char* name);
  virtual qk::BOOLEAN LoadFragmentShaderFromFile(qk::DWORD msgHigh, char* msg, const char* name);
  virtual qk::BOOLEAN LoadFragmentProgramFromResource(qk::DWORD msgHigh, char* msg, w32::HINSTANCE module,
                                                      qk::DWORD typeHigh, const char* type, std::uint32_t id);
  virtual qk::BOOLEAN LoadFragmentShaderFromResource(qk::DWORD msgHigh, char* msg, w32::HINSTANCE module,
                                                     qk::DWORD typeHigh, const char* type, std::uint32_t id);
  virtual void ConnectFragmentProgramToSource(const char* data, std::uint32_t size);
  virtual void ConnectFragmentShaderToSource(const char* data, std::uint32_t size);
  // Reads the file of the shaders folder with its "#include" pieces
  // expanded, and writes the expanded copy (extension + "_$$$") into the
  // user's cache; a copy that cannot be written leaves the message and
  // still loads. The slot must be empty.
  virtual qk::BOOLEAN LoadSourceFromFile(qk::DWORD msgHigh, char* msg, const char** source, std::uint32_t* length,
                                         const char* name);
  virtual qk::BOOLEAN LoadSourceFromResource(qk::DWORD msgHigh, char* msg, const char** source,
                                             std::uint32_t* length, w32::HINSTANCE module, qk::DWORD typeHigh,
                                             const char* type, std::uint32_t id);
  virtual void ConnectToSource(const char** source, std::uint32_t* length, const char* data, std::uint32_t size);
  // Writes the text under the name into the user's cache of shaders.
  virtual qk::BOOLEAN WriteSourceToFile(qk::DWORD msgHigh, char* msg, const char* data, std::uint32_t size,
                                        const char* name);

  // --- In the current rendering context -------------------------------------------
  // Compiles what the kind holds when the GL offers it (once per context)
  // and empties both source slots.
  virtual void GLBuildRCShader();
  virtual void GLFreeRCShader();
  // The program made current with its uniforms fed (GLSL kinds only).
  virtual void GLBindShader(glview::CRenderInfo* info);
  virtual void GLUnbindShader();
  virtual void DisposeData();
  virtual void GetDataLocation();
  virtual void SetData(glview::CRenderInfo* info);
  virtual qk::BOOLEAN CompileVertexProgram();
  virtual qk::BOOLEAN CompileFragmentProgram();
  virtual qk::BOOLEAN CompileVFPrograms();
  virtual qk::BOOLEAN CompileVertexShader();
  virtual qk::BOOLEAN CompileFragmentShader();
  virtual qk::BOOLEAN CompileVFShaders();
  virtual std::uint32_t GetShaderId();

  void ClearTexArrays();

  std::uint32_t kind = skNone;
  qk::BOOLEAN valid = 0;
  const char* vertexSource = nullptr;
  std::uint32_t vertexSourceLength = 0;
  const char* fragmentSource = nullptr;
  std::uint32_t fragmentSourceLength = 0;
  GLhandleARB programObject = 0;
  qk::BOOLEAN built = 0;
  // The thread whose context holds the program.
  glview::CBuildingThread builtOn;
  std::uint32_t texChannels = 0;
  std::int32_t texChanLocations[kTexChannels];
  std::uint32_t standardUniforms = 0;
  std::int32_t numEnabledLights = 1;
  std::int32_t numEnabledLightsLocation = -1;
  std::int32_t envMapModeLocation = -1;
  std::int32_t fogModeLocation = -1;
  std::uint32_t options = soLogs;

 protected:
  // Fixed attribute locations bound between attaching and linking (none here).
  virtual void BindAttributeLocations();

 private:
  void VertexKind(bool glsl);
  void FragmentKind(bool glsl);
  // Compiles and links the stages given; false with every object deleted.
  bool CompileProgram(bool vertex, bool fragment, const char* linkerName);
  void ReleaseSlots();
};

// The module's run-once initialiser: glview, the framework's events module,
// glview_, glviewext, glmodel and dbgcon.
void Init_();
// For tests: how many times Init_ was called.
qk::DWORD InitCallCount();

}  // namespace glshader
