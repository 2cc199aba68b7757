// The form toolkit's functions that need no window: the character a key types, where a window
// is placed, the title from the program's path, the error box's text, the field's text as UTF-8.
#include "convert/IntegerText.h"
#include "forms/Application.h"
#include "forms/Form.h"
#include "forms/KeyPreview.h"
#include "forms/MessageText.h"
#include "forms/Utf8.h"
#include "tests/support/StandInCases.h"

#include <QKeyEvent>
#include <QPoint>
#include <QRect>
#include <QTest>

#include <optional>
#include <string>
#include <string_view>

// Drives table-driven checks of free functions and one static one, each called directly with
// values and compared with a fixed result. Qt Test runs the private slots, and for a slot X it
// first calls X_data, which declares typed columns and adds rows; X then runs once per row and
// reads the columns with QFETCH. The two halves are tied only by names and types, so a column's
// string, its type and the order of the << values must change together. The slots share no
// members, so their order does not matter.
class FormsFunctionsTest : public QObject
{
    Q_OBJECT

  private slots:
    void typedCharacterOfKey_data();
    void typedCharacterOfKey();
    void placeInsideArea_data();
    void placeInsideArea();
    void titleFromPath_data();
    void titleFromPath();
    void messageBoxText_data();
    void messageBoxText();
    void standIns_data();
    void standIns();
    void utf8KeepsEveryText_data();
    void utf8KeepsEveryText();
    void utf8ReadsIllFormedBytes_data();
    void utf8ReadsIllFormedBytes();
};

namespace
{

// Stands for "no character" in the expected column. It is outside 0 to 255, the range a typed
// character has once widened through unsigned char, so it cannot collide with a real result.
constexpr int kNone = -1;

} // namespace

// Each row is a key code, its modifiers, the text the event carries and the character code
// expected. Key and text are given separately because they can disagree, and the rows fix which of
// them wins.
void FormsFunctionsTest::typedCharacterOfKey_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");

    // Typed as Qt::KeyboardModifiers, since the column holds that type; the bare enumerators have
    // the type Qt::KeyboardModifier and would not match it.
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    const Qt::KeyboardModifiers keypad = Qt::KeypadModifier;

    QTest::newRow("Ctrl+A") << int(Qt::Key_A) << ctrl << QStringLiteral("\x01") << 1;
    QTest::newRow("Ctrl+C") << int(Qt::Key_C) << ctrl << QStringLiteral("\x03") << 3;
    // Three rows for one key press whose text is "v", the control character or nothing. All expect
    // 22, V's place in the alphabet ('V' is 0x56, and 0x56 & 0x1f is 0x16), so the result must not
    // depend on the text.
    QTest::newRow("Ctrl+V, text v") << int(Qt::Key_V) << ctrl << QStringLiteral("v") << 22;
    QTest::newRow("Ctrl+V, text ^V") << int(Qt::Key_V) << ctrl << QStringLiteral("\x16") << 22;
    QTest::newRow("Ctrl+V, no text") << int(Qt::Key_V) << ctrl << QString() << 22;
    // The parentheses are needed because << binds tighter than |.
    QTest::newRow("Ctrl+Shift+V") << int(Qt::Key_V) << (ctrl | shift) << QStringLiteral("\x16")
                                  << 22;
    QTest::newRow("Ctrl+X") << int(Qt::Key_X) << ctrl << QStringLiteral("\x18") << 24;
    QTest::newRow("Ctrl+Z") << int(Qt::Key_Z) << ctrl << QStringLiteral("\x1a") << 26;
    // With Ctrl held, the digit's text "1" must not come through as a character, unlike the
    // letters above.
    QTest::newRow("Ctrl+1") << int(Qt::Key_1) << ctrl << QStringLiteral("1") << kNone;
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << none << QStringLiteral("\b") << 8;
    QTest::newRow("Ctrl+Backspace")
        << int(Qt::Key_Backspace) << ctrl << QStringLiteral("\x7f") << 127;
    QTest::newRow("Tab") << int(Qt::Key_Tab) << none << QStringLiteral("\t") << 9;
    // Shift+Tab arrives as its own key, Key_Backtab, here with no text, yet must give the same 9
    // as Tab. With Ctrl, Tab gives nothing.
    QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab) << shift << QString() << 9;
    QTest::newRow("Ctrl+Tab") << int(Qt::Key_Tab) << ctrl << QString() << kNone;
    QTest::newRow("Return") << int(Qt::Key_Return) << none << QStringLiteral("\r") << 13;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << keypad << QStringLiteral("\r") << 13;
    // Ctrl turns Return from 13 into 10 although the event's text is still "\r".
    QTest::newRow("Ctrl+Return") << int(Qt::Key_Return) << ctrl << QStringLiteral("\r") << 10;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << none << QStringLiteral("\x1b") << 27;
    QTest::newRow("a") << int(Qt::Key_A) << none << QStringLiteral("a") << int('a');
    QTest::newRow("Shift+A") << int(Qt::Key_A) << shift << QStringLiteral("A") << int('A');
    QTest::newRow("$") << int(Qt::Key_Dollar) << shift << QStringLiteral("$") << int('$');
    QTest::newRow("blank") << int(Qt::Key_Space) << none << QStringLiteral(" ") << int(' ');
    QTest::newRow("keypad 5") << int(Qt::Key_5) << keypad << QStringLiteral("5") << int('5');
    QTest::newRow("e acute") << int(Qt::Key_Eacute) << none << QStringLiteral("\u00e9") << 0xe9;
    // The result is a single char: U+00E9 fits and keeps its code 0xe9, while U+20AC and U+4E2D do
    // not fit and become '?'.
    QTest::newRow("euro") << 0x20ac << none << QStringLiteral("\u20ac") << int('?');
    QTest::newRow("CJK") << 0x4e2d << none << QStringLiteral("\u4e2d") << int('?');
    QTest::newRow("Left") << int(Qt::Key_Left) << none << QString() << kNone;
    QTest::newRow("Right") << int(Qt::Key_Right) << none << QString() << kNone;
    QTest::newRow("Up") << int(Qt::Key_Up) << none << QString() << kNone;
    QTest::newRow("Down") << int(Qt::Key_Down) << none << QString() << kNone;
    QTest::newRow("Home") << int(Qt::Key_Home) << none << QString() << kNone;
    QTest::newRow("End") << int(Qt::Key_End) << none << QString() << kNone;
    QTest::newRow("Delete, no text") << int(Qt::Key_Delete) << none << QString() << kNone;
    // The same text "\x7f" gives 127 for Ctrl+Backspace but no character for Delete, so the key
    // has to be looked at before the text.
    QTest::newRow("Delete, text DEL")
        << int(Qt::Key_Delete) << none << QStringLiteral("\x7f") << kNone;
    QTest::newRow("F1") << int(Qt::Key_F1) << none << QString() << kNone;
    QTest::newRow("Shift+Insert") << int(Qt::Key_Insert) << shift << QString() << kNone;
    QTest::newRow("bare Shift") << int(Qt::Key_Shift) << shift << QString() << kNone;
    QTest::newRow("bare Ctrl") << int(Qt::Key_Control) << ctrl << QString() << kNone;
}

void FormsFunctionsTest::typedCharacterOfKey()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, text);
    QFETCH(int, expected);

    const QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
    const std::optional<char> typed = typedCharacter(event);
    // The step through unsigned char matters where char is signed: 0xe9 would otherwise widen to
    // -23, and 0xff to -1, which is kNone.
    QCOMPARE(typed ? int(static_cast<unsigned char>(*typed)) : kNone, expected);
}

// Rows give a window's designed rectangle, the area it may use and the top left corner expected.
// Only the position is checked, as a QPoint; the size is never altered here.
void FormsFunctionsTest::placeInsideArea_data()
{
    QTest::addColumn<QRect>("designed");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QPoint>("expected");

    const QRect screen(0, 0, 800, 600);
    QTest::newRow("fits") << QRect(100, 100, 310, 230) << screen << QPoint(100, 100);
    // The right and bottom edges just touch the area's: 490 + 310 = 800 and 370 + 230 = 600. An
    // off-by-one in the limit would shift this window by a pixel.
    QTest::newRow("fits exactly") << QRect(490, 370, 310, 230) << screen << QPoint(490, 370);
    QTest::newRow("too far right") << QRect(1280, 112, 310, 230) << screen << QPoint(490, 112);
    QTest::newRow("too far down") << QRect(100, 500, 310, 230) << screen << QPoint(100, 370);
    QTest::newRow("right and down") << QRect(1280, 900, 310, 230) << screen << QPoint(490, 370);
    QTest::newRow("left of and above") << QRect(-50, -20, 310, 230) << screen << QPoint(0, 0);

    // An area that does not start at 0, as on a second monitor, shows that its origin is counted
    // in. The largest x is 1920 + 1280 - 310 = 2890, and the smallest y is 24.
    const QRect second(1920, 24, 1280, 1000);
    QTest::newRow("area off 0, left of it")
        << QRect(1280, 112, 310, 230) << second << QPoint(1920, 112);
    QTest::newRow("area off 0, right of it")
        << QRect(3300, 112, 310, 230) << second << QPoint(2890, 112);
    QTest::newRow("area off 0, above it") << QRect(2000, 0, 310, 230) << second << QPoint(2000, 24);
    QTest::newRow("area off 0, fits") << QRect(2000, 500, 310, 230) << second << QPoint(2000, 500);

    // When the window is larger than the area, the far-edge limit falls before the near edge (800
    // - 1000 = -200), and the near edge must win so that the top left corner stays visible.
    QTest::newRow("larger than the area") << QRect(100, 100, 1000, 700) << screen << QPoint(0, 0);
    QTest::newRow("larger than an area off 0")
        << QRect(100, 100, 1000, 700) << QRect(50, 40, 800, 600) << QPoint(50, 40);
    // Each axis is settled alone: x goes to 0 because the width is too large, while y stays at
    // 100.
    QTest::newRow("wider only") << QRect(100, 100, 1000, 230) << screen << QPoint(0, 100);
}

void FormsFunctionsTest::placeInsideArea()
{
    QFETCH(QRect, designed);
    QFETCH(QRect, available);
    QFETCH(QPoint, expected);
    QCOMPARE(placeInside(designed, available), expected);
}

// The expected title is the part after the last separator, cut at its first dot, with everything
// after its first character in lower case. The first character keeps its case, so
// "cuberoot-tester" is not capitalised. Bare literals are stored as QString by Qt Test, which
// matches the columns.
void FormsFunctionsTest::titleFromPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");

    QTest::newRow("mixed case, two dots") << "/opt/CubeRoot.Tester.exe"
                                          << "Cuberoot";
    QTest::newRow("the program") << "/work/build/ui/cuberoot-tester"
                                 << "cuberoot-tester";
    QTest::newRow("capitals") << "/usr/bin/ABC_Def"
                              << "Abc_def";
    // The folder must be removed before the cut at the dot; the other way round, "/home/u.v/Tests"
    // would end at "/home/u" and give "u".
    QTest::newRow("dot in a folder") << "/home/u.v/Tests"
                                     << "Tests";
    QTest::newRow("no folder") << "Prog.bin"
                               << "Prog";
    // The name's first dot is its first character, so nothing is left before it and the title is
    // empty.
    QTest::newRow("leading dot") << "/x/.hidden"
                                 << "";
#ifdef Q_OS_WIN
    QTest::newRow("backslashes") << "C:\\Program Files\\cuberoot-tester\\cuberoot-tester.exe"
                                 << "cuberoot-tester";
    QTest::newRow("slash after backslash") << "C:\\Users\\A.B/Tools/CUBE.Root.EXE"
                                           << "Cube";
    QTest::newRow("backslash after slash") << "C:/Tools.d/Bin\\Tester.EXE"
                                           << "Tester";
#else
    // Outside Windows a backslash is an ordinary character of the name, so it stays in the title
    // and the B after it is put in lower case.
    QTest::newRow("backslash is no separator") << "/opt/Tools\\Bin.exe"
                                               << "Tools\\bin";
#endif
}

void FormsFunctionsTest::titleFromPath()
{
    QFETCH(QString, path);
    QFETCH(QString, title);
    QCOMPARE(TApplication::titleFromPath(path), title);
}

// A dot is added when the message's last byte sorts after '.' (0x2e). So "a/" (0x2f) gets one,
// while "a-" (0x2d), "a!" (0x21) and a closing quote (0x27) do not.
void FormsFunctionsTest::messageBoxText_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QString>("text");

    QTest::newRow("letter") << QByteArray("'1x' is not a valid integer value")
                            << "'1x' is not a valid integer value.";
    QTest::newRow("dot") << QByteArray("done.") << "done.";
    QTest::newRow("slash sorts after dot") << QByteArray("a/") << "a/.";
    QTest::newRow("minus sorts before dot") << QByteArray("a-") << "a-";
    QTest::newRow("bang sorts before dot") << QByteArray("a!") << "a!";
    QTest::newRow("quote after UTF-8") << QByteArray("'\xc3\xa9'") << "'\u00e9'";
    // The last byte is 0xa9, which sorts after '.' only when compared as unsigned; as a signed
    // char it would be negative and the dot would be lost.
    QTest::newRow("ends in UTF-8") << QByteArray("caf\xc3\xa9") << "caf\u00e9.";
    // The literal is split because a hex escape takes all hex digits that follow, and "\xbfa"
    // would be read as one escape.
    QTest::newRow("BOM first") << QByteArray("\xef\xbb\xbf"
                                             "a")
                               << QStringLiteral("\ufeffa.");
    QTest::newRow("empty") << QByteArray() << "";
}

void FormsFunctionsTest::messageBoxText()
{
    QFETCH(QByteArray, message);
    QFETCH(QString, text);
    // The leading :: is required: inside this slot the plain name finds the slot itself, which
    // hides the free function.
    const MessageBoxText box =
        ::messageBoxText(std::string_view(message.constData(), std::size_t(message.size())));
    QCOMPARE(box.shown, text);
    QCOMPARE(box.spoken, text);
}

void FormsFunctionsTest::standIns_data()
{
    // The field's text, then the box's whole text and what a screen reader should say, the text
    // itself where no stand-in has words.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("spoken");

    // A null spoken text means "same as the box". The test is isNull, not isEmpty, so an empty but
    // non-null text would be expected as it stands.
    for (const support::StandInCase &c : support::standInCases())
        QTest::newRow(c.name) << c.text << c.box << (c.spoken.isNull() ? c.box : c.spoken);
}

// The box's text for the error the conversion raises for the field's text, as the application
// object shows it.
void FormsFunctionsTest::standIns()
{
    QFETCH(QString, text);
    QFETCH(QString, box);
    QFETCH(QString, spoken);

    // The error is built directly from the bytes and parseInteger is not called, so a row's text
    // need not be one that fails to parse. The round trip is checked first, so a conversion fault
    // shows up before the box's text is compared.
    const std::string bytes = textToUtf8(text);
    QCOMPARE(textFromUtf8(bytes), text);
    const EConvertError error(bytes);
    const ErrorMessage said = errorMessage(error);
    // Unlike the slot messageBoxText, this passes said.user as well, and the shown and spoken
    // texts may then differ.
    const MessageBoxText shown = ::messageBoxText(said.message, said.user);
    QCOMPARE(shown.shown, box);
    QCOMPARE(shown.spoken, spoken);
}

void FormsFunctionsTest::utf8KeepsEveryText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    // A high and a low surrogate, used alone and together. Alone, each is written as a three-byte
    // form, which standard UTF-8 does not allow but which lets any QString survive the trip.
    const QChar high(u'\xdada');
    const QChar low(u'\xdc00');
    QTest::newRow("ASCII") << QStringLiteral("$1f") << QByteArray("$1f");
    QTest::newRow("two and three bytes")
        << QStringLiteral("\u00e9\u20ac") << QByteArray("\xc3\xa9\xe2\x82\xac");
    QTest::newRow("pair, four bytes")
        << QStringLiteral("\U0001f600") << QByteArray("\xf0\x9f\x98\x80");
    QTest::newRow("BOM first") << QStringLiteral("\ufeff5")
                               << QByteArray("\xef\xbb\xbf"
                                             "5");
    // The byte array is made from a count and a character, since one made from the literal "\0"
    // would end at the NUL and be empty.
    QTest::newRow("NUL") << QString(QChar(u'\0')) << QByteArray(1, '\0');
    QTest::newRow("high surrogate alone") << QString(high) << QByteArray("\xed\xab\x9a");
    QTest::newRow("high surrogate last")
        << QStringLiteral("1") + high << QByteArray("1\xed\xab\x9a");
    QTest::newRow("low, then high")
        << QString(low) + high << QByteArray("\xed\xb0\x80\xed\xab\x9a");
    // In this order they form one character: 0x10000 + (0xdada - 0xd800) * 0x400 + 0 = U+C6800,
    // written in four bytes. The reverse order above stays two separate units of three bytes each.
    QTest::newRow("high, then low: a pair")
        << QString(high) + low << QByteArray("\xf3\x86\xa0\x80");
}

// What the field holds comes back from its bytes unchanged.
void FormsFunctionsTest::utf8KeepsEveryText()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    const std::string written = textToUtf8(text);
    QCOMPARE(QByteArray(written.data(), qsizetype(written.size())), bytes);
    QCOMPARE(textFromUtf8(written), text);
}

// Bytes that form no character give one U+FFFD each, not one per broken sequence: the two bytes of
// a cut-short euro sign give two, and the four bytes that would encode U+110000 give four.
void FormsFunctionsTest::utf8ReadsIllFormedBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    QTest::newRow("stray continuation") << QByteArray("1\x80"
                                                      "2")
                                        << QStringLiteral("1\ufffd2");
    QTest::newRow("cut short") << QByteArray("\xe2\x82") << QStringLiteral("\ufffd\ufffd");
    QTest::newRow("lead before ASCII") << QByteArray("\xc3"
                                                     "a")
                                       << QStringLiteral("\ufffda");
    // 0xc0 0xaf would decode to 0x2f, '/', which has a one-byte form; longer spellings of a
    // character are refused.
    QTest::newRow("overlong") << QByteArray("\xc0\xaf") << QStringLiteral("\ufffd\ufffd");
    QTest::newRow("overlong NUL, three bytes")
        << QByteArray("\xe0\x80\x80") << QStringLiteral("\ufffd\ufffd\ufffd");
    QTest::newRow("above U+10FFFF")
        << QByteArray("\xf4\x90\x80\x80") << QStringLiteral("\ufffd\ufffd\ufffd\ufffd");
    QTest::newRow("no lead byte") << QByteArray("\xf8\xff") << QStringLiteral("\ufffd\ufffd");
    // The highest code point, just below the refused U+110000, must still decode as one character.
    QTest::newRow("U+10FFFF") << QByteArray("\xf4\x8f\xbf\xbf") << QStringLiteral("\U0010ffff");
}

void FormsFunctionsTest::utf8ReadsIllFormedBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    // Checked in one direction only, since U+FFFD does not tell which byte it replaced. The
    // explicit size passes the bytes on by length, not up to a NUL.
    QCOMPARE(textFromUtf8(std::string_view(bytes.constData(), std::size_t(bytes.size()))), text);
}

// Starts a QCoreApplication without the GUI, so the tests run with no display; a slot that needs a
// widget or a screen cannot be added here.
QTEST_GUILESS_MAIN(FormsFunctionsTest)

#include "FormsFunctionsTest.moc"
