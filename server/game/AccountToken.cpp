/*
 * Makes guest account tokens and checks them against their stored hash. GameServer::SignIn stores
 * the HashAccountToken result with a new account and sends the raw token out once; later sign-ins
 * go through AccountTokenMatches, which hashes what the client presents.
 */
#include "server/game/AccountToken.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace srv {

std::string NewAccountToken() {
    unsigned char raw[32];
    if (RAND_bytes(raw, sizeof raw) != 1) throw std::runtime_error("no random bytes for an account token");
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    unsigned bits = 0;
    int count = 0;
    for (unsigned char b : raw) {
        bits = (bits << 8) | b;
        count += 8;
        while (count >= 6) {
            // Takes the oldest six pending bits; at most 12 are ever pending, so older bits
            // shifted out of `bits` no longer matter.
            out.push_back(alphabet[(bits >> (count - 6)) & 63]);
            count -= 6;
        }
    }
    // 256 bits fill 42 characters and leave 4 bits, zero-padded on the right into the 43rd.
    if (count > 0) out.push_back(alphabet[(bits << (6 - count)) & 63]);
    return out;
}

std::string HashAccountToken(std::string_view token) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(token.data(), token.size(), digest, &length, EVP_sha256(), nullptr);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned i = 0; i < length; ++i) {
        out.push_back(hex[digest[i] >> 4]);
        out.push_back(hex[digest[i] & 15]);
    }
    return out;
}

bool AccountTokenMatches(std::string_view token, std::string_view storedHash) {
    if (token.empty() || storedHash.empty()) return false;
    std::string hash = HashAccountToken(token);
    // Equal sizes keep the comparison below within both buffers.
    if (hash.size() != storedHash.size()) return false;
    return CRYPTO_memcmp(hash.data(), storedHash.data(), hash.size()) == 0;
}

} // namespace srv
