// Typing into the field through the window's key preview: what each field state takes, keys
// that type nothing, the verdict while GO has the focus, and what an input method commits.
#include "forms/Controls.h"
#include "forms/KeyPreview.h"
#include "tests/support/WindowSupport.h"
#include "tests/window/OffscreenSuite.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <string>

using namespace support;

// Checks what the field takes from keys and from an input method, by data tables: each _data slot
// fills the rows that Qt Test feeds to the slot of the same name. filter types with the field
// focused, judgesFieldWhileButtonFocused with GO focused, and inputMethodCommit sends text without
// any key event. The expected values rest on one rule: a character is judged by the field's whole
// text, whatever the caret or the selection.
class WindowTypingTest : public offscreen::OffscreenSuite
{
    Q_OBJECT

  private slots:
    void filter_data();
    void filter();
    void judgesFieldWhileButtonFocused_data();
    void judgesFieldWhileButtonFocused();
    void inputMethodCommit_data();
    void inputMethodCommit();
};

void WindowTypingTest::filter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("selectAll");
    // -1 leaves the caret where setText() puts it, at the end of the text.
    QTest::addColumn<int>("caret");
    QTest::addColumn<Strokes>("strokes");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("selected");

    // Each field state with the characters it takes; the rest of the alphabet is refused.
    struct State {
        const char *text;
        const char *accepts;
    };
    // Of these states only the empty field takes - and $, and only it refuses 0. Hex letters need
    // a $ in first place: $1f takes them, 1$ does not.
    const State states[] = {
        {"", "123456789-$"},  {"12", "0123456789"},      {"$1f", "0123456789abcdef"},
        {"-", "0123456789"},  {"$", "0123456789abcdef"}, {"0", "0123456789"},
        {"1$", "0123456789"},
    };
    const QString alphabet = QStringLiteral("0123456789-$abcdefABCDEF+xX .g\u00e9");
    for (const State &state : states) {
        const QString text = QString::fromLatin1(state.text);
        // Seven states by 31 characters make 217 rows. With the caret at the end an accepted
        // character is appended: 12 and 3 give 123, while 12 and - stay 12.
        for (const QChar c : alphabet) {
            const bool accepted = QString::fromLatin1(state.accepts).contains(c);
            QTest::addRow("\"%s\" + '%s'", state.text, qPrintable(QString(c)))
                << text << false << -1 << Strokes{typed(c)} << (accepted ? text + c : text)
                << QString();
        }
    }

    // The empty last column is a check too: nothing may be selected afterwards, which is how the
    // Ctrl+A row shows that the key selected nothing.
    const auto row = [](const char *name, const char *text, const Strokes &strokes,
                        const char *expected) {
        QTest::newRow(name) << QString::fromLatin1(text) << false << -1 << strokes
                            << QString::fromLatin1(expected) << QString();
    };
    const auto rowAt = [](const char *name, const char *text, int caret, const Strokes &strokes,
                          const char *expected) {
        QTest::newRow(name) << QString::fromLatin1(text) << false << caret << strokes
                            << QString::fromLatin1(expected) << QString();
    };
    const auto rowSelected = [](const char *name, const char *text, const Strokes &strokes,
                                const char *expected, const char *selected) {
        QTest::newRow(name) << QString::fromLatin1(text) << true << -1 << strokes
                            << QString::fromLatin1(expected) << QString::fromLatin1(selected);
    };

    row("Backspace", "12", {kBackspace}, "1");
    row("Backspace on empty", "", {kBackspace}, "");
    row("Backspace after $", "$", {kBackspace}, "");
    row("Ctrl+Backspace", "1234", {key(Qt::Key_Backspace, Qt::ControlModifier, "\x7f")}, "1234");
    row("keypad 5", "", {key(Qt::Key_5, Qt::KeypadModifier, "5")}, "5");
    row("Ctrl+V", "12", {ctrl(Qt::Key_V)}, "12");
    row("Ctrl+V, text v", "12", {key(Qt::Key_V, Qt::ControlModifier, "v")}, "12");
    row("Ctrl+Shift+V", "12", {ctrl(Qt::Key_V, Qt::ShiftModifier)}, "12");
    // The clipboard holds 99, so a paste shows as 1299; the Ctrl+V rows above would end the same
    // way if they pasted.
    row("Shift+Insert pastes", "12", {key(Qt::Key_Insert, Qt::ShiftModifier)}, "1299");
    row("Ctrl+Z after typing", "12", {typed('3'), ctrl(Qt::Key_Z)}, "123");
    row("Ctrl+A", "123", {ctrl(Qt::Key_A)}, "123");
    // Had Ctrl+A selected the text, the 4 would have replaced it and left just 4.
    row("Ctrl+A then 4", "123", {ctrl(Qt::Key_A), typed('4')}, "1234");
    rowSelected("Ctrl+C", "123", {ctrl(Qt::Key_C)}, "123", "123");
    // A cut would empty the field and put 123 on the clipboard, where filter() expects 99.
    rowSelected("Ctrl+X", "123", {ctrl(Qt::Key_X)}, "123", "123");
    row("Return", "12", {kReturn}, "12");
    row("Escape", "12", {kEscape}, "12");

    // Selected text still counts in the verdict, although the character replaces it: a is taken
    // because of the $ it then removes, and 0 because 123 is not empty. For that same reason - and
    // $ are refused, and the selection stays.
    rowSelected("all of $1f + a", "$1f", {typed('a')}, "a", "");
    rowSelected("all of 123 + 7", "123", {typed('7')}, "7", "");
    rowSelected("all of 123 + 0", "123", {typed('0')}, "0", "");
    rowSelected("all of 123 + Backspace", "123", {kBackspace}, "", "");
    rowSelected("all of 123 + -", "123", {typed('-')}, "123", "123");
    rowSelected("all of 123 + $", "123", {typed('$')}, "123", "123");

    // The caret does not count either: 0 goes in front of 12 because the field is not empty, and a
    // in front of $f because the text starts with $.
    rowAt("0 in the middle", "12", 1, {typed('0')}, "102");
    rowAt("0 in front", "12", 0, {typed('0')}, "012");
    rowAt("- in front of 5", "5", 0, {typed('-')}, "5");
    rowAt("a in front of $f", "$f", 0, {typed('a')}, "a$f");
    row("typed -0", "", typing("-0"), "-0");
    row("typed $0", "", typing("$0"), "$0");
    row("typed 5, Home, 0", "", {typed('5'), kHome, typed('0')}, "05");
    row("typed -, Home, 5", "", {typed('-'), kHome, typed('5')}, "5-");
    // Each character is judged by what the earlier ones left: x is dropped after -5, then 0 is
    // added to give -50.
    row("typed -5x0", "", typing("-5x0"), "-50");
    row("typed $Ff", "", typing("$Ff"), "$f");
    // Nine characters is the most that typing can reach.
    row("ninth character", "12345678", {typed('9')}, "123456789");
    row("tenth character", "123456789", {typed('1')}, "123456789");

    row("Left, 5", "12", {key(Qt::Key_Left), typed('5')}, "152");
    rowAt("End, 3", "12", 0, {key(Qt::Key_End), typed('3')}, "123");
    rowAt("Delete", "123", 1, {kDelete}, "13");
    // Written out because row() expects no selection and rowSelected() starts with one.
    QTest::newRow("Shift+Home selects")
        << QStringLiteral("123") << false << -1 << Strokes{key(Qt::Key_Home, Qt::ShiftModifier)}
        << QStringLiteral("123") << QStringLiteral("123");
}

void WindowTypingTest::filter()
{
    QFETCH(QString, text);
    QFETCH(bool, selectAll);
    QFETCH(int, caret);
    QFETCH(Strokes, strokes);
    QFETCH(QString, expected);
    QFETCH(QString, selected);

    // Set from code, the text passes no filter, so a row can start from a state such as 1$.
    edit_->setText(text);
    if (selectAll)
        edit_->selectAll();
    if (caret >= 0)
        edit_->setCursorPosition(caret);
    // Without the focus the field would get no strokes, and the rows that expect unchanged text
    // would pass for nothing.
    QCOMPARE(QApplication::focusWidget(), edit_);

    type(strokes);
    QCOMPARE(edit_->text(), expected);
    QCOMPARE(edit_->selectedText(), selected);
    // A copy or cut by one of the strokes would have replaced the 99.
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("99"));
    QCOMPARE(QApplication::focusWidget(), edit_);
    // No stroke, Return included, may have set off a calculation.
    QVERIFY(root_->text().isEmpty());
}

void WindowTypingTest::judgesFieldWhileButtonFocused_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("typedChar");
    QTest::addColumn<bool>("accepted");

    // The field's text decides although GO has the focus: 0 is refused while the field is empty
    // and taken when it holds 12.
    QTest::newRow("- with empty field") << "" << QChar('-') << true;
    QTest::newRow("- with 12") << "12" << QChar('-') << false;
    QTest::newRow("0 with empty field") << "" << QChar('0') << false;
    QTest::newRow("0 with 12") << "12" << QChar('0') << true;
    QTest::newRow("a with $1") << "$1" << QChar('a') << true;
    QTest::newRow("a with 12") << "12" << QChar('a') << false;
    QTest::newRow("5 with 12") << "12" << QChar('5') << true;
    QTest::newRow("x with empty field") << "" << QChar('x') << false;
}

void WindowTypingTest::judgesFieldWhileButtonFocused()
{
    QFETCH(QString, text);
    QFETCH(QChar, typedChar);
    QFETCH(bool, accepted);

    // Connected after the window's own handler, so it sees the verdict; gone with this scope.
    std::string verdicts;
    QObject scope;
    // The character comes by reference, so this reads what the earlier handler left in it: the
    // character itself, or a null one when refused.
    connect(
        form_->keyPreview(), &KeyPreview::keyPress, &scope,
        [&verdicts](QObject *, char &k) { verdicts += k; }, Qt::DirectConnection);

    edit_->setText(text);
    type({kTab});
    QCOMPARE(QApplication::focusWidget(), go_);
    // Drops anything the Tab itself reported, leaving the typed character's verdict alone to
    // compare.
    verdicts.clear();

    type({typed(typedChar)});
    // A refusal is a string of one null character, not an empty string, so a key that was never
    // reported fails here too.
    QCOMPARE(verdicts, std::string(1, accepted ? typedChar.toLatin1() : '\0'));
    // Even an accepted character stays out of the field while GO has the focus.
    QCOMPARE(edit_->text(), text);
    QCOMPARE(QApplication::focusWidget(), go_);
    QVERIFY(root_->text().isEmpty());
}

void WindowTypingTest::inputMethodCommit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("commit");
    QTest::addColumn<QString>("expected");

    // A commit is filtered character by character, not refused whole: -5x0 loses only its x.
    QTest::newRow("-5x0") << ""
                          << "-5x0"
                          << "-50";
    QTest::newRow("$$f") << ""
                         << "$$f"
                         << "$f";
    // The first 0 is refused and leaves the field empty, so the second is refused as well.
    QTest::newRow("00 into empty") << ""
                                   << "00"
                                   << "";
    QTest::newRow("aBc after $") << "$"
                                 << "aBc"
                                 << "$ac";
    QTest::newRow("euro then 3") << "12"
                                 << "\u20ac3"
                                 << "123";
    QTest::newRow("ten digits") << ""
                                << "1234567890"
                                << "123456789";
}

void WindowTypingTest::inputMethodCommit()
{
    QFETCH(QString, text);
    QFETCH(QString, commit);
    QFETCH(QString, expected);

    edit_->setText(text);
    QInputMethodEvent event;
    event.setCommitString(commit);
    // sendEvent() returns once the event is handled, so the text can be compared at once.
    QCoreApplication::sendEvent(QGuiApplication::focusObject(), &event);
    QCOMPARE(edit_->text(), expected);
}

WINDOW_SUITE(Typing);

#include "WindowTypingTest.moc"
