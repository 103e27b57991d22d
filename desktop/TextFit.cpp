#include "desktop/TextFit.h"

#include <QFontMetricsF>
#include <algorithm>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

namespace orbilog {

void FitFontToWidth(QWidget* control, const QString& text, int availableWidth, int narrowest) {
    QFont font = control->font();
    font.setStretch(100);
    const qreal full = QFontMetricsF(font).horizontalAdvance(text);
    if (full > availableWidth && full > 0) {
        // A text narrows about in step with the stretch: start where it
        // should just fit and look a step either way, so that a box costs a
        // measure or two rather than one per step from 100. The widest
        // stretch, in steps of 2, at which it fits is taken.
        const auto fits = [&](int stretch) {
            font.setStretch(stretch);
            return QFontMetricsF(font).horizontalAdvance(text) <= availableWidth;
        };
        int stretch = static_cast<int>(100.0 * availableWidth / full);
        stretch = std::min(98, std::max(narrowest + narrowest % 2, stretch - stretch % 2));
        if (fits(stretch)) {
            while (stretch + 2 <= 98 && fits(stretch + 2)) stretch += 2;
        } else {
            while (stretch - 2 >= narrowest && !fits(stretch - 2)) stretch -= 2;
            if (stretch - 2 >= narrowest) stretch -= 2;
        }
        font.setStretch(stretch);
    }
    if (font != control->font()) control->setFont(font);
}

int TextWidth(const QLabel* label) {
    return label->contentsRect().width() - 2 * label->margin() - label->indent() * (label->indent() > 0);
}

int TextWidth(const QLineEdit* box) {
    QStyleOptionFrame option;
    option.initFrom(box);
    option.rect = box->rect();
    option.lineWidth = box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    option.features = QStyleOptionFrame::None;
    const QRect contents = box->style()->subElementRect(QStyle::SE_LineEditContents, &option, box);
    const QMargins margins = box->textMargins();
    constexpr int LineEditMargin = 2;  // QLineEdit's own margin on either side of the text
    return contents.width() - margins.left() - margins.right() - 2 * LineEditMargin - 1;
}

}  // namespace orbilog
