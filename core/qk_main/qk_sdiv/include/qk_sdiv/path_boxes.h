// Edit lines for properties that name a directory or a file: an edit box
// with 26-pixel icon buttons at its right end and a browse dialog of the
// framework.
//  - CDirNameBox: a directory (1001, the directory dialog); every set and
//    every change of the edit box reports 70.
//  - CFilePathBox: any file (1002, the file dialog on the box's filter);
//    a path chosen or typed that passes the path check is stored and
//    reported with 70.
//  - CSoundBox: a wave file (1002 browse "*.wav", 1007 play, 1008 stop
//    through the core's wave player); no change report.
//  - CIconBox: an icon file (1002, the icon palette on "*.ico" with the
//    module's remembered directory and palette numbers); chosen and typed
//    names get ".ico"; stored names report 70.
//  - CDataSourceNameBox: an ODBC file data source (1002 browse "*.dsn",
//    1009 starts the ODBC administrator); stored names report 70.
// Every box refuses the typing of " * / < > ? |. With a compiler a name
// must lie on the application's search paths (qk_tool::FileOnPath), else
// the user is offered the path setting dialog (qk_tool::DoSetPathBox); a
// stored name is the name alone unless the compiler keeps full paths. A
// box without a compiler takes every name whole (and plays nothing).
//
// The ODBC administrator is the program the setting QK_ODBC_ADMINISTRATOR
// names (default "odbcad32"), started by argument vector and not waited
// for; a program that cannot be started changes nothing.
//
// Ownership: a box owns its edit box and buttons; the compiler is the
// caller's. Threads: the GUI thread. Errors: a path that fails the check
// is not stored (the text keeps what it was); a dialog that ends with
// anything but OK changes nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "odbclink/filedsn.h"
#include "qk_sdiv/property_pane.h"
#include "views/vviewctl.h"

namespace qk_comp {
class CCompiler;
}

namespace qk_sdiv {

// Commands of the path boxes' buttons.
inline constexpr std::uint32_t cmBrowseDirectory = 1001;
inline constexpr std::uint32_t cmBrowseFile = 1002;
inline constexpr std::uint32_t cmPlaySound = 1007;
inline constexpr std::uint32_t cmStopSound = 1008;
inline constexpr std::uint32_t cmDataSourceAdministrator = 1009;
// The width of a box's icon buttons.
inline constexpr std::int32_t kPathButtonWidth = 26;
// The characters a path box refuses.
inline constexpr char kRefusedPathChars[] = "\"*/<>?|";
// The highest indexes of the edit texts.
inline constexpr std::uint32_t kPathHigh = 259;
inline constexpr std::uint32_t kSoundPathHigh = 255;
// The ODBC administrator, started by the boxes' buttons (odbclink).
using odbclink::kDataSourceAdministratorSetting;
using odbclink::StartDataSourceAdministrator;

// The shared part of the family: the edit box, the buttons, the height,
// the compiler and the path check.
class CPathBox : public vcont::CNodeViewControl {
 public:
  ~CPathBox() override;
  // -1: the framework's default; applied to an existing edit box too.
  void SetHeight(std::int32_t height);
  // Ctrl+Enter and the first button browse; the other buttons and the edit
  // box's notifications go to the subclass. Handled events are consumed.
  void ReceiveEvent(vcore::TEvent* event) override;

  vcont::CEditBox* Edit = nullptr;
  std::int32_t EditHeight = -1;
  qk_comp::CCompiler* Compiler = nullptr;
  std::vector<CPropertyButton*> Buttons;

 protected:
  struct TButton {
    std::uint32_t Command;
    vgr::TIcon Icon;
    vgr::TIcon GreyIcon;
  };
  // The edit box (high characters, the text) and the buttons in order.
  void Build(const TRect& rect, std::uint32_t high, const char* text, std::initializer_list<TButton> buttons);
  // The edit text trimmed (empty before Init).
  std::string Trimmed() const;
  // Writes a text into the edit box unchanged and redisplays it.
  using view::CView::Show;
  void Show(const std::string& text);
  // Whether a name may be stored: always without a compiler; else on the
  // search paths or confirmed by the path setting dialog (which may change
  // the name).
  bool PathCheck(std::string& name);
  // Stores a name: with ext a non-empty name without extension gets it;
  // the whole name without a compiler or when the compiler keeps full
  // paths, else the part after the last separator.
  void StorePath(std::string name, const char* ext);
  // The file dialog on a starting name; true with the name chosen.
  bool BrowseFile(const char* start, std::string& chosen);
  // Reports a change to the receiver (70, Data the box).
  void ReportChange() { Notify(ncValueChanged); }

  virtual void Browse() = 0;
  // A button other than the first (true: handled).
  virtual bool ButtonCommand(std::uint32_t command) {
    (void)command;
    return false;
  }
  // A 70 of the edit box (true: consumed).
  virtual bool Typed() { return false; }

 private:
  std::int32_t Height() const;
};

class CDirNameBox : public CPathBox {
 public:
  void Init(const TRect& rect, std::uint32_t textHigh, const char* text);
  // Sets and redisplays the text and reports 70.
  virtual void SetDirName(std::uint32_t textHigh, const char* text);
  virtual void GetDirName(std::uint32_t textHigh, char* text);

 protected:
  void Browse() override;
  bool Typed() override;
};

class CFilePathBox : public CPathBox {
 public:
  // filter: the name the file dialog starts with ("*.bmp").
  void Init(const TRect& rect, std::uint32_t textHigh, const char* text, std::uint32_t filterHigh,
            const char* filter, qk_comp::CCompiler* compiler);
  virtual void SetFilePath(std::uint32_t textHigh, const char* text);
  virtual void GetFilePath(std::uint32_t textHigh, char* text);
  std::string Filter;

 protected:
  void Browse() override;
  bool Typed() override;
};

class CSoundBox : public CPathBox {
 public:
  // The edit box starts empty; SetSoundPath shows a path.
  void Init(const TRect& rect, std::uint32_t textHigh, const char* text, qk_comp::CCompiler* compiler);
  virtual void SetSoundPath(std::uint32_t textHigh, const char* text);
  virtual void GetSoundPath(std::uint32_t textHigh, char* text);

 protected:
  void Browse() override;
  bool ButtonCommand(std::uint32_t command) override;
};

class CIconBox : public CPathBox {
 public:
  void Init(const TRect& rect, std::uint32_t textHigh, const char* text, qk_comp::CCompiler* compiler);
  virtual void SetIconPath(std::uint32_t textHigh, const char* text);
  virtual void GetIconPath(std::uint32_t textHigh, char* text);

 protected:
  void Browse() override;
  bool Typed() override;
};

class CDataSourceNameBox : public CPathBox {
 public:
  void Init(const TRect& rect, std::uint32_t textHigh, const char* text, qk_comp::CCompiler* compiler);
  virtual void SetDSNPath(std::uint32_t textHigh, const char* text);
  virtual void GetDSNPath(std::uint32_t textHigh, char* text);

 protected:
  void Browse() override;
  bool ButtonCommand(std::uint32_t command) override;
};

}  // namespace qk_sdiv
