// Under LeakSanitizer: JavaScriptCore keeps allocations of its own (its heap's tables, held in
// memory that the sanitizer does not scan) that it never frees; those are not leaks of ours. Only
// what the library allocated itself is let go: allocation stacks are cut to the allocator and its
// direct caller, so a leak that our code makes inside a bridge call, which the engine calls, names
// our function and is reported.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options() {
    return "malloc_context_size=2";
}

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libjavascriptcoregtk-4.1.so\n";
}
#endif
