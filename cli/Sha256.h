#pragma once

#include <string>
#include <string_view>

namespace orbilog::cli {

// SHA-256 over bytes given in pieces of any size.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void Update(std::string_view bytes);
    // The digest as 64 lowercase hexadecimal digits. Call once, at the end.
    std::string HexDigest();

private:
    void* context_;
};

std::string Sha256Hex(std::string_view bytes);

// The digest of a file's bytes; false with the system's reason when it cannot be read.
bool Sha256OfFile(const std::string& path, std::string& hex, std::string& reason);

}  // namespace orbilog::cli
