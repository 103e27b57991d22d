/*
 * Computes the SHA-256 of a log while its bytes stream in, and takes digests along the way. It
 * keeps a hex digest at each requested prefix length and, at every multiple of blockBytes, appends
 * the first digestBytes bytes of the running hash to one block string. Update cuts each input at
 * the next such length, so TakePrefixes always sees those lengths exactly. Each snapshot hashes a
 * copy of the handle, so the running hash goes on unchanged.
 */
#include "archive/Digest.h"

#include <gcrypt.h>

#include <algorithm>
#include <new>

namespace orbilog::archive {
namespace {

void StartLibrary() {
    // Hashing needs no secure memory; the library is set up once per process.
    static const bool started = [] {
        // Skipped when libgcrypt's setup was already finished elsewhere in the process; otherwise
        // the version check comes before the other controls.
        if (!gcry_control(GCRYCTL_INITIALIZATION_FINISHED_P)) {
            gcry_check_version(nullptr);
            gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
            gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
        }
        return true;
    }();
    (void)started;
}

std::string Hex(const unsigned char* digest) {
    // Each byte gives two lowercase hex digits, high half first: 0xA7 becomes "a7", and 32 bytes
    // give 64 characters.
    static constexpr char Digits[] = "0123456789abcdef";
    std::string text(64, '0');
    for (std::size_t i = 0; i < 32; ++i) {
        text[2 * i] = Digits[digest[i] >> 4];
        text[2 * i + 1] = Digits[digest[i] & 15];
    }
    return text;
}

}  // namespace

LogDigest::LogDigest(std::vector<std::uint64_t> prefixLengths, std::uint64_t blockBytes, std::size_t digestBytes)
    : prefixLengths_(std::move(prefixLengths)),
      prefixDigests_(prefixLengths_.size()),
      blockBytes_(blockBytes),
      digestBytes_(std::min<std::size_t>(digestBytes, 32)) {
    StartLibrary();
    if (gcry_md_open(&handle_, GCRY_MD_SHA256, 0) != 0) throw std::bad_alloc();
    TakePrefixes();
}

LogDigest::~LogDigest() { gcry_md_close(handle_); }

void LogDigest::TakePrefixes() {
    // One block digest per boundary: at blockBytes 4096 and digestBytes 8, length 8192 grows the
    // string from 8 to 16 bytes, and the size test stops a second copy there.
    if (blockBytes_ > 0 && length_ > 0 && length_ % blockBytes_ == 0 &&
        blockDigests_.size() < length_ / blockBytes_ * digestBytes_) {
        gcry_md_hd_t copy = nullptr;
        if (gcry_md_copy(&copy, handle_) != 0) throw std::bad_alloc();
        blockDigests_.append(reinterpret_cast<const char*>(gcry_md_read(copy, GCRY_MD_SHA256)), digestBytes_);
        gcry_md_close(copy);
    }
    for (std::size_t i = 0; i < prefixLengths_.size(); ++i) {
        // Each prefix digest is taken once, when length_ equals it exactly; a prefix length of
        // zero is taken at construction, and one past the log's end stays empty.
        if (prefixLengths_[i] != length_ || !prefixDigests_[i].empty()) continue;
        gcry_md_hd_t copy = nullptr;
        if (gcry_md_copy(&copy, handle_) != 0) throw std::bad_alloc();
        prefixDigests_[i] = Hex(gcry_md_read(copy, GCRY_MD_SHA256));
        gcry_md_close(copy);
    }
}

void LogDigest::Update(std::string_view bytes) {
    while (!bytes.empty()) {
        // Up to the next length whose digest is wanted, so that it is taken on the way.
        std::uint64_t take = bytes.size();
        // Example: at length_ 100, with prefix lengths {150, 50} and blockBytes 64, a 200-byte
        // chunk goes in as 28 bytes (to the block end at 128), then 22 (to 150), then 42 (to 192),
        // then 64 and 44.
        for (const std::uint64_t length : prefixLengths_)
            if (length > length_) take = std::min(take, length - length_);
        if (blockBytes_ > 0) take = std::min(take, blockBytes_ - length_ % blockBytes_);
        gcry_md_write(handle_, bytes.data(), static_cast<std::size_t>(take));
        length_ += take;
        bytes.remove_prefix(static_cast<std::size_t>(take));
        TakePrefixes();
    }
}

// Covers every byte given to Update so far; taken once the last bytes are in.
std::string LogDigest::HexDigest() { return Hex(gcry_md_read(handle_, GCRY_MD_SHA256)); }

std::string Sha256Hex(std::string_view bytes) {
    LogDigest digest;
    digest.Update(bytes);
    return digest.HexDigest();
}

}  // namespace orbilog::archive
