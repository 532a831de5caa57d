/*
 * Starts children with fork and execve, ends them, and reads what they did from their output
 * files, their wait status and /proc. Process builds on spawn: it makes a temporary folder, runs
 * the program in the folder's home, and keeps a pidfd so that waiting can have a deadline. A
 * child's pid stays its own until waitpid collects it, so signals are sent only before that, and
 * the pid or the stored status records that it has happened.
 */
#include "processes.h"

#include "harness_settings.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace fs = std::filesystem;

namespace harness {
namespace {

// Being noreturn lets functions that return a value end in a call to it.
[[noreturn]] void fail(const std::string& what)
{
    throw std::runtime_error(what);
}

// execve's argument or environment vector over these strings, ending in a
// null pointer. Made before fork: the child may only exec.
std::vector<char*> execVector(std::vector<std::string>& strings)
{
    // The pointers lead into the strings' own buffers, so the strings must stay alive and
    // unchanged while the vector is in use. The extra element stays null as the end mark.
    std::vector<char*> p(strings.size() + 1, nullptr);
    std::transform(strings.begin(), strings.end(), p.begin(), [](std::string& s) { return s.data(); });
    return p;
}

#ifdef HARNESS_SANITIZED
// Mesa unloads its driver when the display closes, before LeakSanitizer looks
// at the leaks; their frames would then name no module, and no suppression
// could match them. Preloading the driver keeps it loaded to the end.
const std::pair<const char*, const char*> sanitizerDefaults[] = {{"ASAN_OPTIONS", "verify_asan_link_order=0"},
                                                                 {"LSAN_OPTIONS", HARNESS_LSAN_OPTIONS},
                                                                 {"UBSAN_OPTIONS", HARNESS_UBSAN_OPTIONS},
                                                                 {"LD_PRELOAD", HARNESS_GL_DRIVER}};
#else
// A null fallback means that the variable is passed on only when this process has it set.
const std::pair<const char*, const char*> sanitizerDefaults[] = {
    {"ASAN_OPTIONS", nullptr}, {"LSAN_OPTIONS", nullptr}, {"UBSAN_OPTIONS", nullptr}};
#endif

}  // namespace

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string programPath(const std::string& program)
{
    // A name with a slash is taken as a path from this process's current directory. It is made
    // absolute because the child may change directory before it runs the program.
    if (program.find('/') != std::string::npos) {
        return fs::absolute(program).string();
    }
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        const fs::path candidate = fs::path(dir) / program;
        if (!dir.empty() && access(candidate.c_str(), X_OK) == 0) {
            return candidate.string();
        }
    }
    fail("no program " + program + " on PATH");
}

pid_t spawn(const Spawn& how)
{
    std::vector<std::string> command = how.argv;
    // Looked up before the fork, so a missing program throws here in the parent; at() also throws
    // on an empty argv.
    command.at(0) = programPath(command.at(0));
    std::vector<std::string> environment;
    if (how.environment) {
        environment = *how.environment;
    } else {
        for (char** e = environ; *e != nullptr; ++e) {
            environment.emplace_back(*e);
        }
    }
    // Everything the child needs is made before fork: the child may only exec.
    const std::vector<char*> args = execVector(command);
    const std::vector<char*> envp = execVector(environment);
    const std::string out = how.stdoutPath.empty() ? "/dev/null" : how.stdoutPath;
    const std::string err = how.stderrPath.empty() ? "/dev/null" : how.stderrPath;
    const pid_t pid = fork();
    if (pid < 0) {
        fail("fork: " + std::string(std::strerror(errno)));
    }
    if (pid == 0) {
        // Stays in force over execve of an ordinary program. Linux sends the signal when the
        // thread that forked ends, so that thread has to outlive the child.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (how.ownProcessGroup) {
            // The group's number becomes the child's pid, which is why endAndWait and killAndWait
            // can reach the group as -pid.
            setpgid(0, 0);
        }
        const int in = open("/dev/null", O_RDONLY);
        const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // The output files are opened before chdir, so relative paths to them count from this
        // process's directory, not from the child's.
        if (in < 0 || o < 0 || e < 0 || (!how.directory.empty() && chdir(how.directory.c_str()) != 0)) {
            _exit(126);
        }
        dup2(in, STDIN_FILENO);
        dup2(o, STDOUT_FILENO);
        dup2(e, STDERR_FILENO);
        if (how.inheritFd >= 0) {
            // Clears close-on-exec, which would otherwise close the descriptor at execve.
            fcntl(how.inheritFd, F_SETFD, 0);
        }
        // Returns only on failure. Stderr is redirected by then, so the reason lands in the
        // child's stderr file.
        execve(args[0], args.data(), envp.data());
        const std::string why = std::string("cannot run ") + args[0] + ": " + std::strerror(errno) + "\n";
        (void)!write(STDERR_FILENO, why.data(), why.size());
        _exit(127);
    }
    return pid;
}

void endAndWait(pid_t& pid, bool wholeGroup, milliseconds grace)
{
    if (pid <= 0) {
        return;
    }
    const pid_t target = wholeGroup ? -pid : pid;
    // A pidfd turns readable when the process ends, without collecting it. That gives a wait with
    // a deadline, while the pid cannot yet pass to another process.
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    const bool endedAlone = grace.count() > 0 && pidfd >= 0 && waitReadable(pidfd, Deadline(grace));
    if (!endedAlone) {
        ::kill(target, SIGTERM);
    }
    // Without a pidfd there is no way to wait with a limit here, so SIGKILL follows SIGTERM at
    // once.
    if (!endedAlone && (pidfd < 0 || !waitReadable(pidfd, Deadline(milliseconds(2000))))) {
        ::kill(target, SIGKILL);
    }
    if (pidfd >= 0) {
        close(pidfd);
    }
    waitpid(pid, nullptr, 0);
    pid = -1;
}

// Setting pid to -1 makes a later call do nothing, as when Weston::kill is followed by its
// destructor.
void killAndWait(pid_t& pid, bool wholeGroup)
{
    if (pid > 0) {
        ::kill(wholeGroup ? -pid : pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
}

std::string temporaryFolder(const std::string& role)
{
    std::string tmpl = "/tmp/" HARNESS_NAME "-" + role + ".XXXXXX";
    // mkdtemp replaces the X's in place, so the template itself becomes the folder's name.
    if (mkdtemp(tmpl.data()) == nullptr) {
        fail("mkdtemp: " + std::string(std::strerror(errno)));
    }
    return tmpl;
}

Process::Process(const std::vector<std::string>& argv, const std::vector<std::string>& env)
    : dir_(temporaryFolder("test"))
{
    const std::string home = dir_ + "/home";
    fs::create_directory(home);

    std::vector<std::string> envStrings = env;
    envStrings.push_back("HOME=" + home);
    // Sanitizer settings reach the program, so that it reports as the tests do.
    for (const auto& [name, fallback] : sanitizerDefaults) {
        // A value set in this process's environment wins over the built-in fallback.
        const char* value = std::getenv(name);
        if (value != nullptr || fallback != nullptr) {
            envStrings.push_back(std::string(name) + "=" + (value != nullptr ? value : fallback));
        }
    }
    const std::string out = dir_ + "/stdout";
    const std::string err = dir_ + "/stderr";
    // Both output files lie beside home, not in it, so filesCreated does not list them.
    pid_ = spawn({argv, envStrings, home, out, err});
    // Works even if the child has already ended, since nothing has collected it yet.
    pidfd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
    if (pidfd_ < 0) {
        fail("pidfd_open: " + std::string(std::strerror(errno)));
    }
}

Process::~Process()
{
    // A stored status means that waitpid has collected the child, and its pid may belong to
    // another process by now.
    if (!status_) {
        killAndWait(pid_);
    }
    close(pidfd_);
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
}

// The status can be collected only once, so it is stored, and later calls return it without
// waiting.
std::optional<int> Process::waitExit(milliseconds timeout)
{
    if (!status_ && waitReadable(pidfd_, Deadline(timeout))) {
        int status = 0;
        if (waitpid(pid_, &status, 0) == pid_) {
            status_ = status;
        }
    }
    return status_;
}

// Asks with a zero timeout. It collects a child that has ended, so it is not const.
bool Process::running()
{
    return !waitExit(milliseconds(0));
}

long Process::cpuTicks() const
{
    const std::string stat = readFile("/proc/" + std::to_string(pid_) + "/stat");
    // The program's name stands in parentheses and may itself hold spaces or a ')', so fields are
    // counted from the last one. After ") " comes field 3; skipping 11 leaves utime and stime,
    // fields 14 and 15.
    const auto close = stat.rfind(')');
    if (close == std::string::npos) {
        fail("cannot read /proc/" + std::to_string(pid_) + "/stat");
    }
    std::istringstream fields(stat.substr(close + 2));
    std::string skip;
    long utime = 0;
    long stime = 0;
    for (int i = 0; i < 11; ++i) {
        fields >> skip;  // state ... cmajflt
    }
    fields >> utime >> stime;
    return utime + stime;
}

namespace {

// For a line such as "VmRSS:   1234 kB", stol skips the blanks, stops at the unit and gives 1234.
// Throws when the field is absent, as it is once the process has been collected.
long statusKiB(pid_t pid, const std::string& field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0) {
            return std::stol(line.substr(field.size() + 1));
        }
    }
    fail("no " + field + " for process " + std::to_string(pid));
}

}  // namespace

long Process::residentKiB() const
{
    return statusKiB(pid_, "VmRSS");
}

long Process::peakResidentKiB() const
{
    return statusKiB(pid_, "VmHWM");
}

std::string Process::stdoutText() const
{
    return readFile(dir_ + "/stdout");
}

std::string Process::stderrText() const
{
    return readFile(dir_ + "/stderr");
}

std::string Process::output() const
{
    return stdoutText() + stderrText();
}

std::vector<std::string> Process::filesCreated() const
{
    const fs::path home = dir_ + "/home";
    std::vector<std::string> names;
    // Goes into subfolders and lists the folders as well, with paths relative to home: "a" and
    // "a/b". The order is unspecified.
    std::transform(fs::recursive_directory_iterator(home), fs::recursive_directory_iterator(),
                   std::back_inserter(names),
                   [&](const fs::directory_entry& e) { return fs::relative(e.path(), home).string(); });
    return names;
}

std::string Process::describe()
{
    // The status is taken before the output, so for a child reported as ended the text includes
    // all that it wrote itself.
    const auto status = waitExit(milliseconds(0));
    const std::string out = output();
    return (status ? "ended with " + describeStatus(*status) : std::string("still running")) +
           (out.empty() ? ", printed nothing" : ", printed:\n" + out);
}

std::string describeStatus(int status)
{
    if (WIFEXITED(status)) {
        return "exit " + std::to_string(WEXITSTATUS(status));
    }
    if (WIFSIGNALED(status)) {
        return std::string("signal ") + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) +
               (WCOREDUMP(status) ? ", core dumped)" : ")");
    }
    return "status " + std::to_string(status);
}

// Both tests are needed: for a child killed by signal 11, a raw status of 11, WEXITSTATUS alone
// would give 0.
bool exitedWith0(int status)
{
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace harness

#ifdef HARNESS_SANITIZED
// The sanitized test processes themselves: every bad access and undefined
// behaviour is fatal, but there is no leak check at their exit. Theirs, in
// processes that had drawn the font reference with Mesa, now and then crashed
// ("Tracer caught signal 11": ScanRangeForPointers handed a range at address
// 0x848, no memory at all) and failed tests that had passed. The program under
// test keeps its own check, with the suppressions.
extern "C" const char* __lsan_default_options()
{
    return "detect_leaks=0";
}
// The sanitizer's runtime calls this by name at startup. It gives the test processes the same
// settings that the program under test gets as its fallback.
extern "C" const char* __ubsan_default_options()
{
    return HARNESS_UBSAN_OPTIONS;
}
#endif
