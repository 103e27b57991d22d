#pragma once

namespace orbilog {

// The stretch of frames a chart shows, on the frame axis: frame i stands at
// i, and every frame of n is shown by the span -0.5 to n - 0.5. Zooming,
// panning and a new frame count keep the span inside that full span and no
// narrower than two frames (or the full span when that is narrower).
class ChartZoom {
public:
    // A new number of frames. A chart that shows every frame goes on showing
    // every frame; a zoomed one keeps its span when the frames are as many or
    // more, and is pulled back inside them when they are fewer.
    void SetFrameCount(int frames);
    int FrameCount() const { return frames_; }

    double Min() const { return min_; }
    double Max() const { return max_; }
    bool Zoomed() const { return zoomed_; }
    // The frames whose points lie in the span; last < first when there are none.
    int FirstVisible() const;
    int LastVisible() const;

    // Scales the span by factor (below 1 zooms in), keeping the frame
    // position centre where it is.
    void ZoomAround(double centre, double factor);
    // Shows the frames from one position to the other, in either order.
    void ZoomTo(double from, double to);
    // Moves the span by this many frames, stopping at either end.
    void Pan(double frames);
    // Moves the span as little as needed to show the frame.
    void ShowFrame(int frame);
    void Reset();

private:
    double FullMin() const { return -0.5; }
    double FullMax() const { return (frames_ > 0 ? frames_ : 1) - 0.5; }
    double MinSpan() const;
    void Set(double min, double max);

    int frames_ = 0;
    double min_ = -0.5;
    double max_ = 0.5;
    bool zoomed_ = false;
};

}  // namespace orbilog
