// The field-by-field merge of raw logs: for each case, small captures of one
// pass, the field the merged log holds, whether the decoder passes it, and
// the capture it is said to come from.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "merge/Capture.h"
#include "merge/MergeLog.h"
#include "merge/SourcesTable.h"
#include "support/TestSupport.h"

namespace orbilog::merge {
namespace {

using orbilog::testing::Field;
using orbilog::testing::Header;
using orbilog::testing::Row;

// A field of the row with its check character changed so that it fails.
std::string Failing(std::string row, int place) {
    char& check = row[static_cast<std::size_t>(place) * 6 + 5];
    check = check == '0' ? '1' : '0';
    return row;
}

std::string WithField(std::string row, int place, const std::string& field) {
    return row.replace(static_cast<std::size_t>(place) * 6, 6, field);
}

// Row `key` (channels key*10..key*10+9) of a frame: readings that tell the frame apart.
std::string FrameRow(int frame, int key) {
    std::vector<int> readings;
    for (int k = 0; k < 10; ++k) readings.push_back((frame * 37 + key * 10 + k * 11) % 1000);
    return Row(key * 10, readings);
}

std::string Stamp(int frame) { return "880715 0930" + std::to_string(10 + frame); }

// A frame as a log holds it: its header (none when header is false) and its rows.
std::string Frame(const std::string& stamp, const std::vector<std::string>& rows, bool header = true) {
    std::string text = header ? Header(stamp) + "\r\n" : "";
    for (const std::string& row : rows) text += row + "\r\n";
    return text;
}

std::string PlainFrame(int frame) { return Frame(Stamp(frame), {FrameRow(frame, 0), FrameRow(frame, 1), FrameRow(frame, 2)}); }

struct MergeCase {
    const char* name;
    std::vector<std::string> logs;  // captures a.raw, b.raw, ...
    std::size_t frames;             // in the merged log
    std::size_t frame;              // the frame and channel looked at
    int channel;
    std::string field;              // what the merged log holds there, or empty: any text that fails
    const char* source;             // the capture named for it, or "combined"
    MergedCheck check;
};

std::vector<MergeCase> Cases() {
    const std::string row0 = FrameRow(1, 0);
    const std::string good3 = row0.substr(18, 6);
    std::vector<MergeCase> cases;
    cases.push_back({"agreeing copies", {PlainFrame(1), PlainFrame(1)}, 1, 0, 3, good3, "a.raw", MergedCheck::Passes});
    cases.push_back({"one copy failing",
                     {Frame(Stamp(1), {Failing(row0, 3)}), Frame(Stamp(1), {row0})},
                     1, 0, 3, good3, "b.raw", MergedCheck::Passes});
    cases.push_back({"both copies failing",
                     {Frame(Stamp(1), {Failing(row0, 3)}), Frame(Stamp(1), {Failing(Failing(row0, 3), 3)})},
                     1, 0, 3, "", "a.raw", MergedCheck::Fails});
    cases.push_back({"passing copies disagree",
                     {Frame(Stamp(1), {row0}), Frame(Stamp(1), {WithField(row0, 3, Field(3, 999))})},
                     1, 0, 3, "", "a.raw", MergedCheck::Disagree});
    cases.push_back({"three copies, two failing, one passing",
                     {Frame(Stamp(1), {Failing(row0, 3)}), Frame(Stamp(1), {Failing(row0, 3)}), Frame(Stamp(1), {row0})},
                     1, 0, 3, good3, "c.raw", MergedCheck::Passes});
    // b lost frame 2: it is kept from a, between the frames both hold.
    cases.push_back({"a frame only one capture holds",
                     {PlainFrame(1) + PlainFrame(2) + PlainFrame(3), PlainFrame(1) + PlainFrame(3)},
                     3, 1, 15, FrameRow(2, 1).substr(30, 6), "a.raw", MergedCheck::Passes});
    cases.push_back({"frames only the later capture holds, in stamp order",
                     {PlainFrame(1) + PlainFrame(4), PlainFrame(2) + PlainFrame(4)},
                     3, 1, 0, FrameRow(2, 0).substr(0, 6), "b.raw", MergedCheck::Passes});
    // a's stamp of frame 2 has lost characters; b's frame 2 field fails.
    const std::string frame2b = Frame(Stamp(2), {Failing(FrameRow(2, 0), 4), FrameRow(2, 1), FrameRow(2, 2)});
    cases.push_back({"a stamp with characters lost",
                     {PlainFrame(1) + Frame("880715 09?0?2", {FrameRow(2, 0), FrameRow(2, 1), FrameRow(2, 2)}) + PlainFrame(3),
                      PlainFrame(1) + frame2b + PlainFrame(3)},
                     3, 1, 4, FrameRow(2, 0).substr(24, 6), "a.raw", MergedCheck::Passes});
    cases.push_back({"a stamp with a digit received wrong",
                     {PlainFrame(1) + Frame("880715 093062", {FrameRow(2, 0), FrameRow(2, 1), FrameRow(2, 2)}) + PlainFrame(3),
                      PlainFrame(1) + frame2b + PlainFrame(3)},
                     3, 1, 4, FrameRow(2, 0).substr(24, 6), "a.raw", MergedCheck::Passes});
    // A dropout took all but one row of a's first frame and two of its stamp's digits.
    cases.push_back({"a frame of one row with stamp digits received wrong",
                     {Frame("880715 093075", {FrameRow(1, 2)}) + PlainFrame(2), PlainFrame(1) + PlainFrame(2)},
                     2, 0, 25, FrameRow(1, 2).substr(30, 6), "a.raw", MergedCheck::Passes});
    cases.push_back({"a header lost: the rows are a frame of their own",
                     {PlainFrame(1) + Frame("", {FrameRow(2, 0), FrameRow(2, 1), FrameRow(2, 2)}, false) + PlainFrame(3),
                      PlainFrame(1) + frame2b + PlainFrame(3)},
                     3, 1, 4, FrameRow(2, 0).substr(24, 6), "a.raw", MergedCheck::Passes});
    // A row received mostly wrong that still passes the layout test: its
    // digits must not be taken for a row 1 that opens a frame of its own.
    std::string garbled = FrameRow(1, 2);
    const std::string tens = "2883401131";
    for (std::size_t k = 0; k < 10; ++k) garbled[6 * k] = tens[k];
    cases.push_back({"a row received mostly wrong opens no frame",
                     {Frame(Stamp(1), {FrameRow(1, 0), FrameRow(1, 1), garbled, FrameRow(1, 2)}), PlainFrame(1)},
                     1, 0, 25, FrameRow(1, 2).substr(30, 6), "a.raw", MergedCheck::Passes});
    // The decoder fails every field after a character that is no digit: a's
    // fields 5..9 do not count, b's do, and a's bad character must not spoil them.
    cases.push_back({"a bad character in one copy does not fail the fields after it",
                     {Frame(Stamp(1), {WithField(row0, 2, "02#55A")}), Frame(Stamp(1), {Failing(row0, 2)})},
                     1, 0, 7, row0.substr(42, 6), "b.raw", MergedCheck::Passes});
    cases.push_back({"the field with the bad character still fails",
                     {Frame(Stamp(1), {WithField(row0, 2, "02#55A")}), Frame(Stamp(1), {Failing(row0, 2)})},
                     1, 0, 2, "", "a.raw", MergedCheck::Fails});
    return cases;
}

TEST(MergeCasesTest, EachFieldAndItsSource) {
    for (const MergeCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        std::vector<Capture> captures;
        std::vector<std::string> names;
        for (std::size_t i = 0; i < c.logs.size(); ++i) {
            names.push_back(std::string(1, static_cast<char>('a' + i)) + ".raw");
            captures.push_back(ReadCapture(names.back(), "; a station\r\n\r\n" + c.logs[i]));
        }
        const MergedLog merged = MergeCaptures(captures);
        // The merged log read back as the decoder reads it.
        const Capture back = ReadCapture("merged", merged.Text);
        ASSERT_EQ(back.Frames.size(), c.frames) << merged.Text;
        EXPECT_EQ(merged.Frames, c.frames);
        const CaptureFrame& frame = back.Frames[c.frame];
        const CaptureRow* row = nullptr;
        for (const CaptureRow& r : frame.Rows)
            if (r.Key == c.channel / 10) row = &r;
        ASSERT_NE(row, nullptr) << merged.Text;
        const auto place = static_cast<std::size_t>(c.channel % 10);
        const std::string field = row->Text.substr(place * 6, 6);
        if (c.field.empty()) EXPECT_FALSE(row->Passes[place]) << field;
        else {
            EXPECT_EQ(field, c.field);
            EXPECT_TRUE(row->Passes[place]);
        }
        bool listed = false;
        for (const FieldSource& source : merged.Sources)
            if (source.Frame == c.frame && source.Channel == c.channel) {
                listed = true;
                EXPECT_EQ(source.Source < 0 ? "combined" : names[static_cast<std::size_t>(source.Source)], c.source);
                EXPECT_EQ(source.Check, c.check);
            }
        EXPECT_TRUE(listed);
    }
}

// Merging a log with itself changes nothing the decoder reads: damaged rows,
// bad characters and all.
TEST(MergeCasesTest, ALogMergedWithItselfDecodesAsItDid) {
    const std::string log = orbilog::testing::ReadBytes(std::string(ORBILOG_SAMPLES_DIR) + "/uo11-sample.raw");
    const Capture alone = ReadCapture("a", log);
    const MergedLog merged = MergeCaptures({alone, alone});
    const Capture back = ReadCapture("merged", merged.Text);
    ASSERT_EQ(back.Frames.size(), alone.Frames.size());
    for (std::size_t f = 0; f < alone.Frames.size(); ++f) {
        EXPECT_EQ(back.Frames[f].Stamp, alone.Frames[f].Stamp);
        ASSERT_EQ(back.Frames[f].Rows.size(), alone.Frames[f].Rows.size());
        for (std::size_t r = 0; r < alone.Frames[f].Rows.size(); ++r) {
            EXPECT_EQ(back.Frames[f].Rows[r].Text, alone.Frames[f].Rows[r].Text);
            EXPECT_EQ(back.Frames[f].Rows[r].Passes, alone.Frames[f].Rows[r].Passes);
        }
    }
}

TEST(MergeCasesTest, SourcesTableNamesEachField) {
    const std::string row0 = FrameRow(1, 0);
    const MergedLog merged = MergeCaptures({ReadCapture("north, roof.raw", Frame(Stamp(1), {Failing(row0, 0)})),
                                            ReadCapture("south.raw", Frame(Stamp(1), {row0}))});
    const std::vector<std::string> names = {"north, roof.raw", "south.raw"};
    const std::string csv = SourcesCsv(merged, names);
    EXPECT_TRUE(csv.starts_with("frame,stamp,channel,source,check\n0,880715 093011,0,south.raw,passes\n"
                                "0,880715 093011,1,\"north, roof.raw\",passes\n"))
        << csv;
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 11);
}

}  // namespace
}  // namespace orbilog::merge
