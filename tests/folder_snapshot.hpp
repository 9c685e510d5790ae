// What a folder holds, to show that a run changed exactly what it should.
#pragma once

#include <map>
#include <string>

// Relative path -> content, for every file below `folder`; folders map to "/",
// and a symbolic link to what it names.
using FolderSnapshot = std::map<std::string, std::string>;

FolderSnapshot snapshot(const std::string& folder);
