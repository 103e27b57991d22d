#pragma once

// The decoding library's chief header: the store and channel table, the raw
// log reader, the row decoder and the digital status decoding. Needs no
// window toolkit.

#include "telemetry/BusyGuard.h"
#include "telemetry/Calibrate.h"
#include "telemetry/DigitalStatus.h"
#include "telemetry/LeadingNumber.h"
#include "telemetry/LogFollower.h"
#include "telemetry/LogRoad.h"
#include "telemetry/PathText.h"
#include "telemetry/PlainDecimal.h"
#include "telemetry/RawLogParser.h"
#include "telemetry/RawLogReader.h"
#include "telemetry/RowDecoder.h"
#include "telemetry/RowFields.h"
#include "telemetry/StatusFields.h"
#include "telemetry/TelemetryStore.h"
#include "telemetry/ValueTable.h"
