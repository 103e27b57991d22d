#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <string>
#include <vector>

#include "telemetry/Telemetry.h"

class QAction;
class QWidget;

namespace orbilog {

class AddLogsRun;
class FileDialogs;
class HistoryWindow;
class LogOpening;
class LogView;
class MainWindowFields;
struct WindowServices;

// The main window's way into a station's history: File, Open Archive…, an
// archive opened by content from anywhere a log can be opened, the history
// window it opens in, and File, Add Logs to Archive….
class ArchiveActions final : public QObject {
    Q_OBJECT

public:
    ArchiveActions(const TelemetryStore& store, MainWindowFields& fields, LogView& view, LogOpening& opening,
                   const WindowServices& services, QWidget* window);
    ~ArchiveActions() override;

    void OnOpenArchive();
    // Opens an Orbilog archive in the history window. Anything else is
    // refused with a warning and left as it is. True when it opened.
    bool OpenArchive(const QString& path);
    // The history window while it is open, else null.
    HistoryWindow* History() const;
    void OnAddLogs();
    // Adds logs to the archive on a worker thread with a progress dialog;
    // an open history window shows them when it ends.
    AddLogsRun* AddLogs(const QString& archive, const std::vector<std::string>& logs);
    // The history window asks through the dialogs too.
    void SetFileDialogs(FileDialogs& dialogs);

    QAction* OpenArchiveAction = nullptr;
    QAction* AddLogsAction = nullptr;

private:
    const TelemetryStore& store_;
    MainWindowFields& fields_;
    LogView& view_;
    LogOpening& opening_;
    const WindowServices& services_;
    QWidget* window_;
    QPointer<HistoryWindow> history_;
};

}  // namespace orbilog
