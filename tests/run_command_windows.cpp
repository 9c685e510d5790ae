/*
 * Joins the arguments into one quoted command line, starts the child with inheritable handles to
 * NUL and two temporary files, waits for it and reads the files back. The handles live in an inner
 * scope that ends before the files are read.
 */
#include <windows.h>

#include <stdexcept>

#include "run_command.hpp"
#include "test_files.hpp"

namespace {

// Quoted so that the C runtime's parsing of the command line gives back
// exactly `argument`: backslashes are literal except before a quote.
void append_quoted(std::wstring& line, const std::wstring& argument)
{
    // An empty argument needs its quotes, or it would vanish from the command line.
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) {
        line += argument;
        return;
    }
    line += L'"';
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are held back until the next character shows what they mean. For a\"b one is
        // pending at the quote, so three are written before it: two for the backslash and one to
        // escape the quote.
        line.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    // Trailing backslashes stand before the closing quote, so they are doubled to keep them from
    // escaping it.
    line.append(2 * backslashes, L'\\');
    line += L'"';
}

// Owns one handle and closes it once, also when an exception leaves run_command; copying is
// deleted because two owners would close it twice.
class Handle {
public:
    explicit Handle(HANDLE handle) : handle_(handle)
    {
        if (handle_ == INVALID_HANDLE_VALUE) {
            throw std::runtime_error("cannot open a file for the child process");
        }
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { CloseHandle(handle_); }
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_;
};

Handle inheritable_file(const std::wstring& path, DWORD access, DWORD creation)
{
    // TRUE makes the handle inheritable, which the child needs besides the inherit flag given to
    // CreateProcessW.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return Handle(CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, creation,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
}

}  // namespace

CommandResult run_command(const std::vector<std::string>& arguments)
{
    const WorkFolder capture;
    const std::string output_path = capture.path("stdout");
    const std::string error_path = capture.path("stderr");
    DWORD exit_code = 0;
    {
        const Handle input = inheritable_file(L"NUL", GENERIC_READ, OPEN_EXISTING);
        const Handle output = inheritable_file(utf8_path(output_path).wstring(), GENERIC_WRITE, CREATE_ALWAYS);
        const Handle error = inheritable_file(utf8_path(error_path).wstring(), GENERIC_WRITE, CREATE_ALWAYS);

        std::wstring line;
        for (const auto& argument : arguments) {
            if (!line.empty()) {
                line += L' ';
            }
            append_quoted(line, utf8_path(argument).wstring());
        }
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = input.get();
        startup.hStdOutput = output.get();
        startup.hStdError = error.get();
        PROCESS_INFORMATION process{};
        // CreateProcessW may write to its command line, so it gets the string's own buffer.
        if (!CreateProcessW(utf8_path(arguments[0]).wstring().c_str(), line.data(), nullptr, nullptr, TRUE, 0,
                            nullptr, nullptr, &startup, &process)) {
            throw std::runtime_error("cannot start " + arguments[0]);
        }
        const Handle child(process.hProcess);
        const Handle thread(process.hThread);
        if (WaitForSingleObject(child.get(), INFINITE) != WAIT_OBJECT_0 || !GetExitCodeProcess(child.get(), &exit_code)) {
            throw std::runtime_error("lost the child process");
        }
    }
    return {
        static_cast<int>(exit_code),
        read_whole_file(output_path),
        read_whole_file(error_path),
    };
}
