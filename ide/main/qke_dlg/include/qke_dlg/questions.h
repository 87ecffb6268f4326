// The source-format and redirection questions (namespace qke_dlg): two
// modal questions of one build (a picture, a message, three choices, the
// buttons) that ask how to treat an application's files. The format
// question comes when an application converted from a Dashwell source is
// to be saved; the redirection question when an application has a
// redirection file of its own. Each keeps its last answer in the
// environment's settings ("format change", "directories merge" of section
// "dialog boxes") and preselects it the next time; a cancelled question
// stores nothing.
//
// Ownership: the Ask functions make and end their windows; the picture
// view is the question's. Threads: the GUI thread. Errors: a picture that
// cannot be read leaves its place empty.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "qke_com/small_views.h"
#include "views/vcont.h"
#include "views/vdata.h"
#include "views/vwin.h"

namespace qke_dlg {

// The answers of the format question (also stored) and of the redirection
// question (209, 210 and 0 stored); 5 cancelled.
enum : std::uint32_t {
  fcSaveInto = 0,
  fcSaveAs = 192,
  fcNewApplication = 196,
  rqNothing = 0,
  rqCopyAndDelete = 209,
  rqCopy = 210,
  qaCancelled = 5,
};
// The pictures: resources of the library of this type.
inline constexpr char kQuestionPictureType[] = "JPEGBinary";
inline constexpr std::uint32_t kRedirectionPicture = 100;
inline constexpr std::uint32_t kFormatPicture = 101;
// The message holds 128 characters at most, each choice 80.
inline constexpr std::uint32_t kQuestionMessageHigh = 127;
inline constexpr std::size_t kQuestionChoiceLength = 80;

// The file name shown: the path's name part lower-cased with its first
// letter upper-cased; with ext, its extension replaced by ext first.
std::string ShownFileName(const char* path, const char* ext = nullptr);

class CQuestionDialog : public vwin::CWindow {
 public:
  // The layout with the title, the picture resource, the message, the
  // three choices and (withCancel) OK and cancel, else the one closing
  // button.
  CQuestionDialog(const char* title, std::uint32_t picture, const std::string& message, const std::string choices[3],
                  bool withCancel);
  ~CQuestionDialog() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  // Runs the framework's Exec until 4 or 5.
  std::uint32_t Exec() override;
  // The selected choice (0 to 2), -1 for none; selecting one.
  std::int32_t Selected() const;
  void Preselect(std::int32_t choice);

  qke_view::CFrameView Frame;
  vdata::CDataView* Picture = nullptr;
  vcont::CParagraphText Message;
  vcont::CRadioButton Choices[3];
  vcont::CShadedLine Line;
  vcont::CButton OK, Cancel;
  std::string MessageText;
  bool WithCancel = true;
};

// The format question over the path (pathHigh + 1 characters at most),
// with the environment's stored answer.
std::uint32_t AskFormatChange(view::CNodeView* owner, std::uint32_t pathHigh, const char* path);
// The redirection question: cancelAllowed gives a cancel button;
// keepAllowed or a directories section present enables the third choice;
// with the environment's stored answer, and only the third choice
// preselected once the open application's question was answered.
std::uint32_t AskRedirection(view::CNodeView* owner, std::uint32_t pathHigh, const char* path, bool cancelAllowed,
                             bool keepAllowed, bool directoriesPresent);
// The same over a stored answer of the caller's (preselected, and written
// when the question is not cancelled).
std::uint32_t AskFormatChange(view::CNodeView* owner, std::uint32_t pathHigh, const char* path,
                              std::uint32_t& stored);
std::uint32_t AskRedirection(view::CNodeView* owner, std::uint32_t pathHigh, const char* path, bool cancelAllowed,
                             bool keepAllowed, bool directoriesPresent, std::uint32_t& stored, bool settled);

}  // namespace qke_dlg
