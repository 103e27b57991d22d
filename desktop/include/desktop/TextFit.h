#pragma once

#include <QString>

class QLabel;
class QLineEdit;
class QWidget;

namespace orbilog {

// The controls keep the sizes they were drawn with, for a face narrower than
// the platform's sans-serif. A text that would not fit its control is set in
// a horizontally narrowed cut of the control's font (same face, size and
// weight) instead of being cut off, down to narrowest percent of the plain
// width; a text that fits keeps the plain font.
void FitFontToWidth(QWidget* control, const QString& text, int availableWidth, int narrowest);

// The width that a label and a text box give their text.
int TextWidth(const QLabel* label);
int TextWidth(const QLineEdit* box);

inline constexpr int NarrowestStretch = 62;  // percent of the plain width

inline void FitFontToWidth(QWidget* control, const QString& text, int availableWidth) {
    FitFontToWidth(control, text, availableWidth, NarrowestStretch);
}

}  // namespace orbilog
