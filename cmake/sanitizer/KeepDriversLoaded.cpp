// Linked into sanitizer builds of the tests and of the game executable only. GL and audio drivers are loaded
// with dlopen and unloaded at exit; once unloaded, the leak checker cannot name the frames of what they still
// hold and reports it as leaks of unknown modules. Keeping every library loaded lets the suppression file
// name the driver instead.
extern "C" int dlclose(void*) { return 0; }
