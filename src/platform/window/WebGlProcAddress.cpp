// The browser build's eglGetProcAddress, in place of emscripten's. Emscripten's looks a name up in a
// table of every GL entry point, and that table keeps all of them (some 270, in the wasm and in the
// JavaScript glue) in the page, though the renderer calls GL directly and asks for none. SDL keeps a
// pointer to it for its own few GL calls (SDL_GL_GetAttribute, SDL_GL_ExtensionSupported), which are
// answered here; any other name is unavailable, as with a driver that lacks it.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>

#include <cstring>

extern "C" void* eglGetProcAddress(const char* name) {
    struct Entry {
        const char* name;
        void* function;
    };
    static const Entry ENTRIES[] = {
        {"glGetError", reinterpret_cast<void*>(&glGetError)},
        {"glGetString", reinterpret_cast<void*>(&glGetString)},
        {"glGetStringi", reinterpret_cast<void*>(&glGetStringi)},
        {"glGetIntegerv", reinterpret_cast<void*>(&glGetIntegerv)},
        {"glBindFramebuffer", reinterpret_cast<void*>(&glBindFramebuffer)},
        {"glGetFramebufferAttachmentParameteriv",
         reinterpret_cast<void*>(&glGetFramebufferAttachmentParameteriv)},
    };
    if (!name) return nullptr;
    for (const Entry& entry : ENTRIES)
        if (std::strcmp(entry.name, name) == 0) return entry.function;
    return nullptr;
}
#endif
