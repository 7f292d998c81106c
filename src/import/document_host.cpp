/*
 * Creates, loads and destroys the hosts that carry one HTML document each. Load starts a transfer
 * and then keeps the window alive by dispatching its messages until the document is ready,
 * cancelled or the window closes; the ready callback posts a thread message so that the wait ends
 * early. Book and web loading differ in whether an address may be fetched and pictures cached. The
 * release functions dispatch pending messages before they destroy the hosts, which are owned by
 * EpubHostList and CurrentWebHost.
 */
#include "import/document_host.h"

#include "import/import_state.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/window.h"
#include "settings/app_settings.h"
#include "settings/dialog_window.h"
#include "settings/paths.h"
#include "text/detection_settings.h"
#include "text/encoding_detect.h"

namespace import {
namespace ui = platform::ui;

namespace {

// A thread message without window: it only wakes the load's wait.
constexpr uint32_t kDocumentReadyMessage = 32829;
constexpr int kReleasePumpPasses = 1000;
constexpr size_t kDetectionSample = 64 * 1024;

// Dispatches what is queued; a message the open dialog takes goes to it.
void PumpPending(bool offerDialog) {
    ui::Message m;
    while (ui::PeekMessage(&m, 0, 0, 0, ui::PM_REMOVE)) {
        // A quit message taken out here is posted again so that the outer loop still receives it;
        // what remains in the queue is left for that loop.
        if (m.message == ui::WM_QUIT) {
            ui::PostQuitMessage(static_cast<int32_t>(m.wParam));
            return;
        }
        // Looked up anew for each message, since one dispatched before may have closed the dialog.
        const platform::WindowHandle dialog = offerDialog ? settings::CurrentDialogWindow() : 0;
        if (dialog && ui::IsWindow(dialog) && ui::IsDialogMessage(dialog, &m)) continue;
        ui::TranslateMessage(&m);
        ui::DispatchMessage(&m);
    }
}

void PumpForRelease() {
    for (int i = 0; i < kReleasePumpPasses; ++i)
        PumpPending(false);
}

// Any state other than these three, "complete" among them, ends the wait in Load.
bool Loading(const platform::html::HtmlDocument& d) {
    const std::u16string state = d.ReadyState();
    return state == u"uninitialized" || state == u"loading" || state == u"interactive";
}

// Judges the outcome in a fixed order once the wait is over: closing, cancelled, transfer error,
// missing body. lastError is written just for a failed start or transfer, so callers set it
// beforehand.
int32_t Load(DocumentHost& host, std::u16string_view path, uint32_t& lastError, bool allowAddress) {
    using namespace platform::html;
    // Replaces the document the host held, so nodes of the earlier one must not be used after
    // this.
    host.document = std::make_unique<HtmlDocument>(DocumentModeForPath(path));
    HtmlDocument& doc = *host.document;
    settings::AppSettings* app = host.appSettings;
    LoadOptions options;
    options.detectCharset = [app](std::string_view bytes) { return DetectHtmlCharset(bytes, app); };
    options.cachePictures = host.kind == HostKind::Web;
    options.onReady = [] { ui::PostMessage(0, kDocumentReadyMessage, 0, 0); };
    uint32_t error = 0;
    const int32_t started = allowAddress && settings::ClassifyPath(path) == settings::kPathAddress
                                ? doc.LoadUrl(path, options, &error)
                                : doc.LoadFile(path, options, &error);
    if (started != kLoadOk) {
        lastError = error;
        return started;
    }
    while (Loading(doc)) {
        ui::WaitMessage(100);
        PumpPending(true);
        // Leaves the loop instead of returning, so that a close request still wins: with both
        // flags set the result is 9999, not 1.
        if (ImportCancelFlag) {
            doc.Cancel();
            break;
        }
        if (app && app->closeRequested) {
            doc.Cancel();
            return kLoadClosing;
        }
    }
    // Both flags are tested again, because the last pump may have set one just as the document
    // became ready.
    if (app && app->closeRequested) return kLoadClosing;
    if (ImportCancelFlag) return kLoadNotLoaded;
    if (const int32_t transfer = doc.TransferResult(&error); transfer != kLoadOk) {
        lastError = error;
        return transfer;
    }
    return doc.Body() ? int32_t{kLoadOk} : int32_t{kLoadNotLoaded};
}

} // namespace

std::unique_ptr<DocumentHost> CreateHost(HostKind kind, text::DocumentFile& file,
                                         settings::AppSettings& app) {
    auto host = std::make_unique<DocumentHost>();
    host->kind = kind;
    host->documentFile = &file;
    host->appSettings = &app;
    return host;
}

void DestroyHost(std::unique_ptr<DocumentHost>& host) {
    if (!host) return;
    if (host->kind == HostKind::Web && host->document) host->document->Cancel();
    host.reset();
}

int32_t LoadHtmlDocument(DocumentHost& host, std::u16string_view path, uint32_t& lastError) {
    return Load(host, path, lastError, false);
}

int32_t LoadWebDocument(std::u16string_view path, uint32_t& lastError) {
    if (!CurrentWebHost) return kLoadNotLoaded;
    return Load(*CurrentWebHost, path, lastError, true);
}

void ReleaseEpubDocuments() {
    if (EpubHostList.count > 0) {
        PumpForRelease();
        for (int i = 0; i < EpubHostList.count && i < kMaxEpubHosts; ++i)
            DestroyHost(EpubHostList.hosts[static_cast<size_t>(i)]);
    }
    EpubHostList.count = 0;
}

void ReleaseWebDocument() {
    if (!CurrentWebHost) return;
    PumpForRelease();
    DestroyHost(CurrentWebHost);
}

std::string DetectHtmlCharset(std::string_view bytes, const settings::AppSettings* app) {
    const text::DetectionSettings settings =
        app ? text::DetectionSettingsFrom(app->windowSettings) : text::DetectionSettings{};
    text::DetectionScores scores;
    // At most 65536 bytes are examined, but the detector is also told the full size: a page of
    // 200000 bytes passes 65536 and 200000.
    const size_t n = std::min(bytes.size(), kDetectionSample);
    const text::EncodingCode code = text::DetectTextEncoding(reinterpret_cast<const uint8_t*>(bytes.data()),
                                                             n, bytes.size(), settings, 0, scores);
    switch (code) {
    case text::kEncodingShiftJis:
        return "shift_jis";
    case text::kEncodingEucJp:
        return "euc-jp";
    case text::kEncodingJis:
        return "iso-2022-jp";
    case text::kEncodingWindows1252:
        return "windows-1252";
    case text::kEncodingUhc:
        return "windows-949";
    case text::kEncodingUtf16Le:
    case text::kEncodingUtf16LeBom:
        return "utf-16le";
    case text::kEncodingUtf16Be:
    case text::kEncodingUtf16BeBom:
        return "utf-16be";
    case text::kEncodingUtf7:
    case text::kEncodingUtf7Bom:
        return "utf-7";
    case text::kEncodingCesu8:
    case text::kEncodingCesu8Bom:
        return "cesu-8";
    case text::kEncodingUtf32Le:
    case text::kEncodingUtf32LeBom:
        return "utf-32le";
    case text::kEncodingUtf32Be:
    case text::kEncodingUtf32BeBom:
        return "utf-32be";
    // UTF-8 and the codes without a case of their own end here, so the caller gets a charset name
    // for whatever was detected.
    default:
        return "utf-8";
    }
}

} // namespace import
