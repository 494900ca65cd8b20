/* A tiny plug-in for the library loader's tests. */
__attribute__((visibility("default"))) int fixture_answer(void) { return 42; }
