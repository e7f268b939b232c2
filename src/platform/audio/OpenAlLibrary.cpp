// OpenAL loaded when first called instead of when the program starts: Debian's OpenAL Soft brings its
// sound backends' libraries (ALSA, sndio, ...), which `vantrel --headless`, the tests that never sound
// and a window's first frame need not map and link. The engine's calls keep OpenAL's own names: each
// function below takes the real one from the library on its first call. Without the library every
// call answers as OpenAL does without a device (no device, no context, no extension), so the game
// runs silent, as it does on a machine with no sound card. (The browser build links its own.)
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <AL/al.h>
#include <AL/alc.h>
#include <dlfcn.h>

#include <cstdio>
#include <type_traits>

namespace {

constexpr const char* OPENAL_LIBRARY = "libopenal.so.1";

void* Symbol(const char* name) {
    static void* const library = [] {
        void* lib = dlopen(OPENAL_LIBRARY, RTLD_NOW | RTLD_GLOBAL);
        if (!lib) {
            const char* why = dlerror();
            std::fprintf(stderr, "warning: cannot load %s (%s); sound is off (install libopenal1)\n",
                         OPENAL_LIBRARY, why ? why : "?");
        }
        return lib;
    }();
    return library ? dlsym(library, name) : nullptr;
}

template <typename Ret>
Ret Nothing() {
    if constexpr (!std::is_void_v<Ret>) return Ret{};
}

}  // namespace

#define VANTREL_AL(ret, name, params, args)                                                 \
    extern "C" ret AL_APIENTRY name params {                                                \
        static const auto real = reinterpret_cast<ret(AL_APIENTRY*) params>(Symbol(#name)); \
        if (!real) return Nothing<ret>();                                                   \
        return real args;                                                                   \
    }

VANTREL_AL(ALCdevice*, alcOpenDevice, (const ALCchar* devicename), (devicename))
VANTREL_AL(ALCboolean, alcCloseDevice, (ALCdevice * device), (device))
VANTREL_AL(ALCcontext*, alcCreateContext, (ALCdevice * device, const ALCint* attrlist), (device, attrlist))
VANTREL_AL(void, alcDestroyContext, (ALCcontext * context), (context))
VANTREL_AL(ALCboolean, alcMakeContextCurrent, (ALCcontext * context), (context))
VANTREL_AL(ALCcontext*, alcGetCurrentContext, (void), ())
VANTREL_AL(void*, alcGetProcAddress, (ALCdevice * device, const ALCchar* funcname), (device, funcname))
VANTREL_AL(ALCboolean, alcIsExtensionPresent, (ALCdevice * device, const ALCchar* extname), (device, extname))
VANTREL_AL(void, alcGetIntegerv, (ALCdevice * device, ALCenum param, ALCsizei size, ALCint* values),
           (device, param, size, values))
VANTREL_AL(ALenum, alGetError, (void), ())
VANTREL_AL(void, alListenerf, (ALenum param, ALfloat value), (param, value))
VANTREL_AL(void, alGenBuffers, (ALsizei n, ALuint* buffers), (n, buffers))
VANTREL_AL(void, alDeleteBuffers, (ALsizei n, const ALuint* buffers), (n, buffers))
VANTREL_AL(void, alBufferData, (ALuint buffer, ALenum format, const ALvoid* data, ALsizei size, ALsizei freq),
           (buffer, format, data, size, freq))
VANTREL_AL(void, alGenSources, (ALsizei n, ALuint* sources), (n, sources))
VANTREL_AL(void, alDeleteSources, (ALsizei n, const ALuint* sources), (n, sources))
VANTREL_AL(void, alSourcei, (ALuint source, ALenum param, ALint value), (source, param, value))
VANTREL_AL(void, alSourcef, (ALuint source, ALenum param, ALfloat value), (source, param, value))
VANTREL_AL(void, alSource3f, (ALuint source, ALenum param, ALfloat value1, ALfloat value2, ALfloat value3),
           (source, param, value1, value2, value3))
VANTREL_AL(void, alGetSourcei, (ALuint source, ALenum param, ALint* value), (source, param, value))
VANTREL_AL(void, alSourcePlay, (ALuint source), (source))
VANTREL_AL(void, alSourceStop, (ALuint source), (source))

#endif
