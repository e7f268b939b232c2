// The C++20 coroutine library for every toolchain the game builds with. Owns only the choice of header:
// libc++ before 15 (the browser toolchain) ships it as <experimental/coroutine>; everyone else has
// <coroutine>. Code writes std::coroutine_handle, std::suspend_always, std::noop_coroutine as usual.
#pragma once
#include <version>

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 15000
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::noop_coroutine_handle;
using std::experimental::noop_coroutine_promise;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#else
#include <coroutine>
#endif
