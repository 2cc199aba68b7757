#pragma once
// What the Qt Test suites of the window on the offscreen platform share: a fresh window for each
// case, its controls, key strokes sent to it, and how a box watcher closes the error box here.

#include "tests/support/BoxWatcher.h"
#include "tests/support/WindowSupport.h"

#include <QObject>
#include <QString>

namespace offscreen
{

// The closing step of a box watcher for the offscreen suites: notes whether the box's text label
// is focusable as a screen reader sees it and whether a drag across it selects its text, and,
// with a reference text, what the label drew and then what it drew for the reference in its
// place; then clicks the box's OK button (its first button where it has none).
support::BoxWatcher::Close clickOk(const QString &reference = {});

// A suite of the window: each case starts with a new window, shown and active, its field focused
// and the clipboard holding "99". A suite derives from it and adds its cases as private slots.
class OffscreenSuite : public QObject, protected support::WindowUnderTest
{
    Q_OBJECT

  protected:
    // Sends the strokes to the window, which hands them to its focus widget as a keyboard would.
    void type(const support::Strokes &strokes);

  private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
};

// A suite of window_tests: `window_tests behaviour` runs it.
struct SuiteEntry {
    const char *behaviour;
    int (*run)(int argc, char *argv[]);
};

// Returns the suites that WINDOW_SUITE added, in the order their files were compiled.
std::vector<SuiteEntry> &suites();

// Adds a suite to suites() as it is constructed, before main() runs.
struct SuiteAdded {
    SuiteAdded(const char *behaviour, int (*run)(int argc, char *argv[]))
    {
        suites().push_back({behaviour, run});
    }
};

} // namespace offscreen

// At the end of tests/window/Window<Behaviour>Test.cpp: runs its class Window<Behaviour>Test, a
// suite on offscreen::OffscreenSuite, for `window_tests <Behaviour>`.
#define WINDOW_SUITE(Behaviour)                                                                    \
    static const offscreen::SuiteAdded addedWindow##Behaviour##Test(                               \
        #Behaviour, &support::runSuite<Window##Behaviour##Test>)
