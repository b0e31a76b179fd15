#pragma once
// Account tokens: the secret that binds a guest's game id (a device identifier, which is
// not secret) to its account. The server hands a new token to the client on the first
// sign-in and keeps only its SHA-256.

#include <string>
#include <string_view>

namespace srv {

// 32 random bytes from the system's generator, as 43 characters of base64url.
std::string NewAccountToken();
// Lower-case hex SHA-256 of the token.
std::string HashAccountToken(std::string_view token);
// Compares in constant time, so the check reveals nothing about the stored hash.
bool AccountTokenMatches(std::string_view token, std::string_view storedHash);

} // namespace srv
