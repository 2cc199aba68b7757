// startup_floor: the tester window's controls built directly in code, with the same geometry,
// caption and fonts, and no behaviour. What starting any such window costs, for comparison.

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

namespace
{

QFont pixelFont(const QString &family, bool bold)
{
    // The size is in pixels, not points, so the text does not scale with the screen's font
    // resolution.
    QFont font(family);
    font.setPixelSize(16);
    font.setBold(bold);
    return font;
}

QLabel *caption(QWidget *parent, const QString &text, int y, int width)
{
    // The parent owns the label and deletes it. No font is set here, so the label takes the
    // window's.
    auto *label = new QLabel(text, parent);
    label->setGeometry(112, y, width, 18);
    return label;
}

QLabel *resultBox(QWidget *parent, const QFont &font, int y)
{
    auto *label = new QLabel(parent);
    label->setGeometry(112, y, 161, 23);
    label->setFont(font);
    label->setFocusPolicy(Qt::NoFocus);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Keeps left-aligned text two pixels clear of the sunken frame.
    label->setIndent(2);
    return label;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);

    // Declared after app, so the window and its child widgets are destroyed before the application
    // object.
    QWidget window;
    window.setWindowTitle(QStringLiteral("Integer cube root  tester"));
    window.setFont(pixelFont(QStringLiteral("Arial"), false));
    const QFont mono = pixelFont(QStringLiteral("Courier New"), true);

    // Each caption is 18 high and ends six pixels above its field: 8 + 18 = 26, and the edit
    // starts at 32.
    caption(&window, QStringLiteral("number"), 8, 52);
    auto *edit = new QLineEdit(&window);
    edit->setGeometry(112, 32, 161, 26);
    edit->setFont(mono);
    edit->setMaxLength(9);
    caption(&window, QStringLiteral("root"), 72, 27);
    resultBox(&window, mono, 96);
    caption(&window, QStringLiteral("remainder"), 136, 71);
    resultBox(&window, mono, 160);
    auto *go = new QPushButton(QStringLiteral("GO"), &window);
    go->setGeometry(16, 32, 75, 25);
    go->setFont(pixelFont(QStringLiteral("Arial"), true));
    go->setAutoDefault(false);

    // Position and size are set before show(), so the window first appears with them instead of
    // changing afterwards.
    window.move(1280, 112);
    window.resize(310, 230);
    // The window is not shown yet; Qt remembers the request and gives the edit focus once the
    // window becomes active.
    edit->setFocus();
    window.show();
    return app.exec();
}
