#include "grep/search_run.h"

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <system_error>

#include "compose/compose_line.h"
#include "grep/archive_expansion.h"
#include "grep/hit_search.h"
#include "pageview/title_page.h"
#include "platform/base/heap_tuning.h"
#include "platform/base/last_error.h"
#include "platform/base/strings.h"
#include "platform/fs/files.h"
#include "platform/fs/runtime_folder.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/window.h"
#include "settings/error_box.h"
#include "settings/work_folder.h"
#include "text/document_file.h"

namespace grep {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int32_t kCommandReport = 0, kCommandLoad = 1, kCommandFree = 2, kCommandEnd = 9;
constexpr std::u16string_view kUnreadableStatus = u"読めないファイル";
constexpr std::u16string_view kUnexpandedStatus = u"解凍できない項目";

std::u16string Join(std::u16string_view folder, std::u16string_view name) {
    std::u16string p(folder);
    if (p.empty() || p.back() != u'/') p += u'/';
    p += name;
    return p;
}

std::u16string EventName(const char16_t* base, int i) {
    return std::u16string(base) + platform::ToU16(i + 1);
}

int64_t MicrosSince(Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - t).count();
}

// Searches a laid-out file into list: title and author from its title page.
int SearchFile(const SearchWorkerPool& pool, GrepDocument& doc, const GrepTextLoader& loader,
               const std::u16string& path, ResultList& list, std::u16string* regexMessage) {
    const auto t = Clock::now();
    const compose::TitleLineTable& lines = doc.view.titleLines;
    const int index = pageview::ParseTitlePageRoles(lines.lines.data(), lines.count);
    std::u16string title = index == 1 ? loader.titleOnly : loader.title;
    std::u16string author = index >= 0 && index < lines.count ? lines.lines[static_cast<size_t>(index)] : u"";
    doc.startNewRecord = 1;
    doc.lastHitLine = 0;
    HitSearchRequest q;
    q.document = &doc;
    q.state = pool.state;
    q.path = path;
    q.title = title;
    q.author = author;
    q.list = &list;
    q.gaiji = pool.runSettings->sharedSettings.FindOptionGaiji != 0;
    q.accent = pool.runSettings->sharedSettings.FindOptionAccent != 0;
    q.cancel = pool.cancel;
    q.regexMessage = regexMessage;
    q.prefilter = pool.prefilter.get();
    int result = kSearchDone;
    if (pool.state->searchMode == kFileSearchMode) result = GrepSearchDocument(q);
    if (pool.state->searchMode == kColumnSearchMode) result = GrepSearchRecords(q);
    if (pool.figures) pool.figures->searchMicros += MicrosSince(t);
    return result;
}

// A file that matched but could not be opened or read (not one that is simply no text) is reported.
bool IsUnreadable(int32_t readResult) {
    return readResult == text::kReadOpenFailed || readResult == text::kReadSizeFailed ||
           readResult == text::kReadFailed;
}

void ReportUnreadable(SearchWorkerPool& pool, std::u16string_view path) {
    ++pool.unreadableFiles;
    if (pool.status) ReportStatus(*pool.status, kUnreadableStatus, path);
}

// False when the file cannot hold a hit; otherwise the document learns which lines to search.
bool WorthLayingOut(const SearchWorkerPool& pool, const text::TextStore& store, GrepDocument& doc) {
    HitPrefilter::FileVerdict verdict;
    if (pool.prefilter) verdict = pool.prefilter->Check(store);
    doc.lineUnit = verdict.lineUnit;
    doc.layoutFilter = pool.prefilter.get();
    if (verdict.mayHold && pool.figures) pool.figures->laidOut += 1;
    return verdict.mayHold;
}

// Reads the slot's file and lays it out, with the loader and document of holder; a failed read leaves
// the slot without a store.
void LoadSlot(SearchWorkerPool& pool, int i, int holder) {
    GrepSettings& rs = *pool.runSettings;
    auto store = std::make_unique<text::TextStore>();
    text::InitTextStore(*store);
    GrepTextLoader& loader = *pool.loaders[static_cast<size_t>(holder)];
    loader.reader.store = store.get();
    loader.reader.charSelect = CurrentMode(*pool.state).encoding;
    int32_t error = 0;
    const int32_t result =
        GrepReadTextFile(loader, pool.paths[static_cast<size_t>(i)], &error, rs.own.CheckSize, pool.cancel,
                         &pool.bytesFilter);
    pool.lastReadResult = result;
    loader.reader.store = nullptr;
    if (pool.figures) {
        pool.figures->bytes += static_cast<int64_t>(loader.fileSize);
        pool.figures->files += 1;
    }
    if (result != text::kReadOk) {
        pool.unreadable[static_cast<size_t>(i)] = IsUnreadable(result);
        pool.stores[static_cast<size_t>(i)].reset();
        return;
    }
    GrepDocument& doc = *pool.documents[static_cast<size_t>(holder)];
    if (!WorthLayingOut(pool, *store, doc)) {
        pool.stores[static_cast<size_t>(i)].reset();
        return;
    }
    GrepPaginateDocument(doc, *store, rs.windowSettings, pool.paths[static_cast<size_t>(i)]);
    pool.stores[static_cast<size_t>(i)] = std::move(store);
}

// Takes the next file not yet taken (the queue's lock held, and held again on return), loads it with
// holder's loader and document, searches it into its slot's own list and frees its text.
void TakeNextFile(SearchWorkerPool& pool, std::unique_lock<std::mutex>& lock, int holder) {
    FreeWorkerQueue& q = pool.queue;
    const int slot = static_cast<int>(q.claimed++ % kSlotCount);
    lock.unlock();
    const auto t = Clock::now();
    LoadSlot(pool, slot, holder);
    const size_t s = static_cast<size_t>(slot), h = static_cast<size_t>(holder);
    auto& store = pool.stores[s];
    if (store) {
        // What the slot held before was taken by the master before this file could be claimed.
        EmptyResultList(*pool.staged[s]);
        pool.stagedResult[s] = SearchFile(pool, *pool.documents[h], *pool.loaders[h], pool.paths[s],
                                          *pool.staged[s], &pool.stagedMessage[s]);
        pool.stagedHeld[s] = true;
        text::FreeTextBlocks(*store);
        store.reset();
    }
    if (pool.figures) pool.figures->workerBusyMicros += MicrosSince(t);
    lock.lock();
    q.loaded[s] = true;
    q.changed.notify_all();
}

// A free worker: loads the next file not yet taken until the master closes the queue.
void TakeFiles(SearchWorkerPool& pool, int holder) {
    FreeWorkerQueue& q = pool.queue;
    std::unique_lock<std::mutex> lock(q.lock);
    for (;;) {
        auto t = Clock::now();
        q.work.wait(lock, [&] { return q.closed || q.claimed < q.submitted; });
        if (pool.figures) pool.figures->workerWaitMicros += MicrosSince(t);
        if (q.claimed == q.submitted) {
            // The walk is over: the workers hand back what the slots' lists still hold.
            lock.unlock();
            for (int k; (k = q.emptied++) < kSlotCount;)
                ClearResultList(*pool.staged[static_cast<size_t>(k)]);
            return;
        }
        TakeNextFile(pool, lock, holder);
    }
}

void WorkerLoop(SearchWorkerPool* pool) {
    int slot = 0;
    for (;;) {
        const int32_t command = pool->command.load();
        if (command == kCommandEnd) break;
        if (command == kCommandReport) slot = pool->workerIndex.load();
        if (command == kCommandLoad) {
            auto t = Clock::now();
            LoadSlot(*pool, slot, slot);
            if (pool->figures) pool->figures->workerBusyMicros += MicrosSince(t);
        }
        if (command == kCommandFree) TakeFiles(*pool, slot);
        pool->mainEvents[static_cast<size_t>(slot)]->Set();
        auto t = Clock::now();
        pool->subEvents[static_cast<size_t>(slot)]->Wait();
        pool->subEvents[static_cast<size_t>(slot)]->Reset();
        if (pool->figures && command == kCommandLoad) pool->figures->workerWaitMicros += MicrosSince(t);
    }
}

// Threads of the machine that are running or ready to run now (this one among them); 1 if unknown.
int RunnableThreads() {
    std::ifstream in("/proc/loadavg");
    double load1 = 0, load5 = 0, load15 = 0;
    int running = 0;
    char slash = 0;
    if (!(in >> load1 >> load5 >> load15 >> running >> slash) || running < 1) return 1;
    return running;
}

// The helpers of a free walk: the processors free now, less the four workers and the master (a busy
// machine gains nothing from more threads than it has free).
int HelperCount(const SearchWorkerPool& pool) {
    int n = pool.helperCount;
    if (n < 0) {
        cpu_set_t set;
        CPU_ZERO(&set);
        const int cpus = ::sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
        n = cpus - (RunnableThreads() - 1) - (kWorkerCount + 1);
    }
    return std::clamp(n, 0, kMostHelpers);
}

class Run {
public:
    Run(const GrepRunParameters& p, RunFigures* figures) : p_(p), pool_(*p.pool), figures_(figures) {}

    void Execute();

private:
    bool SetUp();
    bool Handshake();
    int WalkFolder(const std::u16string& folder, bool forced, int depth);
    bool HandleSingle(const std::u16string& path);
    bool RunBatch();
    bool StartFreeWorkers();
    bool Submit(const std::u16string& path);
    bool SearchNextFree(bool wait);
    bool DrainFree(int64_t upTo);
    void EndFreeWorkers();
    int64_t BatchBoundary() const { return walkStart_ + (pool_.queue.submitted - walkStart_) / 4 * 4; }
    int SearchLoaded(GrepDocument& doc, GrepTextLoader& loader, const std::u16string& path);
    void WaitWhilePaused();
    // Reports the slot's file when a worker could not read it.
    void TakeUnreadable(int slot) {
        bool& flag = pool_.unreadable[static_cast<size_t>(slot)];
        if (flag) ReportUnreadable(pool_, pool_.paths[static_cast<size_t>(slot)]);
        flag = false;
    }
    bool Ended() const { return state().aborted || state().stop; }
    SearchDialogState& state() const { return *p_.state; }
    void Status(std::u16string_view text, std::u16string_view path) {
        if (p_.status) ReportStatus(*p_.status, text, path);
    }

    GrepRunParameters p_;
    SearchWorkerPool& pool_;
    RunFigures* figures_;
    GrepSettings run_;
    std::unique_ptr<FileNameMatcher> matcher_;
    std::shared_ptr<platform::NamedEvent> gate_;
    bool multi_ = false;
    int helpers_ = 0;
    bool free_ = false;     // free workers, while a walk runs
    bool freeStop_ = false; // a search error or a full list: no further file is searched
    int batch_ = 0;
    int64_t walkStart_ = 0;
    int32_t unexpandedArchives_ = 0, unexpandedEntries_ = 0;
    std::vector<std::pair<std::u16string, std::u16string>> expansions_;
    std::u16string folder_; // the search folder, absolute: a hit's path must open from any folder
};

bool Run::SetUp() {
    GrepSettings& main = *p_.settings;
    SetUpGrepPaths(u"\"" + std::u16string(settings::Text(main.programPath)) + u"\"", run_);
    CopyGrepSettingsBlocks(main, run_);
    multi_ = run_.own.MultiThread == 1;
    pool_.runSettings = &run_;
    pool_.state = p_.state;
    pool_.status = p_.status;
    pool_.figures = figures_;
    pool_.unreadableFiles = 0;
    GrepSettings* window = p_.settings;
    pool_.cancel = [this, window] { return run_.closeRequested.load() || window->closeRequested.load(); };

    // Free workers and the master each load with a loader and document of their own.
    helpers_ = multi_ && p_.pacing == WorkerPacing::FreeWorkers ? HelperCount(pool_) : 0;
    const int slots = !multi_                                  ? 1
                      : p_.pacing == WorkerPacing::FreeWorkers ? kWorkerCount + 1 + helpers_
                                                               : kWorkerCount;
    for (int i = 0; i < slots; ++i) {
        auto& loader = pool_.loaders[static_cast<size_t>(i)];
        loader = std::make_unique<GrepTextLoader>();
        ConstructGrepTextLoader(*loader);
        CopyGrepDetectionSettings(*loader, run_.windowSettings);
    }
    // The run's own settings: the search layout measures through GDI, the mode's choices apply.
    settings::WindowSettings& ws = run_.windowSettings;
    const SearchModeState& mode = CurrentMode(state());
    ws.DWriteFlag = 0;
    ws.EncodeFix = mode.encoding != 0 ? 1 : 0;
    ws.FixedEncode = static_cast<int16_t>(mode.encoding != 0 ? mode.encoding - 1 : 0);
    ws.Aozora = mode.Aozora;
    ws.AozoraCover = 0;
    run_.sharedSettings.FindOptionGaiji = mode.Gaiji;
    run_.sharedSettings.FindOptionAccent = mode.Accent;
    ws.IgnoredNote = mode.IgnoredNote;
    pool_.prefilter = HitPrefilter::ForRun(state(), run_.sharedSettings.FindOptionGaiji != 0,
                                           run_.sharedSettings.FindOptionAccent != 0);
    pool_.bytesFilter = nullptr;
    if (const HitPrefilter* f = pool_.prefilter.get())
        pool_.bytesFilter = [f](text::EncodingCode e, const uint8_t* bytes, size_t size, uint64_t& seen) {
            return f->BytesMayHold(e, bytes, size, seen);
        };

    if (!pool_.formats) {
        pool_.formats = std::make_unique<pageview::PageFormatList>();
        pageview::InitPageFormatList(*pool_.formats);
        AppendSearchPageFormat(*pool_.formats, 1);
    }
    if (pageview::PageFormat* f = pageview::GetCurrentEntry(*pool_.formats)) f->Aozora = mode.Aozora;
    settings::ScaleContext scale;
    if (p_.scale) {
        scale = *p_.scale;
    } else {
        settings::ConstructScaleContext(scale);
        settings::SetDeviceDpi(scale, 96, 96);
        settings::SetConversionDpi(scale, 96, 96);
    }
    for (int i = 0; i < slots; ++i) {
        auto& doc = pool_.documents[static_cast<size_t>(i)];
        if (!doc) doc = CreateGrepDocument();
        // A document keeps the context of the run that created it. Each is built by its first layout,
        // on the thread that owns it: the workers build theirs side by side while the walk begins.
        RequestGrepLayoutContext(*doc, scale, run_.windowSettings, *pool_.formats);
        doc->cancel = pool_.cancel;
    }
    gate_ = platform::NamedEvent::Open(kGateEventName);
    matcher_ = std::make_unique<FileNameMatcher>(mode.patterns);
    return true;
}

bool Run::Handshake() {
    for (int i = 0; i < kWorkerCount; ++i)
        pool_.mainEvents[static_cast<size_t>(i)]->Reset();
    pool_.workerIndex = 0;
    pool_.command = kCommandReport;
    for (int n = 0; n < kWorkerCount; ++n) {
        if (n > 0) {
            pool_.mainEvents[static_cast<size_t>(n - 1)]->Wait();
            pool_.mainEvents[static_cast<size_t>(n - 1)]->Reset();
            pool_.workerIndex = n;
        }
        auto& thread = pool_.threads[static_cast<size_t>(n)];
        if (thread.joinable()) {
            pool_.subEvents[static_cast<size_t>(n)]->Set();
            continue;
        }
        try {
            if (pool_.failWorkerStart)
                throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
            thread = std::thread(WorkerLoop, &pool_);
        } catch (const std::system_error&) {
            // The workers already started wait for their next step; the run ends without a walk.
            return false;
        }
    }
    pool_.mainEvents[kWorkerCount - 1]->Wait();
    pool_.mainEvents[kWorkerCount - 1]->Reset();
    pool_.command = kCommandLoad;
    return true;
}

void Run::WaitWhilePaused() {
    if (!state().paused) return;
    // As with batches, the files of every full batch walked so far are searched before the pause.
    if (free_ && !DrainFree(BatchBoundary())) return; // stopped: the walk ends, as after a batch
    platform::ui::PostMessage(p_.mainWindow, GrepProgressMessage, 0, 0);
    if (gate_) gate_->Wait();
}

int Run::SearchLoaded(GrepDocument& doc, GrepTextLoader& loader, const std::u16string& path) {
    return SearchFile(pool_, doc, loader, path, *p_.list, nullptr);
}

// False when the run must stop (a regular-expression error, or the list is full).
bool Run::RunBatch() {
    const int n = batch_;
    for (int i = 0; i < n; ++i) {
        Status(u"検索中", pool_.paths[static_cast<size_t>(i)]);
        pool_.subEvents[static_cast<size_t>(i)]->Set();
    }
    for (int i = 0; i < n; ++i) {
        pool_.mainEvents[static_cast<size_t>(i)]->Wait();
        pool_.mainEvents[static_cast<size_t>(i)]->Reset();
    }
    batch_ = 0;
    LetWindowTakeResultList(*p_.list);
    std::lock_guard<std::recursive_mutex> guard(p_.list->lock);
    bool goOn = true;
    for (int i = 0; i < n; ++i) {
        auto& store = pool_.stores[static_cast<size_t>(i)];
        TakeUnreadable(i);
        if (!store) continue;
        int result =
            goOn ? SearchLoaded(*pool_.documents[static_cast<size_t>(i)],
                                *pool_.loaders[static_cast<size_t>(i)], pool_.paths[static_cast<size_t>(i)])
                 : kSearchDone;
        text::FreeTextBlocks(*store);
        store.reset();
        if (pool_.rowsTaken) pool_.rowsTaken();
        if (result == kSearchRegexFailed) {
            state().stop = 1;
            goOn = false;
        } else if (result == kSearchTooManyHits) {
            state().aborted = 1; // as the user's stop: what was found stays
            goOn = false;
        }
    }
    return goOn;
}

bool Run::StartFreeWorkers() {
    if (!Handshake()) return false;
    FreeWorkerQueue& q = pool_.queue;
    {
        std::lock_guard<std::mutex> lock(q.lock);
        q.submitted = q.claimed = q.searched = 0;
        q.loaded.fill(false);
        q.closed = false;
    }
    walkStart_ = 0;
    freeStop_ = false;
    pool_.searchInWorkers = true;
    for (auto& list : pool_.staged) {
        if (list) continue;
        list = std::make_unique<ResultList>();
        list->filledAlone = true;       // by the worker that searches its file; the master copies it after
        list->sharesCodes = true;       // the run's codes, set below: no table of its own
        list->memoryLimit = UINT64_MAX; // the run's list applies the limit
        list->firstRowCapacity = 256;   // one file's rows: no room for millions, emptied per file
        list->chunkBytes = size_t(1) << 15;
        ConstructResultList(*list);
    }
    pool_.queue.emptied = 0;
    // The workers write their texts with the run's codes: the master copies them as they are.
    {
        std::lock_guard<std::recursive_mutex> guard(p_.list->lock);
        for (auto& list : pool_.staged)
            list->codes = p_.list->codes;
    }
    pool_.command = kCommandFree;
    for (auto& e : pool_.subEvents)
        e->Set();
    // A helper that cannot be started is done without: the others take its files.
    for (int i = 0; i < helpers_; ++i) {
        try {
            pool_.helpers.emplace_back(
                [pool = &pool_, holder = kWorkerCount + 1 + i] { TakeFiles(*pool, holder); });
        } catch (const std::system_error&) {
            break;
        }
    }
    if (figures_) figures_->helpers = static_cast<int32_t>(pool_.helpers.size());
    free_ = true;
    return true;
}

// Searches (or, after a stop, drops) the oldest file not yet searched; without wait only if it is loaded.
// False when there was none to take.
bool Run::SearchNextFree(bool wait) {
    FreeWorkerQueue& q = pool_.queue;
    int slot = 0;
    {
        std::unique_lock<std::mutex> lock(q.lock);
        if (q.searched == q.submitted) return false;
        slot = static_cast<int>(q.searched % kSlotCount);
        if (!wait && !q.loaded[static_cast<size_t>(slot)]) return false;
        // Without helpers the master does not wait while a file is left to take: it loads one itself.
        // With helpers it waits: a file of its own would hold up the walk that feeds them.
        while (!q.loaded[static_cast<size_t>(slot)]) {
            if (!freeStop_ && q.claimed < q.submitted && pool_.helpers.empty()) {
                TakeNextFile(pool_, lock, kWorkerCount);
            } else {
                q.changed.wait(lock);
            }
        }
    }
    const size_t s = static_cast<size_t>(slot);
    auto& store = pool_.stores[s];
    TakeUnreadable(slot);
    if (pool_.searchInWorkers ? pool_.stagedHeld[s] : store != nullptr) {
        int result = kSearchDone;
        if (!freeStop_) {
            // Without wait, a list the window holds (a repaint) is left for later: the master walks on
            // and hands the workers more files meanwhile.
            // A window waiting for the list (a progress repaint) takes it first.
            std::unique_lock<std::recursive_mutex> guard(p_.list->lock, std::defer_lock);
            if (wait) {
                LetWindowTakeResultList(*p_.list);
                guard.lock();
            } else if (WindowWaitsForResultList(*p_.list) || !guard.try_lock()) {
                return false;
            }
            if (pool_.searchInWorkers) {
                result = pool_.stagedResult[s];
                if (!AppendHitRows(*pool_.staged[s], *p_.list)) result = kSearchTooManyHits;
                if (result == kSearchRegexFailed) ShowRegexMessage(pool_.stagedMessage[s]);
            } else {
                result = SearchLoaded(*pool_.documents[s], *pool_.loaders[s], pool_.paths[s]);
            }
            if (pool_.rowsTaken) pool_.rowsTaken();
        }
        if (pool_.searchInWorkers) {
            pool_.stagedMessage[s].clear();
            pool_.stagedResult[s] = kSearchDone;
            pool_.stagedHeld[s] = false;
        }
        if (store) {
            text::FreeTextBlocks(*store);
            store.reset();
        }
        if (result == kSearchRegexFailed) {
            state().stop = 1;
            freeStop_ = true;
        } else if (result == kSearchTooManyHits) {
            state().aborted = 1; // as the user's stop: what was found stays
            freeStop_ = true;
        }
    }
    std::lock_guard<std::mutex> lock(q.lock);
    q.loaded[static_cast<size_t>(slot)] = false;
    ++q.searched;
    return true;
}

// Searches every file numbered below upTo; false when the run must stop.
bool Run::DrainFree(int64_t upTo) {
    while (pool_.queue.searched < upTo && SearchNextFree(true)) {
    }
    return !freeStop_;
}

// Hands a file to the free workers; the master searches what is loaded meanwhile, in walk order.
bool Run::Submit(const std::u16string& path) {
    FreeWorkerQueue& q = pool_.queue;
    if (q.submitted - q.searched == kSlotCount && !SearchNextFree(true)) return false;
    if (freeStop_) return false;
    {
        std::lock_guard<std::mutex> lock(q.lock);
        pool_.paths[static_cast<size_t>(q.submitted % kSlotCount)] = path;
        ++q.submitted;
        q.work.notify_one();
    }
    // The status shows a batch's files together, when the batch is full, as with batches.
    if (q.submitted == BatchBoundary())
        for (int64_t n = q.submitted - 4; n < q.submitted; ++n)
            Status(u"検索中", pool_.paths[static_cast<size_t>(n % kSlotCount)]);
    while (q.searched < BatchBoundary() && SearchNextFree(false)) {
    }
    return !freeStop_;
}

// Ends a walk of the free workers: the files taken but not searched are dropped, the workers wait again.
void Run::EndFreeWorkers() {
    FreeWorkerQueue& q = pool_.queue;
    freeStop_ = true;
    while (SearchNextFree(true)) {
    }
    {
        std::lock_guard<std::mutex> lock(q.lock);
        q.closed = true;
        q.work.notify_all();
    }
    for (int i = 0; i < kWorkerCount; ++i) {
        pool_.mainEvents[static_cast<size_t>(i)]->Wait();
        pool_.mainEvents[static_cast<size_t>(i)]->Reset();
    }
    for (std::thread& t : pool_.helpers)
        t.join();
    pool_.helpers.clear();
    pool_.command = kCommandLoad;
    pool_.searchInWorkers = false;
    free_ = false;
}

bool Run::HandleSingle(const std::u16string& path) {
    GrepDocument& doc = *pool_.documents[0];
    GrepTextLoader& loader = *pool_.loaders[0];
    text::TextStore store;
    text::InitTextStore(store);
    loader.reader.store = &store;
    loader.reader.charSelect = CurrentMode(state()).encoding;
    Status(u"検索中", path);
    int32_t error = 0;
    const int32_t result =
        GrepReadTextFile(loader, path, &error, run_.own.CheckSize, pool_.cancel, &pool_.bytesFilter);
    loader.reader.store = nullptr;
    if (figures_) {
        figures_->bytes += static_cast<int64_t>(loader.fileSize);
        figures_->files += 1;
    }
    bool goOn = true;
    if (IsUnreadable(result)) ReportUnreadable(pool_, path);
    if (result == text::kReadOk && WorthLayingOut(pool_, store, doc)) {
        GrepPaginateDocument(doc, store, run_.windowSettings, path);
        LetWindowTakeResultList(*p_.list);
        std::lock_guard<std::recursive_mutex> guard(p_.list->lock);
        int r = SearchLoaded(doc, loader, path);
        if (pool_.rowsTaken) pool_.rowsTaken();
        if (r == kSearchRegexFailed) {
            state().stop = 1;
            goOn = false;
        } else if (r == kSearchTooManyHits) {
            state().aborted = 1;
            goOn = false;
        }
    } else if (result != text::kReadOk && result != text::kReadEmptyFile && result != text::kReadNoText &&
               result != text::kReadOpenFailed && result != text::kReadSizeFailed &&
               result != text::kReadFailed) {
        goOn = false;
    }
    text::FreeTextBlocks(store);
    return goOn;
}

int Run::WalkFolder(const std::u16string& folder, bool forced, int depth) {
    auto entries = platform::ListDirectory(folder);
    if (!entries) {
        // What lies in a folder that cannot be listed (too deep a path, no permission) is not searched:
        // the user is told as for a file that cannot be read. A folder that went away is no loss.
        if (platform::GetLastError() != platform::kErrorPathNotFound &&
            platform::GetLastError() != platform::kErrorFileNotFound)
            ReportUnreadable(pool_, folder);
        return 0;
    }
    const SearchModeState& mode = CurrentMode(state());
    for (const platform::DirEntry& e : *entries) {
        WaitWhilePaused();
        if (Ended()) {
            if (free_) DrainFree(BatchBoundary()); // the full batches, as the batches would have
            return 0;
        }
        const std::u16string path = Join(folder, e.name);
        if (e.isDirectory) {
            if (mode.Subfolder || forced) WalkFolder(path, forced, depth + 1);
            continue;
        }
        if (!matcher_->Matches(e.name)) continue;
        if (!multi_) {
            if (!HandleSingle(path)) return 0;
            continue;
        }
        if (free_) {
            if (!Submit(path)) return 0;
            continue;
        }
        pool_.paths[static_cast<size_t>(batch_++)] = path;
        if (batch_ == kWorkerCount && !RunBatch()) return 0;
    }
    if (depth == 0 && free_) {
        const int64_t last = pool_.queue.submitted;
        for (int64_t n = BatchBoundary(); n < last; ++n)
            Status(u"検索中", pool_.paths[static_cast<size_t>(n % kSlotCount)]);
        if (!DrainFree(last)) return 0;
    }
    if (depth == 0 && multi_ && batch_ > 0 && !RunBatch()) return 0;
    return 1;
}

void Run::Execute() {
    bool ready = SetUp();
    const SearchModeState& mode = CurrentMode(state());
    folder_ = mode.runFolder.empty() ? std::u16string() : platform::AbsolutePath(mode.runFolder);
    const std::u16string work = GrepWorkFolder();
    if (ready && mode.ZipFile && !work.empty()) {
        settings::DeleteFolderTree(work);
        platform::CreateDirectories(work);
        ExpansionBudget budget; // one for the whole run, whatever the number of archives
        ExpansionControl control;
        control.budget = &budget;
        control.aborted = [this] { return state().aborted.load() != 0; };
        control.waitWhilePaused = [this] { WaitWhilePaused(); };
        control.expanding = [this](std::u16string_view path) { Status(u"解凍中", path); };
        control.expanded = [this](std::u16string_view archive, const ArchiveExpansion& outcome) {
            expansions_.emplace_back(outcome.folder, std::u16string(archive));
            if (!outcome.opened) ++unexpandedArchives_;
            unexpandedEntries_ += outcome.skippedEntries;
            if (!outcome.opened || outcome.skippedEntries > 0) Status(kUnexpandedStatus, archive);
        };
        ExpandZipFilesInTree(work, folder_, mode.Subfolder != 0, control);
    }
    const bool freeWorkers = multi_ && p_.pacing == WorkerPacing::FreeWorkers;
    auto walk = [&](const std::u16string& folder, bool forced) {
        if (multi_ && !(freeWorkers ? StartFreeWorkers() : Handshake())) return false;
        WalkFolder(folder, forced, 0);
        if (free_) EndFreeWorkers();
        return true;
    };
    if (ready) {
        ready = walk(folder_, false);
        if (ready && mode.ZipFile && !work.empty()) ready = walk(work, true);
    }
    // The end of every run, also of one whose set-up failed: the window must leave its running state.
    for (auto& loader : pool_.loaders)
        loader.reset();
    pool_.runSettings = nullptr;
    pool_.cancel = nullptr;
    pool_.bytesFilter = nullptr;
    pool_.prefilter.reset();
    for (auto& doc : pool_.documents)
        if (doc) doc->cancel = nullptr;
    {
        std::lock_guard<std::recursive_mutex> guard(p_.list->lock);
        p_.list->unreadableFiles = pool_.unreadableFiles.load();
        p_.list->unexpandedArchives = unexpandedArchives_;
        p_.list->unexpandedEntries = unexpandedEntries_;
        p_.list->expansions = std::move(expansions_);
        p_.list->runFinished = 1;
    }
    platform::ui::PostMessage(p_.mainWindow, GrepProgressMessage, 0, 0);
    platform::ui::PostMessage(p_.mainWindow, GrepFinishedMessage, 0, 0);
}

} // namespace

SearchWorkerPool::SearchWorkerPool() {
    for (int i = 0; i < kWorkerCount; ++i) {
        mainEvents[static_cast<size_t>(i)] =
            platform::NamedEvent::Create(EventName(u"kibGrep_ControlMain", i), true, false);
        subEvents[static_cast<size_t>(i)] =
            platform::NamedEvent::Create(EventName(u"kibGrep_ControlSub", i), true, false);
    }
}

SearchWorkerPool::~SearchWorkerPool() {
    command = kCommandEnd;
    for (int i = 0; i < kWorkerCount; ++i) {
        if (threads[static_cast<size_t>(i)].joinable()) {
            subEvents[static_cast<size_t>(i)]->Set();
            threads[static_cast<size_t>(i)].join();
        }
    }
}

void ReportStatus(StatusDialogHolder& holder, std::u16string_view text, std::u16string_view path) {
    if (holder.reported) holder.reported(path);
    if (!holder.window) return;
    {
        std::lock_guard<std::mutex> guard(holder.lock);
        holder.text = text;
        holder.path = path;
        if (holder.posted) return;
        holder.posted = true;
    }
    if (!platform::ui::PostMessage(holder.window, kSearchStatusPendingMessage, 0,
                                   reinterpret_cast<intptr_t>(&holder))) {
        std::lock_guard<std::mutex> guard(holder.lock);
        holder.posted = false;
    }
}

void TakeStatus(StatusDialogHolder& holder, std::u16string& text, std::u16string& path) {
    std::lock_guard<std::mutex> guard(holder.lock);
    text = holder.text;
    path = holder.path;
    holder.posted = false;
}

std::u16string GrepWorkFolder() {
    std::u16string temp = platform::TempPath();
    return temp.empty() ? std::u16string() : temp + u"kibGrep";
}

int GrepMasterThread(GrepRunParameters params, RunFigures* figures) {
    Run run(params, figures);
    run.Execute();
    return 0;
}

void StartGrepRun(const GrepRunParameters& params, RunFigures* figures) {
    // Before the master's first allocation takes it a heap of its own.
    platform::KeepThreadHeapsWhole();
    std::thread(GrepMasterThread, params, figures).detach();
}

} // namespace grep
