/*
 * Describes the ten fields of a row with the decoder's ReadField, touching no store or status
 * field; the row error mark carries from field to field, so after one bad character every later
 * field is bad.
 */
#include "telemetry/RowFields.h"

#include "RowDecodeSession.h"
#include "telemetry/ValueTable.h"

namespace orbilog {

std::array<RowField, 10> DescribeRow(std::string_view row) {
    std::array<RowField, 10> fields;
    const auto* field = reinterpret_cast<const unsigned char*>(row.data());
    bool rowError = false;
    for (RowField& described : fields) {
        const detail::FieldReading read = detail::ReadField(field, rowError);
        described.Channel = read.Channel;
        described.Good = read.Good;
        // Value is set only for good analog fields; Word only for digital channels, good or bad.
        if (read.Good && read.Channel < AnalogChannels) described.Value = CalibratedValue(read.Channel, read.Reading);
        if (read.Channel >= AnalogChannels && read.Channel < SlotsPerFrame)
            detail::KeepDigitalWord(described.Word, reinterpret_cast<const char*>(field) + 2);
        field += detail::FieldLength;
    }
    return fields;
}

}  // namespace orbilog
