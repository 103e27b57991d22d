#pragma once

#include <QFont>
#include <QRect>
#include <QWidget>
#include <QString>

namespace orbilog {

// Positions and sizes are kept in twips, 15 to the pixel at 96 dots per inch;
// Qt scales the pixels on screens of higher density.
inline constexpr int TwipsPerPixel = 15;

// A rectangle in twips: left, top, width, height.
struct TwipsRect {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
};

inline QRect Twips(int left, int top, int width, int height) {
    return QRect(left / TwipsPerPixel, top / TwipsPerPixel, width / TwipsPerPixel, height / TwipsPerPixel);
}

inline QRect Twips(const TwipsRect& place) { return Twips(place.Left, place.Top, place.Width, place.Height); }

// Where the main window's controls stand at its default size, each written
// once: the layout places them from here and grows the chart from here.
namespace drawn {

inline constexpr TwipsRect Client{0, 0, 11865, 10425};

// The top strip and the two lines across the window.
inline constexpr TwipsRect TopLine{0, 0, 11880, TwipsPerPixel};
inline constexpr TwipsRect StripLine{0, 480, 11880, TwipsPerPixel};
inline constexpr TwipsRect DateCaption{120, 120, 495, 255};
inline constexpr TwipsRect DateBox{600, 120, 1215, 285};
inline constexpr TwipsRect FirstTimeCaption{2160, 120, 735, 255};
inline constexpr TwipsRect FirstTimeBox{3000, 120, 975, 285};
inline constexpr TwipsRect LastTimeCaption{4200, 120, 735, 255};
inline constexpr TwipsRect LastTimeBox{5040, 120, 975, 285};
inline constexpr TwipsRect RowCountsBox{6240, 120, 1815, 285};
inline constexpr TwipsRect ValueCountsBox{8280, 120, 2055, 285};
inline constexpr TwipsRect FrameCountBox{10560, 120, 1095, 285};

// The grid: three columns of twenty channels; these are channel 0's.
inline constexpr int GridRows = 20;
inline constexpr int GridRowHeight = 240;
inline constexpr int GridColumnWidth = 4080;
inline constexpr TwipsRect ChannelButton{120, 600, 255, 255};
inline constexpr TwipsRect ChannelName{360, 600, 1935, 255};
inline constexpr TwipsRect ValueBox{2400, 600, 735, 285};
inline constexpr TwipsRect UnitLabel{3240, 600, 375, 255};

// The chart in its captioned frame (the chart's place is inside the frame),
// the path of the log, "Following" beside it and the Exit button.
inline constexpr TwipsRect ChartFrame{120, 5640, 11655, 4215};
inline constexpr TwipsRect Chart{120, 240, 11415, 3855};
inline constexpr TwipsRect PathBox{120, 9960, 9735, 285};
inline constexpr TwipsRect FollowingLabel{9915, 9975, 840, 255};
inline constexpr TwipsRect ExitButton{10800, 9960, 975, 375};

// The least height of the chart's frame before the window scrolls.
inline constexpr int LeastChartFrameHeight = 2415;

// A control of the grid in the channel's row and column, from channel 0's.
constexpr TwipsRect InGrid(const TwipsRect& first, int channel) {
    return {first.Left + GridColumnWidth * (channel / GridRows), first.Top + GridRowHeight * (channel % GridRows),
            first.Width, first.Height};
}

}  // namespace drawn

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
