// The goal of a benchmark printed beside its figure. The run's label names the goal and the
// figure it is judged on; the counter "goal" holds the bound and "meets" is 1 when this run's
// figure holds it (at the median of an odd number of repetitions, "meets" tells whether the
// median holds).
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace bench {

enum class Bound { AtMost, AtLeast };

// `what` names the figure and its unit ("ms per frame"); `figure` is this run's value of it.
inline void ReportGoal(benchmark::State& state, const std::string& what, double figure, Bound bound, double goal) {
    const bool meets = bound == Bound::AtMost ? figure <= goal : figure >= goal;
    char text[64];
    std::snprintf(text, sizeof text, "%s %g", bound == Bound::AtMost ? "<=" : ">=", goal);
    state.SetLabel("goal: " + what + " " + text);
    state.counters["goal"] = goal;
    state.counters["meets"] = meets ? 1.0 : 0.0;
}

// For a figure that has no goal of its own: the label says so, so that no reader looks for one.
inline void ReportNoGoal(benchmark::State& state, const std::string& why) { state.SetLabel("no goal: " + why); }

}  // namespace bench
