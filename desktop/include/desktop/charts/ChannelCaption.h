#pragma once

#include <QString>

#include "telemetry/TelemetryStore.h"

namespace orbilog {

// What a chart of a channel shows, as both windows caption it:
// "Channel #46   435 MHz Beacon Current   Unit: mA", or "(uncalibrated)"
// in place of the unit when the channel has none.
QString ChannelCaption(int channel, const ChannelInfo& info);

}  // namespace orbilog
