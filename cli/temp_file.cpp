// temp_file.cpp -- temporary files and folders on POSIX.

#include "cli/temp_file.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace cli {

// The file is made in the target's own folder, so the rename in commit() stays within one file
// system. On failure path_ stays empty, which commit() and the destructor check.
tempBeside::tempBeside(const std::string& target) : target_(target) {
    std::string name = target + ".XXXXXX";
    int fd = mkstemp(name.data());
    if (fd < 0) return;
    close(fd);
    path_ = name;
}

tempBeside::~tempBeside() {
    if (!path_.empty()) unlink(path_.c_str());
}

bool tempBeside::commit() {
    if (path_.empty()) return false;
    // umask can only be read by setting it, hence the second call. mkstemp makes the file 0600; a
    // mask of 022 turns that into 0644.
    mode_t mask = umask(0);
    umask(mask);
    chmod(path_.c_str(), 0666 & ~mask);
    if (rename(path_.c_str(), target_.c_str()) != 0) return false;
    // With no path left, the destructor does not unlink; after a failed rename it still does.
    path_.clear();
    return true;
}

tempFolder::tempFolder() {
    // The conversion takes paths of up to 127 bytes; a long TMPDIR falls
    // back to /tmp.
    const char* env = getenv("TMPDIR");
    std::string base = env && *env && std::string(env).size() < 80 ? env : "/tmp";
    std::string name = base + "/trv_conv.XXXXXX";
    if (mkdtemp(name.data())) path_ = name;
}

tempFolder::~tempFolder() {
    if (path_.empty()) return;
    if (DIR* d = opendir(path_.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string n = e->d_name;
            if (n != "." && n != "..") unlink(file(n).c_str());
        }
        closedir(d);
    }
    // rmdir removes only an empty folder, so the files go first.
    rmdir(path_.c_str());
}

} // namespace cli
