// window_tests BEHAVIOUR [Qt Test arguments]: runs the window's suite of that behaviour.

#include "tests/window/OffscreenSuite.h"

#include <cstdio>
#include <cstring>
#include <vector>

// Runs the one suite whose behaviour equals the first argument and returns its result; with no
// match it lists the behaviours and returns 2. The list is a local static, so it exists whichever
// file's static initialisation asks for it first.
std::vector<offscreen::SuiteEntry> &offscreen::suites()
{
    static std::vector<SuiteEntry> added;
    return added;
}

int main(int argc, char *argv[])
{
    for (const offscreen::SuiteEntry &suite : offscreen::suites()) {
        if (argc < 2 || std::strcmp(argv[1], suite.behaviour) != 0)
            continue;
        // The program's name, then Qt Test's arguments.
        std::vector<char *> args{argv[0]};
        args.insert(args.end(), argv + 2, argv + argc);
        int count = static_cast<int>(args.size());
        // Added after count is taken: like argv, the array ends in a null that is not counted.
        args.push_back(nullptr);
        return suite.run(count, args.data());
    }
    std::fprintf(stderr, "usage: %s BEHAVIOUR [Qt Test arguments]; BEHAVIOUR is one of:",
                 argc > 0 ? argv[0] : "window_tests");
    for (const offscreen::SuiteEntry &suite : offscreen::suites())
        std::fprintf(stderr, " %s", suite.behaviour);
    std::fputc('\n', stderr);
    return 2;
}
