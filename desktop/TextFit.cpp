#include "desktop/TextFit.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

namespace orbilog {

void FitFontToWidth(QWidget* control, const QString& text, int availableWidth, int narrowest) {
    QFont font = control->font();
    for (int stretch = 100; stretch >= narrowest; stretch -= 2) {
        font.setStretch(stretch);
        if (QFontMetricsF(font).horizontalAdvance(text) <= availableWidth) break;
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
