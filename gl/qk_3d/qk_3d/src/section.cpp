// The 3D entries of an instrument's section: keyword recognition, the
// entries and blocks ("group", "location", "space", the switches, modes
// and synchronization), the readers of 3D values and their describing
// helpers, and what ReadFinalized finishes.
#include <cstring>
#include <string>

#include "glview/glsettings.h"
#include "qk_3d/instrument.h"
#include "qk_vinst/error_record.h"
#include "qk_3d_/keywords.h"
#include "qk_comp/redirection.h"
#include "qk_err/messages.h"
#include "rtbase/convert.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"

namespace qk_3d {

namespace {

using qk_vinst::kErrorTextHigh;

// Entry ids of Is3DSystemKeyword.
enum : DWORD {
  idGroup = 1,
  idMaterial = 2,
  idLocation = 3,
  idLight = 4,
  idSpace = 5,
  idDisablePlanarShadows = 6,
  idDisableVolumetricShadows = 7,
  idDisableEnvironmentMapping = 8,
  idDisableLaunchRepaint = 9,
  idSynchronization = 10,
  idOrthoRotate = 11,
  idSolveMouseClicks = 12,
  idRuntimeSelectionMode = 13,
  idInstrumentSelectionMode = 14,
  idGroupSelectionMode = 15,
  idBoundingBoxMode = 16,
};

struct TKeywordId {
  const char* Word;
  DWORD Id;
};

// The text between a keyword and its value.
constexpr char kEquText[] = " = ";
// A material's shininess is its source value (0 .. 1) times this.
constexpr float kShininessScale = 128.0f;
// Significant digits of the 3D values' numbers.
constexpr qk::INT kGLRealDigits = 6;

void Copy(DWORD errHigh, char* errBuf, const char* text) {
  rtbase::StrAssign(errHigh, errBuf, DWORD(std::strlen(text)), text);
}

// The code of a word in a table of fixed slots; false when it is none.
template <class Names, class Codes>
bool LookUp(const char* word, const Names& names, const Codes& codes, DWORD& code) {
  for (std::size_t i = 0; i < names.size(); ++i)
    if (std::strcmp(word, names[i].data()) == 0) {
      code = codes[i];
      return true;
    }
  return false;
}


}  // namespace

// --- Keywords ---------------------------------------------------------------------------------

bool C3DInstrument::Is3DSystemKeyword(DWORD high, const char* word, DWORD& id) {
  (void)high;
  static const TKeywordId kB[] = {{qk_3d_::kwBOUNDING_BOX_MODE, idBoundingBoxMode}};
  static const TKeywordId kD[] = {{qk_3d_::kwDISABLE_PLANAR_SHADOWS, idDisablePlanarShadows},
                                  {qk_3d_::kwDISABLE_VOLUMETRIC_SHADOWS, idDisableVolumetricShadows},
                                  {qk_3d_::kwDISABLE_ENVIRONMENT_MAPPING, idDisableEnvironmentMapping},
                                  {qk_3d_::kwDISABLE_LAUNCH_REPAINT, idDisableLaunchRepaint}};
  static const TKeywordId kG[] = {{qk_3d_::kwGROUP, idGroup}, {qk_3d_::kwGROUP_SELECTION_MODE, idGroupSelectionMode}};
  static const TKeywordId kI[] = {{qk_3d_::kwINSTRUMENT_SELECTION_MODE, idInstrumentSelectionMode}};
  static const TKeywordId kLi[] = {{qk_3d_::kwLIGHT, idLight}};
  static const TKeywordId kLo[] = {{qk_3d_::kwLOCATION, idLocation}};
  static const TKeywordId kM[] = {{qk_3d_::kwMATERIAL, idMaterial}};
  static const TKeywordId kO[] = {{qk_3d_::kwORTHO_ROTATE, idOrthoRotate}};
  static const TKeywordId kR[] = {{qk_3d_::kwRUNTIME_SELECTION_MODE, idRuntimeSelectionMode}};
  static const TKeywordId kS[] = {{qk_3d_::kwSPACE, idSpace},
                                  {qk_3d_::kwSYNCHRONIZATION, idSynchronization},
                                  {qk_3d_::kwSOLVE_MOUSE_CLICKS, idSolveMouseClicks}};
  if (word == nullptr) return false;
  const TKeywordId* first = nullptr;
  std::size_t count = 0;
  auto pick = [&](const auto& table) {
    first = table;
    count = std::size(table);
  };
  switch (word[0]) {
    case 'b': pick(kB); break;
    case 'd': pick(kD); break;
    case 'g': pick(kG); break;
    case 'i': pick(kI); break;
    case 'l':
      if (word[1] == 'i') pick(kLi);
      else if (word[1] == 'o') pick(kLo);
      break;
    case 'm': pick(kM); break;
    case 'o': pick(kO); break;
    case 'r': pick(kR); break;
    case 's': pick(kS); break;
    default: break;
  }
  for (std::size_t i = 0; i < count; ++i) {
    if (std::strcmp(word, first[i].Word) != 0) continue;
    if (first[i].Id == idSolveMouseClicks && !(InstrumentOptions & ioOwnsInstruments)) return false;
    id = first[i].Id;
    return true;
  }
  return false;
}

// --- Entries -------------------------------------------------------------------------------------

namespace {

// The next token, which must be an identifier.
bool ReadWord(C3DInstrument* self, DWORD errHigh, char* errBuf, vtape::TToken& t) {
  if (!self->ReadToken(errHigh, errBuf, t, false)) return false;
  if (t.Kind == vtape::tkIdentifier) return true;
  Copy(errHigh, errBuf, qk_err_::_Expected_identifier);
  return false;
}

// "= word ;" of a table: its code.
template <class Names, class Codes>
bool ReadEquWord(C3DInstrument* self, DWORD errHigh, char* errBuf, const Names& names, const Codes& codes,
                 DWORD& code) {
  if (!self->ReadEqu(errHigh, errBuf)) return false;
  vtape::TToken t;
  if (!ReadWord(self, errHigh, errBuf, t)) return false;
  if (!LookUp(t.Text, names, codes, code)) {
    Copy(errHigh, errBuf, qk_err_::_Unknown_keyword);
    return false;
  }
  return self->ReadSemicolon(errHigh, errBuf);
}

using TSyncNames = std::array<std::array<char, 64>, 3>;
constexpr TSyncNames kSyncNames = {{{"parallel"}, {"lock_on_collision"}, {"lock"}}};
constexpr std::array<std::uint32_t, 3> kSyncCodes = {qk_3d_::kSyncParallel, qk_3d_::kSyncLockOnCollision,
                                                     qk_3d_::kSyncLock};

// One transform block of a group item, after its keyword.
struct TBlock {
  const char* End;
  DWORD First;     // index of the block's first component
  bool HasAngle;   // "rotate": angle first, then the axis
  DWORD KindBit;   // bit of the block in the kind bits
};

constexpr TBlock kBlocks[] = {
    {qk_3d_::kwEND_TRANSLATE, ciTranslateX, false, 0},
    {qk_3d_::kwEND_ROTATE, ciRotateAngle, true, 1},
    {qk_3d_::kwEND_ROTATE_CENTER, ciRotateCenterX, false, 2},
    {qk_3d_::kwEND_SCALE, ciScaleX, false, 3},
};

bool ReadBlock(C3DInstrument* self, DWORD errHigh, char* errBuf, CExprListElem* item, const TBlock& block) {
  const DWORD axis = block.HasAngle ? block.First + 1 : block.First;
  // Every round takes the entry's tokens; the end of the text fails a read.
  for (;;) {
    char word[qk_vinst::CInstrument::kSectionWordHigh + 1] = "";
    vtape::TToken t;
    if (!ReadWord(self, errHigh, errBuf, t)) return false;
    rtbase::StrAssign(sizeof word - 1, word, t.Length, t.Text);
    if (std::strcmp(word, block.End) == 0) return self->ReadSemicolon(errHigh, errBuf);
    INT index = -1;
    bool init = false;
    if (std::strcmp(word, qk_3d_::kwX) == 0) index = INT(axis);
    else if (std::strcmp(word, qk_3d_::kwY) == 0) index = INT(axis + 1);
    else if (std::strcmp(word, qk_3d_::kwZ) == 0) index = INT(axis + 2);
    else if (block.HasAngle && std::strcmp(word, qk_3d_::kwANGLE) == 0) index = INT(block.First);
    else if (std::strcmp(word, qk_3d_::kwX_INIT) == 0) index = INT(axis), init = true;
    else if (std::strcmp(word, qk_3d_::kwY_INIT) == 0) index = INT(axis + 1), init = true;
    else if (std::strcmp(word, qk_3d_::kwZ_INIT) == 0) index = INT(axis + 2), init = true;
    else if (block.HasAngle && std::strcmp(word, qk_3d_::kwANGLE_INIT) == 0) index = INT(block.First), init = true;
    if (index >= 0 && !init) {
      qk_3de::CValueObject*& slot = item->Values[index];
      if (slot != nullptr) {
        slot->Release(self);
        delete slot;
        slot = nullptr;
        self->AddCompileError(-1, qk_err::High(qk_err_::_Expression_redefined), qk_err_::_Expression_redefined);
      }
      if (!qk_3de::ReadAxisValue(errHigh, errBuf, self, &slot)) return false;
      continue;
    }
    if (index >= 0) {
      DWORD ref = qk_vinst::kLiteralConst;
      if (!self->ReadEqu(errHigh, errBuf) || !self->ReadReal(errHigh, errBuf, true, item->InitValues[index], ref))
        return false;
      item->InitConsts[index] = INT(ref);
      if (!self->ReadSemicolon(errHigh, errBuf)) return false;
      continue;
    }
    const bool evaluator = std::strcmp(word, qk_3d_::kwEVALUATOR_DISABLED) == 0;
    if (evaluator || std::strcmp(word, qk_3d_::kwQCL_DISABLED) == 0) {
      BYTE flag = 0;
      DWORD ref = 0;
      if (!self->ReadEqu(errHigh, errBuf) || !self->ReadBoolean(errHigh, errBuf, false, flag, ref)) return false;
      const DWORD bit = 1u << (block.KindBit + (evaluator ? 0 : kQCLDisabledShift));
      item->DisabledTransformations = flag ? (item->DisabledTransformations | bit) : (item->DisabledTransformations & ~bit);
      if (!self->ReadSemicolon(errHigh, errBuf)) return false;
      continue;
    }
    Copy(errHigh, errBuf, qk_err_::_Unknown_identifier);
    return false;
  }
}

// The entries of one group item until "end_item"; false leaves the item
// to the caller to discard.
bool ReadGroupItem(C3DInstrument* self, DWORD errHigh, char* errBuf, CExprListElem* item) {
  for (;;) {
    vtape::TToken t;
    if (!ReadWord(self, errHigh, errBuf, t)) return false;
    char word[qk_vinst::CInstrument::kSectionWordHigh + 1] = "";
    rtbase::StrAssign(sizeof word - 1, word, t.Length, t.Text);
    if (std::strcmp(word, qk_3d_::kwEND_ITEM) == 0) return self->ReadSemicolon(errHigh, errBuf);
    if (std::strcmp(word, qk_3d_::kwNAME) == 0) {
      DWORD ref = qk_vinst::kLiteralConst;
      if (!self->ReadEqu(errHigh, errBuf) ||
          !self->ReadString(errHigh, errBuf, true, sizeof item->Name - 1, item->Name, ref) ||
          !self->ReadSemicolon(errHigh, errBuf))
        return false;
      item->NameConst = INT(ref);
      continue;
    }
    if (std::strcmp(word, qk_3d_::kwVISIBILITY) == 0) {
      if (item->Visibility != nullptr) {
        self->FreeExpression(item->Visibility);
        self->AddCompileError(-1, qk_err::High(qk_err_::_Expression_redefined), qk_err_::_Expression_redefined);
      }
      if (!self->ReadEquExpression(errHigh, errBuf, item->Visibility, qk_def::vtBoolean)) return false;
      continue;
    }
    DWORD code = 0;
    if (std::strcmp(word, qk_3d_::kwRUNTIME_SELECTION_MODE) == 0 ||
        std::strcmp(word, qk_3d_::kwINSTRUMENT_SELECTION_MODE) == 0 ||
        std::strcmp(word, qk_3d_::kwGROUP_SELECTION_MODE) == 0) {
      if (!ReadEquWord(self, errHigh, errBuf, glview::SelectionModeStringArrayGr, glview::SelectionModeCardArrayGr, code))
        return false;
      INT& mode = word[0] == 'r' ? item->RuntimeSelectionMode
                  : word[0] == 'i' ? item->InstrumentSelectionMode
                                   : item->GroupSelectionMode;
      mode = INT(code);
      continue;
    }
    if (std::strcmp(word, qk_3d_::kwBOUNDING_BOX_MODE) == 0) {
      if (!ReadEquWord(self, errHigh, errBuf, glview::BoundingBoxModeStringArrayGr,
                       glview::BoundingBoxModeCardArrayGr, code))
        return false;
      item->BoundingBoxMode = INT(code);
      continue;
    }
    const char* const starts[] = {qk_3d_::kwTRANSLATE, qk_3d_::kwROTATE, qk_3d_::kwROTATE_CENTER, qk_3d_::kwSCALE};
    bool read = false;
    for (std::size_t b = 0; b < std::size(starts); ++b) {
      if (std::strcmp(word, starts[b]) != 0) continue;
      if (!ReadBlock(self, errHigh, errBuf, item, kBlocks[b])) return false;
      read = true;
      break;
    }
    if (read) continue;
    Copy(errHigh, errBuf, qk_err_::_Unknown_identifier);
    return false;
  }
}

// The next word of a block of items: true for "item"; false at the
// block's end word (read then holds the result of its ";") and at a fault
// (read false, the message in errBuf).
bool NextItem(C3DInstrument* self, DWORD errHigh, char* errBuf, const char* endWord, bool& read) {
  read = false;
  vtape::TToken t;
  if (!ReadWord(self, errHigh, errBuf, t)) return false;
  if (std::strcmp(t.Text, endWord) == 0) {
    read = self->ReadSemicolon(errHigh, errBuf);
    return false;
  }
  if (std::strcmp(t.Text, qk_3d_::kwITEM) == 0) return true;
  Copy(errHigh, errBuf, qk_3d_::_item_expected);
  return false;
}

// A value clamped to 0 .. 1.
float Unit(double x) { return x < 0 ? 0.0f : x > 1 ? 1.0f : float(x); }

// The file names of a material item, each with the source position of
// its entry.
struct TMaterialFiles {
  static constexpr DWORD kHigh = glview::kMaterialPathMax;
  char Paths[4][kHigh + 1] = {};
  INT Positions[4] = {-1, -1, -1, -1};
};
enum : int { fTexture = 0, fMask = 1, fNormalmap = 2, fHeightmap = 3 };
constexpr const char* kFileWords[] = {qk_3d_::kwTEXTURE, qk_3d_::kwTEXTURE_MASK, qk_3d_::kwNORMALMAP,
                                      qk_3d_::kwHEIGHTMAP};

// The images of a finished item; their faults are compile errors at the
// entries that named them.
void LoadMaterialImages(C3DInstrument* self, glview::CMaterial* m, TMaterialFiles& files) {
  char msg[kErrorTextHigh + 1] = "";
  FIOR::CRed2A* red = self->PRed;
  auto fault = [&](int kind) { self->AddCompileError(files.Positions[kind], DWORD(std::strlen(msg)), msg); };
  if (files.Paths[fMask][0] != 0) {
    if (files.Paths[fTexture][0] == 0) {
      Copy(sizeof msg - 1, msg, qk_3d_::_Texture_mask_without_original_texture);
      fault(fMask);
    } else if (!m->LoadMaskImageFromFile(sizeof msg - 1, msg, m->ImageFormat, m->TransparencyGamma,
                                         files.Paths[fTexture], files.Paths[fMask], red)) {
      fault(fMask);
    }
  } else if (files.Paths[fTexture][0] != 0 &&
             !m->LoadImageFromFile(sizeof msg - 1, msg, m->ImageFormat, m->TransparencyGamma, files.Paths[fTexture],
                                   red)) {
    fault(fTexture);
  }
  if (files.Paths[fNormalmap][0] != 0 &&
      !m->LoadNormalmapImageFromFile(sizeof msg - 1, msg, files.Paths[fNormalmap], red))
    fault(fNormalmap);
  if (files.Paths[fHeightmap][0] != 0 &&
      !m->LoadHeightmapImageFromFile(sizeof msg - 1, msg, files.Paths[fHeightmap], red))
    fault(fHeightmap);
}

// The entries of one material item until "end_item"; false leaves the
// item to the caller to discard.
bool ReadMaterialItem(C3DInstrument* self, DWORD errHigh, char* errBuf, glview::CMaterial* m,
                      TMaterialFiles& files) {
  for (;;) {
    vtape::TToken t;
    if (!ReadWord(self, errHigh, errBuf, t)) return false;
    char word[qk_vinst::CInstrument::kSectionWordHigh + 1] = "";
    rtbase::StrAssign(sizeof word - 1, word, t.Length, t.Text);
    if (std::strcmp(word, qk_3d_::kwEND_ITEM) == 0) return self->ReadSemicolon(errHigh, errBuf);
    DWORD ref = qk_vinst::kLiteralConst;
    if (std::strcmp(word, qk_3d_::kwNAME) == 0) {
      char name[glview::kMaterialNameMax + 1] = "";
      if (!self->ReadEqu(errHigh, errBuf) || !self->ReadString(errHigh, errBuf, false, sizeof name - 1, name, ref) ||
          !self->ReadSemicolon(errHigh, errBuf))
        return false;
      m->SetName(sizeof name - 1, name);
      continue;
    }
    const char* const colours[] = {qk_3d_::kwAMBIENT, qk_3d_::kwDIFFUSE, qk_3d_::kwSPECULAR, qk_3d_::kwEMISSIVE};
    glview::T4GLfloat* const slots[] = {&m->Ambient, &m->Diffuse, &m->Specular, &m->Emissive};
    bool done = false;
    for (std::size_t c = 0; c < std::size(colours) && !done; ++c) {
      if (std::strcmp(word, colours[c]) != 0) continue;
      if (!self->ReadEqu(errHigh, errBuf)) return false;
      for (int i = 0; i < 4; ++i) {
        double x = 0;
        if ((i > 0 && !self->ReadComma(errHigh, errBuf)) || !self->ReadReal(errHigh, errBuf, false, x, ref))
          return false;
        (*slots[c])[i] = Unit(x < 0 ? -x : x);
      }
      if (!self->ReadSemicolon(errHigh, errBuf)) return false;
      done = true;
    }
    if (done) continue;
    if (std::strcmp(word, qk_3d_::kwSHININESS) == 0 || std::strcmp(word, qk_3d_::kwTRANSPARENCY_GAMMA) == 0) {
      double x = 0;
      if (!self->ReadEqu(errHigh, errBuf) || !self->ReadReal(errHigh, errBuf, false, x, ref) ||
          !self->ReadSemicolon(errHigh, errBuf))
        return false;
      if (word[0] == 's') m->Shininess = Unit(x) * kShininessScale;
      else m->TransparencyGamma = Unit(x);
      continue;
    }
    DWORD code = 0;
    if (std::strcmp(word, qk_3d_::kwIMAGE_FORMAT) == 0) {
      if (!ReadEquWord(self, errHigh, errBuf, glview::ImageFormatStringArray, glview::ImageFormatCardArray, code))
        return false;
      m->ImageFormat = code;
      continue;
    }
    if (std::strcmp(word, qk_3d_::kwTEXTURE_FILTER) == 0) {
      if (!ReadEquWord(self, errHigh, errBuf, glview::TextureFilterStringArray, glview::TextureFilterCardArray, code))
        return false;
      m->TextureFilter = code;
      continue;
    }
    if (std::strcmp(word, qk_3d_::kwBLENDING_MODE) == 0) {
      if (!ReadEquWord(self, errHigh, errBuf, glview::BlendingModeStringArray, glview::BlendingModeCardArray, code))
        return false;
      m->BlendingMode = code;
      continue;
    }
    for (int f = 0; f < 4 && !done; ++f) {
      if (std::strcmp(word, kFileWords[f]) != 0) continue;
      const INT position = INT(self->GetCurrentTapeReaderOffset());
      char written[TMaterialFiles::kHigh + 1] = "";
      if (!self->ReadEquFile(errHigh, errBuf, sizeof written - 1, written, ref)) return false;
      files.Positions[f] = position;
      if (written[0] == 0 || self->PRed == nullptr ||
          !self->PRed->GetFullPath(DWORD(std::strlen(written)), written, TMaterialFiles::kHigh, files.Paths[f]))
        rtbase::StrAssign(TMaterialFiles::kHigh, files.Paths[f], DWORD(std::strlen(written)), written);
      done = true;
    }
    if (done) continue;
    Copy(errHigh, errBuf, qk_err_::_Unknown_identifier);
    return false;
  }
}

}  // namespace

bool C3DInstrument::Read3DSystemKeyword(DWORD errHigh, char* errBuf, DWORD id) {
  glview::CGroup* root = PGroupNode;
  DWORD code = 0;
  switch (id) {
    case idGroup: {
      bool read = false;
      while (NextItem(this, errHigh, errBuf, qk_3d_::kwEND_GROUP, read)) {
        auto* item = utilkit::StorageNew<CExprListElem>();
        if (!ReadGroupItem(this, errHigh, errBuf, item)) {
          ClearExprListElem(item, true);
          return false;
        }
        ExprList.Append(item);
      }
      return read;
    }
    case idMaterial: {
      // An instrument that takes no materials refuses the block before
      // reading it. Each item's images are loaded once it is appended.
      if (!Has3DState(s3AllowsMaterials)) {
        Copy(errHigh, errBuf, qk_3d_::_Material_not_allowed);
        return false;
      }
      bool read = false;
      while (NextItem(this, errHigh, errBuf, qk_3d_::kwEND_MATERIAL, read)) {
        auto* item = utilkit::StorageNew<qk_3dm::CMatListElem>();
        TMaterialFiles files;
        if (!ReadMaterialItem(this, errHigh, errBuf, item->Material, files)) {
          ClearMatListElem(item, true);
          return false;
        }
        item->Material->SetTransparentComponents();
        MatList.Append(item);
        LoadMaterialImages(this, item->Material, files);
      }
      return read;
    }
    case idLocation: {
      glview::TVertex position{0, 0, 0}, scale{1, 1, 1};
      glview::TRGBA rotation{0, 0, 1, 0};
      for (;;) {
        vtape::TToken t;
        if (!ReadWord(this, errHigh, errBuf, t)) return false;
        bool ok = true;
        if (std::strcmp(t.Text, qk_3d_::kwEND_LOCATION) == 0) {
          if (!ReadSemicolon(errHigh, errBuf)) return false;
          if (root != nullptr)
            root->SetLocationHierarchy(position, rotation.r, glview::TVertex{rotation.g, rotation.b, rotation.a},
                                       glview::TVertex{0, 0, 0}, scale, Origin);
          return true;
        }
        if (std::strcmp(t.Text, qk_3d_::kwTRANSLATE) == 0) ok = ReadEquVertex(errHigh, errBuf, position);
        else if (std::strcmp(t.Text, qk_3d_::kwSCALE) == 0) ok = ReadEquVertex(errHigh, errBuf, scale);
        else if (std::strcmp(t.Text, qk_3d_::kwROTATE) == 0) ok = ReadEquRGBA(errHigh, errBuf, rotation);
        else if (std::strcmp(t.Text, qk_3d_::kwORIGIN) == 0) ok = ReadEquVertexCHandle(errHigh, errBuf, Origin, OriginHandles);
        else {
          Copy(errHigh, errBuf, qk_err_::_Unknown_keyword);
          return false;
        }
        if (!ok) return false;
      }
    }
    case idLight:
      return Light.ReadLight(this, errHigh, errBuf) != 0;
    case idSpace: {
      glview::TVertex extents{0, 0, 0};
      if (!ReadEquVertexCHandle(errHigh, errBuf, extents, SpaceHandles)) return false;
      Space = glview::TVertex{extents.x / 2, extents.y / 2, extents.z / 2};
      Light.SetSpace(Space);
      if (root != nullptr) root->BoundingBox.SetAABB(Space.x, -Space.x, Space.y, -Space.y, Space.z, -Space.z, Space);
      return true;
    }
    case idDisablePlanarShadows:
    case idDisableVolumetricShadows:
    case idDisableEnvironmentMapping:
      if (root != nullptr) {
        if (id == idDisablePlanarShadows) root->BitsTree(qk::TRUE_, glview::bkOptions, glview::goNoOption15Passes);
        else if (id == idDisableVolumetricShadows) root->BitsTree(qk::TRUE_, glview::bkOptions, glview::goCastsNoShadow);
        else root->BitsTree(qk::FALSE_, glview::bkTexturingEnables, kEnvironmentMappingBit);
      }
      return ReadSemicolon(errHigh, errBuf);
    case idDisableLaunchRepaint:
      Set3DState(s3DisableLaunchRepaint);
      return ReadSemicolon(errHigh, errBuf);
    case idSolveMouseClicks:
      Set3DState(s3SolveMouseClicksGiven);
      return ReadSemicolon(errHigh, errBuf);
    case idSynchronization:
      if (!ReadEquWord(this, errHigh, errBuf, kSyncNames, kSyncCodes, code)) return false;
      code == qk_3d_::kSyncLockOnCollision ? Set3DState(s3SyncLockOnCollision) : Clear3DState(s3SyncLockOnCollision);
      code == qk_3d_::kSyncLock ? Set3DState(s3SyncLock) : Clear3DState(s3SyncLock);
      return true;
    case idOrthoRotate: {
      glview::TRGBA rotation{0, 0, 1, 0};
      if (!ReadEquRGBA(errHigh, errBuf, rotation)) return false;
      if (auto* group = dynamic_cast<C3DInstrumentGroup*>(root)) {
        group->OrthoRotateAngle = rotation.r;
        group->OrthoRotateAxis = glview::TVertex{rotation.g, rotation.b, rotation.a};
      }
      return true;
    }
    case idRuntimeSelectionMode:
    case idInstrumentSelectionMode:
    case idGroupSelectionMode:
      if (!ReadEquWord(this, errHigh, errBuf, glview::SelectionModeStringArray, glview::SelectionModeCardArray, code))
        return false;
      if (root != nullptr) {
        if (id == idRuntimeSelectionMode) root->SelectionMode4 = code;
        else if (id == idInstrumentSelectionMode) root->SelectionMode6 = code;
        else root->SelectionMode5 = code;
      }
      return true;
    case idBoundingBoxMode:
      if (!ReadEquWord(this, errHigh, errBuf, glview::BoundingBoxModeStringArray, glview::BoundingBoxModeCardArray, code))
        return false;
      if (root != nullptr) root->BoundingBox.Mode = code;
      return true;
    default:
      AddCompileError(-1, qk_err::High(qk_err_::_Unknown_keyword), qk_err_::_Unknown_keyword);
      return SkipEntry(errHigh, errBuf);
  }
}

void C3DInstrument::ReadFinalized() {
  if (PGroupNode == nullptr) return;
  char declared[qk_vinst::kErrorTextHigh + 1] = "";
  OnAnimationTimerProc = INT(GetIdOfName(qk_err::High(qk_3d_::procOnAnimationTimer), qk_3d_::procOnAnimationTimer,
                                         true, sizeof declared - 1, declared));
  On3DMouseClickProc = INT(GetIdOfName(qk_err::High(qk_3d_::procOnMouseClick), qk_3d_::procOnMouseClick, true,
                                       sizeof declared - 1, declared));
  rtbase::StrAssign(kRootNameHigh, PGroupNode->Name.data(), rtbase::StrLength(sizeof Name.Text - 1, Name.Text), Name.Text);
}

// --- Values ------------------------------------------------------------------------------------------

bool C3DInstrument::ReadEquVertex(DWORD errHigh, char* errBuf, glview::TVertex& v) {
  TCardVertex scratch{};
  return ReadEquVertexCHandle(errHigh, errBuf, v, scratch);
}

namespace {

// "= n1, n2, ... ;" into the floats and handles; a failing step is
// stepped over to the next ";".
bool ReadEquReals(C3DInstrument* self, DWORD errHigh, char* errBuf, float* const* values, DWORD* const* handles,
                  std::size_t count) {
  char step[kErrorTextHigh + 1] = "";
  bool ok = self->ReadEqu(sizeof step - 1, step);
  for (std::size_t i = 0; ok && i < count; ++i) {
    if (i > 0) ok = self->ReadComma(sizeof step - 1, step);
    double x = 0;
    DWORD ref = qk_vinst::kLiteralConst;
    if (ok) ok = self->ReadReal(sizeof step - 1, step, false, x, ref);
    if (!ok) break;
    *values[i] = float(x);
    if (handles != nullptr) *handles[i] = ref;
  }
  if (ok) ok = self->ReadSemicolon(sizeof step - 1, step);
  if (ok) return true;
  rtbase::StrAssign(errHigh, errBuf, DWORD(std::strlen(step)), step);
  return self->RecoverToSemicolon(errHigh, errBuf);
}

}  // namespace

bool C3DInstrument::ReadEquVertexCHandle(DWORD errHigh, char* errBuf, glview::TVertex& v, TCardVertex& handles) {
  float* const values[] = {&v.x, &v.y, &v.z};
  DWORD* const refs[] = {&handles.x, &handles.y, &handles.z};
  return ReadEquReals(this, errHigh, errBuf, values, refs, 3);
}

bool C3DInstrument::ReadEquRGBA(DWORD errHigh, char* errBuf, glview::TRGBA& v) {
  float* const values[] = {&v.r, &v.g, &v.b, &v.a};
  return ReadEquReals(this, errHigh, errBuf, values, nullptr, 4);
}

// --- Describing 3D values ------------------------------------------------------------------------------

void C3DInstrument::GLRealText(double value, DWORD handle, DWORD high, char* text) {
  if (handle != qk_vinst::kLiteralConst) {
    GetConstName(handle, high, text);
    return;
  }
  bool ok = false;
  rtbase::LngRealToStr(kGLRealDigits, false, value, high, text, ok);
  if (!ok) rtbase::StrAssign(high, text, 3, "0.0");
}

void C3DInstrument::DescribeKeywordEquGLReal(qk_desc::CPropertiesEnumerator* e, DWORD keyHigh, const char* keyword,
                                             DWORD hintHigh, const char* hint, bool defined, double value,
                                             DWORD handle) {
  DescribeKeywordEquGLRealIAttr(e, keyHigh, keyword, hintHigh, hint, defined, 0, value, handle);
}

void C3DInstrument::DescribeKeywordEquGLRealIAttr(qk_desc::CPropertiesEnumerator* e, DWORD keyHigh,
                                                  const char* keyword, DWORD hintHigh, const char* hint, bool defined,
                                                  std::uint64_t attributes, double value, DWORD handle) {
  if (handle != qk_vinst::kLiteralConst) defined = true;
  if (!defined && !e->Undefined()) return;
  if (defined) attributes |= kAttrDefined;
  char text[kErrorTextHigh + 1] = "";
  GLRealText(value, handle, sizeof text - 1, text);
  Rule(qk_desc::stKeyword, 0, keyHigh, keyword, hintHigh, hint, attributes, qk_desc::eaNone, 0, "", nullptr, e);
  Rule(qk_desc::stEqual, 0, qk_err::High(kEquText), kEquText, 0, "", 0, qk_desc::eaNone, 0, "",
       nullptr, e);
  Rule(qk_desc::stNumber, 0, DWORD(std::strlen(text)), text, 0, "", kAttrLoneValue, qk_desc::eaNone, 0, "",
       nullptr, e);
}

void C3DInstrument::DescribeKeywordEquEditPane(qk_desc::CPropertiesEnumerator* e, DWORD keyHigh, const char* keyword,
                                               DWORD hintHigh, const char* hint, DWORD valueHigh, const char* value,
                                               bool defined, view::CView* pane) {
  Rule(qk_desc::stKeyword, 0, keyHigh, keyword, hintHigh, hint, defined ? kAttrDefined : 0, qk_desc::eaNone, 0,
       "", nullptr, e);
  Rule(qk_desc::stEqual, 0, qk_err::High(kEquText), kEquText, 0, "", 0, qk_desc::eaNone, 0, "",
       nullptr, e);
  Rule(qk_desc::stSheetPane, 0, valueHigh, value, 0, "",
       kAttrLoneValue | (defined ? kAttrDefined : 0), qk_desc::eaNone, 0, "", pane, e);
}

void C3DInstrument::DescribeKeywordEquVertex(qk_desc::CPropertiesEnumerator* e, DWORD keyHigh, const char* keyword,
                                             DWORD hintHigh, const char* hint, bool defined,
                                             const glview::TVertex& vertex, const TCardVertex& handles) {
  const bool given = defined || handles.x != qk_vinst::kLiteralConst || handles.y != qk_vinst::kLiteralConst ||
                     handles.z != qk_vinst::kLiteralConst;
  Rule(qk_desc::stKeyword, 0, keyHigh, keyword, hintHigh, hint, given ? kAttrDefined : 0, qk_desc::eaNone, 0, "",
       nullptr, e);
  Rule(qk_desc::stEqual, 0, qk_err::High(kEquText), kEquText, 0, "", 0, qk_desc::eaNone, 0, "",
       nullptr, e);
  const float values[] = {vertex.x, vertex.y, vertex.z};
  const DWORD refs[] = {handles.x, handles.y, handles.z};
  const char* const labels[] = {"X :", "Y :", "Z :"};
  for (int i = 0; i < 3; ++i) {
    if (i > 0)
      Rule(qk_desc::stSeparator, 0, 0, ",", 0, "", 0, qk_desc::eaNone, 0, "", nullptr, e);
    char text[kErrorTextHigh + 1] = "";
    GLRealText(values[i], refs[i], sizeof text - 1, text);
    Rule(qk_desc::stNumber, 0, DWORD(std::strlen(text)), text, 2, labels[i],
         i < 2 ? kAttrVertexComponent : kAttrLastVertexComponent, qk_desc::eaNone, 0, "", nullptr, e);
  }
}

}  // namespace qk_3d
