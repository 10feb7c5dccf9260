// The render tool's file handling on a large frame: render_frame run on an
// 8000x8000 pair of 8-bit PNG files, its wall time and peak resident memory,
// against what it cannot do without, measured in the same run:
//   memory  the three host frames (source, reference, output);
//   time    OpenImageIO's own read of both files into one buffer each, its
//           write of an output of the same size, and the render alone
//           through the same module, on frames already in memory.
// The limits: peak memory at most 1.25 x the three frames + 64 MiB, wall
// time at most 1.3 x the sum of the floors. Each figure is the median of the
// repetitions. Run by scripts/bench.sh --files, never by the tests; the exit
// status is 1 when a limit is not met.
//
//   file_bench [--size N] [--repetitions N] [--module FILE] [--dir DIR] [--keep]
// --keep leaves the pair in DIR, and a later run with it uses them again.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <OpenImageIO/imageio.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench/bench_frames.h"
#include "tools/render_frame/effect_session.h"
#include "tools/render_frame/frame_host.h"
#include "tools/render_frame/frame_limits.h"
#include "tools/render_frame/host_image_files.h"
#include "tools/render_frame/render_commands.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kMemoryRatio = 1.25;
constexpr double kMemoryAllowanceMiB = 64;
constexpr double kTimeRatio = 1.3;

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// A footage-like 8-bit frame written as a straight RGBA PNG, through the
// tool's own writer.
void WriteFootagePng(const std::string& path, A_long size, const FrameLook& look, std::uint64_t seed) {
    const BenchFrame<PF_Pixel8> frame = MakeFootageFrame<PF_Pixel8>(size, size, look, seed);
    HostImage image(BitDepth::Eight, size, size);
    std::copy_n(frame.pixels(), frame.pixel_count(), image.Pixels<PF_Pixel8>().data());
    WriteHostImage(image, false, path, path, [](long) {});
}

// OpenImageIO reading the whole file into one buffer of its own samples.
double OiioRead(const std::string& path) {
    const Clock::time_point start = Clock::now();
    OIIO::ImageSpec config;
    config.attribute("oiio:UnassociatedAlpha", 1);
    std::unique_ptr<OIIO::ImageInput> input = OIIO::ImageInput::open(path, &config);
    if (!input) throw std::runtime_error("cannot open " + path + ": " + OIIO::geterror());
    const OIIO::ImageSpec& spec = input->spec();
    std::vector<unsigned char> samples(std::size_t(spec.width) * spec.height * spec.nchannels);
    if (!input->read_image(0, 0, 0, spec.nchannels, OIIO::TypeDesc::UINT8, samples.data())) {
        throw std::runtime_error("cannot read " + path + ": " + input->geterror());
    }
    input->close();
    return Seconds(start);
}

// OpenImageIO writing a straight RGBA 8-bit PNG of `size` x `size` from one
// buffer (the samples are those of a footage frame).
double OiioWrite(const std::string& path, A_long size, const std::vector<unsigned char>& samples) {
    const Clock::time_point start = Clock::now();
    std::unique_ptr<OIIO::ImageOutput> output = OIIO::ImageOutput::create(path);
    OIIO::ImageSpec spec(size, size, 4, OIIO::TypeDesc::UINT8);
    spec.alpha_channel = 3;
    spec.attribute("oiio:UnassociatedAlpha", 1);
    if (!output || !output->open(path, spec) || !output->write_image(OIIO::TypeDesc::UINT8, samples.data()) ||
        !output->close()) {
        throw std::runtime_error("cannot write " + path);
    }
    return Seconds(start);
}

// The render alone, through the module, of frames already in memory.
double RenderAlone(const std::string& module, HostImage& source, HostImage& reference) {
    EffectSession session(module);
    session.GlobalSetup();
    const std::vector<PF_ParamDef> params = session.ParamsSetup();
    HostImage output(source.depth(), source.width(), source.height());
    FrameHost host(source, reference, output, 100, OutputOrigin{}, params);
    const Clock::time_point start = Clock::now();
    RenderThroughEffect(session, host, RenderPath::Smart, source.depth());
    const double seconds = Seconds(start);
    session.GlobalSetdown();
    return seconds;
}

struct ToolRun {
    double seconds;
    double peak_mib;
};

// The peak resident memory of a running process, from the kernel.
// (The rusage of wait4 will not do: a child started by posix_spawn shares
// this process's memory until it execs, and its peak counts this
// process's.)
double PeakMiB(pid_t pid) {
    std::FILE* status = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
    if (status == nullptr) return 0;
    char line[256];
    double kib = 0;
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, "VmHWM:", 6) == 0) kib = std::atof(line + 6);
    }
    std::fclose(status);
    return kib / 1024.0;
}

// render_frame as a user runs it; its peak resident memory watched as it
// runs (the peak only grows, so the last reading before it ends is the
// highest but for its last few milliseconds, spent writing).
ToolRun RunTool(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        throw std::runtime_error("cannot start " + arguments[0]);
    }
    double peak = 0;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        peak = std::max(peak, PeakMiB(pid));
        usleep(10000);
    }
    const double seconds = Seconds(start);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("render_frame failed");
    return {seconds, peak};
}

std::string Value(int& i, int argc, char** argv) {
    if (i + 1 >= argc) throw std::invalid_argument(std::string(argv[i]) + " needs a value");
    return argv[++i];
}

}  // namespace

int main(int argc, char** argv) {
    A_long size = 8000;
    int repetitions = 3;
    std::string module = VARNHOLT_MODULE;
    fs::path dir = FILE_BENCH_DIR;
    bool keep = false;
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string arg = argv[i];
            if (arg == "--size") size = std::stoi(Value(i, argc, argv));
            else if (arg == "--repetitions") repetitions = std::stoi(Value(i, argc, argv));
            else if (arg == "--module") module = Value(i, argc, argv);
            else if (arg == "--dir") dir = Value(i, argc, argv);
            else if (arg == "--keep") keep = true;
            else throw std::invalid_argument("unknown argument " + arg);
        }
        fs::create_directories(dir);
        const std::string source = dir / "source.png", reference = dir / "reference.png",
                          output = dir / "output.png", oiio_output = dir / "oiio_output.png";
        if (!keep || !fs::exists(source) || !fs::exists(reference)) {
            std::printf("Writing an %dx%d 8-bit pair into %s ...\n", size, size, dir.c_str());
            std::fflush(stdout);
            WriteFootagePng(source, size, kCoolSource, 1);
            WriteFootagePng(reference, size, kWarmReference, 2);
        }

        // The frames the render alone takes, and samples for the write
        // alone: read once, outside the timings.
        ImageFileReader source_file(source, "source"), reference_file(reference, "reference");
        HostImage source_image = ReadHostImage(source_file, BitDepth::Eight, [](long) {});
        HostImage reference_image = ReadHostImage(reference_file, BitDepth::Eight, [](long) {});
        const auto* bytes = reinterpret_cast<const unsigned char*>(source_image.Pixels<PF_Pixel8>().data());
        const std::vector<unsigned char> samples(bytes, bytes + std::size_t(size) * size * 4);

        std::vector<double> read_seconds, write_seconds, render_seconds, tool_seconds, tool_mib;
        for (int r = 0; r < repetitions; ++r) {
            read_seconds.push_back(OiioRead(source) + OiioRead(reference));
            write_seconds.push_back(OiioWrite(oiio_output, size, samples));
            render_seconds.push_back(RenderAlone(module, source_image, reference_image));
            const ToolRun run = RunTool({RENDER_FRAME_TOOL, "--module", module, "--source", source, "--reference",
                                         reference, "--output", output});
            tool_seconds.push_back(run.seconds);
            tool_mib.push_back(run.peak_mib);
            std::printf("repetition %d: OpenImageIO read %.2f s, write %.2f s, render %.2f s; render_frame %.2f s, "
                        "%.0f MiB\n",
                        r + 1, read_seconds.back(), write_seconds.back(), render_seconds.back(), run.seconds,
                        run.peak_mib);
            std::fflush(stdout);
        }
        for (const std::string& file : {output, oiio_output}) fs::remove(file);
        if (!keep) {
            for (const std::string& file : {source, reference}) fs::remove(file);
        }

        const double frames_mib = 3.0 * double(size) * size * HostPixelBytes(BitDepth::Eight) / (1024.0 * 1024.0);
        const double memory_limit = kMemoryRatio * frames_mib + kMemoryAllowanceMiB;
        const double floor = Median(read_seconds) + Median(write_seconds) + Median(render_seconds);
        const double time_limit = kTimeRatio * floor;
        const double peak = Median(tool_mib), seconds = Median(tool_seconds);
        std::printf("\nMedians of %d repetitions, %dx%d 8-bit, smart render, Amount 100:\n", repetitions, size, size);
        std::printf("  OpenImageIO: read both %.2f s, write the output %.2f s; the render alone %.2f s; sum %.2f s\n",
                    Median(read_seconds), Median(write_seconds), Median(render_seconds), floor);
        std::printf("  render_frame: %.2f s = %.2f x the sum (limit %.1f x: %s)\n", seconds, seconds / floor,
                    kTimeRatio, seconds <= time_limit ? "met" : "NOT MET");
        std::printf("  render_frame: peak resident %.0f MiB = %.2f x the three host frames (%.0f MiB) + 64 MiB "
                    "(limit %.2f x + 64 MiB = %.0f MiB: %s)\n",
                    peak, (peak - kMemoryAllowanceMiB) / frames_mib, frames_mib, kMemoryRatio, memory_limit,
                    peak <= memory_limit ? "met" : "NOT MET");
        return seconds <= time_limit && peak <= memory_limit ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "file_bench: %s\n", e.what());
        return 2;
    }
}
