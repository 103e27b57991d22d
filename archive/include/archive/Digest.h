#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct gcry_md_handle;  // libgcrypt's hash state

namespace orbilog::archive {

// The SHA-256 (libgcrypt) of a log's bytes, given in pieces of any size, and
// of the log's first bytes up to each of the lengths asked for at the start:
// what a log that has grown since it was archived started with.
class LogDigest {
public:
    explicit LogDigest(std::vector<std::uint64_t> prefixLengths = {}, std::uint64_t blockBytes = 0,
                       std::size_t digestBytes = 0);
    ~LogDigest();
    LogDigest(const LogDigest&) = delete;
    LogDigest& operator=(const LogDigest&) = delete;

    void Update(std::string_view bytes);

    // Call once, after the last bytes: 64 lowercase hexadecimal digits.
    std::string HexDigest();
    std::uint64_t Length() const { return length_; }
    // The digest of the first prefixLengths[i] bytes; empty where the log was shorter.
    const std::vector<std::string>& PrefixDigests() const { return prefixDigests_; }
    // The digest of the first blockBytes × (i + 1) bytes for every whole
    // block i so far, each cut to its first digestBytes bytes, one after
    // another (given at the start; none when blockBytes is 0).
    const std::string& BlockDigests() const { return blockDigests_; }

private:
    void TakePrefixes();

    gcry_md_handle* handle_ = nullptr;
    std::vector<std::uint64_t> prefixLengths_;
    std::vector<std::string> prefixDigests_;
    std::uint64_t blockBytes_ = 0;
    std::size_t digestBytes_ = 0;
    std::string blockDigests_;
    std::uint64_t length_ = 0;
};

// The digest of bytes at once.
std::string Sha256Hex(std::string_view bytes);

}  // namespace orbilog::archive
