// The parser of a raw log: items assembled across pieces, classified,
// frame headers and their stamps read, good rows handed to the decoder.

#include "telemetry/RawLogParser.h"

#include <algorithm>
#include <cstring>

#include "telemetry/Latin1.h"
#include "telemetry/LeadingNumber.h"
#include "LogScanner.h"
#include "telemetry/PlainDecimal.h"
#include "telemetry/RowLayout.h"
#include "RowDecodeSession.h"

namespace orbilog {
namespace {

constexpr int MarkerLength = static_cast<int>(FrameHeaderMarker.size());

// Characters from..from+count of the stamp; positions past its end read empty.
std::string_view StampPart(std::string_view stamp, std::size_t from, std::size_t count) {
    if (from >= stamp.size()) return {};
    return stamp.substr(from, count);
}

struct StampTexts {
    std::string Date;
    std::string Time;
};

// YYMMDD?HHMMSS into "DD.MM.19YY" / "DD.MM.20YY" and "HH:MM:SS".
StampTexts ReadStamp(std::string_view stamp) {
    const std::string_view yy = StampPart(stamp, 0, 2);
    StampTexts texts;
    AppendLatin1AsUtf8(texts.Date, StampPart(stamp, 4, 2));
    texts.Date += '.';
    AppendLatin1AsUtf8(texts.Date, StampPart(stamp, 2, 2));
    texts.Date += LeadingNumber(yy) < 70 ? ".20" : ".19";
    AppendLatin1AsUtf8(texts.Date, yy);
    AppendLatin1AsUtf8(texts.Time, StampPart(stamp, 7, 2));
    texts.Time += ':';
    AppendLatin1AsUtf8(texts.Time, StampPart(stamp, 9, 2));
    texts.Time += ':';
    AppendLatin1AsUtf8(texts.Time, StampPart(stamp, 11, 2));
    return texts;
}

std::string RecordsText(int frames) { return PlainIntegerText(frames) + " records"; }

}  // namespace

RawLogParser::RawLogParser(TelemetryStore& store, StatusFields& fields)
    : store_(store), fields_(fields), rows_(std::make_unique<detail::RowDecodeSession>(fields)) {
    store_.CurrentFrame = 0;
}

RawLogParser::~RawLogParser() = default;

bool RawLogParser::Feed(std::string_view bytes) {
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    while (p < end && !stopped_) {
        if (afterCR_) {
            afterCR_ = false;
            if (*p == '\n') {  // CR LF ends one line
                ++p;
                continue;
            }
        }
        if (atItemStart_) {
            while (p < end && *p == ' ') {
                pendingItem_ = true;
                ++p;
            }
            if (p == end) break;
        }
        const char* firstU = nullptr;
        const char* const stop = FindItemEnd(p, end, firstU);
        if (stop == end) {  // the item goes on in the next bytes
            ReadItemAcrossBlocks(p, end);
            break;
        }
        if (length_ == 0) {
            // The whole item lies in these bytes: it is classified in place.
            const std::string_view item(p, static_cast<std::size_t>(stop - p));
            std::string_view stamp;
            bool hasMarker = false;
            if (firstU) {
                const std::size_t at = item.find(FrameHeaderMarker, static_cast<std::size_t>(firstU - p));
                if (at != std::string_view::npos) {
                    hasMarker = true;
                    stamp = item.substr(at + FrameHeaderMarker.size(), sizeof stamp_);
                }
            }
            HandleItem(item, item.size(), hasMarker, stamp);
            atItemStart_ = true;
            pendingItem_ = false;
        } else {
            ReadItemAcrossBlocks(p, stop);
            EndItem();
        }
        afterCR_ = *stop == '\r';
        p = stop + 1;
    }
    return !stopped_;
}

void RawLogParser::ReadItemAcrossBlocks(const char* p, const char* stop) {
    if (stop == p) return;
    atItemStart_ = false;
    pendingItem_ = true;
    const auto count = static_cast<std::size_t>(stop - p);
    if (length_ < HeadCapacity)
        std::memcpy(head_ + length_, p, std::min<std::size_t>(count, HeadCapacity - static_cast<std::size_t>(length_)));
    length_ += count;
    // Look for the marker, and take the stamp behind its first occurrence.
    for (const char* q = p; q < stop; ++q) {
        if (hasMarker_) {
            if (stampLength_ == static_cast<int>(sizeof stamp_)) break;
            stamp_[stampLength_++] = *q;
        } else if (*q == FrameHeaderMarker[static_cast<std::size_t>(markerMatched_)]) {
            if (++markerMatched_ == MarkerLength) hasMarker_ = true;
        } else if (markerMatched_ == 0) {
            // Jump to the next possible start of the marker.
            const void* u = std::memchr(q, 'U', static_cast<std::size_t>(stop - q));
            if (!u) break;
            q = static_cast<const char*>(u);
            markerMatched_ = 1;
        } else {
            // No 'U' inside the marker after its first character, so a
            // failed match can only restart at this character.
            markerMatched_ = *q == 'U' ? 1 : 0;
        }
    }
}

void RawLogParser::EndItem() {
    HandleItem(std::string_view(head_, static_cast<std::size_t>(std::min<std::uint64_t>(length_, HeadCapacity))),
               length_, hasMarker_, std::string_view(stamp_, static_cast<std::size_t>(stampLength_)));
    length_ = 0;
    atItemStart_ = true;
    pendingItem_ = false;
    markerMatched_ = 0;
    hasMarker_ = false;
    stampLength_ = 0;
}

// head holds the item's first characters (at least 61 of them when it is
// longer), length its full length.
void RawLogParser::HandleItem(std::string_view head, std::uint64_t length, bool hasMarker, std::string_view stamp) {
    if (!foundHeader_) {
        // Items in front of the first header are neither decoded nor counted;
        // the first item holding the marker is frame 0's header, whatever its length.
        if (!hasMarker) return;
        foundHeader_ = true;
        const StampTexts texts = ReadStamp(stamp);
        fields_.Write(field::Date, texts.Date);
        fields_.Write(field::FirstTime, texts.Time);
        fields_.Write(field::LastTime, texts.Time);
        store_.FrameLabels[0] = texts.Time;
        fields_.Write(field::FrameCount, RecordsText(1));
        if (observer_) observer_->FrameHeader(0, texts.Date, texts.Time);
        return;
    }

    if (length > 0 && head[0] == '\n') {
        head.remove_prefix(1);
        --length;
    }

    if (length == RowLength) {
        // Never a header here; a row that fails the layout test is dropped.
        if (PassesLayoutTest(head)) {
            ++goodRows_;
            rows_->Decode(store_, head.substr(0, RowLength));
            if (observer_) observer_->RowDecoded(store_.CurrentFrame, head.substr(0, RowLength));
        }
    } else if (hasMarker) {
        if (store_.CurrentFrame == FrameCapacity - 1) {
            stopped_ = true;  // no frame beyond 500: this header and all after it stay unread
            return;
        }
        ++store_.CurrentFrame;
        const StampTexts texts = ReadStamp(stamp);
        fields_.Write(field::Date, texts.Date);
        fields_.Write(field::LastTime, texts.Time);
        store_.FrameLabels[static_cast<std::size_t>(store_.CurrentFrame)] = texts.Time;
        fields_.Write(field::FrameCount, RecordsText(store_.CurrentFrame + 1));
        if (observer_) observer_->FrameHeader(store_.CurrentFrame, texts.Date, texts.Time);
    } else if (length > 0) {
        ++badItems_;
    }
}

void RawLogParser::WriteRowCounts() {
    rows_->Flush(store_);
    fields_.Write(field::RowCounts, PlainIntegerText(static_cast<std::int64_t>(goodRows_)) + " good / " +
                                PlainIntegerText(static_cast<std::int64_t>(badItems_)) + " bad raws");
}

LoadOutcome RawLogParser::Finish() {
    if (!finished_) {
        finished_ = true;
        if (!stopped_ && pendingItem_) EndItem();
        WriteRowCounts();
    }
    LoadOutcome outcome;
    if (!foundHeader_) outcome.Result = LoadOutcome::Kind::NoFrameHeader;
    else if (stopped_) outcome.Result = LoadOutcome::Kind::Truncated;
    return outcome;
}

void RawLogParser::WriteProgress() {
    if (!finished_) WriteRowCounts();
}

void RawLogParser::Abandon() {
    if (finished_) return;
    finished_ = true;
    WriteRowCounts();
}

}  // namespace orbilog
