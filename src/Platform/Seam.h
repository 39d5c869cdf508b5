#pragma once

#include <functional>
#include <memory>

// The one instance of a seam (an interface the client reaches the system through): the real
// implementation, made on first use, unless a test installed another. A seam's .cpp defines
//   Clipboard &Clipboard::instance() { return Seam::instance<Clipboard, SystemClipboard>(); }
//   void Clipboard::install(std::unique_ptr<Clipboard> c) { Seam::install(std::move(c)); }
// and calls these nowhere else, so each interface has its one slot in one place.
namespace Seam {

template <typename Interface> std::unique_ptr<Interface> &installed()
{
    static std::unique_ptr<Interface> slot;
    return slot;
}

template <typename Interface, typename Real> Interface &instance()
{
    std::unique_ptr<Interface> &slot = installed<Interface>();
    if (!slot)
        slot = std::make_unique<Real>();
    return *slot;
}

template <typename Interface> void install(std::unique_ptr<Interface> replacement)
{
    installed<Interface>() = std::move(replacement);
}

// The maker a test installed for a seam that is made anew for each use (a player, a recorder);
// empty while none is, and the seam's create() then makes the real one.
template <typename Interface> std::function<std::unique_ptr<Interface>()> &maker()
{
    static std::function<std::unique_ptr<Interface>()> make;
    return make;
}

} // namespace Seam
