// A stand-in X window manager that reports a window's frame late, as some managers do: it
// announces _NET_FRAME_EXTENTS, maps windows as they ask, unframed and unreparented, and sets a
// window's extents only once the window itself asks for them by setting its property
// _STAND_IN_WM_FRAME, which a test does once the window is exposed and has looked for its frame.
//   stand_in_wm LEFT,RIGHT,TOP,BOTTOM [--reparent] -- CMD...
// It takes over the screen of DISPLAY, runs CMD, and exits with CMD's status once CMD ends.
// Extents of 0,0,0,0 report that the window has no frame. A window of north-west gravity (X's
// default) is moved by the frame's left and top edges when the extents are set, so that its frame
// takes the place the window asked for; one of static gravity stays where it is.
// With --reparent, as Mutter 48 does, it reparents a window into a frame window before mapping
// it, at first with a provisional border (kProvisional) unlike the extents it sets later, when
// the frame window takes their size; the frame window stands where the window asked to be.

#include <xcb/xcb.h>

#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

extern char **environ;

namespace
{

template <class T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

int fail(const char *what)
{
    std::fprintf(stderr, "stand_in_wm: %s\n", what);
    return 1;
}

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    const Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// Returns window's geometry, or nullptr when it is gone.
Reply<xcb_get_geometry_reply_t> geometryOf(xcb_connection_t *c, xcb_window_t window)
{
    return {xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr), &std::free};
}

// Returns whether window asks for static gravity in its WM_NORMAL_HINTS.
bool staticGravity(xcb_connection_t *c, xcb_window_t window)
{
    constexpr std::uint32_t kWinGravityFlag = 1U << 9;
    constexpr std::size_t kGravityField = 17;
    const Reply<xcb_get_property_reply_t> hints(
        xcb_get_property_reply(
            c,
            xcb_get_property(c, 0, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 0, 18),
            nullptr),
        &std::free);
    if (!hints || hints->format != 32 ||
        xcb_get_property_value_length(hints.get()) < int((kGravityField + 1) * 4))
        return false;
    const auto *fields = static_cast<const std::uint32_t *>(xcb_get_property_value(hints.get()));
    return (fields[0] & kWinGravityFlag) != 0 && fields[kGravityField] == XCB_GRAVITY_STATIC;
}

// Configures window as a configure request asks, value for value.
void configureAsAsked(xcb_connection_t *c, const xcb_configure_request_event_t &e)
{
    std::vector<std::uint32_t> values;
    const std::uint16_t mask = e.value_mask;
    const auto add = [&](std::uint16_t bit, std::uint32_t value) {
        if (mask & bit)
            values.push_back(value);
    };
    add(XCB_CONFIG_WINDOW_X, std::uint32_t(std::int32_t(e.x)));
    add(XCB_CONFIG_WINDOW_Y, std::uint32_t(std::int32_t(e.y)));
    add(XCB_CONFIG_WINDOW_WIDTH, e.width);
    add(XCB_CONFIG_WINDOW_HEIGHT, e.height);
    add(XCB_CONFIG_WINDOW_BORDER_WIDTH, e.border_width);
    add(XCB_CONFIG_WINDOW_SIBLING, e.sibling);
    add(XCB_CONFIG_WINDOW_STACK_MODE, e.stack_mode);
    xcb_configure_window(c, e.window, mask, values.data());
}

// Sets window's frame extents and moves it for its gravity.
void setExtents(xcb_connection_t *c, xcb_window_t window, xcb_atom_t extentsAtom,
                const std::array<std::uint32_t, 4> &extents)
{
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, extentsAtom, XCB_ATOM_CARDINAL, 32, 4,
                        extents.data());
    if ((extents[0] == 0 && extents[2] == 0) || staticGravity(c, window))
        return;
    const auto geometry = geometryOf(c, window);
    if (!geometry)
        return;
    const std::array<std::uint32_t, 2> position{
        std::uint32_t(geometry->x + std::int32_t(extents[0])),
        std::uint32_t(geometry->y + std::int32_t(extents[2]))};
    xcb_configure_window(c, window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, position.data());
}

// A window reparented into a frame window, and the frame it stands in now.
struct Framed {
    xcb_window_t window;
    xcb_window_t frame;
    std::array<std::uint32_t, 4> extents;
};

// The border a frame window has before its extents are set: left, right, top, bottom.
constexpr std::array<std::uint32_t, 4> kProvisional{14, 14, 29, 0};

Framed *framedWindow(std::vector<Framed> &framed, xcb_window_t window)
{
    for (Framed &f : framed)
        if (f.window == window)
            return &f;
    return nullptr;
}

// Tells a reparented window where it now stands on the screen, as ICCCM asks of a manager that
// moves its frame: a synthetic ConfigureNotify in root coordinates.
void tellPlace(xcb_connection_t *c, const Framed &f, std::int32_t x, std::int32_t y,
               std::uint32_t width, std::uint32_t height)
{
    xcb_configure_notify_event_t event{};
    event.response_type = XCB_CONFIGURE_NOTIFY;
    event.event = f.window;
    event.window = f.window;
    event.x = std::int16_t(x + std::int32_t(f.extents[0]));
    event.y = std::int16_t(y + std::int32_t(f.extents[2]));
    event.width = std::uint16_t(width);
    event.height = std::uint16_t(height);
    xcb_send_event(c, 0, f.window, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&event));
}

// Places a reparented window in its frame window, sized to the window and the frame's extents,
// the frame window's top-left corner at x, y.
void placeInFrame(xcb_connection_t *c, const Framed &f, std::int32_t x, std::int32_t y,
                  std::uint32_t width, std::uint32_t height)
{
    const auto &[left, right, top, bottom] = f.extents;
    const std::array<std::uint32_t, 4> outer{std::uint32_t(x), std::uint32_t(y),
                                             width + left + right, height + top + bottom};
    xcb_configure_window(c, f.frame,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT,
                         outer.data());
    const std::array<std::uint32_t, 4> inner{left, top, width, height};
    xcb_configure_window(c, f.window,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT,
                         inner.data());
    tellPlace(c, f, x, y, width, height);
}

// Places a reparented window in its frame window as it stands, but for what a configure request's
// mask asks: the window's own place on the screen, which its frame then goes round, and its size.
void placeAsAsked(xcb_connection_t *c, const Framed &f, std::uint16_t mask, std::int16_t x,
                  std::int16_t y, std::uint16_t width, std::uint16_t height)
{
    const auto frame = geometryOf(c, f.frame);
    const auto inner = geometryOf(c, f.window);
    if (!frame || !inner)
        return;
    placeInFrame(c, f, (mask & XCB_CONFIG_WINDOW_X) ? x - std::int32_t(f.extents[0]) : frame->x,
                 (mask & XCB_CONFIG_WINDOW_Y) ? y - std::int32_t(f.extents[2]) : frame->y,
                 (mask & XCB_CONFIG_WINDOW_WIDTH) ? width : inner->width,
                 (mask & XCB_CONFIG_WINDOW_HEIGHT) ? height : inner->height);
}

// Reparents window into a new frame window with the provisional border, where it asked to be.
Framed reparent(xcb_connection_t *c, xcb_window_t root, xcb_window_t window)
{
    Framed f{window, xcb_generate_id(c), kProvisional};
    const auto geometry = geometryOf(c, window);
    const std::int32_t x = geometry ? geometry->x : 0;
    const std::int32_t y = geometry ? geometry->y : 0;
    const std::uint32_t width = geometry ? geometry->width : 1;
    const std::uint32_t height = geometry ? geometry->height : 1;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, f.frame, root, std::int16_t(x), std::int16_t(y),
                      std::uint16_t(width + f.extents[0] + f.extents[1]),
                      std::uint16_t(height + f.extents[2] + f.extents[3]), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_reparent_window(c, window, f.frame, std::int16_t(f.extents[0]), std::int16_t(f.extents[2]));
    xcb_map_window(c, f.frame);
    tellPlace(c, f, x, y, width, height);
    return f;
}

} // namespace

int main(int argc, char *argv[])
{
    std::array<std::uint32_t, 4> extents{};
    const bool reparenting = argc > 2 && std::strcmp(argv[2], "--reparent") == 0;
    const int dashes = reparenting ? 3 : 2;
    if (argc < dashes + 2 || std::strcmp(argv[dashes], "--") != 0 ||
        std::sscanf(argv[1], "%u,%u,%u,%u", &extents[0], &extents[1], &extents[2], &extents[3]) !=
            4) {
        std::fprintf(stderr, "usage: %s LEFT,RIGHT,TOP,BOTTOM [--reparent] -- CMD...\n", argv[0]);
        return 2;
    }
    char **command = argv + dashes + 1;
    std::vector<Framed> framed;

    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(
        xcb_connect(nullptr, nullptr), &xcb_disconnect);
    xcb_connection_t *c = connection.get();
    if (xcb_connection_has_error(c))
        return fail("cannot connect to the X server");
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;

    // Only one client may redirect the root's children: the request fails beside another manager.
    const std::uint32_t rootEvents =
        XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    Reply<xcb_generic_error_t> error(
        xcb_request_check(
            c, xcb_change_window_attributes_checked(c, root, XCB_CW_EVENT_MASK, &rootEvents)),
        &std::free);
    if (error)
        return fail("another window manager runs");

    const xcb_atom_t supported = atom(c, "_NET_SUPPORTED");
    const xcb_atom_t check = atom(c, "_NET_SUPPORTING_WM_CHECK");
    const xcb_atom_t frameExtents = atom(c, "_NET_FRAME_EXTENTS");
    const xcb_atom_t wmName = atom(c, "_NET_WM_NAME");
    const xcb_atom_t utf8 = atom(c, "UTF8_STRING");
    const xcb_atom_t frameAsked = atom(c, "_STAND_IN_WM_FRAME");

    // _NET_SUPPORTED first: a client that finds the check window reads what is supported.
    const std::array<xcb_atom_t, 3> announced{supported, check, frameExtents};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, supported, XCB_ATOM_ATOM, 32,
                        announced.size(), announced.data());
    const xcb_window_t checkWindow = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, checkWindow, root, -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    const std::string name = "stand_in_wm";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, checkWindow, wmName, utf8, 8,
                        std::uint32_t(name.size()), name.data());
    for (const xcb_window_t w : {checkWindow, root})
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, check, XCB_ATOM_WINDOW, 32, 1,
                            &checkWindow);
    if (xcb_flush(c) <= 0)
        return fail("lost the X server");

    pid_t child = 0;
    if (posix_spawnp(&child, command[0], nullptr, nullptr, command, environ) != 0)
        return fail("cannot start the command");
    // Debian 12's glibc declares pidfd_open without C linkage for C++.
    const int childFd = int(syscall(SYS_pidfd_open, child, 0));
    if (childFd < 0)
        return fail("cannot watch the command");

    std::array<pollfd, 2> fds{pollfd{xcb_get_file_descriptor(c), POLLIN, 0},
                              pollfd{childFd, POLLIN, 0}};
    for (;;) {
        while (xcb_generic_event_t *event = xcb_poll_for_event(c)) {
            const Reply<xcb_generic_event_t> owned(event, &std::free);
            switch (event->response_type & 0x7f) {
            case XCB_MAP_REQUEST: {
                const auto *e = reinterpret_cast<const xcb_map_request_event_t *>(event);
                const std::uint32_t watch = XCB_EVENT_MASK_PROPERTY_CHANGE;
                xcb_change_window_attributes(c, e->window, XCB_CW_EVENT_MASK, &watch);
                if (reparenting && framedWindow(framed, e->window) == nullptr)
                    framed.push_back(reparent(c, root, e->window));
                xcb_map_window(c, e->window);
                xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, e->window, XCB_CURRENT_TIME);
                break;
            }
            case XCB_CONFIGURE_REQUEST: {
                const auto &e = *reinterpret_cast<const xcb_configure_request_event_t *>(event);
                if (const Framed *f = framedWindow(framed, e.window)) {
                    placeAsAsked(c, *f, e.value_mask, e.x, e.y, e.width, e.height);
                } else {
                    configureAsAsked(c, e);
                }
                break;
            }
            case XCB_PROPERTY_NOTIFY: {
                const auto *e = reinterpret_cast<const xcb_property_notify_event_t *>(event);
                if (e->atom != frameAsked || e->state != XCB_PROPERTY_NEW_VALUE)
                    break;
                if (Framed *f = framedWindow(framed, e->window)) {
                    xcb_change_property(c, XCB_PROP_MODE_REPLACE, f->window, frameExtents,
                                        XCB_ATOM_CARDINAL, 32, 4, extents.data());
                    f->extents = extents;
                    placeAsAsked(c, *f, 0, 0, 0, 0, 0);
                } else {
                    setExtents(c, e->window, frameExtents, extents);
                }
                break;
            }
            default:
                break;
            }
        }
        if (xcb_connection_has_error(c) || xcb_flush(c) <= 0) {
            kill(child, SIGTERM);
            return fail("lost the X server");
        }
        if (poll(fds.data(), fds.size(), -1) < 0)
            continue;
        if (fds[1].revents != 0)
            break;
    }

    int status = 0;
    if (waitpid(child, &status, 0) != child)
        return fail("lost the command");
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
