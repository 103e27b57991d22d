#include "Sha256.h"

#include <openssl/evp.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace orbilog::cli {
namespace {

EVP_MD_CTX* Context(void* context) { return static_cast<EVP_MD_CTX*>(context); }

}  // namespace

Sha256::Sha256() : context_(EVP_MD_CTX_new()) {
    if (!context_ || EVP_DigestInit_ex(Context(context_), EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 is not available");
}

Sha256::~Sha256() { EVP_MD_CTX_free(Context(context_)); }

void Sha256::Update(std::string_view bytes) { EVP_DigestUpdate(Context(context_), bytes.data(), bytes.size()); }

std::string Sha256::HexDigest() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(Context(context_), digest, &length);
    static constexpr char Hex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        hex += Hex[digest[i] >> 4];
        hex += Hex[digest[i] & 15];
    }
    return hex;
}

std::string Sha256Hex(std::string_view bytes) {
    Sha256 hash;
    hash.Update(bytes);
    return hash.HexDigest();
}

bool Sha256OfFile(const std::string& path, std::string& hex, std::string& reason) {
    errno = 0;
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) {
        reason = errno != 0 ? std::strerror(errno) : "cannot be opened";
        return false;
    }
    Sha256 hash;
    constexpr std::size_t BlockSize = 1 << 16;
    const std::unique_ptr<char[]> block(new char[BlockSize]);
    for (;;) {
        const std::size_t got = std::fread(block.get(), 1, BlockSize, file.get());
        hash.Update(std::string_view(block.get(), got));
        if (got < BlockSize) break;
    }
    if (std::ferror(file.get())) {
        reason = errno != 0 ? std::strerror(errno) : "read error";
        return false;
    }
    hex = hash.HexDigest();
    return true;
}

}  // namespace orbilog::cli
