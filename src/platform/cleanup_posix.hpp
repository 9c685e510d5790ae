// The files a write has made and not yet put in place, removed when a signal
// ends the process before the write does: SIGINT, SIGTERM, SIGHUP, SIGQUIT
// and SIGXFSZ, each where it would end the process (a signal the caller
// ignores stays ignored). The process then still ends by that signal.
#pragma once

#include <csignal>
#include <sys/stat.h>

namespace pixfold {

// Holds those signals back while it lives, so that a file is made and named
// for removal, or put in place and forgotten, in one step as a signal sees
// it.
class SignalsHeld {
public:
    SignalsHeld();
    ~SignalsHeld();
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;
    SignalsHeld(SignalsHeld&&) = delete;
    SignalsHeld& operator=(SignalsHeld&&) = delete;

private:
    sigset_t saved_{};
};

// The two files a write may make: its new file, and an output it created.
enum class MadeFile { temporary, output };

// From now on, until forget_on_signal, such a signal removes `file`, the
// file named `name` in the folder open as `folder`, provided the name still
// names that file. False when the name is too long to keep, and then it is
// not removed.
bool remove_on_signal(MadeFile made, int folder, const char* name, const struct stat& file);
void forget_on_signal(MadeFile made);

}  // namespace pixfold
