#pragma once
// The one place the coroutine header is included, so a toolchain that only has
// <experimental/coroutine> can stand in for <coroutine> here alone.

#if __has_include(<coroutine>)
#include <coroutine>
namespace eng::co {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
} // namespace eng::co
#else
#include <experimental/coroutine>
namespace eng::co {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
} // namespace eng::co
#endif
