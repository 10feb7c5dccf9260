// sample_scene DIRECTORY: writes the bundled sample pair, source.png (a
// cool, flat morning) and reference.png (a warm, contrasty evening), 8-bit
// opaque PNG files drawn by this program, so that they need no licence.
#include <cstdio>
#include <memory>
#include <string>

#include <OpenImageIO/imageio.h>

#include "tools/sample_scene/scene.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 180;

bool WritePng(const std::string& path, const SceneLook& look) {
    const std::vector<std::uint8_t> pixels = DrawScene(look, kWidth, kHeight);
    std::unique_ptr<OIIO::ImageOutput> output = OIIO::ImageOutput::create(path);
    const OIIO::ImageSpec spec(kWidth, kHeight, 3, OIIO::TypeDesc::UINT8);
    if (!output || !output->open(path, spec) || !output->write_image(OIIO::TypeDesc::UINT8, pixels.data()) ||
        !output->close()) {
        std::fprintf(stderr, "sample_scene: cannot write '%s': %s\n", path.c_str(),
                     output ? output->geterror().c_str() : OIIO::geterror().c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: sample_scene DIRECTORY\n");
        return 2;
    }
    const std::string directory = argv[1];
    const bool written = WritePng(directory + "/source.png", CoolMorning()) &&
                         WritePng(directory + "/reference.png", WarmEvening());
    return written ? 0 : 1;
}
