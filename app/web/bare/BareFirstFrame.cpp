// The yardstick for the page's start: a bare Emscripten SDL2 program that makes a WebGL 2 context on
// the page's canvas as the game does, clears it once and reports when that frame is on screen. What
// the browser, the runtime and SDL cost before any game work.
#include <GLES3/gl3.h>
#include <SDL.h>
#include <emscripten.h>

int main(int, char**) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 405, 720,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) return 1;
    glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    SDL_GL_SwapWindow(window);
    // The cleared frame is shown once this returns to the browser: the next animation frame sees it.
    // clang-format off
    EM_ASM(requestAnimationFrame(function() { window.vantrel.readyAt = performance.now(); }););
    // clang-format on
    return 0;
}
