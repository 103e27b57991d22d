// File, Listen… end to end on a sound server of the test's own: a recording
// played into its null sink is captured from the sink's monitor, chosen as
// the input, through Qt Multimedia, and the log written is exactly the
// recording's log, and so is the log of the audio kept beside it; the level
// meter and the characters per second move meanwhile, and the window follows
// the log as it grows. Then the server goes away under two captures, one
// through Qt Multimedia, one of the sink's monitor through the server's own
// client library: each window lives on and warns, each log is whole.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>
#include <memory>

#include "RecordingFixtures.h"
#include "SoundServer.h"
#include "WindowTestSupport.h"
#include "desktop/ListenWindow.h"
#include "modem/Recording.h"

using namespace orbilog;
using namespace orbilog::test;

class LiveListenTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QLocale::setDefault(QLocale::c());
        server_ = std::make_unique<SoundServer>();
        if (!server_->Problem().isEmpty()) QSKIP(qPrintable(QStringLiteral("no sound server: ") + server_->Problem()));
    }

    void cleanupTestCase() { server_.reset(); }

    void capturedLogIsTheRecordingsLog() {
        QTemporaryDir folder;
        // A second of the beacon's idle before the first line, as a pass
        // begins; the capture starts in silence before that.
        const QString recording = SampleRecording(folder, QStringLiteral("pass.wav"), 1.0);
        std::string expected;
        QVERIFY(modem::DemodulateRecording(recording.toStdString(), [&](std::string_view line) { expected += line; })
                    .Ok);
        const QString logs = folder.filePath(QStringLiteral("logs"));
        QVERIFY(QDir().mkpath(logs));

        TestWindow w;
        w.FailOnWarnings();
        MainWindow& form = *w.Form;
        form.Listen().ListenAction->trigger();
        ListenWindow* listen = form.Listen().Window();
        QVERIFY(listen);
        const int beacon = listen->InputBox->findData(QByteArray("beacon_capture"));
        QVERIFY(beacon >= 0);
        QCOMPARE(listen->InputBox->itemText(beacon), QStringLiteral("Beacon"));
        listen->InputBox->setCurrentIndex(beacon);
        w.Dialogs->Answers.push_back({{logs}, 0});
        listen->StartButton->click();
        QVERIFY(listen->IsListening());
        QCOMPARE(w.Dialogs->Shown.back().Kind, FileDialogs::Kind::OpenFolder);
        QCOMPARE(w.Dialogs->Shown.back().Request.Title, QStringLiteral("Folder for the Logs"));
        const QString log = listen->LogPath();
        QVERIFY2(QFileInfo(log).fileName().contains(QRegularExpression(QStringLiteral("^uo11-\\d{8}-\\d{6}\\.raw$"))),
                 qPrintable(log));
        QCOMPARE(QFileInfo(log).absolutePath(), logs);
        QVERIFY(form.Following().IsFollowing());
        QCOMPARE(form.View().PathBox->text(), log);
        QVERIFY(!listen->StartButton->isEnabled());

        int loudest = listen->LevelMeter->minimum();
        connect(listen->LevelMeter, &QProgressBar::valueChanged, this, [&](int dbfs) { loudest = std::max(loudest, dbfs); });
        double fastest = 0;
        const QRegularExpression rate(QStringLiteral("^(\\d+\\.\\d) characters/s, (\\d+) % of fields passing$"));
        QProcess play;
        play.setProcessEnvironment(server_->Environment());
        play.start(QStringLiteral("paplay"), {QStringLiteral("--device=beacon"), recording});
        QVERIFY(play.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                     const QRegularExpressionMatch m = rate.match(listen->StatisticsLabel->text());
                                     if (m.hasMatch()) fastest = std::max(fastest, m.captured(1).toDouble());
                                     return play.state() == QProcess::NotRunning;
                                 }()),
                                 90000);
        QCOMPARE(play.exitCode(), 0);
        QTest::qWait(600);  // the sound after the end reaches the capture
        // The tone's level (0.5 of full scale, -9 dBFS); 1200 baud of 11-bit
        // characters is 109 a second, which the rate over a second shows,
        // give or take the characters the demodulator decides a little late.
        QVERIFY2(loudest >= -12 && loudest <= -6, qPrintable(QString::number(loudest)));
        QVERIFY2(fastest >= 80 && fastest <= 140, qPrintable(QString::number(fastest)));
        // The window moved along while the log grew.
        QVERIFY(!form.View().FrameCountBox->text().isEmpty());

        listen->StopButton->click();
        QVERIFY(!listen->IsListening());
        QVERIFY(!form.Following().IsFollowing());
        QCOMPARE(FileBytes(log), QByteArray::fromStdString(expected));
        // The audio kept beside the log, on unless switched off, gives it again.
        QVERIFY(listen->KeepAudioBox->isChecked());
        QCOMPARE(listen->AudioPath(), log.chopped(4) + QStringLiteral(".flac"));
        std::string again;
        const modem::DemodOutcome kept = modem::DemodulateRecording(
            QFile::encodeName(listen->AudioPath()).toStdString(), [&](std::string_view line) { again += line; });
        QVERIFY2(kept.Ok, kept.Reason.c_str());
        QCOMPARE(again, expected);
        TestWindow reference;
        reference.Open(log);
        for (const FieldId field : {field::FrameCount, field::RowCounts, field::ValueCounts, field::LastTime})
            QCOMPARE(form.View().FieldBox(field)->text(), reference.Form->View().FieldBox(field)->text());

        // The folder is kept for the next time.
        TestWindow next(w.Settings);
        next.Form->Listen().ListenAction->trigger();
        QVERIFY(next.Form->Listen().Window());
        QCOMPARE(next.Form->Listen().Window()->FolderBox->text(), QDir::toNativeSeparators(logs));
    }

    // Last: the server goes away in the middle of captures. Each window
    // lives on, says so, and its log holds every line completed before.
    void serverGoingAwayEndsTheLogsWhole() {
        QTemporaryDir folder;
        const QString recording = SampleRecording(folder, QStringLiteral("pass.wav"), 1.0);
        std::string expected;
        QVERIFY(modem::DemodulateRecording(recording.toStdString(), [&](std::string_view line) { expected += line; })
                    .Ok);
        // The sink's monitor is listed too, where Qt Multimedia lists none.
        TestWindow qt, monitor;
        QList<ListenWindow*> listens;
        for (auto [w, input] : {std::pair{&qt, "beacon_capture"}, std::pair{&monitor, "beacon.monitor"}}) {
            w->Form->Listen().ListenAction->trigger();
            ListenWindow* listen = w->Form->Listen().Window();
            QVERIFY(listen);
            const int at = listen->InputBox->findData(QByteArray(input));
            QVERIFY2(at >= 0, input);
            listen->InputBox->setCurrentIndex(at);
            listen->KeepAudioBox->setChecked(false);
            const QString logs = folder.filePath(QString::fromLatin1(input));
            QVERIFY(QDir().mkpath(logs));
            w->Dialogs->Answers.push_back({{logs}, 0});
            QVERIFY(listen->Start());
            QVERIFY(listen->AudioPath().isEmpty());
            listens.push_back(listen);
        }
        QProcess play;
        play.setProcessEnvironment(server_->Environment());
        play.start(QStringLiteral("paplay"), {QStringLiteral("--device=beacon"), recording});
        QVERIFY(play.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(play.state() == QProcess::NotRunning, 90000);
        QTest::qWait(600);

        server_->Stop();
        for (ListenWindow* listen : listens) QTRY_VERIFY_WITH_TIMEOUT(!listen->IsListening(), 10000);
        QTest::qWait(300);  // whatever the sound system does after, the windows survive it
        for (TestWindow* w : {&qt, &monitor}) {
            ListenWindow* listen = w->Form->Listen().Window();
            QVERIFY2(listen->StateLabel->text().startsWith(QStringLiteral("Listening stopped: ")),
                     qPrintable(listen->StateLabel->text()));
            QCOMPARE(w->Warnings, QStringList{listen->StateLabel->text()});
            QVERIFY(!w->Form->Following().IsFollowing());
            QCOMPARE(FileBytes(listen->LogPath()), QByteArray::fromStdString(expected));
            // Switched off, no audio was kept.
            QVERIFY(QDir(QFileInfo(listen->LogPath()).absolutePath()).entryList({QStringLiteral("*.flac")}).isEmpty());
        }
    }

private:
    std::unique_ptr<SoundServer> server_;
};

QTEST_MAIN(LiveListenTest)
#include "LiveListenTest.moc"
