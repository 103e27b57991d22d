// File, Open and the opening of a log that every way of choosing one ends
// in, Follow among them.

#include "desktop/LogOpening.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QWidget>
#include <optional>

#include "OpenTypes.h"
#include "archive/Reader.h"
#include "desktop/Geometry.h"
#include "desktop/LoadOutcomeText.h"
#include "desktop/LogFollowing.h"
#include "desktop/LogView.h"
#include "desktop/MainWindowFields.h"
#include "desktop/RecordingLoad.h"
#include "desktop/ShownLog.h"
#include "desktop/WindowServices.h"

namespace orbilog {

namespace {

// Creates the empty companion file beside the log. The file is created only
// where nothing of its name exists: an existing file is never emptied, and a
// link of that name is not followed. When it cannot be created the load goes
// on all the same.
void CreateCompanionFile(const QString& logPath) {
    QFile companion(logPath + QStringLiteral(".ana"));
    if (companion.open(QIODevice::WriteOnly | QIODevice::NewOnly)) companion.close();
}

bool LooksLikeDatabase(const QString& path) { return archive::HasSqliteHeader(path.toStdString()); }

}  // namespace

LogOpening::LogOpening(TelemetryStore& store, MainWindowFields& fields, LogView& view, LogFollowing& following,
                       const WindowServices& services, QWidget* window)
    : QObject(window),
      store_(store),
      fields_(fields),
      view_(view),
      following_(following),
      services_(services),
      window_(window) {
    OpenAction = new QAction(QStringLiteral("&Open"), this);
    OpenAction->setObjectName(QStringLiteral("OpenAction"));
    OpenAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    connect(OpenAction, &QAction::triggered, this, [this] { OnOpen(); });

    SaveDecodedAction = new QAction(QStringLiteral("Save &Decoded Log…"), this);
    SaveDecodedAction->setObjectName(QStringLiteral("SaveDecodedAction"));
    SaveDecodedAction->setEnabled(false);  // until a recording is open
    connect(SaveDecodedAction, &QAction::triggered, this, [this] { OnSaveDecodedLog(); });

    RecentSeparator = new QAction(this);
    RecentSeparator->setSeparator(true);
    for (int i = 0; i < RecentLogs::Capacity; ++i) {
        auto* entry = new QAction(this);
        entry->setObjectName(Indexed("RecentAction", i));
        connect(entry, &QAction::triggered, this, [this, i] { OnRecent(i); });
        RecentActions[static_cast<std::size_t>(i)] = entry;
    }
    UpdateRecentMenu();

    connect(&following_, &LogFollowing::FollowRequested, this, [this](const QString& path) { FollowLog(path); });
    window_->setAcceptDrops(true);
    window_->installEventFilter(this);
}

QString LogOpening::AskForFileToOpen(const QString& title, const QList<FileType>& types) {
    return services_.Dialogs->OpenFile({.Owner = window_, .Title = title, .Folder = OpenFolder(), .Types = types});
}

QString LogOpening::OpenFolder() {
    QSettings settings;
    return RecentLogs(settings).OpenFolder();
}

void LogOpening::OnOpen() {
    // A cancelled dialog leaves the store, the window, the chart and the
    // status window as they were.
    const QString path = AskForFileToOpen(QString(), LogTypes());
    emit LogShown();
    if (!path.isEmpty()) OpenLog(path);
}

// Reads the log to its end or, when followed, from its start on and then as
// it grows. Whatever was followed before is let go.
void LogOpening::OpenLog(const QString& chosen, bool follow) {
    // An archive is known by its content, whatever its name.
    if (!follow && LooksLikeDatabase(chosen)) {
        emit ArchiveChosen(chosen);
        return;
    }
    const QString path = QFileInfo(chosen).absoluteFilePath();
    if (follow && IsRecording(path)) {
        // What is shown stays: a recording's log would only be read again.
        following_.ShowFollowing(following_.IsFollowing());
        services_.Warning(QStringLiteral("%1 is a recording: it cannot be followed. To follow a pass as it comes in, "
                                         "use File, Listen….")
                              .arg(QDir::toNativeSeparators(path)));
        return;
    }
    // A recording takes long and may come to nothing: what is shown is kept
    // until it has been read, and given back after a Cancel or when no
    // beacon was heard in it.
    const bool recording = !follow && IsRecording(path);
    const QString followedBefore = following_.IsFollowing() ? QString::fromStdString(store_.LogPath) : QString();
    std::optional<ShownLog> before;
    std::string decodedBefore;
    const bool followOfferedBefore = following_.FollowAction->isEnabled();
    if (recording) {
        before.emplace(store_, fields_, window_->windowTitle());
        decodedBefore = decodedLog_;
    }
    following_.Stop();
    StartFromCleanWindow();
    store_.LogPath = path.toStdString();
    fields_.Write(field::LogPath, store_.LogPath);
    if (recording) ShowLogInTitle(path);  // while it demodulates

    // Only an existing file gets a companion: a mistyped name leaves nothing.
    if (QFileInfo(path).isFile()) CreateCompanionFile(path);
    LoadOutcome outcome;
    {
        const BusyGuard busy(fields_);
        // The library takes the name in UTF-8 on every platform.
        outcome = follow ? following_.Start(path) : ReadLogOrRecording(path);
    }
    if (before && (loadCancelled_ || outcome.Result == LoadOutcome::Kind::NoFrameHeader)) {
        window_->setWindowTitle(before->GiveBack(store_, fields_));
        decodedLog_ = std::move(decodedBefore);
        SaveDecodedAction->setEnabled(!decodedLog_.empty());
        following_.FollowAction->setEnabled(followOfferedBefore);
        view_.RedrawChosenChannel();
        emit LogShown();
        if (!loadCancelled_) services_.Warning(LoadOutcomeText(path, outcome, true));
        loadCancelled_ = false;
        if (!followedBefore.isEmpty()) FollowLog(followedBefore);
        return;
    }
    following_.FollowAction->setEnabled(true);

    // Only a log in which a frame header was found is worth offering again.
    const bool read = outcome.Result != LoadOutcome::Kind::CannotRead;
    if (read && outcome.Result != LoadOutcome::Kind::NoFrameHeader) {
        QSettings settings;
        RecentLogs(settings).Add(path);
        UpdateRecentMenu();
    }
    if (!read) fields_.Write(field::LogPath, {});  // no path of a log that was not opened
    ShowLogInTitle(read ? path : QString());
    view_.RedrawChosenChannel();
    emit LogShown();
    const QString text = LoadOutcomeText(path, outcome, recording);
    if (!text.isEmpty()) services_.Warning(text);
}

// Nothing of an earlier log stays: the store as at start, and every value
// box and status field empty.
void LogOpening::StartFromCleanWindow() {
    StartNewLog(store_, std::string());
    decodedLog_.clear();
    loadCancelled_ = false;
    SaveDecodedAction->setEnabled(false);
    for (int slot = 0; slot < FieldSlots; ++slot) fields_.Write(FieldAtSlot(slot), {});
}

// "Orbilog — pass.raw" while a log is open, else "Orbilog".
void LogOpening::ShowLogInTitle(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    window_->setWindowTitle(name.isEmpty() ? QStringLiteral("Orbilog") : QStringLiteral("Orbilog \u2014 ") + name);
}

}  // namespace orbilog
