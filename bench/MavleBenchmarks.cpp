// Google Benchmark timings of Mavle's frame, in a real OpenGL context.
//
// Each benchmark runs the view's own code (the scene graph, the shading
// program, the meshes) on the whole yard, in the order the view runs it in a
// frame, into a framebuffer object of the size given in its name (width,
// height). What they time:
//
//   BM_ScenePasses      animate, updateWorldMatrix, interact, updateWorldMatrix,
//                       collectLights: the frame's work outside GL
//   BM_FrameUniforms    DiffuseShader::setFrameUniforms (view-projection, lights)
//   BM_DrawSubmit       glClear, Scene::draw, glFlush: the draw calls handed to
//                       the driver; a software renderer rasterizes later, on its
//                       own threads, so CPU here is the submission only
//   BM_DrawFinish       the same with glFinish: submission and rasterization
//   BM_SteadyFrame      a whole frame as the view draws it: clear, passes, frame
//                       uniforms, draw, flush (the swap is not part of it)
//   BM_SteadyFrameWithHelp
//                       the same with the key help over the picture, as the
//                       program starts: its status read off the yard, its
//                       panel drawn as one textured quad (rasterised once,
//                       since what it says stays the same); both also with
//                       the CPU time of the whole process (process_time),
//                       where the software renderer's rasterizing shows
//   BM_HelpPanel        the key help's panel on its own, drawn over a cleared
//                       view and finished (/1), against the clear alone (/0):
//                       what the help adds to every frame that shows it
//   BM_HelpCost         what the key help adds to a frame, side by side: blocks
//                       of frames with the help hidden and shown in turns,
//                       each block finished and timed alone, so that whatever
//                       else slows the machine falls on both alike. Its
//                       counters are the CPU per frame of the benchmark's
//                       thread (what the program itself spends, as it would
//                       beside a GPU) and of the whole process (with the
//                       software renderer's rasterizing), hidden and shown,
//                       and how much more each is with the help shown, in %
//   BM_ShadowCost       what the shadows add to a frame, side by side: blocks
//                       of frames without and with them in turns, each
//                       finished and timed alone, both while the crane moves
//                       (the shadow map drawn again every frame) and while
//                       the yard stands still (the picture drawn again from
//                       the map as it is: the lookup alone). Its counters
//                       are the CPU per frame of the whole process, with
//                       the software renderer's rasterizing, and the wall
//                       time per frame: off_/on_ moving and still, and
//                       pass_us (the shadow pass: what moving adds over
//                       still) and lookup_us (what the shadowed shader adds
//                       to a still frame), both from the process CPU; the
//                       map's side is the third argument
//   BM_AntialiasingCost what each way of smoothing the edges adds to a frame,
//                       side by side: blocks of frames (the passes, the
//                       colour pass and its resolve, finished) drawn straight
//                       into the view and through a multisampled framebuffer
//                       of 4 samples, in turns, each block timed alone. Counters: the wall time and
//                       the process's CPU per frame of each, and how much
//                       more each is than the frame drawn straight, in %
//   BM_StillRefine      from a moving picture (shadows and smoothing on, as
//                       the program starts) to the refined still one: the
//                       steps one after another, each finished, with no
//                       frame interval between them. Counters: the steps,
//                       the wall time and the process's CPU per step, and
//                       at_60hz_ms, the time to the refined picture where
//                       the view takes one step a refresh of a 60 Hz screen
//                       (a step that takes longer waits for the next one)
//   BM_SteadyFrameOfCars
//                       BM_SteadyFrame on a yard of the third argument's
//                       cars, with shadows on (/0 off, /1 on): what a
//                       frame of a large yard allocates and costs
//   BM_YardOfCars       one car against a hundred, side by side: blocks of
//                       moving frames (the passes, shadows on, one sample a
//                       pixel, finished) of the two yards in turns, each
//                       block timed alone, so that whatever else slows the
//                       machine falls on both alike. Counters: the wall time
//                       and the process's CPU per frame of each, fps_ratio
//                       (the hundred's frames a second over the one's), the
//                       meshes drawn against those of the whole tree, the
//                       buffer sets on the GPU and the allocations per frame
//                       of each
//   BM_YardBuild        constructing the yard: geometry and upload
//   BM_YardDestroy      destroying it: the GL buffers freed
//   BM_ShaderLoad       compiling and linking the shading program
//
// While keys are held (W drives, A steers, Q slews), the crane drives in a
// circle and turns its arm, away from the car, so every frame does the same
// work. The counters are heap allocations per iteration by the benchmark's
// thread (see AllocationCounter.h): allocs_per_frame those of the program and
// Qt (operator new and malloc alike; the aim is 0), driver_allocs_per_frame
// those that the OpenGL driver makes inside the GL calls. With
// MAVLE_BENCH_TRACE_ALLOCATIONS=1, BM_SteadyFrame prints the size and a
// backtrace of every allocation of one frame after its warm-up.
//
// MAVLE_BENCH_FRAGMENT_SHADER=file draws with another fragment shader of the
// same interface (for example bench/shaders/Unlit.fs, the surface colour with
// no lighting: what the lighting costs is the difference).
//
// MAVLE_BENCH_TRIM_THRESHOLD=bytes sets glibc's M_TRIM_THRESHOLD first: the
// driver allocates and frees about a megabyte of binning memory every frame,
// which with the default threshold may go back to the system and be faulted
// in again on the next frame.
//
// The benchmarks need an X display with GLX (scripts/bench.sh runs them in a
// private virtual X session).

#include "AllocationCounter.h"

#include "app/HelpOverlay.h"
#include "app/RecordWriter.h"
#include "app/YardSound.h"
#include "app/Translations.h"
#include "render/Renderer.h"
#include "scene/DrawList.h"
#include "scene/Light.h"
#include "sound/Mixer.h"
#include "sound/SoundPost.h"
#include "support/GLFixture.h"
#include "support/MovingLevel.h"
#include "support/YardDriver.h"
#include "world/Scene.h"

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QTemporaryDir>
#include <QVector>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iterator>
#include <malloc.h>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// The view's frame timer.
constexpr int frameMs = 16;
// Frames run before anything is counted or timed: the driver compiles its
// shader variants and the lights' list reaches its size on the first ones.
// Later runs on the same yard (Google Benchmark runs each benchmark a few
// times) only need the context back and the pipeline filled again.
constexpr int firstWarmUpFrames = 30;
constexpr int laterWarmUpFrames = 3;

// The yard as the view holds it, with its own context: the shading program,
// the world, the keys, the clock and the lights' list kept between frames.
class Yard
{
public:
    explicit Yard(const QSize &size, int cars = 1)
        : m_gl(size)
    {
        if (!m_gl.isValid())
            return;
        m_gl.bind();
        m_plain = makeRenderer({false, false});
        if (!m_plain) {
            m_error = QStringLiteral("the shading program did not link");
            return;
        }
        m_shadowed = makeRenderer({true, false});
        if (!m_shadowed || !m_shadowed->drawsShadows()) {
            m_error = QStringLiteral("no shadow map on this OpenGL");
            return;
        }
        m_scene = std::make_unique<Scene>(cars);
        m_scene->resize(size.width(), size.height());
        m_driver = std::make_unique<SceneDriver>(*m_scene);
        for (int key : {Qt::Key_W, Qt::Key_A, Qt::Key_Q})
            m_driver->press(key);
    }

    ~Yard()
    {
        // The GL buffers and the program go in the context they were made in.
        m_gl.makeCurrent();
        m_help.releaseGL();
        m_driver.reset();
        m_scene.reset();
        m_shadowed.reset();
        m_plain.reset();
    }

    // A renderer of the given quality, with the benchmark's fragment shader
    // if one is asked for (MAVLE_BENCH_FRAGMENT_SHADER); null where the
    // program does not link.
    static std::unique_ptr<Renderer> makeRenderer(const RenderQuality &quality,
                                                  int shadowMapSize = ShadowMap::defaultSize)
    {
        auto renderer = std::make_unique<Renderer>(shadowMapSize);
        renderer->setQuality(quality);
        const QString fragmentShader = qEnvironmentVariable("MAVLE_BENCH_FRAGMENT_SHADER");
        const bool loaded = fragmentShader.isEmpty() ? renderer->load() : renderer->load(fragmentShader);
        return loaded ? std::move(renderer) : nullptr;
    }

    bool isValid() const { return m_gl.isValid() && m_scene; }
    QString error() const { return m_gl.isValid() ? m_error : m_gl.error(); }

    GLFixture &gl() { return m_gl; }
    Scene &scene() { return *m_scene; }
    Renderer &shadowed() { return *m_shadowed; }
    DiffuseShader &shader() { return m_plain->shader(); }

    // The program's frame, and the steps of its drawing on their own.
    void passes() { m_driver->frame(frameMs); }
    void frameUniforms() { shader().setFrameUniforms(*m_scene->activeCamera(), m_driver->framePasses().lights()); }
    void draw()
    {
        m_meshes.clear();
        m_scene->draw(m_meshes);
        m_plain->meshDrawer().draw(m_meshes, shader());
    }

    // Without shadows or smoothing.
    void frame()
    {
        passes();
        m_plain->render(m_driver->view(), m_gl.target());
        m_gl.functions().glFlush();
    }

    // With a shadow map of the given side or without; moving runs the
    // yard's passes first, still draws the yard again as it stands.
    void shadowFrame(bool moving, int mapSize)
    {
        if (moving)
            passes();
        if (mapSize > 0 && m_shadowed->shadowMap()->size() != mapSize)
            m_shadowed = makeRenderer({true, false}, mapSize);
        (mapSize > 0 ? *m_shadowed : *m_plain).render(m_driver->view(), m_gl.target());
        m_gl.functions().glFlush();
    }

    // A frame drawn by the given renderer.
    void frameThrough(Renderer &renderer)
    {
        passes();
        renderer.render(m_driver->view(), m_gl.target());
        m_gl.functions().glFlush();
    }

    // The next step of the still picture, by the given renderer.
    void refineThrough(Renderer &renderer)
    {
        renderer.refine(m_driver->view(), m_gl.target());
        m_gl.functions().glFlush();
    }

    // As the view runs it with the help shown.
    void frameWithHelp()
    {
        passes();
        m_help.setStatus({m_scene->report(), true, {}});
        m_plain->render(m_driver->view(), m_gl.target());
        m_help.draw(m_gl.size(), 1.0, m_gl.screenQuad());
        m_gl.functions().glFlush();
    }

    // The view cleared and, if asked, the help's panel over it, finished.
    void helpPanel(bool shown)
    {
        m_gl.clear();
        if (shown)
            m_help.draw(m_gl.size(), 1.0, m_gl.screenQuad());
        m_gl.functions().glFinish();
    }

    void warmUp()
    {
        m_gl.makeCurrent();
        m_gl.bind();
        const int frames = m_warm ? laterWarmUpFrames : firstWarmUpFrames;
        for (int i = 0; i < frames; ++i)
            frame();
        m_gl.functions().glFinish();
        m_warm = true;
    }

private:
    GLFixture m_gl;
    QString m_error;
    // Without shadows or smoothing, and with shadows alone.
    std::unique_ptr<Renderer> m_plain;
    std::unique_ptr<Renderer> m_shadowed;
    std::unique_ptr<Scene> m_scene;
    std::unique_ptr<SceneDriver> m_driver;
    HelpOverlay m_help;
    DrawList m_meshes;
    bool m_warm = false;
};

// One yard per size and number of cars for the whole run: contexts are slow
// to make.
std::map<std::tuple<int, int, int>, std::unique_ptr<Yard>> &yards()
{
    static std::map<std::tuple<int, int, int>, std::unique_ptr<Yard>> all;
    return all;
}

Yard *yardFor(benchmark::State &state, int cars = 1)
{
    const int width = int(state.range(0));
    const int height = int(state.range(1));
    std::unique_ptr<Yard> &yard = yards()[{width, height, cars}];
    if (!yard)
        yard = std::make_unique<Yard>(QSize(width, height), cars);
    if (!yard->isValid()) {
        state.SkipWithError(qPrintable(QStringLiteral("no GL yard: ") + yard->error()));
        return nullptr;
    }
    yard->warmUp();
    return yard.get();
}

// The counters every frame benchmark reports.
void reportAllocations(benchmark::State &state, const allocations::Counts &counted)
{
    if (!allocations::isAvailable())
        return;
    using benchmark::Counter;
    state.counters["allocs_per_frame"] = Counter(double(counted.program()), Counter::kAvgIterations);
    state.counters["driver_allocs_per_frame"] = Counter(double(counted.driver), Counter::kAvgIterations);
}

// The CPU time of the whole process: every thread, the driver's rasterizer
// threads included.
double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The CPU time of the calling thread alone.
double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// process_cpu_ms: the process's CPU per iteration since `before`, in
// milliseconds. Unlike the wall time, it hardly moves when other programs
// share the cores.
void reportProcessCpu(benchmark::State &state, double before)
{
    const double spent = processCpuSeconds() - before;
    if (state.iterations() > 0)
        state.counters["process_cpu_ms"] = spent * 1000.0 / double(state.iterations());
}

// Runs the benchmark's timed loop, one step an iteration, and returns the
// allocations that the benchmark's thread made in it.
template<typename Step>
allocations::Counts countedLoop(benchmark::State &state, Step step)
{
    allocations::Scope scope;
    for ([[maybe_unused]] auto _ : state)
        step();
    return scope.counted();
}

// The cars must stay where they are, or frames stop doing the same work.
void checkCarOnGround(benchmark::State &state, Yard &yard)
{
    for (int car = 0; car < yard.scene().carCount(); ++car) {
        if (yard.scene().transferState(car) != Scene::OnGround) {
            state.SkipWithError("the crane picked a car up; the frames changed on the way");
            return;
        }
    }
}

void BM_ScenePasses(benchmark::State &state)
{
    Yard *yard = yardFor(state);
    if (!yard)
        return;
    reportAllocations(state, countedLoop(state, [yard] { yard->passes(); }));
    checkCarOnGround(state, *yard);
}

void BM_FrameUniforms(benchmark::State &state)
{
    Yard *yard = yardFor(state);
    if (!yard)
        return;
    reportAllocations(state, countedLoop(state, [yard] { yard->frameUniforms(); }));
}

void BM_DrawSubmit(benchmark::State &state)
{
    Yard *yard = yardFor(state);
    if (!yard)
        return;
    QOpenGLFunctions &gl = yard->gl().functions();
    yard->frameUniforms();
    const allocations::Counts counted = countedLoop(state, [yard, &gl] {
        yard->gl().clear();
        yard->draw();
        gl.glFlush();
    });
    gl.glFinish();
    reportAllocations(state, counted);
}

void BM_DrawFinish(benchmark::State &state)
{
    Yard *yard = yardFor(state);
    if (!yard)
        return;
    QOpenGLFunctions &gl = yard->gl().functions();
    yard->frameUniforms();
    const double cpuBefore = processCpuSeconds();
    for ([[maybe_unused]] auto _ : state) {
        yard->gl().clear();
        yard->draw();
        gl.glFinish();
    }
    reportProcessCpu(state, cpuBefore);
}

void BM_SteadyFrame(benchmark::State &state)
{
    Yard *yard = yardFor(state);
    if (!yard)
        return;
    static bool traced = false;
    if (!traced && qEnvironmentVariableIntValue("MAVLE_BENCH_TRACE_ALLOCATIONS") == 1) {
        traced = true;
        std::fprintf(stderr, "-- allocations of one steady frame at %dx%d:\n", int(state.range(0)),
                     int(state.range(1)));
        allocations::setTracing(true);
        allocations::Counts one;
        {
            allocations::Scope scope;
            yard->frame();
            one = scope.counted();
        }
        allocations::setTracing(false);
        std::fprintf(stderr, "-- %llu by operator new, %llu by malloc and its relatives, %llu by the driver\n",
                     static_cast<unsigned long long>(one.news), static_cast<unsigned long long>(one.mallocs),
                     static_cast<unsigned long long>(one.driver));
    }
    const double cpuBefore = processCpuSeconds();
    const allocations::Counts counted = countedLoop(state, [yard] { yard->frame(); });
    yard->gl().functions().glFinish();
    reportProcessCpu(state, cpuBefore);
    reportAllocations(state, counted);
    checkCarOnGround(state, *yard);
}

void BM_SteadyFrameOfCars(benchmark::State &state)
{
    Yard *yard = yardFor(state, int(state.range(2)));
    if (!yard)
        return;
    const bool shadows = state.range(3) != 0;
    const double cpuBefore = processCpuSeconds();
    const allocations::Counts counted = shadows
                                            ? countedLoop(state, [yard] { yard->frameThrough(yard->shadowed()); })
                                            : countedLoop(state, [yard] { yard->frame(); });
    yard->gl().functions().glFinish();
    reportProcessCpu(state, cpuBefore);
    reportAllocations(state, counted);
    checkCarOnGround(state, *yard);
}

void BM_YardOfCars(benchmark::State &state)
{
    Yard *yards[2] = {yardFor(state, 1), yardFor(state, int(state.range(2)))};
    if (!yards[0] || !yards[1])
        return;
    constexpr int blockFrames = 10;
    struct Spent
    {
        double process = 0.0;
        double wall = 0.0;
        allocations::Counts allocated;
    };
    Spent spent[2];
    auto block = [](Yard &yard, Spent &into) {
        yard.gl().makeCurrent();
        yard.gl().bind();
        QOpenGLFunctions &gl = yard.gl().functions();
        gl.glFinish();
        const double process = processCpuSeconds();
        timespec start{};
        clock_gettime(CLOCK_MONOTONIC, &start);
        {
            allocations::Scope scope;
            for (int i = 0; i < blockFrames; ++i)
                yard.frameThrough(yard.shadowed());
            gl.glFinish();
            const allocations::Counts counted = scope.counted();
            into.allocated.news += counted.news;
            into.allocated.mallocs += counted.mallocs;
            into.allocated.driver += counted.driver;
        }
        timespec end{};
        clock_gettime(CLOCK_MONOTONIC, &end);
        into.process += processCpuSeconds() - process;
        into.wall += double(end.tv_sec - start.tv_sec) + double(end.tv_nsec - start.tv_nsec) * 1e-9;
    };
    // A block of each yard's frames first, to put both in the state the
    // blocks time; then the two in turns, each first in every other
    // iteration.
    for (Yard *yard : yards) {
        Spent warm;
        block(*yard, warm);
    }
    int first = 0;
    for ([[maybe_unused]] auto _ : state) {
        block(*yards[first], spent[first]);
        block(*yards[1 - first], spent[1 - first]);
        first = 1 - first;
    }
    for (Yard *yard : yards)
        checkCarOnGround(state, *yard);
    if (state.iterations() == 0)
        return;

    const double frames = double(state.iterations()) * blockFrames;
    const char *names[2] = {"one", "many"};
    for (int i = 0; i < 2; ++i) {
        const std::string name = names[i];
        state.counters[name + "_wall_ms"] = spent[i].wall * 1e3 / frames;
        state.counters[name + "_process_ms"] = spent[i].process * 1e3 / frames;
        state.counters[name + "_allocs_per_frame"] = double(spent[i].allocated.program()) / frames;
        state.counters[name + "_driver_allocs_per_frame"] = double(spent[i].allocated.driver) / frames;
        Renderer &renderer = yards[i]->shadowed();
        state.counters[name + "_meshes"] = double(renderer.lastGathered().size());
        state.counters[name + "_meshes_drawn"] = double(renderer.lastDrawn().size());
        state.counters[name + "_buffer_sets"] = double(renderer.meshDrawer().buffers().setCount());
    }
    state.counters["fps_ratio"] = spent[1].wall > 0.0 ? spent[0].wall / spent[1].wall : 0.0;
}

void BM_SteadyFrameWithHelp(benchmark::State &state)
{
    Yard *yard = yardFor(state);
    if (!yard)
        return;
    // The panel is rasterised and uploaded here, before the timing.
    yard->frameWithHelp();
    const allocations::Counts counted = countedLoop(state, [yard] { yard->frameWithHelp(); });
    yard->gl().functions().glFinish();
    reportAllocations(state, counted);
    checkCarOnGround(state, *yard);
}

void BM_HelpPanel(benchmark::State &state)
{
    Yard *yard = yardFor(state);
    if (!yard)
        return;
    const bool shown = state.range(2) != 0;
    // The panel is rasterised and uploaded here, before the timing.
    yard->helpPanel(shown);
    const allocations::Counts counted = countedLoop(state, [yard, shown] { yard->helpPanel(shown); });
    reportAllocations(state, counted);
}

void BM_HelpCost(benchmark::State &state)
{
    Yard *yard = yardFor(state);
    if (!yard)
        return;
    QOpenGLFunctions &gl = yard->gl().functions();
    // The panel is rasterised and uploaded here, before the timing.
    yard->frameWithHelp();
    gl.glFinish();

    constexpr int blockFrames = 10;
    struct Spent
    {
        double thread = 0.0;
        double process = 0.0;
    };
    Spent hidden;
    Spent shown;
    auto block = [yard, &gl](bool withHelp, Spent &spent) {
        const double thread = threadCpuSeconds();
        const double process = processCpuSeconds();
        for (int i = 0; i < blockFrames; ++i) {
            if (withHelp)
                yard->frameWithHelp();
            else
                yard->frame();
        }
        gl.glFinish();
        spent.thread += threadCpuSeconds() - thread;
        spent.process += processCpuSeconds() - process;
    };
    // Each kind goes first in every other iteration, so neither always
    // follows the other.
    bool helpFirst = false;
    for ([[maybe_unused]] auto _ : state) {
        block(helpFirst, helpFirst ? shown : hidden);
        block(!helpFirst, helpFirst ? hidden : shown);
        helpFirst = !helpFirst;
    }
    checkCarOnGround(state, *yard);
    if (state.iterations() == 0)
        return;

    const double frames = double(state.iterations()) * blockFrames;
    auto perFrame = [frames](double seconds) { return seconds * 1e6 / frames; };
    auto more = [](double without, double with) { return without > 0.0 ? (with / without - 1.0) * 100.0 : 0.0; };
    state.counters["thread_hidden_us"] = perFrame(hidden.thread);
    state.counters["thread_shown_us"] = perFrame(shown.thread);
    state.counters["thread_more_pct"] = more(hidden.thread, shown.thread);
    state.counters["process_hidden_us"] = perFrame(hidden.process);
    state.counters["process_shown_us"] = perFrame(shown.process);
    state.counters["process_more_pct"] = more(hidden.process, shown.process);
}

void BM_ShadowCost(benchmark::State &state)
{
    Yard *yard = yardFor(state);
    if (!yard)
        return;
    QOpenGLFunctions &gl = yard->gl().functions();
    const int mapSize = int(state.range(2));
    yard->shadowFrame(true, mapSize);
    gl.glFinish();

    constexpr int blockFrames = 10;
    struct Spent
    {
        double process = 0.0;
        double wall = 0.0;
    };
    // Off and on, moving and still.
    Spent spent[2][2];
    auto block = [yard, &gl, mapSize](bool on, bool moving, Spent &into) {
        // The first frame of a block puts the map in the state the block
        // times: drawn for the yard as it stands.
        yard->shadowFrame(false, on ? mapSize : 0);
        gl.glFinish();
        const double process = processCpuSeconds();
        timespec start{};
        clock_gettime(CLOCK_MONOTONIC, &start);
        for (int i = 0; i < blockFrames; ++i)
            yard->shadowFrame(moving, on ? mapSize : 0);
        gl.glFinish();
        timespec end{};
        clock_gettime(CLOCK_MONOTONIC, &end);
        into.process += processCpuSeconds() - process;
        into.wall += double(end.tv_sec - start.tv_sec) + double(end.tv_nsec - start.tv_nsec) * 1e-9;
    };
    // The four kinds in turns, each first in every fourth iteration.
    int first = 0;
    for ([[maybe_unused]] auto _ : state) {
        for (int k = 0; k < 4; ++k) {
            const int kind = (first + k) % 4;
            const bool on = kind & 1;
            const bool moving = kind & 2;
            block(on, moving, spent[on][moving]);
        }
        first = (first + 1) % 4;
    }
    checkCarOnGround(state, *yard);
    if (state.iterations() == 0)
        return;

    const double frames = double(state.iterations()) * blockFrames;
    auto perFrame = [frames](double seconds) { return seconds * 1e6 / frames; };
    state.counters["off_moving_us"] = perFrame(spent[0][1].process);
    state.counters["on_moving_us"] = perFrame(spent[1][1].process);
    state.counters["off_still_us"] = perFrame(spent[0][0].process);
    state.counters["on_still_us"] = perFrame(spent[1][0].process);
    state.counters["wall_off_moving_us"] = perFrame(spent[0][1].wall);
    state.counters["wall_on_moving_us"] = perFrame(spent[1][1].wall);
    state.counters["lookup_us"] = perFrame(spent[1][0].process - spent[0][0].process);
    state.counters["pass_us"] = perFrame((spent[1][1].process - spent[0][1].process)
                                         - (spent[1][0].process - spent[0][0].process));
}

void BM_AntialiasingCost(benchmark::State &state)
{
    Yard *yard = yardFor(state);
    if (!yard)
        return;
    QOpenGLFunctions &gl = yard->gl().functions();
    // Smoothed with as many samples as the view takes here: 4 on llvmpipe.
    struct Candidate
    {
        const char *name;
        std::unique_ptr<Renderer> renderer;
        double wall = 0.0;
        double process = 0.0;
    };
    Candidate candidates[] = {
        {"direct", Yard::makeRenderer({false, false})},
        {"msaa4", Yard::makeRenderer({false, true})},
    };
    // Multisampled as the view's moving pictures are where they fit.
    raiseMovingLevel(*candidates[1].renderer);
    for (Candidate &candidate : candidates) {
        // The objects are made before the timing.
        for (int i = 0; i < laterWarmUpFrames; ++i)
            yard->frameThrough(*candidate.renderer);
    }
    gl.glFinish();

    constexpr int blockFrames = 5;
    constexpr int count = int(std::size(candidates));
    auto block = [yard, &gl](Candidate &candidate) {
        const auto wallBefore = std::chrono::steady_clock::now();
        const double process = processCpuSeconds();
        for (int i = 0; i < blockFrames; ++i)
            yard->frameThrough(*candidate.renderer);
        gl.glFinish();
        candidate.wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
        candidate.process += processCpuSeconds() - process;
    };
    // Each candidate goes first in turn, so none always follows another.
    int first = 0;
    for ([[maybe_unused]] auto _ : state) {
        for (int i = 0; i < count; ++i)
            block(candidates[(first + i) % count]);
        first = (first + 1) % count;
    }
    checkCarOnGround(state, *yard);
    yard->gl().makeCurrent();
    for (Candidate &candidate : candidates)
        candidate.renderer.reset();
    if (state.iterations() == 0)
        return;

    const double frames = double(state.iterations()) * blockFrames;
    const Candidate &direct = candidates[0];
    for (const Candidate &candidate : candidates) {
        const std::string name = candidate.name;
        state.counters[name + "_ms"] = candidate.wall * 1e3 / frames;
        state.counters[name + "_cpu_ms"] = candidate.process * 1e3 / frames;
        if (&candidate != &direct)
            state.counters[name + "_more_pct"] = (candidate.wall / direct.wall - 1.0) * 100.0;
    }
}

void BM_StillRefine(benchmark::State &state)
{
    Yard *yard = yardFor(state);
    if (!yard)
        return;
    const std::unique_ptr<Renderer> renderer = Yard::makeRenderer({true, true});
    if (!renderer || !renderer->refines()) {
        state.SkipWithError("this OpenGL does not refine still pictures");
        return;
    }
    QOpenGLFunctions &gl = yard->gl().functions();
    const QSize size = yard->gl().size();
    constexpr double refreshMs = 1000.0 / 60.0;
    long steps = 0;
    double wall = 0.0;
    double process = 0.0;
    double at60Hz = 0.0;
    for ([[maybe_unused]] auto _ : state) {
        yard->frameThrough(*renderer);
        gl.glFinish();
        while (!renderer->isRefined(size)) {
            const double processBefore = processCpuSeconds();
            const auto start = std::chrono::steady_clock::now();
            yard->refineThrough(*renderer);
            gl.glFinish();
            const double stepMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                                      .count();
            process += processCpuSeconds() - processBefore;
            wall += stepMs;
            at60Hz += std::ceil(stepMs / refreshMs) * refreshMs;
            ++steps;
        }
    }
    if (steps == 0)
        return;
    const double rounds = double(state.iterations());
    state.counters["steps"] = double(steps) / rounds;
    state.counters["step_ms"] = wall / double(steps);
    state.counters["step_cpu_ms"] = process * 1e3 / double(steps);
    state.counters["refined_ms"] = wall / rounds;
    state.counters["at_60hz_ms"] = at60Hz / rounds;
}

// A context without a yard in it, for building and destroying yards.
std::unique_ptr<GLFixture> &bareContext()
{
    static std::unique_ptr<GLFixture> context;
    return context;
}

GLFixture *contextFor(benchmark::State &state)
{
    std::unique_ptr<GLFixture> &context = bareContext();
    if (!context) {
        context = std::make_unique<GLFixture>(QSize(64, 64));
        if (context->isValid())
            context->bind();
    }
    if (!context->isValid()) {
        state.SkipWithError(qPrintable(QStringLiteral("no GL context: ") + context->error()));
        return nullptr;
    }
    context->makeCurrent();
    return context.get();
}

void BM_YardBuild(benchmark::State &state)
{
    GLFixture *gl = contextFor(state);
    if (!gl)
        return;
    allocations::Counts counted;
    for ([[maybe_unused]] auto _ : state) {
        allocations::Scope scope;
        auto scene = std::make_unique<Scene>();
        benchmark::DoNotOptimize(scene.get());
        const allocations::Counts one = scope.counted();
        counted.news += one.news;
        counted.mallocs += one.mallocs;
        counted.driver += one.driver;
        state.PauseTiming();
        scene.reset();
        gl->functions().glFinish();
        state.ResumeTiming();
    }
    if (allocations::isAvailable()) {
        using benchmark::Counter;
        state.counters["allocs_per_build"] = Counter(double(counted.program()), Counter::kAvgIterations);
        state.counters["driver_allocs_per_build"] = Counter(double(counted.driver), Counter::kAvgIterations);
    }
}

void BM_YardDestroy(benchmark::State &state)
{
    GLFixture *gl = contextFor(state);
    if (!gl)
        return;
    for ([[maybe_unused]] auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<Scene>();
        gl->functions().glFinish();
        state.ResumeTiming();
        scene.reset();
    }
}

void BM_ShaderLoad(benchmark::State &state)
{
    GLFixture *gl = contextFor(state);
    if (!gl)
        return;
    for ([[maybe_unused]] auto _ : state) {
        DiffuseShader shader;
        shader.load();
        benchmark::DoNotOptimize(shader.programId());
    }
}

// The view's restored size inside its 400x300 window, and its size maximized
// on a 1280x800 screen under a window manager.
void bothSizes(benchmark::internal::Benchmark *b)
{
    b->Args({378, 278})->Args({1258, 759});
}

// Also maximized on 1920x1080 and 2560x1440 screens.
void allSizes(benchmark::internal::Benchmark *b)
{
    bothSizes(b);
    b->Args({1898, 1039})->Args({2538, 1399});
}

// The audio thread's work: one buffer of 1024 stereo frames at 48000 a second
// (21.3 ms of sound), as SDL's callback asks for it, with every sound of the
// yard playing at once: the engine at full speed, the slewing motor, the
// hydraulics, the compactor's plates, and the crush, the clank and the thud
// started again every 8 buffers so that they always play. core_pct is the
// thread's CPU time over the time the sound lasts: its share of one core.
void BM_MixBuffer(benchmark::State &state)
{
    constexpr int sampleRate = 48000;
    constexpr int frames = 1024;
    Mixer mixer(sampleRate);
    SoundScene scene;
    scene.yard = true;
    scene.listener = QVector3D(20.0f, 20.0f, 10.0f);
    scene.listenerRight = QVector3D(0.447f, 0.0f, -0.894f);
    scene.places[SoundPlace::CraneMotor] = QVector3D(0.0f, 2.0f, 2.0f);
    scene.places[SoundPlace::Hook] = QVector3D(-5.0f, 1.5f, 0.0f);
    scene.places[SoundPlace::Compactor] = QVector3D(6.0f, 0.0f, -5.0f);
    for (const SoundRow &row : soundTable())
        scene.work[row.sound] = 1.0f;
    std::vector<std::int16_t> buffer(2 * frames);
    mixer.mix(scene, buffer.data(), frames);
    int played = 0;
    const double cpuBefore = threadCpuSeconds();
    const allocations::Counts counted = countedLoop(state, [&] {
        if (++played % 8 == 1) {
            for (std::uint32_t &starts : scene.starts)
                ++starts;
        }
        mixer.mix(scene, buffer.data(), frames);
        benchmark::DoNotOptimize(buffer.data());
    });
    const double soundSeconds = double(state.iterations()) * frames / sampleRate;
    state.counters["core_pct"] = (threadCpuSeconds() - cpuBefore) / soundSeconds * 100.0;
    reportAllocations(state, counted);
}

// What the sound adds to the GUI thread's frame: reading the yard after it
// (events, cameras, places) and posting the result under the lock.
void BM_SoundPost(benchmark::State &state)
{
    Yard *yard = yardFor(state);
    if (!yard)
        return;
    YardSound sound;
    SoundPost post;
    SoundScene taken;
    const allocations::Counts counted = countedLoop(state, [&] {
        sound.listen(yard->scene());
        post.post(sound.scene());
    });
    post.take(taken);
    benchmark::DoNotOptimize(taken);
    reportAllocations(state, counted);
}

// What recording adds to a frame: the frame's value written into the
// record's buffer, and once a second of frames the buffer to the file, as
// the run writes it. Frames of 16 ms with the drive and a slew held, the
// arg's number of them with the mouse dragging as well; bytes_per_minute is
// the record's size for a minute of such frames.
void BM_RecordFrame(benchmark::State &state)
{
    QTemporaryDir folder;
    RecordWriter writer;
    runrecord::Header header;
    if (!folder.isValid() || !writer.open(folder.filePath(QStringLiteral("bench.mavlerun")), header)) {
        state.SkipWithError("cannot write a record");
        return;
    }
    Input held;
    held.frameMs = 16;
    held.controls.set(Control::Drive, 1.0f);
    held.controls.set(Control::SlewLeft, 1.0f);
    Input dragging = held;
    dragging.camera.drag(0.01f, -0.005f);
    const bool drag = state.range(0) != 0;
    // The first second reaches the file before the loop, so that the loop's
    // buffer is as warm as a run's.
    for (int i = 0; i < 63; ++i)
        writer.write(held);
    const std::int64_t before = writer.bytesWritten();
    const std::int64_t framesBefore = writer.framesWritten();
    const allocations::Counts counted = countedLoop(state, [&] { writer.write(drag ? dragging : held); });
    writer.flush();
    const double frames = double(writer.framesWritten() - framesBefore);
    if (frames > 0)
        state.counters["bytes_per_minute"] = double(writer.bytesWritten() - before) / frames * (60000.0 / 16.0);
    reportAllocations(state, counted);
}

} // namespace

BENCHMARK(BM_RecordFrame)->Arg(0)->Arg(1)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_ScenePasses)->Args({378, 278})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameUniforms)->Args({378, 278})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawSubmit)->Apply(bothSizes)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_DrawFinish)->Apply(allSizes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SteadyFrame)->Apply(allSizes)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_SteadyFrameWithHelp)->Apply(allSizes)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_SteadyFrameOfCars)
    ->Args({1258, 759, 100, 0})
    ->Args({1258, 759, 100, 1})
    ->Args({1898, 1039, 100, 1})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(BM_YardOfCars)->Args({1898, 1039, 100})->Unit(benchmark::kMillisecond)->UseRealTime();
// The two again with the CPU time of the whole process, the software
// renderer's own threads included: what a frame costs the machine.
BENCHMARK(BM_SteadyFrame)->Apply(allSizes)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_SteadyFrameWithHelp)->Apply(allSizes)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_HelpPanel)
    ->Args({378, 278, 0})
    ->Args({378, 278, 1})
    ->Args({1258, 759, 0})
    ->Args({1258, 759, 1})
    ->Unit(benchmark::kMicrosecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_HelpCost)->Apply(allSizes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ShadowCost)
    ->Args({1258, 759, ShadowMap::defaultSize})
    ->Args({1898, 1039, ShadowMap::defaultSize})
    ->Args({2538, 1399, ShadowMap::defaultSize})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// The map's side tried at the middle size.
BENCHMARK(BM_ShadowCost)
    ->Args({1898, 1039, 512})
    ->Args({1898, 1039, 2048})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_AntialiasingCost)->Apply(allSizes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StillRefine)->Apply(allSizes)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_YardBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_YardDestroy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShaderLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MixBuffer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SoundPost)->Args({378, 278})->Unit(benchmark::kNanosecond);

int main(int argc, char **argv)
{
    // MAVLE_BENCH_TRIM_THRESHOLD=bytes: mallopt(M_TRIM_THRESHOLD, bytes), to
    // time the frame with the C library keeping the top of its heap between
    // frames rather than giving it back after each.
    if (const int trim = qEnvironmentVariableIntValue("MAVLE_BENCH_TRIM_THRESHOLD"); trim > 0)
        mallopt(M_TRIM_THRESHOLD, trim);
    benchmark::Initialize(&argc, argv);
    QGuiApplication application(argc, argv);
    // The help in the user's language, as the program shows it (LANGUAGE=de
    // measures the German panel).
    installTranslations();
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    {
        GLFixture probe(QSize(1, 1));
        if (probe.isValid()) {
            const auto text = [&](GLenum name) {
                return reinterpret_cast<const char *>(probe.functions().glGetString(name));
            };
            benchmark::AddCustomContext("GL_RENDERER", text(GL_RENDERER));
            benchmark::AddCustomContext("GL_VERSION", text(GL_VERSION));
        }
        allocations::noteDriverLibraries();
    }
    benchmark::AddCustomContext("allocation_counting", allocations::isAvailable() ? "on" : "off (sanitizer build)");
    const QByteArray trim = qgetenv("MAVLE_BENCH_TRIM_THRESHOLD");
    benchmark::AddCustomContext("trim_threshold", trim.isEmpty() ? "default" : trim.toStdString());
    benchmark::RunSpecifiedBenchmarks();
    // Every GL object before its context, every context before the application.
    yards().clear();
    bareContext().reset();
    benchmark::Shutdown();
    return 0;
}
