// The OBJ reader with its MTL material libraries: a counting pass (which
// also reads the libraries), exact allocations, and a filling pass whose
// every face index is checked before it is stored.
#include <cstring>

#include "glmodel/model.h"
#include "glview_/texts.h"
#include "rtbase/redir.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"

namespace glmodel {

namespace {

using glstream::AppendError;
using glstream::CStream;
using glstream::SetError;

// The "High" constants are highest indices, not sizes, so a buffer for such a text is declared
// with one more element.
constexpr DWORD kTextHigh = glstream::kReaderTextHigh;
constexpr std::uint32_t kObjMaterialWord = 64;
// Brings a shininess from the range 0 to 1000 down to 0 to 128: 250 becomes 32 and 1000 becomes
// 128. Larger values are left to ClampShininess.
constexpr float kObjShininessScale = 128.0f / 1000.0f;
constexpr std::int32_t kNoMaterial = -1;

// The corners of one face element as indices, and its form.
struct TObjCorner {
  // Parts the element's form doesn't give stay 0. That 0 is stored in the triangle too, so it
  // doesn't prove that a normal or texture coordinate exists.
  DWORD vertex = 0, tex = 0, normal = 0;
};

// Counts read so far while filling.
struct TObjCounts {
  // CountObj fills the same struct with the totals of the whole file, from which ReadOBJ sizes the
  // arrays.
  DWORD vertices = 0, normals = 0, texCoords = 0;
};

// Reads the numbers of one element of form T at the given places.
BOOLEAN ReadObjCorner(CStream* s, DWORD errHigh, char* err, DWORD form, const DWORD* at, const TObjCounts& counts,
                      TObjCorner* corner) {
  // Each number takes two entries of the place array, so the forms use 2, 4 or 6 of them. The
  // default branch takes whatever is left as the full form, so callers must have refused feNone
  // before.
  switch (form) {
    case glstream::feVertex:
      return s->OBJ_ReadFaceElement_v(errHigh, err, &corner->vertex, counts.vertices, at[0], at[1]);
    case glstream::feVertexTex:
      return s->OBJ_ReadFaceElement_v_t(errHigh, err, &corner->vertex, &corner->tex, counts.vertices,
                                        counts.texCoords, at[0], at[1], at[2], at[3]);
    case glstream::feVertexNormal:
      return s->OBJ_ReadFaceElement_v__n(errHigh, err, &corner->vertex, &corner->normal, counts.vertices,
                                         counts.normals, at[0], at[1], at[2], at[3]);
    default:
      return s->OBJ_ReadFaceElement_v_t_n(errHigh, err, &corner->vertex, &corner->tex, &corner->normal,
                                          counts.vertices, counts.texCoords, counts.normals, at[0], at[1], at[2],
                                          at[3], at[4], at[5]);
  }
}

// Every index the form gives lies below the count of its kind.
bool ObjCornerInRange(DWORD form, const TObjCorner& c, const TObjCounts& counts) {
  // Indices are zero-based here: with 8 vertices read, 0 to 7 pass. They are unsigned too, so a
  // value that wrapped below zero is huge and fails the same test.
  if (c.vertex >= counts.vertices) return false;
  const bool tex = form == glstream::feVertexTex || form == glstream::feVertexTexNormal;
  const bool normal = form == glstream::feVertexNormal || form == glstream::feVertexTexNormal;
  // Tested only when the form has this part. Otherwise the default 0 would be refused in a file
  // without texture coordinates.
  if (tex && c.tex >= counts.texCoords) return false;
  if (normal && c.normal >= counts.normals) return false;
  return true;
}

// The nine indices lie by kind and then by corner: vertices in 0 to 2, normals in 3 to 5, texture
// coordinates in 6 to 8. Corner 1 therefore goes to places 1, 4 and 7.
void PutObjCorner(glview::TTriangle* t, int k, const TObjCorner& c) {
  t->w[k] = c.vertex;
  t->w[3 + k] = c.normal;
  t->w[6 + k] = c.tex;
}

// The inverse of PutObjCorner, and bound to the same layout. FillObjFace uses it to take shared
// corners back from the triangle it stored last.
TObjCorner GetObjCorner(const glview::TTriangle& t, int k) {
  TObjCorner c;
  c.vertex = t.w[k];
  c.normal = t.w[3 + k];
  c.tex = t.w[6 + k];
  return c;
}

// The element at the position, by form, with the places of its numbers.
DWORD CheckObjElement(CStream* s, DWORD* at, BOOLEAN advance) {
  return s->OBJ_CheckFaceElementType(&at[0], &at[1], &at[2], &at[3], &at[4], &at[5], advance);
}

// The triangles the rest of a face line makes (elements of one form, fanned).
DWORD CountObjFaceTriangles(CStream* s) {
  DWORD at[6];
  // This call doesn't advance, so the loop below meets the first element again and counts it too.
  // The loop ends at the first element of another form, which is also where the fan in FillObjFace
  // ends.
  const DWORD form = CheckObjElement(s, at, 0);
  if (form == glstream::feNone) return 0;
  DWORD elements = 0;
  while (CheckObjElement(s, at, 1) == form) ++elements;
  // Five elements make three triangles. The test keeps the unsigned subtraction from wrapping for
  // one or two elements; such a face counts as nothing here and is refused while filling.
  return elements >= 3 ? elements - 2 : 0;
}

// A number into red, green and blue of a colour.
BOOLEAN ReadObjColor(CStream* s, DWORD errHigh, char* err, glview::T4GLfloat* color) {
  // Only the first three components are written; the fourth keeps its value. A failed read leaves
  // the components before it already changed.
  for (int k = 0; k < 3; ++k) {
    float v = 0;
    if (!s->OBJ_ReadFloatNumber(errHigh, err, &v)) return 0;
    (*color)[k] = v;
  }
  return 1;
}

}  // namespace

namespace {

// Reads the material library named by model->mtlLibrary into the mesh.
BOOLEAN ReadObjMaterialLibrary(CGLModel* model, DWORD errHigh, char* err, glstream::CResourceOBJ* resource) {
  // Runs inside the counting pass, so the materials are in place by the time FillObjLines looks
  // them up by name.
  globject::CMeshObject* mesh = model->mesh;
  CStream lib;
  char libPath[glstream::kPathHigh + 1] = {};
  // Without a resource the library is a file beside the model, found through the model's
  // directory. With one, its text is copied from the resource, and libPath only serves the
  // messages.
  if (resource == nullptr) {
    if (!rtbase::RedJoinPath(glstream::kPathHigh, libPath, glstream::kPathHigh, model->directory.data(),
                             glstream::kPathHigh, model->mtlLibrary.data())) {
      SetError(errHigh, err, glview_::_Unable_to_open_materials_library.data());
      AppendError(errHigh, err, " ");
      AppendError(errHigh, err, model->mtlLibrary.data());
      glstream::AppendPathTooLong(errHigh, err);
      return 0;
    }
    if (!lib.LoadASCII(errHigh, err, glstream::kPathHigh, libPath)) {
      SetError(errHigh, err, glview_::_Unable_to_open_materials_library.data());
      AppendError(errHigh, err, " ");
      AppendError(errHigh, err, libPath);
      lib.DisposeData();
      return 0;
    }
  } else {
    if (!resource->LoadMtlResource(errHigh, err)) return 0;
    lib.CopyText(resource->mtlData, resource->mtlSize);
    rtbase::StrAssign(glstream::kPathHigh, libPath, glstream::kPathHigh, model->mtlLibrary.data());
  }
  // Puts the library's path at the start of the message, so that text appended while parsing says
  // which file it concerns.
  SetError(errHigh, err, glview_::_File.data());
  AppendError(errHigh, err, libPath);
  AppendError(errHigh, err, " ");

  // A first walk over the library only counts the materials, so the block can be allocated once at
  // its exact size.
  DWORD count = 0;
  while (!lib.EndOfStream()) {
    if (lib.OBJ_SetLineMTL() == glstream::mtlNewMaterial) ++count;
  }
  lib.Seek(0);
  // Each library line of the model comes through here. Materials of an earlier library are freed
  // first, and the count is zeroed before the early return below can leave the mesh with a stale
  // one.
  if (mesh->materials != nullptr) glview::FreeMaterialsArray(&mesh->materials, mesh->numMaterials);
  mesh->numMaterials = 0;
  // A library without a single material is an error, not an empty list: CountObj passes the
  // failure on and the whole read ends.
  if (count == 0) {
    SetError(errHigh, err, glview_::_MTL_file.data());
    AppendError(errHigh, err, " ");
    AppendError(errHigh, err, libPath);
    AppendError(errHigh, err, " ");
    AppendError(errHigh, err, glview_::_contains_no_materials.data());
    lib.DisposeData();
    return 0;
  }
  {
    glview::CMaterial pattern;
    pattern.MaterialWord = kObjMaterialWord;
    glview::CMaterial* block = nullptr;
    rtbase::StorageAllocate(block, sizeof(glview::CMaterial) * count);
    for (DWORD i = 0; i < count; ++i) {
      new (block + i) glview::CMaterial(pattern);
      block[i].SetTextureDirectory(glstream::kPathHigh, model->directory.data());
    }
    pattern.DisposeData(0);
    mesh->materials = block;
    mesh->numMaterials = count;
  }

  char text[kTextHigh + 1];
  // Signed, so that -1 can stand for "no material begun yet", and wide enough that index + 1
  // compares correctly with any DWORD count.
  std::int64_t index = -1;
  BOOLEAN ok = 1;
  while (ok && !lib.EndOfStream()) {
    const DWORD code = lib.OBJ_SetLineMTL();
    if (code == glstream::mtlNewMaterial) {
      if (!lib.OBJ_ReadString(errHigh, err, kTextHigh, text)) {
        ok = 0;
        break;
      }
      // Keeps the index inside the block, which was sized by the counting walk above.
      if (index + 1 >= count) break;
      ++index;
      mesh->materials[index].SetName(kTextHigh, text);
      continue;
    }
    // Properties that come before the first material have nothing to belong to and are skipped.
    if (index < 0) continue;
    glview::CMaterial& m = mesh->materials[index];
    float v = 0;
    switch (code) {
      case glstream::mtlAmbient: ok = ReadObjColor(&lib, errHigh, err, &m.Ambient); break;
      case glstream::mtlDiffuse: ok = ReadObjColor(&lib, errHigh, err, &m.Diffuse); break;
      case glstream::mtlSpecular: ok = ReadObjColor(&lib, errHigh, err, &m.Specular); break;
      case glstream::mtlShininess:
        ok = lib.OBJ_ReadFloatNumber(errHigh, err, &v);
        if (ok) m.Shininess = glview::ClampShininess(v * kObjShininessScale);
        break;
      case glstream::mtlDissolve:
        ok = lib.OBJ_ReadFloatNumber(errHigh, err, &v);
        if (ok) m.Opacity = v;
        break;
      // A material that already has an image keeps it: the IsImage test comes before loading, so a
      // second map line reads its name and resolves it but loads nothing.
      case glstream::mtlTextureMap: {
        if (!lib.OBJ_ReadItem(errHigh, err, kTextHigh, text)) {
          ok = 0;
          break;
        }
        if (resource == nullptr) {
          char texPath[glstream::kPathHigh + 1];
          if (!rtbase::RedJoinPath(glstream::kPathHigh, texPath, glstream::kPathHigh, model->directory.data(),
                                   kTextHigh, text)) {
            SetError(errHigh, err, glview_::_Unable_to_open_texture_file.data());
            AppendError(errHigh, err, " ");
            AppendError(errHigh, err, text);
            glstream::AppendPathTooLong(errHigh, err);
            ok = 0;
          } else if (!m.IsImage() && !m.LoadImageFromFile(errHigh, err, 0, 1.0, texPath, nullptr)) {
            SetError(errHigh, err, glview_::_Unable_to_open_texture_file.data());
            AppendError(errHigh, err, " ");
            AppendError(errHigh, err, texPath);
            ok = 0;
          }
        } else {
          char type[glstream::kResTypeHigh + 1] = {};
          DWORD id = 0;
          if (!resource->GetTextureResIds(errHigh, err, kTextHigh, text, glstream::kResTypeHigh, type, &id)) {
            ok = 0;
          } else if (!m.IsImage() && !m.LoadImageFromResource(errHigh, err, 0, 1.0, resource->module,
                                                                glstream::kResTypeHigh, type, id)) {
            SetError(errHigh, err, glview_::_Cannot_load_texture.data());
            AppendError(errHigh, err, " ");
            AppendError(errHigh, err, text);
            AppendError(errHigh, err, " ");
            AppendError(errHigh, err, glview_::_from_resource.data());
            ok = 0;
          }
        }
        break;
      }
      default: break;
    }
  }
  if (ok) {
    // Waits until the whole library is read, because opacity and colours may come in any order
    // within a material.
    for (DWORD i = 0; i < mesh->numMaterials; ++i) mesh->materials[i].SetTransparentComponents();
  } else {
    // Has to come before DisposeData, as the line is worked out from the library's text and the
    // position where parsing stopped.
    glstream::AppendLine(errHigh, err, lib.LineOf(lib.position));
  }
  lib.DisposeData();
  return ok;
}

// The counting pass: the counts of the mesh, the groups and their sizes,
// and the material libraries.
BOOLEAN CountObj(CGLModel* model, CStream* s, DWORD errHigh, char* err, glstream::CResourceOBJ* resource,
                 TObjCounts* counts) {
  globject::CMeshObject* mesh = model->mesh;
  globject::CModelGroup* group = nullptr;
  char text[kTextHigh + 1];
  // Kept in 64 bits so that adding the triangles of one more line cannot wrap before the limit
  // below is checked.
  std::uint64_t triangles = 0;
  // A refusal of the file's own text names its line.
  auto refuse = [&] {
    glstream::AppendLine(errHigh, err, s->LineOf(s->position));
    return BOOLEAN{0};
  };
  while (!s->EndOfStream()) {
    switch (s->OBJ_SetLineOBJ()) {
      case glstream::objVertex: ++counts->vertices; break;
      case glstream::objNormal: ++counts->normals; break;
      case glstream::objTexCoord: ++counts->texCoords; break;
      case glstream::objMaterialLibrary:
        if (!s->OBJ_ReadItem(errHigh, err, glstream::kPathHigh, model->mtlLibrary.data())) return refuse();
        // Returns without refuse: the message is about the library, and the line number of the OBJ
        // file would be misleading beside it.
        if (!ReadObjMaterialLibrary(model, errHigh, err, resource)) return 0;
        break;
      case glstream::objGroup:
        if (!s->OBJ_ReadString(errHigh, err, kTextHigh, text)) return refuse();
        group = model->AddGroup(kTextHigh, text);
        break;
      case glstream::objFace: {
        // Faces before the first group line go to a group named "default", 7 characters long.
        // FillObjLines has to look up exactly this name.
        if (group == nullptr) group = model->AddGroup(7, "default");
        const DWORD n = CountObjFaceTriangles(s);
        triangles += n;
        group->numTriangles += n;
        break;
      }
      default: break;
    }
    // Tested after every line, so the totals never run far past the limit, and nothing has yet
    // been allocated from them.
    if (counts->vertices > glstream::kMaxModelElements || triangles > glstream::kMaxModelElements) {
      AppendError(errHigh, err, glview_::_File_damaged.data());
      return refuse();
    }
  }
  mesh->numTriangles = static_cast<DWORD>(triangles);
  return 1;
}

// A face element missing or of another form than the face's first: the
// face ends with the data, or it holds something else (a line
// continuation among them).
void ObjElementRefused(CStream* s, DWORD errHigh, char* err) {
  // The data counts as cut off when the line has no further item and ends within two bytes of the
  // end, which leaves room for a closing line break. With size 100, a lineEnd of 98 qualifies and
  // 97 does not.
  const bool cut = !s->OBJ_CheckItemOnLine(0) && s->lineEnd + 2 >= s->size;
  SetError(errHigh, err, cut ? glview_::_Unexpected_end_of_file.data() : glview_::_Unknowm_face_description.data());
}

// One face line of the filling pass.
BOOLEAN FillObjFace(CGLModel* model, CStream* s, DWORD errHigh, char* err, globject::CModelGroup* group,
                    std::int32_t material, const TObjCounts& counts, DWORD* next) {
  globject::CMeshObject* mesh = model->mesh;
  DWORD at[6];
  // The first element fixes the form of the whole face; all later ones are compared with it.
  const DWORD form = CheckObjElement(s, at, 1);
  if (form == glstream::feNone) {
    SetError(errHigh, err, glview_::_Unknowm_face_description.data());
    return 0;
  }
  TObjCorner corners[3];
  for (int k = 0; k < 3; ++k) {
    // Looks without advancing, so on a mismatch the position still stands at the offending
    // element, where ObjElementRefused examines it. Only a match is then stepped over by the
    // second call.
    if (k > 0 && CheckObjElement(s, at, 0) != form) {
      ObjElementRefused(s, errHigh, err);
      return 0;
    }
    if (k > 0) CheckObjElement(s, at, 1);
    if (!ReadObjCorner(s, errHigh, err, form, at, counts, &corners[k])) return 0;
    // The counts are those reached so far, not the totals, so a face can only use vertices,
    // normals and texture coordinates from earlier lines. Entries further on in the arrays are not
    // filled yet.
    if (!ObjCornerInRange(form, corners[k], counts)) {
      AppendError(errHigh, err, glview_::_File_damaged.data());
      return 0;
    }
  }
  // Writes one triangle and enters its number in the group. The group's array has exactly the
  // counted size and no check of its own, so a face must never store more triangles than
  // CountObjFaceTriangles found for it.
  auto store = [&](const TObjCorner* c) {
    if (*next >= mesh->numTriangles) return false;
    glview::TTriangle& t = mesh->triangles[*next];
    for (int k = 0; k < 3; ++k) PutObjCorner(&t, k, c[k]);
    t.material = material;
    group->triangleIndices[group->numTriangles++] = *next;
    ++*next;
    return true;
  };
  if (!store(corners)) {
    AppendError(errHigh, err, glview_::_File_damaged.data());
    return 0;
  }
  // Each further element adds a triangle from the first corner, the last corner of the previous
  // triangle and the new one: a b c d e gives abc, acd, ade.
  while (CheckObjElement(s, at, 0) == form) {
    // Steps over the element the loop condition only looked at; its places are still in the array
    // for ReadObjCorner.
    s->OBJ_CheckItemOnLine(1);
    const glview::TTriangle& previous = mesh->triangles[*next - 1];
    TObjCorner fan[3] = {GetObjCorner(previous, 0), GetObjCorner(previous, 2), TObjCorner{}};
    if (!ReadObjCorner(s, errHigh, err, form, at, counts, &fan[2])) return 0;
    if (!ObjCornerInRange(form, fan[2], counts) || !store(fan)) {
      AppendError(errHigh, err, glview_::_File_damaged.data());
      return 0;
    }
  }
  return 1;
}

// The lines of the filling pass.
BOOLEAN FillObjLines(CGLModel* model, CStream* s, DWORD errHigh, char* err) {
  globject::CMeshObject* mesh = model->mesh;
  globject::CModelGroup* group = nullptr;
  // Two records of the current material: this one goes into the triangles and can say "none",
  // while lastMaterial goes into the unsigned index of a group and starts at 0.
  std::int32_t material = kNoMaterial;
  DWORD lastMaterial = 0;
  TObjCounts counts;
  DWORD next = 0;
  char text[kTextHigh + 1];
  while (!s->EndOfStream()) {
    switch (s->OBJ_SetLineOBJ()) {
      case glstream::objVertex: {
        // Lines beyond the counted number are passed over, so the array can't be overrun.
        if (counts.vertices >= mesh->numVertices) break;
        glview::TVertex& v = mesh->vertices[counts.vertices];
        if (!s->OBJ_ReadFloatNumber(errHigh, err, &v.x) || !s->OBJ_ReadFloatNumber(errHigh, err, &v.y) ||
            !s->OBJ_ReadFloatNumber(errHigh, err, &v.z)) {
          return 0;
        }
        // Raised only after all three numbers were read, so faces can't refer to a half-read
        // vertex.
        ++counts.vertices;
        break;
      }
      case glstream::objNormal: {
        if (counts.normals >= mesh->numNormals) break;
        glview::TVertex& n = mesh->normals[counts.normals];
        if (!s->OBJ_ReadFloatNumber(errHigh, err, &n.x) || !s->OBJ_ReadFloatNumber(errHigh, err, &n.y) ||
            !s->OBJ_ReadFloatNumber(errHigh, err, &n.z)) {
          return 0;
        }
        ++counts.normals;
        break;
      }
      case glstream::objTexCoord: {
        if (counts.texCoords >= mesh->numTexCoords) break;
        glview::TVec2& t = mesh->texCoords[counts.texCoords];
        if (!s->OBJ_ReadFloatNumber(errHigh, err, &t.s) || !s->OBJ_ReadFloatNumber(errHigh, err, &t.t)) return 0;
        ++counts.texCoords;
        break;
      }
      case glstream::objUseMaterial: {
        if (!s->OBJ_ReadString(errHigh, err, kTextHigh, text)) return 0;
        BOOLEAN found = 0;
        lastMaterial = model->FindMaterial(kTextHigh, text, &found);
        material = static_cast<std::int32_t>(lastMaterial);
        // Triangles carry their own material, while the group keeps just the latest one and the
        // number of switches made inside it.
        if (group != nullptr) {
          group->materialIndex = lastMaterial;
          ++group->materialSwitches;
        }
        break;
      }
      case glstream::objGroup:
        if (!s->OBJ_ReadString(errHigh, err, kTextHigh, text)) return 0;
        group = model->FindGroup(kTextHigh, text);
        // Counting added a group for each group line, so a missing one means the two passes
        // disagree, not that the user's file is wrong.
        if (group == nullptr) {
          SetError(errHigh, err, glview_::_Internal_error_unrecognized_group_name.data());
          AppendError(errHigh, err, ": '");
          AppendError(errHigh, err, text);
          AppendError(errHigh, err, "'");
          return 0;
        }
        // A material stays in force across group lines, so the new group starts with the one
        // chosen last.
        group->materialIndex = lastMaterial;
        break;
      case glstream::objFace:
        if (group == nullptr) group = model->FindGroup(7, "default");
        if (group == nullptr || !FillObjFace(model, s, errHigh, err, group, material, counts, &next)) return 0;
        break;
      default: break;
    }
  }
  return 1;
}

// The filling pass; a refusal names the line it stopped on.
BOOLEAN FillObj(CGLModel* model, CStream* s, DWORD errHigh, char* err) {
  // The work sits in a separate function so that all its early returns get their line number in
  // this one place.
  const BOOLEAN ok = FillObjLines(model, s, errHigh, err);
  if (!ok) glstream::AppendLine(errHigh, err, s->LineOf(s->position));
  return ok;
}

}  // namespace

BOOLEAN CGLModel::ReadOBJ(DWORD errHigh, char* err, DWORD pathHigh, const char* path,
                          glstream::CResourceOBJ* resource) {
  CStream s;
  if (!BeginReading(errHigh, err, pathHigh, path, resource, "OBJ", false, &s)) return 0;
  mesh = CreateRootMesh();
  TObjCounts counts;
  BOOLEAN ok = CountObj(this, &s, errHigh, err, resource, &counts);
  // The triangle total is stored by CountObj only when it succeeds, hence the test of ok first.
  if (ok && (counts.vertices == 0 || mesh->numTriangles == 0)) {
    SetError(errHigh, err, glview_::_No_usable_3D_entities_found.data());
    ok = 0;
  }
  if (ok) {
    mesh->numVertices = counts.vertices;
    mesh->numNormals = counts.normals;
    mesh->numTexCoords = counts.texCoords;
    // The counted size of each group becomes its array, and the field then restarts as the fill
    // position: a group of 12 triangles gets 12 entries and begins at 0.
    for (globject::CModelGroup* g = mesh->groups; g != nullptr; g = g->nextInMesh) {
      if (g->numTriangles > 0) rtbase::StorageAllocate(g->triangleIndices, sizeof(std::uint32_t) * g->numTriangles);
      g->numTriangles = 0;
    }
    rtbase::StorageAllocate(mesh->vertices, sizeof(glview::TVertex) * mesh->numVertices);
    rtbase::StorageAllocate(mesh->triangles, sizeof(glview::TTriangle) * mesh->numTriangles);
    for (DWORD i = 0; i < mesh->numTriangles; ++i) {
      glview::InitTriangle(&mesh->triangles[i]);
      mesh->triangles[i].material = kNoMaterial;
    }
    // Normals and texture coordinates are optional. Without any, no array is made, and the texture
    // step below goes by that pointer.
    if (mesh->numNormals > 0) rtbase::StorageAllocate(mesh->normals, sizeof(glview::TVertex) * mesh->numNormals);
    if (mesh->numTexCoords > 0) {
      rtbase::StorageAllocate(mesh->texCoords, sizeof(glview::TVec2) * mesh->numTexCoords);
    }
    // Counting left the stream at its end, so the filling pass has to start over from the first
    // line.
    s.Seek(0);
    ok = FillObj(this, &s, errHigh, err);
  }
  // Treats the coordinates as one run of floats beginning at the first s. It needs the options
  // held by the stream, so it comes before the stream is disposed.
  if (ok && mesh->texCoords != nullptr) s.options.ApplyTextureMode(&mesh->texCoords[0].s, mesh->numTexCoords);
  s.DisposeData();
  // A failure at any stage drops the partly built model, so the caller is left with the message
  // alone.
  if (!ok) DisposeModel();
  return ok;
}

}  // namespace glmodel
