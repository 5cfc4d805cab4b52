// The five scenes. Each runs its frame loop until its music condition holds, runs
// its hand-over and returns, so that the next scene follows.
#pragma once

namespace quib {

void run_scenes();

}  // namespace quib
