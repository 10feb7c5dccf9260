// Build helper: writes an effect's PiPL resource as a resource script.
// Usage: write_pipl_rc OUTPUT.rc DISPLAY_NAME MATCH_NAME
#include <cstdio>
#include <exception>
#include <fstream>

#include "shell/pipl_encoding.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s OUTPUT.rc DISPLAY_NAME MATCH_NAME\n", argv[0]);
        return 2;
    }
    try {
        const std::vector<std::uint8_t> bytes = EncodePipl(argv[2], argv[3]);
        // The resource compiler writes numbers as 16-bit little-endian words;
        // the encoding always has an even length.
        if (bytes.size() % 2 != 0) throw std::logic_error("PiPL of odd length");
        std::ofstream rc(argv[1], std::ios::binary);
        rc << "// Generated at build time; edit the effect's names or the shell's constants instead.\n"
           << "LANGUAGE 0x09, 0x01\n"
           << kPiplResourceId << " \"PIPL\"\nBEGIN\n";
        for (std::size_t i = 0; i < bytes.size(); i += 2) {
            char word[16];
            std::snprintf(word, sizeof word, "0x%02X%02X", bytes[i + 1], bytes[i]);
            rc << (i % 16 == 0 ? "  " : "") << word << (i + 2 < bytes.size() ? "," : "")
               << (i % 16 == 14 || i + 2 == bytes.size() ? "\n" : " ");
        }
        rc << "END\n";
        if (!rc) throw std::runtime_error(std::string("cannot write ") + argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "write_pipl_rc: %s\n", e.what());
        return 1;
    }
    return 0;
}
