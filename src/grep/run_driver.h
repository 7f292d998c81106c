// Drives a search run as the main window does, without the window: a hidden window of its own receives
// GrepProgressMessage and GrepFinishedMessage, the run control flags and the gate are set as the window's
// start command sets them, and the message loop runs until the run has finished. The benchmark and the
// tests use it; the window program starts runs itself.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "grep/search_run.h"

namespace grep {

struct RunDriver {
    GrepSettings* settings = nullptr;
    SearchDialogState* state = nullptr;
    ResultList* list = nullptr;
    SearchWorkerPool* pool = nullptr;
    settings::ScaleContext* scale = nullptr;
    // Called on the window thread for every message of the run, in order.
    std::function<void(uint32_t message)> onMessage;
    // When set, the driver's window is the run's status dialog; called on the master thread with every
    // path the run reports, before it goes on (a pause or stop set here lands at that file).
    std::function<void(std::u16string_view path)> onStatusPath;
    WorkerPacing pacing = WorkerPacing::FreeWorkers;
    std::vector<uint32_t> messages; // the run's messages as they arrived
};

// Clears the list and the flags, creates the gate (not signalled: a pause before the run waits), starts
// the master thread and pumps messages until GrepFinishedMessage. Returns the run's figures.
void RunToEnd(RunDriver& driver, RunFigures* figures = nullptr);

// The window thread's pause, resume and abort.
void PauseRun(SearchDialogState& state);
void ResumeRun(SearchDialogState& state);
void AbortRun(SearchDialogState& state);

} // namespace grep
