// File, Listen… where no sound server runs, and the live log it writes: a
// plain word when there is no audio input; every line of the demodulated
// audio in the file, as it comes and all of it at the end.

#include <QAction>
#include <QDateTime>
#include <QtTest>

#include "RecordingFixtures.h"
#include "WindowTestSupport.h"
#include "desktop/ListenWindow.h"
#include "desktop/LiveLog.h"
#include "modem/Recording.h"

using namespace orbilog;
using namespace orbilog::test;

class ListenTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QLocale::setDefault(QLocale::c());
        // No sound server, and none started on demand: no audio input.
        qputenv("PULSE_SERVER", "unix:/nonexistent/orbilog-test/native");
    }

    void noAudioInputIsSaidPlainly() {
        TestWindow w;
        w.Form->Listen().ListenAction->trigger();
        QCOMPARE(w.Warnings, QStringList{QStringLiteral("No audio input was found. Listen needs a sound card, or a "
                                                        "sound server such as PulseAudio or PipeWire, with an input.")});
        QVERIFY(!w.Form->Listen().Window());
    }

    // Named by the moment it began (UTC), never over another log; each line
    // in the file once it is complete, the last ones at the end, the whole
    // log as from the recording, whatever the blocks the audio came in; the
    // audio kept beside it gives the same log.
    void liveLogHoldsEveryLine() {
        QTemporaryDir folder;
        const QString recording = SampleRecording(folder, QStringLiteral("pass.wav"));
        std::string expected;
        QVERIFY(modem::DemodulateRecording(recording.toStdString(), [&](std::string_view line) { expected += line; })
                    .Ok);
        const QDateTime begun(QDate(2026, 4, 12), QTime(9, 30, 12), Qt::UTC);
        QString reason;
        std::unique_ptr<LiveLog> earlier = LiveLog::Create(folder.path(), begun, 48000, reason);
        QVERIFY(earlier);
        QCOMPARE(earlier->Path(), folder.filePath(QStringLiteral("uo11-20260412-093012.raw")));
        std::unique_ptr<LiveLog> log =
            LiveLog::Create(folder.path(), begun.toOffsetFromUtc(7200), 48000, reason, true);
        QVERIFY(log);
        QCOMPARE(log->Path(), folder.filePath(QStringLiteral("uo11-20260412-093012-2.raw")));
        QCOMPARE(log->AudioPath(), folder.filePath(QStringLiteral("uo11-20260412-093012-2.flac")));
        QVERIFY(earlier->AudioPath().isEmpty());

        std::vector<float> audio(static_cast<std::size_t>(48000 * 1.5), 0.0f);  // the card's silence first
        const QByteArray wav = FileBytes(recording);
        const std::string pcm = wav.mid(wav.indexOf("data") + 8).toStdString();
        for (std::size_t i = 0; i + 1 < pcm.size(); i += 2)
            audio.push_back(static_cast<float>(static_cast<std::int16_t>(
                                static_cast<unsigned char>(pcm[i]) | static_cast<unsigned char>(pcm[i + 1]) << 8)) /
                            32768.0f);
        const std::size_t half = audio.size() / 2;
        for (std::size_t at = 0; at < half; at += 4801)
            log->Push(std::span<const float>(audio).subspan(at, std::min<std::size_t>(4801, half - at)));
        const QByteArray sofar = FileBytes(log->Path());
        QVERIFY(sofar.size() > 100);
        QVERIFY(sofar.endsWith("\r\n"));
        QVERIFY(QByteArray::fromStdString(expected).startsWith(sofar));
        log->Push(std::span<const float>(audio).subspan(half));
        QVERIFY(log->Finish());
        QCOMPARE(FileBytes(log->Path()), QByteArray::fromStdString(expected));
        QVERIFY(log->Statistics().Characters > 1000);
        QCOMPARE(log->Statistics().Seconds, static_cast<double>(audio.size()) / 48000);
        std::string kept;
        const modem::DemodOutcome again = modem::DemodulateRecording(
            QFile::encodeName(log->AudioPath()).toStdString(), [&](std::string_view line) { kept += line; });
        QVERIFY2(again.Ok, again.Reason.c_str());
        QCOMPARE(kept, expected);
    }

    void liveLogWhereNoneCanBeMade() {
        QTemporaryDir folder;
        const QString missing = folder.filePath(QStringLiteral("gone"));
        QString reason;
        QVERIFY(!LiveLog::Create(missing, QDateTime::currentDateTimeUtc(), 48000, reason));
        QVERIFY2(reason.startsWith(QDir::toNativeSeparators(missing) + QStringLiteral("/uo11-")) &&
                     reason.contains(QStringLiteral(" could not be created: ")),
                 qPrintable(reason));
    }
};

QTEST_MAIN(ListenTest)
#include "ListenTest.moc"
