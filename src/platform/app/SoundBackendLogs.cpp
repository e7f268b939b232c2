#include "platform/app/SoundBackendLogs.h"

#include <cstdlib>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <dlfcn.h>
#endif

namespace Platform {
namespace {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}
#endif
}  // namespace

void QuietSoundBackendLogs() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    ::setenv("ALSOFT_LOGLEVEL", "0", 0);
    // OpenAL Soft loads ALSA itself later; the handler set on this handle is the one it gets, as a
    // library is loaded only once per process. The handle stays open so the handler does too.
    static void* alsa = ::dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (!alsa) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    if (auto set = reinterpret_cast<int (*)(Handler)>(::dlsym(alsa, "snd_lib_error_set_handler")))
        set(&IgnoreAlsaMessage);
#endif
}

}  // namespace Platform
