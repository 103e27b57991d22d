#pragma once

#include <QObject>
#include <QProgressDialog>
#include <QPointer>
#include <QString>
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "archive/AddLogs.h"

class QProgressDialog;
class QThread;
class QWidget;

namespace orbilog {

// Adds logs to an archive on a worker thread, as orbilog-decode --sqlite
// does, behind a progress dialog that counts the logs done of all and can
// cancel between logs; the window stays responsive meanwhile. At the end it
// shows "N added, M already there, K could not be read", the archive's
// notes one click away, or, when the archive was refused and no log tried,
// a warning that says why; then it tells Finished and deletes itself.
class AddLogsRun final : public QObject {
    Q_OBJECT

public:
    // Where the summary goes (a message box with the notes as details unless replaced).
    using SummarySink = std::function<void(const QString& summary, const QString& details)>;

    AddLogsRun(const QString& archive, std::vector<std::string> logs, QWidget* owner);
    ~AddLogsRun() override;

    // Where the warning of a refused archive goes (a message box unless replaced).
    using WarningSink = std::function<void(const QString& text)>;

    void SetSummarySink(SummarySink sink) { summary_ = std::move(sink); }
    void SetWarningSink(WarningSink sink) { warn_ = std::move(sink); }
    void Start();
    void Cancel() { cancelled_ = true; }

    QProgressDialog* Progress() const { return progress_; }
    static QString SummaryText(const archive::AddLogsTally& tally);

signals:
    void Finished(int added);

private:
    void Done();

    std::string archive_;
    std::vector<std::string> logs_;
    std::atomic<bool> cancelled_ = false;
    archive::AddLogsTally tally_;
    SummarySink summary_;
    WarningSink warn_;
    QPointer<QProgressDialog> progress_;
    QThread* thread_ = nullptr;
};

}  // namespace orbilog
