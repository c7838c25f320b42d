// A shared library that the library tests load from beside the test program.
extern "C" int ProbeLibraryAnswer() { return 4711; }
