// Built into the program and every test program (not into a library, where nothing would
// pull it in): LeakSanitizer asks the executable itself for its suppressions.
#if defined(__SANITIZE_ADDRESS__)
// Fontconfig holds its configuration through pointers LeakSanitizer cannot follow, so
// every process that looked up a font would report it as leaked at exit.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }
#endif
