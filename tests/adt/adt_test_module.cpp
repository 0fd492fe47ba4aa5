// A library the call-stack tests load while running, to print a frame in a
// module that was not mapped when the process's symbols were first looked up.

extern "C" [[gnu::noinline, gnu::visibility("default")]] int vuroTestModuleFunction(int x)
{
    asm volatile("" ::: "memory");
    return x * 5 + 2;
}
