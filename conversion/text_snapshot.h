// text_snapshot.h -- the chord text copied once into a private copy, which
// the walk then reads once per track: every pass sees the same bytes even
// when the file changes meanwhile, and a text on standard input is read like
// one on disk. A text of up to a mebibyte is kept in memory; a longer one in
// an unnamed temporary file, so memory stays flat at any length.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <string>

// Opens path for reading without waiting (a named pipe never blocks) and
// keeps it only when it is a regular file (a device never runs for ever).
// -1, with why set ("a named pipe, not a regular file", an errno text), when
// it is not there, not regular or not readable. Every reader of a named
// input uses it: the chord text, the SoundFont.
int openRegularFile(const char* path, std::string& why, struct stat* st = nullptr);

class textSnapshot {
public:
    textSnapshot() = default;
    ~textSnapshot();
    textSnapshot(const textSnapshot&) = delete;
    textSnapshot& operator=(const textSnapshot&) = delete;

    // Copies the regular file at path (see openRegularFile). False with why().
    bool take(const char* path);
    // Copies everything descriptor fd holds from where it stands to its end
    // (standard input, of any kind). False, with why(), when it cannot be
    // read to the end, or holds more than limit bytes: an endless stream
    // (yes | trv_conv -) stops there instead of filling the disk.
    bool takeAll(int fd, uint64_t limit = kStreamLimit);

    // The copy, at its start, for reading; owned by the snapshot.
    FILE* stream() const { return stream_; }
    // The file copied (its device and inode, to keep it from being an output).
    const struct stat& source() const { return source_; }
    const std::string& why() const { return why_; }
    // The copy whole, read through the stream, which is then at its start.
    std::string text() const;
    // The copy becomes text, kept in memory (a chart read in another
    // notation). False, with why(), when there is no room.
    bool replaceWith(const std::string& text);

    // Texts up to this many bytes are copied into memory.
    static constexpr size_t kInMemory = size_t(1) << 20;
    // The most a stream gives unless told otherwise: far more than any
    // chart (a 64 MiB chart is about a million bars, which play for days).
    static constexpr uint64_t kStreamLimit = uint64_t(64) << 20;

private:
    bool copyFrom(int fd, size_t sizeHint, uint64_t limit);
    bool spill(int& to);
    void freeBytes();

    FILE*       stream_ = nullptr;
    char*       bytes_ = nullptr; // the copy, while it fits in memory
    size_t      used_ = 0, room_ = 0;
    struct stat source_{};
    std::string why_;
};
