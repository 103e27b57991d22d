// The merged log written: each frame of the pass once, its header's stamp
// from the digits its copies agree on, its rows by channel digit, each field
// chosen from its copies.

#include "merge/MergeLog.h"

#include <algorithm>
#include <array>

#include "FieldMerge.h"
#include "FrameMatch.h"
#include "telemetry/FieldCheck.h"
#include "telemetry/RawLogParser.h"

namespace orbilog::merge {
namespace {

constexpr std::string_view LostStamp = "?????? ??????";
constexpr int DigitalKey = 6;  // channels 60..69 carry status words, kept as received

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Each character the digit most copies hold there; where none holds a digit,
// the first copy's character. A frame no header of which came gets a stamp
// of question marks, so that its rows stay a frame of their own.
std::string MergedStamp(const std::vector<Capture>& captures, const std::vector<FrameCopy>& copies) {
    std::vector<const std::string*> stamps;
    for (const FrameCopy& copy : copies) {
        const CaptureFrame& frame = captures[copy.Capture].Frames[copy.Frame];
        if (frame.HasHeader) stamps.push_back(&frame.Stamp);
    }
    if (stamps.empty()) return std::string(LostStamp);
    std::size_t length = 0;
    for (const std::string* stamp : stamps) length = std::max(length, stamp->size());
    std::string merged;
    for (std::size_t i = 0; i < length; ++i) {
        std::array<int, 10> votes{};
        char first = 0;
        for (const std::string* stamp : stamps) {
            if (i >= stamp->size()) continue;
            if (!first) first = (*stamp)[i];
            if (IsDigit((*stamp)[i])) ++votes[static_cast<std::size_t>((*stamp)[i] - '0')];
        }
        const auto most = std::max_element(votes.begin(), votes.end());
        merged += *most > 0 ? static_cast<char>('0' + (most - votes.begin())) : first;
    }
    return merged;
}

// A field that fails must not take the fields after it down with it: the
// decoder counts every field after a character outside the digits (or the
// check's hexadecimal digits) as bad. Such a character becomes a digit, and
// the field is made sure to fail.
void KeepFailing(std::string& field, int channel) {
    for (std::size_t i = 0; i < 5; ++i)
        if (!IsDigit(field[i])) field[i] = i == 0 ? static_cast<char>('0' + channel / 10)
                                          : i == 1 ? static_cast<char>('0' + channel % 10) : '0';
    if (CheckValues[static_cast<unsigned char>(field[5])] == NotACheckCharacter) field[5] = '0';
    if (FieldPasses(field)) SpoilCheck(field);
}

bool SetsRowError(std::string_view field) {
    for (std::size_t i = 0; i < 5; ++i)
        if (!IsDigit(field[i])) return true;
    return CheckValues[static_cast<unsigned char>(field[5])] == NotACheckCharacter;
}

}  // namespace

MergedLog MergeCaptures(const std::vector<Capture>& captures, double posterior) {
    MergedLog merged;
    const std::vector<std::vector<FrameCopy>> pass = MatchFrames(captures);
    for (const std::vector<FrameCopy>& copies : pass) {
        const std::size_t frameIndex = merged.Frames++;
        const std::string stamp = MergedStamp(captures, copies);
        merged.Text += FrameHeaderMarker;
        merged.Text += stamp;
        merged.Text += "\r\n";

        for (int key = 0; key < RowKeys; ++key) {
            std::vector<const CaptureRow*> rows;  // one from each capture that holds it
            std::vector<std::size_t> owners;
            for (const FrameCopy& copy : copies)
                for (const CaptureRow& row : captures[copy.Capture].Frames[copy.Frame].Rows)
                    if (row.Key == key) {
                        rows.push_back(&row);
                        owners.push_back(copy.Capture);
                        break;
                    }
            if (rows.empty()) continue;
            std::array<FieldChoice, FieldsPerRow> choices;
            for (std::size_t k = 0; k < static_cast<std::size_t>(FieldsPerRow); ++k) {
                std::vector<FieldCopy> fieldCopies;
                for (std::size_t r = 0; r < rows.size(); ++r) {
                    FieldCopy copy;
                    copy.Capture = owners[r];
                    copy.Text = std::string_view(rows[r]->Text).substr(k * FieldLength, FieldLength);
                    copy.Passes = rows[r]->Passes[k];
                    if (rows[r]->Soft.size() == RowLength) copy.Soft = &rows[r]->Soft[k * FieldLength];
                    fieldCopies.push_back(copy);
                }
                choices[k] = ChooseField(fieldCopies, key * 10 + static_cast<int>(k), posterior);
            }
            if (key != DigitalKey) {
                bool passingAfter = false;
                for (std::size_t k = FieldsPerRow; k-- > 0;) {
                    if (choices[k].Check != MergedCheck::Passes && passingAfter && SetsRowError(choices[k].Text))
                        KeepFailing(choices[k].Text, key * 10 + static_cast<int>(k));
                    passingAfter = passingAfter || choices[k].Check == MergedCheck::Passes;
                }
                // A copy that failed only for a bad character before it in its
                // own row would pass in this one: it is made to fail here too.
                bool rowError = false;
                for (FieldChoice& choice : choices) {
                    if (rowError) break;
                    rowError = SetsRowError(choice.Text);
                    if (!rowError && choice.Check != MergedCheck::Passes && FieldPasses(choice.Text))
                        SpoilCheck(choice.Text);
                }
            }
            for (std::size_t k = 0; k < static_cast<std::size_t>(FieldsPerRow); ++k) {
                merged.Text += choices[k].Text;
                merged.Sources.push_back(
                    {frameIndex, stamp, key * 10 + static_cast<int>(k), choices[k].Source, choices[k].Check});
            }
            merged.Text += "\r\n";
        }
        // Rows whose channel digit cannot be told are mostly noise; a frame
        // only one capture holds keeps them as it had them, but where other
        // captures hold the frame, their rows stand for them, and a passing
        // field such a row carries by chance would otherwise go in unchecked.
        if (copies.size() == 1)
            for (const CaptureRow& row : captures[copies[0].Capture].Frames[copies[0].Frame].Rows)
                if (row.Key < 0) {
                    merged.Text += row.Text;
                    merged.Text += "\r\n";
                }
    }
    return merged;
}

}  // namespace orbilog::merge
