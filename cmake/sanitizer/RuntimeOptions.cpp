// Linked into sanitizer builds of the tests and of the game executable only: defaults of the sanitizer
// runtime that every such program needs however it is started (ctest, a test that spawns the game, a
// shell). Options given in ASAN_OPTIONS still add to these.
//
// intercept_tls_get_addr=0: the runtime of g++ 12 (and clang before 17) records each thread-local block
// that glibc allocates for a dlopen'ed library (Mesa's driver, libcurl) and, when the block happens to
// start 16 bytes into a page, takes the 16 bytes in front of it for a header glibc stopped writing in
// 2.25. Those bytes are the allocator's own chunk header, so the leak checker's tracer later scans a
// range made of them and dies of SIGSEGV at exit ("Tracer caught signal 11"): 2 of 300 screenshot runs
// of the game did so. Without the interception those blocks are not scanned for
// pointers; the static thread-local storage of our own code is scanned as before.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
