// text_snapshot.cpp -- reading an input whole into an unnamed file.

#include "conversion/text_snapshot.h"

#include <fcntl.h>
#include <sys/select.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "conversion/file_replace.h"

// Makes a private copy of a chart, held either in a heap block read through fmemopen or in an
// unnamed file read through fdopen, so readers use one FILE* in both cases. take opens a path with
// openRegularFile and takeAll starts from a descriptor; both fill source_ and pass the bytes to
// copyFrom, which calls spill when the text outgrows memory. replaceWith swaps in a text already
// at hand. copyFrom and replaceWith both close stream_ before freeing bytes_, because a memory
// stream reads from that block.
int openRegularFile(const char* path, std::string& why, struct stat* st) {
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        why = strerror(errno);
        return -1;
    }
    struct stat own{};
    struct stat& s = st ? *st : own;
    // The test is made on the open descriptor, so it describes the very file that will be read
    // even if the path is replaced meanwhile.
    if (fstat(fd, &s) != 0 || !S_ISREG(s.st_mode)) {
        why = S_ISREG(s.st_mode) ? strerror(errno) : notRegularKind(s);
        close(fd);
        return -1;
    }
    // Non-blocking mode was needed only so that open could not hang on a pipe; reads of the
    // regular file go back to normal.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// For a spilled copy, fclose also closes the unnamed file's descriptor.
textSnapshot::~textSnapshot() {
    if (stream_) fclose(stream_);
    freeBytes();
}

void textSnapshot::freeBytes() {
    free(bytes_);
    bytes_ = nullptr;
    used_ = room_ = 0;
}

// Although const, this moves the position shared by everyone who holds stream().
std::string textSnapshot::text() const {
    std::string all;
    if (!stream_) return all;
    rewind(stream_);
    char chunk[1 << 14];
    for (size_t n; (n = fread(chunk, 1, sizeof chunk, stream_)) > 0;) all.append(chunk, n);
    rewind(stream_);
    return all;
}

bool textSnapshot::replaceWith(const std::string& text) {
    if (stream_) fclose(stream_);
    stream_ = nullptr;
    freeBytes();
    // The extra byte keeps malloc from being asked for zero bytes; used_ leaves it out, so the
    // stream ends with the text.
    room_ = text.size() + 1;
    bytes_ = static_cast<char*>(malloc(room_));
    if (!bytes_) {
        why_ = strerror(ENOMEM);
        return false;
    }
    memcpy(bytes_, text.data(), text.size());
    used_ = text.size();
    stream_ = fmemopen(bytes_, used_, "rb");
    if (!stream_) why_ = strerror(errno);
    return stream_ != nullptr;
}

bool textSnapshot::take(const char* path) {
    const int fd = openRegularFile(path, why_, &source_);
    if (fd < 0) return false;
    const bool ok = copyFrom(fd, size_t(source_.st_size), UINT64_MAX);
    close(fd);
    return ok;
}

bool textSnapshot::takeAll(int fd, uint64_t limit) {
    if (fstat(fd, &source_) != 0) {
        why_ = strerror(errno);
        return false;
    }
    // The size is only a hint for the first allocation; a pipe gives 0 and the block grows as data
    // arrives.
    return copyFrom(fd, S_ISREG(source_.st_mode) ? size_t(source_.st_size) : 0, limit);
}

// What was read so far moves from memory into an unnamed file.
bool textSnapshot::spill(int& to) {
    to = anonymousFile();
    if (to < 0 || !writeAll(to, bytes_, used_)) {
        why_ = std::string("cannot make a private copy: ") + strerror(errno);
        if (to >= 0) close(to);
        // With -1 here, the failed handler in copyFrom does not close the descriptor a second
        // time.
        to = -1;
        return false;
    }
    freeBytes();
    return true;
}

bool textSnapshot::copyFrom(int from, size_t sizeHint, uint64_t limit) {
    if (stream_) fclose(stream_);
    stream_ = nullptr;
    freeBytes();
    int to = -1; // the unnamed file, once the text outgrows memory
    auto failed = [&](const std::string& why) {
        why_ = why;
        if (to >= 0) close(to);
        freeBytes();
        return false;
    };
    constexpr size_t kRead = size_t(1) << 16;
    std::unique_ptr<char[]> spilled; // the buffer once the copy is a file
    // Read straight into the copy: a regular file's size is known, so one
    // allocation usually holds it all, with a byte over to see the end.
    room_ = std::min(sizeHint, kInMemory) + 1;
    bytes_ = static_cast<char*>(malloc(room_));
    if (!bytes_) return failed(strerror(ENOMEM));
    uint64_t total = 0;
    for (;;) {
        if (to < 0 && used_ == room_) {
            // A full block of kInMemory + 1 bytes proves the text is too long for memory. One of
            // exactly 1048576 bytes leaves a byte free, reads the end there and stays.
            if (room_ > kInMemory) {
                if (!spill(to)) return failed(why_);
            } else {
                // From a hint of 0 the block goes 1, 65536, 131072 and so on to 1048576, then
                // 1048577.
                const size_t grown = std::min(std::max(room_ * 2, kRead), kInMemory + 1);
                char* more = static_cast<char*>(realloc(bytes_, grown));
                if (!more) return failed(strerror(ENOMEM));
                bytes_ = more;
                room_ = grown;
            }
        }
        if (to >= 0 && !spilled) spilled = std::make_unique<char[]>(kRead);
        char* into = to < 0 ? bytes_ + used_ : spilled.get();
        const size_t space = to < 0 ? room_ - used_ : kRead;
        const ssize_t n = read(from, into, space);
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
        total += uint64_t(n);
        if (total > limit)
            return failed("it holds more than " + std::to_string(limit >> 20) + " MiB, the limit" +
                          " for a chord text from a stream");
        if (to < 0) used_ += size_t(n);
        else if (!writeAll(to, spilled.get(), size_t(n)))
            return failed(std::string("cannot make a private copy: ") + strerror(errno));
    }
    if (to < 0) {
        stream_ = fmemopen(bytes_, used_, "rb");
        if (!stream_) return failed(strerror(errno));
        return true;
    }
    // Writing left the offset at the end, so it goes back to the start before the stream takes
    // over the descriptor.
    if (lseek(to, 0, SEEK_SET) != 0 || !(stream_ = fdopen(to, "rb"))) return failed(strerror(errno));
    return true;
}
