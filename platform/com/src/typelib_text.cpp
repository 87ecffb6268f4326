// The compact text form of type libraries (com/typelib_text.h).
#include "com/typelib_text.h"

#include <cstdlib>
#include <map>
#include <vector>

#include "com/classes.h"
#include "w32/codepage.h"

namespace w32 {

namespace {

// Reads a line-based text into a LibraryDescription. Run cuts the text into lines, Split cuts a
// line into words, and One handles the library and type lines and passes the rest to Member, which
// adds to the type declared last. The library line must come first, and a type must be declared
// before another line names it, because names are resolved as they are read. The first error ends
// the parse with a message carrying the line number. The limits here bound how large a description
// a text can produce.
constexpr std::size_t kMaxTypes = 4096;
constexpr std::size_t kMaxMembers = 4096;
constexpr std::size_t kMaxParams = 128;
// RefsValid in typeinfo.cpp accepts the same 8 levels; a higher limit here would let through
// descriptions that CreateTypeLib refuses.
constexpr int kMaxPointers = 8;

struct Line {
  std::vector<std::string> words;  // quoted texts keep a leading '"'
  int number = 0;
};

// Splits a line into words, texts and the punctuation ( ) , of parameter
// lists; false for an unterminated text.
bool Split(std::string_view line, Line& out) {
  std::size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    // Taking \r as a blank lets files with CRLF line ends through.
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == '#') {
      break;
    } else if (c == '"') {
      // The kept quote tells a text from a word: a quoted ")" does not end a parameter list, and
      // an empty text is still a word.
      std::string t = "\"";
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char d = line[i++];
        // A backslash takes the next character as it is, so \" is a quote and \n is the letter n.
        if (d == '\\' && i < line.size()) {
          t += line[i++];
        } else if (d == '"') {
          closed = true;
          break;
        } else {
          t += d;
        }
      }
      if (!closed) return false;
      out.words.push_back(t);
    } else if (c == '(' || c == ')' || c == ',') {
      out.words.emplace_back(1, c);
      ++i;
    } else {
      std::size_t b = i;
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '(' &&
             line[i] != ')' && line[i] != ',' && line[i] != '"' && line[i] != '#')
        ++i;
      out.words.emplace_back(line.substr(b, i - b));
    }
  }
  return true;
}

class Parser {
 public:
  Parser(LibraryDescription& out, std::string* error) : lib_(out), error_(error) {}

  bool Run(std::string_view text) {
    std::size_t pos = 0;
    int number = 0;
    // The <= lets the last line be read without a newline at its end. A text that ends in a
    // newline gives one more empty line, which is skipped.
    while (pos <= text.size()) {
      std::size_t end = text.find('\n', pos);
      if (end == std::string_view::npos) end = text.size();
      Line line;
      line.number = ++number;
      if (!Split(text.substr(pos, end - pos), line)) return Fail(line, "unterminated text");
      pos = end + 1;
      if (line.words.empty()) continue;
      if (!One(line)) return false;
    }
    if (!sawLibrary_) return Fail(Line{}, "no library line");
    return true;
  }

 private:
  bool Fail(const Line& l, const std::string& what) {
    // Number 0 means the error belongs to no line, as when the library line is absent.
    if (error_) *error_ = l.number ? "line " + std::to_string(l.number) + ": " + what : what;
    return false;
  }

  static bool IsText(const std::string& w) { return !w.empty() && w[0] == '"'; }
  static std::u16string Text(const std::string& w) { return Utf8ToUtf16(IsText(w) ? w.substr(1) : w); }

  bool Guid(const std::string& w, GUID& g) {
    std::u16string u = Utf8ToUtf16(w);
    return SUCCEEDED(CLSIDFromString(u.c_str(), &g));
  }

  static bool Number(const std::string& w, long long& v) {
    if (w.empty()) return false;
    char* end = nullptr;
    // Base 0 accepts 0x10 as 16 and reads a leading zero as octal, so 010 is 8.
    v = std::strtoll(w.c_str(), &end, 0);
    // The whole word must be used up; 12x is refused.
    return end && *end == 0;
  }

  bool Flags(const std::string& w, WORD& flags) {
    flags = 0;
    std::size_t b = 0;
    // The <= also looks at an empty last piece, so "dual|" is refused and not read as dual.
    while (b <= w.size()) {
      std::size_t e = w.find('|', b);
      if (e == std::string::npos) e = w.size();
      std::string f = w.substr(b, e - b);
      if (f == "dual") flags |= TYPEFLAG_FDUAL;
      else if (f == "dispatchable") flags |= TYPEFLAG_FDISPATCHABLE;
      else if (f == "oleautomation") flags |= TYPEFLAG_FOLEAUTOMATION;
      else if (f == "control") flags |= TYPEFLAG_FCONTROL;
      else if (f != "none") return false;
      b = e + 1;
    }
    return true;
  }

  // Strips the stars from the end, then looks up what remains: i4** gives VT_I4 with 2 pointers.
  // Base names are tried first, so a declared type of the same name cannot be reached.
  bool Type(std::string w, TypeRef& t) {
    t = TypeRef{};
    while (!w.empty() && w.back() == '*') {
      if (++t.pointers > kMaxPointers) return false;
      w.pop_back();
    }
    static const std::map<std::string, VARTYPE> kBase = {
        {"i1", VT_I1},       {"i2", VT_I2},       {"i4", VT_I4},         {"i8", VT_I8},       {"ui1", VT_UI1},
        {"ui2", VT_UI2},     {"ui4", VT_UI4},     {"ui8", VT_UI8},       {"int", VT_INT},     {"uint", VT_UINT},
        {"r4", VT_R4},       {"r8", VT_R8},       {"cy", VT_CY},         {"date", VT_DATE},   {"bstr", VT_BSTR},
        {"dispatch", VT_DISPATCH}, {"unknown", VT_UNKNOWN}, {"error", VT_ERROR}, {"bool", VT_BOOL},
        {"variant", VT_VARIANT}, {"decimal", VT_DECIMAL}, {"void", VT_VOID}, {"hresult", VT_HRESULT}};
    if (auto it = kBase.find(w); it != kBase.end()) {
      t.vt = it->second;
      return true;
    }
    // Holds only the types declared so far, so a forward reference fails.
    auto n = names_.find(w);
    if (n == names_.end()) return false;
    t.vt = VT_USERDEFINED;
    t.ref = n->second;
    return true;
  }

  bool NewType(const Line& l, const std::string& name, TYPEKIND kind) {
    if (lib_.types.size() >= kMaxTypes) return Fail(l, "too many types");
    // IDispatch is reserved because base and implements lines map that name to kRefIDispatch
    // before they look in names_.
    if (names_.count(name) || name == "IDispatch") return Fail(l, "type declared twice: " + name);
    // The size before the insertion is the index the new type will have; TypeRef::ref and
    // ImplDescription::ref store it.
    names_[name] = int(lib_.types.size());
    lib_.types.emplace_back();
    lib_.types.back().name = Utf8ToUtf16(name);
    lib_.types.back().kind = kind;
    return true;
  }

  // The pointer is good only until the next NewType, which may move the vector's elements.
  TypeDescription* Current() { return lib_.types.empty() ? nullptr : &lib_.types.back(); }

  // NAME ( [FLAGS] TYPE NAME , ... ) from word i; i ends after ')'.
  bool Params(const Line& l, std::size_t& i, FuncDescription& f) {
    const auto& w = l.words;
    if (i >= w.size() || w[i] != "(") return Fail(l, "( expected");
    ++i;
    int optionalRun = 0;
    while (i < w.size() && w[i] != ")") {
      std::vector<std::string> parts;
      while (i < w.size() && w[i] != "," && w[i] != ")") parts.push_back(w[i++]);
      if (i < w.size() && w[i] == ",") ++i;
      // Two words are type and name, three have flags in front. An empty entry between commas is
      // refused, but a comma just before ) is accepted.
      if (parts.size() < 2 || parts.size() > 3) return Fail(l, "parameter: [flags] type name");
      ParamDescription p;
      p.flags = 0;
      if (parts.size() == 3) {
        std::size_t b = 0;
        const std::string& fl = parts[0];
        while (b <= fl.size()) {
          std::size_t e = fl.find('|', b);
          if (e == std::string::npos) e = fl.size();
          std::string one = fl.substr(b, e - b);
          if (one == "in") p.flags |= PARAMFLAG_FIN;
          else if (one == "out") p.flags |= PARAMFLAG_FOUT;
          else if (one == "retval") p.flags |= PARAMFLAG_FRETVAL;
          else if (one == "opt") p.flags |= PARAMFLAG_FOPT;
          else return Fail(l, "parameter flag: " + one);
          b = e + 1;
        }
      } else {
        // A parameter without flags is an input.
        p.flags = PARAMFLAG_FIN;
      }
      if (!Type(parts[parts.size() - 2], p.type)) return Fail(l, "type: " + parts[parts.size() - 2]);
      p.name = Utf8ToUtf16(parts.back());
      // The optional count: the run of optional parameters before the end
      // or the retval parameter.
      if (p.flags & PARAMFLAG_FOPT) ++optionalRun;
      else if (!(p.flags & PARAMFLAG_FRETVAL)) optionalRun = 0;
      if (f.params.size() >= kMaxParams) return Fail(l, "too many parameters");
      f.params.push_back(p);
    }
    // The words ran out before the closing parenthesis.
    if (i >= w.size()) return Fail(l, ") expected");
    ++i;
    // For the flags opt, in, opt, opt, retval the run goes 1, 0, 1, 2, 2, so f.optional is 2: an
    // input parameter resets it and a retval leaves it alone.
    f.optional = std::int16_t(optionalRun);
    return true;
  }

  bool Member(const Line& l) {
    TypeDescription* t = Current();
    const auto& w = l.words;
    const std::string& k = w[0];
    // An alias takes no members, so a member line after one is an error; the type declared before
    // the alias is not resumed.
    if (!t || (t->kind != TKIND_INTERFACE && t->kind != TKIND_DISPATCH && t->kind != TKIND_ENUM &&
               t->kind != TKIND_COCLASS))
      return Fail(l, k + " outside a type");
    if (t->funcs.size() + t->vars.size() >= kMaxMembers) return Fail(l, "too many members");
    // Receives a dispatch id or, on a const line, the constant's value.
    long long id;
    if (k == "const") {
      if (t->kind != TKIND_ENUM || w.size() != 3 || !Number(w[2], id)) return Fail(l, "const NAME VALUE");
      VarDescription v;
      // Constants have no id in the text, so they are numbered by position: the third gets
      // 0x40000002.
      v.id = MEMBERID(0x40000000 + t->vars.size());
      v.name = Utf8ToUtf16(w[1]);
      v.type = {VT_I4};
      v.kind = VAR_CONST;
      v.value = LONG(id);
      t->vars.push_back(v);
      return true;
    }
    if (k == "implements") {
      if (t->kind != TKIND_COCLASS || w.size() < 2) return Fail(l, "implements NAME FLAGS");
      ImplDescription impl;
      if (w[1] == "IDispatch") impl.ref = kRefIDispatch;
      else if (auto n = names_.find(w[1]); n != names_.end()) impl.ref = n->second;
      else return Fail(l, "unknown interface " + w[1]);
      // Flags may be joined with | or stand as separate words; all of them are combined.
      for (std::size_t i = 2; i < w.size(); ++i) {
        std::size_t b = 0;
        while (b <= w[i].size()) {
          std::size_t e = w[i].find('|', b);
          if (e == std::string::npos) e = w[i].size();
          std::string f = w[i].substr(b, e - b);
          if (f == "default") impl.flags |= IMPLTYPEFLAG_FDEFAULT;
          else if (f == "source") impl.flags |= IMPLTYPEFLAG_FSOURCE;
          else if (f != "none") return Fail(l, "implementation flag: " + f);
          b = e + 1;
        }
      }
      t->impl.push_back(impl);
      return true;
    }
    if (t->kind != TKIND_INTERFACE && t->kind != TKIND_DISPATCH) return Fail(l, k + " outside an interface");
    if (k == "base") {
      if (w.size() != 2) return Fail(l, "base NAME");
      ImplDescription impl;
      if (w[1] == "IDispatch") impl.ref = kRefIDispatch;
      else if (auto n = names_.find(w[1]); n != names_.end() && n->second != int(lib_.types.size()) - 1) impl.ref = n->second;
      else return Fail(l, "unknown base " + w[1]);
      // Replaces the IDispatch entry that One put in, so there is one base and the last base line
      // counts.
      t->impl.assign(1, impl);
      return true;
    }
    if (k == "property") {
      if (t->kind != TKIND_DISPATCH || w.size() < 4 || !Number(w[1], id)) return Fail(l, "property DISPID NAME TYPE");
      VarDescription v;
      v.id = MEMBERID(id);
      v.name = Utf8ToUtf16(w[2]);
      if (!Type(w[3], v.type)) return Fail(l, "type: " + w[3]);
      if (w.size() > 4) v.doc = Text(w[4]);
      t->vars.push_back(v);
      return true;
    }
    FuncDescription f;
    if (k == "method") f.invoke = INVOKE_FUNC;
    else if (k == "propget") f.invoke = INVOKE_PROPERTYGET;
    else if (k == "propput") f.invoke = INVOKE_PROPERTYPUT;
    else return Fail(l, "unknown keyword " + k);
    if (w.size() < 4 || !Number(w[1], id)) return Fail(l, k + " DISPID NAME(PARAMS) RESULT");
    f.id = MEMBERID(id);
    f.name = Utf8ToUtf16(w[2]);
    f.kind = t->kind == TKIND_DISPATCH ? FUNC_DISPATCH : FUNC_PUREVIRTUAL;
    // Word 3 is the opening parenthesis, since Split separates it from the name. Params leaves i
    // after the closing one, at the result type.
    std::size_t i = 3;
    if (!Params(l, i, f)) return false;
    if (i >= w.size() || !Type(w[i], f.result)) return Fail(l, "result type expected");
    ++i;
    if (i < w.size()) f.doc = Text(w[i++]);
    // The help text is optional, but nothing may follow it.
    if (i != w.size()) return Fail(l, "words after the help text");
    t->funcs.push_back(f);
    return true;
  }

  bool One(const Line& l) {
    const auto& w = l.words;
    const std::string& k = w[0];
    if (k == "library") {
      long long lcid;
      if (sawLibrary_) return Fail(l, "a second library line");
      if (w.size() != 6 || !Guid(w[2], lib_.guid) || !IsText(w[5])) return Fail(l, "library NAME {GUID} MAJOR.MINOR LCID \"help\"");
      std::size_t dot = w[3].find('.');
      long long major, minor;
      if (dot == std::string::npos || !Number(w[3].substr(0, dot), major) || !Number(w[3].substr(dot + 1), minor))
        return Fail(l, "version MAJOR.MINOR");
      // The LCID is written without a prefix: 409 is read as 0x409, which is 1033.
      if (!Number("0x" + w[4], lcid)) return Fail(l, "LCID in hexadecimal");
      lib_.name = Utf8ToUtf16(w[1]);
      lib_.major = WORD(major);
      lib_.minor = WORD(minor);
      lib_.lcid = LCID(lcid);
      lib_.doc = Text(w[5]);
      sawLibrary_ = true;
      return true;
    }
    if (!sawLibrary_) return Fail(l, "the library line comes first");
    if (k == "enum" || k == "coclass") {
      if (w.size() < 3) return Fail(l, k + " NAME {GUID} \"help\"");
      // The type must exist before its GUID is read, because Guid writes into Current(). A bad
      // GUID therefore leaves the new type in the description, and the parse ends there.
      if (!NewType(l, w[1], k == "enum" ? TKIND_ENUM : TKIND_COCLASS)) return false;
      if (!Guid(w[2], Current()->guid)) return Fail(l, "GUID expected");
      if (w.size() > 3) Current()->doc = Text(w[3]);
      return true;
    }
    if (k == "interface" || k == "dispinterface") {
      if (w.size() < 4) return Fail(l, k + " NAME {GUID} FLAGS \"help\"");
      if (!NewType(l, w[1], k == "interface" ? TKIND_INTERFACE : TKIND_DISPATCH)) return false;
      TypeDescription* t = Current();
      if (!Guid(w[2], t->guid)) return Fail(l, "GUID expected");
      if (!Flags(w[3], t->flags)) return Fail(l, "interface flags: " + w[3]);
      if (w.size() > 4) t->doc = Text(w[4]);
      // Interfaces start out based on IDispatch; a base line can replace this.
      t->impl.push_back(ImplDescription{kRefIDispatch, 0});
      return true;
    }
    if (k == "alias") {
      if (w.size() != 3) return Fail(l, "alias NAME TYPE");
      TypeRef r;
      // The target is resolved before the alias gets its name, so an alias cannot refer to itself.
      if (!Type(w[2], r)) return Fail(l, "type: " + w[2]);
      if (!NewType(l, w[1], TKIND_ALIAS)) return false;
      Current()->alias = r;
      return true;
    }
    return Member(l);
  }

  LibraryDescription& lib_;
  std::string* error_;
  std::map<std::string, int> names_;
  bool sawLibrary_ = false;
};

}  // namespace

bool ParseTypeLibText(std::string_view text, LibraryDescription& out, std::string* error) {
  // Results of an earlier parse are dropped. When the parse fails, out holds what was read up to
  // the error, so use it only after true.
  out = LibraryDescription{};
  Parser p(out, error);
  return p.Run(text);
}

}  // namespace w32
