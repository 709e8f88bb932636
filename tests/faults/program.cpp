// program.cpp -- running trv_conv as a child process for the fault tests.

#include "program.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace faulttest {

namespace {

namespace fs = std::filesystem;

constexpr int kTimeoutSeconds = 120;

// The most memory the process has held since its exec, in KiB (VmHWM): the
// resource usage wait reports would count the test's own, which the child
// had until its exec. 0 before the exec, while the child is named as the test.
long peakOf(pid_t pid) {
    // The name is checked before the memory because the kernel writes Name ahead of VmHWM in this
    // file. That way a child still wearing the test's name returns 0 before its inherited figure
    // is read.
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        // The kernel keeps 15 characters of a name.
        if (line.rfind("Name:", 0) == 0 &&
            line.find(std::string(program_invocation_short_name).substr(0, 15)) != std::string::npos)
            return 0;
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    }
    // Also reached when the status file cannot be opened or has no VmHWM line, as for an ended
    // process not yet reaped. The 0 leaves the running maximum in run() as it was.
    return 0;
}

} // namespace

// TRV_CONV_UNDER_TEST runs the tests against another build (an older one,
// to see each reproduction fail there).
std::string programUnderTest() {
    const char* other = getenv("TRV_CONV_UNDER_TEST");
    return other && *other ? other : TRV_CONV_BIN;
}

// Only root can become another user, so any other caller gets the program in place. As root, the
// static initializer copies it once per test process and later calls return the same path.
std::string programFor(bool unprivileged) {
    if (!unprivileged || geteuid() != 0) return programUnderTest();
    static const std::string copy = [] {
        const fs::path dir = fs::path("/tmp") / ("trv-conv-safety-" + std::to_string(getpid()));
        fs::create_directories(dir);
        const auto open = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                          fs::perms::others_read | fs::perms::others_exec;
        fs::permissions(dir, open);
        const fs::path program = dir / "trv_conv";
        fs::copy_file(programUnderTest(), program, fs::copy_options::overwrite_existing);
        fs::permissions(program, open);
        // atexit takes a plain function, so the lambda captures nothing and builds the path again
        // from the same pid.
        std::atexit([] { fs::remove_all(fs::path("/tmp") / ("trv-conv-safety-" + std::to_string(getpid()))); });
        return program.string();
    }();
    return copy;
}

std::string deviceIn(const std::string& dir) {
    if (geteuid() != 0) return "/dev/null";
    const std::string path = dir + "/null-device";
    if (mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) return "/dev/null";
    return path;
}

// A folder that cannot be opened gives an empty list, since the error_code form yields the end
// iterator instead of throwing. Sorting is needed because directory order is unspecified.
std::vector<std::string> names(const std::string& dir) {
    std::vector<std::string> n;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) n.push_back(e.path().filename().string());
    std::sort(n.begin(), n.end());
    return n;
}

std::function<bool(pid_t)> holdsUnnamedFileIn(const std::string& dir) {
    // The links under /proc/<pid>/fd show resolved paths, and an unnamed file appears there as "#"
    // and a number in its folder. canonical() throws if dir does not exist yet.
    const std::string prefix = fs::canonical(dir).string() + "/#";
    return [prefix](pid_t pid) {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
            const fs::path to = fs::read_symlink(e.path(), ec);
            if (!ec && to.string().rfind(prefix, 0) == 0) return true;
        }
        return false;
    };
}

std::function<bool(pid_t)> namedFileAppears(const std::string& dir, const std::string& prefix) {
    return [dir, prefix](pid_t) {
        for (const std::string& n : names(dir))
            if (n.rfind(prefix, 0) == 0) return true;
        return false;
    };
}

// Forks a child that arranges its own streams, limits and user and then executes the program,
// while the parent loops in steps of about a millisecond until the child is reaped or the deadline
// passes. Exit codes 125, 126 and 127 mean that a stream could not be opened, the user could not
// be changed, or execv failed.
Result run(const Launch& how) {
    const std::string program = programFor(how.unprivileged);
    int errPipe[2], outPipe[2] = {-1, -1}, inPipe[2] = {-1, -1};
    // O_CLOEXEC keeps the original pipe ends out of the program; the copies dup2 makes do not
    // carry the flag. Otherwise the program would hold the write end of its own standard input and
    // never see its end.
    if (pipe2(errPipe, O_CLOEXEC) != 0) return {};
    const bool captureOut = how.stdoutPath.empty();
    if (captureOut && pipe2(outPipe, O_CLOEXEC) != 0) return {};
    if (how.stdinText && pipe2(inPipe, O_CLOEXEC) != 0) return {};

    const pid_t pid = fork();
    if (pid == 0) {
        // Standard input, output and error as asked; then the user, limits
        // and signals a shell would hand on.
        const int in = how.stdinText ? inPipe[0] : open(how.stdinPath.c_str(), O_RDONLY);
        const int out = captureOut ? outPipe[1] : open(how.stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0) _exit(125);
        dup2(in, STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        dup2(errPipe[1], STDERR_FILENO);
        // Ignored signals and the signal mask both survive exec, so they are reset here; the
        // feeder thread below leaves SIGPIPE ignored in the test process for later runs.
        for (int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ}) signal(s, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        if (how.fileSizeLimit >= 0) {
            const rlimit limit{rlim_t(how.fileSizeLimit), rlim_t(how.fileSizeLimit)};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        for (int fd : how.closed) close(fd);
        umask(how.umask);
        for (const auto& [name, value] : how.env) setenv(name.c_str(), value.c_str(), 1);
        // The groups and gid go first, because after setuid the process no longer has the right to
        // change them.
        if (how.unprivileged && geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0))
            _exit(126);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : how.args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    // The parent must drop its write ends, or reading would never reach end of file.
    close(errPipe[1]);
    if (captureOut) close(outPipe[1]);
    std::thread feeder;
    if (how.stdinText) {
        close(inPipe[0]);
        // Feeding from a thread keeps a text larger than the pipe from blocking the loop that
        // drains the outputs. If the program stops reading, write fails with EPIPE and the thread
        // ends.
        feeder = std::thread([fd = inPipe[1], text = *how.stdinText] {
            signal(SIGPIPE, SIG_IGN);
            for (size_t done = 0; done < text.size();) {
                const ssize_t n = write(fd, text.data() + done, text.size() - done);
                if (n <= 0) break;
                done += size_t(n);
            }
            close(fd);
        });
    }

    Result r;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kTimeoutSeconds);
    int outFd = captureOut ? outPipe[0] : -1;
    int errFd = errPipe[0];
    int status = 0;
    bool done = false;
    char buf[1 << 16];
    while (!done && std::chrono::steady_clock::now() < deadline) {
        if (how.signal && !r.signalSent && how.ready && how.ready(pid)) {
            kill(pid, how.signal);
            r.signalSent = true;
        }
        pollfd p[2];
        int n = 0;
        if (errFd >= 0) p[n++] = {errFd, POLLIN, 0};
        if (outFd >= 0) p[n++] = {outFd, POLLIN, 0};
        // The short timeout keeps ready, the memory reading and waitpid going while the program is
        // silent. With both pipes closed the program may still be running, hence the sleep.
        if (n > 0) poll(p, nfds_t(n), 1);
        else usleep(1000);
        for (int i = 0; i < n; ++i) {
            if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const ssize_t got = read(p[i].fd, buf, sizeof buf);
            std::string& to = p[i].fd == errFd ? r.err : r.out;
            if (got > 0) to.append(buf, size_t(got));
            if (got <= 0) {
                close(p[i].fd);
                (p[i].fd == errFd ? errFd : outFd) = -1;
            }
        }
        if (outFd >= 0 && how.closeStdoutAfter >= 0 && long(r.out.size()) >= how.closeStdoutAfter) {
            close(outFd);
            outFd = -1;
        }
        if (how.measurePeak) r.peakKiB = std::max(r.peakKiB, peakOf(pid));
        if (waitpid(pid, &status, WNOHANG) == pid) done = true;
    }
    if (!done) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        r.err += "(killed after " + std::to_string(kTimeoutSeconds) + " s)";
    }
    // Whatever is left in the pipes.
    for (int* fd : {&errFd, &outFd}) {
        if (*fd < 0) continue;
        // A process the program started may still hold the pipe open, and a blocking read would
        // then wait for it.
        fcntl(*fd, F_SETFL, O_NONBLOCK);
        for (ssize_t got; (got = read(*fd, buf, sizeof buf)) > 0;) (fd == &errFd ? r.err : r.out).append(buf, size_t(got));
        close(*fd);
    }
    if (feeder.joinable()) feeder.join();
    r.exited = WIFEXITED(status);
    r.code = r.exited ? WEXITSTATUS(status) : -1;
    if (WIFSIGNALED(status)) r.termSignal = WTERMSIG(status);
    return r;
}

} // namespace faulttest
