#pragma once
// What the Qt Test suites that drive the window in a real desktop session share: waits, helper
// programs, the error box closed as a user would, and the cases that every session
// runs alike.

#include "tests/support/BoxWatcher.h"
#include "tests/support/WindowSupport.h"
#include "ui/Unit1.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QObject>
#include <QTest>

#include <memory>

namespace session
{

// Generous, for a loaded machine: every wait ends as soon as its condition holds.
constexpr int kWaitMs = 10000;

// Wait up to kWaitMs for the condition and fail the test if it never holds. Unlike QTRY_*, a
// failure does not wait twice as long again to tell how late the condition came.
#define WAIT_VERIFY(condition)                                                                     \
    do {                                                                                           \
        if (!QTest::qWaitFor([&] { return bool(condition); }, session::kWaitMs))                   \
            QVERIFY(condition);                                                                    \
    } while (false)
#define WAIT_COMPARE(actual, expected)                                                             \
    do {                                                                                           \
        if (!QTest::qWaitFor([&] { return (actual) == (expected); }, session::kWaitMs))            \
            QCOMPARE(actual, expected);                                                            \
    } while (false)

// Returns whether the helper program ran to its end with status 0; input goes to its standard
// input, and its standard output to output when given.
bool run(const QString &program, const QStringList &args, const QByteArray &input = {},
         QByteArray *output = nullptr);

// Counts the events of one type that reach the objects it filters.
class EventCounter : public QObject
{
  public:
    explicit EventCounter(QEvent::Type type) : type_(type) {}

    int count = 0;

  protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == type_)
            ++count;
        return false;
    }

  private:
    QEvent::Type type_;
};

// Counts the presses of one key that reach the objects it filters.
class KeyPresses : public QObject
{
  public:
    explicit KeyPresses(Qt::Key key) : key_(key) {}

    int count = 0;

  protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == key_)
            ++count;
        return false;
    }

  private:
    Qt::Key key_;
};

// The cases every session runs alike, through the session's own input and close requests. A suite
// derives from it, implements its virtual functions, and calls setUpWindow() and tearDownWindow()
// from its init() and cleanup() slots.
class SessionSuite : public QObject, protected support::WindowUnderTest
{
    Q_OBJECT

  protected:
    // Returns whether one step of real input went through: "type TEXT" types TEXT verbatim,
    // "key K1 K2..." presses the keys named as xdotool names them (modifiers as "shift+Tab").
    virtual bool input(const QString &step) = 0;
    // Returns whether GO was pressed as a user would, with the focus in the field.
    virtual bool pressGo() = 0;
    // Returns whether the desktop was asked to close the window, as its close button does.
    virtual bool requestClose() = 0;
    // Returns how many close requests have reached the program so far.
    virtual int closeRequestsSeen() const = 0;
    // Returns whether another program came to own the clipboard with text, as after a copy there,
    // and the program sees it.
    virtual bool ownClipboard(const QString &text) = 0;

    bool inputAll(const QStringList &steps);
    // Makes a window, shows it and waits until it is active with the field focused.
    void setUpWindow();
    void tearDownWindow();
    // Checks that box showed the error for fieldText and closed on Return with OK.
    void checkBox(const support::SeenBox &box, const QString &fieldText);

    // Notes each box and, once it has the keyboard, closes it with a real Return.
    std::unique_ptr<support::BoxWatcher> boxes_;

  private slots:
    void entry_data();
    void entry();
    void tabCycle();
    void keysOnGo_data();
    void keysOnGo();
    void pasteWhole_data();
    void pasteWhole();
    void pastedTextInBox_data();
    void pastedTextInBox();
    void contextMenuKeys_data();
    void contextMenuKeys();
    void closeRequestWhileErrorBox();
    void repeatedBoxesDrawTheSameImages();
};

} // namespace session
