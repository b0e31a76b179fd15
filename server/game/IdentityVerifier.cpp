/*
 * Tells platform ids from guest ids by prefix and supplies two verifiers that ignore their
 * arguments. GameServer::SignIn calls IsPlatformId first, and only matching ids reach Verify.
 */
#include "server/game/IdentityVerifier.h"

namespace srv {

bool IsPlatformId(std::string_view userId) {
    for (std::string_view prefix : {"GooglePlay_", "GameCenter_", "TGOOGLE_"})
        if (userId.substr(0, prefix.size()) == prefix) return true;
    return false;
}

namespace {
class NoVerifier final : public IdentityVerifier {
public:
    bool Verify(std::string_view, std::string_view) override { return false; }
};
class DevelopmentVerifier final : public IdentityVerifier {
public:
    bool Verify(std::string_view, std::string_view) override { return true; }
};
} // namespace

std::unique_ptr<IdentityVerifier> MakeNoVerifier() {
    return std::make_unique<NoVerifier>();
}
std::unique_ptr<IdentityVerifier> MakeDevelopmentVerifier() {
    return std::make_unique<DevelopmentVerifier>();
}

} // namespace srv
