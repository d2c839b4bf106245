#pragma once
// The provider on the session bus: the name io.github.morvane.SearchProvider,
// GNOME Shell's interface at /io/github/morvane/SearchProvider and KRunner's
// at /runner, until `idleMs` pass without a call.

namespace mrv {

// Runs the event loop; the exit status (1 when the bus or the name is taken).
int serveSearchProvider(int idleMs);

}  // namespace mrv
