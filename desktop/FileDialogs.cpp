/*
 * Builds and runs a Qt file dialog from a Request. Prepare maps the kind to Qt's accept and file
 * modes, then applies the filters, starting folder, file name and title. Show runs the dialog
 * modally and returns the chosen paths and filter index. Both use NameFilters to build the filter
 * strings, so the index found after the dialog matches the Request's list of types.
 */
#include "desktop/FileDialogs.h"

#include <QFileDialog>
#include <algorithm>

namespace orbilog {

QStringList QtFileDialogs::NameFilters(const QList<FileType>& types) {
    QStringList filters;
    // Qt takes the patterns from the last brackets; with the details hidden
    // the user sees only the shown text in front of them.
    for (const FileType& type : types) filters.append(type.Text + QStringLiteral(" (") + type.Patterns + u')');
    return filters;
}

void QtFileDialogs::Prepare(QFileDialog& dialog, Kind kind, const Request& request) {
    dialog.setAcceptMode(kind == Kind::SaveFile ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    switch (kind) {
        case Kind::OpenFile: dialog.setFileMode(QFileDialog::ExistingFile); break;
        case Kind::OpenFiles: dialog.setFileMode(QFileDialog::ExistingFiles); break;
        case Kind::OpenFolder:
            dialog.setFileMode(QFileDialog::Directory);
            dialog.setOption(QFileDialog::ShowDirsOnly);
            break;
        case Kind::SaveFile: dialog.setFileMode(QFileDialog::AnyFile); break;
    }
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.ConfirmOverwrite);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    const QStringList filters = NameFilters(request.Types);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // A Type outside the list falls back to the first filter.
        dialog.selectNameFilter(filters.value(request.Type, filters.front()));
    }
    if (!request.Folder.isEmpty()) dialog.setDirectory(request.Folder);
    if (!request.FileName.isEmpty()) dialog.selectFile(request.FileName);
    // Last, over the title the modes give; without one the dialog keeps that.
    if (!request.Title.isEmpty()) dialog.setWindowTitle(request.Title);
}

FileDialogs::Choice QtFileDialogs::Show(Kind kind, const Request& request) {
    QFileDialog dialog(request.Owner);
    Prepare(dialog, kind, request);
    Choice choice;
    // A cancelled dialog returns the Choice as default-constructed.
    if (dialog.exec() != QDialog::Accepted) return choice;
    choice.Paths = dialog.selectedFiles();
    // Rebuilding the same list finds where the chosen filter sits in it. When the filter is not
    // found, indexOf gives -1, for example when there were no types, and the index is clamped to
    // 0.
    choice.Type = static_cast<int>(std::max<qsizetype>(0, NameFilters(request.Types).indexOf(dialog.selectedNameFilter())));
    return choice;
}

}  // namespace orbilog
