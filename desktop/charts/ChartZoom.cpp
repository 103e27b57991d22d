#include "desktop/charts/ChartZoom.h"

#include <algorithm>
#include <cmath>

namespace orbilog {

namespace {

// Spans that differ by less than this are the same span.
constexpr double Slack = 1e-9;

}  // namespace

double ChartZoom::MinSpan() const { return std::min(2.0, FullMax() - FullMin()); }

void ChartZoom::Set(double min, double max) {
    if (min > max) std::swap(min, max);
    const double full = FullMax() - FullMin();
    double span = std::clamp(max - min, MinSpan(), full);
    const double centre = (min + max) / 2;
    min = centre - span / 2;
    // Keep the span inside the frames, moving it rather than shrinking it.
    min = std::clamp(min, FullMin(), FullMax() - span);
    min_ = min;
    max_ = min + span;
    zoomed_ = span < full - Slack;
    if (!zoomed_) {
        min_ = FullMin();
        max_ = FullMax();
    }
}

void ChartZoom::SetFrameCount(int frames) {
    const int before = frames_;
    frames_ = std::max(frames, 0);
    if (!zoomed_) {
        Reset();
    } else if (frames_ < before) {
        // Pull the span back inside the fewer frames, keeping its width where it can.
        const double span = max_ - min_;
        const double max = std::min(max_, FullMax());
        Set(max - span, max);
    }
}

int ChartZoom::FirstVisible() const { return static_cast<int>(std::ceil(min_ - Slack)); }

int ChartZoom::LastVisible() const {
    return std::min(static_cast<int>(std::floor(max_ + Slack)), frames_ - 1);
}

void ChartZoom::ZoomAround(double centre, double factor) {
    if (!(factor > 0)) return;
    centre = std::clamp(centre, min_, max_);
    Set(centre - (centre - min_) * factor, centre + (max_ - centre) * factor);
}

void ChartZoom::ZoomTo(double from, double to) { Set(std::min(from, to), std::max(from, to)); }

void ChartZoom::Pan(double frames) {
    if (!zoomed_) return;
    Set(min_ + frames, max_ + frames);
}

void ChartZoom::ShowFrame(int frame) {
    if (!zoomed_) return;
    const double span = max_ - min_;
    if (frame < FirstVisible())
        Set(frame - 0.5, frame - 0.5 + span);
    else if (frame > LastVisible())
        Set(frame + 0.5 - span, frame + 0.5);
}

void ChartZoom::Reset() {
    zoomed_ = false;
    min_ = FullMin();
    max_ = FullMax();
}

}  // namespace orbilog
