// The application's redirection file (qke_com/redirection.h): where it is
// looked for, its conversion into a copy with absolute directories, and
// the loading of that copy into the caller's tables.
#include "qke_com/redirection.h"

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "qk_main/core.h"
#include "qke_com/texts.h"
#include "rtbase/file.h"
#include "rtbase/path.h"
#include "rtbase/str.h"
#include "views/vcore.h"
#include "views/vdlg.h"
#include "views/vgr.h"
#include "views/vini.h"
#include "views/view.h"
#include "views/vstock.h"
#include "w32/codepage.h"
#include "w32/file.h"

namespace qke_RED {

namespace {

// Candidate names are bounded to 259 characters, as every path of a table.
constexpr DWORD kNameHigh = FIOR::kRedPathHigh;
constexpr DWORD kReadChunk = 65536;
constexpr char kBackslash = '\\';
// The redirection table reads lines of up to 1025 characters (CR LF not
// counted) and holds directories of up to 259: a converted line stays
// within both, so that the table reads it as written.
constexpr std::size_t kTableLineLength = 1025;
constexpr std::size_t kLineEndLength = 2;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }
bool HasDrive(const std::string& s) { return s.size() >= 2 && s[1] == ':'; }

// Copies text into a bounded buffer of highest index high, cut to it.
void CopyOut(const std::string& text, DWORD high, char* out) {
  if (out == nullptr) return;
  rtbase::StrAssign(high, out, DWORD(text.size()), text.c_str());
}

bool Exists(const std::string& name) { return rtbase::FileExists(DWORD(name.size()), name.c_str()); }

// The lines of a file: bytes or, for a UTF-16 file, code units converted
// to code page 1250. Each line is cut to kLineHigh characters.
class CLineReader {
 public:
  explicit CLineReader(rtbase::HFILE file) : file_(file) { wide_ = rtbase::FileIsUnicode(file) != qk::FALSE_; }

  bool Next(std::string& line) {
    line.clear();
    std::u16string wide;
    bool any = false;
    for (;;) {
      if (pos_ == buffer_.size() && !Fill()) return any;
      any = true;
      if (wide_) {
        if (buffer_.size() - pos_ < 2) {  // an odd last byte is dropped
          pos_ = buffer_.size();
          continue;
        }
        const char16_t c = char16_t(std::uint8_t(buffer_[pos_]) | (std::uint8_t(buffer_[pos_ + 1]) << 8));
        pos_ += 2;
        if (c == u'\n') break;
        if (c != u'\r' && wide.size() < kLineHigh) wide += c;
      } else {
        const char c = buffer_[pos_++];
        if (c == '\n') break;
        if (c != '\r' && line.size() < kLineHigh) line += c;
      }
    }
    if (wide_) line = ToAnsi(wide);
    return true;
  }

 private:
  // Reads the next chunk, keeping an unpaired byte of a wide file.
  bool Fill() {
    std::string rest = buffer_.substr(pos_);
    buffer_.resize(rest.size() + kReadChunk);
    std::memcpy(buffer_.data(), rest.data(), rest.size());
    const DWORD got = rtbase::FileRead(file_, kReadChunk - 1, buffer_.data() + rest.size(), kReadChunk);
    buffer_.resize(rest.size() + got);
    pos_ = 0;
    return got > 0 || !rest.empty();
  }

  static std::string ToAnsi(const std::u16string& wide) {
    if (wide.empty()) return {};
    std::string out(wide.size() * 2, '\0');
    const int n = w32::WideCharToMultiByte(w32::GetACP(), 0, reinterpret_cast<const w32::WCHAR*>(wide.data()),
                                           int(wide.size()), out.data(), int(out.size()), nullptr, nullptr);
    out.resize(n > 0 ? std::size_t(n) : 0);
    if (out.size() > kLineHigh) out.resize(kLineHigh);
    return out;
  }

  rtbase::HFILE file_;
  bool wide_ = false;
  std::string buffer_;
  std::size_t pos_ = 0;
};

// One directory item made absolute against the redirection file's
// directory dir (which ends with a separator).
std::string AbsoluteItem(const std::string& item, const std::string& dir) {
  const bool rooted = IsSeparator(item[0]);
  const bool unc = rooted && item.size() > 1 && IsSeparator(item[1]);
  if (unc) return item;
  if (rooted) return HasDrive(dir) ? dir.substr(0, 2) + item : item;
  if (HasDrive(item) && item.size() > 2 && IsSeparator(item[2])) return item;
  return dir + item;
}

// One line of the output, or nothing for a line without items.
std::string ConvertLine(const std::string& line, const std::string& dir) {
  std::string out;
  std::size_t from = 0;
  const std::size_t eq = line.find('=');
  if (eq != std::string::npos) {
    out = line.substr(0, eq + 1) + " ";
    from = eq + 1;
  }
  bool anyItem = false;
  std::size_t i = from;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == ';')) ++i;
    std::size_t end = i;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != ';') ++end;
    if (end > i) {
      // An item the table cannot hold is dropped; once the line is full the
      // remaining items are dropped as well.
      const std::string item = AbsoluteItem(line.substr(i, end - i), dir);
      if (item.size() <= FIOR::kRedPathHigh) {
        if (out.size() + item.size() + 1 > kTableLineLength) break;
        out += item + ";";
        anyItem = true;
      }
    }
    i = end;
  }
  return anyItem ? out + "\r\n" : std::string();
}

// The directory part of a path (empty for a bare name).
std::string DirectoryOf(const std::string& path) {
  char dir[kNameHigh + 1] = {};
  char name[kNameHigh + 1] = {};
  rtbase::PathSplitName(DWORD(path.size()), path.c_str(), kNameHigh, dir, kNameHigh, name);
  return dir;
}

std::string NameOf(const std::string& path) {
  char dir[kNameHigh + 1] = {};
  char name[kNameHigh + 1] = {};
  rtbase::PathSplitName(DWORD(path.size()), path.c_str(), kNameHigh, dir, kNameHigh, name);
  return name;
}

// Where the redirection file of the application is; empty when nowhere.
std::string Find(FIOR::CRed2A* first, const std::string& app) {
  char candidate[kNameHigh + 1] = {};
  rtbase::StrAssign(kNameHigh, candidate, DWORD(app.size()), app.c_str());
  rtbase::PathSetExt(kNameHigh, candidate, DWORD(std::strlen(kRedExtension)), kRedExtension);
  if (Exists(candidate)) return candidate;
  const std::string name = NameOf(candidate);
  if (name.empty()) return {};
  if (Exists(name)) {
    // Found in the current directory: its full path, so that its own
    // directory is known for the conversion.
    char full[kNameHigh + 1] = {};
    first->MakeFullPath(DWORD(name.size()), name.c_str(), kNameHigh, full, qk::TRUE_);
    return full;
  }
  for (const std::string& folder : {vcore::ExecPath(), vcore::RunPath()}) {
    const std::string path = folder + name;
    if (path.size() <= kNameHigh && Exists(path)) return path;
  }
  char located[kNameHigh + 1] = {};
  if (rtbase::RedLocate(DWORD(name.size()), name.c_str(), kNameHigh, located) && Exists(located)) return located;
  located[0] = 0;
  if (first->GetFullPath(DWORD(name.size()), name.c_str(), kNameHigh, located) && Exists(located)) return located;
  return {};
}

}  // namespace

BOOL ConvertRED(const char* redFile, const char* output) {
  const rtbase::HFILE in = rtbase::FileOpenRead(DWORD(std::strlen(redFile)), redFile, rtbase::FILE_SHARE_READ_);
  if (in == rtbase::INVALID_FILE) return qk::FALSE_;
  const rtbase::HFILE out = rtbase::FileCreate(DWORD(std::strlen(output)), output, 0);
  if (out == rtbase::INVALID_FILE) {
    rtbase::FileClose(in);
    return qk::FALSE_;
  }
  std::string dir = DirectoryOf(redFile);
  if (!dir.empty() && !IsSeparator(dir.back())) dir += kBackslash;
  CLineReader reader(in);
  std::string line;
  BOOL ok = qk::TRUE_;
  while (ok && reader.Next(line)) {
    const std::string converted = ConvertLine(line, dir);
    if (!converted.empty())
      ok = rtbase::FileWrite(out, DWORD(converted.size() - 1), converted.data(), DWORD(converted.size()));
  }
  rtbase::FileClose(in);
  rtbase::FileClose(out);
  return ok;
}

BOOL LoadRED(FIOR::CRed2A* first, FIOR::CRed2A* second, DWORD appHigh, const char* appPath, DWORD redHigh,
             char* redPath, BOOL& found) {
  found = qk::FALSE_;
  if (first == nullptr || appPath == nullptr) return qk::FALSE_;
  const std::string app(appPath, rtbase::StrLength(appHigh, appPath));
  const std::string red = Find(first, app);
  if (!red.empty()) {
    CopyOut(red, redHigh, redPath);
    const std::uint32_t cursor = vgr::GetStockMouse();
    vgr::SetStockMouse(vgr::smBusy);
    // The copy goes to a new temporary file; when none can be made, nothing
    // is loaded. A copy under a fixed name in the program's folder would be
    // one file for every user and run of an install, in a folder that is
    // not theirs to write.
    char folder[kNameHigh + 1] = {};
    char copy[kNameHigh + 1] = {};
    const bool haveCopy = w32::GetTempPathA(sizeof folder, folder) != 0 &&
                          w32::GetTempFileNameA(folder, kTempPrefix, 0, copy) != 0;
    if (haveCopy) {
      if (ConvertRED(red.c_str(), copy)) {
        const DWORD n = DWORD(std::strlen(copy));
        first->Clear();
        first->Load(n, copy);
        if (second != nullptr) {
          second->Clear();
          second->Load(n, copy);
        }
        found = qk::TRUE_;
      }
      rtbase::FileDelete(DWORD(std::strlen(copy)), copy);
    }
    vgr::SetStockMouse(cursor);
  }
  const std::string dir = DirectoryOf(app);
  for (FIOR::CRed2A* table : {first, second})
    if (table != nullptr) rtbase::StrAssign(kNameHigh, table->defaultDir, DWORD(dir.size()), dir.c_str());
  return found;
}

void Init_() {
  static std::atomic<bool> done{false};
  if (done.exchange(true)) return;
  vcore::Init_();
  vgr::Init_();
  vdlg::Init_();
  view::Init_();
  vstock::Init_();
  qk_main::Init_();
  qke_msg_::Init_();
}

}  // namespace qke_RED
