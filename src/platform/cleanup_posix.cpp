#include "cleanup_posix.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <string_view>

namespace pixfold {

namespace {

constexpr std::array ENDING_SIGNALS{SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXFSZ};

// A name in a folder is at most 255 bytes on the systems this runs on.
constexpr std::size_t NAME_CAPACITY = 256;

// What the handler removes. Static and plain, since a signal handler may
// touch nothing else; `armed` is set only while the signals are held back,
// so the handler never sees a half-written entry.
struct Removal {
    volatile sig_atomic_t armed;
    int folder;
    dev_t device;
    ino_t inode;
    std::array<char, NAME_CAPACITY> name;
};

// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables): what a signal handler sees
std::array<Removal, 2> removals{};
bool handlers_installed = false;
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)

sigset_t ending_signals()
{
    sigset_t set{};
    (void)sigemptyset(&set);
    for (const int signal_number : ENDING_SIGNALS) {
        (void)sigaddset(&set, signal_number);
    }
    return set;
}

Removal& removal_of(MadeFile made) { return made == MadeFile::temporary ? removals[0] : removals[1]; }

extern "C" void pixfold_remove_and_end(int signal_number)
{
    const int saved = errno;
    for (const Removal& removal : removals) {
        struct stat status {};
        if (removal.armed != 0 && fstatat(removal.folder, removal.name.data(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            status.st_dev == removal.device && status.st_ino == removal.inode) {
            (void)unlinkat(removal.folder, removal.name.data(), 0);
        }
    }
    errno = saved;
    // The handler was reset to the default as it was entered; the signal,
    // held back while it runs, ends the process as soon as it returns.
    (void)raise(signal_number);
}

void install_handlers()
{
    if (handlers_installed) {
        return;
    }
    handlers_installed = true;
    for (const int signal_number : ENDING_SIGNALS) {
        struct sigaction current {};
        if (sigaction(signal_number, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) {
            continue;
        }
        struct sigaction removing {};
        removing.sa_handler = pixfold_remove_and_end;
        // SA_RESETHAND is an unsigned constant on Linux, the field an int.
        removing.sa_flags = static_cast<int>(SA_RESETHAND);
        removing.sa_mask = ending_signals();
        (void)sigaction(signal_number, &removing, nullptr);
    }
}

}  // namespace

SignalsHeld::SignalsHeld()
{
    const sigset_t held = ending_signals();
    (void)sigprocmask(SIG_BLOCK, &held, &saved_);
}

SignalsHeld::~SignalsHeld() { (void)sigprocmask(SIG_SETMASK, &saved_, nullptr); }

bool remove_on_signal(MadeFile made, int folder, const char* name, const struct stat& file)
{
    const std::string_view text(name);
    Removal& removal = removal_of(made);
    if (text.size() >= removal.name.size()) {
        return false;
    }
    install_handlers();
    removal.folder = folder;
    removal.device = file.st_dev;
    removal.inode = file.st_ino;
    *std::copy(text.begin(), text.end(), removal.name.data()) = '\0';
    removal.armed = 1;
    return true;
}

void forget_on_signal(MadeFile made) { removal_of(made).armed = 0; }

}  // namespace pixfold
