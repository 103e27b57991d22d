// How the view sizes itself: at its default size every control stands where
// it was drawn; a larger view gives the extra room to the chart and widens
// the strip's counts, a smaller one takes it from the chart down to a least
// height.

#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <algorithm>

#include "desktop/Geometry.h"
#include "desktop/LogView.h"
#include "desktop/charts/ChannelChart.h"

namespace orbilog {

namespace {

QRect Grown(const TwipsRect& place, int left, int top, int width, int height) {
    return Twips(place).adjusted(left, top, left + width, top + height);
}

}  // namespace

QSize LogView::DefaultSize() { return Twips(drawn::Client).size(); }

QSize LogView::LeastSize() {
    return DefaultSize() - QSize(0, Twips(0, 0, 0, drawn::ChartFrame.Height - drawn::LeastChartFrameHeight).height());
}

void LogView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    PlaceControls(event->size());
}

void LogView::PlaceBesidePath(QWidget* control) {
    besidePath_ = control;
    PlaceControls(size());
}

void LogView::PlaceControls(const QSize& size) {
    const int wider = std::max(0, size.width() - DefaultSize().width());
    const int taller = size.height() - DefaultSize().height();

    TopLine->setGeometry(Grown(drawn::TopLine, 0, 0, wider, 0));
    StripLine->setGeometry(Grown(drawn::StripLine, 0, 0, wider, 0));

    // The three counts share the extra width; the date and times keep theirs.
    const int share = wider / 3;
    RowCountsBox->setGeometry(Grown(drawn::RowCountsBox, 0, 0, share, 0));
    ValueCountsBox->setGeometry(Grown(drawn::ValueCountsBox, share, 0, share, 0));
    FrameCountBox->setGeometry(Grown(drawn::FrameCountBox, 2 * share, 0, wider - 2 * share, 0));
    for (QLineEdit* counts : {RowCountsBox, ValueCountsBox, FrameCountBox}) FitBoxText(counts, counts->text());

    // The chart takes what is left; the path and Exit stay under it.
    ChartFrame->setGeometry(Grown(drawn::ChartFrame, 0, 0, wider, taller));
    chart_->setGeometry(Grown(drawn::Chart, 0, 0, wider, taller));
    PathBox->setGeometry(Grown(drawn::PathBox, 0, taller, wider, 0));
    if (besidePath_ != nullptr) besidePath_->setGeometry(Twips(drawn::FollowingLabel).translated(wider, taller));
    ExitButton->setGeometry(Twips(drawn::ExitButton).translated(wider, taller));
}

}  // namespace orbilog
