// text_snapshot.cpp -- reading an input whole into an unnamed file.

#include "conversion/text_snapshot.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "conversion/file_replace.h"

namespace {

std::string kindOf(const struct stat& st) {
    if (S_ISDIR(st.st_mode)) return "a folder, not a regular file";
    if (S_ISCHR(st.st_mode)) return "a character device, not a regular file";
    if (S_ISBLK(st.st_mode)) return "a block device, not a regular file";
    if (S_ISFIFO(st.st_mode)) return "a named pipe, not a regular file";
    if (S_ISSOCK(st.st_mode)) return "a socket, not a regular file";
    return "not a regular file";
}

} // namespace

int openRegularFile(const char* path, std::string& why, struct stat* st) {
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        why = strerror(errno);
        return -1;
    }
    struct stat own{};
    struct stat& s = st ? *st : own;
    if (fstat(fd, &s) != 0 || !S_ISREG(s.st_mode)) {
        why = S_ISREG(s.st_mode) ? strerror(errno) : kindOf(s);
        close(fd);
        return -1;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

textSnapshot::~textSnapshot() {
    if (stream_) fclose(stream_);
}

bool textSnapshot::take(const char* path) {
    const int fd = openRegularFile(path, why_, &source_);
    if (fd < 0) return false;
    const bool ok = copyFrom(fd);
    close(fd);
    return ok;
}

bool textSnapshot::takeAll(int fd) {
    if (fstat(fd, &source_) != 0) {
        why_ = strerror(errno);
        return false;
    }
    return copyFrom(fd);
}

namespace {

bool writeAll(int fd, const char* bytes, size_t count) {
    while (count > 0) {
        const ssize_t w = write(fd, bytes, count);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            if (w == 0) errno = EIO;
            return false;
        }
        bytes += w;
        count -= size_t(w);
    }
    return true;
}

} // namespace

// What was read so far moves from memory into an unnamed file.
bool textSnapshot::spill(int& to) {
    to = anonymousFile();
    if (to < 0 || !writeAll(to, bytes_.data(), bytes_.size())) {
        why_ = std::string("cannot make a private copy: ") + strerror(errno);
        if (to >= 0) close(to);
        to = -1;
        return false;
    }
    std::vector<char>().swap(bytes_);
    return true;
}

bool textSnapshot::copyFrom(int from) {
    if (stream_) fclose(stream_);
    stream_ = nullptr;
    bytes_.clear();
    int to = -1; // the unnamed file, once the text outgrows memory
    auto failed = [&](const std::string& why) {
        why_ = why;
        if (to >= 0) close(to);
        std::vector<char>().swap(bytes_);
        return false;
    };
    static char buffer[1 << 16];
    for (;;) {
        const ssize_t n = read(from, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            // A descriptor left non-blocking (a terminal, a pipe): wait for more.
            fd_set in;
            FD_ZERO(&in);
            FD_SET(from, &in);
            select(from + 1, &in, nullptr, nullptr, nullptr);
            continue;
        }
        if (n < 0) return failed(strerror(errno));
        if (n == 0) break;
        if (to < 0 && bytes_.size() + size_t(n) > kInMemory && !spill(to)) return failed(why_);
        if (to < 0) {
            bytes_.insert(bytes_.end(), buffer, buffer + n);
        } else if (!writeAll(to, buffer, size_t(n))) {
            return failed(std::string("cannot make a private copy: ") + strerror(errno));
        }
    }
    if (to < 0) {
        // fmemopen wants a buffer even for no bytes.
        if (bytes_.empty()) bytes_.reserve(1);
        stream_ = fmemopen(bytes_.data(), bytes_.size(), "rb");
        if (!stream_) return failed(strerror(errno));
        return true;
    }
    if (lseek(to, 0, SEEK_SET) != 0 || !(stream_ = fdopen(to, "rb"))) return failed(strerror(errno));
    return true;
}
