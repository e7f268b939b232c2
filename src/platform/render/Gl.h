// The OpenGL ES 3.0 API as the renderer uses it. Only ES 3.0 entry points are allowed here so the same
// code runs on WebGL 2; nothing outside src/platform/render includes this header.
#pragma once
#include <GLES3/gl3.h>
