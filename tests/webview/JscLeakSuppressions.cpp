// Under LeakSanitizer: JavaScriptCore keeps process-wide allocations (its heap's own tables) that
// it never frees; those are not leaks of ours.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libjavascriptcoregtk-4.1.so\n";
}
#endif
