// The model drawn and prepared for an instrument's scene graph: the state
// before drawing, the context resources of its structure, linear and
// hierarchical drawing, and the split of groups of several materials.
#include <GL/gl.h>

#include <string>
#include <utility>
#include <vector>

#include "glmodel/model.h"
#include "glview/renderinfo.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"

namespace glmodel {

namespace {

// Stands between a group's name and its slot number or material name, as in "Box__0".
constexpr char kSplitSeparator[] = "__";

// Calls visit on the node, then on its children from the last one around
// the ring, recursively.
template <class F>
void WalkFromLastChild(glview::CGroup* node, F& visit) {
  // With children linked C to A to B to C and LastChild at C, the order is C, A, B. The next link
  // is read before the recursion, so visit may change the node it is given; a null link ends the
  // ring as well.
  visit(node);
  if (node->LastChild == nullptr) return;
  glview::CGroup* c = node->LastChild;
  do {
    glview::CGroup* following = c->Next;
    WalkFromLastChild(c, visit);
    c = following;
  } while (c != node->LastChild && c != nullptr);
}

// Children are drawn before the pop, so they start from the matrix this node leaves, while its
// siblings do not. DoneGL runs even when InitGL refuses, so a node must accept it in that state.
void RenderNode(glview::CGroup* node, glview::CRenderInfo* info) {
  glPushMatrix();
  if (node->InitGL(info)) node->GLRender(info);
  node->DoneGL(info);
  if (node->LastChild != nullptr) {
    glview::CGroup* c = node->LastChild;
    do {
      RenderNode(c, info);
      c = c->Next;
    } while (c != node->LastChild && c != nullptr);
  }
  glPopMatrix();
}

}  // namespace

void CGLModel::GLPrepareRender(glview::CRenderInfo* info) {
  globject::PrepareModelRender(info->Options, backFacesCulling != 0);
}

void CGLModel::GLBuildRCResources(glview::CRenderInfo* info) {
  if (mesh != nullptr) mesh->GLBuildRCResourcesStructure(info);
}

void CGLModel::GLFreeRCResources(glview::CRenderInfo* info) {
  if (mesh != nullptr) mesh->GLFreeRCResourcesStructure(info);
}

void CGLModel::GLLinearRender(glview::CRenderInfo* info) {
  if (mesh != nullptr) mesh->GLLinearRenderStructure(info);
}

// Draws the hierarchy it is given and does not look at mesh, so it also works on nodes from
// elsewhere.
void CGLModel::GLHierarchicalRender(glview::CRenderInfo* info, glview::CGroup* group) {
  if (group == nullptr) return;
  glFrontFace(GL_CCW);
  GLPrepareRender(info);
  RenderNode(group, info);
  // Colour tracking is left enabled for the caller, whatever the nodes did to it.
  glEnable(GL_COLOR_MATERIAL);
}

// A group "Box" with two switches and triangles of materials 3, 5, 3 gets the slots "Box__0" and
// "Box__1". The first triangle claims slot 0 for material 3, the second claims slot 1 for 5, and
// the third joins slot 0. Each claimed slot is renamed after its material when that has an entry.
void CGLModel::SplitMultiMaterialGroups(glview::CGroup* top) {
  if (top == nullptr) return;
  std::vector<std::pair<glview::CGroup*, globject::CModelGroup*>> pairs;
  auto split = [&](glview::CGroup* node) {
    auto* g = dynamic_cast<globject::CModelGroup*>(node);
    if (g == nullptr || !(g->classBits & globject::kClassModelGroup) || g->materialSwitches <= 1 || g->mesh == nullptr)
      return;
    globject::CMeshObject* m = g->mesh;
    // Materials are held by the root mesh, so a mesh with an owner looks them up there.
    globject::CMeshObject* holder = m->owner != nullptr ? m->owner : m;
    const std::string base(g->Name.data());
    struct TSlot {
      std::int32_t material = -1;
      std::vector<std::uint32_t> triangles;
      globject::CModelGroup* group = nullptr;
    };
    // One slot a switch: materialSwitches must be at least the number of different materials,
    // because a triangle that finds no slot goes into no child.
    std::vector<TSlot> slots(g->materialSwitches);
    for (std::uint32_t i = 0; i < g->materialSwitches; ++i) {
      const std::string name = base + kSplitSeparator + std::to_string(i);
      slots[i].group = m->CreateAndAppendGroup(static_cast<DWORD>(name.size()), name.c_str());
      slots[i].group->materialSwitches = 1;
    }
    for (std::uint32_t i = 0; i < g->numTriangles; ++i) {
      const std::uint32_t t = g->triangleIndices[i];
      if (t >= m->numTriangles) continue;
      const std::int32_t material = m->triangles[t].material;
      for (TSlot& s : slots) {
        if (s.material == material) {  // its material, or a triangle of none in a slot of none
          s.triangles.push_back(t);
          break;
        }
        if (s.material == -1) {  // a slot without a material yet takes this one
          s.triangles.push_back(t);
          s.material = material;
          s.group->materialIndex = static_cast<std::uint32_t>(material);
          // The cast turns a negative index into a huge one, -2 into 4294967294, so a single
          // comparison rejects both ends; the group then keeps its numbered name.
          if (static_cast<std::uint32_t>(material) < holder->numMaterials && holder->materials != nullptr) {
            char materialName[256] = {};
            holder->materials[material].GetName(255, materialName);
            const std::string name = base + kSplitSeparator + materialName;
            s.group->SetName(static_cast<DWORD>(name.size()), name.c_str());
          }
          break;
        }
      }
    }
    g->numTriangles = 0;
    if (g->triangleIndices != nullptr) rtbase::StorageFree(g->triangleIndices);
    g->triangleIndices = nullptr;
    g->materialIndex = 0;
    // With 0 here and 1 in each child, a second split passes over both.
    g->materialSwitches = 0;
    for (TSlot& s : slots) {
      pairs.emplace_back(g, s.group);
      s.group->numTriangles = static_cast<std::uint32_t>(s.triangles.size());
      // An empty slot still gets room for one index, which avoids a request for zero bytes.
      rtbase::StorageAllocate(s.group->triangleIndices, sizeof(std::uint32_t) * (s.triangles.empty() ? 1 : s.triangles.size()));
      for (std::size_t k = 0; k < s.triangles.size(); ++k) s.group->triangleIndices[k] = s.triangles[k];
    }
  };
  WalkFromLastChild(top, split);
  // Children are attached after the walk, so the rings do not change while they are being
  // followed.
  for (auto& [parent, child] : pairs) parent->Register(child);
}

}  // namespace glmodel
