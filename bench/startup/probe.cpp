// startup_probe: starts a program and reports how long it took to map its top-level window, and
// its memory once it has settled; then closes the window and reaps the program.
//
//   startup_probe [--settle MS] [--timeout MS] PROGRAM [ARGS...]
//
// --settle: how long after mapping to wait before taking memory (500 ms); --timeout: how long to
// wait for the window, and for the program to end once asked to close (10000 ms).
// Prints one line of key=value fields on success: map_ms (start to mapped), cpu_map_ms and
// cpu_ms (CPU time of its threads at mapping and once settled), rss_kb, anon_kb, file_kb (VmRSS,
// RssAnon, RssFile once settled), resizes and sized_ms (client size changes after mapping, and
// the time of the last one from the start), framed_ms (when the window manager first set
// _NET_FRAME_EXTENTS on it, from the start: map_ms at most when it was there at mapping, -1 when
// it never came), size (client size once settled), exit (its status).
// On failure (no window in time, or it did not close) a message on stderr and exit status 1.
//
// "Mapped" is the MapNotify of the program's own top-level window (the one whose _NET_WM_PID is
// the program's pid), not of the window manager's frame around it. The probe subscribes to the
// root window's substructure before starting the program, subscribes to each new top-level as
// its CreateNotify arrives, and so sees the MapNotify wherever the window manager reparents it.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

extern char **environ;

namespace
{

double nowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// Windows can vanish between an event and a request about them: ignore such errors.
int ignoreErrors(Display *, XErrorEvent *)
{
    return 0;
}

std::optional<long> windowPid(Display *dpy, Window w, Atom netWmPid)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    std::optional<long> pid;
    if (XGetWindowProperty(dpy, w, netWmPid, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                           &after, &data) == Success &&
        type == XA_CARDINAL && format == 32 && count == 1)
        pid = *reinterpret_cast<long *>(data);
    if (data != nullptr)
        XFree(data);
    return pid;
}

// Returns whether window w has the property name, of any type.
bool hasProperty(Display *dpy, Window w, Atom name)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    const bool set = XGetWindowProperty(dpy, w, name, 0, 0, False, AnyPropertyType, &type, &format,
                                        &count, &after, &data) == Success &&
                     type != None;
    if (data != nullptr)
        XFree(data);
    return set;
}

// Returns the kB figure of a "Name:   123 kB" line of /proc/PID/status, or -1.
long statusKb(pid_t pid, const char *name)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    const std::string prefix = std::string(name) + ":";
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, prefix.size(), prefix) == 0)
            return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
    return -1;
}

// Returns the CPU time the process's live threads have used so far, in ms, or -1.
double cpuMs(pid_t pid)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR *dir = opendir(tasks.c_str());
    if (dir == nullptr)
        return -1;
    unsigned long long ns = 0;
    while (const dirent *entry = readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        // schedstat: time on CPU in ns, time waiting, timeslices.
        std::ifstream in(tasks + "/" + entry->d_name + "/schedstat");
        unsigned long long onCpu = 0;
        if (in >> onCpu)
            ns += onCpu;
    }
    closedir(dir);
    return static_cast<double>(ns) / 1e6;
}

// Waits up to ms for the child to end; returns its wait status, or nullopt while it runs.
std::optional<int> reap(pid_t pid, double ms)
{
    const double deadline = nowMs() + ms;
    for (;;) {
        int status = 0;
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid)
            return status;
        if (r < 0 && errno != EINTR)
            return -1;
        if (nowMs() >= deadline)
            return std::nullopt;
        usleep(2000);
    }
}

bool hasEnded(pid_t pid)
{
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == pid;
}

// Handles X events until deadline, until onEvent returns true, or until the program ends;
// returns whether onEvent did.
template <class F> bool pumpEvents(Display *dpy, pid_t pid, double deadline, F &&onEvent)
{
    for (;;) {
        while (XPending(dpy) > 0) {
            XEvent ev;
            XNextEvent(dpy, &ev);
            if (onEvent(ev))
                return true;
        }
        const double left = deadline - nowMs();
        if (left <= 0 || hasEnded(pid))
            return false;
        pollfd pfd{ConnectionNumber(dpy), POLLIN, 0};
        poll(&pfd, 1, std::min(static_cast<int>(left) + 1, 20));
    }
}

int usage()
{
    std::fprintf(stderr, "usage: startup_probe [--settle MS] [--timeout MS] PROGRAM [ARGS...]\n");
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    double settleMs = 500;
    double timeoutMs = 10000;
    int first = 1;
    for (; first + 1 < argc && argv[first][0] == '-'; first += 2) {
        if (std::strcmp(argv[first], "--settle") == 0)
            settleMs = std::atof(argv[first + 1]);
        else if (std::strcmp(argv[first], "--timeout") == 0)
            timeoutMs = std::atof(argv[first + 1]);
        else
            return usage();
    }
    if (first >= argc)
        return usage();

    Display *dpy = XOpenDisplay(nullptr);
    if (dpy == nullptr) {
        std::fprintf(stderr, "startup_probe: cannot open display\n");
        return 1;
    }
    XSetErrorHandler(ignoreErrors);
    fcntl(ConnectionNumber(dpy), F_SETFD, FD_CLOEXEC);
    const Window root = DefaultRootWindow(dpy);
    const Atom netWmPid = XInternAtom(dpy, "_NET_WM_PID", False);
    const Atom wmProtocols = XInternAtom(dpy, "WM_PROTOCOLS", False);
    const Atom wmDelete = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
    const Atom frameExtents = XInternAtom(dpy, "_NET_FRAME_EXTENTS", False);
    XSelectInput(dpy, root, SubstructureNotifyMask);
    XSync(dpy, True); // the subscription is in force before the program starts

    const double start = nowMs();
    pid_t pid = 0;
    if (const int err = posix_spawnp(&pid, argv[first], nullptr, nullptr, argv + first, environ)) {
        std::fprintf(stderr, "startup_probe: cannot start %s: %s\n", argv[first],
                     std::strerror(err));
        return 1;
    }

    // Top-levels created since the start; any of them may turn out to be the program's.
    std::unordered_set<Window> created;
    // When the window manager first set each one's frame extents before it was mapped.
    std::unordered_map<Window, double> framedAt;
    Window client = None;
    double mapped = 0;
    const auto isOurs = [&](Window w) {
        const std::optional<long> owner = windowPid(dpy, w, netWmPid);
        return owner && *owner == pid;
    };
    const bool sawMap = pumpEvents(dpy, pid, start + timeoutMs, [&](const XEvent &ev) {
        if (ev.type == CreateNotify && ev.xcreatewindow.parent == root &&
            !ev.xcreatewindow.override_redirect) {
            const Window w = ev.xcreatewindow.window;
            created.insert(w);
            XSelectInput(dpy, w, StructureNotifyMask | PropertyChangeMask);
            // The subscription can come too late only if the window is already mapped.
            XWindowAttributes attrs;
            if (XGetWindowAttributes(dpy, w, &attrs) && attrs.map_state != IsUnmapped &&
                isOurs(w)) {
                XEvent map;
                if (!XCheckTypedWindowEvent(dpy, w, MapNotify, &map))
                    std::fprintf(stderr, "startup_probe: window mapped before its subscription; "
                                         "time taken late\n");
                client = w;
                mapped = nowMs();
                return true;
            }
        } else if (ev.type == PropertyNotify && ev.xproperty.atom == frameExtents) {
            framedAt.emplace(ev.xproperty.window, nowMs());
        } else if (ev.type == MapNotify && created.count(ev.xmap.window) != 0 &&
                   isOurs(ev.xmap.window)) {
            client = ev.xmap.window;
            mapped = nowMs();
            return true;
        }
        return false;
    });
    if (!sawMap) {
        if (hasEnded(pid))
            std::fprintf(stderr, "startup_probe: %s ended without mapping a window\n", argv[first]);
        else
            std::fprintf(stderr, "startup_probe: %s mapped no window within %.0f ms\n", argv[first],
                         timeoutMs);
        kill(pid, SIGKILL);
        reap(pid, 2000);
        return 1;
    }
    const double cpuAtMap = cpuMs(pid);

    // Size changes after mapping redraw a window the user already sees: count them.
    XWindowAttributes attrs{};
    XGetWindowAttributes(dpy, client, &attrs);
    int width = attrs.width, height = attrs.height, resizes = 0;
    double lastResize = mapped;
    double framed = -1;
    if (const auto it = framedAt.find(client); it != framedAt.end())
        framed = it->second;
    else if (hasProperty(dpy, client, frameExtents))
        framed = mapped;
    pumpEvents(dpy, pid, mapped + settleMs, [&](const XEvent &ev) {
        if (ev.type == PropertyNotify && ev.xproperty.window == client &&
            ev.xproperty.atom == frameExtents && framed < 0)
            framed = nowMs();
        if (ev.type == ConfigureNotify && ev.xconfigure.window == client &&
            (ev.xconfigure.width != width || ev.xconfigure.height != height)) {
            width = ev.xconfigure.width;
            height = ev.xconfigure.height;
            ++resizes;
            lastResize = nowMs();
        }
        return false;
    });
    if (hasEnded(pid)) {
        const std::optional<int> status = reap(pid, 0);
        std::fprintf(stderr, "startup_probe: %s ended before it settled (status %d)\n", argv[first],
                     status.value_or(-1));
        return 1;
    }
    const double cpu = cpuMs(pid);
    const long rss = statusKb(pid, "VmRSS");
    const long anon = statusKb(pid, "RssAnon");
    const long file = statusKb(pid, "RssFile");

    // Close it as the window manager's close button does.
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = client;
    request.xclient.message_type = wmProtocols;
    request.xclient.format = 32;
    request.xclient.data.l[0] = static_cast<long>(wmDelete);
    request.xclient.data.l[1] = CurrentTime;
    XSendEvent(dpy, client, False, NoEventMask, &request);
    XFlush(dpy);
    std::optional<int> status = reap(pid, timeoutMs);
    if (!status) {
        std::fprintf(stderr, "startup_probe: %s did not close; killed\n", argv[first]);
        kill(pid, SIGKILL);
        reap(pid, 2000);
        return 1;
    }
    XCloseDisplay(dpy);

    const int exitCode = WIFEXITED(*status) ? WEXITSTATUS(*status) : 128 + WTERMSIG(*status);
    std::printf("map_ms=%.2f cpu_map_ms=%.1f cpu_ms=%.1f rss_kb=%ld anon_kb=%ld file_kb=%ld "
                "resizes=%d sized_ms=%.2f framed_ms=%.2f size=%dx%d exit=%d\n",
                mapped - start, cpuAtMap, cpu, rss, anon, file, resizes, lastResize - start,
                framed < 0 ? -1.0 : framed - start, width, height, exitCode);
    return exitCode == 0 ? 0 : 1;
}
