#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "telemetry/Telemetry.h"

namespace orbilog::testing {

// Status fields that record every write and every busy change.
class RecordedFields : public StatusFields {
public:
    void Write(FieldId field, std::string_view text) override {
        writes.emplace_back(FieldKey(field), std::string(text));
        last[FieldKey(field)] = std::string(text);
    }
    void SetBusy(bool busy) override { busyChanges.push_back(busy); }
    bool WantsEveryWrite() const override { return everyWrite; }

    // The last text of a field, or "<unwritten>".
    std::string Last(const std::string& name) const {
        auto it = last.find(name);
        return it == last.end() ? "<unwritten>" : it->second;
    }
    int CountWrites(const std::string& name) const;

    std::vector<std::pair<std::string, std::string>> writes;
    std::map<std::string, std::string> last;
    std::vector<bool> busyChanges;
    bool everyWrite = true;
};

// Ten readings whose values bring out the calibration's corners in channels
// 0..9 (54.64 away from zero, a zero that is not negative, 35.3 from a hair
// below it) and small ones after them.
inline const std::vector<int> kReadings = {516, 90, 455, 304, 1, 2, 3, 4, 5, 6};

// A file's bytes; writing a file's bytes anew; appending bytes to a file.
std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);
void AppendBytes(const std::string& path, const std::string& bytes);

// A six-character field of channel ch and a three-character reading, with a
// correct check character unless a check character is given.
std::string Field(int channel, const std::string& reading);
std::string Field(int channel, int reading);

// A 60-character row of channels first..first+9 with the given readings.
std::string Row(int firstChannel, const std::vector<int>& readings);

// "UOSAT-2" and eleven blanks, then the stamp.
std::string Header(const std::string& stamp);

// A log of count frames one second apart from 880715 000000, each its header
// and one row of channels 0..9 (the first reading the frame's number), every
// line ended by lineEnd and each frame followed by after.
std::string NumberedFrames(int count, const std::string& lineEnd, const std::string& after = "");

// A path given in UTF-8, and a path's UTF-8 text with '/' between its parts.
std::filesystem::path Utf8Path(const std::string& utf8);
std::string PathUtf8(const std::filesystem::path& path);

// A file in a fresh temporary folder that is removed with the object.
// Its paths are UTF-8 text, so that a name may hold any character.
class TempLog {
public:
    explicit TempLog(const std::string& content, const std::string& name = "log.raw");
    ~TempLog();
    TempLog(const TempLog&) = delete;
    TempLog& operator=(const TempLog&) = delete;
    const std::string& path() const { return path_; }
    const std::string& folder() const { return folder_; }

private:
    std::string folder_;
    std::string path_;
};

}  // namespace orbilog::testing
