#pragma once
// Writes a buffer to a stdio file in 1 MiB slices: one huge write is markedly slower on Linux
// than the same bytes in slices that the kernel's page cache takes in stride. Any thread.
#include <cstddef>
#include <cstdio>

// True when every byte was written.
bool WriteAll(FILE* file, const void* data, size_t size);
