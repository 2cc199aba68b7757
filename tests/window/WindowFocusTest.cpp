// The focus as it shows, in every style the machine has: the field and GO, focused from the start,
// by a click and by Tab, each drawn otherwise than unfocused; and the field's edge drawn, also
// where the style draws only the corners of its frame.
#include "forms/Controls.h"
#include "integration/Style.h"
#include "tests/support/WindowSupport.h"
#include "tests/window/OffscreenSuite.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyleFactory>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <utility>

using namespace support;

namespace
{

// A difference of colour that the eye sees at once, and one that is there at all: this much in
// one channel at least.
constexpr int kVisible = 48;
constexpr int kDrawn = 8;

int difference(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

// Room around a control where a style may draw its focus ring outside it (Breeze).
constexpr int kAround = 4;

// Returns how far (x, y) lies from the edge of a look, in logical pixels.
int depth(const QImage &image, int x, int y)
{
    const int d = std::min({x, y, image.width() - 1 - x, image.height() - 1 - y});
    return int(d / image.devicePixelRatio());
}

// The control's own outer 3 pixels, where a frame and its focus are drawn, and neither text,
// caret nor selection; with the room around it, where a focus ring may be.
bool onEdge(const QImage &image, int x, int y)
{
    return depth(image, x, y) < kAround + 3;
}
bool onOwnEdge(const QImage &image, int x, int y)
{
    const int d = depth(image, x, y);
    return d >= kAround && d < kAround + 3;
}

// Returns w as it looks in its window, with the room around it, once the style's animations
// are over (Breeze and Adwaita fade the focus in and out): none running, and two looks in a row
// the same.
QImage settledLook(QWidget *w)
{
    const auto animating = [] {
        for (const QAbstractAnimation *a :
             QApplication::style()->findChildren<QAbstractAnimation *>())
            if (a->state() == QAbstractAnimation::Running)
                return true;
        return false;
    };
    const auto look = [w] {
        return w->window()
            ->grab(w->geometry().adjusted(-kAround, -kAround, kAround, kAround))
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    // The same for 100 ms: a fade's steps come every 16 ms, the caret's blinks every 500.
    QImage now;
    QElapsedTimer same;
    const bool settled = QTest::qWaitFor(
        [&] {
            QImage next = look();
            if (animating() || next != now) {
                now = std::move(next);
                same.start();
                return false;
            }
            return same.elapsed() >= 100;
        },
        10000);
    if (!settled)
        qWarning("the look of %s did not settle", qPrintable(w->objectName()));
    return now;
}

// A style that draws a field's frame at its corners alone, 4 pixels along each side, as Wine 10
// draws the Windows Vista style's (in the highlight with the focus); Fusion otherwise.
class CornersOnlyStyle : public QProxyStyle
{
  public:
    static constexpr const char *kName = "frame at the corners";

    CornersOnlyStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override
    {
        if (element != PE_PanelLineEdit) {
            // The field's frame comes with its panel.
            if (element != PE_FrameLineEdit)
                QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        const QRect r = option->rect;
        painter->fillRect(r, option->palette.base());
        const QRegion ring = QRegion(r) - QRegion(r.adjusted(1, 1, -1, -1));
        const QRegion sides = QRegion(r.adjusted(4, 0, -4, 0)) + QRegion(r.adjusted(0, 4, 0, -4));
        painter->save();
        painter->setClipRegion(ring - sides);
        painter->fillRect(r, option->palette.color((option->state & State_HasFocus)
                                                       ? QPalette::Highlight
                                                       : QPalette::Dark));
        painter->restore();
    }
};

} // namespace

class WindowFocusTest : public offscreen::OffscreenSuite
{
    Q_OBJECT

  private slots:
    void focusShows_data();
    void focusShows();

  private:
    void click(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }
};

void WindowFocusTest::focusShows_data()
{
    // The style (or the one that leaves the field's sides out), and how the focus comes to the
    // field or GO: nothing (the field has it at the start), clicks ("field", "GO") and Tab, in
    // turn.
    QTest::addColumn<QString>("style");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("toGo");
    const struct {
        const char *name;
        QStringList steps;
        bool toGo;
    } ways[] = {
        {"start", {}, false},
        {"click in the field", {"GO", "field"}, false},
        {"Tab into the field", {"GO", "Tab"}, false},
        {"click on GO", {"GO"}, true},
        {"Tab onto GO", {"Tab"}, true},
    };
    QStringList styles = QStyleFactory::keys();
    styles << QString::fromLatin1(CornersOnlyStyle::kName);
    for (const QString &style : std::as_const(styles))
        for (const auto &way : ways)
            QTest::addRow("%s, %s", qPrintable(style), way.name) << style << way.steps << way.toGo;
}

void WindowFocusTest::focusShows()
{
    QFETCH(QString, style);
    QFETCH(QStringList, steps);
    QFETCH(bool, toGo);

    const auto restore = qScopeGuard([] { QApplication::setStyle(new TStyle); });
    QApplication::setStyle(new TStyle(style == QLatin1String(CornersOnlyStyle::kName)
                                          ? new CornersOnlyStyle
                                          : QStyleFactory::create(style)));
    QCOMPARE(QApplication::focusWidget(), edit_);

    // GO, pressed on the empty field, puts 0 into it.
    for (const QString &step : steps) {
        if (step == QLatin1String("Tab"))
            type({kTab});
        else
            click(step == QLatin1String("GO") ? static_cast<QWidget *>(go_) : edit_);
    }
    QWidget *focused = toGo ? static_cast<QWidget *>(go_) : edit_;
    QWidget *other = toGo ? static_cast<QWidget *>(edit_) : go_;
    QCOMPARE(QApplication::focusWidget(), focused);
    QVERIFY(edit_->hasFrame());

    const bool edgeOnly = focused == edit_;
    const QImage withFocus = settledLook(focused);
    other->setFocus(Qt::OtherFocusReason);
    QCOMPARE(QApplication::focusWidget(), other);
    const QImage without = settledLook(focused);
    const QImage field = settledLook(edit_);

    // The field differs on its edge alone; the caret, text and selection lie within.
    int changed = 0;
    for (int y = 0; y < withFocus.height(); ++y)
        for (int x = 0; x < withFocus.width(); ++x)
            if ((!edgeOnly || onEdge(withFocus, x, y)) &&
                difference(withFocus.pixel(x, y), without.pixel(x, y)) >= kVisible)
                ++changed;
    QVERIFY2(changed >= focused->height(),
             qPrintable(QStringLiteral("%1 pixels show the focus").arg(changed)));

    // Unfocused, the field has an edge of its own, drawn otherwise than its inside, however
    // faintly the style draws it (Adwaita-Dark, dark on dark).
    const QRgb inside = edit_->palette().color(QPalette::Base).rgb();
    int edge = 0;
    for (int y = 0; y < field.height(); ++y)
        for (int x = 0; x < field.width(); ++x)
            if (onOwnEdge(field, x, y) && difference(field.pixel(x, y), inside) >= kDrawn)
                ++edge;
    QVERIFY2(edge >= edit_->width(),
             qPrintable(QStringLiteral("%1 pixels of the field's edge show").arg(edge)));
}

WINDOW_SUITE(Focus);

#include "WindowFocusTest.moc"
