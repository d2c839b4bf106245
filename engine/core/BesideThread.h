#pragma once
// Starting a thread that is to work beside its creator at once. Some
// kernels (the 2-core virtual machines this program is measured on among
// them) put a new thread on its creator's core, where it waits for a
// scheduler tick, some 2 ms, while the creator goes on working and the other
// core idles: half of a 5 ms search. A thread started here begins on
// another core the process may use, then goes wherever the scheduler likes.
#include <functional>
#include <thread>

namespace mrv {

std::thread startBeside(std::function<void()> work);

}  // namespace mrv
