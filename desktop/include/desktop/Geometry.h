#pragma once

#include <QFont>
#include <QRect>
#include <QWidget>
#include <QString>

namespace orbilog {

// Positions and sizes are kept in twips, 15 to the pixel at 96 dots per inch;
// Qt scales the pixels on screens of higher density.
inline constexpr int TwipsPerPixel = 15;

inline QRect Twips(int left, int top, int width, int height) {
    return QRect(left / TwipsPerPixel, top / TwipsPerPixel, width / TwipsPerPixel, height / TwipsPerPixel);
}

// The object name of an element of a control array: "ChannelName(48)".
inline QString Indexed(const char* name, int index) {
    return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(index);
}

// Gives a control its own font: the platform's face at a point size and weight.
inline void SetFont(QWidget* control, qreal points, bool bold) {
    QFont font = control->font();
    font.setPointSizeF(points);
    font.setBold(bold);
    control->setFont(font);
}

}  // namespace orbilog
