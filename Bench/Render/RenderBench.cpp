// The cost of the engine's frame of a level of many boxes drawn at 320x180 (the world read into
// the scene, the shadow, world and overlay passes, the read-back) against two baselines in the
// same run, segments alternating:
//   - hand-written GL (below): the same boxes from an array made once, drawn with the renderer's
//     shaders (Render/GL/GLShaders.h), passes and states: the shadow map, the world, the
//     crosshair, the read-back; nothing of the engine in between;
//   - the renderer drawing the same scene read once before: the passes alone, without the read.
// Counters: the engine's frame over each baseline, the world read alone in CPU time, the draw
// calls a frame, and the allocations of a steady frame, in the engine's own code (the world
// read) and in the drawing (the GL module and the driver, llvmpipe's threads included).

#include "AllocationCounter.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/Object/Registry.h"
#include "Engine/Render/GL/GLShaders.h"
#include "Engine/Render/Overlay.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/WorldScene.h"
#include "Engine/World/World.h"

#include <benchmark/benchmark.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace
{
constexpr int32 Width = 320;
constexpr int32 Height = 180;

double ThreadSeconds()
{
    timespec T;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &T);
    return static_cast<double>(T.tv_sec) + static_cast<double>(T.tv_nsec) * 1e-9;
}

double WallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

FOffscreenRenderer* Renderer()
{
    static std::unique_ptr<FOffscreenRenderer> Made = []
    {
        TResult<std::unique_ptr<FOffscreenRenderer>> Created = FOffscreenRenderer::Create();
        return Created ? std::move(Created.GetValue()) : std::unique_ptr<FOffscreenRenderer>();
    }();
    return Made.get();
}

// A floor and Count boxes on a grid ahead of the viewer, a third of them turned.
struct FBoxField
{
    explicit FBoxField(int32 Count)
    {
        Registry::ProcessNewlyLoadedObjects();
        World = NewObject<UWorld>();
        World->AddStaticBox(FVector(0.f, 0.f, -50.f), FVector(1.e5f, 1.e5f, 50.f));
        const int32 Columns = static_cast<int32>(std::ceil(std::sqrt(static_cast<float>(Count))));
        for (int32 I = 0; I < Count; ++I)
        {
            const FVector Center(
                300.f + static_cast<float>(I / Columns) * 120.f,
                (static_cast<float>(I % Columns) - static_cast<float>(Columns) / 2.f) * 120.f, 60.f);
            World->AddStaticBox(Center, FVector(30.f, 30.f, 60.f),
                                FRotator(0.f, I % 3 == 0 ? 30.f : 0.f, 0.f));
        }
        Viewer = World->SpawnActor<APlayerController>(nullptr, FVector(-400.f, 0.f, 400.f),
                                                      FRotator(-20.f, 0.f, 0.f));
        World->Tick(1.f / 60.f);
    }
    ~FBoxField()
    {
        World->MarkPendingKill();
        CollectGarbage();
    }
    FBoxField(const FBoxField&) = delete;
    FBoxField& operator=(const FBoxField&) = delete;

    void Read(FRenderScene& Scene) const
    {
        FWorldSceneOptions Options;
        Options.Width = Width;
        Options.Height = Height;
        ReadWorldScene(*World, *Viewer, Colors, Options, Scene);
        AddCrosshair(Scene);
    }

    UWorld* World = nullptr;
    APlayerController* Viewer = nullptr;
    FSceneColors Colors;
};

// The baseline: the renderer's passes written out in GL for boxes and the overlay's rectangles.
class FHandWrittenFrame
{
public:
    explicit FHandWrittenFrame(const FRenderScene& Scene)
        : Boxes(Scene.Boxes), Rects(Scene.Rects), View(Scene)
    {
        using namespace GLShaders;
        Lit = Program(BoxVertexShader, LitFragmentShader);
        Depth = Program(BoxVertexShader, DepthFragmentShader);
        Overlay = Program(OverlayVertexShader, OverlayFragmentShader);
        // The unit cube, face by face, as the renderer's.
        std::vector<float> Cube;
        for (int Axis = 0; Axis < 3; ++Axis)
        {
            for (int Sign = -1; Sign <= 1; Sign += 2)
            {
                const float Corners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
                for (const auto& Corner : Corners)
                {
                    float P[3] = {};
                    float N[3] = {};
                    P[Axis] = static_cast<float>(Sign);
                    P[(Axis + 1) % 3] = Corner[0];
                    P[(Axis + 2) % 3] = Corner[1];
                    N[Axis] = static_cast<float>(Sign);
                    Cube.insert(Cube.end(), {P[0], P[1], P[2], N[0], N[1], N[2]});
                }
            }
        }
        glGenVertexArrays(1, &BoxVao);
        glBindVertexArray(BoxVao);
        GLuint Mesh = 0;
        glGenBuffers(1, &Mesh);
        glBindBuffer(GL_ARRAY_BUFFER, Mesh);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(Cube.size() * sizeof(float)), Cube.data(),
                     GL_STATIC_DRAW);
        Attribute(0, 3, 6, 0, 0);
        Attribute(1, 3, 6, 3, 0);
        glGenBuffers(1, &Instances);
        glBindBuffer(GL_ARRAY_BUFFER, Instances);
        constexpr int Stride = sizeof(FRenderBox) / sizeof(float);
        Attribute(2, 3, Stride, offsetof(FRenderBox, Center) / sizeof(float), 1);
        Attribute(3, 3, Stride, offsetof(FRenderBox, Extent) / sizeof(float), 1);
        Attribute(4, 4, Stride, offsetof(FRenderBox, Rotation) / sizeof(float), 1);
        Attribute(5, 3, Stride, offsetof(FRenderBox, Color) / sizeof(float), 1);
        glGenVertexArrays(1, &OverlayVao);
        glBindVertexArray(OverlayVao);
        glGenBuffers(1, &OverlayBuffer);
        glBindBuffer(GL_ARRAY_BUFFER, OverlayBuffer);
        Attribute(0, 2, 6, 0, 0);
        Attribute(1, 4, 6, 2, 0);
        glBindVertexArray(0);

        glGenTextures(1, &ShadowMap);
        glBindTexture(GL_TEXTURE_2D, ShadowMap);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, 2048, 2048, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, &ShadowFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, ShadowFramebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, ShadowMap, 0);
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
        glGenTextures(1, &Color);
        glBindTexture(GL_TEXTURE_2D, Color);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, Width, Height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glGenRenderbuffers(1, &DepthBuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, DepthBuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, Width, Height);
        glGenFramebuffers(1, &Framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, Framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, Color, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, DepthBuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        for (const FRenderRect& R : Rects)
        {
            const float X1 = R.X + R.Width;
            const float Y1 = R.Y + R.Height;
            for (const auto& [X, Y] :
                 {std::pair{R.X, R.Y}, {X1, R.Y}, {X1, Y1}, {R.X, R.Y}, {X1, Y1}, {R.X, Y1}})
            {
                OverlayVertices.insert(OverlayVertices.end(),
                                       {X, Y, R.Color.R, R.Color.G, R.Color.B, R.Color.A});
            }
        }
        ReadBack.resize(static_cast<size_t>(Width * Height * 4));
        Image.resize(ReadBack.size());
    }

    void Draw()
    {
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glBindBuffer(GL_ARRAY_BUFFER, Instances);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(Boxes.size() * sizeof(FRenderBox)),
                     Boxes.data(), GL_STREAM_DRAW);
        glBindFramebuffer(GL_FRAMEBUFFER, ShadowFramebuffer);
        glViewport(0, 0, 2048, 2048);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        DrawBoxes(Depth, View.LightViewProjection);
        glBindFramebuffer(GL_FRAMEBUFFER, Framebuffer);
        glViewport(0, 0, Width, Height);
        glClearColor(Encode(View.Lighting.Sky.R), Encode(View.Lighting.Sky.G), Encode(View.Lighting.Sky.B),
                     1.f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, ShadowMap);
        DrawBoxes(Lit, View.ViewProjection);
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(Overlay);
        glUniform2f(glGetUniformLocation(Overlay, "uSize"), static_cast<float>(Width),
                    static_cast<float>(Height));
        glBindVertexArray(OverlayVao);
        glBindBuffer(GL_ARRAY_BUFFER, OverlayBuffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(OverlayVertices.size() * sizeof(float)),
                     OverlayVertices.data(), GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(OverlayVertices.size() / 6));
        glBindVertexArray(0);
        glDisable(GL_BLEND);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, Width, Height, GL_RGBA, GL_UNSIGNED_BYTE, ReadBack.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        const size_t Row = static_cast<size_t>(Width) * 4;
        for (int32 Y = 0; Y < Height; ++Y)
        {
            std::memcpy(&Image[static_cast<size_t>(Y) * Row],
                        &ReadBack[static_cast<size_t>(Height - 1 - Y) * Row], Row);
        }
    }

    const std::vector<uint8>& GetImage() const { return Image; }

private:
    static float Encode(float C)
    {
        return C < 0.0031308f ? C * 12.92f : 1.055f * std::pow(C, 1.f / 2.4f) - 0.055f;
    }

    static void Attribute(GLuint Index, GLint Size, int StrideFloats, size_t OffsetFloats, GLuint Divisor)
    {
        glEnableVertexAttribArray(Index);
        glVertexAttribPointer(Index, Size, GL_FLOAT, GL_FALSE,
                              static_cast<GLsizei>(StrideFloats * sizeof(float)),
                              reinterpret_cast<const void*>(OffsetFloats * sizeof(float)));
        glVertexAttribDivisor(Index, Divisor);
    }

    static GLuint Program(const char* Vertex, const char* Fragment)
    {
        const GLuint Made = glCreateProgram();
        for (const auto& [Kind, Body] : {std::pair{GL_VERTEX_SHADER, Vertex}, {GL_FRAGMENT_SHADER, Fragment}})
        {
            const std::string Source = std::string("#version 330 core\n") + GLShaders::SrgbEncode + Body;
            const char* Text = Source.c_str();
            const GLuint Shader = glCreateShader(Kind);
            glShaderSource(Shader, 1, &Text, nullptr);
            glCompileShader(Shader);
            glAttachShader(Made, Shader);
            glDeleteShader(Shader);
        }
        glLinkProgram(Made);
        return Made;
    }

    void DrawBoxes(GLuint Program, const FRenderMatrix& ViewProjection)
    {
        glUseProgram(Program);
        glUniformMatrix4fv(glGetUniformLocation(Program, "uViewProjection"), 1, GL_FALSE, ViewProjection.M);
        glUniformMatrix4fv(glGetUniformLocation(Program, "uLightViewProjection"), 1, GL_FALSE,
                           View.LightViewProjection.M);
        if (Program == Lit)
        {
            const FRenderLighting& L = View.Lighting;
            glUniform1i(glGetUniformLocation(Program, "uShadowMap"), 0);
            glUniform3f(glGetUniformLocation(Program, "uToLight"), L.ToLight.X, L.ToLight.Y, L.ToLight.Z);
            glUniform3f(glGetUniformLocation(Program, "uSun"), L.Sun.R, L.Sun.G, L.Sun.B);
            glUniform3f(glGetUniformLocation(Program, "uAmbient"), L.Ambient.R, L.Ambient.G, L.Ambient.B);
            glUniform3f(glGetUniformLocation(Program, "uSky"), L.Sky.R, L.Sky.G, L.Sky.B);
            glUniform3f(glGetUniformLocation(Program, "uEye"), View.Eye.X, View.Eye.Y, View.Eye.Z);
            glUniform1f(glGetUniformLocation(Program, "uFogDensity"), L.FogDensity);
        }
        glBindVertexArray(BoxVao);
        glDrawArraysInstanced(GL_TRIANGLES, 0, 36, static_cast<GLsizei>(Boxes.size()));
        glBindVertexArray(0);
    }

    std::vector<FRenderBox> Boxes;
    std::vector<FRenderRect> Rects;
    FRenderScene View;
    GLuint Lit = 0;
    GLuint Depth = 0;
    GLuint Overlay = 0;
    GLuint BoxVao = 0;
    GLuint Instances = 0;
    GLuint OverlayVao = 0;
    GLuint OverlayBuffer = 0;
    GLuint ShadowMap = 0;
    GLuint ShadowFramebuffer = 0;
    GLuint Color = 0;
    GLuint DepthBuffer = 0;
    GLuint Framebuffer = 0;
    std::vector<float> OverlayVertices;
    std::vector<uint8> ReadBack;
    std::vector<uint8> Image;
};

void BM_RenderFrame(benchmark::State& State)
{
    FOffscreenRenderer* Offscreen = Renderer();
    if (Offscreen == nullptr)
    {
        State.SkipWithError("no OpenGL 3.3 context can be made here");
        return;
    }
    const FBoxField Field(static_cast<int32>(State.range(0)));
    FRenderScene Scene;
    FRenderScene Prefilled;
    FImage Image;
    Field.Read(Prefilled);
    FHandWrittenFrame HandWritten(Prefilled);
    // Warm-up: shaders compiled, buffers and lists at their size.
    for (int I = 0; I < 5; ++I)
    {
        Field.Read(Scene);
        (void)Offscreen->Draw(Scene, Image);
        (void)Offscreen->Draw(Prefilled, Image);
        HandWritten.Draw();
    }
    // The baseline draws what the renderer draws.
    (void)Offscreen->Draw(Prefilled, Image);
    size_t Differing = 0;
    for (size_t I = 0; I < Image.Pixels.size(); ++I)
    {
        Differing += Image.Pixels[I] != HandWritten.GetImage()[I] ? 1 : 0;
    }
    State.counters["hand_gl_bytes_differing"] = static_cast<double>(Differing);
    if (Differing * 100 > Image.Pixels.size())
    {
        State.SkipWithError("the hand-written baseline does not draw the renderer's picture");
        return;
    }
    double Engine = 0.0;
    double Baseline = 0.0;
    double Hand = 0.0;
    double ReadCpu = 0.0;
    uint64 EngineAllocations = 0;
    uint64 DrawAllocations = 0;
    int64 Frames = 0;
    for (auto _ : State)
    {
        // Which comes first takes turns, so a slow phase of the machine slows them all.
        for (int Turn = 0; Turn < 3; ++Turn)
        {
            const int Which = (Turn + static_cast<int>(Frames % 3)) % 3;
            if (Which == 2)
            {
                const double Start = WallSeconds();
                HandWritten.Draw();
                Hand += WallSeconds() - Start;
            }
            else if (Which == 0)
            {
                const double Start = WallSeconds();
                const double CpuStart = ThreadSeconds();
                AllocationCounter::FScope Reading;
                Field.Read(Scene);
                EngineAllocations += Reading.Allocations();
                ReadCpu += ThreadSeconds() - CpuStart;
                AllocationCounter::FScope Drawing;
                (void)Offscreen->Draw(Scene, Image);
                DrawAllocations += Drawing.Allocations();
                Engine += WallSeconds() - Start;
            }
            else
            {
                const double Start = WallSeconds();
                (void)Offscreen->Draw(Prefilled, Image);
                Baseline += WallSeconds() - Start;
            }
        }
        ++Frames;
    }
    const double N = static_cast<double>(std::max<int64>(Frames, 1));
    State.counters["ratio_to_hand_gl"] = Engine / std::max(Hand, 1e-12);
    State.counters["ratio_to_ready_scene"] = Engine / std::max(Baseline, 1e-12);
    State.counters["frame_ms"] = Engine / N * 1e3;
    State.counters["hand_gl_ms"] = Hand / N * 1e3;
    State.counters["ready_scene_ms"] = Baseline / N * 1e3;
    State.counters["world_read_cpu_us"] = ReadCpu / N * 1e6;
    State.counters["draw_calls"] = Offscreen->GetRenderer().GetDrawCalls();
    State.counters["engine_allocs_per_frame"] = static_cast<double>(EngineAllocations) / N;
    State.counters["driver_allocs_per_frame"] = static_cast<double>(DrawAllocations) / N;
}
BENCHMARK(BM_RenderFrame)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
