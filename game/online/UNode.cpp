/*
 * Polls an address for a number and turns each answer into the advert flag or a quit request. A
 * per-frame hook polls the web client while the IE_Poll task sends a request, waits for it,
 * applies a successful answer and sleeps 60 seconds.
 */
#include "game/online/UNode.h"

#include <charconv>

#include "engine/core/World.h"

namespace {

constexpr int kCloseApplication = -100;

} // namespace

std::optional<int> UNode::ReadSwitch(std::string_view text) {
    const auto space = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    };
    while (!text.empty() && space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && space(text.back()))
        text.remove_suffix(1);
    // std::from_chars refuses a leading plus, so one is dropped here: " +5 " reads as 5.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Requiring the parse to reach the end refuses "12a"; a number too large for int is refused
    // too.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

void UNode::Apply(const std::string& text) {
    result = text;
    std::optional<int> value = ReadSwitch(text);
    if (!value) return;
    if (*value == kCloseApplication) {
        gameObject()->world().RequestQuit();
        return;
    }
    skip = *value == 0;
}

void UNode::Awake() {
    GSingleton::Awake();
    if (!m_Web) m_Web = std::make_unique<eng::WebClient>();
    m_PollHook = gameObject()->world().AddFrameHook([this] { m_Web->Poll(); });
    StartCoroutine(IE_Poll());
}

void UNode::OnDestroy() {
    if (m_Request) m_Request->Cancel();
    // The hook captures this, so it must go before the object does.
    if (m_PollHook) gameObject()->world().RemoveFrameHook(m_PollHook);
    m_PollHook = 0;
    GSingleton::OnDestroy();
}

eng::Task UNode::IE_Poll() {
    skip = false;
    for (;;) {
        m_Request = m_Web->Get({.url = url, .timeoutSeconds = 3});
        co_await eng::WaitUntil([this] { return m_Request->IsDone(); });
        if (m_Request->Response().Succeeded()) Apply(m_Request->Response().m_Body);
        m_Request.reset();
        co_await eng::WaitForSeconds(60.0f);
    }
}
