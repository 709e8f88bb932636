// file_replace.h -- the one way every output reaches its file: written to a
// temporary file and put in place only when complete, so the file at the
// output's path is the older one or the new whole one, never a part.
//
// The MIDI file, the picture and the sound all go through fileReplace, with
// the same rules: only a regular file is replaced (a symbolic link names the
// file it points to, a dangling one the file it would create); a file the
// user may not write is refused unless forced; the replaced file's mode is
// kept without its set-user-ID, set-group-ID and sticky bits, and a new file
// takes the umask's. The temporary file has no name where the system allows
// (O_TMPFILE, linked in only when complete), so it vanishes with the process
// however that ends; a named one (other systems, other filesystems) is
// removed on every failure and, once removeTemporariesOnSignals() is set up,
// on SIGINT, SIGTERM, SIGHUP and SIGPIPE.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>

// How an output may treat what is at its path.
struct replaceRules {
    bool force = false; // also replace a file the user may not write (as with rm -f)
};

// Where a write to path lands: symbolic links followed to the file they name.
// Empty, with why set, when the links loop or a folder on the way is missing.
std::string replaceTarget(const std::string& path, std::string& why);

// What a file that is no regular file is, for a message: "a named pipe, not
// a regular file".
std::string notRegularKind(const struct stat& st);

// Whether paths a and b name one file: the same device and inode where both
// exist, the same target of the links otherwise.
// Writes all count bytes to fd, through interruptions, short writes and a
// descriptor left non-blocking; false, errno set, when it cannot.
bool writeAll(int fd, const char* bytes, size_t count);

bool sameFile(const std::string& a, const std::string& b);
// What sameFile compares: equal for two paths it finds the same, empty for a
// path that names nothing it can tell (then the same as nothing).
std::string fileIdentity(const std::string& path);

// A stream output's destination: takes the bytes in order; false when they
// could not all be written (errno then says why, where known).
using streamSink = std::function<bool(const char* bytes, size_t count)>;
// The sink writing to descriptor fd, every byte or false.
streamSink descriptorSink(int fd);

class fileReplace {
public:
    fileReplace() = default;
    ~fileReplace(); // discards what was not committed
    fileReplace(const fileReplace&) = delete;
    fileReplace& operator=(const fileReplace&) = delete;

    // Checks that path may be replaced and opens the temporary file beside
    // it. False, with why(), when it may not or cannot.
    bool open(const std::string& path, const replaceRules& rules = {});
    // The checks of open() alone, so a command can try every output before it
    // writes any: the target (links followed) is a regular file the user may
    // write, or a new file in an existing folder. False with why set, and
    // writeProtected when only rules.force would let it through.
    static bool mayReplace(const std::string& path, const replaceRules& rules, std::string& why,
                           bool* writeProtected = nullptr);
    // An output that is a stream (standard output), which cannot be replaced
    // whole: written to an unnamed temporary file and copied into sink at
    // commit; nothing reaches the sink before. name is for messages.
    bool openStream(streamSink sink, const std::string& name = "standard output");

    bool isOpen() const { return fd_ >= 0; }
    // The temporary file, open for reading and writing. Write to it through
    // fd() or stream(), not both unflushed.
    int fd() const { return fd_; }
    // A stdio stream on fd(), made on the first call; commit() flushes and
    // closes it and fails if any write through it failed.
    FILE* stream();
    // A name that opens the temporary file, for libraries that take a file
    // name (FluidSynth): /proc/self/fd/N for an unnamed one. After a commit
    // of a file, the file in place.
    std::string path() const;
    // The file replaced, links followed; for a stream, its name.
    const std::string& target() const { return target_; }
    // The file to be replaced exists and is the one st describes (an input
    // of the same command, which must not be an output).
    bool replaces(const struct stat& st) const;

    // Puts the temporary file in place of the target (or copies it into the
    // stream). False, with why(), when it could not; the target is then
    // untouched. The temporary file stays open for reading until destruction.
    bool commit();
    // Removes the temporary file; the target stays as it was.
    void discard();
    bool committed() const { return committed_; }

    // Why open() or commit() failed, in words: "a folder, not a regular
    // file", "no such folder", "the file is write-protected", an errno text.
    const std::string& why() const { return why_; }
    // open() refused a file the user may not write (rules.force replaces it).
    bool refusedWriteProtected() const { return writeProtected_; }

private:
    bool fail(const std::string& why);
    bool closeStream();
    bool linkIn();

    std::string target_;       // the file replaced, links followed
    std::string tempName_;     // a named temporary file; empty for an unnamed one
    int         fd_ = -1;
    int         slot_ = -1;    // the name's place among those removed on a signal
    FILE*       stream_ = nullptr;
    bool        existed_ = false; // the target existed at open()
    bool        committed_ = false;
    bool        writeProtected_ = false;
    streamSink  sink_;         // set for a stream output
    std::string why_;
};

// A new unnamed file for scratch data, open for reading and writing: in
// $TMPDIR (else /tmp) without a name where the filesystem allows, else in
// memory (memfd_create), else a named file removed at once. -1 with errno set
// when none can be made.
int anonymousFile();

// Once, early in main: SIGINT, SIGTERM, SIGHUP and SIGPIPE then remove any
// named temporary file and end the program with exit status 128 + the
// signal's number (a signal ignored when the program started stays ignored);
// SIGXFSZ is ignored, so a write past the file-size limit fails as a full
// disk does, with a message.
void removeTemporariesOnSignals();
