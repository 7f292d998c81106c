/*
 * Opens an EPUB: unpacks the parts it needs into a work folder, follows container.xml to the
 * package, and turns the HTML items of the manifest into one annotated text. The package is read
 * twice, first by UnpackEpub to learn which archive entries to write, then by ReadPackage for
 * title, author, navigation and documents. Documents are converted in manifest order, each in a
 * host of its own, and all append to the same DocumentFile. EpubDocumentTable, EpubHostList and
 * the navigation records are shared state, so one book must be finished before another is begun.
 */
#include "import/epub_open.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>
#include <unordered_set>

#include "compose/navigation_records.h"
#include "import/document_conversion.h"
#include "import/document_host.h"
#include "import/import_state.h"
#include "import/link_notes.h"
#include "import/walk_context.h"
#include "platform/base/strings.h"
#include "platform/fs/file_lock.h"
#include "platform/fs/files.h"
#include "platform/html/url.h"
#include "platform/xml/xml_document.h"
#include "settings/app_settings.h"
#include "settings/archive_extract.h"
#include "text/document_file.h"

namespace import {
namespace {

constexpr size_t kPathUnitsMax = 511;
// Tries per document, counting the first; the pauses between them add up to 300 ms at most.
constexpr int kAttempts = 4;
constexpr std::u16string_view kPageBreak = u"［＃改ページ］\r\n";
// What one book may unpack in all, and the largest item any of its readers takes (documents, the
// package, pictures): a larger one is never read, so it is not written.
constexpr uint64_t kMaxBookBytes = uint64_t{256} << 20;
constexpr uint64_t kMaxBookItemBytes = uint64_t{64} << 20;

bool IsHtmlHref(std::u16string_view href) {
    return platform::EndsWithNoCase(href, u".xhtml") || platform::EndsWithNoCase(href, u".xhtm") ||
           platform::EndsWithNoCase(href, u".html") || platform::EndsWithNoCase(href, u".htm");
}

// The dot matters: "a.xhtml" ends in "html" but not in ".html", so it gives false, while "a.html"
// gives true. The answer decides the case of element names in the walk.
bool IsHtmlNotXhtml(std::u16string_view href) {
    return platform::EndsWithNoCase(href, u".html") || platform::EndsWithNoCase(href, u".htm");
}

// "3.0" or later, compared unit by unit over at most four units with the terminator.
bool IsVersion3(std::u16string_view v) {
    static constexpr char16_t kThree[] = u"3.0";
    // "3.0" matches through its terminator and gives true; "2.0" differs at the first unit and
    // gives false; "3.0.1" differs at the fourth, where '.' is greater than the terminator, and
    // gives true.
    for (size_t i = 0; i < 4; ++i) {
        const char16_t a = i < v.size() ? v[i] : 0, b = kThree[i];
        if (a != b) return a > b;
        if (a == 0) break;
    }
    return true;
}

// The book file an href of the package names (escapes undone), or empty when it leads out of the book.
std::u16string BookFile(std::u16string_view bookFolder, std::u16string_view packageFolder,
                        std::u16string_view href) {
    const std::u16string decoded = platform::html::PercentDecode(href);
    if (decoded.empty() || decoded.front() == u'/' || decoded.front() == u'\\') return {};
    // Makes the package folder relative to the book: with the book in "/w/b" and the package in
    // "/w/b/OEBPS/", substr(5) leaves "OEBPS/", and the href "t/a.xhtml" becomes
    // "OEBPS/t/a.xhtml". The min keeps substr within range when the package folder is no longer
    // than the book folder.
    const std::u16string relative =
        std::u16string(packageFolder.substr(std::min(packageFolder.size(), bookFolder.size() + 1))) + decoded;
    std::u16string joined;
    if (!settings::JoinArchivePath(bookFolder, relative, &joined)) return {};
    return joined;
}

// Walks the tree depth first, so a parent's entry comes before those of its children. A point
// without title or target adds no entry, but its children are still visited.
void ReadNcxNavPoints(const platform::xml::XmlElement& navPoint) {
    std::u16string title = navPoint.Child(u"navLabel/text").Text();
    std::u16string target = navPoint.Child(u"content").Attribute(u"src").value_or(u"");
    if (!title.empty() && !target.empty()) {
        // Turns "ch1.xhtml#s2" into "ch1.xhtml$s2"; just the first '#' is replaced.
        if (size_t hash = target.find(u'#'); hash != std::u16string::npos) target[hash] = u'$';
        // Titles and targets are parallel lists: both must be pushed together, or later titles
        // would lead to the wrong places.
        compose::EpubNavEntries.navTitles.push_back(std::move(title));
        compose::EpubNavEntries.navTargets.push_back(std::move(target));
    }
    for (const platform::xml::XmlElement& child : navPoint.Children(u"navPoint"))
        ReadNcxNavPoints(child);
}

// Held while this process shows a book unpacked into that folder.
std::unique_ptr<platform::SharedFileLock> g_shownBook;

// Goes through every slot, not just the counted ones, since a failed load leaves its host in a
// slot that was not counted. Empty slots are passed over by DestroyHost.
void DestroyAllHosts() {
    for (auto& h : EpubHostList.hosts)
        DestroyHost(h);
    EpubHostList.count = 0;
}

} // namespace

// False means an empty tag name or a document that is not loaded. Finding nothing is a success
// with empty values, so callers must test both.
bool SelectXmlText(const platform::xml::XmlDocument& doc, std::u16string_view tagName,
                   std::u16string_view attributeName, std::vector<std::u16string>& values) {
    values.clear();
    if (tagName.empty() || !doc.Loaded()) return false;
    for (const platform::xml::XmlElement& e : doc.ElementsByTagName(tagName)) {
        if (attributeName.empty()) {
            values.push_back(e.Text());
        } else if (std::optional<std::u16string> v = e.Attribute(attributeName)) {
            // Elements lacking the attribute are left out, so the position in values need not be
            // the position among the elements.
            values.push_back(std::move(*v));
        }
    }
    return true;
}

bool ReadManifestItems(const platform::xml::XmlDocument& doc, std::u16string_view tagName,
                       std::u16string_view attributeName, std::u16string_view flagAttributeName,
                       std::vector<std::u16string>& values, std::vector<int32_t>& flags) {
    values.clear();
    flags.clear();
    if (tagName.empty() || !doc.Loaded()) return false;
    for (const platform::xml::XmlElement& e : doc.ElementsByTagName(tagName)) {
        std::optional<std::u16string> v = e.Attribute(attributeName);
        // Skipping the whole element keeps the two lists in step: flags[i] belongs to values[i].
        if (!v) continue;
        values.push_back(std::move(*v));
        flags.push_back(e.Attribute(flagAttributeName).value_or(u"") == u"nav" ? 1 : 0);
    }
    return true;
}

bool FindManifestItem(const platform::xml::XmlDocument& doc, std::u16string_view tagName,
                      std::u16string_view attributeName, std::u16string_view id,
                      std::vector<std::u16string>& values) {
    values.clear();
    if (tagName.empty() || !doc.Loaded()) return false;
    for (const platform::xml::XmlElement& e : doc.ElementsByTagName(tagName)) {
        // Ids are compared whole and with case; an element without an id counts as having an empty
        // one.
        if (e.Attribute(u"id").value_or(u"") != id) continue;
        if (std::optional<std::u16string> v = e.Attribute(attributeName)) values.push_back(std::move(*v));
    }
    return true;
}

bool FindContainerXml(std::u16string_view folder, std::u16string& containerPath) {
    std::u16string base(folder);
    if (!base.empty() && base.back() == u'*') base.pop_back();
    if (!base.empty() && base.back() != u'/') base += u'/';
    auto entries = platform::ListDirectory(base);
    if (!entries) return false;
    for (const platform::DirEntry& e : *entries) {
        // Links are not followed, so the search stays within the folder tree and cannot run in a
        // circle.
        if (e.isLink) continue;
        if (e.isDirectory) {
            if (FindContainerXml(base + e.name + u"/", containerPath)) return true;
            continue;
        }
        if (e.name.size() == 13 && platform::EqualsNoCase(e.name, u"CONTAINER.XML")) {
            containerPath = base + e.name;
            return true;
        }
    }
    return false;
}

// Works in three passes over the archive, each needing what the one before wrote: the container
// files, then the package named by the container, then the items named by the package. True means
// that a container was found, even if a later pass failed; damage and refusals are told through
// the report. unpackFolder may be set although the result is false.
bool UnpackEpub(std::u16string_view epubPath, std::u16string& containerPath, std::u16string& unpackFolder,
                const settings::FolderInUse& inUse, settings::ExtractionReport* report) {
    containerPath.clear();
    unpackFolder.clear();
    // The book this window showed is no longer shown; a folder another viewer holds is in use.
    g_shownBook.reset();
    auto inUseHere = [&inUse](std::u16string_view folder) {
        return platform::FileLockHeld(std::u16string(folder) + u".lock") || (inUse && inUse(folder));
    };
    const std::u16string work = settings::WorkFolder();
    if (work.empty()) return false;
    const std::u16string books = work + u"/" + std::u16string(settings::kBookFolderName);
    if (!platform::CreateDirectories(books)) return false;
    std::u16string name(
        epubPath.substr(epubPath.rfind(u'/') == std::u16string_view::npos ? 0 : epubPath.rfind(u'/') + 1));
    // Drops the last extension: "novel.v2.epub" gives "novel.v2". A name such as ".epub" becomes
    // empty and is replaced by "book".
    if (size_t dot = name.rfind(u'.'); dot != std::u16string::npos) name.resize(dot);
    if (name.empty()) name = u"book";
    unpackFolder = settings::PrepareUnpackFolder(books, name, inUseHere);
    if (unpackFolder.empty()) return false;
    // Taken before anything is unpacked and kept after returning, so that another viewer asking
    // for this folder sees it as in use while the book is shown.
    g_shownBook = std::make_unique<platform::SharedFileLock>(unpackFolder + u".lock");
    settings::ExtractionReport total;
    // A limit of 0 in the caller's report means none was given; then the smaller of 256 MiB and
    // the limit for this folder applies.
    total.limit = report && report->limit > 0
                      ? report->limit
                      : std::min(kMaxBookBytes, settings::ExtractionLimit(unpackFolder));
    total.entryLimit = report && report->entryLimit > 0 ? report->entryLimit : kMaxBookItemBytes;
    settings::ZipArchive archive(epubPath);
    if (!archive.get()) {
        if (report) *report = total;
        return false;
    }
    // Only what the book uses is unpacked: its container, the package it names and the package's
    // manifest items. An archive padded with entries nothing names costs nothing.
    auto pass = [&](std::function<bool(std::u16string_view)> wanted) {
        // Damage or a refusal in one pass stops the later ones, whereas oversized entries are just
        // counted. Each pass starts again at the first entry, as the wanted entries may lie
        // anywhere in the archive.
        if (total.damaged > 0 || total.refused > 0 || unzGoToFirstFile(archive.get()) != UNZ_OK) return;
        settings::ExtractionReport step;
        // The passes share one allowance: with a limit of 256 MiB and 100 MiB written, 156 MiB
        // remain. When it is used up the step gets 1 rather than 0, as 0 stands for no limit given
        // in the caller's report.
        step.limit = total.limit > total.written ? total.limit - total.written : 1;
        step.wanted = std::move(wanted);
        step.entryLimit = total.entryLimit;
        settings::ExtractArchiveEntries(archive.get(), 1, unpackFolder, &step);
        total.damaged += step.damaged;
        total.refused += step.refused;
        total.oversized += step.oversized;
        if (step.damaged > 0) total.lastCode = step.lastCode;
        total.written += step.written;
    };
    // An entry name that cannot be joined to the folder gives an empty path. Such a path equals
    // neither the package nor an item, because package is a joined path and empty item paths are
    // not put in the set.
    auto entryPath = [&](std::u16string_view name) {
        std::u16string joined;
        return settings::JoinArchivePath(unpackFolder, name, &joined) ? joined : std::u16string();
    };
    // Matches the base name in any folder, with either kind of slash, just as FindContainerXml
    // looks for it in any folder afterwards.
    pass([](std::u16string_view name) {
        const size_t sep = name.find_last_of(u"/\\");
        const std::u16string_view base = sep == std::u16string_view::npos ? name : name.substr(sep + 1);
        return base.size() == 13 && platform::EqualsNoCase(base, u"CONTAINER.XML");
    });
    const bool found = FindContainerXml(unpackFolder + u"/", containerPath);
    std::u16string rootfile, package;
    if (found) ReadContainerRootfile(containerPath, rootfile);
    if (!rootfile.empty() && settings::JoinArchivePath(unpackFolder, rootfile, &package)) {
        // Compares joined paths, not raw names, so that the entry name and the container's path go
        // through the same treatment.
        pass([&](std::u16string_view name) { return entryPath(name) == package; });
        platform::xml::XmlDocument opf;
        std::vector<std::u16string> hrefs;
        std::vector<int32_t> flags;
        if (opf.Load(package) && ReadManifestItems(opf, u"item", u"href", u"properties", hrefs, flags)) {
            const size_t slash = package.rfind(u'/');
            const std::u16string packageFolder = package.substr(0, slash + 1);
            // A set, because the test runs for each archive entry and a manifest may name a file
            // more than once.
            std::unordered_set<std::u16string> items;
            for (const std::u16string& href : hrefs)
                if (std::u16string file = BookFile(unpackFolder, packageFolder, href); !file.empty())
                    items.insert(std::move(file));
            pass([&](std::u16string_view name) { return items.contains(entryPath(name)); });
        }
    }
    if (report) *report = total;
    return found;
}

// Returns 1 when the container cannot be loaded, but 0 when it merely names no rootfile, so
// callers test rootfilePath for being empty. Of several rootfiles the first is taken.
int ReadContainerRootfile(std::u16string_view containerPath, std::u16string& rootfilePath) {
    rootfilePath.clear();
    platform::xml::XmlDocument doc;
    if (containerPath.empty() || !doc.Load(containerPath)) return 1;
    std::vector<std::u16string> values;
    if (SelectXmlText(doc, u"rootfile", u"full-path", values) && !values.empty())
        rootfilePath = values.front().substr(0, kPathUnitsMax);
    return 0;
}

// Appends to the navigation records without clearing them; ReadPackage does that before the call.
int ReadNcxNavMap(std::u16string_view ncxPath) {
    platform::xml::XmlDocument doc;
    if (ncxPath.empty() || !doc.Load(ncxPath)) return 1;
    for (const platform::xml::XmlElement& navPoint : doc.Descendants(u"navMap/navPoint"))
        ReadNcxNavPoints(navPoint);
    return 0;
}

namespace {

int32_t ReadPackage(std::u16string_view opfPath, std::u16string_view bookFolder, text::DocumentFile& file,
                    settings::AppSettings& app, uint32_t& lastError) {
    int capacity = kMaxEpubHosts;
    const size_t slash = opfPath.rfind(u'/');
    const std::u16string packageFolder(opfPath.substr(0, slash == std::u16string_view::npos ? 0 : slash + 1));
    // Comes before the package is opened, so a book that cannot be read leaves the earlier text
    // reset as well.
    text::ResetDocumentText(file);
    platform::xml::XmlDocument opf;
    if (opfPath.empty() || !opf.Load(opfPath)) return 1;

    std::vector<std::u16string> values;
    if (!SelectXmlText(opf, u"dc:title", {}, values)) return 1;
    for (const std::u16string& t : values)
        text::SetPathText(file.paths[text::kPathDisplayName],
                          std::u16string_view(t).substr(0, kPathUnitsMax));
    if (!SelectXmlText(opf, u"dc:creator", {}, values)) return 1;
    for (const std::u16string& a : values) {
        // Emptied for each creator, so of several names the last one stays instead of all being
        // strung together.
        file.captureA.length = 0;
        text::AppendToCapture(file.captureA, std::u16string_view(a).substr(0, kPathUnitsMax));
    }
    if (!SelectXmlText(opf, u"package", u"version", values)) return 1;
    compose::InsideNavigationPage = false;
    compose::Epub3Navigation = false;
    compose::ClearNavigationRecords();
    // A package of version 3 sets the flag and leaves the records empty at this point. An older
    // one is followed from the spine's toc id to the manifest item with that id and on to its NCX
    // file. A failure there is not reported: the book opens without these records.
    if (!values.empty()) {
        if (IsVersion3(values.front())) {
            compose::Epub3Navigation = true;
        } else if (std::vector<std::u16string> toc;
                   SelectXmlText(opf, u"spine", u"toc", toc) && !toc.empty()) {
            std::vector<std::u16string> href;
            if (FindManifestItem(opf, u"item", u"href", toc.front(), href) && !href.empty())
                ReadNcxNavMap(BookFile(bookFolder, packageFolder, href.front()));
        }
    }
    std::vector<std::u16string> hrefs;
    std::vector<int32_t> navFlags;
    if (!ReadManifestItems(opf, u"item", u"href", u"properties", hrefs, navFlags)) return 1;

    // The book's documents: HTML items that stay inside the book.
    std::vector<std::u16string> files(hrefs.size());
    EpubDocumentTable.clear();
    // The table is filled before any conversion starts, because each document's walk is handed the
    // whole list, including documents that come later in the book.
    for (size_t k = 0; k < hrefs.size(); ++k) {
        if (!IsHtmlHref(hrefs[k])) continue;
        files[k] =
            BookFile(bookFolder, packageFolder, std::u16string_view(hrefs[k]).substr(0, kPathUnitsMax));
        if (!files[k].empty() && EpubDocumentTable.size() < kMaxEpubDocuments)
            EpubDocumentTable.push_back(files[k]);
    }
    EpubHostList.count = 0;
    // With fewer documents than slots the hosts are kept until ReleaseEpubDocuments. Otherwise the
    // capacity is 1, and each host is destroyed once its document is converted, which keeps the
    // slot index within the array.
    capacity = EpubDocumentTable.size() >= static_cast<size_t>(kMaxEpubHosts) ? 1 : kMaxEpubHosts;
    EpubHostList.capacity = capacity;

    int32_t result = 0;
    // Counts HTML items, not manifest items: for "a.css", "b.xhtml", "c.xhtml" the labels are
    // built from 0 and 1, matching the positions in EpubDocumentTable as long as that is not full.
    int n = 0;
    for (size_t k = 0; k < hrefs.size(); ++k) {
        if (files[k].empty()) continue;
        if (app.closeRequested) {
            EpubDocumentTable.clear();
            return kLoadClosing;
        }
        const bool nav = navFlags[k] == 1;
        // The labels are written once, ahead of the attempts, so a retry does not repeat them and
        // a document that fails still has its place in the text.
        text::AppendAnnotatedText(file, u"［＃label id=" + FormatFileLabel(n) + u"］");
        if (FitsInNote(hrefs[k])) text::AppendAnnotatedText(file, u"［＃label id=" + hrefs[k] + u"］");
        ++n;
        if (nav) text::AppendAnnotatedText(file, u"［＃label id=$$$navi page start］");
        auto& slot = EpubHostList.hosts[static_cast<size_t>(EpubHostList.count)];
        for (int attempt = 1; attempt <= kAttempts; ++attempt) {
            // Also clears away the host of an earlier document that failed, as its slot was not
            // counted and is used again here.
            DestroyHost(slot);
            slot = CreateHost(HostKind::Book, file, app);
            result = LoadHtmlDocument(*slot, files[k], lastError);
            if (result == 0)
                result = ConvertHtmlDocument(*slot, files[k], EpubDocumentTable, IsHtmlNotXhtml(hrefs[k]));
            if (result == 0) {
                text::BuildDocumentTitle(file);
                ++EpubHostList.count;
                break;
            }
            if (result == kLoadClosing) {
                EpubDocumentTable.clear();
                return kLoadClosing;
            }
            // Just a load without a usable document is tried again. The walk has not run in that
            // case, so a retry cannot write the same text twice. Other errors, a cancel or the
            // fourth failure end the attempts, and the book goes on with its next document.
            if (result != kLoadNotLoaded || ImportCancelFlag || attempt == kAttempts) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        // One page break per document, after its last attempt.
        if (k + 1 < hrefs.size()) text::AppendAnnotatedText(file, kPageBreak);
        if (nav) text::AppendAnnotatedText(file, u"［＃label id=$$$navi page end］");
        // Runs after each document: at capacity 1 the count returns to 0, and the next document
        // uses the first slot again.
        if (EpubHostList.count >= capacity) DestroyAllHosts();
    }
    EpubDocumentTable.clear();
    return result;
}

} // namespace

// For a package that is already unpacked: its own folder serves as the book folder, so items are
// looked for beside the package file and below it.
int32_t ReadOpfPackage(std::u16string_view opfPath, text::DocumentFile& file, settings::AppSettings& app,
                       uint32_t& lastError) {
    const size_t slash = opfPath.rfind(u'/');
    return ReadPackage(opfPath, opfPath.substr(0, slash == std::u16string_view::npos ? 0 : slash), file, app,
                       lastError);
}

int32_t OpenEpubFile(text::DocumentFile& file, settings::AppSettings& app, std::u16string_view path,
                     uint32_t& lastError, const settings::FolderInUse& inUse,
                     settings::ExtractionReport* report) {
    lastError = 0;
    std::u16string container, folder, rootfile, package;
    // The result is not needed, since a failure carries through: no container gives an empty
    // rootfile, that leaves package empty, and ReadPackage then resets the text and returns 1.
    UnpackEpub(path, container, folder, inUse, report);
    ReadContainerRootfile(container, rootfile);
    if (!rootfile.empty()) settings::JoinArchivePath(folder, rootfile, &package);
    return ReadPackage(package, folder, file, app, lastError);
}

} // namespace import
