#include "ui/Unit1.h"

#include "arith/IntCubeRoot.h"
#include "convert/IntegerText.h"
#include "forms/Announce.h"
#include "forms/Application.h"
#include "forms/KeyPreview.h"
#include "forms/Utf8.h"
#include "ui_Unit1.h"

TForm1::TForm1(QWidget *parent) : TForm(parent), ui(std::make_unique<Ui::TForm1>())
{
    // Creates the widgets, so it must precede every use of ui->GoBtn and ui->numberEdit.
    ui->setupUi(this);
    formLoaded();
    // Direct, so that a change to Key is made before the emit returns.
    connect(keyPreview(), &KeyPreview::keyPress, this, guardedKeyEvent(this, &TForm1::FormKeyPress),
            Qt::DirectConnection);
    connect(ui->GoBtn, &QPushButton::clicked, this,
            guardedEvent(this, &TForm1::GoBtnClick, ui->GoBtn));
    ui->numberEdit->setFocus();
}

// Defined here because unique_ptr needs the complete Ui::TForm1 to delete it.
TForm1::~TForm1() = default;

void TForm1::FormKeyPress(QObject * /*Sender*/, char &Key)
{
    const QString text = ui->numberEdit->text();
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
        // Lower case only: after "$", 'a' passes and 'A' is dropped.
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
    if (ui->numberEdit->text().isEmpty())
        ui->numberEdit->setText(QStringLiteral("0"));
    const std::int32_t n = parseInteger(textToUtf8(ui->numberEdit->text()));
    std::int32_t remainder = 0;
    const std::int16_t root = IntCubeRoot(n, remainder);
    ui->rootlabel->setText(QString::fromStdString(formatInteger(root)));
    ui->remainderlabel->setText(QString::fromStdString(formatInteger(remainder)));
    announce(this, QStringLiteral("%1 %2, %3 %4")
                       .arg(ui->Label2->text(), ui->rootlabel->text(), ui->Label3->text(),
                            ui->remainderlabel->text()));
}
