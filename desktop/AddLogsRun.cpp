/*
 * Adds a list of log and recording files to an archive on a worker thread, while a modal progress
 * dialog over the owner shows how many are done and offers Cancel. Start launches the thread. Each
 * progress report crosses back to the GUI thread as a queued call, and Cancel or destruction sets
 * the atomic flag that the worker polls. When the thread finishes, Done hides the dialog, shows a
 * summary or the archive's refusal, emits Finished with the number added and deletes the run.
 */
#include "desktop/AddLogsRun.h"

#include <QDir>
#include <QMessageBox>
#include <QMetaObject>
#include <QProgressDialog>
#include <QThread>

#include "modem/RecordingOpener.h"

namespace orbilog {

AddLogsRun::AddLogsRun(const QString& archive, std::vector<std::string> logs, QWidget* owner)
    : QObject(owner), archive_(archive.toStdString()), logs_(std::move(logs)) {
    progress_ = new QProgressDialog(QStringLiteral("Adding logs to the archive…"), QStringLiteral("Cancel"), 0,
                                    static_cast<int>(logs_.size()), owner);
    progress_->setObjectName(QStringLiteral("AddLogsProgress"));
    progress_->setWindowTitle(QStringLiteral("Add Logs to Archive"));
    progress_->setWindowModality(Qt::WindowModal);
    progress_->setMinimumDuration(0);
    progress_->setMinimumWidth(360);
    // Neither auto-close nor auto-reset is set, so reaching the maximum leaves the dialog as it is
    // until Done hides it.
    progress_->setAutoClose(false);
    progress_->setAutoReset(false);
    progress_->setLabelText(QStringLiteral("0 of %1 logs done").arg(logs_.size()));
    connect(progress_, &QProgressDialog::canceled, this, [this] { Cancel(); });
    summary_ = [owner](const QString& summary, const QString& details) {
        QMessageBox box(QMessageBox::Information, QStringLiteral("Add Logs to Archive"), summary, QMessageBox::Ok,
                        owner);
        if (!details.isEmpty()) box.setDetailedText(details);
        box.exec();
    };
    warn_ = [owner](const QString& text) { QMessageBox::warning(owner, QStringLiteral("Add Logs to Archive"), text); };
}

AddLogsRun::~AddLogsRun() {
    // The worker sees the flag through its cancel callback. Waiting here keeps the worker from
    // using this object after it is gone.
    cancelled_ = true;
    if (thread_) thread_->wait();
    delete progress_.data();
}

QString AddLogsRun::SummaryText(const archive::AddLogsTally& tally) {
    return QStringLiteral("%1 added, %2 already there, %3 could not be read")
        .arg(tally.Added)
        .arg(tally.AlreadyThere)
        .arg(tally.Failed);
}

void AddLogsRun::Start() {
    progress_->show();
    thread_ = QThread::create([this] {
        // A recording goes in as the log its demodulation makes.
        const modem::RecordingOpener recordings;
        tally_ = archive::AddLogsToArchive(
            archive_, logs_,
            [this](std::size_t done, std::size_t total) {
                // The worker thread must not touch widgets, so each report is posted to this
                // object's thread. progress_ is checked there because the dialog may be gone by
                // the time the call runs.
                QMetaObject::invokeMethod(this, [this, done, total] {
                    if (!progress_) return;
                    // Last: a modal dialog's setValue runs the event loop, where the run may end.
                    progress_->setLabelText(QStringLiteral("%1 of %2 logs done").arg(done).arg(total));
                    progress_->setValue(static_cast<int>(done));
                }, Qt::QueuedConnection);
            },
            [this] { return cancelled_.load(); }, &recordings);
    });
    // Done runs on this object's thread after the worker has returned, so tally_ is read only
    // after the worker's last write to it.
    connect(thread_, &QThread::finished, this, &AddLogsRun::Done);
    thread_->start();
}

void AddLogsRun::Done() {
    thread_->deleteLater();
    thread_ = nullptr;
    if (progress_) progress_->hide();
    if (!tally_.Refused.empty()) {
        // No log was tried: counts of nothing would only blame the logs.
        warn_(QStringLiteral("The archive %1 was refused: %2.")
                  .arg(QDir::toNativeSeparators(QString::fromStdString(archive_)), QString::fromStdString(tally_.Refused)));
    } else {
        QString summary = SummaryText(tally_);
        // Logs that were neither added, already there nor failed were never reached. For example,
        // 10 logs with 3 added, 2 already there and 1 failed leave 4.
        const int left = static_cast<int>(logs_.size()) - tally_.Added - tally_.AlreadyThere - tally_.Failed;
        if (left > 0) summary += QStringLiteral("; %1 left out after Cancel").arg(left);
        summary_(summary, QString::fromStdString(tally_.Notes).trimmed());
    }
    emit Finished(tally_.Added);
    // The run is deleted only after Finished is emitted, so receivers still see a live sender.
    deleteLater();
}

}  // namespace orbilog
