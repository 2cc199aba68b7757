#pragma once

#include "forms/Form.h"

#include <memory>

namespace Ui
{
class TForm1;
}

// The tester window: a number field, GO, and the cube root and remainder of the number.
class TForm1 : public TForm
{
    Q_OBJECT

  public:
    // Builds the window from its stored layout, with numberEdit focused and empty results.
    explicit TForm1(QWidget *parent = nullptr);
    // Frees the stored layout's bookkeeping; the widgets go with the window.
    ~TForm1() override;

    // Entry filter for every typed character: leaves Key, or sets it to '\0' to discard it.
    // Accepts Backspace and 1-9 always, 0 into a non-empty field, - and $ into an empty one,
    // a-f when the field starts with $; refuses everything else. Judges the whole field text.
    void FormKeyPress(QObject *Sender, char &Key);

    // GO: puts 0 into an empty field, converts the field's text, shows root and remainder and
    // has a screen reader speak them with their captions.
    // Invalid text raises EConvertError and leaves field and results as they were.
    void GoBtnClick(QObject *Sender);

  private:
    // The widgets built from Unit1.ui.
    const std::unique_ptr<Ui::TForm1> ui;
};
