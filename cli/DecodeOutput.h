#pragma once

// The decoder's outputs: the recording sink and the JSON and CSV forms.

#include "DecodeCsv.h"
#include "DecodeJson.h"
#include "RecordingFields.h"
