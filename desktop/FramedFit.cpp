#include "desktop/FramedFit.h"

#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include "desktop/WindowPlacement.h"

namespace orbilog {

namespace {

// How often, and for how long, the frame is looked for besides the events
// that bring it: a window manager that frames without moving the window
// sends none.
constexpr int LookEvery = 100;
constexpr int LookFor = 10000;

class FramedFit final : public QObject {
public:
    FramedFit(QWidget& window, const QSize& size) : QObject(&window), window_(window), size_(size) {
        window.installEventFilter(this);
        auto* look = new QTimer(this);
        connect(look, &QTimer::timeout, this, [this] {
            looked_ += LookEvery;
            if (!Fit() && looked_ >= LookFor) deleteLater();
        });
        look->start(LookEvery);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The frame comes with a move or resize of the framed window; look
        // once the event has been dealt with.
        const QEvent::Type type = event->type();
        if (watched == &window_ && (type == QEvent::Show || type == QEvent::Move || type == QEvent::Resize))
            QTimer::singleShot(0, this, [this] { Fit(); });
        return false;
    }

private:
    // Fits the window when it is framed; true then, and this is done.
    bool Fit() {
        if (done_ || !window_.isVisible() || window_.frameGeometry() == window_.geometry()) return done_;
        done_ = true;
        window_.removeEventFilter(this);
        if (const QScreen* screen = window_.screen()) FitWindowInto(window_, screen->availableGeometry(), size_);
        deleteLater();
        return true;
    }

    QWidget& window_;
    QSize size_;
    int looked_ = 0;
    bool done_ = false;
};

}  // namespace

void FitWhenFramed(QWidget& window, const QSize& size) { new FramedFit(window, size); }

}  // namespace orbilog
