// A shared object that loads but exports neither of an effect's entries.
extern "C" __attribute__((visibility("default"))) int NotAnEffect() { return 0; }
