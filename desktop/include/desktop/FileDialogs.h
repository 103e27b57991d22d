#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QFileDialog;
class QWidget;

namespace orbilog {

// A type of file a dialog offers: the text the user sees ("Log Files
// (*.raw)") and the patterns that list it ("*.raw", several apart by blanks).
struct FileType {
    QString Text;
    QString Patterns;
    bool operator==(const FileType&) const = default;
};

// The file dialogs of the program, reduced to what its commands ask of
// them: a file to open, files to open, a folder, a file to save. Every
// command asks through one object of this kind, so that tests put a scripted
// one in the place of the Qt one.
class FileDialogs {
public:
    enum class Kind { OpenFile, OpenFiles, OpenFolder, SaveFile };

    // Made with designated initializers, naming only what a command sets.
    struct Request {
        QWidget* Owner = nullptr;      // the window the dialog stands over
        QString Title = {};            // empty: the dialog's own
        QString Folder = {};           // where it starts; empty: where the last one was left
        QString FileName = {};         // the name offered, a full path or one in Folder
        QList<FileType> Types = {};
        int Type = 0;                  // the type chosen at the start
        bool ConfirmOverwrite = true;  // a save asks before it replaces a file
    };
    struct Choice {
        QStringList Paths;  // none after a cancel
        int Type = 0;       // the type chosen at the end
    };

    virtual ~FileDialogs() = default;
    // Shows the dialog and returns when the user has closed it.
    virtual Choice Show(Kind kind, const Request& request) = 0;

    // The chosen path, or the empty text after a cancel.
    QString OpenFile(const Request& request) { return Show(Kind::OpenFile, request).Paths.value(0); }
    QStringList OpenFiles(const Request& request) { return Show(Kind::OpenFiles, request).Paths; }
    QString OpenFolder(const Request& request) { return Show(Kind::OpenFolder, request).Paths.value(0); }
    Choice SaveFile(const Request& request) { return Show(Kind::SaveFile, request); }
};

// The dialogs over QFileDialog.
class QtFileDialogs final : public FileDialogs {
public:
    Choice Show(Kind kind, const Request& request) override;

    // Sets a dialog up as Show does, short of showing it.
    static void Prepare(QFileDialog& dialog, Kind kind, const Request& request);
    // The types as QFileDialog's name filters: each the shown text with its
    // patterns in brackets after it, which the dialog hides, so that the
    // user sees the text alone ("All Files (*.*)" lists "*").
    static QStringList NameFilters(const QList<FileType>& types);
};

}  // namespace orbilog
