// A text the plug-in hands back from malloc, freed when its holder goes out of scope.
#pragma once

#include <cstdlib>

struct Owned {
    explicit Owned(char *owned) : text(owned) {}
    ~Owned() { std::free(text); }
    Owned(const Owned &) = delete;
    Owned &operator=(const Owned &) = delete;
    char *text;
};
