// The OpenGL 3.3 core renderer (Render/Renderer.h), built as the module lib/libUmbrixRenderGL.so:
// it links GLVND's libOpenGL and calls nothing of the engine's libraries.
//
// A frame: the shadow map (the light's depth of every box and capsule), the world into a
// framebuffer of the scene's size (boxes and capsules instanced, one draw call each, lit by the
// sun with the shadow map's 3x3 filtered test, the sky's ambient light and distance fog; then the
// debug lines), the overlay's rectangles blended over it, and the read-back. Colours are
// computed in linear RGB and encoded to sRGB by the shaders, so the stored bytes are the
// picture's. Nothing is multisampled and no state depends on time: the same scene gives the
// same bytes on the same driver.

#include "Engine/Render/GL/GLShaders.h"
#include "Engine/Render/GLRendererModule.h"

// Draws scenes on the OpenGL context that is current when its functions are called. The exported
// function checks the context's version and builds a renderer, whose Init compiles the programs
// and creates the vertex layouts and the shadow map. Draw then sizes the framebuffer, runs the
// shadow and colour passes when the world is wanted, and adds the overlay; Present copies that
// finished picture to framebuffer 0. The passes share GL's global state, so their order matters
// and each sets the tests and bindings it needs. The macro must precede glcorearb.h, which
// declares function prototypes only when it is defined.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace
{
using namespace GLShaders;

// The shadow map's side in texels.
constexpr GLsizei ShadowMapSize = 2048;
// The capsule mesh: rings from pole to pole, segments around.
constexpr int CapsuleRings = 8; // per hemisphere
constexpr int CapsuleSegments = 24;

// Encodes one linear channel on the CPU for glClearColor, because a clear runs no shader that
// could do it. For example, 0.5 takes the power branch and gives about 0.735.
float EncodeSrgb(float C)
{
    // Clamping first keeps a negative value away from std::pow, which would return NaN for it with
    // this fractional exponent.
    C = C < 0.f ? 0.f : (C > 1.f ? 1.f : C);
    return C < 0.0031308f ? C * 12.92f : 1.055f * std::pow(C, 1.f / 2.4f) - 0.055f;
}

// The unit cube's 36 corners with their faces' normals.
void MakeCube(std::vector<float>& Out)
{
    // Each face: its normal axis and sign; corners from the two other axes.
    for (int Axis = 0; Axis < 3; ++Axis)
    {
        for (int Sign = -1; Sign <= 1; Sign += 2)
        {
            // U and V follow Axis cyclically, so the three never coincide: Axis 2 gives U 0 and V
            // 1.
            const int U = (Axis + 1) % 3;
            const int V = (Axis + 2) % 3;
            // Both signs use this corner order, so the faces at -1 wind the opposite way when seen
            // from outside. That works because Draw turns face culling off; enabling it would drop
            // half of the cube's faces.
            const float Corners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
            for (const auto& Corner : Corners)
            {
                float P[3] = {};
                float N[3] = {};
                // With Axis 0 and Sign 1, the first corner becomes position (1, -1, -1) with
                // normal (1, 0, 0). The cube thus spans -1 to 1 on each axis, two units a side.
                P[Axis] = static_cast<float>(Sign);
                P[U] = Corner[0];
                P[V] = Corner[1];
                N[Axis] = static_cast<float>(Sign);
                Out.insert(Out.end(), {P[0], P[1], P[2], N[0], N[1], N[2]});
            }
        }
    }
}

// The capsule's sphere as triangles of (x, y, z, hemisphere); the equator is there twice (once
// per hemisphere), the band between them is the cylinder.
void MakeCapsule(std::vector<float>& Out)
{
    constexpr float Pi = 3.14159265358979f;
    // Ring R from 0 (top pole) to 2 * CapsuleRings + 1 (bottom pole); rings CapsuleRings and
    // CapsuleRings + 1 are both the equator.
    auto Point = [](int Ring, int Segment, float* P)
    {
        const bool bTop = Ring <= CapsuleRings;
        // Rings after the top half step back by one so that the equator repeats. Rings 8 and 9
        // both give latitude 8, hence Theta = Pi / 2, and differ only in P[3], 1 against -1.
        const int Latitude = bTop ? Ring : Ring - 1;
        const float Theta = static_cast<float>(Latitude) / static_cast<float>(2 * CapsuleRings) * Pi;
        const float Phi = static_cast<float>(Segment) / static_cast<float>(CapsuleSegments) * 2.f * Pi;
        P[0] = std::sin(Theta) * std::cos(Phi);
        P[1] = std::sin(Theta) * std::sin(Phi);
        P[2] = std::cos(Theta);
        P[3] = bTop ? 1.f : -1.f;
    };
    // There are 17 bands, 0 to 16, because of the doubled equator. Band 8 joins two rings at the
    // same place on the sphere; it gains height only when the hemispheres are moved apart. In all
    // this yields 17 * 24 * 6 = 2448 vertices.
    for (int Ring = 0; Ring <= 2 * CapsuleRings; ++Ring)
    {
        for (int Segment = 0; Segment < CapsuleSegments; ++Segment)
        {
            float A[4], B[4], C[4], D[4];
            Point(Ring, Segment, A);
            Point(Ring, Segment + 1, B);
            Point(Ring + 1, Segment, C);
            Point(Ring + 1, Segment + 1, D);
            // Two triangles share the diagonal A-D. At the top pole A and B are the same point, so
            // the second triangle there has no area and draws nothing.
            for (const float* Corner : {A, C, D, A, D, B})
            {
                Out.insert(Out.end(), Corner, Corner + 4);
            }
        }
    }
}

// Owns its GL objects by name, with 0 meaning not yet created. The context they were made in must
// be current for each call and for destruction too.
class FGLRenderer final : public IRenderer
{
public:
    // Must succeed before Draw is used. On failure it returns at once and leaves what it has
    // already created in the members, where the destructor finds it.
    bool Init(FString& OutError)
    {
        // The chain stops at the first program that fails, so OutError keeps that program's
        // message. Lit and depth programs share their vertex shaders, so both passes place the
        // geometry with the same code.
        if (!MakeProgram(BoxProgram, BoxVertexShader, LitFragmentShader, OutError) ||
            !MakeProgram(CapsuleProgram, CapsuleVertexShader, LitFragmentShader, OutError) ||
            !MakeProgram(BoxDepthProgram, BoxVertexShader, DepthFragmentShader, OutError) ||
            !MakeProgram(CapsuleDepthProgram, CapsuleVertexShader, DepthFragmentShader, OutError) ||
            !MakeProgram(LineProgram, LineVertexShader, LineFragmentShader, OutError) ||
            !MakeProgram(OverlayProgram, OverlayVertexShader, OverlayFragmentShader, OutError))
        {
            return false;
        }
        std::vector<float> Mesh;
        MakeCube(Mesh);
        glGenVertexArrays(1, &BoxVao);
        glBindVertexArray(BoxVao);
        glGenBuffers(1, &BoxMesh);
        glBindBuffer(GL_ARRAY_BUFFER, BoxMesh);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(Mesh.size() * sizeof(float)), Mesh.data(),
                     GL_STATIC_DRAW);
        // The mesh buffer must still be bound here, since each attribute remembers the buffer
        // bound at the time of the call. Binding BoxInstances afterwards therefore leaves slots 0
        // and 1 reading the mesh.
        Attribute(0, 3, 6, 0, 0);
        Attribute(1, 3, 6, 3, 0);
        glGenBuffers(1, &BoxInstances);
        glBindBuffer(GL_ARRAY_BUFFER, BoxInstances);
        // The stride is counted in floats, so FRenderBox must stay a whole number of floats in
        // size; otherwise the division would truncate and each later instance would be read from
        // the wrong place.
        constexpr int BoxStride = sizeof(FRenderBox) / sizeof(float);
        Attribute(2, 3, BoxStride, offsetof(FRenderBox, Center) / sizeof(float), 1);
        Attribute(3, 3, BoxStride, offsetof(FRenderBox, Extent) / sizeof(float), 1);
        Attribute(4, 4, BoxStride, offsetof(FRenderBox, Rotation) / sizeof(float), 1);
        Attribute(5, 3, BoxStride, offsetof(FRenderBox, Color) / sizeof(float), 1);
        // Six floats make one vertex, so the cube's 216 floats give 36 vertices.
        BoxMeshVertices = static_cast<GLsizei>(Mesh.size() / 6);

        Mesh.clear();
        MakeCapsule(Mesh);
        glGenVertexArrays(1, &CapsuleVao);
        glBindVertexArray(CapsuleVao);
        glGenBuffers(1, &CapsuleMesh);
        glBindBuffer(GL_ARRAY_BUFFER, CapsuleMesh);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(Mesh.size() * sizeof(float)), Mesh.data(),
                     GL_STATIC_DRAW);
        // One attribute of four floats carries both the sphere point and its hemisphere sign.
        // Slots 1 and 4 stay disabled in this layout, while 2, 3 and 5 keep the instance role they
        // have for boxes.
        Attribute(0, 4, 4, 0, 0);
        glGenBuffers(1, &CapsuleInstances);
        glBindBuffer(GL_ARRAY_BUFFER, CapsuleInstances);
        constexpr int CapsuleStride = sizeof(FRenderCapsule) / sizeof(float);
        Attribute(2, 3, CapsuleStride, offsetof(FRenderCapsule, Center) / sizeof(float), 1);
        // Reads two floats starting at Radius, so the member that follows Radius in FRenderCapsule
        // is part of this layout. Reordering the struct would change what the shader receives.
        Attribute(3, 2, CapsuleStride, offsetof(FRenderCapsule, Radius) / sizeof(float), 1);
        Attribute(5, 3, CapsuleStride, offsetof(FRenderCapsule, Color) / sizeof(float), 1);
        CapsuleMeshVertices = static_cast<GLsizei>(Mesh.size() / 4);

        glGenVertexArrays(1, &LineVao);
        glBindVertexArray(LineVao);
        glGenBuffers(1, &LineBuffer);
        glBindBuffer(GL_ARRAY_BUFFER, LineBuffer);
        Attribute(0, 3, 6, 0, 0);
        Attribute(1, 3, 6, 3, 0);

        glGenVertexArrays(1, &OverlayVao);
        glBindVertexArray(OverlayVao);
        glGenBuffers(1, &OverlayBuffer);
        glBindBuffer(GL_ARRAY_BUFFER, OverlayBuffer);
        Attribute(0, 2, 6, 0, 0);
        Attribute(1, 4, 6, 2, 0);
        glBindVertexArray(0);

        glGenTextures(1, &ShadowMap);
        glBindTexture(GL_TEXTURE_2D, ShadowMap);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, ShadowMapSize, ShadowMapSize, 0,
                     GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
        // With the compare mode below, a linear filter blends the results of depth comparisons
        // rather than the depths themselves, which softens shadow edges.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        // A lookup passes when the reference depth is less than or equal to the stored one, that
        // is, when nothing nearer to the light was recorded there.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, &ShadowFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, ShadowFramebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, ShadowMap, 0);
        // This framebuffer has no colour attachment, so both colour buffers are switched off;
        // OpenGL 3.3 would otherwise report it as incomplete. The setting belongs to the
        // framebuffer object and need not be repeated per frame.
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        {
            OutError = "the shadow map's framebuffer is incomplete";
            return false;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // GL keeps an error flag until it is queried, so one check at the end covers the calls
        // above.
        if (glGetError() != GL_NO_ERROR)
        {
            OutError = "OpenGL refused the renderer's set-up";
            return false;
        }
        return true;
    }

    // Also runs after a failed Init or before any Draw. GL ignores the name 0 in these delete
    // calls, so members never filled in need no test.
    ~FGLRenderer() override
    {
        const GLuint Buffers[] = {BoxMesh,          BoxInstances, CapsuleMesh,
                                  CapsuleInstances, LineBuffer,   OverlayBuffer};
        glDeleteBuffers(static_cast<GLsizei>(std::size(Buffers)), Buffers);
        const GLuint Arrays[] = {BoxVao, CapsuleVao, LineVao, OverlayVao};
        glDeleteVertexArrays(static_cast<GLsizei>(std::size(Arrays)), Arrays);
        for (GLuint Program :
             {BoxProgram, CapsuleProgram, BoxDepthProgram, CapsuleDepthProgram, LineProgram, OverlayProgram})
        {
            glDeleteProgram(Program);
        }
        glDeleteTextures(1, &ShadowMap);
        glDeleteTextures(1, &ColorTexture);
        glDeleteRenderbuffers(1, &DepthBuffer);
        glDeleteFramebuffers(1, &ShadowFramebuffer);
        glDeleteFramebuffers(1, &Framebuffer);
    }

    // Renders one scene into the renderer's own framebuffer. OutImage may be null, which skips the
    // read-back and leaves the picture for Present.
    bool Draw(const FRenderScene& Scene, FImage* OutImage, FString& OutError) override
    {
        // Reset before the checks, so a rejected scene reports no draw calls instead of the
        // previous frame's count.
        DrawCalls = 0;
        if (Scene.Width < 1 || Scene.Height < 1)
        {
            OutError = "a picture needs a size of at least 1x1 pixels";
            return false;
        }
        if (!Resize(Scene.Width, Scene.Height, OutError))
        {
            return false;
        }
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        if (Scene.bDrawWorld)
        {
            DrawShadowMap(Scene);
        }
        // The shadow pass leaves its own framebuffer and 2048x2048 viewport set, so both must be
        // replaced before the clear and the colour pass.
        glBindFramebuffer(GL_FRAMEBUFFER, Framebuffer);
        glViewport(0, 0, Scene.Width, Scene.Height);
        // The world is cleared to the same sky colour that the lit programs receive as uSky.
        // Background applies only to pictures without a world.
        const FLinearColor Clear = Scene.bDrawWorld ? Scene.Lighting.Sky : Scene.Background;
        glClearColor(EncodeSrgb(Clear.R), EncodeSrgb(Clear.G), EncodeSrgb(Clear.B), 1.f);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (Scene.bDrawWorld)
        {
            DrawWorld(Scene);
        }
        DrawOverlay(Scene);

        if (OutImage != nullptr)
        {
            OutImage->Width = Scene.Width;
            OutImage->Height = Scene.Height;
            const size_t Row = static_cast<size_t>(Scene.Width) * 4;
            OutImage->Pixels.resize(Row * static_cast<size_t>(Scene.Height));
            // GL writes into this separate buffer because the rows have to be turned over on their
            // way to the image.
            ReadBack.resize(OutImage->Pixels.size());
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, Scene.Width, Scene.Height, GL_RGBA, GL_UNSIGNED_BYTE, ReadBack.data());
            // GL's rows go from the bottom up.
            for (int32 Y = 0; Y < Scene.Height; ++Y)
            {
                // For a height of 3, output row 0 takes GL row 2, row 1 takes row 1 and row 2
                // takes row 0.
                std::memcpy(&OutImage->Pixels[static_cast<size_t>(Y) * Row],
                            &ReadBack[static_cast<size_t>(Scene.Height - 1 - Y) * Row], Row);
            }
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (const GLenum Error = glGetError(); Error != GL_NO_ERROR)
        {
            OutError = "OpenGL error " + std::to_string(Error) + " while drawing";
            return false;
        }
        return true;
    }

    // Copies the last drawn picture to framebuffer 0, stretched to Width by Height. The
    // framebuffer name stays 0 until a Draw gets past the size checks, which is how a call made
    // too early is caught.
    bool Present(int32 Width, int32 Height, FString& OutError) override
    {
        if (Framebuffer == 0)
        {
            OutError = "nothing was drawn to present";
            return false;
        }
        glBindFramebuffer(GL_READ_FRAMEBUFFER, Framebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // Equal sizes copy pixel for pixel; a different size is scaled with linear filtering. No
        // row flip is needed, as both framebuffers count rows from the bottom.
        glBlitFramebuffer(0, 0, FramebufferWidth, FramebufferHeight, 0, 0, Width, Height, GL_COLOR_BUFFER_BIT,
                          FramebufferWidth == Width && FramebufferHeight == Height ? GL_NEAREST : GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (const GLenum Error = glGetError(); Error != GL_NO_ERROR)
        {
            OutError = "OpenGL error " + std::to_string(Error) + " while presenting";
            return false;
        }
        return true;
    }

    // Counts the last Draw, including the shadow pass: a world with boxes, capsules, lines and
    // rectangles gives 2 + 2 + 1 + 1 = 6.
    int32 GetDrawCalls() const override { return DrawCalls; }

private:
    // Describes one float attribute in the bound vertex array, reading from the buffer bound to
    // GL_ARRAY_BUFFER, so both must be bound first. Stride and offset are in floats and become
    // bytes here. Divisor 0 advances per vertex, 1 per instance.
    static void Attribute(GLuint Index, GLint Size, int StrideFloats, size_t OffsetFloats, GLuint Divisor)
    {
        glEnableVertexAttribArray(Index);
        glVertexAttribPointer(Index, Size, GL_FLOAT, GL_FALSE,
                              static_cast<GLsizei>(StrideFloats * sizeof(float)),
                              reinterpret_cast<const void*>(OffsetFloats * sizeof(float)));
        glVertexAttribDivisor(Index, Divisor);
    }

    static bool Compile(GLenum Kind, const char* Body, GLuint& OutShader, FString& OutError)
    {
        // The version directive has to come before any other code, so it is added here and the
        // bodies must not carry their own. SrgbEncode follows it in each shader.
        const FString Source = FString("#version 330 core\n") + SrgbEncode + Body;
        // Points into Source, which must stay alive until glShaderSource has copied the text.
        const char* Text = Source.c_str();
        OutShader = glCreateShader(Kind);
        glShaderSource(OutShader, 1, &Text, nullptr);
        glCompileShader(OutShader);
        GLint Ok = 0;
        glGetShaderiv(OutShader, GL_COMPILE_STATUS, &Ok);
        if (Ok == 0)
        {
            char Log[2048] = {};
            glGetShaderInfoLog(OutShader, sizeof(Log), nullptr, Log);
            OutError = FString("a shader did not compile: ") + Log;
            glDeleteShader(OutShader);
            return false;
        }
        return true;
    }

    // Compiles and links one program. If linking fails, OutProgram still holds the program's name;
    // as Init passes members here, the destructor deletes it.
    static bool MakeProgram(GLuint& OutProgram, const char* Vertex, const char* Fragment, FString& OutError)
    {
        GLuint V = 0;
        GLuint F = 0;
        if (!Compile(GL_VERTEX_SHADER, Vertex, V, OutError))
        {
            return false;
        }
        if (!Compile(GL_FRAGMENT_SHADER, Fragment, F, OutError))
        {
            glDeleteShader(V);
            return false;
        }
        OutProgram = glCreateProgram();
        glAttachShader(OutProgram, V);
        glAttachShader(OutProgram, F);
        glLinkProgram(OutProgram);
        // Deleting an attached shader only marks it; GL frees it once the program that uses it is
        // deleted.
        glDeleteShader(V);
        glDeleteShader(F);
        GLint Ok = 0;
        glGetProgramiv(OutProgram, GL_LINK_STATUS, &Ok);
        if (Ok == 0)
        {
            char Log[2048] = {};
            glGetProgramInfoLog(OutProgram, sizeof(Log), nullptr, Log);
            OutError = FString("a shader program did not link: ") + Log;
            return false;
        }
        return true;
    }

    // Makes the framebuffer match the requested size, creating its objects on first use and only
    // giving them new storage afterwards.
    bool Resize(int32 Width, int32 Height, FString& OutError)
    {
        // The recorded size starts at 0x0 and Draw rejects sizes below 1, so the first call cannot
        // return here.
        if (Width == FramebufferWidth && Height == FramebufferHeight)
        {
            return true;
        }
        GLint MaxSize = 0;
        glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &MaxSize);
        if (Width > MaxSize || Height > MaxSize)
        {
            OutError = "a picture of " + std::to_string(Width) + "x" + std::to_string(Height) +
                       " is larger than this OpenGL draws (" + std::to_string(MaxSize) + " pixels a side)";
            return false;
        }
        if (Framebuffer == 0)
        {
            glGenFramebuffers(1, &Framebuffer);
            glGenTextures(1, &ColorTexture);
            glGenRenderbuffers(1, &DepthBuffer);
        }
        glBindTexture(GL_TEXTURE_2D, ColorTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, Width, Height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // The default minifying filter expects mipmaps, which this texture does not have.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glBindRenderbuffer(GL_RENDERBUFFER, DepthBuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, Width, Height);
        glBindFramebuffer(GL_FRAMEBUFFER, Framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, ColorTexture, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, DepthBuffer);
        const GLenum Status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (Status != GL_FRAMEBUFFER_COMPLETE)
        {
            OutError = "the picture's framebuffer is incomplete";
            return false;
        }
        // Recorded only after the completeness check, so asking again for a size that failed makes
        // another attempt.
        FramebufferWidth = Width;
        FramebufferHeight = Height;
        return true;
    }

    // Replaces both instance buffers' contents. The vertex arrays refer to the buffers by name, so
    // new storage of another size needs no new attribute set-up.
    void UploadInstances(const FRenderScene& Scene)
    {
        glBindBuffer(GL_ARRAY_BUFFER, BoxInstances);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(Scene.Boxes.size() * sizeof(FRenderBox)),
                     Scene.Boxes.data(), GL_STREAM_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, CapsuleInstances);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(Scene.Capsules.size() * sizeof(FRenderCapsule)),
                     Scene.Capsules.data(), GL_STREAM_DRAW);
    }

    // Shared by both passes: the caller's programs and matrix decide whether it draws depth from
    // the light or colour from the eye. It expects UploadInstances to have run for this scene.
    void DrawInstances(const FRenderScene& Scene, GLuint Box, GLuint Capsule,
                       const FRenderMatrix& ViewProjection)
    {
        for (const auto& [Program, Vao, Vertices, Count] :
             {std::tuple{Box, BoxVao, BoxMeshVertices, Scene.Boxes.size()},
              std::tuple{Capsule, CapsuleVao, CapsuleMeshVertices, Scene.Capsules.size()}})
        {
            // An empty list costs no draw call and is not counted.
            if (Count == 0)
            {
                continue;
            }
            glUseProgram(Program);
            // GL_FALSE means no transposing, so M must already hold the matrix column by column.
            glUniformMatrix4fv(glGetUniformLocation(Program, "uViewProjection"), 1, GL_FALSE,
                               ViewProjection.M);
            glUniformMatrix4fv(glGetUniformLocation(Program, "uLightViewProjection"), 1, GL_FALSE,
                               Scene.LightViewProjection.M);
            // Only the lit programs take these values; the depth programs need just the matrices.
            // A new lit program would have to be added to this test.
            if (Program == BoxProgram || Program == CapsuleProgram)
            {
                const FRenderLighting& L = Scene.Lighting;
                // This is texture unit 0, the unit to which DrawWorld binds the shadow map.
                glUniform1i(glGetUniformLocation(Program, "uShadowMap"), 0);
                glUniform3f(glGetUniformLocation(Program, "uToLight"), L.ToLight.X, L.ToLight.Y, L.ToLight.Z);
                glUniform3f(glGetUniformLocation(Program, "uSun"), L.Sun.R, L.Sun.G, L.Sun.B);
                glUniform3f(glGetUniformLocation(Program, "uAmbient"), L.Ambient.R, L.Ambient.G, L.Ambient.B);
                glUniform3f(glGetUniformLocation(Program, "uSky"), L.Sky.R, L.Sky.G, L.Sky.B);
                glUniform3f(glGetUniformLocation(Program, "uEye"), Scene.Eye.X, Scene.Eye.Y, Scene.Eye.Z);
                glUniform1f(glGetUniformLocation(Program, "uFogDensity"), L.FogDensity);
            }
            glBindVertexArray(Vao);
            glDrawArraysInstanced(GL_TRIANGLES, 0, Vertices, static_cast<GLsizei>(Count));
            ++DrawCalls;
        }
        glBindVertexArray(0);
    }

    // Fills the shadow map from the light's view. It also makes the frame's only instance upload,
    // so it must run before DrawWorld, which reuses those buffers.
    void DrawShadowMap(const FRenderScene& Scene)
    {
        UploadInstances(Scene);
        glBindFramebuffer(GL_FRAMEBUFFER, ShadowFramebuffer);
        glViewport(0, 0, ShadowMapSize, ShadowMapSize);
        glClearDepth(1.0);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        DrawInstances(Scene, BoxDepthProgram, CapsuleDepthProgram, Scene.LightViewProjection);
    }

    void DrawWorld(const FRenderScene& Scene)
    {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glActiveTexture(GL_TEXTURE0);
        // Needed every frame, because Resize may have left the colour texture bound in its place.
        glBindTexture(GL_TEXTURE_2D, ShadowMap);
        DrawInstances(Scene, BoxProgram, CapsuleProgram, Scene.ViewProjection);
        if (!Scene.Lines.empty())
        {
            LineVertices.clear();
            for (const FRenderLine& Line : Scene.Lines)
            {
                // Each line becomes two vertices of position and colour, 12 floats in all. Two
                // lines give 24 floats, and 24 / 6 = 4 vertices to draw.
                LineVertices.insert(LineVertices.end(),
                                    {Line.From.X, Line.From.Y, Line.From.Z, Line.Color.R, Line.Color.G,
                                     Line.Color.B, Line.To.X, Line.To.Y, Line.To.Z, Line.Color.R,
                                     Line.Color.G, Line.Color.B});
            }
            glUseProgram(LineProgram);
            glUniformMatrix4fv(glGetUniformLocation(LineProgram, "uViewProjection"), 1, GL_FALSE,
                               Scene.ViewProjection.M);
            glBindVertexArray(LineVao);
            // Binding a vertex array does not restore GL_ARRAY_BUFFER, so the buffer is bound
            // explicitly before the upload.
            glBindBuffer(GL_ARRAY_BUFFER, LineBuffer);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(LineVertices.size() * sizeof(float)),
                         LineVertices.data(), GL_STREAM_DRAW);
            // Drawn a little in front of the surfaces they lie on.
            glDepthFunc(GL_ALWAYS);
            glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(LineVertices.size() / 6));
            // Restores the depth test that the passes use for solid geometry.
            glDepthFunc(GL_LEQUAL);
            ++DrawCalls;
            glBindVertexArray(0);
        }
    }

    // Draws the rectangles in one call, in list order, so later ones blend over earlier ones. It
    // runs with or without a world.
    void DrawOverlay(const FRenderScene& Scene)
    {
        if (Scene.Rects.empty())
        {
            return;
        }
        OverlayVertices.clear();
        for (const FRenderRect& R : Scene.Rects)
        {
            const float X0 = R.X;
            const float Y0 = R.Y;
            const float X1 = R.X + R.Width;
            const float Y1 = R.Y + R.Height;
            // Two triangles per rectangle, sharing the corners (X0, Y0) and (X1, Y1). At six
            // floats a vertex, one rectangle adds 36 floats.
            for (const auto& [X, Y] : {std::pair{X0, Y0}, {X1, Y0}, {X1, Y1}, {X0, Y0}, {X1, Y1}, {X0, Y1}})
            {
                OverlayVertices.insert(OverlayVertices.end(),
                                       {X, Y, R.Color.R, R.Color.G, R.Color.B, R.Color.A});
            }
        }
        // The world pass leaves depth testing on, which could hide rectangles behind geometry
        // already drawn.
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(OverlayProgram);
        glUniform2f(glGetUniformLocation(OverlayProgram, "uSize"), static_cast<float>(Scene.Width),
                    static_cast<float>(Scene.Height));
        glBindVertexArray(OverlayVao);
        glBindBuffer(GL_ARRAY_BUFFER, OverlayBuffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(OverlayVertices.size() * sizeof(float)),
                     OverlayVertices.data(), GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(OverlayVertices.size() / 6));
        ++DrawCalls;
        glBindVertexArray(0);
        glDisable(GL_BLEND);
    }

    GLuint BoxProgram = 0;
    GLuint CapsuleProgram = 0;
    GLuint BoxDepthProgram = 0;
    GLuint CapsuleDepthProgram = 0;
    GLuint LineProgram = 0;
    GLuint OverlayProgram = 0;
    GLuint BoxVao = 0;
    GLuint BoxMesh = 0;
    GLuint BoxInstances = 0;
    GLsizei BoxMeshVertices = 0;
    GLuint CapsuleVao = 0;
    GLuint CapsuleMesh = 0;
    GLuint CapsuleInstances = 0;
    GLsizei CapsuleMeshVertices = 0;
    GLuint LineVao = 0;
    GLuint LineBuffer = 0;
    GLuint OverlayVao = 0;
    GLuint OverlayBuffer = 0;
    // Written as a depth attachment in the shadow pass, then sampled by the lit programs in the
    // same frame.
    GLuint ShadowMap = 0;
    GLuint ShadowFramebuffer = 0;
    GLuint Framebuffer = 0;
    GLuint ColorTexture = 0;
    GLuint DepthBuffer = 0;
    // The size of the current attachments, used by Resize to skip work and by Present as the
    // source rectangle.
    int32 FramebufferWidth = 0;
    int32 FramebufferHeight = 0;
    int32 DrawCalls = 0;
    // Kept between frames, like the two vectors below, so that their memory is reused: clear()
    // keeps the capacity.
    std::vector<float> LineVertices;
    std::vector<float> OverlayVertices;
    std::vector<uint8> ReadBack;
};
} // namespace

// Creates the renderer for the current context, or returns null with OutError filled in. C linkage
// keeps the name unmangled, and the visibility attribute exports it even when the build hides
// symbols by default.
extern "C" __attribute__((visibility("default"))) IRenderer* UmbrixCreateGLRenderer(FString& OutError)
{
    GLint Major = 0;
    GLint Minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &Major);
    glGetIntegerv(GL_MINOR_VERSION, &Minor);
    // Version 3.2 gives 32 and is refused, while 3.3 gives 33 and 4.0 gives 40. Queries that write
    // nothing leave 0, which is refused as well.
    if (Major * 10 + Minor < 33)
    {
        const GLubyte* Renderer = glGetString(GL_RENDERER);
        OutError = "the current OpenGL context is " + std::to_string(Major) + "." + std::to_string(Minor) +
                   " (" + (Renderer ? reinterpret_cast<const char*>(Renderer) : "no renderer") +
                   "); the renderer needs 3.3 core";
        return nullptr;
    }
    // Held by a unique_ptr so that a failed Init destroys the renderer and its GL objects while
    // the context is still current.
    auto Renderer = std::make_unique<FGLRenderer>();
    if (!Renderer->Init(OutError))
    {
        return nullptr;
    }
    // Ownership passes to the caller as a raw pointer.
    return Renderer.release();
}
