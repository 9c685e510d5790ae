// peak_memory REPORT PROGRAM [ARGUMENT]...
//
// Runs PROGRAM as a child and writes the child's peak resident memory in
// bytes, as the kernel counts it (Linux: ru_maxrss, in KiB), to the file
// REPORT, one number and a line break; ends with the child's exit status,
// 128 and the signal when a signal ended it, 127 when it could not run.
//
// The child is forked from this small process, not from a test: the kernel
// charges a program with what the process that started it held when it did,
// so a child of the test would be charged with the test's own memory.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc < 3) {
        (void)std::fputs("usage: peak_memory REPORT PROGRAM [ARGUMENT]...\n", stderr);
        return 127;
    }
    const pid_t child = fork();
    if (child == 0) {
        execv(argv[2], argv + 2);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child) {
        return 127;
    }
    std::FILE* report = std::fopen(argv[1], "w");
    if (report == nullptr || std::fprintf(report, "%lld\n", static_cast<long long>(usage.ru_maxrss) * 1024) < 0 ||
        std::fclose(report) != 0) {
        return 127;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
