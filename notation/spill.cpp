// spill.cpp -- the scratch files behind spill.

#include "notation/spill.h"

#include <unistd.h>

#include "conversion/file_replace.h"

namespace notation {

FILE* scratchFile() {
    const int fd = anonymousFile();
    if (fd < 0) return nullptr;
    FILE* f = fdopen(fd, "w+b");
    if (!f) close(fd);
    return f;
}

} // namespace notation
