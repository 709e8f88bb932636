// file_replace.cpp -- whole-file replacement on POSIX, with Linux's unnamed
// temporary files where the filesystem has them.

#include "conversion/file_replace.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>

namespace {

// ---------------------------------------------------------------------------
// Named temporary files, removed by the signal handler. The handler only
// reads the table (unlink and _exit are async-signal-safe); a name is
// written whole before its slot is marked used. A slot is claimed before its
// name is written, so conversions in threads never share one; enough for a
// few outputs of each of many at once.

constexpr int kSlots = 64;
constexpr size_t kNameMax = PATH_MAX;
char gNames[kSlots][kNameMax];
std::atomic<int> gUsed[kSlots];
static_assert(std::atomic<int>::is_always_lock_free);

const int kCleanSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

// Holds the signals off while a name is made, moved or removed, so that a
// signal never finds a file the table does not know of.
class signalsHeld {
public:
    signalsHeld() {
        sigset_t set;
        sigemptyset(&set);
        for (int s : kCleanSignals) sigaddset(&set, s);
        pthread_sigmask(SIG_BLOCK, &set, &old_);
    }
    ~signalsHeld() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
    signalsHeld(const signalsHeld&) = delete;
    signalsHeld& operator=(const signalsHeld&) = delete;

private:
    sigset_t old_;
};

int rememberName(const std::string& name) {
    if (name.size() >= kNameMax) return -1;
    constexpr int kClaimed = 2; // being written: the handler passes it over
    for (int i = 0; i < kSlots; ++i) {
        int free = 0;
        if (!gUsed[i].compare_exchange_strong(free, kClaimed, std::memory_order_acquire)) continue;
        memcpy(gNames[i], name.c_str(), name.size() + 1);
        gUsed[i].store(1, std::memory_order_release);
        return i;
    }
    return -1;
}

void forgetName(int slot) {
    if (slot >= 0) gUsed[slot].store(0, std::memory_order_release);
}

extern "C" void removeAndExit(int sig) {
    for (int i = 0; i < kSlots; ++i)
        if (gUsed[i].load(std::memory_order_acquire) == 1) unlink(gNames[i]);
    _exit(128 + sig);
}

// ---------------------------------------------------------------------------

std::string folderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string procPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// Why a file could not be made in folder.
std::string creationFailure(int error, const std::string& folder) {
    switch (error) {
    case EACCES:
    case EPERM: return "no permission to create a file in the folder " + folder;
    case ENOENT: return "no such folder: " + folder;
    case ENOTDIR: return "not a folder: " + folder;
    case EROFS: return "a read-only file system";
    default: return strerror(error);
    }
}

// The process's umask, read where the system tells it without changing it
// (Linux 4.7 on): setting it to read it back would, for that moment, give
// the files another thread creates the wrong mode.
mode_t currentUmask() {
    if (FILE* status = fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned mask = 0;
        bool found = false;
        while (!found && fgets(line, sizeof line, status)) found = sscanf(line, "Umask: %o", &mask) == 1;
        fclose(status);
        if (found) return static_cast<mode_t>(mask);
    }
    static std::mutex guard; // without /proc: at least no two of ours at once
    const std::lock_guard<std::mutex> lock(guard);
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

// The mode a new file gets from the umask.
mode_t newFileMode() { return 0666 & ~currentUmask(); }

// A name beside target no one uses yet, for the moment between linking the
// finished file in and renaming it over target.
std::string freshName(const std::string& target) {
    static std::atomic<unsigned long> counter{0}; // conversions in threads each take their own
    unsigned long v = static_cast<unsigned long>(getpid()) * 2654435761UL ^
                      static_cast<unsigned long>(time(nullptr)) ^ (++counter * 0x9E3779B97F4A7C15UL);
    static const char kDigits[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string name = target + ".";
    for (int i = 0; i < 6; ++i, v /= 62) name += kDigits[v % 62];
    return name;
}

} // namespace

bool writeAll(int fd, const char* bytes, size_t count) {
    while (count > 0) {
        const ssize_t n = write(fd, bytes, count);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            // A descriptor left non-blocking by whoever gave it: wait for room.
            fd_set out;
            FD_ZERO(&out);
            FD_SET(fd, &out);
            select(fd + 1, nullptr, &out, nullptr, nullptr);
            continue;
        }
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        bytes += n;
        count -= static_cast<size_t>(n);
    }
    return true;
}

std::string notRegularKind(const struct stat& st) {
    if (S_ISDIR(st.st_mode)) return "a folder, not a regular file";
    if (S_ISCHR(st.st_mode)) return "a character device, not a regular file";
    if (S_ISBLK(st.st_mode)) return "a block device, not a regular file";
    if (S_ISFIFO(st.st_mode)) return "a named pipe, not a regular file";
    if (S_ISSOCK(st.st_mode)) return "a socket, not a regular file";
    return "not a regular file";
}

std::string replaceTarget(const std::string& path, std::string& why) {
    std::string p = path;
    for (int hops = 0;; ++hops) {
        struct stat st{};
        if (lstat(p.c_str(), &st) != 0) {
            const int error = errno;
            if (error == ENOENT) {
                struct stat folder{};
                const std::string dir = folderOf(p);
                if (stat(dir.c_str(), &folder) != 0) {
                    why = errno == ENOENT ? "no such folder: " + dir : creationFailure(errno, dir);
                    return {};
                }
                if (!S_ISDIR(folder.st_mode)) {
                    why = "not a folder: " + dir;
                    return {};
                }
                return p; // a new file
            }
            if (error == ELOOP) why = "the symbolic links on the way loop";
            else if (error == ENOTDIR) why = "a part of the path is not a folder";
            else if (error == EACCES) why = "no permission to reach the folder " + folderOf(p);
            else why = strerror(error);
            return {};
        }
        if (!S_ISLNK(st.st_mode)) return p;
        if (hops >= 40) {
            why = "the symbolic links loop";
            return {};
        }
        std::string link(st.st_size > 0 ? size_t(st.st_size) + 1 : size_t(PATH_MAX), '\0');
        const ssize_t n = readlink(p.c_str(), link.data(), link.size());
        if (n < 0) {
            why = strerror(errno);
            return {};
        }
        link.resize(size_t(n));
        p = !link.empty() && link[0] == '/' ? link : folderOf(p) + "/" + link;
    }
}

std::string fileIdentity(const std::string& path) {
    std::string why;
    const std::string target = replaceTarget(path, why);
    if (target.empty()) return {};
    struct stat st{};
    if (stat(target.c_str(), &st) == 0) return "e" + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
    // Not there yet: the name in its folder, the folder as it really is.
    char* folder = realpath(folderOf(target).c_str(), nullptr);
    if (!folder) return {};
    std::string identity = "n" + std::string(folder) + "/" + baseOf(target);
    free(folder);
    return identity;
}

bool sameFile(const std::string& a, const std::string& b) {
    const std::string ia = fileIdentity(a);
    return !ia.empty() && ia == fileIdentity(b);
}

streamSink descriptorSink(int fd) {
    return [fd](const char* bytes, size_t count) { return writeAll(fd, bytes, count); };
}

fileReplace::~fileReplace() { discard(); }

bool fileReplace::fail(const std::string& why) {
    why_ = why;
    return false;
}

namespace {

// The checks of an output's path: target set to the file replaced.
bool checkTarget(const std::string& path, const replaceRules& rules, std::string& target, bool& existed,
                 std::string& why, bool& writeProtected) {
    writeProtected = false;
    if (path.empty()) {
        why = "no file name given";
        return false;
    }
    target = replaceTarget(path, why);
    if (target.empty()) return false;
    struct stat st{};
    existed = lstat(target.c_str(), &st) == 0;
    if (existed && !S_ISREG(st.st_mode)) {
        why = notRegularKind(st);
        return false;
    }
    if (existed && !rules.force && faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
        if (errno == EROFS) {
            why = "a read-only file system";
        } else {
            writeProtected = true;
            why = "the file is write-protected";
        }
        return false;
    }
    // The new file is made in the folder and renamed there.
    const std::string dir = folderOf(target);
    if (faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
        why = creationFailure(errno, dir);
        return false;
    }
    return true;
}

} // namespace

bool fileReplace::mayReplace(const std::string& path, const replaceRules& rules, std::string& why,
                             bool* writeProtected) {
    std::string target;
    bool existed = false, protectedFile = false;
    const bool ok = checkTarget(path, rules, target, existed, why, protectedFile);
    if (writeProtected) *writeProtected = protectedFile;
    return ok;
}

bool fileReplace::open(const std::string& path, const replaceRules& rules) {
    discard();
    why_.clear();
    if (!checkTarget(path, rules, target_, existed_, why_, writeProtected_)) return false;

    const std::string dir = folderOf(target_);
    // Unnamed where the filesystem allows, and where /proc lets commit() give
    // it its name. TRV_NAMED_TEMPORARIES makes it named, as on a system
    // without unnamed files, for the tests of what a signal leaves.
    static const bool namedOnly = getenv("TRV_NAMED_TEMPORARIES") != nullptr;
    if (!namedOnly) {
        fd_ = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (fd_ >= 0 && access(procPath(fd_).c_str(), F_OK) == 0) return true;
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }

    signalsHeld held;
    std::string name = target_ + ".XXXXXX";
    fd_ = mkostemp(name.data(), O_CLOEXEC);
    if (fd_ < 0) return fail(creationFailure(errno, dir));
    tempName_ = name;
    slot_ = rememberName(tempName_);
    return true;
}

bool fileReplace::openStream(streamSink sink, const std::string& name) {
    discard();
    why_.clear();
    writeProtected_ = false;
    target_ = name;
    fd_ = anonymousFile();
    if (fd_ < 0) return fail(std::string("cannot make a temporary file: ") + strerror(errno));
    sink_ = std::move(sink);
    return true;
}

FILE* fileReplace::stream() {
    if (!stream_ && fd_ >= 0) {
        const int copy = dup(fd_);
        if (copy >= 0) stream_ = fdopen(copy, "w+b");
        if (copy >= 0 && !stream_) close(copy);
    }
    return stream_;
}

std::string fileReplace::path() const {
    if (committed_ && !sink_) return target_;
    if (!tempName_.empty()) return tempName_;
    return fd_ >= 0 ? procPath(fd_) : std::string();
}

bool fileReplace::replaces(const struct stat& st) const {
    if (sink_ || target_.empty()) return false;
    struct stat now{};
    return stat(target_.c_str(), &now) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino;
}

bool fileReplace::closeStream() {
    if (!stream_) return true;
    errno = 0;
    bool ok = fflush(stream_) == 0 && !ferror(stream_);
    const int error = errno;
    ok = fclose(stream_) == 0 && ok;
    stream_ = nullptr;
    if (!ok && error) errno = error;
    return ok;
}

bool fileReplace::linkIn() {
    const std::string from = procPath(fd_);
    if (!existed_) {
        if (linkat(AT_FDCWD, from.c_str(), AT_FDCWD, target_.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
        if (errno != EEXIST) return false;
    }
    // A file is in the way: link in beside it, then rename over it.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = freshName(target_);
        const int slot = rememberName(name);
        if (linkat(AT_FDCWD, from.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
            const int error = errno;
            forgetName(slot);
            if (error == EEXIST) continue;
            errno = error;
            return false;
        }
        const bool moved = rename(name.c_str(), target_.c_str()) == 0;
        const int error = errno;
        if (!moved) unlink(name.c_str());
        forgetName(slot);
        errno = error;
        return moved;
    }
    errno = EEXIST;
    return false;
}

bool fileReplace::commit() {
    if (fd_ < 0) return fail("nothing to commit");
    if (committed_) return true;
    if (!closeStream()) return fail(errno ? strerror(errno) : "a write failed");

    if (sink_) {
        if (lseek(fd_, 0, SEEK_SET) != 0) return fail(strerror(errno));
        constexpr size_t kChunk = size_t(1) << 16;
        const std::unique_ptr<char[]> buffer = std::make_unique<char[]>(kChunk);
        for (;;) {
            const ssize_t n = read(fd_, buffer.get(), kChunk);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return fail(strerror(errno));
            if (n == 0) break;
            errno = 0;
            if (!sink_(buffer.get(), size_t(n))) return fail(errno ? strerror(errno) : "a write failed");
        }
        committed_ = true;
        return true;
    }

    // The mode of the file replaced, as it is now; a new file's from the umask.
    struct stat now{};
    const bool exists = lstat(target_.c_str(), &now) == 0;
    if (exists && !S_ISREG(now.st_mode)) return fail(notRegularKind(now));
    existed_ = exists;
    if (fchmod(fd_, exists ? (now.st_mode & 0777) : newFileMode()) != 0) return fail(strerror(errno));

    signalsHeld held;
    bool ok;
    if (tempName_.empty()) {
        ok = linkIn();
    } else {
        ok = rename(tempName_.c_str(), target_.c_str()) == 0;
        if (ok) {
            forgetName(slot_);
            slot_ = -1;
            tempName_.clear();
        }
    }
    if (!ok) return fail(creationFailure(errno, folderOf(target_)));
    committed_ = true;
    return true;
}

void fileReplace::discard() {
    if (stream_) fclose(stream_);
    stream_ = nullptr;
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (!tempName_.empty()) {
        signalsHeld held;
        unlink(tempName_.c_str());
        forgetName(slot_);
    }
    slot_ = -1;
    tempName_.clear();
    sink_ = nullptr;
    committed_ = false;
    existed_ = false;
}

int anonymousFile() {
    const char* env = getenv("TMPDIR");
    const std::string dir = env && *env ? env : "/tmp";
    int fd = open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    fd = memfd_create("trv_conv", MFD_CLOEXEC);
    if (fd >= 0) return fd;
    signalsHeld held;
    std::string name = dir + "/trv_conv.XXXXXX";
    fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) unlink(name.c_str());
    return fd;
}

void removeTemporariesOnSignals() {
    for (int s : kCleanSignals) {
        struct sigaction now{};
        sigaction(s, nullptr, &now);
        if (now.sa_handler == SIG_IGN) continue; // as nohup and the caller asked
        struct sigaction act{};
        act.sa_handler = removeAndExit;
        sigfillset(&act.sa_mask);
        sigaction(s, &act, nullptr);
    }
    signal(SIGXFSZ, SIG_IGN);
}
