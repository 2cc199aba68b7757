#include "ui/Unit1.h"

#include "arith/IntCubeRoot.h"
#include "convert/IntegerText.h"
#include "forms/Announce.h"
#include "forms/Application.h"
#include "forms/KeyPreview.h"

#include <string_view>

TForm1::TForm1(QWidget *parent) : TForm(parent)
{
    setupUi(this);
    formLoaded();
    connect(keyPreview(), &KeyPreview::keyPress, this, guardedKeyEvent(this, &TForm1::FormKeyPress),
            Qt::DirectConnection);
    connect(GoBtn, &QPushButton::clicked, this, guardedEvent(this, &TForm1::GoBtnClick, GoBtn));
    numberEdit->setFocus();
}

void TForm1::FormKeyPress(QObject * /*Sender*/, char &Key)
{
    const QString text = numberEdit->text();
    bool accepted = false;
    switch (Key) {
    case '\b':
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
    case '9':
        accepted = true;
        break;
    case '0':
        accepted = !text.isEmpty();
        break;
    case '-':
    case '$':
        accepted = text.isEmpty();
        break;
    case 'a':
    case 'b':
    case 'c':
    case 'd':
    case 'e':
    case 'f':
        accepted = text.startsWith(QLatin1Char('$'));
        break;
    default:
        break;
    }
    if (!accepted)
        Key = '\0';
}

void TForm1::GoBtnClick(QObject * /*Sender*/)
{
    if (numberEdit->text().isEmpty())
        numberEdit->setText(QStringLiteral("0"));
    const QByteArray text = numberEdit->text().toUtf8();
    const std::int32_t n = parseInteger(std::string_view(text.constData(), text.size()));
    std::int32_t remainder = 0;
    const std::int16_t root = IntCubeRoot(n, remainder);
    rootlabel->setText(QString::fromStdString(formatInteger(root)));
    remainderlabel->setText(QString::fromStdString(formatInteger(remainder)));
    announce(this,
             QStringLiteral("%1 %2, %3 %4")
                 .arg(Label2->text(), rootlabel->text(), Label3->text(), remainderlabel->text()));
}
