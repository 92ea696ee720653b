// One pass of the GTK main loop from inside an event handler that works
// for long (the licence viewer's load): handles what is pending, so that
// windows get painted and taps get answered meanwhile.
//
// The pass ends when nothing is pending or after `budgetMs` milliseconds,
// whichever comes first: a source that is always ready (an idle handler
// that re-arms itself) would otherwise keep the caller from ever going on.
#pragma once

namespace dorovozez {

// Returns true when nothing was left pending.
bool passPendingEvents(int budgetMs);

} // namespace dorovozez
