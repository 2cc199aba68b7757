/*
 * Drives the cube root window with synthetic keys, clicks, drops and input-method events and
 * compares the field, the result labels and the error box with expected values. init() builds a
 * new TForm1 for each test row, finds its controls by name and waits until the window is active,
 * because focus and keys depend on that; cleanup() destroys it. Keys are described as Stroke
 * values and sent by type(). A press of GO may open a modal box that holds up the click, so a
 * BoxWatch must be alive by then: its timer runs inside the box's event loop, records a SeenBox
 * and closes the box.
 */
#include "arith/IntCubeRoot.h"
#include "convert/IntegerText.h"
#include "forms/Application.h"
#include "forms/Controls.h"
#include "forms/KeyPreview.h"
#include "integration/Style.h"
#include "ui/Unit1.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QClipboard>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QProxyStyle>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace
{

// One key press and release as the platform reports it.
struct Stroke {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    // Kept apart from the key code because one key can arrive with different texts: filter_data()
    // sends Ctrl+V both with its control code and with a plain v.
    QString text;
};
using Strokes = QList<Stroke>;

// A printable character; capitals come with Shift, as from a keyboard.
Stroke typed(QChar c)
{
    const Qt::Key key =
        c.unicode() < 0x80 ? QTest::asciiToKey(c.toLatin1()) : Qt::Key(c.toUpper().unicode());
    // Only capital letters get Shift; a $ comes without it, whatever the keyboard layout would
    // need.
    return {key, c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier, QString(c)};
}

// One stroke per UTF-16 unit, so a character outside the basic plane would be sent as two strokes.
Strokes typing(const QString &text)
{
    Strokes strokes;
    for (const QChar c : text)
        strokes << typed(c);
    return strokes;
}

// Ctrl+letter carries its control code as text, as on X11.
Stroke ctrl(Qt::Key letter, Qt::KeyboardModifiers more = Qt::NoModifier)
{
    // Holds for A to Z only: Key_A gives 1, Key_C gives 3 and Key_V gives 0x16.
    return {letter, Qt::ControlModifier | more, QString(QChar(letter - Qt::Key_A + 1))};
}

// The empty default text suits keys that produce no character, such as Home and the arrows.
Stroke key(Qt::Key code, Qt::KeyboardModifiers modifiers = Qt::NoModifier, QString text = {})
{
    return {code, modifiers, text};
}

const Stroke kBackspace = key(Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
const Stroke kTab = key(Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
// Qt reports Shift+Tab as a key of its own, Key_Backtab, with Shift still set.
const Stroke kBacktab = key(Qt::Key_Backtab, Qt::ShiftModifier);
const Stroke kReturn = key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
// The keypad's Enter has a key code different from Return's, so both need a test.
const Stroke kEnter = key(Qt::Key_Enter, Qt::KeypadModifier, QStringLiteral("\r"));
const Stroke kEscape = key(Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
const Stroke kSpace = key(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
const Stroke kHome = key(Qt::Key_Home);
// Delete carries a control character as its text although it edits, so a filter that looks at the
// text alone has to let it by.
const Stroke kDelete = key(Qt::Key_Delete, Qt::NoModifier, QStringLiteral("\x7f"));

// The box's text for a field text as it shows it: the program's words.
QString boxText(const QString &shown)
{
    return QLatin1Char('\'') + shown + QStringLiteral("' is not a valid integer value.");
}

// The same with the text isolated in FSI ... PDI, the whole led by LRM.
QString isolatedBoxText(const QString &shown)
{
    // The leading LRM makes the line start left to right, and the isolate keeps right-to-left text
    // from reordering the quotes and words around it.
    return QStringLiteral("\u200e'\u2068") + shown +
           QStringLiteral("\u2069' is not a valid integer value.");
}

// What the box showed that the watch closed.
struct SeenBox {
    // The one member filled in for a modal window that is not a QMessageBox; the others then keep
    // their defaults.
    QString className;
    QString text;
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    Qt::TextFormat format = Qt::AutoText;
    int buttons = 0;
    bool okButton = false;
    QFont labelFont;
    QString labelName; // the text label's accessible name
    // This default and the next are the values the focus test rejects, so a box whose label was
    // not found fails instead of passing.
    Qt::FocusPolicy labelFocus = Qt::StrongFocus;
    bool labelFocusable = true; // as a screen reader sees it
    bool labelSelectedByDrag = false;
    // With a reference text: what the box's text label drew, then what it drew for the reference.
    QImage label;
    // Both images stay null when no reference was given or the label was not found.
    QImage reference;
};

// While it lives, polls for an application-modal window, notes what it shows and closes it with
// a click on its button, so that a test never hangs on a box it did not expect.
class BoxWatch
{
  public:
    // Polling starts at once, so the watch must be built before the click that may open a box. An
    // interval of 0 fires whenever the event loop has nothing else to do.
    explicit BoxWatch(int intervalMs)
    {
        timer_.setInterval(intervalMs);
        // The lambda holds this, and the connection ends with timer_, a member, so it cannot
        // outlive the watch.
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start();
    }

    // The reference is good only while the watch lives; callers that need the list longer copy it.
    const std::vector<SeenBox> &seen() const { return seen_; }

    // Each box's label draws this text too, in its place, before the box is closed.
    void drawAlso(const QString &reference) { reference_ = reference; }

    // Runs first thing for each box.
    void onOpen(std::function<void()> action) { onOpen_ = std::move(action); }

  private:
    // Runs from the event loop of the open box, while the click that opened it has not yet
    // returned.
    void poll()
    {
        // Without a modal window this round does nothing and the next tick looks again.
        QWidget *modal = QApplication::activeModalWidget();
        if (modal == nullptr)
            return;
        SeenBox s;
        // Comes before anything is read, so that the notes show the box after a style change made
        // by the action.
        if (onOpen_)
            onOpen_();
        s.className = QString::fromLatin1(modal->metaObject()->className());
        // Any other modal window is recorded by class and closed, so the caller's check fails and
        // the test does not hang.
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (box == nullptr) {
            seen_.push_back(s);
            modal->close();
            return;
        }
        s.text = box->text();
        s.title = box->windowTitle();
        s.icon = box->icon();
        s.format = box->textFormat();
        s.buttons = int(box->buttons().size());
        QAbstractButton *ok = box->button(QMessageBox::Ok);
        s.okButton = ok != nullptr;
        // The name Qt gives the label that holds a message box's text.
        if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))) {
            s.labelFont = label->font();
            s.labelName = label->accessibleName();
            // A null string means that no reference was asked for; an empty one would still be
            // drawn.
            if (!reference_.isNull()) {
                // The order matters: the image of the box's own text must be taken before the
                // reference overwrites it. The label, its font and its palette are the same for
                // both, so a difference comes from the text.
                s.label = label->grab().toImage();
                label->setText(reference_);
                s.reference = label->grab().toImage();
            }
            s.labelFocus = label->focusPolicy();
            // If the label has no accessible interface, labelFocusable stays true.
            if (QAccessibleInterface *a = QAccessible::queryAccessibleInterface(label))
                s.labelFocusable = a->state().focusable;
            // A drag across the whole label, as a user selects its text.
            const int y = label->height() / 2;
            // From one pixel inside the left edge to one inside the right, at half height. After
            // drawAlso() the label holds the reference text by now.
            QTest::mousePress(label, Qt::LeftButton, {}, QPoint(1, y));
            QTest::mouseMove(label, QPoint(label->width() - 2, y));
            QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(label->width() - 2, y));
            s.labelSelectedByDrag = label->hasSelectedText();
        }
        seen_.push_back(s);
        // OK is preferred, then the first button; value(0) gives null on an empty list, and the
        // box is then rejected so that it still closes.
        if (QAbstractButton *b = ok ? ok : box->buttons().value(0))
            QTest::mouseClick(b, Qt::LeftButton);
        else
            box->reject();
    }

    QTimer timer_;
    QString reference_;
    std::function<void()> onOpen_;
    // Oldest first and never emptied, so one watch can serve many clicks when the caller compares
    // counts.
    std::vector<SeenBox> seen_;
};

// Null until initTestCase() installs the filter below, which passes messages on through it.
QtMessageHandler previousHandler = nullptr;

// The offscreen platform says this for every fixed-size dialog; it says nothing about the program.
void dropSizeHintNotice(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Compares the whole message, so a notice with any other wording still gets through.
    if (message == QLatin1String("This plugin does not support propagateSizeHints()"))
        return;
    // Handed on, so that other warnings still reach the handler that was there before.
    previousHandler(type, context, message);
}

// A style whose message boxes ask for the text interaction given.
class BoxTextStyle : public QProxyStyle
{
  public:
    // The flags are fixed for the life of the style; a change while a box is open takes a new
    // style object.
    explicit BoxTextStyle(Qt::TextInteractionFlags flags) : flags_(flags) {}

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returned) const override
    {
        // Only this hint is replaced, so the box otherwise looks and behaves as under the base
        // style.
        if (hint == SH_MessageBox_TextInteractionFlags)
            return int(flags_);
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }

  private:
    Qt::TextInteractionFlags flags_;
};

} // namespace

// Lets a Stroke be stored in a QVariant, which is how test data columns hold their values.
// QList<Stroke> follows from it. It must stand outside the namespace and before the first
// addColumn() that uses the type.
Q_DECLARE_METATYPE(Stroke)

class WindowTest : public QObject
{
    Q_OBJECT

  private slots:
    // Qt Test calls these four by name: the first two once around the whole run, init() and
    // cleanup() around each data row.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    // Each slot from here on is a test, run in this order; a slot ending in _data only supplies
    // the rows for the test of the same name.
    void opensReady();
    void controls_data();
    void controls();
    void resultLabels_data();
    void resultLabels();
    void windowProperties();
    void placedInsideScreen();

    void filter_data();
    void filter();
    void judgesFieldWhileButtonFocused_data();
    void judgesFieldWhileButtonFocused();
    void inputMethodCommit_data();
    void inputMethodCommit();

    void tabCycle_data();
    void tabCycle();
    void keysOnGo_data();
    void keysOnGo();

    void go_data();
    void go();
    void randomTexts();
    void insertWhole_data();
    void insertWhole();
    void contextMenu();

    void boxShowsTextWhole_data();
    void boxShowsTextWhole();
    void boxDrawsTextInPlace_data();
    void boxDrawsTextInPlace();
    void boxDrawsSymbols();
    void boxMessageTakesNoFocus_data();
    void boxMessageTakesNoFocus();

  private:
    void type(const Strokes &strokes);
    void checkUsableAfterBox();
    // A null reference, the default, leaves the drawing step out.
    std::vector<SeenBox> pressGo(const QString &text, const QString &reference = {});

    // Owns the window and through it the controls below.
    std::unique_ptr<TForm1> form_;
    // This and the next three point at children of form_, are set by init() and dangle once
    // cleanup() has run.
    QLineEdit *edit_ = nullptr;
    QLabel *root_ = nullptr;
    QLabel *remainder_ = nullptr;
    QPushButton *go_ = nullptr;
};

void WindowTest::initTestCase()
{
    // The returned handler must be kept: dropSizeHintNotice() calls it and cleanupTestCase() puts
    // it back.
    previousHandler = qInstallMessageHandler(dropSizeHintNotice);
    // main() has to build the application before the test object runs.
    QVERIFY(TApplication::instance() != nullptr);
    // go() expects the same title on the error box.
    QCOMPARE(TApplication::instance()->title(), QStringLiteral("window_tests"));
}

void WindowTest::cleanupTestCase()
{
    qInstallMessageHandler(previousHandler);
}

void WindowTest::init()
{
    // A new window per row, so no text, focus, selection or undo step carries over from the row
    // before.
    form_ = std::make_unique<TForm1>();
    edit_ = form_->findChild<QLineEdit *>(QStringLiteral("numberEdit"));
    root_ = form_->findChild<QLabel *>(QStringLiteral("rootlabel"));
    remainder_ = form_->findChild<QLabel *>(QStringLiteral("remainderlabel"));
    go_ = form_->findChild<QPushButton *>(QStringLiteral("GoBtn"));
    // Checked before first use, since findChild() gives null for an unknown name or an unfitting
    // type.
    QVERIFY(edit_ && root_ && remainder_ && go_);
    form_->show();
    // Without an active window there is no focus widget, and the strokes would have nowhere to go.
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    // A known clipboard: filter() checks that refused keys leave it alone, and its Shift+Insert
    // row pastes this 99.
    QGuiApplication::clipboard()->setText(QStringLiteral("99"));
}

void WindowTest::cleanup()
{
    // Runs after a failed row too, so a broken window does not reach the next one.
    form_.reset();
}

// Sends the strokes to the window, which hands them to its focus widget as a keyboard would.
void WindowTest::type(const Strokes &strokes)
{
    // Sent to the QWindow and not to a widget, so a Tab within the list redirects the strokes
    // after it.
    for (const Stroke &s : strokes)
        QTest::sendKeyEvent(QTest::Click, form_->windowHandle(), s.key, s.text, s.modifiers);
}

void WindowTest::opensReady()
{
    // filter() starts typing without moving the focus and relies on this.
    QCOMPARE(QApplication::focusWidget(), edit_);
    QVERIFY(edit_->text().isEmpty());
    QVERIFY(root_->text().isEmpty());
    QVERIFY(remainder_->text().isEmpty());
}

void WindowTest::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QString>("text");
    // True for the three captions, which may come out wider than designed; see controls().
    QTest::addColumn<bool>("growsToFit");

    const QString arial = QStringLiteral("Arial");
    const QString courier = QStringLiteral("Courier New");
    QTest::newRow("Label1") << "Label1"
                            << "QLabel" << QRect(112, 8, 52, 18) << arial << false << "number"
                            << true;
    // Rectangles are relative to the form, the parent that controls() checks for each of them.
    QTest::newRow("numberEdit") << "numberEdit"
                                << "TEdit" << QRect(112, 32, 161, 26) << courier << true << ""
                                << false;
    QTest::newRow("Label2") << "Label2"
                            << "QLabel" << QRect(112, 72, 27, 18) << arial << false << "root"
                            << true;
    QTest::newRow("rootlabel") << "rootlabel"
                               << "QLabel" << QRect(112, 96, 161, 23) << courier << true << ""
                               << false;
    QTest::newRow("Label3") << "Label3"
                            << "QLabel" << QRect(112, 136, 71, 18) << arial << false << "remainder"
                            << true;
    QTest::newRow("remainderlabel")
        << "remainderlabel"
        << "QLabel" << QRect(112, 160, 161, 23) << courier << true << "" << false;
    QTest::newRow("GoBtn") << "GoBtn"
                           << "TButton" << QRect(16, 32, 75, 25) << arial << true << "GO" << false;
}

void WindowTest::controls()
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QRect, geometry);
    QFETCH(QString, family);
    QFETCH(bool, bold);
    QFETCH(QString, text);
    QFETCH(bool, growsToFit);

    auto *w = form_->findChild<QWidget *>(name);
    QVERIFY(w != nullptr);
    QCOMPARE(w->parentWidget(), form_.get());
    // className() names the most derived class that has its own meta-object, so TEdit and TButton
    // are told from the Qt classes.
    QCOMPARE(QString::fromLatin1(w->metaObject()->className()), className);
    QCOMPARE(w->font().family(), family);
    // A font sized in points would answer -1 here.
    QCOMPARE(w->font().pixelSize(), 16);
    QCOMPARE(w->font().bold(), bold);
    QCOMPARE(w->property("text").toString(), text);
    // The height and corner of a caption stay fixed; its width may only grow, and must hold the
    // text in the font really used.
    if (growsToFit) {
        QCOMPARE(w->pos(), geometry.topLeft());
        QCOMPARE(w->height(), geometry.height());
        QVERIFY2(w->width() >= geometry.width(), qPrintable(QString::number(w->width())));
        QVERIFY2(w->fontMetrics().horizontalAdvance(text) <= w->width(),
                 qPrintable(QString::number(w->width())));
    } else {
        // No tolerance: a pixel off in any direction fails.
        QCOMPARE(w->geometry(), geometry);
    }
}

void WindowTest::resultLabels_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("rootlabel") << "rootlabel";
    QTest::newRow("remainderlabel") << "remainderlabel";
}

void WindowTest::resultLabels()
{
    QFETCH(QString, name);
    auto *label = form_->findChild<QLabel *>(name);
    QVERIFY(label != nullptr);
    QCOMPARE(label->frameShadow(), QFrame::Sunken);
    // A shadow alone would not show, as it needs a frame shape to be drawn with.
    QVERIFY(label->frameShape() != QFrame::NoFrame);
    // The result labels stay out of the Tab cycle, which tabCycle() expects to have two stops.
    QCOMPARE(label->focusPolicy(), Qt::NoFocus);
    QCOMPARE(label->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    QCOMPARE(label->textFormat(), Qt::PlainText);
    // The longest result there is still fits inside the frame.
    const int room = label->contentsRect().width() - label->indent();
    // indent() is taken off because the text starts that far inside the contents rectangle.
    QVERIFY2(label->fontMetrics().horizontalAdvance(QStringLiteral("-2147483648")) <= room,
             qPrintable(QString::number(room)));
}

void WindowTest::windowProperties()
{
    QCOMPARE(form_->objectName(), QStringLiteral("Form1"));
    QCOMPARE(QString::fromLatin1(form_->metaObject()->className()), QStringLiteral("TForm1"));
    QCOMPARE(form_->windowTitle(), QStringLiteral("Integer cube root  tester"));
    QCOMPARE(form_->font().family(), QStringLiteral("Arial"));
    QCOMPARE(form_->font().pixelSize(), 16);
    QVERIFY(!form_->font().bold());
    QCOMPARE(form_->windowType(), Qt::Window);
    // A title bar and a resizable border: neither of the flags that would take them away may be
    // set.
    QVERIFY(!(form_->windowFlags() & (Qt::FramelessWindowHint | Qt::MSWindowsFixedSizeDialogHint)));
    QVERIFY(form_->minimumSize() != form_->maximumSize());

    // In UTF-16 units. The nine also bounds randomTexts() and the rows of insertWhole_data().
    QCOMPARE(edit_->maxLength(), 9);
    QVERIFY(edit_->focusPolicy() & Qt::TabFocus);
    QVERIFY(go_->focusPolicy() & Qt::TabFocus);
    // Goes with keysOnGo(), where Return in the field must not press GO.
    QVERIFY(!go_->autoDefault());
    QVERIFY(!go_->isDefault());
}

void WindowTest::placedInsideScreen()
{
    // right() and bottom() name the last pixel inside the area, so an edge is one more.
    const QRect area = form_->screen()->availableGeometry();
    // The expected rectangle holds only where the window has to be moved left and its 230 pixels
    // fit below y 112; other screens skip the test.
    if (area.right() + 1 >= 1280 + 310 || area.bottom() + 1 < 112 + 230)
        QSKIP("the screen is not the small offscreen one this expects");
    // The framed window keeps its designed size; only its left edge moves to fit.
    QTRY_COMPARE(form_->frameGeometry(), QRect(area.right() + 1 - 310, 112, 310, 230));
}

void WindowTest::filter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("selectAll");
    // -1 leaves the caret where setText() puts it, at the end.
    QTest::addColumn<int>("caret");
    QTest::addColumn<Strokes>("strokes");
    QTest::addColumn<QString>("expected");
    // The text still selected afterwards, which shows whether a refused key left the selection
    // alone.
    QTest::addColumn<QString>("selected");

    // Each field state with the characters it takes; the rest of the alphabet is refused.
    struct State {
        // What the field holds before the single key.
        const char *text;
        // Each character not listed must leave the field unchanged.
        const char *accepts;
    };
    // An empty field refuses 0; a minus or $ is taken only there. Letters need a $ in first place,
    // so "1$" takes decimal digits only, and they are taken in lower case only.
    const State states[] = {
        {"", "123456789-$"},  {"12", "0123456789"},      {"$1f", "0123456789abcdef"},
        {"-", "0123456789"},  {"$", "0123456789abcdef"}, {"0", "0123456789"},
        {"1$", "0123456789"},
    };
    // 31 characters, so the seven states make 217 rows.
    const QString alphabet = QStringLiteral("0123456789-$abcdefABCDEF+xX .g\u00e9");
    for (const State &state : states) {
        const QString text = QString::fromLatin1(state.text);
        for (const QChar c : alphabet) {
            // An accepted character is appended, since the caret stands at the end.
            const bool accepted = QString::fromLatin1(state.accepts).contains(c);
            QTest::addRow("\"%s\" + '%s'", state.text, qPrintable(QString(c)))
                << text << false << -1 << Strokes{typed(c)} << (accepted ? text + c : text)
                << QString();
        }
    }

    // Caret at the end and nothing selected, before or after.
    const auto row = [](const char *name, const char *text, const Strokes &strokes,
                        const char *expected) {
        QTest::newRow(name) << QString::fromLatin1(text) << false << -1 << strokes
                            << QString::fromLatin1(expected) << QString();
    };
    // For rows in which the place of the caret matters; 0 is in front of the first character.
    const auto rowAt = [](const char *name, const char *text, int caret, const Strokes &strokes,
                          const char *expected) {
        QTest::newRow(name) << QString::fromLatin1(text) << false << caret << strokes
                            << QString::fromLatin1(expected) << QString();
    };
    // The whole text is selected first; the last argument is what must still be selected.
    const auto rowSelected = [](const char *name, const char *text, const Strokes &strokes,
                                const char *expected, const char *selected) {
        QTest::newRow(name) << QString::fromLatin1(text) << true << -1 << strokes
                            << QString::fromLatin1(expected) << QString::fromLatin1(selected);
    };

    row("Backspace", "12", {kBackspace}, "1");
    row("Backspace on empty", "", {kBackspace}, "");
    row("Backspace after $", "$", {kBackspace}, "");
    // Refused, unlike the plain Backspace above: it carries a different control character.
    row("Ctrl+Backspace", "1234", {key(Qt::Key_Backspace, Qt::ControlModifier, "\x7f")}, "1234");
    row("keypad 5", "", {key(Qt::Key_5, Qt::KeypadModifier, "5")}, "5");
    // Refused whichever text comes with it; the next row sends a printable v.
    row("Ctrl+V", "12", {ctrl(Qt::Key_V)}, "12");
    row("Ctrl+V, text v", "12", {key(Qt::Key_V, Qt::ControlModifier, "v")}, "12");
    row("Ctrl+Shift+V", "12", {ctrl(Qt::Key_V, Qt::ShiftModifier)}, "12");
    // Shift+Insert carries no text and gets past the filter, adding the 99 that init() put on the
    // clipboard.
    row("Shift+Insert pastes", "12", {key(Qt::Key_Insert, Qt::ShiftModifier)}, "1299");
    // 3 stays, so the undo key was refused.
    row("Ctrl+Z after typing", "12", {typed('3'), ctrl(Qt::Key_Z)}, "123");
    row("Ctrl+A", "123", {ctrl(Qt::Key_A)}, "123");
    // Had Ctrl+A selected the text, the 4 would have replaced it; it is appended.
    row("Ctrl+A then 4", "123", {ctrl(Qt::Key_A), typed('4')}, "1234");
    // The unchanged selection tells little here; filter() also checks that the clipboard still
    // holds 99.
    rowSelected("Ctrl+C", "123", {ctrl(Qt::Key_C)}, "123", "123");
    rowSelected("Ctrl+X", "123", {ctrl(Qt::Key_X)}, "123", "123");
    row("Return", "12", {kReturn}, "12");
    row("Escape", "12", {kEscape}, "12");

    // The key is judged by the text before it is replaced: $1f takes an a, although the field then
    // holds a lone a.
    rowSelected("all of $1f + a", "$1f", {typed('a')}, "a", "");
    rowSelected("all of 123 + 7", "123", {typed('7')}, "7", "");
    // For the same reason 0 is taken here, though an empty field refuses it.
    rowSelected("all of 123 + 0", "123", {typed('0')}, "0", "");
    rowSelected("all of 123 + Backspace", "123", {kBackspace}, "", "");
    // Refused because the field is not empty, and the selection survives the refusal.
    rowSelected("all of 123 + -", "123", {typed('-')}, "123", "123");
    rowSelected("all of 123 + $", "123", {typed('$')}, "123", "123");

    rowAt("0 in the middle", "12", 1, {typed('0')}, "102");
    rowAt("0 in front", "12", 0, {typed('0')}, "012");
    // The caret makes no difference: the field has text, so the minus is refused even in first
    // place.
    rowAt("- in front of 5", "5", 0, {typed('-')}, "5");
    // The $ in the text admits the a, even in front of it.
    rowAt("a in front of $f", "$f", 0, {typed('a')}, "a$f");
    row("typed -0", "", typing("-0"), "-0");
    row("typed $0", "", typing("$0"), "$0");
    row("typed 5, Home, 0", "", {typed('5'), kHome, typed('0')}, "05");
    // Shows that typing can produce a text GO rejects; "5-" is among go_data()'s invalid rows.
    row("typed -, Home, 5", "", {typed('-'), kHome, typed('5')}, "5-");
    // The refused x leaves -5, which then takes the 0.
    row("typed -5x0", "", typing("-5x0"), "-50");
    row("typed $Ff", "", typing("$Ff"), "$f");
    row("ninth character", "12345678", {typed('9')}, "123456789");
    // The filter admits the digit, but the field is full at nine.
    row("tenth character", "123456789", {typed('1')}, "123456789");

    row("Left, 5", "12", {key(Qt::Key_Left), typed('5')}, "152");
    rowAt("End, 3", "12", 0, {key(Qt::Key_End), typed('3')}, "123");
    // From caret 1 Delete removes the 2.
    rowAt("Delete", "123", 1, {kDelete}, "13");
    QTest::newRow("Shift+Home selects")
        << QStringLiteral("123") << false << -1 << Strokes{key(Qt::Key_Home, Qt::ShiftModifier)}
        << QStringLiteral("123") << QStringLiteral("123");
}

void WindowTest::filter()
{
    QFETCH(QString, text);
    QFETCH(bool, selectAll);
    QFETCH(int, caret);
    QFETCH(Strokes, strokes);
    QFETCH(QString, expected);
    QFETCH(QString, selected);

    // setText() bypasses the typing filter, so a row can start from any text.
    edit_->setText(text);
    if (selectAll)
        edit_->selectAll();
    // Comes after the selection step; no row asks for both.
    if (caret >= 0)
        edit_->setCursorPosition(caret);
    QCOMPARE(QApplication::focusWidget(), edit_);

    type(strokes);
    QCOMPARE(edit_->text(), expected);
    QCOMPARE(edit_->selectedText(), selected);
    // Proves that the refused copy and cut keys did not reach the clipboard.
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("99"));
    QCOMPARE(QApplication::focusWidget(), edit_);
    // No stroke in the rows, Return and Escape included, may run GO.
    QVERIFY(root_->text().isEmpty());
}

void WindowTest::judgesFieldWhileButtonFocused_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("typedChar");
    // Whether the window's handler passes the character, not whether the field changes: the focus
    // is on GO.
    QTest::addColumn<bool>("accepted");

    // The verdicts match those of filter_data() for the same texts.
    QTest::newRow("- with empty field") << "" << QChar('-') << true;
    QTest::newRow("- with 12") << "12" << QChar('-') << false;
    QTest::newRow("0 with empty field") << "" << QChar('0') << false;
    QTest::newRow("0 with 12") << "12" << QChar('0') << true;
    QTest::newRow("a with $1") << "$1" << QChar('a') << true;
    QTest::newRow("a with 12") << "12" << QChar('a') << false;
    QTest::newRow("5 with 12") << "12" << QChar('5') << true;
    QTest::newRow("x with empty field") << "" << QChar('x') << false;
}

void WindowTest::judgesFieldWhileButtonFocused()
{
    QFETCH(QString, text);
    QFETCH(QChar, typedChar);
    QFETCH(bool, accepted);

    // Connected after the window's own handler, so it sees the verdict; gone with this scope.
    std::string verdicts;
    // Declared after verdicts and so destroyed before it: the connection is gone before the string
    // it writes to.
    QObject scope;
    // Handlers run in the order they were connected. A direct call is needed because k is a
    // reference to the emitter's character and is read while the signal is being sent.
    connect(
        form_->keyPreview(), &KeyPreview::keyPress, &scope,
        [&verdicts](QObject *, char &k) { verdicts += k; }, Qt::DirectConnection);

    edit_->setText(text);
    type({kTab});
    QCOMPARE(QApplication::focusWidget(), go_);
    // Drops whatever the Tab stroke itself added.
    verdicts.clear();

    type({typed(typedChar)});
    // A refused key arrives as '\\0'. Comparing with a string of length one also shows that the
    // signal came exactly once.
    QCOMPARE(verdicts, std::string(1, accepted ? typedChar.toLatin1() : '\0'));
    // Even an accepted character must not land in the field, as the button has the focus.
    QCOMPARE(edit_->text(), text);
    QCOMPARE(QApplication::focusWidget(), go_);
    QVERIFY(root_->text().isEmpty());
}

void WindowTest::inputMethodCommit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("commit");
    QTest::addColumn<QString>("expected");

    // A commit delivers its characters at once, yet each is judged against the text left by the
    // ones before: x is dropped and 0 is taken after -5.
    QTest::newRow("-5x0") << ""
                          << "-5x0"
                          << "-50";
    QTest::newRow("$$f") << ""
                         << "$$f"
                         << "$f";
    // The first 0 is refused, so the field is still empty when the second is judged.
    QTest::newRow("00 into empty") << ""
                                   << "00"
                                   << "";
    // The capital is refused, and its neighbours are kept.
    QTest::newRow("aBc after $") << "$"
                                 << "aBc"
                                 << "$ac";
    QTest::newRow("euro then 3") << "12"
                                 << "\u20ac3"
                                 << "123";
    // The tenth digit finds the field full.
    QTest::newRow("ten digits") << ""
                                << "1234567890"
                                << "123456789";
}

void WindowTest::inputMethodCommit()
{
    QFETCH(QString, text);
    QFETCH(QString, commit);
    QFETCH(QString, expected);

    edit_->setText(text);
    QInputMethodEvent event;
    event.setCommitString(commit);
    // The focus object is where a platform's input method would send the commit. The event has no
    // key, so it takes another way in than type().
    QCoreApplication::sendEvent(QGuiApplication::focusObject(), &event);
    QCOMPARE(edit_->text(), expected);
}

void WindowTest::tabCycle_data()
{
    QTest::addColumn<Stroke>("stroke");
    // With two stops both directions visit the same widgets, so one test body serves for both.
    QTest::newRow("Tab") << kTab;
    QTest::newRow("Shift+Tab") << kBacktab;
}

void WindowTest::tabCycle()
{
    QFETCH(Stroke, stroke);
    edit_->setText(QStringLiteral("12"));
    for (int round = 0; round < 2; ++round) {
        type({stroke});
        QCOMPARE(QApplication::focusWidget(), go_);
        type({stroke});
        QCOMPARE(QApplication::focusWidget(), edit_);
        // Entering by key selects the whole text, so the next character typed replaces it.
        QCOMPARE(edit_->selectedText(), QStringLiteral("12"));
    }
}

void WindowTest::keysOnGo_data()
{
    QTest::addColumn<bool>("onGo");
    QTest::addColumn<Stroke>("stroke");
    // Read from the labels, which a new window leaves empty.
    QTest::addColumn<bool>("runsGo");

    QTest::newRow("Return on GO") << true << kReturn << true;
    QTest::newRow("keypad Enter on GO") << true << kEnter << true;
    QTest::newRow("Space on GO") << true << kSpace << true;
    QTest::newRow("Escape on GO") << true << kEscape << false;
    // The Enter keys press GO only when it has the focus itself.
    QTest::newRow("Return in the field") << false << kReturn << false;
    QTest::newRow("keypad Enter in the field") << false << kEnter << false;
    QTest::newRow("Escape in the field") << false << kEscape << false;
}

void WindowTest::keysOnGo()
{
    QFETCH(bool, onGo);
    QFETCH(Stroke, stroke);
    QFETCH(bool, runsGo);

    edit_->setText(QStringLiteral("27"));
    if (onGo)
        type({kTab});
    // Checked before the stroke, so a broken Tab is not mistaken for a broken key. The cast gives
    // both arms a common type.
    QCOMPARE(QApplication::focusWidget(), onGo ? static_cast<QWidget *>(go_) : edit_);

    type({stroke});
    // 3 cubed is 27, which leaves 0.
    QCOMPARE(root_->text(), runsGo ? QStringLiteral("3") : QString());
    QCOMPARE(remainder_->text(), runsGo ? QStringLiteral("0") : QString());
    QCOMPARE(edit_->text(), QStringLiteral("27"));
    // Escape closes dialogs by habit; this window has to stay.
    QVERIFY(form_->isVisible());
}

void WindowTest::go_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("fieldAfter");
    QTest::addColumn<QString>("root");
    QTest::addColumn<QString>("remainder");

    // The text doubles as row name and as the field expected afterwards.
    const auto valid = [](const char *text, const char *root, const char *remainder) {
        QTest::newRow(text) << text << text << root << remainder;
    };
    // Needs a name of its own, as a row name is a plain char string and the text may not be ASCII.
    // The empty results mark it as invalid.
    const auto invalid = [](const char *name, const QString &text) {
        QTest::newRow(name) << text << text << QString() << QString();
    };

    // The only row in which the field changes: GO replaces nothing by 0.
    QTest::newRow("empty") << ""
                           << "0"
                           << "0"
                           << "0";
    valid("27", "3", "0");
    valid("28", "3", "1");
    // The root is cut towards zero, -2 and not -3, and -8 leaves -1.
    valid("-9", "-2", "-1");
    // 999 cubed is 997002999, and 2997000 is left.
    valid("999999999", "999", "2997000");
    valid("-99999999", "-464", "-102655");
    valid("-0", "0", "0");
    // A leading 0 does not make the number octal or invalid: 5 is 1 + 4.
    valid("05", "1", "4");
    valid("$0", "0", "0");
    // 255 is 6 cubed, 216, plus 39.
    valid("$ff", "6", "39");
    // Eight hexadecimal digits fill 32 bits, and the top bit is the sign: this is -1.
    valid("$ffffffff", "-1", "0");
    // One below 1024 cubed, the last positive number here with a root: 1070599167 + 3142656.
    valid("$3fffffff", "1023", "3142656");
    // From 1024 cubed on, the expected root is 0 and the number itself is the remainder; the same
    // holds below zero from $c0000000 down.
    valid("$40000000", "0", "1073741824");
    valid("$7fffffff", "0", "2147483647");
    valid("$80000000", "0", "-2147483648");
    valid("$c0000000", "0", "-1073741824");
    valid("$c0000001", "-1023", "-3142656");
    invalid("-", QStringLiteral("-"));
    invalid("$", QStringLiteral("$"));
    invalid("12a", QStringLiteral("12a"));
    invalid("5-", QStringLiteral("5-"));
    invalid("a", QStringLiteral("a"));
    // The box must show the tags as characters, which go() backs up by asking for the plain text
    // format.
    invalid("markup", QStringLiteral("<b>1</b>"));
    invalid("non-ASCII", QStringLiteral("1\u00e9\u20ac"));
}

void WindowTest::go()
{
    QFETCH(QString, text);
    QFETCH(QString, fieldAfter);
    QFETCH(QString, root);
    QFETCH(QString, remainder);
    const bool valid = !root.isEmpty();

    edit_->setText(text);
    // Neither 7 nor 8 occurs as an expected result, so an untouched label cannot pass for a
    // written one.
    root_->setText(QStringLiteral("7"));
    remainder_->setText(QStringLiteral("8"));
    std::vector<SeenBox> seen;
    {
        // A box keeps mouseClick() from returning until the watch has closed it.
        BoxWatch watch(10);
        QTest::mouseClick(go_, Qt::LeftButton);
        // A copy, as box below refers into it after the watch is gone.
        seen = watch.seen();
    }
    QCOMPARE(edit_->text(), fieldAfter);
    if (valid) {
        QVERIFY(seen.empty());
        QCOMPARE(root_->text(), root);
        QCOMPARE(remainder_->text(), remainder);
        return;
    }

    // Exactly one: an error must not be reported twice.
    QCOMPARE(seen.size(), std::size_t(1));
    const SeenBox &box = seen.front();
    QCOMPARE(box.className, QStringLiteral("QMessageBox"));
    QCOMPARE(box.text, boxText(text));
    QCOMPARE(box.format, Qt::PlainText);
    QCOMPARE(box.title, TApplication::instance()->title());
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons, 1);
    QVERIFY(box.okButton);
    // An invalid text leaves the earlier results standing.
    QCOMPARE(root_->text(), QStringLiteral("7"));
    QCOMPARE(remainder_->text(), QStringLiteral("8"));
    // Last on purpose: a failed check inside returns from the helper alone and would not stop
    // further lines here.
    checkUsableAfterBox();
}

// The window takes keys and runs GO again once the box is gone.
void WindowTest::checkUsableAfterBox()
{
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    // Offscreen, closing a window activates none; a window manager would return to this one.
    form_->activateWindow();
    // Activation arrives through the event loop, and the strokes below need the focus it brings.
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    QCOMPARE(QApplication::focusWidget(), go_);
    // Tab selects the old text, x is refused by the filter, 8 replaces the selection, and Space on
    // GO computes 2 and 0.
    type({kTab, typed('x'), typed('8'), kTab, kSpace});
    QCOMPARE(edit_->text(), QStringLiteral("8"));
    QCOMPARE(root_->text(), QStringLiteral("2"));
    QCOMPARE(remainder_->text(), QStringLiteral("0"));
}

void WindowTest::randomTexts()
{
    // The last three take two or three bytes in UTF-8, so the parser also gets multi-byte input.
    const QString alphabet = QStringLiteral("0123456789-+$xX abcdefABCDEFgz.\u00e9\u20ac\u4e2d");
    const QString hexDigits = QStringLiteral("0123456789abcdefABCDEF");
    const QString prefixes[] = {QStringLiteral("$"), QStringLiteral("x"), QStringLiteral("X"),
                                QStringLiteral("0x"), QStringLiteral("0X")};
    std::mt19937 rng(20240611);
    // Gives 0 to n - 1; n must be positive, since it divides.
    const auto pick = [&rng](int n) { return int(rng() % unsigned(n)); };
    // Draws with repetition; a count of 0 gives an empty string.
    const auto draw = [&](const QString &from, int count) {
        QString s;
        for (int i = 0; i < count; ++i)
            s += from.at(pick(int(from.size())));
        return s;
    };

    // Decimal-like, hexadecimal-like and arbitrary texts, each a third of the time.
    const auto randomText = [&] {
        QString s;
        switch (pick(3)) {
        case 0:
            // Any of the three parts may be empty, so this branch also yields empty texts and lone
            // signs.
            s = QString(pick(3), QLatin1Char(' ')) + draw(QStringLiteral("-+"), pick(2)) +
                draw(QStringLiteral("0123456789"), pick(10));
            break;
        case 1:
            // At most a minus, a two-character prefix and eight digits, eleven in all before the
            // cut.
            s = draw(QStringLiteral("-"), pick(2)) + prefixes[pick(5)] + draw(hexDigits, pick(9));
            break;
        default:
            s = draw(alphabet, pick(10));
            break;
        }
        // Cuts to the field's limit, so a long draw turns into a shorter text of the same kind.
        return s.left(9);
    };

    int validCount = 0;
    int invalidCount = 0;
    // Interval 0 closes each box as soon as its event loop is idle, which keeps 3000 clicks quick.
    BoxWatch watch(0);
    for (int i = 0; i < 3000; ++i) {
        edit_->setText(randomText());
        // The field's content, not the drawn string, is what the parser and GO must agree on.
        const QString text = edit_->text();
        const QString rootBefore = root_->text();
        const QString remainderBefore = remainder_->text();
        const std::size_t boxesBefore = watch.seen().size();

        // A named array, because the view passed to parseInteger() does not own its bytes.
        const QByteArray utf8 = (text.isEmpty() ? QStringLiteral("0") : text).toUtf8();
        bool valid = true;
        std::int32_t n = 0;
        try {
            // The parser's own verdict decides what to expect, so this loop checks that the window
            // agrees with it, not that it is right; go_data() has the fixed answers.
            n = parseInteger(std::string_view(utf8.constData(), std::size_t(utf8.size())));
        } catch (const EConvertError &) {
            valid = false;
        }

        QTest::mouseClick(go_, Qt::LeftButton);
        // Names the text in a failure, as the loop has no data rows to do so.
        const QByteArray shown = "text \"" + text.toUtf8() + '"';
        if (valid) {
            ++validCount;
            std::int32_t remainder = 0;
            const std::int16_t root = IntCubeRoot(n, remainder);
            // Compared with the earlier count because boxes from former rounds remain in the list.
            QVERIFY2(watch.seen().size() == boxesBefore, shown.constData());
            QCOMPARE(root_->text(), QString::number(root));
            QCOMPARE(remainder_->text(), QString::number(remainder));
            QCOMPARE(edit_->text(), text.isEmpty() ? QStringLiteral("0") : text);
        } else {
            ++invalidCount;
            QVERIFY2(watch.seen().size() == boxesBefore + 1, shown.constData());
            QCOMPARE(watch.seen().back().text, boxText(text));
            QCOMPARE(root_->text(), rootBefore);
            // Whatever the last valid text left there must still stand.
            QCOMPARE(remainder_->text(), remainderBefore);
            QCOMPARE(edit_->text(), text);
        }
    }
    // At least a sixth of the texts must be of each kind, or a change to the generator could leave
    // a branch nearly untested.
    QVERIFY2(validCount >= 500 && invalidCount >= 500,
             qPrintable(QStringLiteral("%1 valid, %2 invalid").arg(validCount).arg(invalidCount)));
}

// Puts text into the field, as a paste would, and presses GO; returns the boxes it raised.
std::vector<SeenBox> WindowTest::pressGo(const QString &text, const QString &reference)
{
    edit_->setText(text);
    BoxWatch watch(10);
    // Set before the click, because the box opens and closes within it.
    watch.drawAlso(reference);
    QTest::mouseClick(go_, Qt::LeftButton);
    // Returned by value, so the list outlives the watch.
    return watch.seen();
}

void WindowTest::insertWhole_data()
{
    // The field's text, whether all of it is selected, how text arrives (a paste by Shift+Insert,
    // or a drop at the field's end), the text, then the field afterwards and whether the text was
    // refused.
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("drop");
    QTest::addColumn<QString>("arrives");
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("refused");

    // Refused is derived from an unchanged field, so an accepted row must always change it.
    const auto row = [](const char *name, const QString &before, bool selected, bool drop,
                        const QString &arrives, const QString &field) {
        QTest::newRow(name) << before << selected << drop << arrives << field << (field == before);
    };
    const QString emoji = QStringLiteral("\U0001f600"); // two UTF-16 units
    row("paste that fits exactly", {}, false, false, QStringLiteral("123456789"),
        QStringLiteral("123456789"));
    // Ten characters, although it would be a readable number: nothing of it may be inserted.
    row("paste one too long", {}, false, false, QStringLiteral("0x7fffffff"), {});
    row("paste after text", QStringLiteral("12"), false, false, QStringLiteral("3456789"),
        QStringLiteral("123456789"));
    // 2 + 8 makes ten, and the field must not take the seven that fit.
    row("paste too long after text", QStringLiteral("12"), false, false, QStringLiteral("34567890"),
        QStringLiteral("12"));
    // The selected three give up their room first, so nine characters fit.
    row("paste over the selection", QStringLiteral("123"), true, false, QStringLiteral("987654321"),
        QStringLiteral("987654321"));
    // Seven digits and the two units of the emoji make nine. The typing filter does not judge
    // pasted text.
    row("paste that fits with an emoji", {}, false, false, QStringLiteral("1234567") + emoji,
        QStringLiteral("1234567") + emoji);
    // Eight and two make ten; a cut at nine would leave half of a surrogate pair.
    row("paste that would cut an emoji", {}, false, false, QStringLiteral("12345678") + emoji, {});
    row("drop that fits", QStringLiteral("12"), false, true, QStringLiteral("3456789"),
        QStringLiteral("123456789"));
    row("drop too long", QStringLiteral("12"), false, true, QStringLiteral("34567890"),
        QStringLiteral("12"));
    // A drop inserts at its point, the selection kept.
    row("drop too long beside the selection", QStringLiteral("123"), true, true,
        QStringLiteral("4567890"), QStringLiteral("123"));
}

// Text that arrives whole is taken whole or refused with a beep, never cut to the field's length.
void WindowTest::insertWhole()
{
    QFETCH(QString, before);
    QFETCH(bool, selected);
    QFETCH(bool, drop);
    QFETCH(QString, arrives);
    QFETCH(QString, field);
    QFETCH(bool, refused);

    // edit_ is kept as a QLineEdit, which does not have this signal.
    auto *edit = qobject_cast<TEdit *>(edit_);
    QVERIFY(edit != nullptr);
    QSignalSpy refusals(edit, &TEdit::insertRefused);
    edit_->setText(before);
    if (selected)
        edit_->selectAll();
    if (drop) {
        // May live on the stack, as sendEvent() returns only after the event has been handled.
        QMimeData data;
        data.setText(arrives);
        // As a drag that ends over the field's end delivers it.
        const QPoint at(edit_->width() - 2, edit_->height() / 2);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(edit_, &enter);
        // A real drag would not go on to a drop that was not accepted here.
        QVERIFY(enter.isAccepted());
        QDropEvent event(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(edit_, &event);
    } else {
        // Takes the place of the 99 from init().
        QGuiApplication::clipboard()->setText(arrives);
        type({key(Qt::Key_Insert, Qt::ShiftModifier)});
    }
    QCOMPARE(edit_->text(), field);
    // One signal per refused arrival, and none for a text that was taken.
    QCOMPARE(refusals.count(), refused ? 1 : 0);
}

// The context menu names no key that the typing filter refuses; its actions all work, Paste
// refusing what does not fit.
void WindowTest::contextMenu()
{
    // Typed and not set, so that the field comes by its text as a user's would.
    type(typing(QStringLiteral("123")));
    QGuiApplication::clipboard()->setText(QStringLiteral("4567890"));
    const auto openMenu = [this] {
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5),
                                edit_->mapToGlobal(QPoint(5, 5)));
        // The result is read straight afterwards, so the menu must open without blocking; with no
        // popup the cast gives null.
        QCoreApplication::sendEvent(edit_, &event);
        return qobject_cast<QMenu *>(QApplication::activePopupWidget());
    };
    const auto action = [](QMenu *menu, const QString &name) -> QAction * {
        // An entry such as "&Paste\\tShift+Ins" is compared as "Paste": the key after the tab and
        // the mnemonic mark are removed.
        for (QAction *a : menu->actions())
            if (a->text().section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&')) == name)
                return a;
        return nullptr;
    };

    QMenu *menu = openMenu();
    QVERIFY(menu != nullptr);
    // Knows three actions only; anything but Paste and Copy gets the Cut key. The native form is
    // the one menus show.
    const auto keyOf = [](QKeySequence::StandardKey k) {
        return QKeySequence(k == QKeySequence::Paste  ? QStringLiteral("Shift+Ins")
                            : k == QKeySequence::Copy ? QStringLiteral("Ctrl+Ins")
                                                      : QStringLiteral("Shift+Del"))
            .toString(QKeySequence::NativeText);
    };
    const struct {
        const char *name;
        QString key;
    } expected[] = {{"Undo", {}},
                    {"Redo", {}},
                    {"Cut", keyOf(QKeySequence::Cut)},
                    {"Copy", keyOf(QKeySequence::Copy)},
                    {"Paste", keyOf(QKeySequence::Paste)},
                    {"Delete", {}},
                    {"Select All", {}}};
    for (const auto &e : expected) {
        QAction *a = action(menu, QLatin1String(e.name));
        QVERIFY2(a != nullptr, e.name);
        // The part after the tab, empty for an entry that names no key.
        QCOMPARE(a->text().section(QLatin1Char('\t'), 1), e.key);
    }

    auto *edit = qobject_cast<TEdit *>(edit_);
    QVERIFY(edit != nullptr);
    QSignalSpy refusals(edit, &TEdit::insertRefused);
    // The text on the clipboard has seven characters and the field three, one too many together.
    action(menu, QStringLiteral("Paste"))->trigger();
    menu->close();
    QCOMPARE(edit_->text(), QStringLiteral("123"));
    QCOMPARE(refusals.count(), 1);

    QGuiApplication::clipboard()->setText(QStringLiteral("456"));
    // A menu is opened anew for each action; the closed one is not used again.
    menu = openMenu();
    QVERIFY(menu != nullptr);
    action(menu, QStringLiteral("Paste"))->trigger();
    menu->close();
    QCOMPARE(edit_->text(), QStringLiteral("123456"));

    menu = openMenu();
    QVERIFY(menu != nullptr);
    action(menu, QStringLiteral("Undo"))->trigger();
    menu->close();
    // One step back removes the whole paste and leaves the typed digits.
    QCOMPARE(edit_->text(), QStringLiteral("123"));
    menu = openMenu();
    QVERIFY(menu != nullptr);
    action(menu, QStringLiteral("Select All"))->trigger();
    menu->close();
    QCOMPARE(edit_->selectedText(), QStringLiteral("123"));
    // Still the one refusal from the first paste.
    QCOMPARE(refusals.count(), 1);
}

void WindowTest::boxShowsTextWhole_data()
{
    // The field's text, then the box's whole text, and the name its text label has for a screen
    // reader where that differs from the text.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("spoken");

    // Without spokenInQuotes the label is expected to have no accessible name of its own;
    // otherwise the words are put into the same sentence.
    const auto row = [](const char *name, const QString &text, const QString &box,
                        const QString &spokenInQuotes = {}) {
        QTest::newRow(name) << text << box
                            << (spokenInQuotes.isNull() ? QString() : boxText(spokenInQuotes));
    };
    // For texts that the box shows character by character as they are.
    const auto same = [&row](const char *name, const QString &text) {
        row(name, text, boxText(text));
    };
    // A QString knows its length, so a NUL joined in with + is an ordinary character and does not
    // end the text.
    const QChar nul(u'\0');

    // Plain and markup-like texts are among go()'s rows.
    same("entity", QStringLiteral("&lt;1&gt;"));
    // Blanks at both ends must not be trimmed.
    same("blanks", QStringLiteral(" 1 "));
    same("letters beyond ASCII", QStringLiteral("\u00e9\u20ac\u4e2d"));
    same("emoji", QStringLiteral("1\U0001f600"));
    // An invisible character is shown by its abbreviation in angle quotes and spoken by its name
    // with a blank on each side.
    row("NUL inside", QStringLiteral("1") + nul + QStringLiteral("2"),
        boxText(QStringLiteral("1\u2039NUL\u203a2")), QStringLiteral("1 null 2"));
    row("NUL alone", QString(nul), boxText(QStringLiteral("\u2039NUL\u203a")),
        QStringLiteral(" null "));
    row("tab, line feed, return, escape", QStringLiteral("\t\n\r\x1b"),
        boxText(QStringLiteral("\u2039HT\u203a\u200b\u2039LF\u203a"
                               "\u200b\u2039CR\u203a\u200b\u2039ESC\u203a")),
        QStringLiteral(" tab  line feed  carriage return  escape "));
    row("unit separator, DEL", QStringLiteral("\x1f\x7f"),
        boxText(QStringLiteral("\u2039US\u203a\u200b\u2039DEL\u203a")),
        QStringLiteral(" unit separator  delete "));
    row("NEL, line and paragraph separators", QStringLiteral("1\u0085\u2028\u2029"),
        boxText(QStringLiteral("1\u2039NEL\u203a\u200b\u2039LS\u203a\u200b\u2039PS\u203a")),
        QStringLiteral("1 next line  line separator  paragraph separator "));
    row("C1 controls", QStringLiteral("\u0080\u0081\u009b\u009f"),
        boxText(QStringLiteral("\u2039PAD\u203a\u200b\u2039HOP\u203a"
                               "\u200b\u2039CSI\u203a\u200b\u2039APC\u203a")),
        QStringLiteral(" padding character  high octet preset  control sequence introducer "
                       " application program command "));
    // A zero width space typed by the user is itself written out and so cannot be confused with
    // the separators.
    row("zero width space", QStringLiteral("1\u200b2"),
        boxText(QStringLiteral("1\u2039ZWSP\u203a2")), QStringLiteral("1 zero width space 2"));
    row("joiners, word joiner, soft hyphen, BOM", QStringLiteral("\u200c\u200d\u2060\u00ad\ufeff"),
        boxText(QStringLiteral("\u2039ZWNJ\u203a\u200b\u2039ZWJ\u203a\u200b\u2039WJ\u203a"
                               "\u200b\u2039SHY\u203a\u200b\u2039BOM\u203a")),
        QStringLiteral(" zero width non-joiner  zero width joiner  word joiner  soft hyphen "
                       " byte order mark "));
    // Written out and not obeyed, so the digits keep their order and no isolate is needed.
    row("RLO", QStringLiteral("\u202e27"), boxText(QStringLiteral("\u2039RLO\u203a27")),
        QStringLiteral(" right-to-left override 27"));
    row("RLM", QStringLiteral("\u200f9"), boxText(QStringLiteral("\u2039RLM\u203a9")),
        QStringLiteral(" right-to-left mark 9"));
    row("ALM, LRM", QStringLiteral("\u061c\u200e"),
        boxText(QStringLiteral("\u2039ALM\u203a\u200b\u2039LRM\u203a")),
        QStringLiteral(" Arabic letter mark  left-to-right mark "));
    row("embeddings and PDF", QStringLiteral("\u202a\u202b\u202c\u202d"),
        boxText(QStringLiteral("\u2039LRE\u203a\u200b\u2039RLE\u203a"
                               "\u200b\u2039PDF\u203a\u200b\u2039LRO\u203a")),
        QStringLiteral(" left-to-right embedding  right-to-left embedding "
                       " pop directional formatting  left-to-right override "));
    row("isolates", QStringLiteral("\u2066\u2067\u2068\u2069"),
        boxText(QStringLiteral("\u2039LRI\u203a\u200b\u2039RLI\u203a"
                               "\u200b\u2039FSI\u203a\u200b\u2039PDI\u203a")),
        QStringLiteral(" left-to-right isolate  right-to-left isolate  first strong isolate "
                       " pop directional isolate "));
    // The second selector lies outside the basic plane, so its two UTF-16 units must be read as
    // one character.
    row("variation selectors", QStringLiteral("1\ufe0f\U000e0100"),
        boxText(QStringLiteral("1\u2039VS16\u203a\u200b\u2039VS17\u203a")),
        QStringLiteral("1 variation selector 16  variation selector 17 "));
    // Written out, a stand-in looks unlike the character it stands for; a control picture is
    // no stand-in.
    row("stand-in written out", QStringLiteral("1\u2039ZWSP\u203a2"),
        boxText(QStringLiteral("1\u2039U+2039\u203aZWSP\u2039U+203A\u203a2")),
        QStringLiteral("1\u2039ZWSP\u203a2"));
    // U+2409 is a visible symbol that depicts a tab, so it is left as it is.
    same("control picture", QStringLiteral("1\u24092"));
    // Characters without an abbreviation are shown by code point, with at least four digits.
    row("unnamed format characters", QStringLiteral("\u0600\U000e0041"),
        boxText(QStringLiteral("\u2039U+0600\u203a\u200b\u2039U+E0041\u203a")),
        QStringLiteral(" invisible character U+0600  invisible character U+E0041 "));
    // A screen reader hears no isolate marks.
    row("Hebrew", QStringLiteral("\u05d0\u05d11"), isolatedBoxText(QStringLiteral("\u05d0\u05d11")),
        QStringLiteral("\u05d0\u05d11"));
    row("Arabic", QStringLiteral("\u0627-1"), isolatedBoxText(QStringLiteral("\u0627-1")),
        QStringLiteral("\u0627-1"));
    // Digits alone suffice for the isolate, with no Arabic letter present.
    row("Arabic digits", QStringLiteral("\u0661-\u0662"),
        isolatedBoxText(QStringLiteral("\u0661-\u0662")), QStringLiteral("\u0661-\u0662"));
    // Both treatments at once: the Hebrew letter brings the isolate, and the override inside it is
    // still written out.
    row("Hebrew with RLO", QStringLiteral("\u05d0\u202e1"),
        isolatedBoxText(QStringLiteral("\u05d0\u2039RLO\u203a1")),
        QStringLiteral("\u05d0 right-to-left override 1"));
}

void WindowTest::boxShowsTextWhole()
{
    QFETCH(QString, text);
    QFETCH(QString, box);
    QFETCH(QString, spoken);

    const std::vector<SeenBox> seen = pressGo(text);
    // The error leaves the field as entered. It also shows that the row's text kept within nine
    // units, as setText() would have cut a longer one.
    QCOMPARE(edit_->text(), text);
    QCOMPARE(seen.size(), std::size_t(1));
    QCOMPARE(seen.front().text, box);
    // For an absent name the comparison is with an empty string.
    QCOMPARE(seen.front().labelName, spoken.isNull() ? QString() : spoken);
}

void WindowTest::boxDrawsTextInPlace_data()
{
    // The field's text, then what the box must look like, left to right, and whether the box
    // isolates the text.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("looks");
    QTest::addColumn<bool>("isolated");

    // inQuotes is the order seen on the screen, which for right-to-left text differs from the
    // order stored.
    const auto row = [](const char *name, const QString &text, const QString &inQuotes,
                        bool isolated = false) {
        QTest::newRow(name) << text
                            << QLatin1Char('\'') + inQuotes +
                                   QStringLiteral("' is not a valid integer value.")
                            << isolated;
    };
    row("plain", QStringLiteral("12a"), QStringLiteral("12a"));
    row("markup", QStringLiteral("<b>1</b>"), QStringLiteral("<b>1</b>"));
    // If the override were obeyed, the characters after it would run backwards.
    row("RLO", QStringLiteral("\u202e27"), QStringLiteral("\u2039RLO\u203a27"));
    row("RLM", QStringLiteral("\u200f27"), QStringLiteral("\u2039RLM\u203a27"));
    row("RLE", QStringLiteral("\u202b27"), QStringLiteral("\u2039RLE\u203a27"));
    // An isolate left open would reach to the end of the line and pull the closing quote and words
    // with it.
    row("RLI left open", QStringLiteral("\u2067ab"), QStringLiteral("\u2039RLI\u203aab"));
    row("PDI, then RLO", QStringLiteral("\u2069\u202e12"),
        QStringLiteral("\u2039PDI\u203a\u200b\u2039RLO\u203a12"));
    row("NUL", QStringLiteral("1") + QChar(u'\0') + QStringLiteral("2"),
        QStringLiteral("1\u2039NUL\u203a2"));
    row("line feed", QStringLiteral("1\n2"), QStringLiteral("1\u2039LF\u203a2"));
    row("paragraph separator, RLM", QStringLiteral("\u2029\u200f5"),
        QStringLiteral("\u2039PS\u203a\u200b\u2039RLM\u203a5"));
    // Stored as alef, bet, 1. Read from the right, the digit ends up leftmost.
    row("Hebrew", QStringLiteral("\u05d0\u05d11"), QStringLiteral("1\u05d1\u05d0"), true);
    // The minus between two Arabic numbers runs right to left, so the stored 1-2 is seen as 2-1.
    row("Arabic digits around a minus", QStringLiteral("\u0661-\u0662"),
        QStringLiteral("\u0662-\u0661"), true);
}

// The box's label draws exactly what the same label draws for the expected look forced left to
// right (LRO ... PDF): the pixels, not only the string, so that the toolkit's bidi handling counts.
// For an isolated text the reference leads with an empty isolate, as invisible as the box's own:
// the font that has the isolate characters may differ from the text's, and the line's height
// with it.
void WindowTest::boxDrawsTextInPlace()
{
    QFETCH(QString, text);
    QFETCH(QString, looks);
    QFETCH(bool, isolated);

    // Other looks hold no right-to-left text and need no forcing. The LRM in front matches the one
    // that leads the box's own text.
    const QString reference =
        isolated ? QStringLiteral("\u200e\u2068\u2069\u202d") + looks + QStringLiteral("\u202c")
                 : looks;
    const std::vector<SeenBox> seen = pressGo(text, reference);
    QCOMPARE(seen.size(), std::size_t(1));
    const SeenBox &box = seen.front();
    // The LRM in first place is the sign of an isolated text.
    QCOMPARE(box.text.startsWith(QChar(u'\u200e')), isolated);
    // Two null images would compare equal, so a label that was never found must fail here.
    QVERIFY(!box.label.isNull());
    QVERIFY2(box.label == box.reference,
             qPrintable(QStringLiteral("the box draws %1 otherwise than %2")
                            .arg(box.text.toHtmlEscaped(), looks.toHtmlEscaped())));
}

// Whether font, with the fallbacks the toolkit finds for it, has a glyph for each character.
bool drawsEach(const QFont &font, const QString &text, QString *missing)
{
    // Goes by UTF-16 units, so text must not hold surrogate pairs.
    for (const QChar c : text) {
        // One layout per character, so that a missing glyph can be told by its code.
        QTextLayout layout(QString(c), font);
        // A layout has no glyphs until a line was created between begin and end.
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        // The test for an empty list is needed, as all_of() is true when there is nothing to look
        // at.
        const bool drawn =
            !runs.isEmpty() && std::all_of(runs.begin(), runs.end(), [](const QGlyphRun &r) {
                const QList<quint32> glyphs = r.glyphIndexes();
                return !glyphs.isEmpty() && !glyphs.contains(0u); // glyph 0: the missing-glyph box
            });
        // A missing character is added as four hexadecimal digits, such as U+2039, for the failure
        // message.
        if (!drawn)
            *missing += QStringLiteral(" U+%1").arg(uint(c.unicode()), 4, 16, QLatin1Char('0'));
    }
    // The caller must pass an empty string, or what it already holds counts as missing.
    return missing->isEmpty();
}

// The stand-ins for invisible characters are drawn as themselves, not as empty boxes, in the font
// the box uses: the quotes around the abbreviations and the letters, digits and signs in them.
void WindowTest::boxDrawsSymbols()
{
    // Any rejected text would do; a box has to open so that the font comes from the real label.
    const std::vector<SeenBox> seen = pressGo(QString(QChar(u'\0')));
    QCOMPARE(seen.size(), std::size_t(1));
    const QString symbols = QStringLiteral("\u2039\u203aABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+-");
    QString missing;
    // The failure names the font and the characters it lacks, as fonts differ between machines.
    QVERIFY2(drawsEach(seen.front().labelFont, symbols, &missing),
             qPrintable(seen.front().labelFont.family() + QStringLiteral(" lacks") + missing));
}

int main(int argc, char *argv[])
{
    // Comes before the test object, since widgets cannot be made without an application.
    TApplication app(argc, argv);
    WindowTest test;
    // qExec() returns the number of failed test functions, so 0 means success.
    return QTest::qExec(&test, argc, argv);
}

#include "WindowTest.moc"

void WindowTest::boxMessageTakesNoFocus_data()
{
    // What the style asks for at the box's start, and after a style change while it is open
    // (none when 0); whether the message can then be selected with the mouse.
    QTest::addColumn<int>("atStart");
    // Passed as int, so 0 can stand for no change.
    QTest::addColumn<int>("whileOpen");
    QTest::addColumn<bool>("selectable");

    // The message cannot be selected at all under these flags, and a drag must leave nothing
    // selected.
    const int links = Qt::LinksAccessibleByMouse;
    const int fusion = Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse;
    // Selection by keyboard would normally give a label the focus, which the box must not allow.
    const int keyboard = Qt::TextSelectableByKeyboard | Qt::LinksAccessibleByKeyboard;
    QTest::newRow("links only, as the Windows style") << links << 0 << false;
    QTest::newRow("selectable, as Fusion") << fusion << 0 << true;
    // Mouse selection stays although the keyboard part is dropped.
    QTest::newRow("by keyboard") << (keyboard | fusion) << 0 << true;
    // This row and the next change the style with the box already open, once in each direction.
    QTest::newRow("style becomes selectable") << links << fusion << true;
    QTest::newRow("style becomes links only") << fusion << links << false;
}

// Orca 51 reads an alert's message only from labels that take no focus.
void WindowTest::boxMessageTakesNoFocus()
{
    QFETCH(int, atStart);
    QFETCH(int, whileOpen);
    QFETCH(bool, selectable);

    // Runs on each way out, also when a failed check returns early, so later tests get their style
    // back.
    const auto restore = qScopeGuard([] { QApplication::setStyle(new TStyle); });
    // Set before the click, because the box is built during it. The application takes ownership of
    // the style.
    QApplication::setStyle(new BoxTextStyle(Qt::TextInteractionFlags(atStart)));
    edit_->setText(QStringLiteral("-"));
    std::vector<SeenBox> seen;
    {
        BoxWatch watch(10);
        if (whileOpen != 0)
            watch.onOpen([whileOpen] {
                // Runs in the watch's poll before the label is examined, so the notes show the box
                // after the change.
                QApplication::setStyle(new BoxTextStyle(Qt::TextInteractionFlags(whileOpen)));
            });
        QTest::mouseClick(go_, Qt::LeftButton);
        seen = watch.seen();
    }
    QCOMPARE(seen.size(), std::size_t(1));
    QCOMPARE(seen.front().text, boxText(QStringLiteral("-")));
    // Holds in every row, whatever the style asked for; only the selection below depends on it.
    QCOMPARE(seen.front().labelFocus, Qt::NoFocus);
    // The widget's focus policy and what a screen reader is told are separate answers, so both are
    // checked.
    QVERIFY(!seen.front().labelFocusable);
    QCOMPARE(seen.front().labelSelectedByDrag, selectable);
}
