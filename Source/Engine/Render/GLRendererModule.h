#pragma once

// The door between the engine and the GL renderer module (GL/GLRenderer.cpp): the one function it
// exports. The module calls nothing of the engine's libraries: what crosses is IRenderer and
// the scene's plain values.

#include "Engine/Render/Renderer.h"

// The renderer on the current GL context, or null with OutError saying why.
using FCreateGLRendererFunction = IRenderer* (*)(FString& OutError);
inline constexpr const char* CreateGLRendererSymbol = "UmbrixCreateGLRenderer";
