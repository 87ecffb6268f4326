// The reference pages of the help tree (namespace qk_help): the page of
// one instrument class, from what the class says of itself, collected
// through the same enumerators the instrument inspector and the procedure
// browser use, written as one HTML page of the class's help
// (instr/<class>.htm, its procedures under the anchor "procNative"); and
// the page of a driver that ships (driver/<name>.htm of the main help),
// from what its library says of itself.
//
// Texts are code page 1250 throughout, as the classes give them; the page
// declares that code page. Threads: the caller's (the GUI thread).
// Errors: none; a class that describes nothing gets a page saying so.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qk/types.h"
#include "qk_desc/enumerators.h"
#include "qk_desc/procedures.h"
#include "qk_serv/instrument_manager.h"

namespace qk_vinst {
class CInstrument;
}

namespace qk_help {

using qk::DWORD;

// The anchor of the procedures' part (the environment's "#procNative").
inline constexpr char kProceduresAnchorName[] = "procNative";
inline constexpr char kEventsAnchorName[] = "events";
// The request bits the procedure browser describes with: events, the
// methods callable on the instrument, and the events not yet written.
inline constexpr DWORD kDescribeAllProcedures = 26;

// One property: its keyword, the kind of its value, the value it holds in
// a new instrument (empty when none) and its hint.
struct TProperty {
  std::string Keyword, Kind, Default, Hint;
};
// A block of properties, by its keyword (empty for the class's top).
struct TPropertyBlock {
  std::string Keyword, Hint;
  int Depth = 0;
  std::vector<TProperty> Properties;
};
struct TClassDescription {
  // Picture: the file name of the class's picture beside its page (empty
  // for none).
  std::string Name, Description, Library, Picture;
  // Face: its instruments are shown in a panel (HasAFace).
  bool Face = true;
  std::vector<TPropertyBlock> Blocks;
  std::vector<std::string> Procedures, Events;
};

// Collects the properties of an instrument as the inspector walks them
// (its header part and every block below it, then the class's parts).
class CPropertyRecorder : public qk_desc::CPropertiesEnumerator {
 public:
  explicit CPropertyRecorder(TClassDescription& into) : into_(into) {}
  // Walks the instrument's description into the record.
  void Collect(qk_vinst::CInstrument* instrument);

  DWORD GetEnumeratorPurpose() override;
  bool Undefined() override { return true; }
  void Rule(qk_desc::TSyntaxToken token, DWORD part, DWORD textHigh, const char* text, DWORD hintHigh,
            const char* hint, std::uint64_t attributes, qk_desc::TExclusiveAttributes editor, DWORD listHigh,
            const char* list, view::CView* pane) override;

 private:
  TPropertyBlock& Block() { return into_.Blocks[block_]; }
  TClassDescription& into_;
  qk_vinst::CInstrument* instrument_ = nullptr;
  bool system_ = false;
  std::size_t block_ = 0;
  int depth_ = 0;
  // The property whose value rules follow, or none.
  TProperty* open_ = nullptr;
  bool afterEqual_ = false;
};

// Collects the procedures the class offers and the events it sends.
class CProcedureRecorder : public qk_desc::CProcedureEnumerator {
 public:
  explicit CProcedureRecorder(TClassDescription& into) : into_(into) {}
  void EnumeratedSignature2(bool implemented, DWORD kinds, DWORD sigHigh, const char* signature, DWORD namesHigh,
                            const char* names, const vdstr::TDStringA* description, void* procedure) override;

 private:
  TClassDescription& into_;
};

// A class as the manager lists it for the environment's palettes.
struct TClass {
  DWORD Handle, Flags;
  std::string Name, Description, Library;
  // A part of the built-in system instrument (core, files, ...).
  bool SystemPart() const {
    return (Flags & qk_serv::cfSystemGroup) != 0 && (Flags & qk_serv::cfNotPlugin) != 0;
  }
};
// The classes of the environment's palettes: the built-in and system ones
// and those of the libraries.
inline constexpr DWORD kClassRequest = qk_serv::drBuiltin | qk_serv::drSystem | qk_serv::drPlugins;

// Collects the classes DescribeClasses lists, but the core's internal
// schedulers (their names hold a space), which no application names.
class CClassList : public qk_serv::IClassEnumerator {
 public:
  std::vector<TClass> Classes;
  void Class(DWORD handle, DWORD nameHigh, const char* name, vgr::TIcon, vgr::TIcon, DWORD flags, DWORD descriptionHigh,
             const char* description, DWORD groupHigh, const char* group, vgr::TIcon, vgr::TIcon) override;
};

// A new instrument of the class (the caller ends it with
// qk_vinst::DestroyInstrument), null when the manager makes none. A part
// of the system instrument is an instance of `system` told the part's
// class, as the inspector describes it.
qk_vinst::CInstrument* NewInstrument(qk_serv::CInstrumentManager& manager, const TClass& c);

// Whether a class's instruments are shown in a panel, as a new one of it
// states (its options): false for a timer, a group, a file, a text
// scanner, the system instrument and its parts.
bool HasAFace(const qk_vinst::CInstrument* instrument);

// What a page without a picture says: for a class without a face, and for
// one whose new instrument paints one colour all over.
inline constexpr char kNoFaceText[] = "The class has no face: its instruments are not shown in a panel.";
inline constexpr char kBlankText[] =
    "A new instrument of this class paints nothing but its background before its properties give it "
    "something to show, so the page has no picture of it.";

// Describes an instrument's class into a record (name, description and
// library are the caller's).
void DescribeInstrument(qk_vinst::CInstrument* instrument, TClassDescription& into);

// The page of a class; paragraph is the hand-written part (HTML, code page
// 1250), empty when there is none; mainHelp is the relative path from the
// page to the main help's folder.
std::string ClassPage(const TClassDescription& d, const std::string& paragraph, const std::string& mainHelp);

// What a driver's library says of itself.
struct TDriverDescription {
  std::string Name, Description, FileVersion;
  DWORD Version = 0;
};

// The page of a driver; paragraph is the hand-written part (HTML, code
// page 1250); the page lies in the main help's folder driver/.
std::string DriverPage(const TDriverDescription& d, const std::string& paragraph);

// Text for HTML: "&", "<", ">" and '"' as references.
std::string HtmlText(const std::string& text);

}  // namespace qk_help
