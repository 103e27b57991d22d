/*
 * Builds the inputs the tests feed to the decoder and cleans up after them. Field makes a
 * six-character field (two-digit channel, three reading characters, one check character), Row
 * joins ten fields of consecutive channels into a 60-character row, and Header puts
 * FrameHeaderMarker before a stamp. TempLog writes content into a fresh temporary folder and
 * removes the whole folder when destroyed. RecordedFields counts the writes recorded under a name.
 */
#include "TestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace orbilog::testing {

int RecordedFields::CountWrites(const std::string& name) const {
    int count = 0;
    for (const auto& write : writes) count += write.first == name ? 1 : 0;
    return count;
}

std::string Field(int channel, const std::string& reading) {
    // Room for two digits and the terminating zero; snprintf cuts a channel above 99 to its first
    // two digits.
    char number[3];
    std::snprintf(number, sizeof number, "%02d", channel);
    std::string field = std::string(number) + reading;
    int check = 0;
    // The check XORs each character's distance from '0' over channel and reading and keeps the low
    // four bits as a hex digit: "01090" gives 0^1^0^9^0 = 8, so Field(1, 90) is "010908". A letter
    // such as 'A' adds 17.
    for (char c : field) check ^= c - '0';
    field += "0123456789ABCDEF"[check & 15];
    return field;
}

std::string Field(int channel, int reading) {
    // Room for three digits and the terminating zero; readings above 999 are cut to their first
    // three digits.
    char text[4];
    std::snprintf(text, sizeof text, "%03d", reading);
    return Field(channel, std::string(text));
}

std::string Row(int firstChannel, const std::vector<int>& readings) {
    std::string row;
    // at throws when fewer than ten readings are given.
    for (std::size_t k = 0; k < 10; ++k) row += Field(firstChannel + static_cast<int>(k), readings.at(k));
    return row;
}

std::string Header(const std::string& stamp) { return std::string(FrameHeaderMarker) + stamp; }

TempLog::TempLog(const std::string& content, const std::string& name) {
    std::string pattern = (std::filesystem::temp_directory_path() / "orbilog-test-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in place, which pattern.data() allows.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
    folder_ = pattern;
    path_ = folder_ + "/" + name;
    // Binary, so CRLF line ends in content are written unchanged.
    std::ofstream out(path_, std::ios::binary);
    out << content;
}

TempLog::~TempLog() {
    std::error_code ignored;
    // Owner permissions are restored first so that a folder a test made unreadable or read-only
    // can still be removed; errors are ignored so the destructor never throws.
    std::filesystem::permissions(folder_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(folder_, ignored);
}

}  // namespace orbilog::testing
