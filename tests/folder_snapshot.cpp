/*
 * Walks a folder recursively and keys each entry by its path relative to that folder, so snapshots
 * of different folders can be compared.
 */
#include "folder_snapshot.hpp"

#include <filesystem>

#include "test_files.hpp"

FolderSnapshot snapshot(const std::string& folder)
{
    FolderSnapshot files;
    const std::filesystem::path root = utf8_path(folder);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::string name = utf8_string(entry.path().lexically_relative(root));
        // is_directory() follows a link, so a link to a folder gives "/" too, though the walk does
        // not descend into it.
        files[name] = entry.is_directory() ? "/" : read_whole_file(utf8_string(entry.path()));
    }
    return files;
}
