// The instrument lights: the "light" entry of a 3D instrument's section,
// the marks of the lights that differ from their defaults, and their
// description items for the inspector and the source writer.
#include <cstring>

#include "glview/glstate.h"
#include "qk_3d/instrument.h"
#include "qk_3d_/keywords.h"
#include "qk_3dm/light.h"
#include "qk_err/messages.h"
#include "rtbase/str.h"

namespace qk_3dm {

namespace {

using qk::DWORD;


// Passes the text's length along with the pointer, so text must be a null-terminated string;
// errHigh is handed on unchanged as the bound of errBuf.
void Copy(DWORD errHigh, char* errBuf, const char* text) {
  rtbase::StrAssign(errHigh, errBuf, DWORD(std::strlen(text)), text);
}

// The index of word in a table of eight light keywords, or -1.
int LightIndex(const char* word, const char* const (&table)[glview::kLightCount]) {
  // The position found is more than a yes or no: ReadLight uses it to pick both the entry of
  // Lights and the matching end keyword.
  for (int i = 0; i < int(glview::kLightCount); ++i)
    if (std::strcmp(word, table[i]) == 0) return i;
  return -1;
}

// Compares within kLightTolerance, so a tiny rounding difference in a float does not make a
// component count as changed.
bool QuadDefault(const glview::T4GLfloat& value, const glview::T4GLfloat& def) {
  glview::T4GLfloat a = value, b = def;
  return glview::QuadFloatEqual(a, b, kLightTolerance) != 0;
}

// Repacks the three floats as vertices because the tolerance comparison for triples works on
// TVertex.
bool ShadowDefault(const glview::T3GLfloat& value) {
  return glview::VertexEqual(glview::TVertex{value[0], value[1], value[2]},
                             glview::TVertex{glview::light0ShadowColor[0], glview::light0ShadowColor[1],
                                             glview::light0ShadowColor[2]},
                             kLightTolerance) != 0;
}

// One item of a light block, its keyword consumed.
bool ReadLightItem(qk_3d::C3DInstrument* self, DWORD errHigh, char* errBuf, glview::TLightEntry& light,
                   const char* word) {
  // The four items with four components share one path: the keyword only selects which field quad
  // points to, and null means that the word is none of them.
  glview::T4GLfloat* quad = nullptr;
  if (std::strcmp(word, qk_3d_::kwAMBIENT) == 0) quad = &light.Ambient;
  else if (std::strcmp(word, qk_3d_::kwDIFFUSE) == 0) quad = &light.Diffuse;
  else if (std::strcmp(word, qk_3d_::kwSPECULAR) == 0) quad = &light.Specular;
  else if (std::strcmp(word, qk_3d_::kwPOSITION) == 0) quad = &light.Position;
  if (quad != nullptr) {
    // The reader works on a TRGBA, so the field is unpacked first and packed again afterwards.
    // Starting from the present values means that a component the reader leaves untouched keeps
    // its value. The position travels the same way, with X, Y, Z, W in r, g, b, a.
    glview::TRGBA v{(*quad)[0], (*quad)[1], (*quad)[2], (*quad)[3]};
    const bool read = self->ReadEquRGBA(errHigh, errBuf, v);
    *quad = glview::T4GLfloat{{v.r, v.g, v.b, v.a}};
    if (!read) return false;
    light.Defined = qk::TRUE_;
    return true;
  }
  // Same pattern as the quads, but with three components carried in a vertex. The result is stored
  // before read is tested, while Defined is set only after a successful read.
  if (std::strcmp(word, qk_3d_::kwSHADOW_COLOR) == 0) {
    glview::TVertex v{light.ShadowColor[0], light.ShadowColor[1], light.ShadowColor[2]};
    const bool read = self->ReadEquVertex(errHigh, errBuf, v);
    light.ShadowColor = glview::T3GLfloat{{v.x, v.y, v.z}};
    if (!read) return false;
    light.Defined = qk::TRUE_;
    return true;
  }
  DWORD ref = qk_vinst::kLiteralConst;
  if (std::strcmp(word, qk_3d_::kwDIFFUSE_NUMBER) == 0) {
    DWORD n = 0;
    // The equals sign, the number and then the semicolon are read in that order; the first failure
    // ends the item, and the field is not touched unless the number itself was read.
    if (!self->ReadEqu(errHigh, errBuf) || !self->ReadCardinal(errHigh, errBuf, false, n, ref)) return false;
    light.DiffuseNumber = n;
    return self->ReadSemicolon(errHigh, errBuf);
  }
  if (std::strcmp(word, qk_3d_::kwDIFFUSE_SPACE) == 0) {
    double x = 0;
    if (!self->ReadEqu(errHigh, errBuf) || !self->ReadReal(errHigh, errBuf, false, x, ref)) return false;
    // The reader delivers a double and the entry keeps a float, so the value is narrowed here.
    light.DiffuseSpace = float(x);
    return self->ReadSemicolon(errHigh, errBuf);
  }
  if (std::strcmp(word, qk_3d_::kwFLARES_DISABLED) == 0) {
    // This item has no value: the keyword followed by a semicolon is the whole statement, and the
    // flag is set only once the semicolon has been read.
    if (!self->ReadSemicolon(errHigh, errBuf)) return false;
    light.FlaresDisabled = qk::TRUE_;
    return true;
  }
  Copy(errHigh, errBuf, qk_err_::_Unknown_identifier);
  return false;
}

// The next token, which must be an identifier.
bool ReadWord(qk_3d::C3DInstrument* self, DWORD errHigh, char* errBuf, vtape::TToken& t) {
  // A failed read returns without writing a message here; the message below is for a token that
  // was read but has the wrong kind.
  if (!self->ReadToken(errHigh, errBuf, t, false)) return false;
  if (t.Kind == vtape::tkIdentifier) return true;
  Copy(errHigh, errBuf, qk_err_::_Expected_identifier);
  return false;
}

}  // namespace

void CInstrumentLight::MakeIAttr(std::uint32_t index, std::uint64_t* attributes) {
  *attributes = 0;
  // An index outside the table yields no attributes instead of reading past Lights.
  if (index >= glview::kLightCount) return;
  const glview::TLightEntry& l = Lights[index];
  // Every light, whatever its index, is measured against the same light0 defaults. One differing
  // value is enough to mark it: a light with default colours but a DiffuseNumber of 2 gets
  // kAttrDefined.
  const bool isDefault = QuadDefault(l.Ambient, glview::light0Ambient) && QuadDefault(l.Diffuse, glview::light0Diffuse) &&
                         QuadDefault(l.Specular, glview::light0Specular) && QuadDefault(l.Position, glview::light0Pos) &&
                         ShadowDefault(l.ShadowColor) && l.DiffuseNumber == 0 &&
                         l.DiffuseSpace == kDefaultDiffuseSpace;
  if (!isDefault) *attributes = qk_3d::kAttrDefined;
}

// Works from the values through MakeIAttr and not from the Defined flags, so a light that was
// written out in the source with default values does not count.
qk::BOOLEAN CInstrumentLight::IsAnyDefined() {
  for (std::uint32_t i = 0; i < glview::kLightCount; ++i) {
    std::uint64_t a = 0;
    MakeIAttr(i, &a);
    if (a & qk_3d::kAttrDefined) return qk::TRUE_;
  }
  return qk::FALSE_;
}

void CInstrumentLight::DescribeSections(qk_vinst::CInstrument* instrument, qk_desc::CPropertiesEnumerator* e) {
  for (std::uint32_t i = 0; i < glview::kLightCount; ++i) {
    std::uint64_t a = 0;
    MakeIAttr(i, &a);
    // Emits one block per light, also for those at their defaults; the attribute tells them apart.
    // The id carries the index, which DescribeSectionProperties gets back by subtraction.
    instrument->Rule(qk_desc::stBlock, kFirstLightId + i, DWORD(std::strlen(qk_3d_::kwLIGHTn[i])),
                     qk_3d_::kwLIGHTn[i], DWORD(std::strlen(qk_3d_::kwLIGHTnc[i])), qk_3d_::kwLIGHTnc[i], a,
                     qk_desc::eaNone, 0, "", nullptr, e);
  }
}

void CInstrumentLight::DescribeSectionProperties(qk_vinst::CInstrument* instrument, qk::DWORD id,
                                                 qk_desc::CPropertiesEnumerator* e) {
  // Reverses the numbering of DescribeSections: kFirstLightId + 3 gives 3. The first id and any id
  // outside the range both give 0, so the index is valid for Lights in every case.
  const std::uint32_t index =
      id > kFirstLightId && id < kFirstLightId + glview::kLightCount ? id - kFirstLightId : 0;
  const glview::TLightEntry& l = Lights[index];
  // The lights are a 3D instrument's; another instrument has none.
  auto* self = dynamic_cast<qk_3d::C3DInstrument*>(instrument);
  if (self == nullptr) return;
  // The label tables are parallel to the component arrays, so their order must follow the storage
  // order of the floats.
  static const char* const kColourLabels[] = {"R", "G", "B", "A"};
  static const char* const kPositionLabels[] = {"X", "Y", "Z", "W"};
  // The flag passed with each item repeats the comparison of MakeIAttr for that one value, so the
  // tests and tolerances in both places have to stay in step.
  self->DescribeKeywordEquComponents(e, qk_3d_::kwAMBIENT, qk_3d_::kwAMBIENTc,
                                     !QuadDefault(l.Ambient, glview::light0Ambient), l.Ambient.v, kColourLabels, 4);
  self->DescribeKeywordEquComponents(e, qk_3d_::kwDIFFUSE, qk_3d_::kwDIFFUSEc,
                                     !QuadDefault(l.Diffuse, glview::light0Diffuse), l.Diffuse.v, kColourLabels, 4);
  self->DescribeKeywordEquComponents(e, qk_3d_::kwSPECULAR, qk_3d_::kwSPECULARc,
                                     !QuadDefault(l.Specular, glview::light0Specular), l.Specular.v, kColourLabels, 4);
  self->DescribeKeywordEquComponents(e, qk_3d_::kwPOSITION, qk_3d_::kwPOSITIONc,
                                     !QuadDefault(l.Position, glview::light0Pos), l.Position.v, kPositionLabels, 4);
  // The shadow colour has three components, hence the count 3: the fourth label is not used.
  self->DescribeKeywordEquComponents(e, qk_3d_::kwSHADOW_COLOR, qk_3d_::kwSHADOW_COLORc, !ShadowDefault(l.ShadowColor),
                                     l.ShadowColor.v, kColourLabels, 3);
  self->DescribeKeywordEquCardinal(e, qk_err::High(qk_3d_::kwDIFFUSE_NUMBER), qk_3d_::kwDIFFUSE_NUMBER,
                                   DWORD(std::strlen(qk_3d_::kwDIFFUSE_NUMBERc)), qk_3d_::kwDIFFUSE_NUMBERc,
                                   l.DiffuseNumber != 0, l.DiffuseNumber, qk_vinst::kLiteralConst);
  self->DescribeKeywordEquGLReal(e, qk_err::High(qk_3d_::kwDIFFUSE_SPACE), qk_3d_::kwDIFFUSE_SPACE,
                                 DWORD(std::strlen(qk_3d_::kwDIFFUSE_SPACEc)), qk_3d_::kwDIFFUSE_SPACEc,
                                 l.DiffuseSpace != kDefaultDiffuseSpace, l.DiffuseSpace, qk_vinst::kLiteralConst);
  self->DescribeFlag(e, qk_err::High(qk_3d_::kwFLARES_DISABLED), qk_3d_::kwFLARES_DISABLED,
                     DWORD(std::strlen(qk_3d_::kwFLARES_DISABLEDc)), qk_3d_::kwFLARES_DISABLEDc, l.FlaresDisabled != 0);
}

qk::BOOLEAN CInstrumentLight::ReadLight(qk_vinst::CInstrument* instrument, qk::DWORD errHigh, char* errBuf) {
  auto* self = dynamic_cast<qk_3d::C3DInstrument*>(instrument);
  // The reading helpers belong to C3DInstrument, so for another kind of instrument the keyword is
  // reported as unknown before any token is taken.
  if (self == nullptr) {
    Copy(errHigh, errBuf, qk_err_::_Unknown_keyword);
    return qk::FALSE_;
  }
  // Every round takes a block's tokens; the end of the text fails a read.
  for (;;) {
    vtape::TToken t;
    if (!ReadWord(self, errHigh, errBuf, t)) return qk::FALSE_;
    // The end of the whole section is looked for only between light blocks. A section without any
    // block is accepted.
    if (std::strcmp(t.Text, qk_3d_::kwEND_LIGHT) == 0) return self->ReadSemicolon(errHigh, errBuf);
    // Nothing is reset here, so a second block for the same light continues on the values left by
    // the first.
    const int index = LightIndex(t.Text, qk_3d_::kwLIGHTn);
    if (index < 0) {
      Copy(errHigh, errBuf, qk_3d_::_item_expected);
      return qk::FALSE_;
    }
    for (;;) {
      if (!ReadWord(self, errHigh, errBuf, t)) return qk::FALSE_;
      // A block must be closed by the end keyword of its own index: one opened with kwLIGHTn[2]
      // ends only at kwEND_LIGHTn[2]. The end word of another light falls through to ReadLightItem
      // and fails there as an unknown identifier.
      if (std::strcmp(t.Text, qk_3d_::kwEND_LIGHTn[index]) == 0) break;
      char word[qk_vinst::CInstrument::kSectionWordHigh + 1] = "";
      // The bound handed over is the highest index of word, sizeof word - 1, not its size.
      rtbase::StrAssign(sizeof word - 1, word, t.Length, t.Text);
      // Items are written straight into Lights, so those read before an error stay in place.
      if (!ReadLightItem(self, errHigh, errBuf, Lights[index], word)) return qk::FALSE_;
    }
    if (!self->ReadSemicolon(errHigh, errBuf)) return qk::FALSE_;
  }
}

}  // namespace qk_3dm
