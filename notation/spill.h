// spill.h -- records kept on disk while a walk goes on, read back in order
// after it: the walk plays a part at a time, the fingerings and the picture
// need every part at once, and memory must not grow with the chart.
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>

namespace notation {

// A new unnamed scratch file open for reading and writing (it vanishes with
// the process), or nullptr with errno set.
FILE* scratchFile();

template <typename T>
class spill {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    spill() : f_(scratchFile()) {
        if (!f_) why_ = strerror(errno);
    }
    ~spill() {
        if (f_) fclose(f_);
    }
    spill(const spill&) = delete;
    spill& operator=(const spill&) = delete;

    void push(const T& record) {
        if (!why_.empty()) return;
        if (fwrite(&record, sizeof record, 1, f_) != 1) why_ = errno ? strerror(errno) : "cannot write a scratch file";
        ++count_;
    }
    // Back to the first record, for reading. False, with why(), when a push
    // or this failed.
    bool rewind() {
        if (why_.empty() && (fflush(f_) != 0 || fseeko(f_, 0, SEEK_SET) != 0)) why_ = strerror(errno);
        return why_.empty();
    }
    bool next(T& record) { return why_.empty() && fread(&record, sizeof record, 1, f_) == 1; }
    size_t size() const { return count_; }
    const std::string& why() const { return why_; }

private:
    FILE*       f_;
    size_t      count_ = 0;
    std::string why_;
};

} // namespace notation
