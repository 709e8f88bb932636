// temp_file.h -- files written under a temporary name and moved into place
// only when complete, so a failure never leaves half a file behind.
#pragma once

#include <string>

namespace cli {

// A new empty file next to target (same folder, so the move is a rename).
// Removed on destruction unless commit() moved it over target.
class tempBeside {
public:
    explicit tempBeside(const std::string& target);
    ~tempBeside();
    tempBeside(const tempBeside&) = delete;
    tempBeside& operator=(const tempBeside&) = delete;

    bool ok() const { return !path_.empty(); }
    const std::string& path() const { return path_; }
    // Gives the file the mode a new file gets and renames it over target.
    bool commit();

private:
    std::string target_;
    std::string path_;
};

// A new empty folder in the system's temporary place, removed with what it
// holds on destruction.
class tempFolder {
public:
    tempFolder();
    ~tempFolder();
    tempFolder(const tempFolder&) = delete;
    tempFolder& operator=(const tempFolder&) = delete;

    bool ok() const { return !path_.empty(); }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

} // namespace cli
