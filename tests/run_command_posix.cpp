/*
 * Starts a child with its output and error sent to files in a temporary folder, waits for it to
 * end, then reads the files back. Files, unlike pipes, need no reader while the child runs, so it
 * can write any amount without blocking.
 */
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include "run_command.hpp"
#include "test_files.hpp"

extern char** environ;

CommandResult run_command(const std::vector<std::string>& arguments)
{
    const WorkFolder capture;
    const std::string output_path = capture.path("stdout");
    const std::string error_path = capture.path("stderr");

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, error_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);

    std::vector<char*> argv;
    for (const auto& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);

    pid_t child = 0;
    // posix_spawn does not search PATH, so argv[0] must be a path. It returns an error number
    // instead of setting errno.
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        throw std::runtime_error("cannot start " + arguments[0]);
    }
    int wait_status = 0;
    if (waitpid(child, &wait_status, 0) != child) {
        throw std::runtime_error("lost the child process");
    }

    // The result is built before `capture` is destroyed, so the files still exist here.
    return {
        WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1,
        read_whole_file(output_path),
        read_whole_file(error_path),
    };
}
