// SDL loaded when first called instead of when the program starts. Debian's SDL brings some fifty
// libraries of its own (X11, Wayland, sound servers...), and mapping and linking them costs a few
// milliseconds at every start, also for `vantrel --headless`, the level tools and the tests that never
// open a window. The engine's calls keep SDL's own names: each function below takes the real one from
// the library on its first call. (The browser build links SDL itself.)
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <SDL.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace {

// The name has no slash, so the loader searches its usual library paths. It is the versioned name
// that the runtime package installs; the plain libSDL2.so normally comes only with the development
// package.
constexpr const char* SDL_LIBRARY = "libSDL2-2.0.so.0";

// Never returns null: a library that cannot be loaded or a name it lacks ends the program here, so
// the wrappers below call the result without a check.
void* Symbol(const char* name) {
    // The initialiser runs once, on the first SDL call of the program, and other threads arriving
    // meanwhile wait for it. The handle is never closed, because the wrappers keep pointers into
    // the library.
    static void* const library = [] {
        // RTLD_NOW makes unresolved functions fail here, not in the middle of a later call;
        // RTLD_GLOBAL lets libraries loaded afterwards see SDL's symbols.
        void* lib = dlopen(SDL_LIBRARY, RTLD_NOW | RTLD_GLOBAL);
        if (!lib) {
            // Reading dlerror clears it, so the text is taken once and kept; it may be null.
            const char* why = dlerror();
            std::fprintf(stderr, "error: cannot load %s (%s); install SDL 2 (libsdl2-2.0-0)\n", SDL_LIBRARY,
                         why ? why : "?");
            std::abort();
        }
        return lib;
    }();
    // The search goes through the library's handle, so it finds SDL's function and not the wrapper
    // of the same name defined below.
    void* symbol = dlsym(library, name);
    if (!symbol) {
        std::fprintf(stderr, "error: %s has no %s; it is older than the SDL 2.26 the game needs\n",
                     SDL_LIBRARY, name);
        std::abort();
    }
    return symbol;
}

}  // namespace

// Both params and args carry their own parentheses: SDL_Delay becomes a function taking (Uint32
// ms) that returns real(ms). Each wrapper has its own static pointer, so the lookup by name
// happens once per function. Returning a void call is valid C++, so one form serves every return
// type.
#define VANTREL_SDL(ret, name, params, args)                                            \
    extern "C" ret SDLCALL name params {                                                \
        static const auto real = reinterpret_cast<ret(SDLCALL*) params>(Symbol(#name)); \
        return real args;                                                               \
    }

// An SDL function newly called by the engine needs an entry here. Its signature must match SDL.h,
// which declares the same C name, and args must repeat the parameters in order.
VANTREL_SDL(int, SDL_InitSubSystem, (Uint32 flags), (flags))
VANTREL_SDL(void, SDL_QuitSubSystem, (Uint32 flags), (flags))
VANTREL_SDL(Uint32, SDL_WasInit, (Uint32 flags), (flags))
VANTREL_SDL(const char*, SDL_GetError, (void), ())
VANTREL_SDL(SDL_bool, SDL_SetHint, (const char* name, const char* value), (name, value))
VANTREL_SDL(char*, SDL_GetPrefPath, (const char* org, const char* app), (org, app))
VANTREL_SDL(char*, SDL_GetBasePath, (void), ())
VANTREL_SDL(void, SDL_free, (void* mem), (mem))
VANTREL_SDL(SDL_Locale*, SDL_GetPreferredLocales, (void), ())
VANTREL_SDL(void, SDL_Delay, (Uint32 ms), (ms))
VANTREL_SDL(Uint32, SDL_GetTicks, (void), ())
VANTREL_SDL(Uint64, SDL_GetPerformanceCounter, (void), ())
VANTREL_SDL(Uint64, SDL_GetPerformanceFrequency, (void), ())
VANTREL_SDL(SDL_Window*, SDL_CreateWindow, (const char* title, int x, int y, int w, int h, Uint32 flags),
            (title, x, y, w, h, flags))
VANTREL_SDL(void, SDL_DestroyWindow, (SDL_Window * window), (window))
VANTREL_SDL(void, SDL_GetWindowSize, (SDL_Window * window, int* w, int* h), (window, w, h))
VANTREL_SDL(int, SDL_GetCurrentDisplayMode, (int displayIndex, SDL_DisplayMode* mode), (displayIndex, mode))
VANTREL_SDL(int, SDL_SetWindowFullscreen, (SDL_Window * window, Uint32 flags), (window, flags))
VANTREL_SDL(void, SDL_SetWindowTitle, (SDL_Window * window, const char* title), (window, title))
VANTREL_SDL(const char*, SDL_GetCurrentVideoDriver, (void), ())
VANTREL_SDL(int, SDL_GetDisplayDPI, (int display, float* ddpi, float* hdpi, float* vdpi),
            (display, ddpi, hdpi, vdpi))
VANTREL_SDL(int, SDL_PollEvent, (SDL_Event * event), (event))
VANTREL_SDL(const char*, SDL_GetKeyName, (SDL_Keycode key), (key))
VANTREL_SDL(int, SDL_SetRelativeMouseMode, (SDL_bool enabled), (enabled))
VANTREL_SDL(int, SDL_ShowCursor, (int toggle), (toggle))
VANTREL_SDL(SDL_GLContext, SDL_GL_CreateContext, (SDL_Window * window), (window))
VANTREL_SDL(void, SDL_GL_DeleteContext, (SDL_GLContext context), (context))
VANTREL_SDL(int, SDL_GL_MakeCurrent, (SDL_Window * window, SDL_GLContext context), (window, context))
VANTREL_SDL(int, SDL_GL_SetAttribute, (SDL_GLattr attr, int value), (attr, value))
VANTREL_SDL(int, SDL_GL_SetSwapInterval, (int interval), (interval))
VANTREL_SDL(void, SDL_GL_SwapWindow, (SDL_Window * window), (window))
VANTREL_SDL(void, SDL_GL_GetDrawableSize, (SDL_Window * window, int* w, int* h), (window, w, h))
VANTREL_SDL(int, SDL_NumHaptics, (void), ())
VANTREL_SDL(SDL_Haptic*, SDL_HapticOpen, (int device), (device))
VANTREL_SDL(void, SDL_HapticClose, (SDL_Haptic * haptic), (haptic))
VANTREL_SDL(int, SDL_HapticRumbleSupported, (SDL_Haptic * haptic), (haptic))
VANTREL_SDL(int, SDL_HapticRumbleInit, (SDL_Haptic * haptic), (haptic))
VANTREL_SDL(int, SDL_HapticRumblePlay, (SDL_Haptic * haptic, float strength, Uint32 length),
            (haptic, strength, length))

#endif
