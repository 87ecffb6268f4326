// The extension loader: driver strings and version numbers, vendor codes,
// driver workarounds, extension flags and entry points, loaded once, with
// the current context or a hidden one of its own.
#include "glviewext/glviewext.h"

#include <atomic>
#include <cstring>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "dbgcon/dbgcon.h"
#include "glview/glsettings.h"
#include "qkgl/wgl.h"
#include "rtbase/str.h"
#include "glview/glview.h"
#include "views/view.h"
#include "views/vview.h"

namespace glviewext {

// Set as the very last step of Load, so a nonzero value means every extension row was processed
// and the texture limit was read. Initialize3DSystem tests it to return early, and Init clears it
// to allow another load. The other globals are not cleared by Init; they hold their previous
// values until Load overwrites them.
qk::BOOLEAN Initialized = 0;
// The three driver strings are 256-byte buffers filled by Copy, which passes 255 as the limit. The
// renderer checks in Load read the buffer rather than the driver's own text, so they see whatever
// fitted in it.
TStr255_ VendorString{};
TStr255_ RendererString{};
TStr255_ VersionString{};
// Zero equals kVendorNone, which is also what Load stores when the vendor or the renderer string
// is missing. A vendor string with an unrecognised first word gives kVendorOther instead, so the
// two cases can be told apart.
std::uint32_t VendorId = 0;
// The three numbers are the first three items of the version string split at blanks and dots. A
// part that is missing or not a plain number reads as 0, so "1.4" and "1.4.0" produce the same
// values here.
std::uint32_t MajorVersion = 0;
std::uint32_t MinorVersion = 0;
std::uint32_t ReleaseVersion = 0;
// Stays 0 until a load runs to its end, and is also 0 when OpenGL does not answer the query. Code
// that divides by it or sizes a texture from it depends on Initialized being set.
std::int32_t MaxTextureSize = 0;
// Each workaround flag is recomputed by every Load from the vendor code, version and renderer. The
// first four are settled before the extension loop because two of its rules read them; the last
// two are settled inside it, once the buffer object entry points are complete.
qk::BOOLEAN DriverError01_BufferFillShortcut = 0;
qk::BOOLEAN DriverError02_Intel_MultitextureFake = 0;
qk::BOOLEAN DriverError03_S3_MultitextureCrash = 0;
qk::BOOLEAN DriverError04_NV_FaultyVBOs = 0;
qk::BOOLEAN DriverError05_ATI_ShareVBOs = 0;
qk::BOOLEAN DriverError05_NV_DisposeVBOsDeadlock = 0;
qk::BOOLEAN glviewext_GL_VERSION_1_2 = 0;
// Derived from six extension flags after all of them are known. It is not an extension name of its
// own, so it has no row in kExtensions.
qk::BOOLEAN glviewext_GLSL = 0;

// From here on each extension flag is followed by the entry points that belong to it. The flag is
// what tells a caller whether the pointers apply: under some rules a pointer keeps an earlier
// address when its flag is off, so a non-null pointer alone proves nothing.
qk::BOOLEAN glviewext_GL_ARB_multitexture = 0;
PFNGLACTIVETEXTUREARBPROC glActiveTextureARB = nullptr;
PFNGLCLIENTACTIVETEXTUREARBPROC glClientActiveTextureARB = nullptr;
PFNGLMULTITEXCOORD1DARBPROC glMultiTexCoord1dARB = nullptr;
PFNGLMULTITEXCOORD1DVARBPROC glMultiTexCoord1dvARB = nullptr;
PFNGLMULTITEXCOORD1FARBPROC glMultiTexCoord1fARB = nullptr;
PFNGLMULTITEXCOORD1FVARBPROC glMultiTexCoord1fvARB = nullptr;
PFNGLMULTITEXCOORD1IARBPROC glMultiTexCoord1iARB = nullptr;
PFNGLMULTITEXCOORD1IVARBPROC glMultiTexCoord1ivARB = nullptr;
PFNGLMULTITEXCOORD1SARBPROC glMultiTexCoord1sARB = nullptr;
PFNGLMULTITEXCOORD1SVARBPROC glMultiTexCoord1svARB = nullptr;
PFNGLMULTITEXCOORD2DARBPROC glMultiTexCoord2dARB = nullptr;
PFNGLMULTITEXCOORD2DVARBPROC glMultiTexCoord2dvARB = nullptr;
PFNGLMULTITEXCOORD2FARBPROC glMultiTexCoord2fARB = nullptr;
PFNGLMULTITEXCOORD2FVARBPROC glMultiTexCoord2fvARB = nullptr;
PFNGLMULTITEXCOORD2IARBPROC glMultiTexCoord2iARB = nullptr;
PFNGLMULTITEXCOORD2IVARBPROC glMultiTexCoord2ivARB = nullptr;
PFNGLMULTITEXCOORD2SARBPROC glMultiTexCoord2sARB = nullptr;
PFNGLMULTITEXCOORD2SVARBPROC glMultiTexCoord2svARB = nullptr;
PFNGLMULTITEXCOORD3DARBPROC glMultiTexCoord3dARB = nullptr;
PFNGLMULTITEXCOORD3DVARBPROC glMultiTexCoord3dvARB = nullptr;
PFNGLMULTITEXCOORD3FARBPROC glMultiTexCoord3fARB = nullptr;
PFNGLMULTITEXCOORD3FVARBPROC glMultiTexCoord3fvARB = nullptr;
PFNGLMULTITEXCOORD3IARBPROC glMultiTexCoord3iARB = nullptr;
PFNGLMULTITEXCOORD3IVARBPROC glMultiTexCoord3ivARB = nullptr;
PFNGLMULTITEXCOORD3SARBPROC glMultiTexCoord3sARB = nullptr;
PFNGLMULTITEXCOORD3SVARBPROC glMultiTexCoord3svARB = nullptr;
PFNGLMULTITEXCOORD4DARBPROC glMultiTexCoord4dARB = nullptr;
PFNGLMULTITEXCOORD4DVARBPROC glMultiTexCoord4dvARB = nullptr;
PFNGLMULTITEXCOORD4FARBPROC glMultiTexCoord4fARB = nullptr;
PFNGLMULTITEXCOORD4FVARBPROC glMultiTexCoord4fvARB = nullptr;
PFNGLMULTITEXCOORD4IARBPROC glMultiTexCoord4iARB = nullptr;
PFNGLMULTITEXCOORD4IVARBPROC glMultiTexCoord4ivARB = nullptr;
PFNGLMULTITEXCOORD4SARBPROC glMultiTexCoord4sARB = nullptr;
PFNGLMULTITEXCOORD4SVARBPROC glMultiTexCoord4svARB = nullptr;
qk::BOOLEAN glviewext_GL_HP_occlusion_test = 0;
qk::BOOLEAN glviewext_GL_NV_occlusion_query = 0;
PFNGLGENOCCLUSIONQUERIESNVPROC glGenOcclusionQueriesNV = nullptr;
PFNGLDELETEOCCLUSIONQUERIESNVPROC glDeleteOcclusionQueriesNV = nullptr;
PFNGLISOCCLUSIONQUERYNVPROC glIsOcclusionQueryNV = nullptr;
PFNGLBEGINOCCLUSIONQUERYNVPROC glBeginOcclusionQueryNV = nullptr;
PFNGLENDOCCLUSIONQUERYNVPROC glEndOcclusionQueryNV = nullptr;
PFNGLGETOCCLUSIONQUERYIVNVPROC glGetOcclusionQueryivNV = nullptr;
PFNGLGETOCCLUSIONQUERYUIVNVPROC glGetOcclusionQueryuivNV = nullptr;
qk::BOOLEAN glviewext_GL_ARB_occlusion_query = 0;
PFNGLGENQUERIESARBPROC glGenQueriesARB = nullptr;
PFNGLDELETEQUERIESARBPROC glDeleteQueriesARB = nullptr;
PFNGLISQUERYARBPROC glIsQueryARB = nullptr;
PFNGLBEGINQUERYARBPROC glBeginQueryARB = nullptr;
PFNGLENDQUERYARBPROC glEndQueryARB = nullptr;
PFNGLGETQUERYIVARBPROC glGetQueryivARB = nullptr;
PFNGLGETQUERYOBJECTIVARBPROC glGetQueryObjectivARB = nullptr;
PFNGLGETQUERYOBJECTUIVARBPROC glGetQueryObjectuivARB = nullptr;
qk::BOOLEAN glviewext_GL_NV_point_sprite = 0;
PFNGLPOINTPARAMETERINVPROC glPointPprameteriNV = nullptr;
PFNGLPOINTPARAMETERIVNVPROC glPointParameterivNV = nullptr;
qk::BOOLEAN glviewext_GL_EXT_stencil_two_side = 0;
PFNGLACTIVESTENCILFACEEXTPROC glActiveStencilFaceEXT = nullptr;
qk::BOOLEAN glviewext_GL_NV_stencil_two_side = 0;
PFNGLACTIVESTENCILFACENVPROC glActiveStencilFaceNV = nullptr;
qk::BOOLEAN glviewext_GL_EXT_stencil_wrap = 0;
qk::BOOLEAN glviewext_GL_ARB_vertex_buffer_object = 0;
PFNGLBINDBUFFERARBPROC glBindBufferARB = nullptr;
PFNGLDELETEBUFFERSARBPROC glDeleteBuffersARB = nullptr;
PFNGLGENBUFFERSARBPROC glGenBuffersARB = nullptr;
PFNGLISBUFFERARBPROC glIsBufferARB = nullptr;
PFNGLBUFFERDATAARBPROC glBufferDataARB = nullptr;
PFNGLBUFFERSUBDATAARBPROC glBufferSubDataARB = nullptr;
PFNGLGETBUFFERSUBDATAARBPROC glGetBufferSubDataARB = nullptr;
PFNGLMAPBUFFERARBPROC glMapBufferARB = nullptr;
PFNGLUNMAPBUFFERARBPROC glUnmapBufferARB = nullptr;
PFNGLGETBUFFERPARAMETERIVARBPROC glGetBufferParameterivARB = nullptr;
PFNGLGETBUFFERPOINTERVARBPROC glGetBufferPointervARB = nullptr;
qk::BOOLEAN glviewext_GL_ARB_shader_objects = 0;
PFNGLDELETEOBJECTARBPROC glDeleteObjectARB = nullptr;
PFNGLGETHANDLEARBPROC glGetHandleARB = nullptr;
PFNGLDETACHOBJECTARBPROC glDetachObjectARB = nullptr;
PFNGLCREATESHADEROBJECTARBPROC glCreateShaderObjectARB = nullptr;
PFNGLSHADERSOURCEARBPROC glShaderSourceARB = nullptr;
PFNGLCOMPILESHADERARBPROC glCompileShaderARB = nullptr;
PFNGLCREATEPROGRAMOBJECTARBPROC glCreateProgramObjectARB = nullptr;
PFNGLATTACHOBJECTARBPROC glAttachObjectARB = nullptr;
PFNGLLINKPROGRAMARBPROC glLinkProgramARB = nullptr;
PFNGLUSEPROGRAMOBJECTARBPROC glUseProgramObjectARB = nullptr;
PFNGLVALIDATEPROGRAMARBPROC glValidateProgramARB = nullptr;
PFNGLUNIFORM1FARBPROC glUniform1fARB = nullptr;
PFNGLUNIFORM2FARBPROC glUniform2fARB = nullptr;
PFNGLUNIFORM3FARBPROC glUniform3fARB = nullptr;
PFNGLUNIFORM4FARBPROC glUniform4fARB = nullptr;
PFNGLUNIFORM1IARBPROC glUniform1iARB = nullptr;
PFNGLUNIFORM2IARBPROC glUniform2iARB = nullptr;
PFNGLUNIFORM3IARBPROC glUniform3iARB = nullptr;
PFNGLUNIFORM4IARBPROC glUniform4iARB = nullptr;
PFNGLUNIFORM1FVARBPROC glUniform1fvARB = nullptr;
PFNGLUNIFORM2FVARBPROC glUniform2fvARB = nullptr;
PFNGLUNIFORM3FVARBPROC glUniform3fvARB = nullptr;
PFNGLUNIFORM4FVARBPROC glUniform4fvARB = nullptr;
PFNGLUNIFORM1IVARBPROC glUniform1ivARB = nullptr;
PFNGLUNIFORM2IVARBPROC glUniform2ivARB = nullptr;
PFNGLUNIFORM3IVARBPROC glUniform3ivARB = nullptr;
PFNGLUNIFORM4IVARBPROC glUniform4ivARB = nullptr;
PFNGLUNIFORMMATRIX2FVARBPROC glUniformMatrix2fvARB = nullptr;
PFNGLUNIFORMMATRIX3FVARBPROC glUniformMatrix3fvARB = nullptr;
PFNGLUNIFORMMATRIX4FVARBPROC glUniformMatrix4fvARB = nullptr;
PFNGLGETOBJECTPARAMETERFVARBPROC glGetObjectParameterfvARB = nullptr;
PFNGLGETOBJECTPARAMETERIVARBPROC glGetObjectParameterivARB = nullptr;
PFNGLGETINFOLOGARBPROC glGetInfoLogARB = nullptr;
PFNGLGETATTACHEDOBJECTSARBPROC glGetAttachedObjectsARB = nullptr;
PFNGLGETUNIFORMLOCATIONARBPROC glGetUniformLocationARB = nullptr;
PFNGLGETACTIVEUNIFORMARBPROC glGetActiveUniformARB = nullptr;
PFNGLGETUNIFORMFVARBPROC glGetUniformfvARB = nullptr;
PFNGLGETUNIFORMIVARBPROC glGetUniformivARB = nullptr;
PFNGLGETSHADERSOURCEARBPROC glGetShaderSourceARB = nullptr;
qk::BOOLEAN glviewext_GL_ARB_vertex_shader = 0;
PFNGLBINDATTRIBLOCATIONARBPROC glBindAttribLocationARB = nullptr;
PFNGLGETACTIVEATTRIBARBPROC glGetActiveAttribARB = nullptr;
PFNGLGETATTRIBLOCATIONARBPROC glGetAttribLocationARB = nullptr;
qk::BOOLEAN glviewext_GL_ARB_fragment_shader = 0;
qk::BOOLEAN glviewext_GL_ARB_shading_language_100 = 0;
qk::BOOLEAN glviewext_GL_ARB_vertex_program = 0;
PFNGLVERTEXATTRIB1DARBPROC glVertexAttrib1dARB = nullptr;
PFNGLVERTEXATTRIB1DVARBPROC glVertexAttrib1dvARB = nullptr;
PFNGLVERTEXATTRIB1FARBPROC glVertexAttrib1fARB = nullptr;
PFNGLVERTEXATTRIB1FVARBPROC glVertexAttrib1fvARB = nullptr;
PFNGLVERTEXATTRIB1SARBPROC glVertexAttrib1sARB = nullptr;
PFNGLVERTEXATTRIB1SVARBPROC glVertexAttrib1svARB = nullptr;
PFNGLVERTEXATTRIB2DARBPROC glVertexAttrib2dARB = nullptr;
PFNGLVERTEXATTRIB2DVARBPROC glVertexAttrib2dvARB = nullptr;
PFNGLVERTEXATTRIB2FARBPROC glVertexAttrib2fARB = nullptr;
PFNGLVERTEXATTRIB2FVARBPROC glVertexAttrib2fvARB = nullptr;
PFNGLVERTEXATTRIB2SARBPROC glVertexAttrib2sARB = nullptr;
PFNGLVERTEXATTRIB2SVARBPROC glVertexAttrib2svARB = nullptr;
PFNGLVERTEXATTRIB3DARBPROC glVertexAttrib3dARB = nullptr;
PFNGLVERTEXATTRIB3DVARBPROC glVertexAttrib3dvARB = nullptr;
PFNGLVERTEXATTRIB3FARBPROC glVertexAttrib3fARB = nullptr;
PFNGLVERTEXATTRIB3FVARBPROC glVertexAttrib3fvARB = nullptr;
PFNGLVERTEXATTRIB3SARBPROC glVertexAttrib3sARB = nullptr;
PFNGLVERTEXATTRIB3SVARBPROC glVertexAttrib3svARB = nullptr;
PFNGLVERTEXATTRIB4NBVARBPROC glVertexAttrib4NbvARB = nullptr;
PFNGLVERTEXATTRIB4NIVARBPROC glVertexAttrib4NivARB = nullptr;
PFNGLVERTEXATTRIB4NSVARBPROC glVertexAttrib4NsvARB = nullptr;
PFNGLVERTEXATTRIB4NUBARBPROC glVertexAttrib4NubARB = nullptr;
PFNGLVERTEXATTRIB4NUBVARBPROC glVertexAttrib4NubvARB = nullptr;
PFNGLVERTEXATTRIB4NUIVARBPROC glVertexAttrib4NuivARB = nullptr;
PFNGLVERTEXATTRIB4NUSVARBPROC glVertexAttrib4NusvARB = nullptr;
PFNGLVERTEXATTRIB4BVARBPROC glVertexAttrib4bvARB = nullptr;
PFNGLVERTEXATTRIB4DARBPROC glVertexAttrib4dARB = nullptr;
PFNGLVERTEXATTRIB4DVARBPROC glVertexAttrib4dvARB = nullptr;
PFNGLVERTEXATTRIB4FARBPROC glVertexAttrib4fARB = nullptr;
PFNGLVERTEXATTRIB4FVARBPROC glVertexAttrib4fvARB = nullptr;
PFNGLVERTEXATTRIB4IVARBPROC glVertexAttrib4ivARB = nullptr;
PFNGLVERTEXATTRIB4SARBPROC glVertexAttrib4sARB = nullptr;
PFNGLVERTEXATTRIB4SVARBPROC glVertexAttrib4svARB = nullptr;
PFNGLVERTEXATTRIB4UBVARBPROC glVertexAttrib4ubvARB = nullptr;
PFNGLVERTEXATTRIB4UIVARBPROC glVertexAttrib4uivARB = nullptr;
PFNGLVERTEXATTRIB4USVARBPROC glVertexAttrib4usvARB = nullptr;
PFNGLVERTEXATTRIBPOINTERARBPROC glVertexAttribPointerARB = nullptr;
PFNGLENABLEVERTEXATTRIBARRAYARBPROC glEnableVertexAttribArrayARB = nullptr;
PFNGLDISABLEVERTEXATTRIBARRAYARBPROC glDisableVertexAttribArrayARB = nullptr;
PFNGLPROGRAMSTRINGARBPROC glProgramStringARB = nullptr;
PFNGLBINDPROGRAMARBPROC glBindProgramARB = nullptr;
PFNGLDELETEPROGRAMSARBPROC glDeleteProgramsARB = nullptr;
PFNGLGENPROGRAMSARBPROC glGenProgramsARB = nullptr;
PFNGLPROGRAMENVPARAMETER4DARBPROC glProgramEnvParameter4dARB = nullptr;
PFNGLPROGRAMENVPARAMETER4DVARBPROC glProgramEnvParameter4dvARB = nullptr;
PFNGLPROGRAMENVPARAMETER4FARBPROC glProgramEnvParameter4fARB = nullptr;
PFNGLPROGRAMENVPARAMETER4FVARBPROC glProgramEnvParameter4fvARB = nullptr;
PFNGLPROGRAMLOCALPARAMETER4DARBPROC glProgramLocalParameter4dARB = nullptr;
PFNGLPROGRAMLOCALPARAMETER4DVARBPROC glProgramLocalParameter4dvARB = nullptr;
PFNGLPROGRAMLOCALPARAMETER4FARBPROC glProgramLocalParameter4fARB = nullptr;
PFNGLPROGRAMLOCALPARAMETER4FVARBPROC glProgramLocalParameter4fvARB = nullptr;
PFNGLGETPROGRAMENVPARAMETERDVARBPROC glGetProgramEnvParameterdvARB = nullptr;
PFNGLGETPROGRAMENVPARAMETERFVARBPROC glGetProgramEnvParameterfvARB = nullptr;
PFNGLGETPROGRAMLOCALPARAMETERDVARBPROC glGetProgramLocalParameterdvARB = nullptr;
PFNGLGETPROGRAMLOCALPARAMETERFVARBPROC glGetProgramLocalParameterfvARB = nullptr;
PFNGLGETPROGRAMIVARBPROC glGetProgramivARB = nullptr;
PFNGLGETPROGRAMSTRINGARBPROC glGetProgramStringARB = nullptr;
PFNGLGETVERTEXATTRIBDVARBPROC glGetVertexAttribdvARB = nullptr;
PFNGLGETVERTEXATTRIBFVARBPROC glGetVertexAttribfvARB = nullptr;
PFNGLGETVERTEXATTRIBIVARBPROC glGetVertexAttribivARB = nullptr;
PFNGLGETVERTEXATTRIBPOINTERVARBPROC glGetVertexAttribPointervARB = nullptr;
PFNGLISPROGRAMARBPROC glIsProgramARB = nullptr;
qk::BOOLEAN glviewext_GL_ARB_fragment_program = 0;

namespace {

// The vendor's first word is compared up to this many characters.
constexpr std::size_t kVendorWordMax = 63;
// The Intel driver builds from this one on have working multitexturing.
constexpr std::uint32_t kIntelFixedBuild = 3510;
// The side of the hidden context that loads the state without a view.
constexpr int kHiddenSide = 10;
// Copied into a string global when the driver returns null. For the renderer it is also split into
// words later, where a single word cannot match the two-word GeForce4 test.
const char kUnknown[] = "unknown";

// Pairs the name asked of the driver with the code that stores the answer. A setter is used
// because each global has its own function pointer type: the cast from void* is made in the lambda
// for that type, and the loader can walk all tables alike. The lambdas capture nothing, which is
// what lets them convert to a plain function pointer.
struct TEntryPoint {
  // The exact, case-sensitive name passed to getProcAddress. It need not equal the name of the
  // global that the setter writes.
  const char* name;
  // Takes the address found, or null to clear the global.
  void (*set)(void* entry);
};

// What happens to an extension's entry points and flag.
enum TRule {
  // Also used for the rows that have no entry points, where there is nothing to keep or to clear.
  // On a first load the kept values are the null pointers the globals start with.
  kKeepWhenOff,         // pointers keep their values when the flag is off
  // Matters when the state is loaded more than once, for instance after SetDriver: addresses from
  // an earlier load do not survive an extension that is now absent.
  kNullWhenOff,         // pointers become null when it is off
  // The flag is forced off even though the driver advertises the extension, and because the row
  // then counts as off, its pointers are nulled too.
  kMultitexture,        // null when off; off on the two multitexturing workarounds
  // A completed row of this kind also decides the two DriverError05 flags, so the rule covers more
  // than the handling of pointers.
  kVertexBufferObject,  // keep; off on the faulty-buffers workaround; all entry points required
};

// One row of the loader's table. Adding an extension takes a flag global, its pointer globals, an
// entry table if it has functions, and a row in kExtensions; the loop in Load needs no change
// unless a new rule is wanted.
struct TExtension {
  const char* name;
  // Points at the public global, so writing through it in Load is what publishes the flag, and
  // FlagOf reads the same variable back.
  qk::BOOLEAN* flag;
  // May be null only together with a count of 0, since the loops index it without a null check.
  const TEntryPoint* entries;
  std::size_t count;
  TRule rule;
};

// The name and the global appear on the same line in each entry, and the compiler cannot check
// that they match: a mismatch would store a function of one signature in a pointer of another. The
// order inside a table has no effect under this rule, because every entry is looked up whatever
// the earlier ones returned.
const TEntryPoint kARBmultitexture[] = {
    {"glActiveTextureARB", [](void* p) { glActiveTextureARB = reinterpret_cast<PFNGLACTIVETEXTUREARBPROC>(p); }},
    {"glClientActiveTextureARB", [](void* p) { glClientActiveTextureARB = reinterpret_cast<PFNGLCLIENTACTIVETEXTUREARBPROC>(p); }},
    {"glMultiTexCoord1dARB", [](void* p) { glMultiTexCoord1dARB = reinterpret_cast<PFNGLMULTITEXCOORD1DARBPROC>(p); }},
    {"glMultiTexCoord1dvARB", [](void* p) { glMultiTexCoord1dvARB = reinterpret_cast<PFNGLMULTITEXCOORD1DVARBPROC>(p); }},
    {"glMultiTexCoord1fARB", [](void* p) { glMultiTexCoord1fARB = reinterpret_cast<PFNGLMULTITEXCOORD1FARBPROC>(p); }},
    {"glMultiTexCoord1fvARB", [](void* p) { glMultiTexCoord1fvARB = reinterpret_cast<PFNGLMULTITEXCOORD1FVARBPROC>(p); }},
    {"glMultiTexCoord1iARB", [](void* p) { glMultiTexCoord1iARB = reinterpret_cast<PFNGLMULTITEXCOORD1IARBPROC>(p); }},
    {"glMultiTexCoord1ivARB", [](void* p) { glMultiTexCoord1ivARB = reinterpret_cast<PFNGLMULTITEXCOORD1IVARBPROC>(p); }},
    {"glMultiTexCoord1sARB", [](void* p) { glMultiTexCoord1sARB = reinterpret_cast<PFNGLMULTITEXCOORD1SARBPROC>(p); }},
    {"glMultiTexCoord1svARB", [](void* p) { glMultiTexCoord1svARB = reinterpret_cast<PFNGLMULTITEXCOORD1SVARBPROC>(p); }},
    {"glMultiTexCoord2dARB", [](void* p) { glMultiTexCoord2dARB = reinterpret_cast<PFNGLMULTITEXCOORD2DARBPROC>(p); }},
    {"glMultiTexCoord2dvARB", [](void* p) { glMultiTexCoord2dvARB = reinterpret_cast<PFNGLMULTITEXCOORD2DVARBPROC>(p); }},
    {"glMultiTexCoord2fARB", [](void* p) { glMultiTexCoord2fARB = reinterpret_cast<PFNGLMULTITEXCOORD2FARBPROC>(p); }},
    {"glMultiTexCoord2fvARB", [](void* p) { glMultiTexCoord2fvARB = reinterpret_cast<PFNGLMULTITEXCOORD2FVARBPROC>(p); }},
    {"glMultiTexCoord2iARB", [](void* p) { glMultiTexCoord2iARB = reinterpret_cast<PFNGLMULTITEXCOORD2IARBPROC>(p); }},
    {"glMultiTexCoord2ivARB", [](void* p) { glMultiTexCoord2ivARB = reinterpret_cast<PFNGLMULTITEXCOORD2IVARBPROC>(p); }},
    {"glMultiTexCoord2sARB", [](void* p) { glMultiTexCoord2sARB = reinterpret_cast<PFNGLMULTITEXCOORD2SARBPROC>(p); }},
    {"glMultiTexCoord2svARB", [](void* p) { glMultiTexCoord2svARB = reinterpret_cast<PFNGLMULTITEXCOORD2SVARBPROC>(p); }},
    {"glMultiTexCoord3dARB", [](void* p) { glMultiTexCoord3dARB = reinterpret_cast<PFNGLMULTITEXCOORD3DARBPROC>(p); }},
    {"glMultiTexCoord3dvARB", [](void* p) { glMultiTexCoord3dvARB = reinterpret_cast<PFNGLMULTITEXCOORD3DVARBPROC>(p); }},
    {"glMultiTexCoord3fARB", [](void* p) { glMultiTexCoord3fARB = reinterpret_cast<PFNGLMULTITEXCOORD3FARBPROC>(p); }},
    {"glMultiTexCoord3fvARB", [](void* p) { glMultiTexCoord3fvARB = reinterpret_cast<PFNGLMULTITEXCOORD3FVARBPROC>(p); }},
    {"glMultiTexCoord3iARB", [](void* p) { glMultiTexCoord3iARB = reinterpret_cast<PFNGLMULTITEXCOORD3IARBPROC>(p); }},
    {"glMultiTexCoord3ivARB", [](void* p) { glMultiTexCoord3ivARB = reinterpret_cast<PFNGLMULTITEXCOORD3IVARBPROC>(p); }},
    {"glMultiTexCoord3sARB", [](void* p) { glMultiTexCoord3sARB = reinterpret_cast<PFNGLMULTITEXCOORD3SARBPROC>(p); }},
    {"glMultiTexCoord3svARB", [](void* p) { glMultiTexCoord3svARB = reinterpret_cast<PFNGLMULTITEXCOORD3SVARBPROC>(p); }},
    {"glMultiTexCoord4dARB", [](void* p) { glMultiTexCoord4dARB = reinterpret_cast<PFNGLMULTITEXCOORD4DARBPROC>(p); }},
    {"glMultiTexCoord4dvARB", [](void* p) { glMultiTexCoord4dvARB = reinterpret_cast<PFNGLMULTITEXCOORD4DVARBPROC>(p); }},
    {"glMultiTexCoord4fARB", [](void* p) { glMultiTexCoord4fARB = reinterpret_cast<PFNGLMULTITEXCOORD4FARBPROC>(p); }},
    {"glMultiTexCoord4fvARB", [](void* p) { glMultiTexCoord4fvARB = reinterpret_cast<PFNGLMULTITEXCOORD4FVARBPROC>(p); }},
    {"glMultiTexCoord4iARB", [](void* p) { glMultiTexCoord4iARB = reinterpret_cast<PFNGLMULTITEXCOORD4IARBPROC>(p); }},
    {"glMultiTexCoord4ivARB", [](void* p) { glMultiTexCoord4ivARB = reinterpret_cast<PFNGLMULTITEXCOORD4IVARBPROC>(p); }},
    {"glMultiTexCoord4sARB", [](void* p) { glMultiTexCoord4sARB = reinterpret_cast<PFNGLMULTITEXCOORD4SARBPROC>(p); }},
    {"glMultiTexCoord4svARB", [](void* p) { glMultiTexCoord4svARB = reinterpret_cast<PFNGLMULTITEXCOORD4SVARBPROC>(p); }},
};
// Loaded independently of the ARB occlusion queries below. A driver that advertises both names
// gets both flags and both sets of pointers, and the choice between them is left to the caller.
const TEntryPoint kNVocclusionquery[] = {
    {"glGenOcclusionQueriesNV", [](void* p) { glGenOcclusionQueriesNV = reinterpret_cast<PFNGLGENOCCLUSIONQUERIESNVPROC>(p); }},
    {"glDeleteOcclusionQueriesNV", [](void* p) { glDeleteOcclusionQueriesNV = reinterpret_cast<PFNGLDELETEOCCLUSIONQUERIESNVPROC>(p); }},
    {"glIsOcclusionQueryNV", [](void* p) { glIsOcclusionQueryNV = reinterpret_cast<PFNGLISOCCLUSIONQUERYNVPROC>(p); }},
    {"glBeginOcclusionQueryNV", [](void* p) { glBeginOcclusionQueryNV = reinterpret_cast<PFNGLBEGINOCCLUSIONQUERYNVPROC>(p); }},
    {"glEndOcclusionQueryNV", [](void* p) { glEndOcclusionQueryNV = reinterpret_cast<PFNGLENDOCCLUSIONQUERYNVPROC>(p); }},
    {"glGetOcclusionQueryivNV", [](void* p) { glGetOcclusionQueryivNV = reinterpret_cast<PFNGLGETOCCLUSIONQUERYIVNVPROC>(p); }},
    {"glGetOcclusionQueryuivNV", [](void* p) { glGetOcclusionQueryuivNV = reinterpret_cast<PFNGLGETOCCLUSIONQUERYUIVNVPROC>(p); }},
};
// These have their own flag and pointers and do not replace the NV set above. When the extension
// is off they are nulled.
const TEntryPoint kARBocclusionquery[] = {
    {"glGenQueriesARB", [](void* p) { glGenQueriesARB = reinterpret_cast<PFNGLGENQUERIESARBPROC>(p); }},
    {"glDeleteQueriesARB", [](void* p) { glDeleteQueriesARB = reinterpret_cast<PFNGLDELETEQUERIESARBPROC>(p); }},
    {"glIsQueryARB", [](void* p) { glIsQueryARB = reinterpret_cast<PFNGLISQUERYARBPROC>(p); }},
    {"glBeginQueryARB", [](void* p) { glBeginQueryARB = reinterpret_cast<PFNGLBEGINQUERYARBPROC>(p); }},
    {"glEndQueryARB", [](void* p) { glEndQueryARB = reinterpret_cast<PFNGLENDQUERYARBPROC>(p); }},
    {"glGetQueryivARB", [](void* p) { glGetQueryivARB = reinterpret_cast<PFNGLGETQUERYIVARBPROC>(p); }},
    {"glGetQueryObjectivARB", [](void* p) { glGetQueryObjectivARB = reinterpret_cast<PFNGLGETQUERYOBJECTIVARBPROC>(p); }},
    {"glGetQueryObjectuivARB", [](void* p) { glGetQueryObjectuivARB = reinterpret_cast<PFNGLGETQUERYOBJECTUIVARBPROC>(p); }},
};
// The driver is asked for the string on the left, so the first entry finds glPointParameteriNV
// although the global that receives it is spelled differently.
const TEntryPoint kNVpointsprite[] = {
    {"glPointParameteriNV", [](void* p) { glPointPprameteriNV = reinterpret_cast<PFNGLPOINTPARAMETERINVPROC>(p); }},
    {"glPointParameterivNV", [](void* p) { glPointParameterivNV = reinterpret_cast<PFNGLPOINTPARAMETERIVNVPROC>(p); }},
};
// The EXT and NV forms of two-sided stencil each have a one-entry table, because their functions
// have separate names and pointer types and a driver may advertise either one alone.
const TEntryPoint kEXTstenciltwoside[] = {
    {"glActiveStencilFaceEXT", [](void* p) { glActiveStencilFaceEXT = reinterpret_cast<PFNGLACTIVESTENCILFACEEXTPROC>(p); }},
};
const TEntryPoint kNVstenciltwoside[] = {
    {"glActiveStencilFaceNV", [](void* p) { glActiveStencilFaceNV = reinterpret_cast<PFNGLACTIVESTENCILFACENVPROC>(p); }},
};
// Here the order shows when something is missing. Load stores the addresses one by one and stops
// at the first null: if glBufferDataARB is absent, the four pointers before it are already set,
// while it and the ones after it keep their former values and the flag is cleared.
const TEntryPoint kARBvertexbufferobject[] = {
    {"glBindBufferARB", [](void* p) { glBindBufferARB = reinterpret_cast<PFNGLBINDBUFFERARBPROC>(p); }},
    {"glDeleteBuffersARB", [](void* p) { glDeleteBuffersARB = reinterpret_cast<PFNGLDELETEBUFFERSARBPROC>(p); }},
    {"glGenBuffersARB", [](void* p) { glGenBuffersARB = reinterpret_cast<PFNGLGENBUFFERSARBPROC>(p); }},
    {"glIsBufferARB", [](void* p) { glIsBufferARB = reinterpret_cast<PFNGLISBUFFERARBPROC>(p); }},
    {"glBufferDataARB", [](void* p) { glBufferDataARB = reinterpret_cast<PFNGLBUFFERDATAARBPROC>(p); }},
    {"glBufferSubDataARB", [](void* p) { glBufferSubDataARB = reinterpret_cast<PFNGLBUFFERSUBDATAARBPROC>(p); }},
    {"glGetBufferSubDataARB", [](void* p) { glGetBufferSubDataARB = reinterpret_cast<PFNGLGETBUFFERSUBDATAARBPROC>(p); }},
    {"glMapBufferARB", [](void* p) { glMapBufferARB = reinterpret_cast<PFNGLMAPBUFFERARBPROC>(p); }},
    {"glUnmapBufferARB", [](void* p) { glUnmapBufferARB = reinterpret_cast<PFNGLUNMAPBUFFERARBPROC>(p); }},
    {"glGetBufferParameterivARB", [](void* p) { glGetBufferParameterivARB = reinterpret_cast<PFNGLGETBUFFERPARAMETERIVARBPROC>(p); }},
    {"glGetBufferPointervARB", [](void* p) { glGetBufferPointervARB = reinterpret_cast<PFNGLGETBUFFERPOINTERVARBPROC>(p); }},
};
// Part of the group that glviewext_GLSL requires. The pointers are kept when the extension is off,
// so callers go by the flag.
const TEntryPoint kARBshaderobjects[] = {
    {"glDeleteObjectARB", [](void* p) { glDeleteObjectARB = reinterpret_cast<PFNGLDELETEOBJECTARBPROC>(p); }},
    {"glGetHandleARB", [](void* p) { glGetHandleARB = reinterpret_cast<PFNGLGETHANDLEARBPROC>(p); }},
    {"glDetachObjectARB", [](void* p) { glDetachObjectARB = reinterpret_cast<PFNGLDETACHOBJECTARBPROC>(p); }},
    {"glCreateShaderObjectARB", [](void* p) { glCreateShaderObjectARB = reinterpret_cast<PFNGLCREATESHADEROBJECTARBPROC>(p); }},
    {"glShaderSourceARB", [](void* p) { glShaderSourceARB = reinterpret_cast<PFNGLSHADERSOURCEARBPROC>(p); }},
    {"glCompileShaderARB", [](void* p) { glCompileShaderARB = reinterpret_cast<PFNGLCOMPILESHADERARBPROC>(p); }},
    {"glCreateProgramObjectARB", [](void* p) { glCreateProgramObjectARB = reinterpret_cast<PFNGLCREATEPROGRAMOBJECTARBPROC>(p); }},
    {"glAttachObjectARB", [](void* p) { glAttachObjectARB = reinterpret_cast<PFNGLATTACHOBJECTARBPROC>(p); }},
    {"glLinkProgramARB", [](void* p) { glLinkProgramARB = reinterpret_cast<PFNGLLINKPROGRAMARBPROC>(p); }},
    {"glUseProgramObjectARB", [](void* p) { glUseProgramObjectARB = reinterpret_cast<PFNGLUSEPROGRAMOBJECTARBPROC>(p); }},
    {"glValidateProgramARB", [](void* p) { glValidateProgramARB = reinterpret_cast<PFNGLVALIDATEPROGRAMARBPROC>(p); }},
    {"glUniform1fARB", [](void* p) { glUniform1fARB = reinterpret_cast<PFNGLUNIFORM1FARBPROC>(p); }},
    {"glUniform2fARB", [](void* p) { glUniform2fARB = reinterpret_cast<PFNGLUNIFORM2FARBPROC>(p); }},
    {"glUniform3fARB", [](void* p) { glUniform3fARB = reinterpret_cast<PFNGLUNIFORM3FARBPROC>(p); }},
    {"glUniform4fARB", [](void* p) { glUniform4fARB = reinterpret_cast<PFNGLUNIFORM4FARBPROC>(p); }},
    {"glUniform1iARB", [](void* p) { glUniform1iARB = reinterpret_cast<PFNGLUNIFORM1IARBPROC>(p); }},
    {"glUniform2iARB", [](void* p) { glUniform2iARB = reinterpret_cast<PFNGLUNIFORM2IARBPROC>(p); }},
    {"glUniform3iARB", [](void* p) { glUniform3iARB = reinterpret_cast<PFNGLUNIFORM3IARBPROC>(p); }},
    {"glUniform4iARB", [](void* p) { glUniform4iARB = reinterpret_cast<PFNGLUNIFORM4IARBPROC>(p); }},
    {"glUniform1fvARB", [](void* p) { glUniform1fvARB = reinterpret_cast<PFNGLUNIFORM1FVARBPROC>(p); }},
    {"glUniform2fvARB", [](void* p) { glUniform2fvARB = reinterpret_cast<PFNGLUNIFORM2FVARBPROC>(p); }},
    {"glUniform3fvARB", [](void* p) { glUniform3fvARB = reinterpret_cast<PFNGLUNIFORM3FVARBPROC>(p); }},
    {"glUniform4fvARB", [](void* p) { glUniform4fvARB = reinterpret_cast<PFNGLUNIFORM4FVARBPROC>(p); }},
    {"glUniform1ivARB", [](void* p) { glUniform1ivARB = reinterpret_cast<PFNGLUNIFORM1IVARBPROC>(p); }},
    {"glUniform2ivARB", [](void* p) { glUniform2ivARB = reinterpret_cast<PFNGLUNIFORM2IVARBPROC>(p); }},
    {"glUniform3ivARB", [](void* p) { glUniform3ivARB = reinterpret_cast<PFNGLUNIFORM3IVARBPROC>(p); }},
    {"glUniform4ivARB", [](void* p) { glUniform4ivARB = reinterpret_cast<PFNGLUNIFORM4IVARBPROC>(p); }},
    {"glUniformMatrix2fvARB", [](void* p) { glUniformMatrix2fvARB = reinterpret_cast<PFNGLUNIFORMMATRIX2FVARBPROC>(p); }},
    {"glUniformMatrix3fvARB", [](void* p) { glUniformMatrix3fvARB = reinterpret_cast<PFNGLUNIFORMMATRIX3FVARBPROC>(p); }},
    {"glUniformMatrix4fvARB", [](void* p) { glUniformMatrix4fvARB = reinterpret_cast<PFNGLUNIFORMMATRIX4FVARBPROC>(p); }},
    {"glGetObjectParameterfvARB", [](void* p) { glGetObjectParameterfvARB = reinterpret_cast<PFNGLGETOBJECTPARAMETERFVARBPROC>(p); }},
    {"glGetObjectParameterivARB", [](void* p) { glGetObjectParameterivARB = reinterpret_cast<PFNGLGETOBJECTPARAMETERIVARBPROC>(p); }},
    {"glGetInfoLogARB", [](void* p) { glGetInfoLogARB = reinterpret_cast<PFNGLGETINFOLOGARBPROC>(p); }},
    {"glGetAttachedObjectsARB", [](void* p) { glGetAttachedObjectsARB = reinterpret_cast<PFNGLGETATTACHEDOBJECTSARBPROC>(p); }},
    {"glGetUniformLocationARB", [](void* p) { glGetUniformLocationARB = reinterpret_cast<PFNGLGETUNIFORMLOCATIONARBPROC>(p); }},
    {"glGetActiveUniformARB", [](void* p) { glGetActiveUniformARB = reinterpret_cast<PFNGLGETACTIVEUNIFORMARBPROC>(p); }},
    {"glGetUniformfvARB", [](void* p) { glGetUniformfvARB = reinterpret_cast<PFNGLGETUNIFORMFVARBPROC>(p); }},
    {"glGetUniformivARB", [](void* p) { glGetUniformivARB = reinterpret_cast<PFNGLGETUNIFORMIVARBPROC>(p); }},
    {"glGetShaderSourceARB", [](void* p) { glGetShaderSourceARB = reinterpret_cast<PFNGLGETSHADERSOURCEARBPROC>(p); }},
};
// Just the attribute naming functions are listed here. The functions that set and enable
// attributes are in the vertex program table below and are loaded under that extension's flag.
const TEntryPoint kARBvertexshader[] = {
    {"glBindAttribLocationARB", [](void* p) { glBindAttribLocationARB = reinterpret_cast<PFNGLBINDATTRIBLOCATIONARBPROC>(p); }},
    {"glGetActiveAttribARB", [](void* p) { glGetActiveAttribARB = reinterpret_cast<PFNGLGETACTIVEATTRIBARBPROC>(p); }},
    {"glGetAttribLocationARB", [](void* p) { glGetAttribLocationARB = reinterpret_cast<PFNGLGETATTRIBLOCATIONARBPROC>(p); }},
};
// Holds the generic vertex attribute functions as well as the assembly program functions. Shader
// code that feeds attributes through glVertexAttribPointerARB therefore depends on
// GL_ARB_vertex_program being advertised, and kGLSLExtensions includes that name.
const TEntryPoint kARBvertexprogram[] = {
    {"glVertexAttrib1dARB", [](void* p) { glVertexAttrib1dARB = reinterpret_cast<PFNGLVERTEXATTRIB1DARBPROC>(p); }},
    {"glVertexAttrib1dvARB", [](void* p) { glVertexAttrib1dvARB = reinterpret_cast<PFNGLVERTEXATTRIB1DVARBPROC>(p); }},
    {"glVertexAttrib1fARB", [](void* p) { glVertexAttrib1fARB = reinterpret_cast<PFNGLVERTEXATTRIB1FARBPROC>(p); }},
    {"glVertexAttrib1fvARB", [](void* p) { glVertexAttrib1fvARB = reinterpret_cast<PFNGLVERTEXATTRIB1FVARBPROC>(p); }},
    {"glVertexAttrib1sARB", [](void* p) { glVertexAttrib1sARB = reinterpret_cast<PFNGLVERTEXATTRIB1SARBPROC>(p); }},
    {"glVertexAttrib1svARB", [](void* p) { glVertexAttrib1svARB = reinterpret_cast<PFNGLVERTEXATTRIB1SVARBPROC>(p); }},
    {"glVertexAttrib2dARB", [](void* p) { glVertexAttrib2dARB = reinterpret_cast<PFNGLVERTEXATTRIB2DARBPROC>(p); }},
    {"glVertexAttrib2dvARB", [](void* p) { glVertexAttrib2dvARB = reinterpret_cast<PFNGLVERTEXATTRIB2DVARBPROC>(p); }},
    {"glVertexAttrib2fARB", [](void* p) { glVertexAttrib2fARB = reinterpret_cast<PFNGLVERTEXATTRIB2FARBPROC>(p); }},
    {"glVertexAttrib2fvARB", [](void* p) { glVertexAttrib2fvARB = reinterpret_cast<PFNGLVERTEXATTRIB2FVARBPROC>(p); }},
    {"glVertexAttrib2sARB", [](void* p) { glVertexAttrib2sARB = reinterpret_cast<PFNGLVERTEXATTRIB2SARBPROC>(p); }},
    {"glVertexAttrib2svARB", [](void* p) { glVertexAttrib2svARB = reinterpret_cast<PFNGLVERTEXATTRIB2SVARBPROC>(p); }},
    {"glVertexAttrib3dARB", [](void* p) { glVertexAttrib3dARB = reinterpret_cast<PFNGLVERTEXATTRIB3DARBPROC>(p); }},
    {"glVertexAttrib3dvARB", [](void* p) { glVertexAttrib3dvARB = reinterpret_cast<PFNGLVERTEXATTRIB3DVARBPROC>(p); }},
    {"glVertexAttrib3fARB", [](void* p) { glVertexAttrib3fARB = reinterpret_cast<PFNGLVERTEXATTRIB3FARBPROC>(p); }},
    {"glVertexAttrib3fvARB", [](void* p) { glVertexAttrib3fvARB = reinterpret_cast<PFNGLVERTEXATTRIB3FVARBPROC>(p); }},
    {"glVertexAttrib3sARB", [](void* p) { glVertexAttrib3sARB = reinterpret_cast<PFNGLVERTEXATTRIB3SARBPROC>(p); }},
    {"glVertexAttrib3svARB", [](void* p) { glVertexAttrib3svARB = reinterpret_cast<PFNGLVERTEXATTRIB3SVARBPROC>(p); }},
    {"glVertexAttrib4NbvARB", [](void* p) { glVertexAttrib4NbvARB = reinterpret_cast<PFNGLVERTEXATTRIB4NBVARBPROC>(p); }},
    {"glVertexAttrib4NivARB", [](void* p) { glVertexAttrib4NivARB = reinterpret_cast<PFNGLVERTEXATTRIB4NIVARBPROC>(p); }},
    {"glVertexAttrib4NsvARB", [](void* p) { glVertexAttrib4NsvARB = reinterpret_cast<PFNGLVERTEXATTRIB4NSVARBPROC>(p); }},
    {"glVertexAttrib4NubARB", [](void* p) { glVertexAttrib4NubARB = reinterpret_cast<PFNGLVERTEXATTRIB4NUBARBPROC>(p); }},
    {"glVertexAttrib4NubvARB", [](void* p) { glVertexAttrib4NubvARB = reinterpret_cast<PFNGLVERTEXATTRIB4NUBVARBPROC>(p); }},
    {"glVertexAttrib4NuivARB", [](void* p) { glVertexAttrib4NuivARB = reinterpret_cast<PFNGLVERTEXATTRIB4NUIVARBPROC>(p); }},
    {"glVertexAttrib4NusvARB", [](void* p) { glVertexAttrib4NusvARB = reinterpret_cast<PFNGLVERTEXATTRIB4NUSVARBPROC>(p); }},
    {"glVertexAttrib4bvARB", [](void* p) { glVertexAttrib4bvARB = reinterpret_cast<PFNGLVERTEXATTRIB4BVARBPROC>(p); }},
    {"glVertexAttrib4dARB", [](void* p) { glVertexAttrib4dARB = reinterpret_cast<PFNGLVERTEXATTRIB4DARBPROC>(p); }},
    {"glVertexAttrib4dvARB", [](void* p) { glVertexAttrib4dvARB = reinterpret_cast<PFNGLVERTEXATTRIB4DVARBPROC>(p); }},
    {"glVertexAttrib4fARB", [](void* p) { glVertexAttrib4fARB = reinterpret_cast<PFNGLVERTEXATTRIB4FARBPROC>(p); }},
    {"glVertexAttrib4fvARB", [](void* p) { glVertexAttrib4fvARB = reinterpret_cast<PFNGLVERTEXATTRIB4FVARBPROC>(p); }},
    {"glVertexAttrib4ivARB", [](void* p) { glVertexAttrib4ivARB = reinterpret_cast<PFNGLVERTEXATTRIB4IVARBPROC>(p); }},
    {"glVertexAttrib4sARB", [](void* p) { glVertexAttrib4sARB = reinterpret_cast<PFNGLVERTEXATTRIB4SARBPROC>(p); }},
    {"glVertexAttrib4svARB", [](void* p) { glVertexAttrib4svARB = reinterpret_cast<PFNGLVERTEXATTRIB4SVARBPROC>(p); }},
    {"glVertexAttrib4ubvARB", [](void* p) { glVertexAttrib4ubvARB = reinterpret_cast<PFNGLVERTEXATTRIB4UBVARBPROC>(p); }},
    {"glVertexAttrib4uivARB", [](void* p) { glVertexAttrib4uivARB = reinterpret_cast<PFNGLVERTEXATTRIB4UIVARBPROC>(p); }},
    {"glVertexAttrib4usvARB", [](void* p) { glVertexAttrib4usvARB = reinterpret_cast<PFNGLVERTEXATTRIB4USVARBPROC>(p); }},
    {"glVertexAttribPointerARB", [](void* p) { glVertexAttribPointerARB = reinterpret_cast<PFNGLVERTEXATTRIBPOINTERARBPROC>(p); }},
    {"glEnableVertexAttribArrayARB", [](void* p) { glEnableVertexAttribArrayARB = reinterpret_cast<PFNGLENABLEVERTEXATTRIBARRAYARBPROC>(p); }},
    {"glDisableVertexAttribArrayARB", [](void* p) { glDisableVertexAttribArrayARB = reinterpret_cast<PFNGLDISABLEVERTEXATTRIBARRAYARBPROC>(p); }},
    {"glProgramStringARB", [](void* p) { glProgramStringARB = reinterpret_cast<PFNGLPROGRAMSTRINGARBPROC>(p); }},
    {"glBindProgramARB", [](void* p) { glBindProgramARB = reinterpret_cast<PFNGLBINDPROGRAMARBPROC>(p); }},
    {"glDeleteProgramsARB", [](void* p) { glDeleteProgramsARB = reinterpret_cast<PFNGLDELETEPROGRAMSARBPROC>(p); }},
    {"glGenProgramsARB", [](void* p) { glGenProgramsARB = reinterpret_cast<PFNGLGENPROGRAMSARBPROC>(p); }},
    {"glProgramEnvParameter4dARB", [](void* p) { glProgramEnvParameter4dARB = reinterpret_cast<PFNGLPROGRAMENVPARAMETER4DARBPROC>(p); }},
    {"glProgramEnvParameter4dvARB", [](void* p) { glProgramEnvParameter4dvARB = reinterpret_cast<PFNGLPROGRAMENVPARAMETER4DVARBPROC>(p); }},
    {"glProgramEnvParameter4fARB", [](void* p) { glProgramEnvParameter4fARB = reinterpret_cast<PFNGLPROGRAMENVPARAMETER4FARBPROC>(p); }},
    {"glProgramEnvParameter4fvARB", [](void* p) { glProgramEnvParameter4fvARB = reinterpret_cast<PFNGLPROGRAMENVPARAMETER4FVARBPROC>(p); }},
    {"glProgramLocalParameter4dARB", [](void* p) { glProgramLocalParameter4dARB = reinterpret_cast<PFNGLPROGRAMLOCALPARAMETER4DARBPROC>(p); }},
    {"glProgramLocalParameter4dvARB", [](void* p) { glProgramLocalParameter4dvARB = reinterpret_cast<PFNGLPROGRAMLOCALPARAMETER4DVARBPROC>(p); }},
    {"glProgramLocalParameter4fARB", [](void* p) { glProgramLocalParameter4fARB = reinterpret_cast<PFNGLPROGRAMLOCALPARAMETER4FARBPROC>(p); }},
    {"glProgramLocalParameter4fvARB", [](void* p) { glProgramLocalParameter4fvARB = reinterpret_cast<PFNGLPROGRAMLOCALPARAMETER4FVARBPROC>(p); }},
    {"glGetProgramEnvParameterdvARB", [](void* p) { glGetProgramEnvParameterdvARB = reinterpret_cast<PFNGLGETPROGRAMENVPARAMETERDVARBPROC>(p); }},
    {"glGetProgramEnvParameterfvARB", [](void* p) { glGetProgramEnvParameterfvARB = reinterpret_cast<PFNGLGETPROGRAMENVPARAMETERFVARBPROC>(p); }},
    {"glGetProgramLocalParameterdvARB", [](void* p) { glGetProgramLocalParameterdvARB = reinterpret_cast<PFNGLGETPROGRAMLOCALPARAMETERDVARBPROC>(p); }},
    {"glGetProgramLocalParameterfvARB", [](void* p) { glGetProgramLocalParameterfvARB = reinterpret_cast<PFNGLGETPROGRAMLOCALPARAMETERFVARBPROC>(p); }},
    {"glGetProgramivARB", [](void* p) { glGetProgramivARB = reinterpret_cast<PFNGLGETPROGRAMIVARBPROC>(p); }},
    {"glGetProgramStringARB", [](void* p) { glGetProgramStringARB = reinterpret_cast<PFNGLGETPROGRAMSTRINGARBPROC>(p); }},
    {"glGetVertexAttribdvARB", [](void* p) { glGetVertexAttribdvARB = reinterpret_cast<PFNGLGETVERTEXATTRIBDVARBPROC>(p); }},
    {"glGetVertexAttribfvARB", [](void* p) { glGetVertexAttribfvARB = reinterpret_cast<PFNGLGETVERTEXATTRIBFVARBPROC>(p); }},
    {"glGetVertexAttribivARB", [](void* p) { glGetVertexAttribivARB = reinterpret_cast<PFNGLGETVERTEXATTRIBIVARBPROC>(p); }},
    {"glGetVertexAttribPointervARB", [](void* p) { glGetVertexAttribPointervARB = reinterpret_cast<PFNGLGETVERTEXATTRIBPOINTERVARBPROC>(p); }},
    {"glIsProgramARB", [](void* p) { glIsProgramARB = reinterpret_cast<PFNGLISPROGRAMARBPROC>(p); }},
};

// Walked from top to bottom by Load. The order matters at the buffer object row: if one of its
// entry points is missing, loading ends there and the rows below it are not touched in that pass.
// Each count comes from std::size of the same table, so adding an entry to a table needs no edit
// here.
const TExtension kExtensions[] = {
    {"GL_ARB_multitexture", &glviewext_GL_ARB_multitexture, kARBmultitexture, std::size(kARBmultitexture), kMultitexture},
    {"GL_HP_occlusion_test", &glviewext_GL_HP_occlusion_test, nullptr, 0, kKeepWhenOff},
    {"GL_NV_occlusion_query", &glviewext_GL_NV_occlusion_query, kNVocclusionquery, std::size(kNVocclusionquery), kNullWhenOff},
    {"GL_ARB_occlusion_query", &glviewext_GL_ARB_occlusion_query, kARBocclusionquery, std::size(kARBocclusionquery), kNullWhenOff},
    {"GL_NV_point_sprite", &glviewext_GL_NV_point_sprite, kNVpointsprite, std::size(kNVpointsprite), kNullWhenOff},
    {"GL_EXT_stencil_two_side", &glviewext_GL_EXT_stencil_two_side, kEXTstenciltwoside, std::size(kEXTstenciltwoside), kNullWhenOff},
    {"GL_NV_stencil_two_side", &glviewext_GL_NV_stencil_two_side, kNVstenciltwoside, std::size(kNVstenciltwoside), kNullWhenOff},
    {"GL_EXT_stencil_wrap", &glviewext_GL_EXT_stencil_wrap, nullptr, 0, kKeepWhenOff},
    {"GL_ARB_vertex_buffer_object", &glviewext_GL_ARB_vertex_buffer_object, kARBvertexbufferobject, std::size(kARBvertexbufferobject), kVertexBufferObject},
    {"GL_ARB_shader_objects", &glviewext_GL_ARB_shader_objects, kARBshaderobjects, std::size(kARBshaderobjects), kKeepWhenOff},
    {"GL_ARB_vertex_shader", &glviewext_GL_ARB_vertex_shader, kARBvertexshader, std::size(kARBvertexshader), kKeepWhenOff},
    {"GL_ARB_fragment_shader", &glviewext_GL_ARB_fragment_shader, nullptr, 0, kKeepWhenOff},
    {"GL_ARB_shading_language_100", &glviewext_GL_ARB_shading_language_100, nullptr, 0, kKeepWhenOff},
    {"GL_ARB_vertex_program", &glviewext_GL_ARB_vertex_program, kARBvertexprogram, std::size(kARBvertexprogram), kKeepWhenOff},
    {"GL_ARB_fragment_program", &glviewext_GL_ARB_fragment_program, nullptr, 0, kKeepWhenOff},
};

// Each name must be spelled exactly as in kExtensions. FlagOf answers false for a name it cannot
// find, so a misspelled one would keep glviewext_GLSL off on every driver.
const char* const kGLSLExtensions[] = {"GL_ARB_shader_objects",   "GL_ARB_vertex_shader",
                                       "GL_ARB_fragment_shader",  "GL_ARB_vertex_program",
                                       "GL_ARB_fragment_program", "GL_ARB_shading_language_100"};

// Counts calls of Init_; the caller that finds 0 does the work.
std::atomic<std::uint32_t> g_initCalls{0};
// Counts calls of Load, including one that stops early at a missing buffer object entry point.
// LoadCount reports it.
std::atomic<std::uint32_t> g_loads{0};

// Builds a fresh set of functions that go to the system's OpenGL. All four act on the calling
// thread's current context, so apart from the context test they give useful answers only while one
// is current.
TDriver RealDriver() {
  TDriver d;
  d.hasCurrentContext = [] { return w32::wglGetCurrentContext() != nullptr; };
  // glGetString returns unsigned characters, hence the cast. It returns null on an error, and Load
  // treats that as a missing string.
  d.getString = [](GLenum name) { return reinterpret_cast<const char*>(glGetString(name)); };
  d.getProcAddress = [](const char* name) { return w32::wglGetProcAddress(name); };
  d.maxTextureSize = [] {
    // glGetIntegerv leaves the variable alone when it fails, so without this start value the
    // result would be indeterminate instead of 0.
    GLint v = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &v);
    return static_cast<std::int32_t>(v);
  };
  return d;
}

// Built on the first call, which avoids any dependence on the order in which static objects are
// initialised. It returns a reference to the single shared object, so what SetDriver assigns is
// what the next load uses.
TDriver& Driver() {
  static TDriver d = RealDriver();
  return d;
}

// The items of a text: runs of characters that are none of the separators.
std::vector<std::string> Items(const char* text, const char* separators) {
  // Separators in a row yield no empty items, and empty text yields an empty list. Split at blanks
  // and dots, "1.1.2 - Build 4.13.01.3196" gives nine items: 1, 1, 2, -, Build, 4, 13, 01 and
  // 3196. Load relies on these positions when it takes items 0 to 2 and 8.
  std::vector<std::string> items;
  std::string current;
  for (const char* p = text; *p; ++p) {
    if (std::strchr(separators, *p)) {
      // The test drops the empty run between two neighbouring separators or before a leading one.
      // Without it the later positions would shift.
      if (!current.empty()) items.push_back(current);
      current.clear();
    } else {
      current += *p;
    }
  }
  // Text normally ends without a separator, so the last item is still pending when the loop
  // finishes.
  if (!current.empty()) items.push_back(current);
  return items;
}

// An unsigned decimal number; 0 for an item that is missing or not one.
std::uint32_t Number(const std::vector<std::string>& items, std::size_t i, bool* readable = nullptr) {
  // Cleared before any test, so every early return reports an unreadable number. The result 0
  // alone cannot separate a real "0" from a missing item.
  if (readable) *readable = false;
  // The largest 32-bit value, 4294967295, has ten digits, so longer items are refused, leading
  // zeros included. The limit also keeps the sum below within 64 bits, since ten digits reach at
  // most 9999999999.
  if (i >= items.size() || items[i].empty() || items[i].size() > 10) return 0;
  std::uint64_t v = 0;
  for (char c : items[i]) {
    // One foreign character rejects the whole item instead of ending the number: "0b" and "12a"
    // both give 0, and so does a sign.
    if (c < '0' || c > '9') return 0;
    v = v * 10 + static_cast<std::uint64_t>(c - '0');
  }
  // Catches ten-digit values above the 32-bit range: "4294967295" passes, "4294967296" gives 0 and
  // is reported as unreadable.
  if (v > 0xFFFFFFFFu) return 0;
  if (readable) *readable = true;
  return static_cast<std::uint32_t>(v);
}

// The text must not be null, because its length is taken here; callers substitute kUnknown first.
// The limit passed is one less than the buffer size, 255 of 256.
void Copy(TStr255_& to, const char* text) {
  rtbase::StrAssign(static_cast<qk::DWORD>(to.size() - 1), to.data(),
                    static_cast<qk::DWORD>(std::strlen(text)), text);
}

// Whether name stands in the extension string as a whole blank-separated name.
bool Advertised(const std::string& extensions, const char* name) {
  const std::size_t n = std::strlen(name);
  // The search goes on after a rejected hit because the full name may stand further along. Looking
  // for GL_ARB_vertex_program in "GL_ARB_vertex_program2 GL_ARB_vertex_program", the hit at 0 is
  // followed by "2" and fails; the hit at 23 has a blank before it and ends at 44, the length of
  // the text, so it counts.
  for (std::size_t at = extensions.find(name); at != std::string::npos; at = extensions.find(name, at + 1)) {
    // The position test comes first so that the character before the hit is not read when the hit
    // is at the start of the string. The next line guards the end in the same way.
    const bool starts = at == 0 || extensions[at - 1] == ' ';
    const bool ends = at + n == extensions.size() || extensions[at + n] == ' ';
    if (starts && ends) return true;
  }
  return false;
}

// Reads the flag as Load left it, with workarounds applied, not what the driver advertises. It is
// therefore meaningful only after the extension loop has passed that row.
bool FlagOf(const char* name) {
  for (const TExtension& e : kExtensions)
    if (std::strcmp(e.name, name) == 0) return *e.flag != 0;
  return false;
}

// Writes one whole line to the debug console; an empty text gives a blank line.
void Line(const char* text) {
  dbgcon::WriteStr(text);
  dbgcon::WriteLn();
}

// Loads the state with the driver's current context.
void Load(const TDriver& d) {
  // Counted on entry, before anything can stop the load.
  ++g_loads;
  const char* extText = d.getString(GL_EXTENSIONS);
  // A std::string may not be built from null, so a missing list becomes an empty one. All
  // extensions are then off, but the load still runs to its end and sets Initialized.
  const std::string extensions = extText ? extText : "";

  // A repeated load must not inherit workarounds from the previous driver. This matters most for
  // the two DriverError05 flags, which are assigned again only if the buffer object row succeeds.
  DriverError01_BufferFillShortcut = DriverError02_Intel_MultitextureFake = 0;
  DriverError03_S3_MultitextureCrash = DriverError04_NV_FaultyVBOs = 0;
  DriverError05_ATI_ShareVBOs = DriverError05_NV_DisposeVBOsDeadlock = 0;

  if (const char* vendor = d.getString(GL_VENDOR)) {
    Copy(VendorString, vendor);
    const std::vector<std::string> words = Items(vendor, " ");
    // A vendor string that is empty or all blanks has no words, so the first word is taken as
    // empty and the vendor becomes kVendorOther, not kVendorNone.
    const std::string first = words.empty() ? std::string() : words[0].substr(0, kVendorWordMax);
    // The whole first word must match, with the same case. "NVIDIA Corporation" gives
    // kVendorNVIDIA and "ATI Technologies Inc." gives kVendorATI, but "Intel(R)" does not equal
    // "Intel" and gives kVendorOther.
    VendorId = first == "NVIDIA" ? kVendorNVIDIA
               : first == "ATI"  ? kVendorATI
               : first == "Intel" ? kVendorIntel
               : first == "S3"   ? kVendorS3
                                 : kVendorOther;
  } else {
    Copy(VendorString, kUnknown);
    VendorId = kVendorNone;
  }
  if (const char* renderer = d.getString(GL_RENDERER)) {
    Copy(RendererString, renderer);
  } else {
    Copy(RendererString, kUnknown);
    // A missing renderer discards the vendor recognised just above, although VendorString keeps
    // its text. All the workarounds test for a specific vendor, so none of them can apply in that
    // case.
    VendorId = kVendorNone;
  }
  // Stays empty when the driver gives no version string, and Number then returns 0 for every
  // position.
  std::vector<std::string> version;
  if (const char* text = d.getString(GL_VERSION)) {
    Copy(VersionString, text);
    version = Items(text, " .");
  } else {
    Copy(VersionString, kUnknown);
  }
  MajorVersion = Number(version, 0);
  MinorVersion = Number(version, 1);
  ReleaseVersion = Number(version, 2);

  // Compares against the globals rather than arguments, so it has to be used after the three
  // version numbers are assigned.
  auto is = [](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    return MajorVersion == a && MinorVersion == b && ReleaseVersion == c;
  };
  // A missing or unreadable release number counts as 0, so NVIDIA versions "1.4" and "1.4.0" both
  // switch this on, while "1.4.1" does not.
  DriverError01_BufferFillShortcut = (VendorId == kVendorNVIDIA && is(1, 4, 0)) || (VendorId == kVendorIntel && is(1, 3, 0));
  bool buildReadable = false;
  // The ninth item is the last part of a build number in a string like "1.1.2 - Build
  // 4.13.01.3196". A string laid out differently has something else there, or nothing.
  const std::uint32_t build = Number(version, 8, &buildReadable);
  // The readable test is needed because a missing build also reads as 0, which would pass as older
  // than 3510. With Intel 1.1.2, build 3196 sets the flag, build 3510 does not, and a plain
  // "1.1.2" without a build does not either.
  DriverError02_Intel_MultitextureFake = VendorId == kVendorIntel && is(1, 1, 2) && buildReadable && build < kIntelFixedBuild;
  // The renderer must match in full, while the release number is ignored, so any 1.2.x version
  // qualifies.
  DriverError03_S3_MultitextureCrash = VendorId == kVendorS3 && MajorVersion == 1 && MinorVersion == 2 &&
                                       std::strcmp(RendererString.data(), "CLE266/MMX/K3D") == 0;
  // The size test before the indexing covers a renderer of one word or none. "GeForce4 MX 440"
  // splits into three words and matches on the second; "GeForce4 Ti 4200" does not match.
  const std::vector<std::string> renderer = Items(RendererString.data(), " ");
  DriverError04_NV_FaultyVBOs = VendorId == kVendorNVIDIA && renderer.size() >= 2 && renderer[0] == "GeForce4" &&
                                (renderer[1] == "MX" || renderer[1] == "420");

  // The driver strings are written before the extension loop, so they are already in the debug
  // output when a missing buffer object entry point is reported.
  Line("");
  Line("");
  Line(" ---- OpenGL version ---- ");
  Line("");
  Line("");
  Line(VendorString.data());
  Line(RendererString.data());
  Line(VersionString.data());
  Line("");

  // The minor number is compared as a number, not as text: 1.10 counts as newer than 1.2. With a
  // missing version both numbers are 0 and the flag is off.
  glviewext_GL_VERSION_1_2 = MajorVersion > 1 || (MajorVersion == 1 && MinorVersion >= 2);

  for (const TExtension& e : kExtensions) {
    // What the driver claims; the two tests that follow can only turn it off, never on.
    bool on = extText != nullptr && Advertised(extensions, e.name);
    if (e.rule == kMultitexture && (DriverError02_Intel_MultitextureFake || DriverError03_S3_MultitextureCrash))
      on = false;
    // The pointers stay as they were, since this rule is not among those that null them below. The
    // flag alone keeps callers away from the buffer functions.
    if (e.rule == kVertexBufferObject && DriverError04_NV_FaultyVBOs) on = false;
    *e.flag = on ? 1 : 0;
    if (on) {
      for (std::size_t i = 0; i < e.count; ++i) {
        // The address is asked for only when the extension is on, after workarounds. The driver
        // must be queried while its context is current, which the callers of Load arrange.
        void* entry = d.getProcAddress(e.entries[i].name);
        // This rule alone treats a missing function as an error. Under the other rules the address
        // is stored as it came back, null included, and the flag stays set.
        if (entry == nullptr && e.rule == kVertexBufferObject) {
          dbgcon::WriteStr("Internal error - ");
          dbgcon::WriteStr(e.name);
          dbgcon::WriteStr(" without ");
          dbgcon::WriteStr(e.entries[i].name);
          dbgcon::WriteLn();
          *e.flag = 0;
          // Leaves the whole load, not just this row. The later rows, glviewext_GLSL,
          // MaxTextureSize and Initialized are not written in this pass, and since Initialized was
          // not set here, a later Initialize3DSystem may try again.
          return;
        }
        e.entries[i].set(entry);
      }
      // Reached only after all eleven entry points were found. Both flags describe how to treat
      // buffer objects, so they stay clear when those are unavailable; at most one can be set, as
      // each needs a different vendor.
      if (e.rule == kVertexBufferObject) {
        DriverError05_ATI_ShareVBOs = VendorId == kVendorATI;
        DriverError05_NV_DisposeVBOsDeadlock = VendorId == kVendorNVIDIA;
      }
    } else if (e.rule == kNullWhenOff || e.rule == kMultitexture) {
      // Clears through the same setters that stored the addresses, so a pointer left by an earlier
      // load cannot be called by mistake.
      for (std::size_t i = 0; i < e.count; ++i) e.entries[i].set(nullptr);
    }
  }
  // Runs after the loop because it combines flags that the loop has just written. One of the six
  // being off is enough to make the result 0.
  bool glsl = true;
  for (const char* name : kGLSLExtensions) glsl = glsl && FlagOf(name);
  glviewext_GLSL = glsl ? 1 : 0;
  // Needs the context that is still current here; the callers that created a context of their own
  // release it after Load returns.
  MaxTextureSize = d.maxTextureSize();
  // Must remain the last step, as the early return above relies on the flag not having been set
  // yet.
  Initialized = 1;
}

// Loads the state through a hidden context of the stand-in, released again.
void LoadWithHiddenContext(const TDriver& d) {
  // No window is needed on this path, so it works on a thread without a message loop. The memory
  // device context and its bitmap serve as the drawing surface, and everything made here is
  // released before the return.
  w32::HDC dc = w32::CreateCompatibleDC(nullptr);
  w32::HBITMAP bitmap = w32::CreateCompatibleBitmap(dc, kHiddenSide, kHiddenSide);
  w32::HGDIOBJ old = w32::SelectObject(dc, bitmap);
  // The braces zero all the fields not set below. The size and version fields are required by the
  // Windows interface and have fixed values.
  w32::PIXELFORMATDESCRIPTOR want{};
  want.nSize = sizeof want;
  want.nVersion = 1;
  // The surface is a bitmap in memory, so bitmap drawing is requested instead of window drawing,
  // and no double buffering.
  want.dwFlags = w32::PFD_DRAW_TO_BITMAP | w32::PFD_SUPPORT_OPENGL;
  want.cColorBits = 24;
  want.cDepthBits = glview::initDepthBits;
  // Returns 0 when no format can be chosen. SetPixelFormat must then be skipped, and it must
  // succeed before a context is created, because a context takes its pixel format from the device
  // context.
  const int format = w32::ChoosePixelFormat(dc, &want);
  w32::HGLRC rc = nullptr;
  if (format != 0 && w32::SetPixelFormat(dc, format, &want)) rc = w32::wglCreateContext(dc);
  // If any step up to here failed, Load does not run and Initialized is left unchanged; the
  // function reports nothing, and the clean-up below still runs.
  if (rc != nullptr && w32::wglMakeCurrent(dc, rc)) {
    Load(d);
    // Detaches the context from the thread before it is deleted, so that the caller ends as it
    // began, with no current context.
    w32::wglMakeCurrent(nullptr, nullptr);
  }
  if (rc != nullptr) w32::wglDeleteContext(rc);
  // The original bitmap goes back first because GDI does not delete a bitmap while it is selected
  // into a device context. The device context itself is deleted last.
  w32::SelectObject(dc, old);
  w32::DeleteObject(bitmap);
  w32::DeleteDC(dc);
}

// Loads the state through a hidden temporary OpenGL view registered with
// the background view: making its context loads it already; its context
// made current once more loads it again, and nothing is left current.
void LoadWithTemporaryView(const TDriver& d) {
  // Lives on the stack, so it has to be ended by Done before this function returns; the checks
  // below are nested rather than returning early so that every path gets there.
  glview::CGLView temporary;
  // Uses the same side length as the memory context, 10 by 10.
  temporary.Init(vcore::TRect{0, 0, kHiddenSide, kHiddenSide});
  // Cleared before the view is registered, so the background view receives it already marked as
  // not visible.
  temporary.State &= ~(view::sfVisible | view::sfDisabled);
  view::PBackground->Register(&temporary);
  // Registering may or may not have given the view a window; one is created just when it is still
  // missing. The test that follows covers a creation that failed.
  if (temporary.GetHWnd() == nullptr) temporary.CreatePeerWindow();
  if (temporary.GetHWnd() != nullptr) {
    w32::HDC dc = w32::GetDC(temporary.GetHWnd());
    // Both the device context and the view's own OpenGL context are needed. If either is missing,
    // no load happens here, and whatever was loaded while the view was being set up stands.
    if (dc != nullptr && temporary.HRC != nullptr) {
      // Calls Load directly and so does not look at Initialized. One pass through this function
      // can therefore raise LoadCount by more than one.
      if (w32::wglMakeCurrent(dc, temporary.HRC)) Load(d);
      // Runs whether or not the context could be made current, and before the device context is
      // released and the view ended, so the thread does not keep a context whose window is going
      // away.
      w32::wglMakeCurrent(nullptr, nullptr);
    }
    if (dc != nullptr) w32::ReleaseDC(temporary.GetHWnd(), dc);
  }
  temporary.Done();
}

}  // namespace

// Resets just the flag. After it, the next Initialize3DSystem loads everything again, which is
// also how a driver set by SetDriver takes effect once the state has been loaded.
void Init() { Initialized = 0; }

// Cheap to call repeatedly: once the state is loaded it returns at the first test. When a load did
// not finish, Initialized is still clear and the next call repeats the whole attempt. No result is
// returned, so callers check Initialized.
void Initialize3DSystem() {
  if (Initialized) return;
  const TDriver& d = Driver();
  // A context that is already current is used as it is and stays current afterwards. The hidden
  // paths end with no current context, so taking one of them here would lose the caller's.
  if (d.hasCurrentContext()) {
    Load(d);
    return;
  }
  // The temporary view needs the framework's GUI thread; elsewhere (a
  // render thread before any view exists) a hidden memory context serves.
  if (view::IsGuiThread() && view::PBackground != nullptr) LoadWithTemporaryView(d);
  else LoadWithHiddenContext(d);
}

// Prepares the modules that the loader calls, in the order view, glview, dbgcon. It does not
// itself call Initialize3DSystem; that remains a separate step.
void Init_() {
  // fetch_add returns the count before the addition, so exactly one caller sees 0 and goes on,
  // even if several threads arrive together.
  if (g_initCalls.fetch_add(1) != 0) return;
  view::Init_();
  glview::Init_();
  dbgcon::Init_();
}

// Does not reload anything and does not clear Initialized. To see the new driver's state, call
// Init and then Initialize3DSystem.
void SetDriver(TDriver driver) {
  // Built anew so that an empty function restores the real one even if an earlier call had
  // replaced it. Filling the gap from the shared driver would keep the earlier replacement.
  TDriver real = RealDriver();
  TDriver& d = Driver();
  // Each part is chosen on its own. A test can supply just getString, for example, and then the
  // other three parts still go to the system and its current context.
  d.hasCurrentContext = driver.hasCurrentContext ? driver.hasCurrentContext : real.hasCurrentContext;
  d.getString = driver.getString ? driver.getString : real.getString;
  d.getProcAddress = driver.getProcAddress ? driver.getProcAddress : real.getProcAddress;
  d.maxTextureSize = driver.maxTextureSize ? driver.maxTextureSize : real.maxTextureSize;
}

// Never reset, not even by Init or SetDriver, so a test compares the values before and after the
// step it examines.
std::uint32_t LoadCount() { return g_loads.load(); }

}  // namespace glviewext
