// The end of a run of the host, once everything a user or a package can see
// of it is done: files and the desktop written, packages finalized and
// unloaded, the ledger's report and the JUnit report written.
#pragma once

namespace ide {

// Ends the process with Status at once, without tearing down the
// application object, the libraries' state and the heaps, which the system
// takes back whole (compilers end the same way). Returns Status, for the
// caller to return from main, where the full teardown is due: in a build with
// a leak checker, so that what stays is still reported, and while the
// application holds the clipboard or the selection, which the windowing
// system's clipboard keeper takes over as the application object goes.
int ExitWithoutTeardown(int Status);

} // namespace ide
