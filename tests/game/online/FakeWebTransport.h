#pragma once
// A web transport for behaviour tests: answers every request at the next Poll with whatever the
// test has set for its address (a failure when nothing is set), and remembers what was asked.

#include <map>
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/web/WebTransport.h"

class FakeWebTransport final : public eng::WebTransport {
public:
    struct Script {
        std::map<std::string, eng::WebResponse> answers;
        std::vector<std::string> asked;
        std::vector<double> timeouts;
        std::vector<double> times; // game time of each request
    };

    explicit FakeWebTransport(Script& script) : m_Script(script) {}

    void Start(eng::WebRequestPtr request) override {
        m_Script.asked.push_back(request->Def().url);
        m_Script.timeouts.push_back(request->Def().timeoutSeconds);
        m_Script.times.push_back(eng::Time::time());
        m_Pending.push_back(std::move(request));
    }
    void Poll() override {
        std::vector<eng::WebRequestPtr> due = std::move(m_Pending);
        m_Pending.clear();
        for (auto& request : due) {
            auto it = m_Script.answers.find(request->Def().url);
            eng::WebResponse failed;
            failed.m_Error = "no answer";
            request->Complete(it != m_Script.answers.end() ? it->second : failed);
        }
    }
    std::size_t Pending() const override { return m_Pending.size(); }

    static eng::WebResponse Ok(std::string body) {
        eng::WebResponse r;
        r.m_Received = true;
        r.m_Status = 200;
        r.m_Body = std::move(body);
        return r;
    }

private:
    Script& m_Script;
    std::vector<eng::WebRequestPtr> m_Pending;
};
