// chart_source.cpp -- a file of another format read into tunes, and a tune's
// chart kept in an unnamed file in memory.
#include "ui/chart_source.h"

#include <cerrno>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

#include "conversion/text_snapshot.h"
#include "conversion/trv_conv.h"
#include "import/importer.h"

// Imports a file of another format and keeps the chart of one of its tunes in a memory file that
// conversions read by descriptor. importedChart::load() reads the whole file anew through
// readTunes(), picks a tune by index, writes it as chart text and copies that text to a new
// descriptor. rewound() then lends the descriptor out at its start, and placeInSource() leads a
// chart line back to the imported file. The object owns the descriptor and closes it on the next
// load or when destroyed.
bool readTunes(const std::string& path, std::vector<trvimport::tune>& tunes, std::string& why) {
    textSnapshot copy;
    if (!copy.take(path.c_str())) {
        why = path + ": " + convResultText(convNoText) + ": " + copy.why();
        return false;
    }
    std::string bytes;
    char        block[1 << 16];
    for (size_t n; (n = std::fread(block, 1, sizeof block, copy.stream())) > 0;) bytes.append(block, n);
    trvimport::importResult read = trvimport::importText(path, bytes);
    if (!read.error.empty()) {
        why = path + ":" + std::to_string(read.errorAt.line) + ":" + std::to_string(read.errorAt.column) +
              ": cannot import the " + trvimport::formatName(trvimport::formatOf(path, bytes)) + " file: " + read.error;
        return false;
    }
    if (read.tunes.empty()) {
        why = path + ": no tune in it to import";
        return false;
    }
    // The caller's list is replaced only here, so a failed read leaves it as it was.
    tunes = std::move(read.tunes);
    return true;
}

std::string tuneEntry(size_t index, const std::string& title) {
    return std::to_string(index + 1) + "  " + (title.empty() ? "(no title)" : title);
}

importedChart::~importedChart() { drop(); }

// Setting fd_ to -1 makes a second call harmless, which load() and the destructor rely on.
void importedChart::drop() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
}

bool importedChart::load(const std::string& path, size_t index, std::string& why) {
    // The old descriptor goes first, so after a failed load rewound() returns -1, even though the
    // title and text of an earlier load may remain.
    drop();
    std::vector<trvimport::tune> read;
    if (!readTunes(path, read, why)) return false;
    if (index >= read.size()) {
        why = path + ": no tune number " + std::to_string(index + 1) + " among its " + std::to_string(read.size());
        return false;
    }
    index_ = index;
    tunes_ = read.size();
    trvimport::tune& t = read[index];
    chart_ = trvimport::writeChart(t);
    title_ = t.title;
    warnings_ = t.warnings;
    fd_ = memfd_create("trv-imported-chart", MFD_CLOEXEC);
    // write() may take only part of the text, so the loop goes on from done. If memfd_create()
    // failed, the loop is skipped and errno is still its own for the message below.
    for (size_t done = 0; fd_ >= 0 && done < chart_.text.size();) {
        const ssize_t n = write(fd_, chart_.text.data() + done, chart_.text.size() - done);
        if (n <= 0) {
            // A write of 0 bytes sets no errno, so it is reported as a full device. The text is
            // made before drop(), whose close() could change errno.
            why = std::string("cannot keep the imported chart: ") + std::strerror(n < 0 ? errno : ENOSPC);
            drop();
            return false;
        }
        done += static_cast<size_t>(n);
    }
    if (fd_ < 0) why = std::string("cannot keep the imported chart: ") + std::strerror(errno);
    return fd_ >= 0;
}

int importedChart::rewound() const {
    // Reading moves the offset, which duplicates of the descriptor share, so each new reader has
    // to start from here.
    lseek(fd_, 0, SEEK_SET);
    return fd_;
}

chartPlace importedChart::placeInSource(chartPlace at) const {
    if (at.line < 1 || static_cast<size_t>(at.line) > chart_.lineSource.size()) return at;
    const trvimport::place& from = chart_.lineSource[static_cast<size_t>(at.line) - 1];
    return {from.line, from.column};
}
