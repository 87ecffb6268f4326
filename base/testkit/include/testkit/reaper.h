// The reaper of a test program's children. A test that starts a process
// (a service, a host, an X server, a window manager) starts it in a
// process group of its own and hands the group to WatchGroup; once the
// test has ended the group itself, it hands it to ForgetGroup. However
// the test program ends (its destructors run, it aborts on a failed check
// or a sanitizer's report, or ctest kills it on its time-out), the
// groups it still watches are killed (SIGKILL), grandchildren included.
//
// The reaper is a process of its own, started at the first WatchGroup
// and detached from the test program (a session of its own, its parent
// the init process, so that a kill of the program's process tree does not
// take it first). It reads the groups from a pipe whose only writer is
// the test program (the pipe is closed on exec) and kills what is left
// when the pipe closes.
//
//   const pid_t pid = testkit::ForkInGroup();    // fork, own group, watched
//   if (pid == 0) { ... execv(...); _exit(127); }
//   ... testkit::EndGroup(pid);                  // or waitpid + ForgetGroup
//
// Threads: any (the pipe is written under a lock). Errors: a reaper that
// cannot be started is reported once on standard error; the groups are
// then ended only by the test's own destructors.
#pragma once

#include <sys/types.h>

namespace testkit {

// fork() whose child leads a process group of its own (set on both sides,
// so that it holds before either goes on), watched in the parent. The
// answer is fork's.
pid_t ForkInGroup();

// Kills the process group when the test program ends before ForgetGroup.
void WatchGroup(pid_t group);
// The group is ended (or no longer the test's to end).
void ForgetGroup(pid_t group);

// Ends the group (SIGKILL to all of it), reaps its leader pid when it is a
// child of this process not reaped yet, and forgets the group.
void EndGroup(pid_t group);

}  // namespace testkit
