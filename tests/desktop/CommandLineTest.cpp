// The command line of orbilog: how it is read, and the program's answers to
// --help, --version and wrong usage, which need no display.

#include <QProcess>
#include <QProcessEnvironment>
#include <QtTest>
#include <string>
#include <vector>

#include "desktop/CommandLine.h"
#include "desktop/InfoWindow.h"

using namespace orbilog;

namespace {

using Kind = CommandLine::Kind;

// Converts Qt's argument list into the std::string vector that ParseCommandLine takes, one entry
// per argument in the same order, each converted to UTF-8 by toStdString.
std::vector<std::string> Split(const QStringList& arguments) {
    std::vector<std::string> split;
    for (const QString& argument : arguments) split.push_back(argument.toStdString());
    return split;
}

}  // namespace

// There are two kinds of check: parse calls ParseCommandLine directly in this process, while
// answersWithoutADisplay starts the built program at ORBILOG_PATH as a child process and reads
// what it prints.
class CommandLineTest : public QObject {
    Q_OBJECT

private slots:
    void parse_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("log");    // "<none>" when no LOG is taken
        QTest::addColumn<QString>("error");  // part of the reason for a usage error
        QTest::addColumn<bool>("follow");
        // Kinds are stored as int because the action column is declared int, and parse casts
        // command.Action the same way before comparing.
        const int run = int(Kind::Run), help = int(Kind::Help), version = int(Kind::Version), usage = int(Kind::Usage);
        QTest::newRow("nothing") << QStringList{} << run << "<none>" << "" << false;
        QTest::newRow("one log") << QStringList{"orbit 12.raw"} << run << "orbit 12.raw" << "" << false;
        QTest::newRow("a log named -") << QStringList{"-"} << run << "-" << "" << false;
        // After "--", the next argument is taken as the LOG even though it looks like an option.
        QTest::newRow("a log after --") << QStringList{"--", "--help"} << run << "--help" << "" << false;
        QTest::newRow("help") << QStringList{"--help"} << help << "<none>" << "" << false;
        QTest::newRow("version") << QStringList{"--version"} << version << "<none>" << "" << false;
        QTest::newRow("help wins over a wrong use") << QStringList{"a", "b", "--help"} << help << "<none>" << "" << false;
        QTest::newRow("two logs") << QStringList{"a.raw", "b.raw"} << usage << "<none>" << "only one LOG" << false;
        QTest::newRow("unknown option") << QStringList{"--bogus", "a.raw"} << usage << "<none>" << "unknown option --bogus" << false;
        // A single-dash toolkit option such as -style gets no special treatment from the parser
        // and is reported as unknown.
        QTest::newRow("a toolkit option") << QStringList{"-style", "fusion"} << usage << "<none>" << "unknown option -style" << false;
        QTest::newRow("follow a log") << QStringList{"--follow", "pass.raw"} << run << "pass.raw" << "" << true;
        QTest::newRow("follow, the log first") << QStringList{"pass.raw", "--follow"} << run << "pass.raw" << "" << true;
        QTest::newRow("follow without a log") << QStringList{"--follow"} << usage << "<none>" << "--follow needs a LOG" << false;
        // An empty string is a usage error, not a Run with an empty path.
        QTest::newRow("an empty log name") << QStringList{""} << usage << "<none>" << "empty" << false;
    }

    void parse() {
        QFETCH(QStringList, arguments);
        QFETCH(int, action);
        QFETCH(QString, log);
        QFETCH(QString, error);
        QFETCH(bool, follow);
        const CommandLine command = ParseCommandLine(Split(arguments));
        QCOMPARE(command.Follow, follow);
        QCOMPARE(int(command.Action), action);
        QCOMPARE(command.LogPath ? QString::fromStdString(*command.LogPath) : QStringLiteral("<none>"), log);
        // The expected error is only a fragment, matched by containment; on failure the message
        // shows the whole error that was produced.
        QVERIFY2(QString::fromStdString(command.Error).contains(error), command.Error.c_str());
        // An empty fragment matches any error, so this line is what requires Error to be empty
        // exactly when no error is expected.
        QCOMPARE(command.Error.empty(), error.isEmpty());
    }

    // The program itself, with no display to be had.
    void answersWithoutADisplay_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        // Help and version write only to standard output and exit with 0, while a usage error
        // exits with 2 and writes "orbilog: ", the reason and UsageText to standard error.
        QTest::newRow("version") << QStringList{"--version"} << 0 << QStringLiteral("orbilog %1\n").arg(OrbilogVersion) << "";
        QTest::newRow("help") << QStringList{"--help"} << 0 << QString::fromUtf8(HelpText) << "";
        QTest::newRow("two logs") << QStringList{"a.raw", "b.raw"} << 2 << ""
                                  << QStringLiteral("orbilog: only one LOG may be given\n") + UsageText;
        QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << ""
                                        << QStringLiteral("orbilog: unknown option --bogus\n") + UsageText;
    }

    void answersWithoutADisplay() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Both display variables are removed and xcb is forced. If the program set up a display
        // before it answered these arguments, it would fail to connect, so a normal exit with the
        // expected output shows that the answer comes first.
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));  // would fail without a display
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(ORBILOG_PATH), arguments);
        // Waits up to 30 seconds; waitForFinished also returns false if the program could not be
        // started.
        QVERIFY(program.waitForFinished(30000));
        // A normal exit rules out a crash, and the exit code is compared only after both outputs.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(QString::fromUtf8(program.readAllStandardOutput()), out);
        QCOMPARE(QString::fromUtf8(program.readAllStandardError()), err);
        QCOMPARE(program.exitCode(), exitCode);
    }
};

// QTEST_GUILESS_MAIN makes a core application without widgets, which is enough for parsing and
// QProcess.
QTEST_GUILESS_MAIN(CommandLineTest)
#include "CommandLineTest.moc"
