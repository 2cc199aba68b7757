#pragma once

class QWidget;

// Makes the controls of window show their focus however it came to them, a click included, as
// the style shows a focus that the keyboard moved: styles draw a button's focus only then (Fusion,
// Breeze). Qt forgets that the keyboard moved the focus when the window is activated (Qt 6.4 and
// 6.8), and at every change of focus that is not by the keyboard (Qt 6.11); window is told it
// again after each. Lasts as long as window.
void showFocusAlways(QWidget &window);
