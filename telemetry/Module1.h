#pragma once

// The decoding library: the store and channel table, the raw log reader, the
// row decoder and the digital status decoding. Needs no window toolkit.

#include "Calibrate.h"
#include "CsvText.h"
#include "DigitalStatus.h"
#include "LeadingNumber.h"
#include "LogFollower.h"
#include "PathText.h"
#include "PlainDecimal.h"
#include "RawLogReader.h"
#include "RowDecoder.h"
#include "RowFields.h"
#include "StatusFields.h"
#include "TelemetryStore.h"
#include "ValueTable.h"
