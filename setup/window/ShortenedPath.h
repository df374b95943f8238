#pragma once
// A long path shown in a small place: its start and its end, with "…" in between. Pure functions;
// any thread.
#include <functional>
#include <string>

// `path` cut to `keep` of its characters around a "…" in its middle; the end keeps the larger
// half, as the file's own name matters most. The path itself when it has no more than `keep`.
std::wstring ShortenInMiddle(const std::wstring& path, size_t keep);

// The longest of those forms of `path` for which `fits` holds, the whole path when it fits; "…"
// alone when none does. `fits` is taken to hold for every form shorter than one it holds for.
std::wstring LongestFittingForm(const std::wstring& path,
                                const std::function<bool(const std::wstring&)>& fits);
