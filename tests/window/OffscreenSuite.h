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

// Each runs its suite of the window in the program's application; returns qExec's status.
int runLayoutSuite(int argc, char *argv[]);
int runTypingSuite(int argc, char *argv[]);
int runKeysSuite(int argc, char *argv[]);
int runGoSuite(int argc, char *argv[]);
int runPasteSuite(int argc, char *argv[]);
int runErrorBoxSuite(int argc, char *argv[]);
int runFocusSuite(int argc, char *argv[]);

} // namespace offscreen
