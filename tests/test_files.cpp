/*
 * Converts between UTF-8 strings and paths, reads and writes whole files as bytes, and manages
 * temporary folders. The file functions and WorkFolder pass their names through utf8_path.
 */
#include "test_files.hpp"

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

std::filesystem::path utf8_path(const std::string& utf8)
{
    // A char8_t string is read as UTF-8 on every system; a plain char string would be taken in the
    // system's own encoding.
    return {std::u8string(utf8.begin(), utf8.end())};
}

std::string utf8_string(const std::filesystem::path& path)
{
    const std::u8string utf8 = path.u8string();
    return {utf8.begin(), utf8.end()};
}

std::string read_whole_file(const std::string& path)
{
    std::ifstream file(utf8_path(path), std::ios::binary);
    if (!file) {
        throw std::runtime_error("cannot read " + path);
    }
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

void write_whole_file(const std::string& path, const std::string& content)
{
    std::ofstream file(utf8_path(path), std::ios::binary | std::ios::trunc);
    file << content;
    // Content may still be buffered, so a failed write can show only at the flush.
    if (!file.flush()) {
        throw std::runtime_error("cannot write " + path);
    }
}

WorkFolder::WorkFolder()
{
    std::random_device entropy;
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path folder = base / ("pixfold_test_" + std::to_string(entropy()));
        // False means the folder already exists, and another number is tried.
        if (std::filesystem::create_directory(folder)) {
            path_ = utf8_string(folder);
            return;
        }
    }
    throw std::runtime_error("cannot create a work folder");
}

WorkFolder::~WorkFolder()
{
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(utf8_path(path_), ignored);
}

std::string in_folder(std::string text, const WorkFolder& folder)
{
    for (std::size_t at; (at = text.find("$/")) != std::string::npos;) {
        // path("") ends in a slash, which replaces the one in "$/".
        text.replace(at, 2, folder.path(""));
    }
    return text;
}
