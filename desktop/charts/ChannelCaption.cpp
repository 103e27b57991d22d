/*
 * Builds a channel's caption from its number and name, followed by its unit or, when the unit is
 * empty, an uncalibrated note.
 */
#include "desktop/charts/ChannelCaption.h"

namespace orbilog {

QString ChannelCaption(int channel, const ChannelInfo& info) {
    QString caption = QStringLiteral("Channel #%1   %2").arg(QString::number(channel), QString::fromStdString(info.Name));
    caption += info.Unit.empty() ? QStringLiteral("   (uncalibrated)")
                                 : QStringLiteral("   Unit: ") + QString::fromStdString(info.Unit);
    return caption;
}

}  // namespace orbilog
