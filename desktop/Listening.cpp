#include "desktop/Listening.h"

#include <QAction>
#include <QScreen>
#include <algorithm>

#include "desktop/AudioInputs.h"
#include "desktop/ListenWindow.h"
#include "desktop/LogFollowController.h"
#include "desktop/LogFollowing.h"
#include "desktop/LogOpening.h"
#include "desktop/WindowServices.h"

namespace orbilog {

namespace {

// Listen stands beside the main window, where its grid and chart stay in
// sight: on the right when the screen has room there, else on the left,
// else at the screen's right edge, covering as little as it can.
void PlaceBeside(QWidget& window, const QWidget& main) {
    const QRect frame = main.frameGeometry();
    const QScreen* screen = main.screen();
    const QRect free = screen != nullptr ? screen->availableGeometry() : frame;
    const int width = window.frameGeometry().width();
    int left = frame.right() + 1;
    if (left + width > free.right() + 1) left = frame.left() - width;
    if (left < free.left()) left = std::max(free.left(), free.right() + 1 - width);
    const int top = std::clamp(frame.top(), free.top(), std::max(free.top(), free.bottom() + 1 - window.frameGeometry().height()));
    window.move(left, top);
}

}  // namespace

Listening::Listening(const TelemetryStore& store, LogOpening& opening, LogFollowing& following,
                     const WindowServices& services, QWidget* window)
    : QObject(window), store_(store), opening_(opening), following_(following), services_(services), window_(window) {
    ListenAction = new QAction(QStringLiteral("L&isten…"), this);
    ListenAction->setObjectName(QStringLiteral("ListenAction"));
    ListenAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    window->addAction(ListenAction);  // the shortcut works while the menu is closed
    connect(ListenAction, &QAction::triggered, this, [this] { OnListen(); });
}

ListenWindow* Listening::Window() const { return listen_.data(); }

void Listening::OnListen() {
    if (!listen_ && ListAudioInputs().isEmpty()) {
        services_.Warning(QStringLiteral("No audio input was found. Listen needs a sound card, or a sound server such as "
                                         "PulseAudio or PipeWire, with an input."));
        return;
    }
    if (!listen_) {
        listen_ = new ListenWindow(window_);
        listen_->setWindowIcon(window_->windowIcon());
        listen_->AskForFolder = [this](const QString& start) {
            return services_.Dialogs->OpenFolder(
                {.Owner = listen_, .Title = QStringLiteral("Folder for the Logs"), .Folder = start});
        };
        listen_->Started = [this](const QString& log) { opening_.FollowLog(log); };
        listen_->Warn = services_.Warn;
        // The last lines are shown, then the log is let go: it is complete.
        listen_->Stopped = [this](const QString& log) {
            if (!following_.IsFollowing() || QString::fromStdString(store_.LogPath) != log) return;
            following_.Follower().ReadAppended();
            following_.Stop();
        };
        listen_->adjustSize();
        PlaceBeside(*listen_, *window_);
    }
    listen_->ListInputs();
    listen_->show();
    listen_->raise();
    listen_->activateWindow();
}

}  // namespace orbilog
