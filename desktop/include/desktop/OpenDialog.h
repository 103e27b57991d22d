#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace orbilog {

// The file-open dialog of the main window, reduced to the operations the Open
// command uses. Tests put a scripted dialog in its place.
class OpenDialog {
public:
    virtual ~OpenDialog() = default;

    virtual void SetFileName(const QString& fileName) = 0;
    // Pairs of shown text and pattern, all joined by "|":
    // "Log Files (*.raw)|*.raw|All Files (*.*)|*.*".
    virtual void SetFilter(const QString& filter) = 0;
    // 1 selects the first pair of the filter.
    virtual void SetFilterIndex(int index) = 0;
    // The folder the dialog starts in.
    virtual void SetInitDir(const QString& folder) = 0;
    // Shows the dialog and returns when the user has closed it.
    virtual void ShowOpen() = 0;
    // The full path of the chosen file, or the empty text after a cancel.
    virtual QString FileName() const = 0;
};

// The dialog over QFileDialog.
class QtOpenDialog final : public OpenDialog {
public:
    explicit QtOpenDialog(QWidget* owner);

    void SetFileName(const QString& fileName) override;
    void SetFilter(const QString& filter) override;
    void SetFilterIndex(int index) override;
    void SetInitDir(const QString& folder) override;
    void ShowOpen() override;
    QString FileName() const override;

    // The filter as QFileDialog name filters. Each keeps its shown text; the
    // pattern "*.*" becomes "*", so that "All Files" also lists names without
    // a dot. The dialog hides the parts in brackets that Qt reads.
    static QStringList NameFilters(const QString& filter);

private:
    QWidget* owner_;
    QString fileName_;
    QString filter_;
    int filterIndex_ = 1;
    QString initDir_;
};

}  // namespace orbilog
