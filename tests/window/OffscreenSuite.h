#pragma once
// What the Qt Test suites of the window on the offscreen platform share: a fresh window for each
// case, its controls, key strokes sent to it, and a watch that notes and closes the error box.

#include "tests/support/WindowSupport.h"

#include <QFont>
#include <QImage>
#include <QMessageBox>
#include <QObject>
#include <QTimer>

#include <functional>
#include <vector>

namespace offscreen
{

// What the box showed that the watch closed.
struct SeenBox : support::BoxShown {
    QString className;
    Qt::TextFormat format = Qt::AutoText;
    int buttons = 0;
    bool okButton = false;
    QFont labelFont;
    QString labelName; // the text label's accessible name
    Qt::FocusPolicy labelFocus = Qt::StrongFocus;
    bool labelFocusable = true; // as a screen reader sees it
    bool labelSelectedByDrag = false;
    // With a reference text: what the box's text label drew, then what it drew for the reference.
    QImage label;
    QImage reference;
};

// While it lives, polls for an application-modal window, notes what it shows and closes it with
// a click on its button, so that a test never hangs on a box it did not expect.
class BoxWatch
{
  public:
    explicit BoxWatch(int intervalMs);

    // Returns the boxes seen so far, in order.
    const std::vector<SeenBox> &seen() const { return seen_; }

    // Each box's label draws this text too, in its place, before the box is closed.
    void drawAlso(const QString &reference) { reference_ = reference; }

    // Runs first thing for each box.
    void onOpen(std::function<void()> action) { onOpen_ = std::move(action); }

  private:
    void poll();

    QTimer timer_;
    QString reference_;
    std::function<void()> onOpen_;
    std::vector<SeenBox> seen_;
};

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
