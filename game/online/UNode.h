#pragma once
// The remote switch: a web address answering one number, polled every minute. 0 suppresses every
// advert, any other number lets them show again, and -100 closes the application. Anything that
// is not a number, or no answer at all, changes nothing. A persistent singleton: UNode::S().

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/web/WebClient.h"
#include "game/base/Singletons.h"

class UNode : public GSingleton<UNode> {
public:
    // Scene data: the full address of the switch.
    std::string url{};
    // The last text received.
    std::string result{};
    // Adverts suppressed (read by the advert facade).
    bool skip = false;
    // The web client the switch is polled with; a native one is made at creation when none
    // was given.
    std::unique_ptr<eng::WebClient> m_Web{};

    // The switch's text as a whole number (white space around it allowed); none otherwise.
    static std::optional<int> ReadSwitch(std::string_view text);

    void Awake() override;
    void OnDestroy() override;

private:
    eng::Task IE_Poll();
    // Acts on one answer of the switch.
    void Apply(const std::string& text);

    eng::WebRequestPtr m_Request{};
    int m_PollHook = 0;
};
