#pragma once
// The few reactive helpers the game uses: per-frame and interval streams of the current
// world, filters, first-n, change detection, and subscriptions that end on Dispose() or with
// the object they are tied to (AddTo). Everything runs on the main thread inside the frame,
// after the per-frame calls (a World frame hook).
//
//   auto sub = rx::EveryUpdate().Where([&](int64_t) { return !signedIn(); }).First()
//                  .Subscribe([&](int64_t) { BackToLogo(); });
//   rx::Interval(5.0f).Subscribe([&](int64_t) { SendUserCount(); }).AddTo(this);

#include "engine/core/Behaviour.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace eng::rx {

class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> dispose)
        : m_State(std::make_shared<State>(State{std::move(dispose), false})) {}

    // Ends the subscription; calling it again does nothing.
    void Dispose() const {
        if (!m_State || m_State->disposed) return;
        m_State->disposed = true;
        if (auto d = std::move(m_State->dispose)) d();
    }
    bool disposed() const { return !m_State || m_State->disposed; }
    // Disposes when `owner`'s object is destroyed.
    const Subscription& AddTo(Behaviour* owner) const;

private:
    struct State {
        std::function<void()> dispose;
        bool disposed;
    };
    std::shared_ptr<State> m_State;
};

template <class T> class Observable {
public:
    using Observer = std::function<void(const T&)>;
    // The source: given an observer and a way to end its own subscription, starts emitting
    // and returns how to stop.
    using Source = std::function<std::function<void()>(Observer, std::function<void()> complete)>;

    explicit Observable(Source source) : m_Source(std::move(source)) {}

    Subscription Subscribe(Observer onNext) const {
        auto holder = std::make_shared<Subscription>();
        auto stop = m_Source(std::move(onNext), [holder] { holder->Dispose(); });
        *holder = Subscription(std::move(stop));
        return *holder;
    }

    template <class P> Observable Where(P predicate) const {
        Source src = m_Source;
        return Observable([src, predicate](Observer next, std::function<void()> complete) {
            return src(
                [next, predicate](const T& v) {
                    if (predicate(v)) next(v);
                },
                complete);
        });
    }
    // The first `count` values, then the subscription ends by itself.
    Observable Take(int count) const {
        Source src = m_Source;
        return Observable([src, count](Observer next, std::function<void()> complete) {
            auto left = std::make_shared<int>(count);
            if (*left <= 0) {
                complete();
                return std::function<void()>([] {});
            }
            return src(
                [next, left, complete](const T& v) {
                    if (*left <= 0) return;
                    --*left;
                    next(v);
                    if (*left == 0) complete();
                },
                complete);
        });
    }
    Observable First() const { return Take(1); }
    // Values that differ from the one before.
    Observable DistinctUntilChanged() const {
        Source src = m_Source;
        return Observable([src](Observer next, std::function<void()> complete) {
            auto last = std::make_shared<std::optional<T>>();
            return src(
                [next, last](const T& v) {
                    if (*last && **last == v) return;
                    *last = v;
                    next(v);
                },
                complete);
        });
    }
    template <class F>
    auto Select(F f) const -> Observable<std::decay_t<decltype(f(std::declval<const T&>()))>> {
        using U = std::decay_t<decltype(f(std::declval<const T&>()))>;
        Source src = m_Source;
        return Observable<U>([src, f](typename Observable<U>::Observer next, std::function<void()> complete) {
            return src([next, f](const T& v) { next(f(v)); }, complete);
        });
    }

private:
    Source m_Source;
};

// Every frame, with the frame count.
Observable<int64_t> EveryUpdate();
// Every `seconds` of scaled game time: 0, 1, 2, … (checked once per frame).
Observable<int64_t> Interval(float seconds);

// The value of `getter` each frame it changes (and first on the frame after subscribing).
template <class F> auto EveryValueChanged(F getter) {
    return EveryUpdate().Select([getter](int64_t) { return getter(); }).DistinctUntilChanged();
}

} // namespace eng::rx
