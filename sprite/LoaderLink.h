// The one thing the sprite layer asks of the data loader, which lives in the
// layer above and so cannot be included here: the name table of the sprites
// a container's sub-script made. The loader's layer installs the accessor
// once, before its first load; calls still go downward only.
#pragma once

class DataLoader;

namespace lang {
class Hashtable;
}

class LoaderLink {
public:
    // Answers the loader's name table (borrowed), or null.
    using NamesAccessor = lang::Hashtable* (*)(DataLoader* loader);

    // Installs the accessor (null removes it); answers the previous one.
    static NamesAccessor setNamesAccessor(NamesAccessor accessor);
    // The name table of `loader`, borrowed; null without a loader or an
    // installed accessor.
    static lang::Hashtable* namesOf(DataLoader* loader);
};
