#include "folder_snapshot.hpp"

#include <filesystem>

#include "run_command.hpp"

FolderSnapshot snapshot(const std::string& folder)
{
    FolderSnapshot files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string name = std::filesystem::relative(entry.path(), folder).string();
        files[name] = entry.is_directory() ? "/" : read_whole_file(entry.path().string());
    }
    return files;
}
