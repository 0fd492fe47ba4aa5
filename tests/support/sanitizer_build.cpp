// Linked into the test programs of the sanitizer build only.

// The GL drivers and the D-Bus library are unloaded at exit while memory they
// allocated is still referenced only from their own data; once unmapped, the
// leak checker sees those blocks as lost. Keeping every library loaded leaves
// them reachable, so the leak checker stays on for our own code.
extern "C" int dlclose(void*)
{
    return 0;
}

// An impossible allocation fails as it does without the sanitizer (null from
// malloc, which our buffers turn into the standard allocation failure)
// instead of ending the program, so the tests of that path run here too.
// ASAN_OPTIONS still overrides this.
extern "C" const char* __asan_default_options()
{
    return "allocator_may_return_null=1";
}
