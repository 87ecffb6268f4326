// Shader programs: loading sources from files (with their include pieces),
// resources and buffers, the expanded copy, building, binding and the
// uniforms fed on binding.
#include "glshader/shader.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <string>
#include <vector>

#include "dbgcon/dbgcon.h"
#include "glmodel/model.h"
#include "glview/glsettings.h"
#include "glviewext/glviewext.h"
#include "glview_/texts.h"
#include "rtbase/file.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "utilkit/resource.h"
#include "views/vcore.h"
#include "views/vini.h"
#include "views/view.h"
#include "w32/registry.h"

namespace glshader {

namespace {

// Takes shader text from a file, a resource or a caller's buffer, builds a GL program from it and
// feeds its uniforms at each bind. The load and connect methods fill a vertex or fragment slot and
// set the kind; GLBuildRCShader picks a compile method by that kind, looks up the locations and
// empties the slots. GLBindShader then makes the program current before SetData, since uniforms go
// to the current program. Text travels as pointer and length, without a terminating null.
// GLFreeRCShader has to run before a shader can be built again, and the sources must then be
// loaded anew.
constexpr char kShadersFolder[] = "shaders\\";
constexpr char kIncludeWord[] = "#include";
constexpr std::size_t kIncludeWordLength = sizeof kIncludeWord - 1;
constexpr char kPieceExtension[] = ".sin";
constexpr char kCopySuffix[] = "_$$$";
constexpr char kCopyFolder[] = "cache/shaders/";
constexpr qk::DWORD kPathHigh = 259;
// A source, with its pieces, is at most this long.
constexpr std::size_t kMaxSourceBytes = 1u << 20;

std::atomic<qk::DWORD> g_initCalls{0};

template <std::size_t N>
void SetMessage(qk::DWORD msgHigh, char* msg, const std::array<char, N>& text, const std::string& path) {
  // A null buffer means that the caller wants no message.
  if (msg == nullptr) return;
  // Lengths are passed as the highest index, one less than the count: N - 1 for the text and 2 for
  // the three characters of the separator. An empty path is skipped because its size less one
  // would wrap round.
  rtbase::StrAssign(msgHigh, msg, N - 1, text.data());
  if (!path.empty()) {
    rtbase::StrAppend(msgHigh, msg, 2, " : ");
    rtbase::StrAppend(msgHigh, msg, static_cast<qk::DWORD>(path.size() - 1), path.c_str());
  }
}

// The run directory, the shaders folder and the name, cut at 260 characters.
std::string ShaderPath(const std::string& name) {
  std::string path = vcore::RunPath() + kShadersFolder + name;
  // A path of 300 characters becomes 259, which with the terminating null fills 260.
  if (path.size() > kPathHigh) path.resize(kPathHigh);
  return path;
}

char* AllocateText(std::size_t size) {
  void* p = nullptr;
  // An empty file still asks for one byte. A slot counts as taken when its pointer is not null,
  // whatever its length, so an empty source needs a block too.
  rtbase::StorageAllocate(p, size == 0 ? 1 : size);
  return static_cast<char*>(p);
}

// Clears the caller's pointer after freeing, so a second call on the same variable does nothing.
void FreeText(const char*& text) {
  if (text == nullptr) return;
  void* p = const_cast<char*>(text);
  rtbase::StorageFree(p);
  text = nullptr;
}

// Reads a whole file of the shaders folder into a new buffer of its size.
bool ReadShaderFile(qk::DWORD msgHigh, char* msg, const std::string& name, const char** out, std::uint32_t* length) {
  const std::string path = ShaderPath(name);
  rtbase::HFILE f = rtbase::FileOpenRead(static_cast<qk::DWORD>(path.size()), path.c_str(), rtbase::FILE_SHARE_READ_);
  if (f == rtbase::INVALID_FILE) {
    SetMessage(msgHigh, msg, glview_::_Unable_to_open_file, path);
    return false;
  }
  const qk::DWORD size = rtbase::FileSize(f);
  // The size is checked before allocating, so an oversized file costs no memory. Exactly 1048576
  // bytes is still accepted.
  if (size > kMaxSourceBytes) {
    rtbase::FileClose(f);
    *length = 0;
    SetMessage(msgHigh, msg, glview_::_File_damaged, path);
    return false;
  }
  char* text = AllocateText(size);
  // The read takes the highest index, and size - 1 would wrap round for an empty file, so that
  // case skips the read and counts as complete.
  const qk::DWORD got = size == 0 ? 0 : rtbase::FileRead(f, size - 1, text, size);
  rtbase::FileClose(f);
  // A short read counts as damage; the buffer is released here because the caller gets no pointer
  // to it.
  if (got != size) {
    const char* freed = text;
    FreeText(freed);
    *length = 0;
    SetMessage(msgHigh, msg, glview_::_File_damaged, path);
    return false;
  }
  *out = text;
  *length = size;
  return true;
}

bool IsNameEnd(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The main text with its include pieces put in place of the directive
// block (from the first directive to the end of the last names). False
// with the message of a piece that cannot be read; the main text is then
// released.
bool ExpandIncludes(qk::DWORD msgHigh, char* msg, const char** text, std::uint32_t* length) {
  const char* t = *text;
  const std::size_t n = *length;
  // The value n stands for "no directive yet" in first. At the end, the bytes before first and
  // those from end onwards are kept, and the pieces go between them. For "A\n#include x y\nB"
  // first is 2 and end is 14, so the result is "A\n", piece x, piece y, "\nB".
  std::size_t first = n, end = n;
  std::vector<std::pair<const char*, std::uint32_t>> pieces;
  // Each piece is a buffer of its own until it has been copied, so every way out after the first
  // piece must call this.
  auto releasePieces = [&] {
    for (auto& p : pieces) FreeText(p.first);
  };
  std::size_t pos = 0;
  for (;;) {
    const char* hit = nullptr;
    // The extra 2 asks for at least a separator and one character of a name after the word. It
    // also keeps the comparison inside the text, which has no terminating null.
    for (std::size_t i = pos; i + kIncludeWordLength + 2 <= n; ++i)
      if (std::memcmp(t + i, kIncludeWord, kIncludeWordLength) == 0) {
        hit = t + i;
        break;
      }
    if (hit == nullptr) break;
    const std::size_t at = static_cast<std::size_t>(hit - t);
    // Only the first directive sets the start of the block; later ones just add pieces and move
    // its end.
    if (first == n) first = at;
    std::size_t p = at + kIncludeWordLength;
    while (p < n && IsBlank(t[p])) ++p;
    // One directive may list several names parted by blanks. At a line end the next name has
    // length 0, which ends the list.
    for (;;) {
      const std::size_t start = p;
      while (p < n && !IsNameEnd(t[p])) ++p;
      const std::size_t nameLength = p - start;
      // The list also ends at a name longer than 255 characters or one that reaches the last byte
      // of the text; such a name is not loaded.
      if (nameLength == 0 || nameLength > kIncludeNameMax || p >= n) break;
      const char* piece = nullptr;
      std::uint32_t pieceLength = 0;
      const std::string pieceName(t + start, nameLength);
      // A piece is a plain file of the shaders folder: no folders, no way out of it.
      const bool plain = pieceName.find_first_of("/\\") == std::string::npos && pieceName.find("..") == std::string::npos;
      // ReadShaderFile is not called for a refused name, so the message is set here. In the
      // condition below, the test for a plain name comes first for the same reason.
      if (!plain) SetMessage(msgHigh, msg, glview_::_Unable_to_open_file, ShaderPath(pieceName + kPieceExtension));
      if (!plain || !ReadShaderFile(msgHigh, msg, pieceName + kPieceExtension, &piece, &pieceLength)) {
        releasePieces();
        // The main text is released on failure, so LoadSourceFromFile can return at once with
        // nothing left to free.
        FreeText(*text);
        *length = 0;
        return false;
      }
      // Pieces are kept in the order they are named and are not searched for directives of their
      // own, so an include inside a piece stays in the text as it is.
      pieces.emplace_back(piece, pieceLength);
      while (p < n && IsBlank(t[p])) ++p;
      // The end moves only after a piece has been read, past the blanks behind its name, so the
      // line break after the last name is kept.
      end = p;
    }
    // The next search starts behind the directive word at least, so each round moves forward and
    // the loop ends.
    pos = p > at + kIncludeWordLength ? p : at + kIncludeWordLength;
  }
  // Without pieces the original buffer stays in use and nothing is copied.
  if (pieces.empty()) return true;
  std::size_t total = first + (n - end);
  for (auto& p : pieces) total += p.second;
  // Each file passed the limit by itself, but the sum can exceed it: a main text and a piece of
  // 700000 bytes each are refused here.
  if (total > kMaxSourceBytes) {
    releasePieces();
    FreeText(*text);
    *length = 0;
    SetMessage(msgHigh, msg, glview_::_File_damaged, ShaderPath(""));
    return false;
  }
  char* out = AllocateText(total);
  std::size_t k = 0;
  std::memcpy(out, t, first);
  k += first;
  for (auto& p : pieces) {
    std::memcpy(out + k, p.first, p.second);
    k += p.second;
  }
  // The tail is copied from the old text, so the old buffer may be freed only after this line.
  std::memcpy(out + k, t + end, n - end);
  releasePieces();
  FreeText(*text);
  *text = out;
  *length = static_cast<std::uint32_t>(total);
  return true;
}

// The name of the expanded copy: the extension (at most 31 characters)
// followed by "_$$$", or a dot and "_$$$" for a name without one.
std::string CopyName(const std::string& name) {
  const std::size_t dot = name.find_last_of('.');
  const std::size_t slash = name.find_last_of("\\/");
  std::string base = name, extension;
  // A dot counts only behind the last separator: "a.b\\c" has no extension and gives
  // "a.b\\c._$$$", while "Bumpmap.vsh" gives "Bumpmap.vsh_$$$".
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
    base = name.substr(0, dot);
    extension = name.substr(dot + 1, kExtensionMax);
  }
  return base + "." + extension + kCopySuffix;
}

// The compiler's or linker's log of an object, framed on the debug output.
void WriteLog(GLhandleARB object, const char* what) {
  GLint size = 0;
  glviewext::glGetObjectParameterivARB(object, GL_OBJECT_INFO_LOG_LENGTH_ARB, &size);
  // At least one zeroed character is allocated, so log.data() can be read even when the GL reports
  // no log.
  std::vector<GLcharARB> log(static_cast<std::size_t>(size > 0 ? size : 1), 0);
  GLsizei written = 0;
  glviewext::glGetInfoLogARB(object, static_cast<GLsizei>(log.size()), &written, log.data());
  dbgcon::WriteStr((std::string("BEGIN ") + what + " ---------").c_str());
  dbgcon::WriteLn();
  // The count is again a highest index: 20 characters written give 19. With none written, index 0
  // is the zero character.
  dbgcon::WriteStrN(static_cast<qk::DWORD>(written > 0 ? written - 1 : 0), log.data());
  dbgcon::WriteLn();
  dbgcon::WriteStr((std::string("END ") + what + " ---------").c_str());
  dbgcon::WriteLn();
}

// The vertex extension is required in both cases; a fragment stage needs the fragment extension as
// well.
bool HasARBPrograms(bool fragment) {
  return glviewext::glviewext_GL_ARB_vertex_program && (!fragment || glviewext::glviewext_GL_ARB_fragment_program);
}

}  // namespace

CShader::CShader() { ClearTexArrays(); }

// Makes no GL call, so a built program has to be freed through GLFreeRCShader, on the thread of
// its context, before the object goes.
CShader::~CShader() { ReleaseSlots(); }

void CShader::ClearTexArrays() {
  for (std::int32_t& l : texChanLocations) l = -1;
}

// The other slot decides between a single stage and both, so the two stages may be loaded in
// either order. With a fragment source present, a vertex shader gives skVFShaders; without one,
// skVertexShader. The latest call's glsl flag sets the type for both stages.
void CShader::VertexKind(bool glsl) {
  kind = fragmentSource != nullptr ? (glsl ? skVFShaders : skVFPrograms) : (glsl ? skVertexShader : skVertexProgram);
}

void CShader::FragmentKind(bool glsl) {
  kind = vertexSource != nullptr ? (glsl ? skVFShaders : skVFPrograms) : (glsl ? skFragmentShader : skFragmentProgram);
}

qk::BOOLEAN CShader::LoadVertexProgramFromFile(qk::DWORD msgHigh, char* msg, const char* name) {
  // The kind is set before loading and stays if the load fails.
  VertexKind(false);
  const bool ok = LoadSourceFromFile(msgHigh, msg, &vertexSource, &vertexSourceLength, name);
  // The bit is set only on success. A failed load may have met a slot that holds a caller's
  // buffer, and marking that as owned would make ReleaseSlots free it.
  if (ok) options |= soOwnsVertex;
  return ok;
}

qk::BOOLEAN CShader::LoadVertexShaderFromFile(qk::DWORD msgHigh, char* msg, const char* name) {
  VertexKind(true);
  const bool ok = LoadSourceFromFile(msgHigh, msg, &vertexSource, &vertexSourceLength, name);
  if (ok) options |= soOwnsVertex;
  return ok;
}

qk::BOOLEAN CShader::LoadVertexProgramFromResource(qk::DWORD msgHigh, char* msg, w32::HINSTANCE module,
                                                   qk::DWORD typeHigh, const char* type, std::uint32_t id) {
  VertexKind(false);
  // The ownership bit is left alone, so ReleaseSlots drops the pointer without freeing the
  // module's data.
  return LoadSourceFromResource(msgHigh, msg, &vertexSource, &vertexSourceLength, module, typeHigh, type, id);
}

qk::BOOLEAN CShader::LoadVertexShaderFromResource(qk::DWORD msgHigh, char* msg, w32::HINSTANCE module,
                                                  qk::DWORD typeHigh, const char* type, std::uint32_t id) {
  VertexKind(true);
  return LoadSourceFromResource(msgHigh, msg, &vertexSource, &vertexSourceLength, module, typeHigh, type, id);
}

void CShader::ConnectVertexProgramToSource(const char* data, std::uint32_t size) {
  VertexKind(false);
  // As with resources, no ownership bit is set; the buffer is read only at the build.
  ConnectToSource(&vertexSource, &vertexSourceLength, data, size);
}

void CShader::ConnectVertexShaderToSource(const char* data, std::uint32_t size) {
  VertexKind(true);
  ConnectToSource(&vertexSource, &vertexSourceLength, data, size);
}

qk::BOOLEAN CShader::LoadFragmentProgramFromFile(qk::DWORD msgHigh, char* msg, const char* name) {
  FragmentKind(false);
  const bool ok = LoadSourceFromFile(msgHigh, msg, &fragmentSource, &fragmentSourceLength, name);
  // Fragment sources have a bit of their own, so a loaded stage can stand beside a connected one
  // and only the loaded one is freed.
  if (ok) options |= soOwnsFragment;
  return ok;
}

qk::BOOLEAN CShader::LoadFragmentShaderFromFile(qk::DWORD msgHigh, char* msg, const char* name) {
  FragmentKind(true);
  const bool ok = LoadSourceFromFile(msgHigh, msg, &fragmentSource, &fragmentSourceLength, name);
  if (ok) options |= soOwnsFragment;
  return ok;
}

qk::BOOLEAN CShader::LoadFragmentProgramFromResource(qk::DWORD msgHigh, char* msg, w32::HINSTANCE module,
                                                     qk::DWORD typeHigh, const char* type, std::uint32_t id) {
  FragmentKind(false);
  return LoadSourceFromResource(msgHigh, msg, &fragmentSource, &fragmentSourceLength, module, typeHigh, type, id);
}

qk::BOOLEAN CShader::LoadFragmentShaderFromResource(qk::DWORD msgHigh, char* msg, w32::HINSTANCE module,
                                                    qk::DWORD typeHigh, const char* type, std::uint32_t id) {
  FragmentKind(true);
  return LoadSourceFromResource(msgHigh, msg, &fragmentSource, &fragmentSourceLength, module, typeHigh, type, id);
}

void CShader::ConnectFragmentProgramToSource(const char* data, std::uint32_t size) {
  FragmentKind(false);
  ConnectToSource(&fragmentSource, &fragmentSourceLength, data, size);
}

void CShader::ConnectFragmentShaderToSource(const char* data, std::uint32_t size) {
  FragmentKind(true);
  ConnectToSource(&fragmentSource, &fragmentSourceLength, data, size);
}

qk::BOOLEAN CShader::LoadSourceFromFile(qk::DWORD msgHigh, char* msg, const char** source, std::uint32_t* length,
                                        const char* name) {
  if (*source != nullptr || name == nullptr) return 0;  // the slot must be empty
  const char* text = nullptr;
  std::uint32_t size = 0;
  if (!ReadShaderFile(msgHigh, msg, name, &text, &size)) return 0;
  if (!ExpandIncludes(msgHigh, msg, &text, &size)) return 0;
  // The result is not used, as the copy is not needed for building. A filled message together with
  // a true result therefore means that only the copy failed.
  WriteSourceToFile(msgHigh, msg, text, size, CopyName(name).c_str());
  *source = text;
  *length = size;
  return 1;
}

qk::BOOLEAN CShader::LoadSourceFromResource(qk::DWORD msgHigh, char* msg, const char** source,
                                            std::uint32_t* length, w32::HINSTANCE module, qk::DWORD typeHigh,
                                            const char* type, std::uint32_t id) {
  if (*source != nullptr) return 0;
  qk::DWORD size = 0;
  // Resource ids have 16 bits here: only the low word of id is used, so 65537 would ask for
  // resource 1.
  const void* data = utilkit::LoadResourceDataById(module, static_cast<qk::WORD>(id), typeHigh, type, size);
  if (data == nullptr) {
    SetMessage(msgHigh, msg, glview_::_Unable_to_load_resource_data, std::string());
    return 0;
  }
  *source = static_cast<const char*>(data);
  *length = size;
  return 1;
}

void CShader::ConnectToSource(const char** source, std::uint32_t* length, const char* data, std::uint32_t size) {
  // A taken slot keeps its source, and the caller gets no sign of it.
  if (*source != nullptr) return;
  *source = data;
  *length = size;
}

qk::BOOLEAN CShader::WriteSourceToFile(qk::DWORD msgHigh, char* msg, const char* data, std::uint32_t size,
                                       const char* name) {
  // The expanded copies go to the user's cache: the installation's shaders
  // folder is not the user's to write.
  const std::string folder = w32::UserSettingsFolder() + "/" + kCopyFolder;
  std::error_code ignored;
  // An error here is ignored because a folder that could not be made shows up when the file is
  // created just below, with a message.
  std::filesystem::create_directories(folder, ignored);
  std::string path = folder + name;
  if (path.size() > kPathHigh) path.resize(kPathHigh);
  rtbase::HFILE f = rtbase::FileCreate(static_cast<qk::DWORD>(path.size()), path.c_str(), 0);
  if (f == rtbase::INVALID_FILE) {
    SetMessage(msgHigh, msg, glview_::_Unable_to_create_file, path);
    return 0;
  }
  if (size != 0) rtbase::FileWrite(f, size - 1, data, size);
  rtbase::FileClose(f);
  return 1;
}

void CShader::GLBuildRCShader() {
  // A failed build counts as built too, so a faulty shader is not compiled again on every call;
  // GLFreeRCShader clears the flag.
  if (built) return;
  switch (kind) {
    case skVertexProgram:
      valid = HasARBPrograms(false) ? CompileVertexProgram() : 0;
      break;
    case skFragmentProgram:
      valid = HasARBPrograms(true) ? CompileFragmentProgram() : 0;
      break;
    case skVFPrograms:
      valid = HasARBPrograms(true) ? CompileVFPrograms() : 0;
      break;
    case skVertexShader:
      valid = glviewext::glviewext_GLSL ? CompileVertexShader() : 0;
      break;
    case skFragmentShader:
      valid = glviewext::glviewext_GLSL ? CompileFragmentShader() : 0;
      break;
    case skVFShaders:
      valid = glviewext::glviewext_GLSL ? CompileVFShaders() : 0;
      break;
    default:
      break;
  }
  // The call is virtual, so a derived shader finds its own uniforms here. It needs the linked
  // program, hence its place after the compile.
  if (valid) GetDataLocation();
  built = 1;
  builtOn.Record();
  // Comes last, because the compile methods read the slots. Valid or not, the sources are gone
  // afterwards.
  ReleaseSlots();
}

void CShader::ReleaseSlots() {
  // The bits must be tested before they are cleared, and they are cleared with the pointers so
  // that a buffer connected later is not taken for an owned one.
  if (options & soOwnsVertex) FreeText(vertexSource);
  if (options & soOwnsFragment) FreeText(fragmentSource);
  vertexSource = nullptr;
  fragmentSource = nullptr;
  vertexSourceLength = fragmentSourceLength = 0;
  options &= ~(soOwnsVertex | soOwnsFragment);
}

bool CShader::CompileProgram(bool vertex, bool fragment, const char* linkerName) {
  // The GL is never handed a missing source (a shader built again without
  // new sources stays invalid).
  if ((vertex && (vertexSource == nullptr || vertexSourceLength == 0)) ||
      (fragment && (fragmentSource == nullptr || fragmentSourceLength == 0)))
    return false;
  programObject = glviewext::glCreateProgramObjectARB();
  GLhandleARB stages[2] = {0, 0};
  const bool logs = (options & soLogs) != 0;
  // Used by both failure paths. Handles already set to 0 are skipped, so after linking it deletes
  // the program alone, and programObject goes back to 0.
  auto deleteAll = [&] {
    glviewext::glDeleteObjectARB(programObject);
    for (GLhandleARB s : stages)
      if (s != 0) glviewext::glDeleteObjectARB(s);
    programObject = 0;
  };
  struct TStage {
    bool on;
    GLenum type;
    const char* source;
    std::uint32_t length;
    const char* compilerName;
  } list[2] = {{vertex, GL_VERTEX_SHADER_ARB, vertexSource, vertexSourceLength, "Vertex Shader Compiler"},
               {fragment, GL_FRAGMENT_SHADER_ARB, fragmentSource, fragmentSourceLength, "Fragment Shader Compiler"}};
  for (int i = 0; i < 2; ++i)
    if (list[i].on) stages[i] = glviewext::glCreateShaderObjectARB(list[i].type);
  for (int i = 0; i < 2; ++i) {
    if (!list[i].on) continue;
    const GLcharARB* text = list[i].source;
    // The length is passed explicitly because the text has no terminating null; a null length
    // pointer would make the GL read past its end.
    const GLint length = static_cast<GLint>(list[i].length);
    glviewext::glShaderSourceARB(stages[i], 1, &text, &length);
    glviewext::glCompileShaderARB(stages[i]);
    GLint compiled = 0;
    glviewext::glGetObjectParameterivARB(stages[i], GL_OBJECT_COMPILE_STATUS_ARB, &compiled);
    // The log is written before the status is looked at, so the messages of a failed compile are
    // not lost with the object.
    if (logs) WriteLog(stages[i], list[i].compilerName);
    if (!compiled) {
      deleteAll();
      return false;
    }
  }
  for (GLhandleARB s : stages)
    if (s != 0) glviewext::glAttachObjectARB(programObject, s);
  // Locations bound after linking would not count until another link, so this hook stands between
  // attaching and linking.
  BindAttributeLocations();
  glviewext::glLinkProgramARB(programObject);
  GLint linked = 0;
  glviewext::glGetObjectParameterivARB(programObject, GL_OBJECT_LINK_STATUS_ARB, &linked);
  if (logs) WriteLog(programObject, linkerName);
  // The stages are no longer needed once linking is done. The GL keeps an attached object until
  // its program is deleted, so this only marks them for deletion.
  for (GLhandleARB& s : stages)
    if (s != 0) {
      glviewext::glDeleteObjectARB(s);
      s = 0;
    }
  if (!linked) {
    deleteAll();
    return false;
  }
  // GLBuildRCShader stores the same result again; the line matters when a Compile method is called
  // directly.
  valid = 1;
  return true;
}

void CShader::BindAttributeLocations() {}

// No GL call is made for the assembly kinds, and programObject stays as it was. GLBindShader and
// GLUnbindShader pass over these kinds.
qk::BOOLEAN CShader::CompileVertexProgram() { return 1; }
qk::BOOLEAN CShader::CompileFragmentProgram() { return 1; }
qk::BOOLEAN CShader::CompileVFPrograms() { return 1; }
qk::BOOLEAN CShader::CompileVertexShader() { return CompileProgram(true, false, "Vertex Shader Linker") ? 1 : 0; }
qk::BOOLEAN CShader::CompileFragmentShader() {
  return CompileProgram(false, true, "Fragment Shader Linker") ? 1 : 0;
}
qk::BOOLEAN CShader::CompileVFShaders() {
  return CompileProgram(true, true, "Vertex and Fragment Shader Linker") ? 1 : 0;
}

void CShader::GLFreeRCShader() {
  // When freeing is not allowed everything is kept, including the program handle, so a later call
  // can still free it.
  if (!built || !builtOn.FreeAllowed("shader")) return;
  if (valid && kind >= skVertexShader && kind <= skVFShaders && programObject != 0)
    glviewext::glDeleteObjectARB(programObject);
  programObject = 0;
  valid = 0;
  built = 0;
  builtOn.Clear();
}

void CShader::GLBindShader(glview::CRenderInfo* info) {
  // The range test relies on the GLSL kinds being numbered 4 to 6 in a row, above the assembly
  // kinds 1 to 3.
  if (!valid || kind < skVertexShader || kind > skVFShaders) return;
  glviewext::glUseProgramObjectARB(programObject);
  SetData(info);
}

void CShader::GLUnbindShader() {
  // The same test as in binding, so a shader that was not bound does not unbind another one's
  // program.
  if (!valid || kind < skVertexShader || kind > skVFShaders) return;
  glviewext::glUseProgramObjectARB(0);
}

// Clears neither the program nor the built flag. GLFreeRCShader deletes the program only while the
// shader is valid and of a GLSL kind, so it has to be called before this.
void CShader::DisposeData() {
  kind = skNone;
  valid = 0;
}

void CShader::GetDataLocation() {
  char name[] = "TexChan0";
  for (int unit = 0; unit < kTexChannels; ++unit) {
    if (!((texChannels >> unit) & 1u)) continue;
    // Index 7 is the digit behind "TexChan": unit 5 gives "TexChan5". One character holds one
    // digit, which is enough for units 0 to 7.
    name[7] = static_cast<char>('0' + unit);
    texChanLocations[unit] = glviewext::glGetUniformLocationARB(programObject, name);
  }
  if (standardUniforms & suNumEnabledLights)
    numEnabledLightsLocation = glviewext::glGetUniformLocationARB(programObject, "NumEnabledLights");
  if (standardUniforms & suEnvMapMode)
    envMapModeLocation = glviewext::glGetUniformLocationARB(programObject, "EnvMapMode");
  if (standardUniforms & suFogMode) fogModeLocation = glviewext::glGetUniformLocationARB(programObject, "FogMode");
}

void CShader::SetData(glview::CRenderInfo* info) {
  // Each sampler gets its own unit number, so TexChan2 reads texture unit 2. A sampler the program
  // lacks has location -1, and the GL ignores the call.
  for (int unit = 0; unit < kTexChannels; ++unit)
    if ((texChannels >> unit) & 1u) glviewext::glUniform1iARB(texChanLocations[unit], unit);
  if (standardUniforms & suNumEnabledLights) glviewext::glUniform1iARB(numEnabledLightsLocation, numEnabledLights);
  // The render info is read only for these two modes, while the light count above comes from the
  // shader's own member.
  if (standardUniforms & suEnvMapMode) glviewext::glUniform1iARB(envMapModeLocation, info->EnvMapMode);
  if (standardUniforms & suFogMode) glviewext::glUniform1iARB(fogModeLocation, info->FogMode);
}

std::uint32_t CShader::GetShaderId() { return kShaderId; }

void Init_() {
  // The counter returns its value from before the addition, so only the first call goes on. Three
  // calls leave the count at 3 with the modules initialised once from here.
  if (g_initCalls.fetch_add(1) != 0) return;
  glview::Init_();
  vcore::Init_();
  glview_::Init_();
  glviewext::Init_();
  glmodel::Init_();
  dbgcon::Init_();
}

qk::DWORD InitCallCount() { return g_initCalls.load(); }

}  // namespace glshader
