/*
 * Runs a test's X servers and the program under test as child processes, and drives and reads the
 * program's windows over an X connection of the harness's own. Xvfb or Weston yields a display
 * name, a Process runs the program with a private home and captured output, and a Desktop opened
 * on that display finds the window, sends input and captures pixels. waitReadable lets the waits
 * on a pipe, a pidfd or the X connection sleep until a Deadline, and a failed step throws through
 * fail. The waits for drawing need Desktop::watch first, which creates the damage object they
 * listen to.
 */
#include "harness.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <png.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace fs = std::filesystem;

namespace harness {
namespace {

[[noreturn]] void fail(const std::string& what)
{
    throw std::runtime_error(what);
}

// Call it straight after the call that failed: errno is read here, and another library call in
// between could change it.
[[noreturn]] void failErrno(const std::string& what)
{
    fail(what + ": " + std::strerror(errno));
}

// Waits until fd is readable; false when the deadline passes first.
bool waitReadable(int fd, const Deadline& deadline)
{
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        // The remaining time is worked out anew on each pass, so a signal that interrupts poll
        // does not lengthen the wait. With the deadline already past it is 0, and poll still looks
        // once.
        const int n = poll(&p, 1, deadline.remainingMs());
        // A hang-up counts as readable too: poll reports it unasked, and the read that follows
        // then sees the end of the file.
        if (n > 0) {
            return true;
        }
        if (n == 0) {
            return false;
        }
        if (errno != EINTR) {
            failErrno("poll");
        }
    }
}

// Pads to six digits, so 0x00ff80 gives "#00ff80". The width holds for the next output alone,
// hence the '#' goes out before it is set.
std::string hex(std::uint32_t rgb)
{
    std::ostringstream s;
    s << '#' << std::hex << std::setw(6) << std::setfill('0') << rgb;
    return s.str();
}

// Replaces the slash as well, so that a name cannot lead into another directory: "a b/c.png"
// becomes "a_b_c.png". Different names can end up the same.
std::string safeFileName(std::string name)
{
    for (char& c : name) {
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.')) {
            c = '_';
        }
    }
    return name;
}

// execve's argument or environment vector over these strings, ending in a
// null pointer. Made before fork: the child may only exec.
std::vector<char*> execVector(std::vector<std::string>& strings)
{
    // The pointers lead into the strings themselves, which must stay alive and unchanged until the
    // exec. The one extra element stays null as the terminator.
    std::vector<char*> p(strings.size() + 1, nullptr);
    std::transform(strings.begin(), strings.end(), p.begin(), [](std::string& s) { return s.data(); });
    return p;
}

// In a forked server's child: dies with the test, reads and writes nothing.
void quietChild()
{
    // The signal comes when the thread that forked ends, and the setting lasts through the exec.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const int devNull = open("/dev/null", O_RDWR);
    dup2(devNull, STDIN_FILENO);
    dup2(devNull, STDOUT_FILENO);
    dup2(devNull, STDERR_FILENO);
}

// The Desktops by connection, for Xlib's error handler, which is one for the
// whole process and is told only the connection.
std::map<Display*, Desktop*>& desktops()
{
    // Desktop's constructor enters itself here and its destructor takes itself out, so a
    // connection that is not found belongs to other code in the process.
    static std::map<Display*, Desktop*> byConnection;
    return byConnection;
}

// A request's name from Xlib's error database: "X_MapWindow" for the core
// protocol, "XDamageCreate" for an extension the database knows.
std::string requestName(Display* dpy, const std::map<int, std::string>& extensions, int major, int minor)
{
    std::string key = std::to_string(major);
    std::string fallback = "core request " + key;
    // The X protocol keeps major codes from 128 up for extensions. Their database key is name and
    // minor code: DAMAGE with minor 1 looks up "DAMAGE.1", and "DAMAGE request 1" is the text if
    // the database has no such entry.
    if (major >= 128) {
        const auto found = extensions.find(major);
        const std::string extension = found != extensions.end() ? found->second : "extension " + key;
        key = extension + "." + std::to_string(minor);
        fallback = extension + " request " + std::to_string(minor);
    }
    char text[256];
    XGetErrorDatabaseText(dpy, "XRequest", key.c_str(), fallback.c_str(), text, sizeof text);
    return text;
}

#ifdef GAME_MENU_SANITIZED
// Mesa unloads its driver when the display closes, before LeakSanitizer looks
// at the leaks; their frames would then name no module, and no suppression
// could match them. Preloading the driver keeps it loaded to the end.
const std::pair<const char*, const char*> sanitizerDefaults[] = {{"ASAN_OPTIONS", "verify_asan_link_order=0"},
                                                                 {"LSAN_OPTIONS", HARNESS_LSAN_OPTIONS},
                                                                 {"UBSAN_OPTIONS", HARNESS_UBSAN_OPTIONS},
                                                                 {"LD_PRELOAD", HARNESS_GL_DRIVER}};
// The same for the tests' own freeglut windows.
[[maybe_unused]] void* const keepDriverLoaded = dlopen(HARNESS_GL_DRIVER, RTLD_NOW | RTLD_NODELETE);
#else
// With a null fallback, Process passes a variable on when the test's environment sets it and
// leaves it out otherwise.
const std::pair<const char*, const char*> sanitizerDefaults[] = {
    {"ASAN_OPTIONS", nullptr}, {"LSAN_OPTIONS", nullptr}, {"UBSAN_OPTIONS", nullptr}};
#endif

}  // namespace

// Never negative, since poll would take a negative timeout as waiting without end. The cast cuts
// off fractions, so 0.9 ms left already gives 0.
int Deadline::remainingMs() const
{
    const auto left = std::chrono::duration_cast<milliseconds>(end_ - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Pixels are 0xRRGGBB and each cast keeps the lowest byte: 0x123456 is written as 0x12, 0x34,
// 0x56.
void writePng(const Image& image, const std::string& path)
{
    std::vector<png_byte> rgb;
    rgb.reserve(image.pixels.size() * 3);
    for (std::uint32_t p : image.pixels) {
        rgb.push_back(static_cast<png_byte>(p >> 16));
        rgb.push_back(static_cast<png_byte>(p >> 8));
        rgb.push_back(static_cast<png_byte>(p));
    }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGB;
    // A row stride of 0 tells libpng that the rows follow each other without padding. A result of
    // 0 is a failure, explained in png.message.
    if (png_image_write_to_file(&png, path.c_str(), 0, rgb.data(), 0, nullptr) == 0) {
        fail("cannot write " + path + ": " + png.message);
    }
}

// A file that cannot be opened reads as empty rather than throwing. Weston's constructor counts on
// that while its log does not exist yet, and cpuTicks to notice a process that is gone. Reading to
// the end, instead of by size, also suits /proc, whose files report size 0.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Resolves the program as a shell would, before the fork. A name with a slash is made absolute,
// because Process changes into the private home before the exec and a relative path would then
// lead elsewhere. Empty PATH entries are skipped.
std::string programPath(const std::string& program)
{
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

std::string outputPath(const std::string& fileName)
{
    const fs::path dir = HARNESS_OUTPUT_DIR;
    fs::create_directories(dir);
    return (dir / safeFileName(fileName)).string();
}

// Gives nothing when the frames are equal, and otherwise a message for the test's failure. Both
// frames are then written as PNGs under the given name, replacing those of an earlier call with
// that name. Frames of different sizes get no difference image, as their pixels cannot be paired.
std::optional<std::string> compareFrames(const Image& expected, const Image& actual, const std::string& name)
{
    std::ostringstream msg;
    if (expected.width != actual.width || expected.height != actual.height) {
        msg << "frame is " << actual.width << "x" << actual.height << ", expected " << expected.width << "x"
            << expected.height;
    } else {
        Image diff(actual.width, actual.height);
        long count = 0;
        for (int y = 0; y < actual.height; ++y) {
            for (int x = 0; x < actual.width; ++x) {
                const std::uint32_t e = expected.at(x, y);
                const std::uint32_t a = actual.at(x, y);
                if (e == a) {
                    diff.at(x, y) = (a & 0xfefefe) >> 2;  // dimmed context
                    continue;
                }
                diff.at(x, y) = 0xff0000;
                // Lists the first five pixels that differ and goes on counting the rest.
                if (count++ < 5) {
                    msg << "  at (" << x << ", " << y << "): expected " << hex(e) << ", seen " << hex(a) << "\n";
                }
            }
        }
        if (count == 0) {
            return std::nullopt;
        }
        // str() with an argument replaces the text and puts the write position at its start;
        // without the seek, the next output would overwrite the count.
        msg.str(std::to_string(count) + " pixels differ, first ones:\n" + msg.str());
        msg.seekp(0, std::ios::end);
        const std::string diffPath = outputPath(name + "-diff.png");
        writePng(diff, diffPath);
        msg << "  differences marked red in " << diffPath << "\n";
    }
    const std::string expectedPath = outputPath(name + "-expected.png");
    const std::string actualPath = outputPath(name + "-actual.png");
    writePng(expected, expectedPath);
    writePng(actual, actualPath);
    msg << "\n  expected frame: " << expectedPath << "\n  seen frame:     " << actualPath;
    return msg.str();
}

// ---------------------------------------------------------------- Xvfb

Xvfb::Xvfb(const std::string& screen)
{
    int fds[2];
    // Close-on-exec on both ends keeps the pipe out of other programs the test starts.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        failErrno("pipe2");
    }
    // With -displayfd the server picks a free display itself and writes its number and a newline
    // to the descriptor once it is ready.
    std::vector<std::string> command = {
        HARNESS_XVFB, "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-nolisten", "tcp", "-noreset"};
    const std::vector<char*> args = execVector(command);
    pid_ = fork();
    if (pid_ < 0) {
        failErrno("fork");
    }
    if (pid_ == 0) {
        quietChild();
        // Lets the write end through the exec, in this child alone.
        fcntl(fds[1], F_SETFD, 0);
        execv(args[0], args.data());
        // _exit leaves out the exit handlers and buffered output copied from the test process.
        _exit(127);
    }
    // The parent must drop its own write end: otherwise the read below would see no end of file
    // when Xvfb dies early, and the wait would run the full 10 s.
    close(fds[1]);
    std::string number;
    const Deadline deadline(milliseconds(10000));
    char c = 0;
    // Stops at the newline, the end of the pipe or the deadline. "99" and a newline give the
    // display ":99"; digits without the newline may be cut short and are refused below.
    while (waitReadable(fds[0], deadline) && read(fds[0], &c, 1) == 1 && c != '\n') {
        number += c;
    }
    close(fds[0]);
    if (number.empty() || c != '\n') {
        // A constructor that throws gets no destructor call, so the server has to be ended here.
        kill();
        fail(std::string("Xvfb (") + HARNESS_XVFB + ") did not report a display within 10 s");
    }
    display_ = ":" + number;
}

Xvfb::~Xvfb()
{
    kill();
}

// Waiting for the child after the signal leaves no zombie. Setting the pid to -1 makes a second
// call do nothing, such as the destructor's after a test's own kill(), when the number may already
// be another process's.
void Xvfb::kill()
{
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
}

// ---------------------------------------------------------------- Weston

Weston::Weston()
{
    char tmpl[] = "/tmp/game-menu-weston.XXXXXX";
    if (mkdtemp(tmpl) == nullptr) {
        failErrno("mkdtemp");
    }
    // The new directory holds the log and is also the runtime directory where weston puts its
    // socket, so the fixed socket name does not clash between instances.
    dir_ = tmpl;
    const std::string log = dir_ + "/weston.log";
    std::vector<std::string> command = {HARNESS_WESTON,  "--backend=headless-backend.so",
                                        "--xwayland",    "--socket=game-menu-test",
                                        "--width=2000",  "--height=1600",
                                        "--idle-time=0", "--log=" + log};
    // This process's environment, but in a runtime directory of its own and
    // with no display of an outer desktop.
    std::vector<std::string> environment = {"XDG_RUNTIME_DIR=" + dir_};
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string variable = *e;
        const std::string name = variable.substr(0, variable.find('='));
        // The outer XDG_RUNTIME_DIR is left out because the private one is already in the list,
        // and a name given twice has no certain winner.
        if (name != "XDG_RUNTIME_DIR" && name != "DISPLAY" && name != "WAYLAND_DISPLAY") {
            environment.push_back(variable);
        }
    }
    const std::vector<char*> args = execVector(command);
    const std::vector<char*> envp = execVector(environment);
    pid_ = fork();
    if (pid_ < 0) {
        failErrno("fork");
    }
    if (pid_ == 0) {
        // A process group of its own, so that Xwayland and the shell go with it.
        setpgid(0, 0);
        quietChild();
        execve(args[0], args.data(), envp.data());
        _exit(127);
    }
    // Weston writes the line as soon as it listens; Xwayland itself starts on
    // the first X connection.
    const std::string marker = "xserver listening on display ";
    // Asking waitpid without blocking notices a weston that ended early, so that failure need not
    // wait for the deadline.
    for (const Deadline deadline(milliseconds(10000)); display_.empty();) {
        const std::string text = readFile(log);
        const auto at = text.find(marker);
        if (at != std::string::npos && text.find('\n', at) != std::string::npos) {
            // Reached once the line's newline is there too, as the log may be read halfway through
            // a write. With the 29-character marker at 100 and the newline at 131, this takes 2
            // characters from 129, such as ":1".
            display_ = text.substr(at + marker.size(), text.find('\n', at) - at - marker.size());
        } else if (deadline.expired() || waitpid(pid_, nullptr, WNOHANG) == pid_) {
            ::kill(-pid_, SIGKILL);
            fail("weston (" HARNESS_WESTON ") named no X display within 10 s; its log:\n" + text);
        } else {
            // weston offers nothing to wait on before it listens: poll its log.
            pollfd none{};
            poll(&none, 0, 10);
        }
    }
}

Weston::~Weston()
{
    ::kill(-pid_, SIGKILL);
    // The signal above goes to the whole group through the negative pid, but only weston is this
    // process's child to wait for. The directory goes last, when weston no longer uses it; the
    // error code keeps remove_all from throwing in a destructor.
    waitpid(pid_, nullptr, 0);
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
}

// ---------------------------------------------------------------- Process

Process::Process(const std::vector<std::string>& argv, const std::vector<std::string>& env)
{
    char tmpl[] = "/tmp/game-menu-test.XXXXXX";
    if (mkdtemp(tmpl) == nullptr) {
        failErrno("mkdtemp");
    }
    dir_ = tmpl;
    // The home is a directory below the one with the captured output, so that filesCreated() does
    // not list stdout and stderr.
    const std::string home = dir_ + "/home";
    fs::create_directory(home);

    // The program gets just what the caller lists, HOME and the sanitizer settings; the rest of
    // the test's environment does not reach it.
    std::vector<std::string> envStrings = env;
    envStrings.push_back("HOME=" + home);
    // Sanitizer settings reach the program, so that it reports as the tests do.
    for (const auto& [name, fallback] : sanitizerDefaults) {
        // A value set in the test's environment goes before the fallback.
        const char* value = std::getenv(name);
        if (value != nullptr || fallback != nullptr) {
            envStrings.push_back(std::string(name) + "=" + (value != nullptr ? value : fallback));
        }
    }
    std::vector<std::string> command = argv;
    // An empty argv throws here, before the fork.
    command.at(0) = programPath(command.at(0));
    const std::vector<char*> args = execVector(command);
    const std::vector<char*> envp = execVector(envStrings);
    const std::string out = dir_ + "/stdout";
    const std::string err = dir_ + "/stderr";

    pid_ = fork();
    if (pid_ < 0) {
        failErrno("fork");
    }
    if (pid_ == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        const int in = open("/dev/null", O_RDONLY);
        const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Starting in the home makes files the program writes by relative path show up in
        // filesCreated(). Exit 126 tells a failed setup from 127, a program that could not be run.
        if (in < 0 || o < 0 || e < 0 || chdir(home.c_str()) != 0) {
            _exit(126);
        }
        dup2(in, STDIN_FILENO);
        dup2(o, STDOUT_FILENO);
        dup2(e, STDERR_FILENO);
        execve(args[0], args.data(), envp.data());
        // Reached only when execve failed. Standard error is already the captured file, so the
        // reason appears in stderrText() and describe().
        const std::string why = std::string("cannot run ") + args[0] + ": " + std::strerror(errno) + "\n";
        (void)!write(STDERR_FILENO, why.data(), why.size());
        _exit(127);
    }
    // A pidfd turns readable when the process ends, which lets waitExit() wait for the end with a
    // timeout through waitReadable, where waitpid alone has none.
    pidfd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
    if (pidfd_ < 0) {
        failErrno("pidfd_open");
    }
}

Process::~Process()
{
    // A recorded status means the process was already waited for; its pid may since belong to
    // another process and must not be signalled.
    if (!status_) {
        ::kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    close(pidfd_);
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
}

// Gives the raw wait status, or nothing if the program still runs at the timeout. The status can
// be collected from the kernel only once, so it is kept in status_ and later calls return it at
// once.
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

bool Process::running()
{
    return !waitExit(milliseconds(0));
}

// User and system time together, in clock ticks. It works while the process runs or has not been
// waited for; after that its /proc entry is gone and this throws.
long Process::cpuTicks() const
{
    const std::string stat = readFile("/proc/" + std::to_string(pid_) + "/stat");
    // The program's name stands in parentheses and may itself hold spaces or a ')', so the fields
    // are counted from the last one.
    const auto close = stat.rfind(')');
    if (close == std::string::npos) {
        fail("cannot read /proc/" + std::to_string(pid_) + "/stat");
    }
    std::istringstream fields(stat.substr(close + 2));
    std::string skip;
    long utime = 0;
    long stime = 0;
    // The text now starts at field 3, the state; skipping 11 fields leaves 14 and 15, utime and
    // stime.
    for (int i = 0; i < 11; ++i) {
        fields >> skip;  // state ... cmajflt
    }
    fields >> utime >> stime;
    return utime + stime;
}

namespace {

// From a line such as "VmRSS:   1234 kB", stol skips the blanks and stops at the unit, giving
// 1234. A process that has ended but was not waited for has no memory lines, and this throws.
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

// Goes through subdirectories and lists them as well, relative to the home: a file .config/menu
// gives ".config" and ".config/menu". The order is not fixed, so sort before comparing.
std::vector<std::string> Process::filesCreated() const
{
    const fs::path home = dir_ + "/home";
    std::vector<std::string> names;
    std::transform(fs::recursive_directory_iterator(home), fs::recursive_directory_iterator(),
                   std::back_inserter(names),
                   [&](const fs::directory_entry& e) { return fs::relative(e.path(), home).string(); });
    return names;
}

std::string Process::describe()
{
    // The state is taken before the output: if the program has ended, what is read next is all
    // that it wrote.
    const auto status = waitExit(milliseconds(0));
    const std::string out = output();
    return (status ? "ended with " + describeStatus(*status) : std::string("still running")) +
           (out.empty() ? ", printed nothing" : ", printed:\n" + out);
}

// Takes the status as waitpid gives it, not an exit code: on Linux 256 is "exit 1", 9 is signal 9,
// and 139 is signal 11 with a core dump (128 + 11).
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

bool exitedWith0(int status)
{
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string describe(const XError& e)
{
    std::ostringstream s;
    // Codes print in decimal and the resource in hexadecimal, because std::hex comes after them.
    s << e.error << " for request " << e.request << " (major " << e.requestCode << ", minor " << e.minorCode
      << ") on resource 0x" << std::hex << e.resource;
    return s.str();
}

// ---------------------------------------------------------------- Desktop

int Desktop::recordXError(Display* dpy, XErrorEvent* e)
{
    // Replaces Xlib's default handler, which would end the test process. A handler must not send
    // requests on the connection; the texts come from Xlib's local error database. Xlib ignores
    // the value returned.
    char text[256];
    XGetErrorText(dpy, e->error_code, text, sizeof text);
    const auto found = desktops().find(dpy);
    if (found == desktops().end()) {
        // The toolkit's own connection in a test process (the font reference,
        // the in-process tests): reported, for the test to fail on its result.
        std::fprintf(stderr, "harness: X error on a connection not a desktop's: %s (request %d.%d, resource 0x%lx)\n",
                     text, e->request_code, e->minor_code, e->resourceid);
        return 0;
    }
    Desktop& desktop = *found->second;
    // Comparing serials excuses the search's own requests alone. If it began at request 500, a
    // BadWindow for 503 is dropped, while one for 498 that arrives during the search is still
    // recorded.
    if (e->error_code == BadWindow && desktop.searchingFrom_ && e->serial >= *desktop.searchingFrom_) {
        return 0;  // a window gone while the search looked at it: expected
    }
    desktop.xErrors_.push_back({text, requestName(dpy, desktop.extensions_, e->request_code, e->minor_code),
                                e->request_code, e->minor_code, e->resourceid, e->serial});
    return 0;
}

Desktop::Desktop(const std::string& display)
{
    XSetErrorHandler(recordXError);
    dpy_ = XOpenDisplay(display.c_str());
    if (dpy_ == nullptr) {
        fail("cannot open display " + display);
    }
    // From here on the error handler can match errors on this connection to this Desktop.
    desktops()[dpy_] = this;
    int extensions = 0;
    char** names = XListExtensions(dpy_, &extensions);
    for (int i = 0; i < extensions; ++i) {
        int opcode = 0;
        int firstEvent = 0;
        int firstError = 0;
        if (XQueryExtension(dpy_, names[i], &opcode, &firstEvent, &firstError)) {
            // Kept by major opcode, which the server assigns, so that requestName can name an
            // extension's failed request.
            extensions_[opcode] = names[i];
        }
    }
    XFreeExtensionList(names);
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    if (!XTestQueryExtension(dpy_, &eventBase, &errorBase, &major, &minor)) {
        fail("the X server has no XTEST extension");
    }
    if (!XDamageQueryExtension(dpy_, &damageEvent_, &errorBase)) {
        fail("the X server has no DAMAGE extension");
    }
    // The DAMAGE extension wants the client's version announced before its other requests.
    XDamageQueryVersion(dpy_, &major, &minor);
    // These events wake waitForWindows. Several clients may select them on the root, so this works
    // beside a window manager.
    XSelectInput(dpy_, DefaultRootWindow(dpy_), SubstructureNotifyMask);
}

Desktop::~Desktop()
{
    // Closing handles the last replies and may still deliver errors, so the entry in desktops() is
    // removed afterwards.
    XCloseDisplay(dpy_);
    desktops().erase(dpy_);
}

// Hands over the errors so far and starts an empty list. Errors arrive later than the requests
// that caused them: call sync() first to have those of all earlier requests.
std::vector<XError> Desktop::takeXErrors()
{
    return std::exchange(xErrors_, {});
}

// A round trip: when it returns, the server has handled everything sent before. False keeps the
// queued events.
void Desktop::sync() const
{
    XSync(dpy_, False);
}

std::string Desktop::title(Window w) const
{
    char* name = nullptr;
    std::string result;
    if (XFetchName(dpy_, w, &name) != 0 && name != nullptr) {
        result = name;
        XFree(name);
    }
    return result;
}

// Throws for a window that is gone, so the search, where that is normal, asks Xlib directly
// instead.
XWindowAttributes Desktop::attributes(Window w) const
{
    XWindowAttributes a{};
    if (XGetWindowAttributes(dpy_, w, &a) == 0) {
        fail("cannot read the attributes of window " + std::to_string(w));
    }
    return a;
}

std::vector<Window> Desktop::mappedWindowsTitled(const std::string& wanted)
{
    // Windows come and go while they are looked at: the BadWindow errors of
    // these requests are expected. Each is a round trip, so every error of
    // the search has come in when it ends.
    searchingFrom_ = NextRequest(dpy_);
    std::vector<Window> found;
    // A window manager puts each top-level window into a frame of its own.
    for (const Window top : children(DefaultRootWindow(dpy_))) {
        // Looks at the root's children and one level below them; a window nested deeper is not
        // found.
        std::vector<Window> candidates = {top};
        const std::vector<Window> framed = children(top);
        candidates.insert(candidates.end(), framed.begin(), framed.end());
        std::copy_if(candidates.begin(), candidates.end(), std::back_inserter(found), [&](Window w) {
            XWindowAttributes a{};
            return XGetWindowAttributes(dpy_, w, &a) != 0 && a.map_state == IsViewable && title(w) == wanted;
        });
    }
    searchingFrom_.reset();
    return found;
}

std::vector<Window> Desktop::waitForWindows(const std::string& wanted, milliseconds timeout)
{
    const Deadline until(timeout);
    const Window root = DefaultRootWindow(dpy_);
    // The first pass looks without an event, as the window may have been mapped before this call.
    for (bool look = true;;) {
        if (look) {
            std::vector<Window> found = mappedWindowsTitled(wanted);
            if (!found.empty()) {
                return found;
            }
        }
        // The root's substructure events (a window mapped, reparented, ...)
        // are this wait's wake-ups, and the only events it takes: the rest
        // stay queued for the waits that want them.
        XEvent ev;
        look = false;
        while (XCheckWindowEvent(dpy_, root, SubstructureNotifyMask, &ev)) {
            look = true;
        }
        // After an event it looks again at once; otherwise it sleeps. The queue is emptied first
        // because Xlib may already have read events off the connection, which then would not turn
        // readable for them.
        if (until.expired() || (!look && !waitReadable(ConnectionNumber(dpy_), until))) {
            fail("no mapped window titled \"" + wanted + "\" within " + std::to_string(timeout.count()) + " ms");
        }
    }
}

std::vector<Window> Desktop::children(Window w) const
{
    Window root = 0;
    Window parent = 0;
    Window* list = nullptr;
    unsigned count = 0;
    std::vector<Window> result;
    // The list is null for a window without children, and the call fails for one that is gone;
    // both give an empty result.
    if (XQueryTree(dpy_, w, &root, &parent, &list, &count) != 0 && list != nullptr) {
        result.assign(list, list + count);
        XFree(list);
    }
    return result;
}

Window Desktop::waitForWindow(const std::string& wanted, milliseconds timeout)
{
    // There is a first one, since waitForWindows throws rather than return an empty list.
    return waitForWindows(wanted, timeout).front();
}

// Adds the program's exit status and output to the error, so that a program that crashed at its
// start is told from a slow one.
Window waitForWindowOf(Desktop& desktop, Process& program, const std::string& title, milliseconds timeout)
{
    try {
        return desktop.waitForWindow(title, timeout);
    } catch (const std::exception& e) {
        fail(e.what() + std::string("; the program ") + program.describe());
    }
}

// Must come before forgetFrames and the waits for frames, and before move, resize and unmapAndMap,
// whose events arrive through the mask selected here. One window is watched at a time: a new call
// replaces the last damage object.
void Desktop::watch(Window w)
{
    if (damage_ != 0) {
        XDamageDestroy(dpy_, damage_);
    }
    watched_ = w;
    // With this level the server notifies once, when the damaged region stops being empty, and
    // then stays silent until forgetFrames empties it again.
    damage_ = XDamageCreate(dpy_, w, XDamageReportNonEmpty);
    XSelectInput(dpy_, w, StructureNotifyMask);
    forgetFrames();
}

void Desktop::forgetFrames()
{
    // A notify that arrives after the subtract means drawing landed since,
    // and the region is not empty again: subtract once more.
    XEvent ev;
    bool drained = true;
    while (drained) {
        // None for both regions clears all the damage. The sync then brings in each notify sent
        // before the server answered.
        XDamageSubtract(dpy_, damage_, None, None);
        XSync(dpy_, False);
        drained = false;
        while (XCheckTypedEvent(dpy_, damageEvent_ + XDamageNotify, &ev)) {
            drained = true;
        }
    }
}

// Returns at once for a notify that is already queued. Events of other kinds are taken off the
// queue and lost, so wait for those before calling this. After a true result, forgetFrames must
// run before another frame can be reported.
bool Desktop::waitForFrame(milliseconds timeout)
{
    const Deadline until(timeout);
    for (;;) {
        while (XPending(dpy_) > 0) {
            XEvent ev;
            XNextEvent(dpy_, &ev);
            if (ev.type == damageEvent_ + XDamageNotify) {
                return true;
            }
        }
        if (!waitReadable(ConnectionNumber(dpy_), until)) {
            return false;
        }
    }
}

Image Desktop::capture(Window w) const
{
    const XWindowAttributes a = attributes(w);
    XImage* xi =
        XGetImage(dpy_, w, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
    // The server refuses the request when the window is unmapped or partly off screen.
    if (xi == nullptr) {
        fail("cannot read the pixels of window " + std::to_string(w) + " (is it wholly on screen?)");
    }
    // The copy below takes a pixel's low 24 bits as 0xRRGGBB, which holds only for these masks.
    if (xi->red_mask != 0xff0000 || xi->green_mask != 0xff00 || xi->blue_mask != 0xff) {
        XDestroyImage(xi);
        fail("window visual is not 8-bit-per-channel RGB");
    }
    Image image(a.width, a.height);
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            // The mask drops what a 32-bit pixel carries above its colour, such as alpha.
            image.at(x, y) = static_cast<std::uint32_t>(XGetPixel(xi, x, y) & 0xffffff);
        }
    }
    XDestroyImage(xi);
    return image;
}

// Returns the last frame captured whether or not done accepted it, so the caller has to check it.
// With a quietGap it also stops once that long passes without drawing: a gap of 200 ms with 50 ms
// left waits 50 ms.
Image Desktop::waitForFrameThat(Window w, const std::function<bool(const Image&)>& done, milliseconds timeout,
                                std::optional<milliseconds> quietGap)
{
    const Deadline until(timeout);
    for (;;) {
        // Forget before reading, so that a frame landing after the read is seen.
        forgetFrames();
        Image seen = capture(w);
        const milliseconds left(until.remainingMs());
        if (done(seen) || !waitForFrame(quietGap ? std::min(*quietGap, left) : left)) {
            return seen;
        }
    }
}

// True once nothing was drawn for a whole gap. The deadline is checked between gaps, so a gap of
// 500 ms begun at 900 of 1000 ms may last until 1400.
bool Desktop::waitForNoFrame(milliseconds gap, milliseconds timeout)
{
    const Deadline until(timeout);
    while (!until.expired()) {
        forgetFrames();
        if (!waitForFrame(gap)) {
            return true;
        }
    }
    return false;
}

// Takes the one matching event and leaves the others queued. The window's events of this type must
// have been selected beforehand, and an older one still in the queue satisfies the wait too.
void Desktop::waitForEvent(Window w, int type, milliseconds timeout)
{
    const Deadline until(timeout);
    for (;;) {
        XEvent ev;
        if (XCheckTypedWindowEvent(dpy_, w, type, &ev)) {
            return;
        }
        if (!waitReadable(ConnectionNumber(dpy_), until)) {
            fail("X event " + std::to_string(type) + " for window " + std::to_string(w) + " did not arrive");
        }
        // Moves what has arrived on the connection into Xlib's queue, where the next check looks.
        XEventsQueued(dpy_, QueuedAfterReading);
    }
}

void Desktop::move(Window w, int x, int y)
{
    const XWindowAttributes a = attributes(w);
    // A move to the same place brings no ConfigureNotify, and the wait below would time out. The
    // position is relative to the window's parent.
    if (a.x == x && a.y == y) {
        return;
    }
    XMoveWindow(dpy_, w, x, y);
    waitForEvent(w, ConfigureNotify, defaultTimeout);
}

void Desktop::resize(Window w, int width, int height)
{
    const XWindowAttributes a = attributes(w);
    // As in move, an unchanged size would bring no event to wait for.
    if (a.width == width && a.height == height) {
        return;
    }
    XResizeWindow(dpy_, w, static_cast<unsigned>(width), static_cast<unsigned>(height));
    waitForEvent(w, ConfigureNotify, defaultTimeout);
}

void Desktop::unmapAndMap(Window w)
{
    XUnmapWindow(dpy_, w);
    waitForEvent(w, UnmapNotify, defaultTimeout);
    XMapWindow(dpy_, w);
    waitForEvent(w, MapNotify, defaultTimeout);
}

void Desktop::coverAndUncover(Window w)
{
    const XWindowAttributes a = attributes(w);
    XSetWindowAttributes cover{};
    // Keeps a window manager from framing or placing the cover, which has to lie exactly over the
    // window.
    cover.override_redirect = True;
    cover.background_pixel = 0xff00ff;  // loud, should it ever show in a frame
    const Window c = XCreateWindow(dpy_, DefaultRootWindow(dpy_), a.x, a.y, static_cast<unsigned>(a.width),
                                   static_cast<unsigned>(a.height), 0, CopyFromParent, InputOutput, CopyFromParent,
                                   CWOverrideRedirect | CWBackPixel, &cover);
    // Selected before mapping, or the first Expose could be missed. Expose shows that the cover is
    // up, and DestroyNotify that it is gone again.
    XSelectInput(dpy_, c, StructureNotifyMask | ExposureMask);
    XMapRaised(dpy_, c);
    waitForEvent(c, Expose, defaultTimeout);
    XDestroyWindow(dpy_, c);
    waitForEvent(c, DestroyNotify, defaultTimeout);
}

void Desktop::close(Window w)
{
    const Atom protocols = XInternAtom(dpy_, "WM_PROTOCOLS", False);
    const Atom deleteWindow = XInternAtom(dpy_, "WM_DELETE_WINDOW", False);
    Atom* list = nullptr;
    int count = 0;
    bool offered = false;
    // Without the WM_PROTOCOLS property the call gives 0, and the window counts as not offering to
    // be closed.
    if (XGetWMProtocols(dpy_, w, &list, &count) != 0) {
        for (int i = 0; i < count; ++i) {
            offered = offered || list[i] == deleteWindow;
        }
        XFree(list);
    }
    if (!offered) {
        fail("window does not take WM_DELETE_WINDOW; a window manager would have to kill its client");
    }
    // The message a window manager sends when the user closes a window. Returning means the server
    // has it, not that the program has acted on it.
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = protocols;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(deleteWindow);
    ev.xclient.data.l[1] = CurrentTime;
    // With no event mask, the event goes to the client that created the window.
    XSendEvent(dpy_, w, False, NoEventMask, &ev);
    XSync(dpy_, False);
}

void Desktop::pointerTo(int x, int y)
{
    // Screen -1 is the one the pointer is on; x and y count from the root window's corner.
    XTestFakeMotionEvent(dpy_, -1, x, y, CurrentTime);
    XSync(dpy_, False);
}

void Desktop::click(unsigned button, int x, int y)
{
    // A press goes to the window under the pointer, so the pointer moves first.
    pointerTo(x, y);
    XTestFakeButtonEvent(dpy_, button, True, CurrentTime);
    XTestFakeButtonEvent(dpy_, button, False, CurrentTime);
    XSync(dpy_, False);
}

// Takes keysym names such as "Return". Only the key itself is pressed, without modifiers, so "A"
// acts as a plain "a". The key goes to whichever window has the focus.
void Desktop::key(const char* keysymName)
{
    const KeySym sym = XStringToKeysym(keysymName);
    const KeyCode code = XKeysymToKeycode(dpy_, sym);
    if (sym == NoSymbol || code == 0) {
        fail(std::string("no key for ") + keysymName);
    }
    XTestFakeKeyEvent(dpy_, code, True, CurrentTime);
    XTestFakeKeyEvent(dpy_, code, False, CurrentTime);
    XSync(dpy_, False);
}

}  // namespace harness

#ifdef GAME_MENU_SANITIZED
// The sanitized test processes read their settings from these hooks.
extern "C" const char* __lsan_default_options()
{
    return HARNESS_LSAN_OPTIONS;
}
// The sanitizer's runtime looks this function up by its exact C name.
extern "C" const char* __ubsan_default_options()
{
    return HARNESS_UBSAN_OPTIONS;
}
#endif
