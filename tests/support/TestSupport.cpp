/*
 * Helpers for building test logs and handling their files: fields with a check character, rows and
 * headers assembled into numbered frame logs, UTF-8 path conversion, whole-file reads and writes,
 * and TempLog, which owns a fresh temporary folder holding one file. Every file access converts
 * its path through Utf8Path, so names travel as UTF-8 bytes whatever the locale.
 */
#include "support/TestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace orbilog::testing {

int RecordedFields::CountWrites(const std::string& name) const {
    int count = 0;
    for (const auto& write : writes) count += write.first == name ? 1 : 0;
    return count;
}

std::string Field(int channel, const std::string& reading) {
    char number[3];
    // A channel above 99 is cut to its first two digits by the three-byte buffer.
    std::snprintf(number, sizeof number, "%02d", channel);
    std::string field = std::string(number) + reading;
    int check = 0;
    // The check is the XOR of each character's value above '0', its low four bits picking a hex
    // digit: Field(3, "516") gives 0^3^5^1^6 = 1, so "035161".
    for (char c : field) check ^= c - '0';
    field += "0123456789ABCDEF"[check & 15];
    return field;
}

std::string Field(int channel, int reading) {
    char text[4];
    std::snprintf(text, sizeof text, "%03d", reading);
    return Field(channel, std::string(text));
}

std::string Row(int firstChannel, const std::vector<int>& readings) {
    std::string row;
    // at throws std::out_of_range when fewer than ten readings are given; readings past the tenth
    // are ignored.
    for (std::size_t k = 0; k < 10; ++k) row += Field(firstChannel + static_cast<int>(k), readings.at(k));
    return row;
}

std::string Header(const std::string& stamp) { return std::string(FrameHeaderMarker) + stamp; }

std::filesystem::path Utf8Path(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string NumberedFrames(int count, const std::string& lineEnd, const std::string& after) {
    std::string log;
    for (int frame = 0; frame < count; ++frame) {
        char stamp[32];  // room for any int, though the hour stays below 100 for the counts used
        // Frame 3725 is stamped 880715 010205; the hour wraps at 100.
        std::snprintf(stamp, sizeof stamp, "880715 %02d%02d%02d", frame / 3600 % 100, frame / 60 % 60, frame % 60);
        log += Header(stamp) + lineEnd + Row(0, {frame % 1000, 1, 2, 3, 4, 5, 6, 7, 8, 9}) + lineEnd + after;
    }
    return log;
}

std::string PathUtf8(const std::filesystem::path& path) {
    const std::u8string text = path.generic_u8string();
    return std::string(text.begin(), text.end());
}

TempLog::TempLog(const std::string& content, const std::string& name) {
    // A fresh folder of a random name; create_directory fails on one that exists.
    std::random_device seed;
    std::mt19937_64 random((static_cast<std::uint64_t>(seed()) << 32) ^ seed());
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    std::filesystem::path folder;
    for (int attempt = 0;; ++attempt) {
        if (attempt == 100) throw std::runtime_error("cannot create a temporary folder");
        char suffix[17];
        std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(random()));
        folder = base / ("orbilog-test-" + std::string(suffix));
        std::error_code error;
        // The error code keeps a failed creation from throwing, so another name is tried, up to
        // 100 in all.
        if (std::filesystem::create_directory(folder, error)) break;
    }
    folder_ = PathUtf8(folder);
    path_ = folder_ + "/" + name;
    std::ofstream out(Utf8Path(path_), std::ios::binary);
    out << content;
    // A failed open or write shows up here as a failed flush.
    if (!out.flush()) throw std::runtime_error("cannot write " + path_);
}

TempLog::~TempLog() {
    std::error_code ignored;
    // Owner permissions are restored first so a folder a test locked can still be removed; errors
    // are ignored, as the destructor reports nothing.
    std::filesystem::permissions(Utf8Path(folder_), std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(Utf8Path(folder_), ignored);
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(Utf8Path(path), std::ios::binary);
    // A missing or unreadable file gives an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(Utf8Path(path), std::ios::binary | std::ios::trunc) << bytes;
}

void AppendBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(Utf8Path(path), std::ios::binary | std::ios::app) << bytes;
}

}  // namespace orbilog::testing
