// Leak checking in sanitizer builds: fontconfig, which Qt's platform plug-ins load, keeps caches
// for the life of the process and never frees them. Every program on the host library gets this
// list; without a sanitizer nothing reads it.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
