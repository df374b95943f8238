#pragma once
// Internal to platform/ui: the count behind LiveDrawingObjects. Every drawing object counts
// itself in its constructors and out in its destructor.
namespace plat::live {

void Created();
void Destroyed();

// Counts one object for as long as it lives; a member of each counted type.
struct Counted {
    Counted() { Created(); }
    Counted(const Counted&) { Created(); }
    Counted& operator=(const Counted&) = default;
    ~Counted() { Destroyed(); }
};

}  // namespace plat::live
