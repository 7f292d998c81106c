// A search run: one master thread walks a folder tree (and, with the ZIP option, the work folder its
// archives were expanded into), loads every file whose name matches the file-type patterns, lays it out
// on a GrepDocument and searches it into the ResultList. With MultiThread on, four worker threads load
// and lay out four files at a time (a batch, paced by the manual-reset events "kibGrep_ControlMain1..4"
// and "kibGrep_ControlSub1..4") while the master searches; otherwise the master does every file itself.
// Free workers instead take the next file as soon as they are free (up to kSlotCount files ahead of the
// master), lay it out on a document of their own and search it into a list of the slot's own; helpers
// started for the walk on the processors left do the same; without helpers the master takes a file too
// rather than wait for one; it takes those rows in walk order and a pause, stop or
// error takes effect at the same four-file boundary as with batches, so the hits, their order and the list at
// a pause are the same. A paused walk waits on the gate event "kibGrep_Control" at its next directory entry;
// an abort or a stop ends the walks there. Every run ends with GrepProgressMessage and then
// GrepFinishedMessage posted to the main window, also when its set-up failed. The walks never change the
// current folder.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "grep/engine/grep_document.h"
#include "grep/engine/grep_text_loader.h"
#include "grep/grep_settings.h"
#include "grep/hit_prefilter.h"
#include "grep/result_list.h"
#include "grep/search_dialog_state.h"
#include "platform/base/handles.h"
#include "platform/ipc/named_event.h"
#include "settings/scale_context.h"

namespace grep {

inline constexpr uint32_t GrepProgressMessage = 32951;
inline constexpr uint32_t GrepFinishedMessage = 32952;
inline constexpr uint32_t SearchStatusTextMessage = 32957;
inline constexpr uint32_t SearchStatusPathMessage = 32958;
inline constexpr int kWorkerCount = 4;
// Files taken ahead at most, free workers (their rows held): room for a long file's search to go on while
// every helper takes the files after it.
inline constexpr int kSlotCount = 256;
// Free walks add helpers beside the four workers and the master, up to the processors the process may
// run on; each loads and searches with a document of its own (holder kWorkerCount + 1 + i).
inline constexpr int kMostHelpers = 27;
inline constexpr std::u16string_view kGateEventName = u"kibGrep_Control";

struct SearchWorkerPool;

// Posted to the status dialog when the holder has a new text and path; lParam is the holder.
inline constexpr uint32_t kSearchStatusPendingMessage = 32960;

// The holder of the status dialog 1100 (empty: nothing is reported). The master never waits for the
// window thread to show its status: it leaves the latest text and path here and posts one
// kSearchStatusPendingMessage until the dialog has taken them, so a busy window thread (a list repaint)
// shows the current file when it gets to it and the files passed meanwhile are never queued.
struct StatusDialogHolder {
    platform::WindowHandle window = platform::kNoWindow;
    // Called on the master thread with every path as it is reported, before the dialog sees it.
    std::function<void(std::u16string_view path)> reported;

    std::mutex lock; // guards the rest
    std::u16string text, path;
    bool posted = false;
};

// The master's report: keeps text and path and posts to the dialog unless a post is pending.
void ReportStatus(StatusDialogHolder& holder, std::u16string_view text, std::u16string_view path);
// The window thread's side: the latest text and path, and the next report posts again.
void TakeStatus(StatusDialogHolder& holder, std::u16string& text, std::u16string& path);

// How four workers are paced: in batches of four consecutive files, or free to take the next file.
enum class WorkerPacing { Batches, FreeWorkers };

struct GrepRunParameters {
    GrepSettings* settings = nullptr; // the main window's
    settings::ScaleContext* scale = nullptr;
    SearchDialogState* state = nullptr;
    ResultList* list = nullptr;
    StatusDialogHolder* status = nullptr;
    platform::WindowHandle mainWindow = platform::kNoWindow;
    SearchWorkerPool* pool = nullptr;
    WorkerPacing pacing = WorkerPacing::FreeWorkers;
};

// What a run counted (the benchmark's figures).
struct RunFigures {
    std::atomic<int64_t> files{0}, bytes{0};
    std::atomic<int64_t> workerWaitMicros{0}, workerBusyMicros{0};
    std::atomic<int64_t> searchMicros{0}; // the hit searches (the master's share with workers)
    std::atomic<int64_t> laidOut{0};      // files laid out (the others cannot hold a hit)
    std::atomic<int32_t> helpers{0};      // helpers the last free walk started
};

// The free workers' queue: files are numbered in walk order; file n uses slot n mod kSlotCount.
struct FreeWorkerQueue {
    std::mutex lock;
    std::condition_variable changed; // a file was loaded (the master waits)
    std::condition_variable work;    // a file was submitted, or the queue closed (the workers wait)
    int64_t submitted = 0, claimed = 0, searched = 0;
    std::array<bool, kSlotCount> loaded{};
    bool closed = false;
    std::atomic<int> emptied{0}; // slots whose lists the workers cleared once the queue closed
};

struct SearchWorkerPool {
    GrepSettings* runSettings = nullptr;
    SearchDialogState* state = nullptr;
    StatusDialogHolder* status = nullptr;
    std::unique_ptr<pageview::PageFormatList> formats;
    std::array<std::unique_ptr<GrepDocument>, kSlotCount> documents;
    std::array<std::unique_ptr<GrepTextLoader>, kSlotCount> loaders;
    std::array<std::unique_ptr<text::TextStore>, kSlotCount> stores;
    std::array<std::u16string, kSlotCount> paths;
    FreeWorkerQueue queue;
    // Free workers also search their file, into the slot's own list; the master appends that to the
    // run's list in walk order, so the rows, their numbers and the memory limit come out the same.
    bool searchInWorkers = false;
    std::array<std::unique_ptr<ResultList>, kSlotCount> staged;
    std::array<int, kSlotCount> stagedResult{};
    std::array<bool, kSlotCount> stagedHeld{}; // the slot's file was searched into its list
    std::array<std::u16string, kSlotCount> stagedMessage;
    std::atomic<int32_t> lastReadResult{0};
    std::atomic<int32_t> unreadableFiles{0};   // files of this run that could not be opened or read
    std::array<bool, kSlotCount> unreadable{}; // the slot's file could not be read (the master reports it)
    std::atomic<int32_t> workerIndex{0};
    std::atomic<int32_t> command{0}; // 0 report your index, 1 load your slot's file, 2 take files, 9 end
    std::array<std::thread, kWorkerCount> threads;
    std::vector<std::thread> helpers; // during a free walk only
    // Helpers a free walk starts; -1: the processors the process may use, less the workers and master.
    int helperCount = -1;
    std::array<std::shared_ptr<platform::NamedEvent>, kWorkerCount> mainEvents, subEvents;
    std::function<bool()> cancel; // the run's and the window's close requests
    // Files that cannot hold a hit of the run's text are not laid out (null: every file is).
    std::unique_ptr<const HitPrefilter> prefilter;
    // The prefilter's judgement of a file's bytes, given to each read (empty without a prefilter).
    text::BytesJudge bytesFilter;
    RunFigures* figures = nullptr;
    // For tests: a worker that cannot be started.
    bool failWorkerStart = false;
    // For tests: called on the master, the run's list held, after each file's rows went into it.
    std::function<void()> rowsTaken;

    SearchWorkerPool();
    ~SearchWorkerPool(); // ends the workers (command 9)
    SearchWorkerPool(const SearchWorkerPool&) = delete;
    SearchWorkerPool& operator=(const SearchWorkerPool&) = delete;
};

// The body of a run (the master thread); returns 0.
int GrepMasterThread(GrepRunParameters params, RunFigures* figures = nullptr);
// Starts the master thread (detached).
void StartGrepRun(const GrepRunParameters& params, RunFigures* figures = nullptr);

// The run's work folder for expanded archives: "kibGrep" in the runtime folder.
std::u16string GrepWorkFolder();

} // namespace grep
