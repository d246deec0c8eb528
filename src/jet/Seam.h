#pragma once

#include <utility>

namespace jet {

// The body of every `Set…Handler` seam of the program: installs next (an empty handler removes
// the one installed) and hands back the one it replaces, so a test can put it back when it is
// done. It lives in the lowest layer because every layer above, the engine included, has seams.
template <class Handler> Handler exchangeHandler(Handler &slot, Handler next)
{
    return std::exchange(slot, std::move(next));
}

} // namespace jet
