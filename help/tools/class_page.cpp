// The reference pages: an instrument class's, its description collected
// through the inspector's and the procedure browser's enumerators, and a
// driver's, each written from its record.
#include "class_page.h"

#include <string>

#include "qk_sys/system.h"
#include "qk_vinst/description.h"
#include "qk_vinst/instrument.h"
#include "utilkit/dstring.h"

namespace qk_help {

namespace {

// The words of a value's kind, by its syntax token.
const char* KindOf(qk_desc::TSyntaxToken token) {
  switch (token) {
    case qk_desc::stBoolean: return "Boolean";
    case qk_desc::stNumber: return "number";
    case qk_desc::stString: return "string";
    case qk_desc::stChoice: return "one of";
    case qk_desc::stDataElement:
    case qk_desc::stDataElementHead: return "data element";
    case qk_desc::stExpression: return "expression";
    case qk_desc::stProcedure: return "procedure";
    case qk_desc::stKeyword: return "flag";
    default: return "value";
  }
}

// The kind of the header's keyword: the class, then the instrument's name.
constexpr char kHeaderKind[] = "the instrument's name";

// The high argument is the index of the last character, not a length, so at most high + 1
// characters are kept: with high 4, "Width" stays whole and "Widths" is cut to "Width". The text
// is first read up to its terminating zero, so it must have one. A null pointer gives an empty
// string.
std::string Bounded(DWORD high, const char* text) {
  if (text == nullptr) return {};
  std::string t(text);
  if (t.size() > std::size_t(high) + 1) t.resize(std::size_t(high) + 1);
  return t;
}

// A page opens with kPageHead, the escaped title and kPageBody, which closes the title element, so
// the three must be joined in that order.
constexpr char kPageHead[] =
    "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"windows-1250\">\n<title>";
constexpr char kPageBody[] = "</title>\n</head>\n<body>\n";
constexpr char kPageEnd[] = "</body>\n</html>\n";

}  // namespace

// Makes one pass over the source characters, so the ampersand of a reference just written is not
// escaped again: "a<b" becomes "a&lt;b". Bytes above ASCII go through unchanged and keep their
// code page. The double quote is replaced because ClassPage also puts this text inside quoted
// attributes.
std::string HtmlText(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// --- Properties -----------------------------------------------------------------------------

DWORD CPropertyRecorder::GetEnumeratorPurpose() { return qk_vinst::kPurposeInspector; }

// The instrument must not be null. The record should arrive with no blocks: the top block is
// appended here but then addressed as index 0.
void CPropertyRecorder::Collect(qk_vinst::CInstrument* instrument) {
  instrument_ = instrument;
  into_.Blocks.push_back({});
  block_ = 0;
  instrument->PushStackFrame(false);
  Prepare(instrument, 0);
  // Tells Rule which of the two describing methods to call again when it descends into a block.
  system_ = true;
  instrument->DescribeSystemProperties(qk_vinst::kHeaderPart, this);
  system_ = false;
  block_ = 0;
  // Without this reset, a value rule at the start of the class's parts could still be added to the
  // last property of the header.
  open_ = nullptr;
  // The class's own parts go into the same top block as the header's properties, after them.
  instrument->DescribeProperties(qk_vinst::kFirstClassPart, this);
  instrument->PopStackFrame();
  instrument_ = nullptr;
}

// Receives one syntax element per call, so a property is pieced together over several calls: a
// keyword opens it, an equal sign arms it, and the values after that fill its kind and default.
// The state between calls lives in open_, afterEqual_, block_ and depth_.
void CPropertyRecorder::Rule(qk_desc::TSyntaxToken token, DWORD part, DWORD textHigh, const char* text,
                             DWORD hintHigh, const char* hint, std::uint64_t, qk_desc::TExclusiveAttributes,
                             DWORD listHigh, const char* list, view::CView*) {
  const std::string t = Bounded(textHigh, text);
  if (token == qk_desc::stBlock || token == qk_desc::stRepeatBlock) {
    open_ = nullptr;
    // The enclosing block is kept as an index because Blocks can reallocate while nested blocks
    // are appended.
    const std::size_t outer = block_;
    if (token == qk_desc::stBlock) {
      // A block found in the top one gets depth 1, a block inside that depth 2. A repeat block
      // skips this step, so its properties land in the enclosing block.
      into_.Blocks.push_back({t, Bounded(hintHigh, hint), depth_ + 1, {}});
      block_ = into_.Blocks.size() - 1;
      ++depth_;
    }
    // Describing the block's part calls Rule again for its contents before this call returns;
    // system_ is unchanged on the way down.
    if (instrument_ != nullptr) {
      if (system_) instrument_->DescribeSystemProperties(part, this);
      else instrument_->DescribeProperties(part, this);
    }
    if (token == qk_desc::stBlock) --depth_;
    block_ = outer;
    // A property opened inside the block must not take values that follow the block in the outer
    // one.
    open_ = nullptr;
    return;
  }
  if (token == qk_desc::stKeyword) {
    // The class keyword and the instrument's name head the top block.
    const bool header = system_ && depth_ == 0;
    // Outside the header the kind starts as "flag" and stays so if no value follows. The same word
    // is tested below to recognise the first value, so the two must match.
    Block().Properties.push_back({t, header ? kHeaderKind : KindOf(token), "", Bounded(hintHigh, hint)});
    // The pointer holds until the next property is added to this block, and that step sets it
    // anew.
    open_ = &Block().Properties.back();
    afterEqual_ = false;
    return;
  }
  if (open_ == nullptr) return;
  if (token == qk_desc::stEqual) {
    afterEqual_ = true;
    return;
  }
  if (!afterEqual_ || token == qk_desc::stSeparator) return;
  // The first value after " = " gives the kind; further values (a list)
  // are appended to the default.
  if (open_->Kind == "flag") {
    // For a keyword, an equal sign, the number "15", a separator and the number "7", the kind
    // becomes "number" here and the default ends as "15, 7". Later values leave the kind alone.
    open_->Kind = KindOf(token);
    if (token == qk_desc::stChoice && list != nullptr && *list != '\0')
      open_->Kind += ": " + Bounded(listHigh, list);
    // An empty first value still settles the kind, and the next non-empty value then gets no
    // leading comma.
    open_->Default = t;
  } else if (!t.empty()) {
    open_->Default += (open_->Default.empty() ? "" : ", ") + t;
  }
}

// --- Procedures -----------------------------------------------------------------------------

void CProcedureRecorder::EnumeratedSignature2(bool, DWORD kinds, DWORD sigHigh, const char* signature, DWORD,
                                              const char*, const vdstr::TDStringA* description, void*) {
  // A non-empty description is preferred to the plain signature and is copied by its stored
  // length.
  std::string text = description != nullptr && description->length > 0
                         ? std::string(description->Chars(), description->length)
                         : Bounded(sigHigh, signature);
  if (text.empty()) return;
  // The set of kind bits is reduced to one kind; a result that is neither event nor method is
  // dropped.
  const qk_desc::TDescribeProcedureKind kind = qk_desc::PEKSetToPEK(kinds);
  if (kind == qk_desc::pekEvent) into_.Events.push_back(text);
  else if (kind == qk_desc::pekMethod) into_.Procedures.push_back(text);
}

// --- Classes -------------------------------------------------------------------------------

void CClassList::Class(DWORD handle, DWORD nameHigh, const char* name, vgr::TIcon, vgr::TIcon, DWORD flags,
                       DWORD descriptionHigh, const char* description, DWORD groupHigh, const char* group, vgr::TIcon,
                       vgr::TIcon) {
  const std::string n = Bounded(nameHigh, name);
  if (n.find(' ') != std::string::npos) return;
  // The group text is what the record keeps as Library.
  Classes.push_back({handle, flags, n, Bounded(descriptionHigh, description), Bounded(groupHigh, group)});
}

qk_vinst::CInstrument* NewInstrument(qk_serv::CInstrumentManager& manager, const TClass& c) {
  // A part of the system instrument is made from the system class's handle, and its own handle is
  // assigned after creation.
  const DWORD made = c.SystemPart() ? qk_main::SystemClassInfo[qk_main::scSystem].ClassHandle : c.Handle;
  DWORD flags = 0;
  qk_vinst::CInstrument* instrument = manager.MakeInstrument(made, nullptr, flags);
  // The cast gives null for other classes and for a null instrument, so a failed creation passes
  // through to the caller as null.
  if (auto* system = dynamic_cast<qk_sys::CSystem*>(instrument)) system->ClassHandle = c.Handle;
  return instrument;
}

bool HasAFace(const qk_vinst::CInstrument* instrument) {
  return (instrument->InstrumentOptions & qk_vinst::ioInvisible) == 0;
}

// Lists are appended to, not cleared, so each instrument needs a fresh record.
void DescribeInstrument(qk_vinst::CInstrument* instrument, TClassDescription& into) {
  into.Face = HasAFace(instrument);
  CPropertyRecorder properties(into);
  properties.Collect(instrument);
  CProcedureRecorder procedures(into);
  instrument->DescribeProcedures(kDescribeAllProcedures, &procedures);
}

// --- The page -------------------------------------------------------------------------------

std::string ClassPage(const TClassDescription& d, const std::string& paragraph, const std::string& mainHelp) {
  // The paragraph and mainHelp go into the page as they are; the record's texts pass through
  // HtmlText.
  std::string page = kPageHead + HtmlText(d.Name) + kPageBody;
  page += "<p><a href=\"" + mainHelp + "/index.htm\">Contents</a> | <a href=\"" + mainHelp +
          "/core/c3-05.htm\">Instruments</a></p>\n";
  page += "<h1>" + HtmlText(d.Name) + "</h1>\n";
  if (!d.Description.empty()) page += "<p><i>" + HtmlText(d.Description) + "</i></p>\n";
  if (!d.Library.empty()) page += "<p>Library: <code>" + HtmlText(d.Library) + "</code></p>\n";
  if (!d.Picture.empty())
    page += "<p><img src=\"" + HtmlText(d.Picture) + "\" alt=\"A new " + HtmlText(d.Name) + "\"></p>\n";
  else
    page += std::string("<p>") + (d.Face ? kBlankText : kNoFaceText) + "</p>\n";
  if (!paragraph.empty()) page += paragraph + "\n";

  page += "<h2>Properties</h2>\n";
  bool any = false;
  for (const TPropertyBlock& b : d.Blocks) {
    // A block that holds nothing but nested blocks gets neither heading nor table.
    if (b.Properties.empty()) continue;
    any = true;
    // The top block has no keyword, so its table follows the Properties heading directly.
    if (!b.Keyword.empty()) {
      page += "<h3>Block <code>" + HtmlText(b.Keyword) + "</code></h3>\n";
      if (!b.Hint.empty()) page += "<p>" + HtmlText(b.Hint) + "</p>\n";
    }
    page += "<table border=\"1\">\n<tr><th>Property</th><th>Value</th><th>New instrument</th><th>Meaning</th></tr>\n";
    for (const TProperty& p : b.Properties)
      page += "<tr><td><code>" + HtmlText(p.Keyword) + "</code></td><td>" + HtmlText(p.Kind) + "</td><td><code>" +
              HtmlText(p.Default) + "</code></td><td>" + HtmlText(p.Hint) + "</td></tr>\n";
    page += "</table>\n";
  }
  if (!any) page += "<p>The class describes no properties.</p>\n";

  // The anchors as ids and as named links (which the HTML viewer follows).
  page += std::string("<h2 id=\"") + kProceduresAnchorName + "\"><a name=\"" + kProceduresAnchorName +
          "\"></a>Procedures</h2>\n";
  if (d.Procedures.empty()) page += "<p>The class offers no procedures.</p>\n";
  else {
    page += "<ul>\n";
    for (const std::string& p : d.Procedures) page += "<li><code>" + HtmlText(p) + "</code></li>\n";
    page += "</ul>\n";
  }
  page += std::string("<h2 id=\"") + kEventsAnchorName + "\"><a name=\"" + kEventsAnchorName + "\"></a>Events</h2>\n";
  if (d.Events.empty()) page += "<p>The class sends no events.</p>\n";
  else {
    page += "<ul>\n";
    for (const std::string& e : d.Events) page += "<li><code>" + HtmlText(e) + "</code></li>\n";
    page += "</ul>\n";
  }
  page += kPageEnd;
  return page;
}

std::string DriverPage(const TDriverDescription& d, const std::string& paragraph) {
  std::string page = kPageHead + HtmlText(d.Name) + kPageBody;
  page += "<p><a href=\"../index.htm\">Contents</a> | <a href=\"c4-00.htm\">Drivers</a></p>\n";
  page += "<h1>" + HtmlText(d.Name) + "</h1>\n";
  if (!d.Description.empty()) page += "<p><i>" + HtmlText(d.Description) + "</i></p>\n";
  page += "<p>Library: <code>" + HtmlText(d.Name) + ".so</code> (named <code>" + HtmlText(d.Name) +
          ".dll</code> in a <code>driver</code> block)";
  // The high 16 bits are the major number and the low 16 the minor: 0x0001000A prints as "1.10".
  // Zero leaves the version out.
  if (d.Version != 0)
    page += ", version " + std::to_string(d.Version >> 16) + "." + std::to_string(d.Version & 0xFFFF);
  if (!d.FileVersion.empty()) page += ", file version " + HtmlText(d.FileVersion);
  page += "</p>\n" + paragraph + "\n" + kPageEnd;
  return page;
}

}  // namespace qk_help
