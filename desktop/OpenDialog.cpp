/*
 * Wraps a Qt file dialog behind setters that store a file name, a pipe-separated filter, a
 * one-based filter index and a start folder. ShowOpen reads these values, runs the dialog modally
 * and leaves the chosen path for FileName to return. The setters therefore take effect only when
 * called before ShowOpen.
 */
#include "desktop/OpenDialog.h"

#include <QFileDialog>

namespace orbilog {

QtOpenDialog::QtOpenDialog(QWidget* owner) : owner_(owner) {}

void QtOpenDialog::SetFileName(const QString& fileName) { fileName_ = fileName; }

void QtOpenDialog::SetFilter(const QString& filter) { filter_ = filter; }

void QtOpenDialog::SetFilterIndex(int index) { filterIndex_ = index; }

void QtOpenDialog::SetInitDir(const QString& folder) { initDir_ = folder; }

QString QtOpenDialog::FileName() const { return fileName_; }

// Turns "Text|*.txt;*.log|All|*.*" into "Text (*.txt *.log)" and "All (*)". Parts are taken in
// pairs of shown text and patterns, and a trailing part without a partner is dropped.
QStringList QtOpenDialog::NameFilters(const QString& filter) {
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
        for (QString& pattern : patterns) {
            pattern = pattern.trimmed();
            if (pattern == u"*.*") pattern = QStringLiteral("*");
        }
        // Qt takes the patterns from the last brackets; with the details
        // hidden the user sees only the shown text in front of them.
        filters.append(parts[i] + QStringLiteral(" (") + patterns.join(u' ') + u')');
    }
    return filters;
}

void QtOpenDialog::ShowOpen() {
    QFileDialog dialog(owner_);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    const QStringList filters = NameFilters(filter_);
    dialog.setNameFilters(filters);
    // The index is one-based. Zero, or a value past the list, leaves Qt's own choice of filter.
    if (filterIndex_ >= 1 && filterIndex_ <= filters.size())
        dialog.selectNameFilter(filters[filterIndex_ - 1]);
    if (!initDir_.isEmpty()) dialog.setDirectory(initDir_);
    if (!fileName_.isEmpty()) dialog.selectFile(fileName_);

    // Cleared before exec, so a cancelled dialog, or one that returns no file, leaves FileName
    // empty instead of holding the preset name.
    fileName_.clear();
    if (dialog.exec() == QDialog::Accepted) {
        const QStringList chosen = dialog.selectedFiles();
        if (!chosen.isEmpty()) fileName_ = chosen.front();
    }
}

}  // namespace orbilog
