// Linked into render_frame only under AddressSanitizer. OpenImageIO's PNG
// reader leaks the text of its error when libpng gives up on a damaged file
// (a truncated one, say): libpng's long jump skips the string's destructor
// inside the library. The leak is the library's, of a few bytes, once per
// failed file; it is left out of the leak report. Finding the library's
// frame in an allocation's stack needs the slow unwinder, since the
// library is built without frame pointers; the tool allocates seldom, so
// it costs little. The count of leaks left out is not printed either, so
// that a failure stays one line. Exported, for the sanitizer's runtime
// to find.
#define SANITIZER_HOOK extern "C" __attribute__((visibility("default")))

SANITIZER_HOOK const char* __asan_default_options() { return "fast_unwind_on_malloc=0:print_suppressions=0"; }

SANITIZER_HOOK const char* __lsan_default_suppressions() {
    return "leak:OpenImageIO_v2_4::PNGInput::PngReadCallback\n";
}
