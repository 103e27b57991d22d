// Opening a log by dropping it on the main window.

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMetaObject>
#include <QMimeData>

#include "desktop/DroppedLog.h"
#include "desktop/LogOpening.h"
#include "desktop/WindowServices.h"

namespace orbilog {

// The log is read, or the refusal shown, once the drop has ended, so that
// the program the drag came from is not kept waiting.
bool LogOpening::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::DragEnter) {
        auto* enter = static_cast<QDragEnterEvent*>(event);
        if (enter->mimeData()->hasUrls()) enter->acceptProposedAction();
        return true;
    }
    if (event->type() == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(event);
        if (!drop->mimeData()->hasUrls()) return true;
        drop->acceptProposedAction();
        const DroppedLog dropped = ReadDrop(drop->mimeData()->urls());
        QMetaObject::invokeMethod(
            this,
            [this, dropped] {
                if (dropped.Path.isEmpty())
                    services_.Warning(dropped.Refusal);
                else
                    OpenLog(dropped.Path);
            },
            Qt::QueuedConnection);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace orbilog
