// The main window through its state: controls and menu after start, the Open
// command with the scripted dialog, the companion file and the warnings, and
// the Qt file dialogs as the commands ask for them.

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QStandardPaths>
#include <sqlite3.h>
#include <QtTest>
#include <memory>

#include "desktop/Geometry.h"
#include "desktop/MainWindow.h"
#include "WindowTestSupport.h"

using namespace orbilog;
using namespace orbilog::test;

Q_DECLARE_METATYPE(orbilog::FileType)

namespace {

using Window = TestWindow;

using Kind = FileDialogs::Kind;

// File, Open opens archives and recordings too: they come after the logs' types.
const QList<FileType> LogTypes{{"Log Files (*.raw)", "*.raw"},
                               {"Text Files (*.txt)", "*.txt"},
                               {"All Files (*.*)", "*"},
                               {"Archives (*.db)", "*.db"},
                               {"Recordings (*.wav *.flac *.ogg *.mp3 *.aiff)", "*.wav *.flac *.ogg *.mp3 *.aiff"}};

// The one dialog of File, Open: the log types, the first chosen, no title and
// no name of its own, starting in the folder given.
void CheckOpenDialog(const ScriptedDialogs& dialogs, const QString& folder) {
    QCOMPARE(dialogs.Shown.size(), 1);
    const ScriptedDialogs::Asked& asked = dialogs.Shown.front();
    QCOMPARE(asked.Kind, Kind::OpenFile);
    QCOMPARE(asked.Request.Types, LogTypes);
    QCOMPARE(asked.Request.Type, 0);
    QCOMPARE(asked.Request.Title, QString());
    QCOMPARE(asked.Request.FileName, QString());
    QCOMPARE(asked.Request.Folder, folder);
}

// One header 880715 093012 and one clean row of channels 00 to 09.
QStringList WorkedRoadLog() {
    return {Header(QStringLiteral("880715 093012")),
            Row({{0, 999}, {1, 90}, {2, 455}, {3, 500}, {4, 50}, {5, 123}, {6, 0}, {7, 999}, {8, 100}, {9, 7}})};
}

QString Documents() { return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation); }

QStringList AllBoxTexts(const MainWindow& form) {
    QStringList texts;
    for (const QLineEdit* box : form.findChildren<QLineEdit*>()) texts.append(box->text());
    return texts;
}

// The stops of one Tab cycle (Shift+Tab when back is set) from the focus
// widget on, by object name, until the focus comes back to where it started.
QStringList TabStops(bool back = false) {
    QStringList stops;
    const QWidget* start = QApplication::focusWidget();
    for (int i = 0; i < 100; ++i) {
        QTest::keyClick(QApplication::focusWidget(), back ? Qt::Key_Backtab : Qt::Key_Tab);
        const QWidget* now = QApplication::focusWidget();
        stops.append(now != nullptr ? now->objectName() : QStringLiteral("(none)"));
        if (now == start || now == nullptr) break;
    }
    return stops;
}

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void stateAfterStart() {
        Window w;
        MainWindow& form = *w.Form;

        QCOMPARE(form.windowTitle(), QStringLiteral("Orbilog"));
        QVERIFY(!form.windowIcon().isNull());
        QCOMPARE(form.View().ChannelNames[0]->text(), QStringLiteral("Solar Array -Y current"));
        QCOMPARE(form.View().UnitLabels[1]->text(), QStringLiteral("µT"));
        QCOMPARE(form.View().UnitLabels[11]->text(), QStringLiteral("°C"));
        QCOMPARE(form.View().ChannelNames[31]->text(), QStringLiteral(" -10V Line Current"));
        QCOMPARE(form.View().ChannelNames[59]->text(), QStringLiteral("CCD Camera Temp"));
        for (int ch : {4, 9, 12}) QVERIFY(form.View().UnitLabels[ch]->text().isEmpty());
        QCOMPARE(form.View().StripCaptions[1]->text(), QStringLiteral("first frame:"));

        QCOMPARE(form.findChildren<QLineEdit*>().size(), 60 + 5 + 2);
        for (const QString& text : AllBoxTexts(form)) QVERIFY(text.isEmpty());
        for (const QLineEdit* box : form.findChildren<QLineEdit*>()) QVERIFY(box->isReadOnly());
        QVERIFY(form.View().ChartFrame->title().isEmpty());
        QCOMPARE(form.View().Chart().RowCount(), 0);

        // One exclusive group of 60 buttons, none chosen.
        QCOMPARE(form.View().ChannelButtons[0]->group()->buttons().size(), 60);
        QVERIFY(form.View().ChannelButtons[0]->group()->exclusive());
        QVERIFY(form.View().ChannelButtons[0]->group()->checkedButton() == nullptr);

        // The menu bar: File with Open, the archive's entries, Follow, Save Decoded Log, Listen and Exit (no
        // recent log yet), Digital Status hidden, Info.
        QStringList bar;
        for (const QAction* entry : form.menuBar()->actions()) bar.append(entry->text());
        QCOMPARE(bar, (QStringList{"&File", "&Digital Status", "&Info"}));
        QList<QAction*> fileEntries;
        for (QAction* entry : form.FileMenu->actions())
            if (entry->isVisible() && !entry->isSeparator()) fileEntries.append(entry);
        QCOMPARE(fileEntries, (QList<QAction*>{form.Opening().OpenAction, form.Archive().OpenArchiveAction, form.Archive().AddLogsAction,
                                                form.Following().FollowAction, form.Opening().SaveDecodedAction, form.Listen().ListenAction,
                                                form.ExitAction}));
        QVERIFY(!form.Following().FollowAction->isEnabled());  // until a log is open
        QVERIFY(!form.Opening().SaveDecodedAction->isEnabled());  // until a recording is open
        QCOMPARE(form.Opening().OpenAction->text(), QStringLiteral("&Open"));
        QCOMPARE(form.Following().FollowAction->text(), QStringLiteral("&Follow"));
        QCOMPARE(form.ExitAction->text(), QStringLiteral("E&xit"));
        QVERIFY(!form.DigitalStatusAction->isVisible());
        QVERIFY(form.InfoAction->isVisible());
        QCOMPARE(form.findChild<QMenu*>(QStringLiteral("FileMenu")), form.FileMenu);
        QVERIFY(form.findChild<QAction*>(QStringLiteral("DigitalStatusAction")) == form.DigitalStatusAction);
        QVERIFY(form.findChild<QAction*>(QStringLiteral("InfoAction")) == form.InfoAction);

        // Sizable, down to well below its drawn size; focus in the first frame time.
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QVERIFY(form.maximumSize().width() > form.DefaultSize().width());
        QVERIFY(form.minimumSize().height() < form.DefaultSize().height() / 2);
        QVERIFY(form.windowFlags() & Qt::WindowCloseButtonHint);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form.View().FirstTimeBox));
    }

    // Tab goes: the grid (one stop, the chosen channel's button), the chart,
    // the strip, the path and Exit; never the sixty value boxes. Space or
    // the arrow keys choose a channel and keep the keys in the grid.
    void tabOrder() {
        Window w;
        w.Open(WriteLog(folder_, QStringLiteral("tab.raw"), WorkedRoadLog()));
        w.Show();
        LogView& view = w.Form->View();
        view.ChannelButtons[0]->setFocus(Qt::TabFocusReason);
        const QStringList cycle{"ChannelChart", "FirstTimeBox", "LastTimeBox",    "DateBox",  "RowCountsBox",
                                "ValueCountsBox", "FrameCountBox", "PathBox", "ExitButton", "ChannelButton(0)"};
        QCOMPARE(TabStops(), cycle);

        QTest::keyClick(view.ChannelButtons[0], Qt::Key_Space);  // chosen by the keyboard: the keys stay in the grid
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(view.ChannelButtons[0]));
        QTest::keyClick(view.ChannelButtons[0], Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(view.ChannelButtons[1]));
        QVERIFY(view.ChannelButtons[1]->isChecked());
        QCOMPARE(w.Chart().RowCount(), 1);  // the chosen channel is charted
        QCOMPARE(TabStops(true), (QStringList{"ExitButton", "PathBox", "FrameCountBox", "ValueCountsBox",
                                              "RowCountsBox", "DateBox", "LastTimeBox", "FirstTimeBox",
                                              "ChannelChart", "ChannelButton(1)"}));
    }

    // At the default size every control stands where it was drawn.
    void placement_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("place");
        QTest::newRow("client area") << "MainWindowClient" << Twips(drawn::Client);
        QTest::newRow("first option") << "ChannelButton(0)" << Twips(drawn::ChannelButton);
        QTest::newRow("name, column 1") << "ChannelName(27)" << Twips(4440, 2280, 1935, 255);
        QTest::newRow("last value box") << "ValueBox(59)" << Twips(10560, 5160, 735, 285);
        QTest::newRow("unit, column 2") << "UnitLabel(45)" << Twips(11400, 1800, 375, 255);
        QTest::newRow("date label") << "StripCaption(0)" << Twips(drawn::DateCaption);
        QTest::newRow("last frame time") << "LastTimeBox" << Twips(drawn::LastTimeBox);
        QTest::newRow("value counts") << "ValueCountsBox" << Twips(drawn::ValueCountsBox);
        QTest::newRow("frame count") << "FrameCountBox" << Twips(drawn::FrameCountBox);
        QTest::newRow("chart frame") << "ChartFrame" << Twips(drawn::ChartFrame);
        QTest::newRow("chart in its frame") << "ChannelChart" << Twips(drawn::Chart);
        QTest::newRow("log path") << "PathBox" << Twips(drawn::PathBox);
        QTest::newRow("exit button") << "ExitButton" << Twips(drawn::ExitButton);
        QTest::newRow("line under the strip") << "StripLine" << Twips(drawn::StripLine);
    }

    void placement() {
        QFETCH(QString, name);
        QFETCH(QRect, place);
        Window w;
        const QWidget* control = w.Form->findChild<QWidget*>(name);
        QVERIFY2(control != nullptr, qPrintable(name));
        QCOMPARE(control->geometry(), place);
    }

    void openShowsTheWorkedRoad() {
        QTemporaryDir folder;
        const QString path = WriteLog(folder, QStringLiteral("pass.raw"), WorkedRoadLog());
        Window w;
        MainWindow& form = *w.Form;
        w.Open(path);

        CheckOpenDialog(*w.Dialogs, Documents());
        if (QTest::currentTestFailed()) return;
        QCOMPARE(form.View().DateBox->text(), QStringLiteral("15.07.1988"));
        QCOMPARE(form.View().FirstTimeBox->text(), QStringLiteral("09:30:12"));
        QCOMPARE(form.View().LastTimeBox->text(), QStringLiteral("09:30:12"));
        QCOMPARE(form.View().FrameCountBox->text(), QStringLiteral("1 records"));
        QCOMPARE(form.View().ValueCountsBox->text(), QStringLiteral("10 good / 0 bad values"));
        QCOMPARE(form.View().RowCountsBox->text(), QStringLiteral("1 good / 0 bad raws"));
        QCOMPARE(form.View().PathBox->text(), path);
        QCOMPARE(form.windowTitle(), QStringLiteral("Orbilog \u2014 pass.raw"));
        const QStringList values{"-917.7", "-54.64", "0", "6.35", "0.5", "1.23", "0", "9.99", "1", "0.07"};
        for (int ch = 0; ch < 10; ++ch) QCOMPARE(form.View().ValueBoxes[ch]->text(), values[ch]);
        for (int ch = 10; ch < 60; ++ch) QVERIFY(form.View().ValueBoxes[ch]->text().isEmpty());
        QCOMPARE(w.Store->CurrentFrame, std::int16_t{0});
        QCOMPARE(w.Store->FrameLabels[0], std::string("09:30:12"));
        QCOMPARE(w.Store->FrameRecords[0][1], -54.64f);
        QCOMPARE(w.Store->LogPath, path.toStdString());
        QVERIFY(form.DigitalStatusAction->isVisible());
        QVERIFY(w.Warnings.isEmpty());
        QVERIFY(QApplication::overrideCursor() == nullptr);  // idle again

        // The next Open sets the dialog up afresh, in the folder of that log.
        w.Dialogs->Shown.clear();
        w.Open(QString());
        CheckOpenDialog(*w.Dialogs, folder.path());
    }

    void cancelAtFirstOpenReadsNothing() {
        QTemporaryDir folder;
        Window w;
        w.Open(QString());
        QVERIFY(w.Form->DigitalStatusAction->isVisible());
        for (const QString& text : AllBoxTexts(*w.Form)) QVERIFY(text.isEmpty());
        QVERIFY(w.Store->LogPath.empty());
        QVERIFY(w.Warnings.isEmpty());
    }

    void companionFile() {
        QTemporaryDir folder;
        Window w;

        // Created empty beside the log, the suffix after the whole name.
        w.Open(WriteLog(folder, QStringLiteral("orbit12.raw"), WorkedRoadLog()));
        QFileInfo created(folder.filePath(QStringLiteral("orbit12.raw.ana")));
        QVERIFY(created.isFile());
        QCOMPARE(created.size(), qint64{0});
        QVERIFY(!QFileInfo::exists(folder.filePath(QStringLiteral("orbit12.ana"))));

        // An existing file of that name keeps its content.
        const QString kept = WriteLog(folder, QStringLiteral("kept.raw"), WorkedRoadLog());
        QFile existing(kept + ".ana");
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("notes of the user");
        existing.close();
        w.Open(kept);
        QVERIFY(existing.open(QIODevice::ReadOnly));
        QCOMPARE(existing.readAll(), QByteArray("notes of the user"));
        existing.close();

        // A link at that name is not followed.
        const QString linked = WriteLog(folder, QStringLiteral("linked.raw"), WorkedRoadLog());
        const QString target = folder.filePath(QStringLiteral("elsewhere"));
        QVERIFY(QFile::link(target, linked + ".ana"));
        w.Open(linked);
        QVERIFY(!QFileInfo::exists(target));
        QVERIFY(QFileInfo(linked + ".ana").isSymLink());

        // Where it cannot be created the log is read all the same, silently.
        const QString blocked = WriteLog(folder, QStringLiteral("blocked.raw"),
                                         {Header(QStringLiteral("880715 093012")), Header(QStringLiteral("880715 093016"))});
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("blocked.raw.ana")));
        w.Open(blocked);
        QCOMPARE(w.Form->View().FrameCountBox->text(), QStringLiteral("2 records"));
        QVERIFY(w.Warnings.isEmpty());

        // A cancelled dialog creates nothing.
        const auto before = QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
        w.Open(QString());
        QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), before);
    }

    // Each incomplete load warns once. Only a log with a frame header enters
    // the recent list; a file that could not be read leaves no path in the
    // path box and no name in the title.
    void incompleteLoadWarnsOnce_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("recent");
        QTest::addColumn<bool>("read");
        QTest::newRow("no frame header") << "noheader" << "No frame header was found in " << false << true;
        QTest::newRow("empty file") << "empty" << "The file is empty: " << false << true;
        QTest::newRow("more than 501 frames") << "long" << "Only the first 501 frames were read." << true << true;
        QTest::newRow("cannot be read") << "folder" << " could not be read: " << false << false;
    }

    void incompleteLoadWarnsOnce() {
        QFETCH(QString, kind);
        QFETCH(QString, expected);
        QFETCH(bool, recent);
        QFETCH(bool, read);
        QTemporaryDir folder;
        QString path;
        if (kind == "noheader") {
            path = WriteLog(folder, QStringLiteral("none.raw"), {"no header here", RowOfTen(0)});
        } else if (kind == "empty") {
            path = folder.filePath(QStringLiteral("empty.raw"));
            QFile empty(path);
            QVERIFY(empty.open(QIODevice::WriteOnly));
        } else if (kind == "long") {
            QStringList lines;
            for (int frame = 0; frame < 502; ++frame)
                lines.append(Header(QStringLiteral("880715 %1").arg(frame, 6, 10, QLatin1Char('0'))));
            path = WriteLog(folder, QStringLiteral("long.raw"), lines);
        } else {
            path = folder.filePath(QStringLiteral("a folder.raw"));
            QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("a folder.raw")));
        }
        Window w;
        w.Open(path);
        QCOMPARE(w.Warnings.size(), 1);
        QVERIFY2(w.Warnings[0].contains(expected), qPrintable(w.Warnings[0]));
        QVERIFY2(w.Warnings[0].contains(QDir::toNativeSeparators(path)), qPrintable(w.Warnings[0]));
        QVERIFY(w.Form->DigitalStatusAction->isVisible());
        if (kind == "long") QCOMPARE(w.Form->View().FrameCountBox->text(), QStringLiteral("501 records"));
        QCOMPARE(w.Form->Opening().RecentActions[0]->isVisible(), recent);
        QCOMPARE(w.Form->View().PathBox->text(), read ? path : QString());
        QCOMPARE(w.Form->windowTitle(), read ? QStringLiteral("Orbilog \u2014 ") + QFileInfo(path).fileName()
                                             : QStringLiteral("Orbilog"));
    }

    // A warning is titled by the program, not by the log that happened to be
    // open: here a raw log named notes.db, and then another database.
    void warningIsTitledByTheProgram() {
        QTemporaryDir folder;
        ThrowawaySettings settings;
        settings.Use();
        auto store = std::make_unique<TelemetryStore>();
        MainWindow form(*store);  // its warnings in message boxes
        const QString notes = WriteLog(folder, QStringLiteral("notes.db"), WorkedRoadLog());
        form.Opening().OpenLog(notes);
        QCOMPARE(form.windowTitle(), QStringLiteral("Orbilog \u2014 notes.db"));
        const QString text = folder.filePath(QStringLiteral("text.db"));
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(text.toUtf8().constData(), &db), SQLITE_OK);
        QCOMPARE(sqlite3_exec(db, "CREATE TABLE notes (text)", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        SeenBox seen;
        AnswerMessageBox(&form, QStringLiteral("OK"), &seen);
        form.Opening().OpenLog(text);
        QCOMPARE(seen.Icon, QMessageBox::Warning);
        QVERIFY2(seen.Text.contains(QDir::toNativeSeparators(text)), qPrintable(seen.Text));
        QCOMPARE(seen.Title, QStringLiteral("Orbilog"));
    }

    // What the Qt dialog shows for a request: the types by their shown text
    // alone (the patterns Qt reads stay hidden), the mode of the command, and
    // the title, folder and name asked for.
    void qtDialogsShowWhatIsAsked_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QList<FileType>>("types");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("confirmOverwrite");
        QTest::addColumn<QStringList>("shownTypes");
        QTest::addColumn<int>("fileMode");
        const QList<FileType> images{{"PNG picture, as shown (*.png)", "*.png"}, {"SVG drawing (*.svg)", "*.svg"}};
        QTest::newRow("open a log") << int(Kind::OpenFile) << "" << LogTypes << 0 << true
                                    << QStringList{"Log Files (*.raw)", "Text Files (*.txt)", "All Files (*.*)",
                                                   "Archives (*.db)", "Recordings (*.wav *.flac *.ogg *.mp3 *.aiff)"}
                                    << int(QFileDialog::ExistingFile);
        QTest::newRow("logs to add")
            << int(Kind::OpenFiles) << "Logs to Add"
            << QList<FileType>{{"Log Files (*.raw *.txt)", "*.raw *.txt"}, {"All Files (*)", "*"}} << 0 << true
            << QStringList{"Log Files (*.raw *.txt)", "All Files (*)"} << int(QFileDialog::ExistingFiles);
        QTest::newRow("a folder") << int(Kind::OpenFolder) << "Folder of Logs to Add" << QList<FileType>{} << 0 << true
                                  << QStringList{} << int(QFileDialog::Directory);
        QTest::newRow("an archive, new or not") << int(Kind::SaveFile) << "Add Logs to Archive"
                                                << QList<FileType>{{"Archives (*.db)", "*.db"}} << 0 << false
                                                << QStringList{"Archives (*.db)"} << int(QFileDialog::AnyFile);
        QTest::newRow("save an image as SVG") << int(Kind::SaveFile) << "Save Image" << images << 1 << true
                                              << QStringList{"PNG picture, as shown (*.png)", "SVG drawing (*.svg)"}
                                              << int(QFileDialog::AnyFile);
    }

    void qtDialogsShowWhatIsAsked() {
        QFETCH(int, kind);
        QFETCH(QString, title);
        QFETCH(QList<FileType>, types);
        QFETCH(int, type);
        QFETCH(bool, confirmOverwrite);
        QFETCH(QStringList, shownTypes);
        QFETCH(int, fileMode);
        QTemporaryDir folder;
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);  // the list of types is Qt's own
        QtFileDialogs::Prepare(dialog, Kind(kind),
                               {.Title = title,
                                .Folder = folder.path(),
                                .FileName = QStringLiteral("chart"),
                                .Types = types,
                                .Type = type,
                                .ConfirmOverwrite = confirmOverwrite});

        const QString shownTitle = dialog.windowTitle();
        if (title.isEmpty())
            QVERIFY(!shownTitle.isEmpty());  // the dialog's own
        else
            QCOMPARE(shownTitle, title);
        QCOMPARE(int(dialog.fileMode()), fileMode);
        QCOMPARE(dialog.acceptMode(), Kind(kind) == Kind::SaveFile ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        QCOMPARE(dialog.testOption(QFileDialog::DontConfirmOverwrite), !confirmOverwrite);
        QCOMPARE(dialog.testOption(QFileDialog::ShowDirsOnly), Kind(kind) == Kind::OpenFolder);
        QCOMPARE(QDir(dialog.directory()).canonicalPath(), QDir(folder.path()).canonicalPath());
        if (!shownTypes.isEmpty()) {
            auto* typeList = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            QVERIFY(typeList != nullptr);
            QStringList shown;
            for (int i = 0; i < typeList->count(); ++i) shown.append(typeList->itemText(i));
            QCOMPARE(shown, shownTypes);
            QCOMPARE(typeList->currentIndex(), type);
        }
    }

    // Last: ending the program asks the application to quit.
    void closingTheWindowClosesTheOthers() {
        Window w;
        QWidget other;
        other.show();
        w.Form->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.Form.get()));
        QVERIFY(w.Form->close());
        QVERIFY(!other.isVisible());
    }

private:
    QTemporaryDir folder_;
};

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
