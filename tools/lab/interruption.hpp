// Interruption of the tool by SIGINT, SIGTERM or SIGHUP: its temporary files
// are removed, finished outputs stay as they are, and the process ends by the
// same signal (exit status 130, 143 or 129 in a shell), so a script that runs
// the tool stops as well.
#pragma once

#include <mutex>
#include <string>

namespace stackgep::lab {

// Held while a temporary file is made, renamed or removed: an interruption
// waits for it and then finds every temporary file either remembered or gone.
[[nodiscard]] std::unique_lock<std::mutex> hold_off_interruption();

// The temporary files an interruption removes; call both under
// hold_off_interruption().
void remember_temporary(const std::string& path);
void forget_temporary(const std::string& path);

// Blocks the interrupting signals in this thread and every thread it starts
// later, and starts the thread that waits for them. Called first in main();
// signals ignored when the tool started stay ignored. Writes to a closed pipe
// then fail as an input/output failure instead of ending the tool.
void watch_interruptions();

}  // namespace stackgep::lab
