// The error box's text: shown whole with its invisible characters named, drawn in place left to
// right, in a font that has its symbols, and its message readable by a screen reader.
#include "forms/Controls.h"
#include "integration/Style.h"
#include "tests/support/StandInCases.h"
#include "tests/support/WindowSupport.h"
#include "tests/window/OffscreenSuite.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QProxyStyle>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTextLayout>

#include <algorithm>
#include <vector>

using namespace support;
using support::BoxWatcher;
using support::SeenBox;

namespace
{

// A style whose message boxes ask for the text interaction given.
class BoxTextStyle : public QProxyStyle
{
  public:
    explicit BoxTextStyle(Qt::TextInteractionFlags flags) : flags_(flags) {}

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returned) const override
    {
        if (hint == SH_MessageBox_TextInteractionFlags)
            return int(flags_);
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }

  private:
    Qt::TextInteractionFlags flags_;
};

} // namespace

class WindowErrorBoxTest : public offscreen::OffscreenSuite
{
    Q_OBJECT

  private slots:
    void boxShowsTextWhole_data();
    void boxShowsTextWhole();
    void boxDrawsTextInPlace_data();
    void boxDrawsTextInPlace();
    void boxDrawsSymbols();
    void boxMessageTakesNoFocus_data();
    void boxMessageTakesNoFocus();

  private:
    std::vector<SeenBox> pressGo(const QString &text, const QString &reference = {});
};

// Puts text into the field, as a paste would, and presses GO; returns the boxes it raised.
std::vector<SeenBox> WindowErrorBoxTest::pressGo(const QString &text, const QString &reference)
{
    edit_->setText(text);
    BoxWatcher watch(10, offscreen::clickOk(reference));
    QTest::mouseClick(go_, Qt::LeftButton);
    return watch.seen();
}

void WindowErrorBoxTest::boxShowsTextWhole_data()
{
    // The field's text, then the box's whole text, and the name its text label has for a screen
    // reader where that differs from the text. The whole table is the box text's own test; here
    // a few rows go through the field and a real box: a pair and an unpaired surrogate, a NUL,
    // line breaks, right-to-left text with a direction control.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("spoken");

    const QStringList through = {QStringLiteral("emoji"), QStringLiteral("NUL inside"),
                                 QStringLiteral("tab, line feed, return, escape"),
                                 QStringLiteral("unpaired surrogates"),
                                 QStringLiteral("Hebrew with RLO")};
    qsizetype rows = 0;
    for (const StandInCase &c : standInCases())
        if (through.contains(QLatin1String(c.name))) {
            QTest::newRow(c.name) << c.text << c.box << c.spoken;
            ++rows;
        }
    if (rows != through.size())
        QFAIL("a row named here is not in the table");
}

void WindowErrorBoxTest::boxShowsTextWhole()
{
    QFETCH(QString, text);
    QFETCH(QString, box);
    QFETCH(QString, spoken);

    const std::vector<SeenBox> seen = pressGo(text);
    QCOMPARE(edit_->text(), text);
    QCOMPARE(seen.size(), std::size_t(1));
    QCOMPARE(seen.front().text, box);
    QCOMPARE(seen.front().labelName, spoken.isNull() ? QString() : spoken);
}

void WindowErrorBoxTest::boxDrawsTextInPlace_data()
{
    // The field's text, then what the box must look like, left to right, and whether the box
    // isolates the text.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("looks");
    QTest::addColumn<bool>("isolated");

    const auto row = [](const char *name, const QString &text, const QString &inQuotes,
                        bool isolated = false) {
        QTest::newRow(name) << text << invalidMessage(inQuotes) << isolated;
    };
    row("plain", QStringLiteral("12a"), QStringLiteral("12a"));
    row("markup", QStringLiteral("<b>1</b>"), QStringLiteral("<b>1</b>"));
    row("RLO", QStringLiteral("\u202e27"), QStringLiteral("\u2039RLO\u203a27"));
    row("RLM", QStringLiteral("\u200f27"), QStringLiteral("\u2039RLM\u203a27"));
    row("RLE", QStringLiteral("\u202b27"), QStringLiteral("\u2039RLE\u203a27"));
    row("RLI left open", QStringLiteral("\u2067ab"), QStringLiteral("\u2039RLI\u203aab"));
    row("PDI, then RLO", QStringLiteral("\u2069\u202e12"),
        QStringLiteral("\u2039PDI\u203a\u200b\u2039RLO\u203a12"));
    row("NUL", QStringLiteral("1") + QChar(u'\0') + QStringLiteral("2"),
        QStringLiteral("1\u2039NUL\u203a2"));
    row("line feed", QStringLiteral("1\n2"), QStringLiteral("1\u2039LF\u203a2"));
    row("paragraph separator, RLM", QStringLiteral("\u2029\u200f5"),
        QStringLiteral("\u2039PS\u203a\u200b\u2039RLM\u203a5"));
    row("Hebrew", QStringLiteral("\u05d0\u05d11"), QStringLiteral("1\u05d1\u05d0"), true);
    row("Arabic digits around a minus", QStringLiteral("\u0661-\u0662"),
        QStringLiteral("\u0662-\u0661"), true);
}

// The box's label draws exactly what the same label draws for the expected look forced left to
// right (LRO ... PDF): the pixels, not only the string, so that the toolkit's bidi handling counts.
// For an isolated text the reference leads with an empty isolate, as invisible as the box's own:
// the font that has the isolate characters may differ from the text's, and the line's height
// with it.
void WindowErrorBoxTest::boxDrawsTextInPlace()
{
    QFETCH(QString, text);
    QFETCH(QString, looks);
    QFETCH(bool, isolated);

    const QString reference =
        isolated ? QStringLiteral("\u200e\u2068\u2069\u202d") + looks + QStringLiteral("\u202c")
                 : looks;
    const std::vector<SeenBox> seen = pressGo(text, reference);
    QCOMPARE(seen.size(), std::size_t(1));
    const SeenBox &box = seen.front();
    QCOMPARE(box.text.startsWith(QChar(u'\u200e')), isolated);
    QVERIFY(!box.label.isNull());
    QVERIFY2(box.label == box.reference,
             qPrintable(QStringLiteral("the box draws %1 otherwise than %2")
                            .arg(box.text.toHtmlEscaped(), looks.toHtmlEscaped())));
}

// Whether font, with the fallbacks the toolkit finds for it, has a glyph for each character.
bool drawsEach(const QFont &font, const QString &text, QString *missing)
{
    for (const QChar c : text) {
        QTextLayout layout(QString(c), font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        const bool drawn =
            !runs.isEmpty() && std::all_of(runs.begin(), runs.end(), [](const QGlyphRun &r) {
                const QList<quint32> glyphs = r.glyphIndexes();
                return !glyphs.isEmpty() && !glyphs.contains(0u); // glyph 0: the missing-glyph box
            });
        if (!drawn)
            *missing += QStringLiteral(" U+%1").arg(uint(c.unicode()), 4, 16, QLatin1Char('0'));
    }
    return missing->isEmpty();
}

// The stand-ins for invisible characters are drawn as themselves, not as empty boxes, in the font
// the box uses: the quotes around the abbreviations and the letters, digits and signs in them.
void WindowErrorBoxTest::boxDrawsSymbols()
{
    const std::vector<SeenBox> seen = pressGo(QString(QChar(u'\0')));
    QCOMPARE(seen.size(), std::size_t(1));
    const QString symbols = QStringLiteral("\u2039\u203aABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+-");
    QString missing;
    QVERIFY2(drawsEach(seen.front().labelFont, symbols, &missing),
             qPrintable(seen.front().labelFont.family() + QStringLiteral(" lacks") + missing));
}

void WindowErrorBoxTest::boxMessageTakesNoFocus_data()
{
    // What the style asks for at the box's start, and after a style change while it is open
    // (none when 0); whether the message can then be selected with the mouse.
    QTest::addColumn<int>("atStart");
    QTest::addColumn<int>("whileOpen");
    QTest::addColumn<bool>("selectable");

    const int links = Qt::LinksAccessibleByMouse;
    const int fusion = Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse;
    const int keyboard = Qt::TextSelectableByKeyboard | Qt::LinksAccessibleByKeyboard;
    QTest::newRow("links only, as the Windows style") << links << 0 << false;
    QTest::newRow("selectable, as Fusion") << fusion << 0 << true;
    QTest::newRow("by keyboard") << (keyboard | fusion) << 0 << true;
    QTest::newRow("style becomes selectable") << links << fusion << true;
    QTest::newRow("style becomes links only") << fusion << links << false;
}

// Orca 51 reads an alert's message only from labels that take no focus.
void WindowErrorBoxTest::boxMessageTakesNoFocus()
{
    QFETCH(int, atStart);
    QFETCH(int, whileOpen);
    QFETCH(bool, selectable);

    const auto restore = qScopeGuard([] { QApplication::setStyle(new TStyle); });
    QApplication::setStyle(new BoxTextStyle(Qt::TextInteractionFlags(atStart)));
    edit_->setText(QStringLiteral("-"));
    std::vector<SeenBox> seen;
    {
        BoxWatcher watch(10, offscreen::clickOk());
        if (whileOpen != 0)
            watch.whileOpen([whileOpen](QMessageBox *) {
                QApplication::setStyle(new BoxTextStyle(Qt::TextInteractionFlags(whileOpen)));
            });
        QTest::mouseClick(go_, Qt::LeftButton);
        seen = watch.seen();
    }
    QCOMPARE(seen.size(), std::size_t(1));
    QCOMPARE(seen.front().text, invalidMessage(QStringLiteral("-")));
    QCOMPARE(seen.front().labelFocus, Qt::NoFocus);
    QVERIFY(!seen.front().labelFocusable);
    QCOMPARE(seen.front().labelSelectedByDrag, selectable);
}

WINDOW_SUITE(ErrorBox);

#include "WindowErrorBoxTest.moc"
