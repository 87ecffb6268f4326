// What the access-rights wizard's tests do on its pages as the engineer
// would: a command to the window (Next, Back, Finish, Cancel), a text
// typed into a line and a check box clicked, each with the notification
// the control sends.
//
// Threads: the GUI thread. Errors: a missing control fails the test.
#pragma once

#include <gtest/gtest.h>

#include "views/vcont.h"
#include "views/view.h"

namespace access_tests {

inline void Command(view::CEventHandler& w, qk::DWORD command) {
  view::CEventHandler::Send(&w, vcore::evBroadcast, command);
}
inline void Type(view::CEventHandler& w, vcont::CEditBox* box, const char* text) {
  ASSERT_NE(nullptr, box);
  box->SetText(text);
  vcont::SendNotification(&w, box, vcont::ncTextChanged);
}
inline void Click(view::CEventHandler& w, vcont::CCheckBox* box, bool on) {
  ASSERT_NE(nullptr, box);
  box->SetChecked(on);
  vcont::SendNotification(&w, box, vcont::ncCheckChanged);
}

}  // namespace access_tests
