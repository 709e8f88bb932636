// program.h -- trv_conv run as a user runs it, in a folder of its own.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace soundtest {

struct running {
    pid_t       pid = -1;
    std::string dir;
};

// How the program is held: on the first cores only, as under taskset
// (0: all); files no larger than fileBytes, as under ulimit -f, and memory
// no more than addressBytes, as under ulimit -v (0: no limit).
struct limits {
    int   cores = 0;
    off_t fileBytes = 0;
    rlim_t addressBytes = 0;
};

// Starts trv_conv with args in dir, with a temporary folder of its own so
// that anything left behind is seen; stderr goes to dir/err.
inline running start(const std::string& dir, const std::vector<std::string>& args, const limits& held = {}) {
    std::filesystem::create_directory(dir + "/tmp");
    running r{fork(), dir};
    if (r.pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        setenv("TMPDIR", (dir + "/tmp").c_str(), 1);
        if (held.cores > 0) {
            cpu_set_t set;
            CPU_ZERO(&set);
            for (int c = 0; c < held.cores; ++c) CPU_SET(c, &set);
            if (sched_setaffinity(0, sizeof set, &set) != 0) _exit(126);
        }
        if (held.fileBytes > 0) {
            const rlimit limit{rlim_t(held.fileBytes), rlim_t(held.fileBytes)};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
        }
        if (held.addressBytes > 0) {
            const rlimit limit{held.addressBytes, held.addressBytes};
            if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(126);
        }
        const int err = open("err", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        std::vector<char*> argv{const_cast<char*>(TRV_CONV_BIN)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(TRV_CONV_BIN, argv.data());
        _exit(127);
    }
    return r;
}

// The exit status, or 128 + the signal that ended it; peakKiB, when
// given, gets the most memory it held at once.
inline int finish(const running& r, long* peakKiB = nullptr) {
    int status = 0;
    rusage used{};
    wait4(r.pid, &status, 0, &used);
    if (peakKiB) *peakKiB = used.ru_maxrss;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace soundtest
