// The recent logs of the main window's File menu.

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QSettings>

#include "desktop/LogOpening.h"
#include "desktop/WindowServices.h"

namespace orbilog {

namespace {

// "&2 /home/op/logs/orbit12.raw": a long path loses its middle; an "&" of
// the path shows as itself.
QString EntryText(int number, const QString& path, const QFontMetrics& metrics) {
    const QString shown = metrics.elidedText(QDir::toNativeSeparators(path), Qt::ElideMiddle,
                                             metrics.averageCharWidth() * 60);
    return QStringLiteral("&%1 ").arg(number) + QString(shown).replace(u'&', QStringLiteral("&&"));
}

}  // namespace

void LogOpening::UpdateRecentMenu() {
    QSettings settings;
    const QStringList paths = RecentLogs(settings).Paths();
    const QFontMetrics menuFont(QApplication::font("QMenu"));
    for (int i = 0; i < RecentLogs::Capacity; ++i) {
        QAction* entry = RecentActions[static_cast<std::size_t>(i)];
        const bool used = i < paths.size();
        entry->setVisible(used);
        entry->setData(used ? paths[i] : QString());
        entry->setText(used ? EntryText(i + 1, paths[i], menuFont) : QString());
        entry->setToolTip(used ? QDir::toNativeSeparators(paths[i]) : QString());
    }
    RecentSeparator->setVisible(!paths.isEmpty());
}

// A log that has gone is taken off the list, with a warning that names it.
void LogOpening::OnRecent(int index) {
    if (index < 0 || index >= RecentLogs::Capacity) return;
    const QString path = RecentActions[static_cast<std::size_t>(index)]->data().toString();
    if (path.isEmpty()) return;
    if (!QFileInfo::exists(path)) {
        {
            QSettings settings;
            RecentLogs(settings).Remove(path);
        }
        UpdateRecentMenu();
        services_.Warning(QStringLiteral("%1 is no longer there; it has been taken off the recent logs.")
                              .arg(QDir::toNativeSeparators(path)));
        return;
    }
    OpenLog(path);
}

}  // namespace orbilog
