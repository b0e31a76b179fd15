#pragma once
// Platform sign-in: a game id with a platform prefix ("GooglePlay_", "GameCenter_", and the
// test prefix "TGOOGLE_") claims an account of that platform, and is accepted only when a
// verifier confirms the credential the client presents. The only verifier here is the
// development one, which confirms everything and is off unless the server setting
// dev_platform_verifier enables it; a real deployment plugs in one per platform.

#include <memory>
#include <string_view>

namespace srv {

// True for ids that must go through a verifier; guest ids (no prefix, or "TGUEST_") are
// bound to their account by the account token instead.
bool IsPlatformId(std::string_view userId);

class IdentityVerifier {
public:
    virtual ~IdentityVerifier() = default;
    virtual bool Verify(std::string_view userId, std::string_view credential) = 0;
};

// Refuses every platform id.
std::unique_ptr<IdentityVerifier> MakeNoVerifier();
// Accepts every platform id: for development servers only.
std::unique_ptr<IdentityVerifier> MakeDevelopmentVerifier();

} // namespace srv
