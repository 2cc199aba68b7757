// Real input into a KWin session through KWin's fake input protocol (org_kde_kwin_fake_input),
// as from a keyboard and mouse: KWin feeds it through its own input pipeline, keymap and focus.
// KWin offers the protocol only to clients it trusts, or to every client when started with
// KWIN_WAYLAND_NO_PERMISSION_CHECKS=1. Keys are those of a US keyboard.
//   kwin_input type TEXT          types the printable ASCII characters of TEXT
//   kwin_input key K1 K2...       presses and lets go each key, xdotool's names, modifiers
//                                 before it with '+' (shift+Tab, ctrl+v)
//   kwin_input move X Y           moves the pointer to X,Y of the desktop
//   kwin_input click X Y [BUTTON] moves the pointer to X,Y of the desktop and clicks BUTTON
//                                 (left, middle or right; left if left out)
//   kwin_input hold               says "ready", then stays until ended, and with it KWin's fake
//   keyboard and
//                                 pointer: while one client of the protocol is there, KWin's
//                                 seat keeps them, and a program keeps its own as calls come and
//                                 go (each call's device would be new to it, its first events
//                                 lost)
// Exits with 0 once KWin has taken every event, 1 when it cannot, 2 on a usage error.

#include "fake-input-client-protocol.h"

#include <linux/input-event-codes.h>
#include <wayland-client.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace
{

struct Key {
    unsigned code;
    bool shift;
};

// Returns the key of a US keyboard that types c, with Shift or without.
std::optional<Key> keyFor(char c)
{
    static constexpr std::string_view letters = "qwertyuiopasdfghjklzxcvbnm";
    static constexpr unsigned letterCodes[] = {
        KEY_Q, KEY_W, KEY_E, KEY_R, KEY_T, KEY_Y, KEY_U, KEY_I, KEY_O, KEY_P, KEY_A, KEY_S, KEY_D,
        KEY_F, KEY_G, KEY_H, KEY_J, KEY_K, KEY_L, KEY_Z, KEY_X, KEY_C, KEY_V, KEY_B, KEY_N, KEY_M};
    // Each key's character without Shift, then with it.
    static constexpr struct {
        unsigned code;
        char plain, shifted;
    } others[] = {
        {KEY_1, '1', '!'},         {KEY_2, '2', '@'},           {KEY_3, '3', '#'},
        {KEY_4, '4', '$'},         {KEY_5, '5', '%'},           {KEY_6, '6', '^'},
        {KEY_7, '7', '&'},         {KEY_8, '8', '*'},           {KEY_9, '9', '('},
        {KEY_0, '0', ')'},         {KEY_MINUS, '-', '_'},       {KEY_EQUAL, '=', '+'},
        {KEY_LEFTBRACE, '[', '{'}, {KEY_RIGHTBRACE, ']', '}'},  {KEY_BACKSLASH, '\\', '|'},
        {KEY_SEMICOLON, ';', ':'}, {KEY_APOSTROPHE, '\'', '"'}, {KEY_GRAVE, '`', '~'},
        {KEY_COMMA, ',', '<'},     {KEY_DOT, '.', '>'},         {KEY_SLASH, '/', '?'},
        {KEY_SPACE, ' ', ' '},
    };
    const char lower = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    if (const std::size_t at = letters.find(lower); at != std::string_view::npos)
        return Key{letterCodes[at], lower != c};
    for (const auto &k : others)
        if (c == k.plain || c == k.shifted)
            return Key{k.code, c != k.plain};
    return std::nullopt;
}

// Returns the code of a key by xdotool's name (a single character names its key), or nothing.
std::optional<unsigned> namedKey(std::string_view name)
{
    static constexpr struct {
        std::string_view name;
        unsigned code;
    } names[] = {
        {"Return", KEY_ENTER},
        {"KP_Enter", KEY_KPENTER},
        {"Tab", KEY_TAB},
        {"space", KEY_SPACE},
        {"Escape", KEY_ESC},
        {"BackSpace", KEY_BACKSPACE},
        {"Delete", KEY_DELETE},
        {"Insert", KEY_INSERT},
        {"Home", KEY_HOME},
        {"End", KEY_END},
        {"Left", KEY_LEFT},
        {"Right", KEY_RIGHT},
        {"Up", KEY_UP},
        {"Down", KEY_DOWN},
        {"minus", KEY_MINUS},
        {"shift", KEY_LEFTSHIFT},
        {"Shift_L", KEY_LEFTSHIFT},
        {"ctrl", KEY_LEFTCTRL},
        {"Control_L", KEY_LEFTCTRL},
        {"alt", KEY_LEFTALT},
        {"Alt_L", KEY_LEFTALT},
    };
    for (const auto &n : names)
        if (n.name == name)
            return n.code;
    if (name.size() == 1)
        if (const std::optional<Key> key = keyFor(name.front()); key && !key->shift)
            return key->code;
    return std::nullopt;
}

// The one event of a step: a key or a button, pressed or let go, or a pointer motion.
struct Event {
    enum Kind { KeyPress, KeyRelease, ButtonPress, ButtonRelease, Motion } kind;
    unsigned code = 0;
    double x = 0, y = 0;
};

void tap(std::vector<Event> &events, const std::vector<unsigned> &held, unsigned code)
{
    for (const unsigned m : held)
        events.push_back({Event::KeyPress, m});
    events.push_back({Event::KeyPress, code});
    events.push_back({Event::KeyRelease, code});
    for (auto m = held.rbegin(); m != held.rend(); ++m)
        events.push_back({Event::KeyRelease, *m});
}

// Returns the events that args ask for, or nothing after saying what is wrong.
std::optional<std::vector<Event>> parse(int argc, char **argv)
{
    std::vector<Event> events;
    const std::string_view command = argc > 1 ? argv[1] : "";
    if (command == "type" && argc == 3) {
        for (const char *c = argv[2]; *c != '\0'; ++c) {
            const std::optional<Key> key = keyFor(*c);
            if (!key) {
                std::fprintf(stderr, "kwin_input: cannot type '%c'\n", *c);
                return std::nullopt;
            }
            tap(events, key->shift ? std::vector<unsigned>{KEY_LEFTSHIFT} : std::vector<unsigned>{},
                key->code);
        }
    } else if (command == "key" && argc > 2) {
        for (int i = 2; i < argc; ++i) {
            std::vector<unsigned> held;
            std::string_view rest = argv[i];
            for (std::size_t plus; (plus = rest.find('+')) != std::string_view::npos && plus > 0;
                 rest.remove_prefix(plus + 1)) {
                const std::optional<unsigned> modifier = namedKey(rest.substr(0, plus));
                if (!modifier) {
                    std::fprintf(stderr, "kwin_input: unknown key in '%s'\n", argv[i]);
                    return std::nullopt;
                }
                held.push_back(*modifier);
            }
            const std::optional<unsigned> code = namedKey(rest);
            if (!code) {
                std::fprintf(stderr, "kwin_input: unknown key '%s'\n", argv[i]);
                return std::nullopt;
            }
            tap(events, held, *code);
        }
    } else if (command == "move" && argc == 4) {
        char *end1 = nullptr, *end2 = nullptr;
        const double x = std::strtod(argv[2], &end1), y = std::strtod(argv[3], &end2);
        if (*end1 != '\0' || *end2 != '\0') {
            std::fprintf(stderr, "kwin_input: bad move\n");
            return std::nullopt;
        }
        events.push_back({Event::Motion, 0, x, y});
    } else if (command == "hold" && argc == 2) {
    } else if (command == "click" && (argc == 4 || argc == 5)) {
        const std::string_view name = argc == 5 ? argv[4] : "left";
        const unsigned button = name == "left"     ? BTN_LEFT
                                : name == "middle" ? BTN_MIDDLE
                                : name == "right"  ? BTN_RIGHT
                                                   : 0;
        char *end1 = nullptr, *end2 = nullptr;
        const double x = std::strtod(argv[2], &end1), y = std::strtod(argv[3], &end2);
        if (button == 0 || *end1 != '\0' || *end2 != '\0') {
            std::fprintf(stderr, "kwin_input: bad click\n");
            return std::nullopt;
        }
        events.push_back({Event::Motion, 0, x, y});
        events.push_back({Event::ButtonPress, button});
        events.push_back({Event::ButtonRelease, button});
    } else {
        std::fprintf(
            stderr,
            "usage: kwin_input type TEXT | key KEY... | move X Y | click X Y [BUTTON] | hold\n");
        return std::nullopt;
    }
    return events;
}

struct Globals {
    org_kde_kwin_fake_input *input = nullptr;
};

void global(void *data, wl_registry *registry, uint32_t name, const char *interface,
            uint32_t version)
{
    // Version 4 brought keys.
    if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4)
        static_cast<Globals *>(data)->input = static_cast<org_kde_kwin_fake_input *>(
            wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4));
}

void globalRemove(void *, wl_registry *, uint32_t) {}

const wl_registry_listener registryListener = {global, globalRemove};

} // namespace

int main(int argc, char **argv)
{
    const std::optional<std::vector<Event>> events = parse(argc, argv);
    if (!events)
        return 2;

    wl_display *display = wl_display_connect(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "kwin_input: cannot connect to the Wayland display\n");
        return 1;
    }
    Globals globals;
    wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, &globals);
    wl_display_roundtrip(display);
    if (globals.input == nullptr) {
        std::fprintf(stderr,
                     "kwin_input: the compositor offers no org_kde_kwin_fake_input of "
                     "version 4 (KWin offers it with KWIN_WAYLAND_NO_PERMISSION_CHECKS=1)\n");
        wl_display_disconnect(display);
        return 1;
    }
    org_kde_kwin_fake_input_authenticate(globals.input, "kwin_input", "test input");
    if (events->empty()) {
        // Says when KWin has the devices.
        if (wl_display_roundtrip(display) < 0)
            return 1;
        std::printf("ready\n");
        std::fflush(stdout);
        while (wl_display_dispatch(display) >= 0) {
        }
        return 0;
    }
    bool taken = true;
    for (const Event &e : *events) {
        switch (e.kind) {
        case Event::KeyPress:
        case Event::KeyRelease:
            org_kde_kwin_fake_input_keyboard_key(globals.input, e.code,
                                                 e.kind == Event::KeyPress
                                                     ? WL_KEYBOARD_KEY_STATE_PRESSED
                                                     : WL_KEYBOARD_KEY_STATE_RELEASED);
            break;
        case Event::ButtonPress:
        case Event::ButtonRelease:
            org_kde_kwin_fake_input_button(globals.input, e.code,
                                           e.kind == Event::ButtonPress
                                               ? WL_POINTER_BUTTON_STATE_PRESSED
                                               : WL_POINTER_BUTTON_STATE_RELEASED);
            break;
        case Event::Motion:
            org_kde_kwin_fake_input_pointer_motion_absolute(
                globals.input, wl_fixed_from_double(e.x), wl_fixed_from_double(e.y));
            break;
        }
        // KWin has handled a request once it answers the round trip that follows it. A click
        // whose release came in the same burst as its press was seen by KWin's title bar as a
        // press held: the pointer's events go one at a time.
        if (e.kind != Event::KeyPress && e.kind != Event::KeyRelease)
            taken = taken && wl_display_roundtrip(display) >= 0;
    }
    taken = taken && wl_display_roundtrip(display) >= 0;
    // Version 5's destructor request is not sent to a version 4 object.
    wl_proxy_destroy(reinterpret_cast<wl_proxy *>(globals.input));
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    if (!taken)
        std::fprintf(stderr, "kwin_input: the compositor did not take the events\n");
    return taken ? 0 : 1;
}
