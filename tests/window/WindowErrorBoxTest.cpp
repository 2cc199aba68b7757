// The error box's text: shown whole with its invisible characters named, drawn in place left to
// right, in a font that has its symbols, and its message readable by a screen reader.
#include "forms/Controls.h"
#include "integration/Style.h"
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
using offscreen::BoxWatch;
using offscreen::SeenBox;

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
    BoxWatch watch(10);
    watch.drawAlso(reference);
    QTest::mouseClick(go_, Qt::LeftButton);
    return watch.seen();
}

void WindowErrorBoxTest::boxShowsTextWhole_data()
{
    // The field's text, then the box's whole text, and the name its text label has for a screen
    // reader where that differs from the text.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("spoken");

    const auto row = [](const char *name, const QString &text, const QString &box,
                        const QString &spokenInQuotes = {}) {
        QTest::newRow(name) << text << box
                            << (spokenInQuotes.isNull() ? QString()
                                                        : invalidMessage(spokenInQuotes));
    };
    const auto same = [&row](const char *name, const QString &text) {
        row(name, text, invalidMessage(text));
    };
    const QChar nul(u'\0');

    // Plain and markup-like texts are among go()'s rows.
    same("entity", QStringLiteral("&lt;1&gt;"));
    same("blanks", QStringLiteral(" 1 "));
    same("letters beyond ASCII", QStringLiteral("\u00e9\u20ac\u4e2d"));
    same("emoji", QStringLiteral("1\U0001f600"));
    row("NUL inside", QStringLiteral("1") + nul + QStringLiteral("2"),
        invalidMessage(QStringLiteral("1\u2039NUL\u203a2")), QStringLiteral("1 null 2"));
    row("NUL alone", QString(nul), invalidMessage(QStringLiteral("\u2039NUL\u203a")),
        QStringLiteral(" null "));
    row("tab, line feed, return, escape", QStringLiteral("\t\n\r\x1b"),
        invalidMessage(QStringLiteral("\u2039HT\u203a\u200b\u2039LF\u203a"
                                      "\u200b\u2039CR\u203a\u200b\u2039ESC\u203a")),
        QStringLiteral(" tab  line feed  carriage return  escape "));
    row("unit separator, DEL", QStringLiteral("\x1f\x7f"),
        invalidMessage(QStringLiteral("\u2039US\u203a\u200b\u2039DEL\u203a")),
        QStringLiteral(" unit separator  delete "));
    row("NEL, line and paragraph separators", QStringLiteral("1\u0085\u2028\u2029"),
        invalidMessage(QStringLiteral("1\u2039NEL\u203a\u200b\u2039LS\u203a\u200b\u2039PS\u203a")),
        QStringLiteral("1 next line  line separator  paragraph separator "));
    row("C1 controls", QStringLiteral("\u0080\u0081\u009b\u009f"),
        invalidMessage(QStringLiteral("\u2039PAD\u203a\u200b\u2039HOP\u203a"
                                      "\u200b\u2039CSI\u203a\u200b\u2039APC\u203a")),
        QStringLiteral(" padding character  high octet preset  control sequence introducer "
                       " application program command "));
    row("zero width space", QStringLiteral("1\u200b2"),
        invalidMessage(QStringLiteral("1\u2039ZWSP\u203a2")),
        QStringLiteral("1 zero width space 2"));
    row("joiners, word joiner, soft hyphen, BOM", QStringLiteral("\u200c\u200d\u2060\u00ad\ufeff"),
        invalidMessage(QStringLiteral("\u2039ZWNJ\u203a\u200b\u2039ZWJ\u203a\u200b\u2039WJ\u203a"
                                      "\u200b\u2039SHY\u203a\u200b\u2039BOM\u203a")),
        QStringLiteral(" zero width non-joiner  zero width joiner  word joiner  soft hyphen "
                       " byte order mark "));
    row("RLO", QStringLiteral("\u202e27"), invalidMessage(QStringLiteral("\u2039RLO\u203a27")),
        QStringLiteral(" right-to-left override 27"));
    row("RLM", QStringLiteral("\u200f9"), invalidMessage(QStringLiteral("\u2039RLM\u203a9")),
        QStringLiteral(" right-to-left mark 9"));
    row("ALM, LRM", QStringLiteral("\u061c\u200e"),
        invalidMessage(QStringLiteral("\u2039ALM\u203a\u200b\u2039LRM\u203a")),
        QStringLiteral(" Arabic letter mark  left-to-right mark "));
    row("embeddings and PDF", QStringLiteral("\u202a\u202b\u202c\u202d"),
        invalidMessage(QStringLiteral("\u2039LRE\u203a\u200b\u2039RLE\u203a"
                                      "\u200b\u2039PDF\u203a\u200b\u2039LRO\u203a")),
        QStringLiteral(" left-to-right embedding  right-to-left embedding "
                       " pop directional formatting  left-to-right override "));
    row("isolates", QStringLiteral("\u2066\u2067\u2068\u2069"),
        invalidMessage(QStringLiteral("\u2039LRI\u203a\u200b\u2039RLI\u203a"
                                      "\u200b\u2039FSI\u203a\u200b\u2039PDI\u203a")),
        QStringLiteral(" left-to-right isolate  right-to-left isolate  first strong isolate "
                       " pop directional isolate "));
    row("variation selectors", QStringLiteral("1\ufe0f\U000e0100"),
        invalidMessage(QStringLiteral("1\u2039VS16\u203a\u200b\u2039VS17\u203a")),
        QStringLiteral("1 variation selector 16  variation selector 17 "));
    // What the field holds reaches the box unchanged: a leading BOM, an unpaired surrogate (the
    // Windows clipboard holds raw UTF-16).
    row("BOM alone", QStringLiteral("\ufeff"), invalidMessage(QStringLiteral("\u2039BOM\u203a")),
        QStringLiteral(" byte order mark "));
    row("BOM first", QStringLiteral("\ufeff5"), invalidMessage(QStringLiteral("\u2039BOM\u203a5")),
        QStringLiteral(" byte order mark 5"));
    row("unpaired surrogates",
        QStringLiteral("1") + QChar(u'\xdada') + QChar(u'2') + QChar(u'\xdc00') + QChar(u'\xdada'),
        invalidMessage(QStringLiteral("1\u2039U+DADA\u203a2\u2039U+DC00\u203a\u200b"
                                      "\u2039U+DADA\u203a")),
        QStringLiteral("1 unpaired surrogate U+DADA 2 unpaired surrogate U+DC00 "
                       " unpaired surrogate U+DADA "));
    // Blanks other than U+0020, and the object replacement character, which is drawn as nothing.
    row("no-break space", QStringLiteral("\u00a05"),
        invalidMessage(QStringLiteral("\u2039NBSP\u203a5")), QStringLiteral(" no-break space 5"));
    row("other blanks", QStringLiteral("\u1680\u2000\u200a\u202f\u205f\u2800\u3000"),
        invalidMessage(QStringLiteral("\u2039U+1680\u203a\u200b\u2039U+2000\u203a\u200b"
                                      "\u2039U+200A\u203a\u200b\u2039NNBSP\u203a\u200b"
                                      "\u2039MMSP\u203a\u200b\u2039U+2800\u203a\u200b"
                                      "\u2039U+3000\u203a")),
        QStringLiteral(" ogham space mark  en quad  hair space  narrow no-break space "
                       " medium mathematical space  braille pattern blank  ideographic space "));
    row("object replacement character", QStringLiteral("1\ufffc2"),
        invalidMessage(QStringLiteral("1\u2039OBJ\u203a2")),
        QStringLiteral("1 object replacement character 2"));
    // Written out, a stand-in looks unlike the character it stands for; a control picture is
    // no stand-in.
    row("stand-in written out", QStringLiteral("1\u2039ZWSP\u203a2"),
        invalidMessage(QStringLiteral("1\u2039U+2039\u203aZWSP\u2039U+203A\u203a2")),
        QStringLiteral("1\u2039ZWSP\u203a2"));
    same("control picture", QStringLiteral("1\u24092"));
    row("unnamed format characters", QStringLiteral("\u0600\U000e0041"),
        invalidMessage(QStringLiteral("\u2039U+0600\u203a\u200b\u2039U+E0041\u203a")),
        QStringLiteral(" invisible character U+0600  invisible character U+E0041 "));
    // A screen reader hears no isolate marks.
    row("Hebrew", QStringLiteral("\u05d0\u05d11"),
        isolatedInvalidMessage(QStringLiteral("\u05d0\u05d11")), QStringLiteral("\u05d0\u05d11"));
    row("Arabic", QStringLiteral("\u0627-1"), isolatedInvalidMessage(QStringLiteral("\u0627-1")),
        QStringLiteral("\u0627-1"));
    row("Arabic digits", QStringLiteral("\u0661-\u0662"),
        isolatedInvalidMessage(QStringLiteral("\u0661-\u0662")), QStringLiteral("\u0661-\u0662"));
    row("Hebrew with RLO", QStringLiteral("\u05d0\u202e1"),
        isolatedInvalidMessage(QStringLiteral("\u05d0\u2039RLO\u203a1")),
        QStringLiteral("\u05d0 right-to-left override 1"));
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
        BoxWatch watch(10);
        if (whileOpen != 0)
            watch.onOpen([whileOpen] {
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

int offscreen::runErrorBoxSuite(int argc, char *argv[])
{
    return runSuite<WindowErrorBoxTest>(argc, argv);
}

#include "WindowErrorBoxTest.moc"
