#pragma once

// The decoder's outputs: the recording sink, the JSON and CSV forms, and the
// UTF-8 form of paths.

#include "DecodeCsv.h"
#include "DecodeJson.h"
#include "RecordingFields.h"
#include "Utf8Text.h"
