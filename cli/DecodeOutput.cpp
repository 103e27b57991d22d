#include "DecodeOutput.h"

#include <cstdint>
#include <nlohmann/json.hpp>

#include "Latin1.h"
#include "NumberText.h"

namespace orbilog::cli {
namespace {

constexpr int Text1Slots = 60;

int SlotOf(FieldId field) {
    switch (field.Kind) {
        case FieldKind::Text1: return field.Index;
        case FieldKind::Text2: return Text1Slots;
        case FieldKind::Text3: return Text1Slots + 1 + field.Index;
        case FieldKind::Text4: return Text1Slots + 6;
    }
    return -1;
}

bool IsValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        int more;
        std::uint32_t code;
        if (c < 0x80) { ++i; continue; }
        if (c >= 0xC2 && c <= 0xDF) { more = 1; code = c & 0x1F; }
        else if (c >= 0xE0 && c <= 0xEF) { more = 2; code = c & 0x0F; }
        else if (c >= 0xF0 && c <= 0xF4) { more = 3; code = c & 0x07; }
        else return false;
        if (i + static_cast<std::size_t>(more) >= text.size()) return false;
        for (int k = 1; k <= more; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        if ((more == 2 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
            (more == 3 && (code < 0x10000 || code > 0x10FFFF)))
            return false;
        i += static_cast<std::size_t>(more) + 1;
    }
    return true;
}

int FramesRead(const TelemetryStore& store, const LoadOutcome& outcome) {
    return outcome.Result == LoadOutcome::Kind::NoFrameHeader ? 0 : store.CurrentFrame + 1;
}

// A value as a JSON number whose text is exactly its plain decimal text.
nlohmann::ordered_json ValueJson(float value) {
    if (value == NoValue) return nullptr;
    const std::string text = PlainDecimalText(value, ".");
    if (text.find('.') == std::string::npos) {
        std::int64_t whole = 0;
        ReadInteger(text, whole);
        return whole;
    }
    double number = 0;
    ReadDecimal(text, number);
    return number;
}

}  // namespace

FieldId RecordingFields::FieldAt(int slot) {
    if (slot < Text1Slots) return Text1(slot);
    if (slot == Text1Slots) return Text2();
    if (slot <= Text1Slots + 5) return Text3(slot - Text1Slots - 1);
    return Text4();
}

void RecordingFields::Write(FieldId field, std::string_view text) {
    const int slot = SlotOf(field);
    if (slot >= 0 && slot < static_cast<int>(texts_.size())) texts_[static_cast<std::size_t>(slot)] = std::string(text);
}

std::string PathAsUtf8(const std::string& path) {
    return IsValidUtf8(path) ? path : Latin1ToUtf8(path);
}

std::string DecodeJson(const std::string& path, const TelemetryStore& store, const RecordingFields& fields,
                       const LoadOutcome& outcome) {
    using Json = nlohmann::ordered_json;
    const int frames = FramesRead(store, outcome);

    Json document;
    document["path"] = PathAsUtf8(path);
    document["frames"] = frames;
    document["current_frame"] = store.CurrentFrame;
    document["truncated"] = outcome.Result == LoadOutcome::Kind::Truncated;
    document["good_values"] = store.GoodValueCount;
    document["bad_values"] = store.BadValueCount;

    Json written = Json::object();
    for (int slot = 0; slot < static_cast<int>(fields.Texts().size()); ++slot) {
        const auto& text = fields.Texts()[static_cast<std::size_t>(slot)];
        if (text) written[FieldName(RecordingFields::FieldAt(slot))] = *text;
    }
    document["fields"] = std::move(written);

    Json labels = Json::array();
    Json values = Json::array();
    for (int frame = 0; frame < frames; ++frame) {
        labels.push_back(store.FrameLabels[static_cast<std::size_t>(frame)]);
        Json row = Json::array();
        for (int ch = 0; ch < AnalogChannels; ++ch)
            row.push_back(ValueJson(store.FrameRecords[static_cast<std::size_t>(frame)][static_cast<std::size_t>(ch)]));
        values.push_back(std::move(row));
    }
    document["frame_labels"] = std::move(labels);
    document["values"] = std::move(values);

    Json words = Json::array();
    for (const std::string& word : store.DigitalWords) words.push_back(word);
    document["digital_words"] = std::move(words);

    Json points = Json::array();
    for (int point = 0; point < StatusPointCount; ++point) points.push_back(StatusPointText(store, point));
    document["status_points"] = std::move(points);

    return document.dump(2) + "\n";
}

std::string DecodeCsv(const TelemetryStore& store, const LoadOutcome& outcome) {
    std::string csv = "frame,time";
    for (int ch = 0; ch < AnalogChannels; ++ch) {
        csv += ',';
        csv += CsvCell(ChannelColumnTitle(ch, store.ChannelTable[static_cast<std::size_t>(ch)]));
    }
    csv += "\r\n";
    const int frames = FramesRead(store, outcome);
    for (int frame = 0; frame < frames; ++frame) {
        csv += PlainIntegerText(frame);
        csv += ',';
        csv += CsvCell(store.FrameLabels[static_cast<std::size_t>(frame)]);
        for (int ch = 0; ch < AnalogChannels; ++ch) {
            csv += ',';
            const float value = store.FrameRecords[static_cast<std::size_t>(frame)][static_cast<std::size_t>(ch)];
            if (value != NoValue) csv += PlainDecimalText(value, ".");
        }
        csv += "\r\n";
    }
    return csv;
}

}  // namespace orbilog::cli
