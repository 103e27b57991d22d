// Opening a log by dropping it on the main window.

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMetaObject>
#include <QMimeData>

#include "desktop/DroppedLog.h"
#include "desktop/MainWindow.h"

namespace orbilog {

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

// The log is read, or the refusal shown, once the drop has ended, so that
// the program the drag came from is not kept waiting.
void MainWindow::dropEvent(QDropEvent* event) {
    if (!event->mimeData()->hasUrls()) return;
    event->acceptProposedAction();
    const DroppedLog drop = ReadDrop(event->mimeData()->urls());
    QMetaObject::invokeMethod(
        this,
        [this, drop] {
            if (drop.Path.isEmpty())
                warn_(drop.Refusal);
            else
                OpenLog(drop.Path);
        },
        Qt::QueuedConnection);
}

}  // namespace orbilog
