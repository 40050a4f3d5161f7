// LoaderLink: the installed accessor, read by any thread that loads data.
#include "sprite/LoaderLink.h"

#include <atomic>

namespace {

std::atomic<LoaderLink::NamesAccessor> installedAccessor { nullptr };

} // namespace

LoaderLink::NamesAccessor LoaderLink::setNamesAccessor(NamesAccessor accessor)
{
    return installedAccessor.exchange(accessor);
}

lang::Hashtable* LoaderLink::namesOf(DataLoader* loader)
{
    NamesAccessor accessor = installedAccessor.load();
    return loader && accessor ? accessor(loader) : nullptr;
}
