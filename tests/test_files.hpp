// Files and folders for tests and the recipe check's programs, named by UTF-8
// strings on every system. Failures throw std::runtime_error.
#pragma once

#include <filesystem>
#include <string>

std::filesystem::path utf8_path(const std::string& utf8);
std::string utf8_string(const std::filesystem::path& path);

std::string read_whole_file(const std::string& path);
void write_whole_file(const std::string& path, const std::string& content);

// A fresh, empty folder for one test, removed with all it holds when the
// object goes.
class WorkFolder {
public:
    WorkFolder();
    ~WorkFolder();
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    const std::string& path() const { return path_; }
    // The path of `name` in the folder.
    std::string path(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// `text` with each "$/" made the path of a file in `folder`: a table of
// cases names the files of a folder that does not exist yet that way.
std::string in_folder(std::string text, const WorkFolder& folder);
