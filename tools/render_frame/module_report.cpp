/*
 * Reports what an effect module says about itself and checks it against the PiPL resource of its
 * Windows build. PrintModuleInfo prints the registration, then runs global setup and parameter
 * setup on the session and ends it with GlobalSetdown. Only after that does it read and print the
 * resource, so a missing or unreadable Windows module fails after the effect's own listing has
 * been printed. Disagreements compares each expected PiPL property, as text, with the value
 * formatted from the registration or the global setup report. It returns one message for each key
 * that is missing or differs.
 */
#include "tools/render_frame/module_report.h"

#include <filesystem>
#include <stdexcept>

#include "tools/render_frame/host_names.h"
#include "tools/pe_image/pe_image.h"
#include "tools/render_frame/pipl_properties.h"

namespace {

// Where the host looks for an effect's PiPL resource.
constexpr char kPiplType[] = "PIPL";
constexpr std::uint16_t kPiplId = 16000;
constexpr std::uint16_t kEnglishUnitedStates = 1033;

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

void PrintField(std::ostream& out, const std::string& name, const std::string& value) {
    // Pads the name to 20 characters so the values line up: "kind" gets 16 spaces, and a name of
    // 20 or more characters gets just one.
    out << "  " << name << std::string(name.size() < 20 ? 20 - name.size() : 1, ' ') << value << "\n";
}

std::string DescribeParam(const PF_ParamDef& def) {
    const std::string head = Quoted(def.name) + ", id " + std::to_string(def.uu.id) + ", ";
    switch (def.param_type) {
        case PF_Param_LAYER:
            return "layer " + head + "default " +
                   (def.u.ld.dephault == PF_LayerDefault_NONE ? "none" : std::to_string(def.u.ld.dephault));
        case PF_Param_SLIDER: {
            const PF_SliderDef& s = def.u.sd;
            return "slider " + head + "valid " + std::to_string(s.valid_min) + " to " + std::to_string(s.valid_max) +
                   ", slider " + std::to_string(s.slider_min) + " to " + std::to_string(s.slider_max) +
                   ", default " + std::to_string(s.dephault) + ", value " + std::to_string(s.value);
        }
        default: return "type " + std::to_string(def.param_type) + " " + head;
    }
}

// What each property must say, given what the running effect said.
std::vector<std::string> Disagreements(const std::vector<PiplProperty>& properties, const Registration& r,
                                       const GlobalSetupReport& setup) {
    // key is the four-character PiPL key and expected is the text the running effect gives. read
    // turns the property's data into text of the same form, and source names where expected came
    // from, for the message.
    struct Expectation {
        const char* key;
        std::string expected;
        std::string (*read)(const PiplProperty&);
        const char* source;
    };
    // Both sides are compared as text made by the same formatters. For example, eSVR's 16-bit
    // words 13 and 27 read as "13.27", which matches an api_version of 13 and an api_subversion of
    // 27.
    auto number = [](const PiplProperty& p) { return std::to_string(Word32(p)); };
    auto pair = [](const PiplProperty& p) { return std::to_string(Word16(p, 0)) + "." + std::to_string(Word16(p, 1)); };
    auto version = [](const PiplProperty& p) { return DescribeVersion(Word32(p)); };
    auto flags = [](const PiplProperty& p) { return DescribeOutFlags(PF_OutFlags(Word32(p))); };
    auto flags2 = [](const PiplProperty& p) { return DescribeOutFlags2(PF_OutFlags2(Word32(p))); };
    const Expectation expectations[] = {
        {"kind", FourCharCode(r.kind), CodeText, "registration"},
        {"name", r.display_name, CountedText, "registration"},
        {"catg", r.category, CountedText, "registration"},
        {"8664", r.entry_point_name, TerminatedText, "registration"},
        {"eSVR", std::to_string(r.api_version) + "." + std::to_string(r.api_subversion), pair, "registration"},
        {"eVER", DescribeVersion(setup.version), version, "global setup"},
        {"eGLO", DescribeOutFlags(setup.out_flags), flags, "global setup"},
        {"eGL2", DescribeOutFlags2(setup.out_flags2), flags2, "global setup"},
        {"eMNA", r.match_name, CountedText, "registration"},
        {"aeFL", std::to_string(r.reserved_info), number, "registration"},
        {"eURL", r.support_address, CountedText, "registration"},
    };
    std::vector<std::string> disagreements;
    for (const Expectation& e : expectations) {
        const PiplProperty* found = nullptr;
        // When a key occurs more than once, the last occurrence is the one compared.
        for (const PiplProperty& p : properties) {
            if (p.key == e.key) found = &p;
        }
        if (found == nullptr) {
            disagreements.push_back("the PiPL resource has no '" + std::string(e.key) + "' property");
            continue;
        }
        // A reader throws std::runtime_error when the data does not hold its value; that error
        // propagates out of PrintModuleInfo rather than becoming a disagreement.
        const std::string said = e.read(*found);
        if (said != e.expected) {
            disagreements.push_back("PiPL '" + std::string(e.key) + "' says " + Quoted(said) + ", " + e.source +
                                    " says " + Quoted(e.expected));
        }
    }
    return disagreements;
}

}  // namespace

void PrintAbout(EffectSession& session, std::ostream& out) {
    std::string text = session.About();
    for (char& c : text) {
        // Only carriage returns are replaced, so a "\r\n" pair becomes two line breaks.
        if (c == '\r') c = '\n';
    }
    out << text << "\n";
}

std::vector<std::string> PrintModuleInfo(EffectSession& session, const std::string& windows_module,
                                         std::ostream& out) {
    const Registration& r = session.registration();
    out << "Registration\n";
    PrintField(out, "display name", Quoted(r.display_name));
    PrintField(out, "match name", Quoted(r.match_name));
    PrintField(out, "category", Quoted(r.category));
    PrintField(out, "entry point", Quoted(r.entry_point_name));
    PrintField(out, "kind", Quoted(FourCharCode(r.kind)));
    PrintField(out, "API version", std::to_string(r.api_version) + "." + std::to_string(r.api_subversion));
    PrintField(out, "reserved info", std::to_string(r.reserved_info));
    PrintField(out, "support address", Quoted(r.support_address));

    // The report is kept past GlobalSetdown, because Disagreements compares the resource against
    // it.
    const GlobalSetupReport setup = session.GlobalSetup();
    out << "Global setup\n";
    PrintField(out, "version", DescribeVersion(setup.version));
    PrintField(out, "flags", DescribeOutFlags(setup.out_flags));
    PrintField(out, "second flags", DescribeOutFlags2(setup.out_flags2));

    const std::vector<PF_ParamDef> params = session.ParamsSetup();
    out << "Parameters (index 0 is the host's input layer)\n";
    // The vector's first element is printed as 1, because index 0 of the parameter list is the
    // host's input layer.
    for (std::size_t i = 0; i < params.size(); ++i) out << "  " << i + 1 << "  " << DescribeParam(params[i]) << "\n";
    session.GlobalSetdown();

    // Throws std::runtime_error when the file is missing, is not a PE file or lacks this resource;
    // ParsePipl throws when the bytes are not a property list.
    const std::vector<std::uint8_t> bytes = ReadPeResource(windows_module, kPiplType, kPiplId, kEnglishUnitedStates);
    const std::vector<PiplProperty> properties = ParsePipl(bytes);
    out << "PiPL resource of " << windows_module << " (type \"" << kPiplType << "\", id " << kPiplId
        << ", language " << kEnglishUnitedStates << ", " << bytes.size() << " bytes, " << properties.size()
        << " properties)\n";
    for (const PiplProperty& p : properties) out << "  " << DescribePiplProperty(p) << "\n";

    // Comparing last lets the full listing print even when the effect and the resource disagree.
    return Disagreements(properties, r, setup);
}

std::string DefaultWindowsModule(const std::string& native_module) {
    namespace fs = std::filesystem;
    // Example: "build/native/plugins/Blur.so" is made absolute and normalized, so any ".." is
    // resolved first. Three parents up is the build directory, which gives
    // ".../build/windows/plugins/Blur.aex", and the stem drops ".so".
    const fs::path native = fs::absolute(native_module).lexically_normal();
    const fs::path build = native.parent_path().parent_path().parent_path();
    return (build / "windows" / "plugins" / native.stem()).string() + ".aex";
}
