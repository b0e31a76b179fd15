/*
 * Runs web requests through one curl multi handle, without a thread of its own. Start sets up a
 * transfer and adds it to the active list, and Poll moves all transfers forward, so nothing
 * progresses unless Poll is called regularly. Requests that cannot start wait in the refused list,
 * and Poll reports them together with the finished ones. Completion callbacks run only at the end
 * of Poll, when the lists are consistent again.
 */
#include "engine/web/CurlTransport.h"

#include <cmath>
#include <mutex>
#include <string>
#include <vector>

#include <curl/curl.h>

namespace eng {
namespace {

// Held by unique_ptr because curl keeps pointers to the transfer and its error buffer: the address
// must stay the same when the active list grows, until the easy handle is cleaned up.
struct Transfer {
    WebRequestPtr request;
    CURL* easy = nullptr;
    std::string body;
    bool tooLarge = false;
    char error[CURL_ERROR_SIZE] = {};
};

// The limit is checked before appending: with a limit of 1000 and 900 bytes held, 100 more are
// accepted and 101 stop the transfer. It counts decoded bytes, since curl unpacks a compressed
// answer before this call.
size_t WriteBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    if (t->body.size() + bytes > t->request->Def().maxBodyBytes) {
        t->tooLarge = true;
        return 0; // makes curl stop the transfer with a write error
    }
    t->body.append(data, bytes);
    return bytes;
}

long TimeoutMs(double seconds) {
    // Written as a negated comparison because NaN fails every comparison.
    if (!(seconds > 0)) return 1; // zero, negative or NaN: fail at once rather than wait forever
    // The one-day cap makes at most 86400000 ms, which fits a 32-bit long.
    if (seconds > 24 * 3600.0) seconds = 24 * 3600.0;
    return static_cast<long>(std::llround(seconds * 1000.0));
}

std::string FormatSeconds(double seconds) {
    std::string text = std::to_string(seconds);
    // to_string writes six decimals: 2.5 comes as 2.500000 and leaves as 2.5. For 10 the loop
    // stops at the point, so the zero of the whole number stays.
    while (text.size() > 1 && text.back() == '0')
        text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

} // namespace

struct CurlTransport::State {
    CURLM* multi = nullptr;
    std::vector<std::unique_ptr<Transfer>> active;
    std::vector<std::pair<WebRequestPtr, WebResponse>> refused; // could not start; reported at Poll
};

CurlTransport::CurlTransport() : m_State(std::make_unique<State>()) {
    static std::once_flag once;
    // The global set-up belongs to the whole process and must come before other curl calls, so
    // several transports share one.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    m_State->multi = curl_multi_init();
}

CurlTransport::~CurlTransport() {
    // Easy handles leave the multi handle before either is cleaned up. Requests still active here
    // end without their completion being called.
    for (auto& t : m_State->active) {
        curl_multi_remove_handle(m_State->multi, t->easy);
        curl_easy_cleanup(t->easy);
    }
    if (m_State->multi) curl_multi_cleanup(m_State->multi);
}

void CurlTransport::Start(WebRequestPtr request) {
    // Refusals are queued instead of completed here, so a caller of Start does not get its
    // callback before Start returns.
    const auto refuse = [&](std::string why) {
        WebResponse response;
        response.m_Error = std::move(why);
        m_State->refused.emplace_back(std::move(request), std::move(response));
    };
    CURL* easy = m_State->multi ? curl_easy_init() : nullptr;
    if (!easy) return refuse("the web layer could not start a request");

    auto t = std::make_unique<Transfer>();
    // A copy, because refuse moves the request away while def still refers to its definition.
    t->request = request;
    t->easy = easy;
    const WebRequestDef& def = request->Def();
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t->error);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, TimeoutMs(def.timeoutSeconds));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, ""); // whatever this curl can decode
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "billiards");
    // Web documents only: no file://, no other protocols, and no redirects to them.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    // After any of these failures the easy handle is not in the multi handle, so cleaning it up is
    // enough; the transfer is freed on return.
    if (curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https") != CURLE_OK ||
        curl_easy_setopt(easy, CURLOPT_URL, def.url.c_str()) != CURLE_OK ||
        curl_multi_add_handle(m_State->multi, easy) != CURLM_OK) {
        curl_easy_cleanup(easy);
        return refuse("not a web address: " + def.url);
    }
    m_State->active.push_back(std::move(t));
}

void CurlTransport::Poll() {
    State& s = *m_State;
    // Taking the list over leaves an empty one for requests refused during the callbacks below;
    // those are reported at the next Poll.
    std::vector<std::pair<WebRequestPtr, WebResponse>> finished = std::move(s.refused);
    s.refused.clear();

    for (auto it = s.active.begin(); it != s.active.end();) {
        // A transfer cancelled before this point is dropped without a completion call.
        if ((*it)->request->IsCancelled()) {
            curl_multi_remove_handle(s.multi, (*it)->easy);
            curl_easy_cleanup((*it)->easy);
            it = s.active.erase(it);
        } else {
            ++it;
        }
    }

    if (!s.active.empty()) {
        int running = 0;
        // Does the work that is possible now and returns without waiting for the network.
        curl_multi_perform(s.multi, &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(s.multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            auto it = s.active.begin();
            while (it != s.active.end() && (*it)->easy != msg->easy_handle)
                ++it;
            if (it == s.active.end()) continue;
            Transfer& t = **it;
            WebResponse response;
            // Copied out now because the message is no longer valid once its handle is removed.
            const CURLcode result = msg->data.result;
            if (result == CURLE_OK) {
                long status = 0;
                curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
                // Any complete HTTP answer counts as received, so a 404 keeps its status and body
                // and gets an error text as well.
                response.m_Received = true;
                response.m_Status = static_cast<int>(status);
                response.m_Body = std::move(t.body);
                if (!response.Succeeded()) response.m_Error = "HTTP status " + std::to_string(status);
            } else if (t.tooLarge) {
                response.m_Error =
                    "answer longer than " + std::to_string(t.request->Def().maxBodyBytes) + " bytes";
            } else if (result == CURLE_OPERATION_TIMEDOUT) {
                response.m_Error = "timed out after " + FormatSeconds(t.request->Def().timeoutSeconds) + " s";
            } else {
                // The buffer has the more detailed text, but curl may leave it empty.
                response.m_Error = t.error[0] ? t.error : curl_easy_strerror(result);
            }
            // The response has its own copy of the texts by now, so the transfer can go; t must
            // not be used after the erase.
            finished.emplace_back(std::move(t.request), std::move(response));
            curl_multi_remove_handle(s.multi, t.easy);
            curl_easy_cleanup(t.easy);
            s.active.erase(it);
        }
    }

    // Callbacks last: they may start new requests.
    for (auto& [request, response] : finished)
        request->Complete(std::move(response));
}

std::size_t CurlTransport::Pending() const {
    // Finished requests have left both lists before their callbacks run, so a callback that asks
    // does not count its own request.
    return m_State->active.size() + m_State->refused.size();
}

} // namespace eng
