/*
 * Writes the notes for A and IMG elements. OpenLink sorts an address into an in-page, book,
 * same-work or other link, or an anchor, and reports the kind, which the caller passes on to
 * CloseLink for the matching end note. In between, the file's capture buffers may collect the
 * link's address and text, from which CloseLink recognises next and previous links of a web work.
 * WriteImage is independent of that pair and finds a picture through the download cache or, in a
 * book, by its local path.
 */
#include "import/link_notes.h"

#include "import/walk_context.h"
#include "platform/html/url.h"
#include "platform/html/url_cache.h"
#include "settings/app_settings.h"
#include "text/note_helpers.h"

namespace import {
namespace {

constexpr size_t kFileUrlUnits = 2999;
constexpr size_t kCachedNameUnits = 256;
constexpr size_t kLocalImageUrlLimit = 520;
constexpr std::u16string_view kFileScheme = u"file://";

// A "/" with more text after it.
bool HasInnerSlash(std::u16string_view s) {
    for (size_t k = 0; k + 1 < s.size(); ++k)
        if (s[k] == u'/') return true;
    return false;
}

// True means that no blank is written. The strings are compared exactly, so an empty margin or "0"
// does get one.
bool MarginAllowsBlank(std::u16string_view margin) {
    return margin == u"0px" || margin == u"0em" || margin == u"auto";
}

void BlankRule(WalkContext& w) {
    if (!MarginAllowsBlank(w.state.marginLeft)) w.Write(u" ");
}

// The book link of a file address: the document's label, or the file name and fragment of the target.
bool WriteBookLink(WalkContext& w, const std::u16string& resolved) {
    const std::u16string copy = resolved.substr(0, kFileUrlUnits);
    // The search starts behind "file"; a hashPos of 0 then stands for an address without a
    // fragment.
    size_t hashPos = copy.find(u'#', 4);
    if (hashPos == std::u16string::npos) hashPos = 0;
    // Searching backwards from the "#" keeps a "/" inside the fragment from being taken for the
    // end of the folder part.
    const size_t slash = copy.rfind(u'/', hashPos ? hashPos : std::u16string::npos);
    const size_t nameStart = slash == std::u16string::npos ? 0 : slash + 1;
    const std::vector<std::u16string>* table = w.options.targetNames;
    if (!table) return false;
    for (size_t n = 0; n < table->size(); ++n) {
        if (!MatchAnchorName((*table)[n], copy)) continue;
        std::u16string target;
        if (hashPos > 0) {
            std::u16string name = copy.substr(nameStart);
            name[hashPos - nameStart] = u'$';
            // The labels carry the file name as the file system has it.
            target = u"#" + platform::html::PercentDecode(name);
        } else {
            // Without a fragment the link goes to the label of the whole document, numbered by its
            // index in the table.
            target = u"#" + FormatFileLabel(static_cast<int>(n));
        }
        if (!FitsInNote(target)) return true;
        w.Write(u"［＃a href=0" + target + u"］");
        return true;
    }
    return false;
}

} // namespace

std::u16string FormatFileLabel(int n) {
    return u"rektaviewer_file_label" + platform::ToU16(n);
}

// The fragment is cut off before decoding, so an escaped "#" (%23) in a file name stays part of
// the name.
bool MatchAnchorName(std::u16string_view entry, std::u16string_view url) {
    if (!url.starts_with(kFileScheme)) return false;
    std::u16string_view rest = url.substr(kFileScheme.size());
    const size_t hash = rest.find(u'#');
    if (hash != std::u16string_view::npos) rest = rest.substr(0, hash);
    return platform::html::PercentDecode(rest) == entry;
}

// Counts the "/" in the common beginning of both addresses and then looks at what is left of each.
// Comparison starts behind "//", so http and https count as equal; an address without "//" never
// matches.
bool IsSameWorkLink(std::u16string_view a, std::u16string_view b, int32_t siteCode) {
    const size_t ia = a.find(u"//"), ib = b.find(u"//");
    if (ia == std::u16string_view::npos || ib == std::u16string_view::npos) return false;
    size_t i = ia + 2, j = ib + 2;
    int shared = 0;
    char16_t last = 0;
    while (i < a.size() && j < b.size() && a[i] == b[j]) {
        if (a[i] == u'/') ++shared;
        last = a[i];
        ++i;
        ++j;
    }
    const bool aEnds = i == a.size(), bEnds = j == b.size();
    // Equal addresses mean a link to the page itself, not to another one.
    if (aEnds && bEnds) return false;
    if (aEnds || bEnds) {
        // One address is the beginning of the other, and since they differ, rest holds at least
        // one character.
        const std::u16string_view rest = aEnds ? b.substr(j) : a.substr(i);
        const bool slashFirst = rest.front() == u'/';
        // The split must fall on a segment border: from "h/n1/" to "h/n1/5/" matches, but from
        // "h/n1/1" to "h/n1/12" does not, as "2" only continues a segment.
        if (aEnds && shared >= 2) return slashFirst || last == u'/';
        if (shared >= 2)
            return (slashFirst || last == u'/') && !HasInnerSlash(slashFirst ? rest.substr(1) : rest);
        // With a single common "/", as from "h/n1" to "h/n1/5", the longer address may add just
        // one segment.
        if (shared == 1) return slashFirst && !HasInnerSlash(rest.substr(1));
        return false;
    }
    const int need = siteCode == 3 ? 4 : siteCode == 5 ? 5 : 2;
    if (shared < need) return false;
    if (siteCode == 4 && b.back() == u'/') return false;
    // Both may differ in their last segment only, and a closing "/" is allowed: "h/n1/1/" and
    // "h/n1/2/" share two "/" and match where need is 2.
    return !HasInnerSlash(a.substr(i + 1)) && !HasInnerSlash(b.substr(j + 1));
}

// lastError is set only when the cache has no entry. For a name of 256 units or more, out holds
// the first 255 although the result is false, so callers must go by the result.
bool GetCachedUrlFile(std::u16string_view url, std::u16string& out, uint32_t& lastError) {
    out.clear();
    std::optional<std::u16string> file = platform::html::FindInUrlCache(url);
    if (!file) {
        lastError = 2; // not in the cache
        return false;
    }
    if (file->size() >= kCachedNameUnits) {
        out = file->substr(0, kCachedNameUnits - 1);
        return false;
    }
    out = *file;
    return true;
}

bool StartsWithText(std::u16string_view text, std::u16string_view prefix) {
    return text.starts_with(prefix);
}

bool OpenLink(WalkContext& w, const platform::html::HtmlNode& a, int& anchorKind) {
    text::DocumentFile& f = w.file;
    anchorKind = kAnchorNone;
    // Both captures start empty, so nothing of an earlier link can reach CloseLink.
    f.captureB.on = false; // link target
    f.captureB.length = 0;
    f.captureC.on = false; // link text
    f.captureC.length = 0;
    const std::u16string id = w.document.Id(a);
    if (w.state.siteCode == 2 && id == u"pageBottom") return false;
    if (!id.empty()) w.WriteLabel(id);
    const std::u16string written = w.document.GetAttribute(a, u"href", 2).value_or(u"");
    const std::u16string name = w.document.GetAttribute(a, u"name", 0).value_or(u"");
    const std::u16string resolved = w.document.GetAttribute(a, u"href", 0).value_or(u"");
    if (!written.empty()) {
        anchorKind = kAnchorLink;
        // The href as written shows an in-page link by its leading "#"; the tests after this one
        // use the resolved address.
        if (written.front() == u'#') {
            if (FitsInNote(written)) {
                BlankRule(w);
                w.Write(u"［＃a href=0" + written + u"］");
            } else {
                anchorKind = kAnchorNone;
            }
        } else if (resolved.starts_with(u"javascript")) {
            anchorKind = kAnchorNone;
        } else if (!FitsInNote(resolved)) {
            anchorKind = kAnchorNone;
        } else if (resolved.starts_with(u"http") && IsSameWorkLink(w.docPath, resolved, w.state.siteCode)) {
            BlankRule(w);
            w.Write(u"［＃a href=1");
            // The capture is on for the address alone, which keeps the note's own wording out of
            // the stored target.
            f.captureB.on = true;
            w.Write(resolved);
            f.captureB.on = false;
            w.Write(u"］");
            if (f.captureB.length > 0) {
                // Text capture begins after the note is complete and runs until CloseLink, so it
                // collects what stands inside the link.
                f.captureC.on = true;
                f.captureC.length = 0;
                f.captureC.text[0] = 0;
            }
        } else if (resolved.starts_with(u"file") && !w.options.web) {
            BlankRule(w);
            // A file that is not among the book's documents is written as an ordinary link.
            if (!WriteBookLink(w, resolved)) w.Write(u"［＃a href=2" + resolved + u"］");
        } else {
            BlankRule(w);
            w.Write(u"［＃a href=2" + resolved + u"］");
        }
    } else if (!name.empty() || !id.empty()) {
        // The name goes before the id; an element with only an id gets this anchor besides the
        // label written above.
        const std::u16string& anchor = !name.empty() ? name : id;
        if (FitsInNote(anchor)) {
            BlankRule(w);
            w.Write(u"［＃a name=" + anchor + u"］");
            anchorKind = kAnchorName;
        }
    }
    if (f.authorPending) f.captureA.on = true;
    return true;
}

void CloseLink(WalkContext& w, int anchorKind) {
    text::DocumentFile& f = w.file;
    const int32_t site = w.state.siteCode;
    if (f.authorPending) {
        f.captureA.on = false;
        // For site 5 the first link closed ends the wait for the author; for other sites it goes
        // on.
        if (site == 5) f.authorPending = 0;
    }
    if (f.captureC.on) {
        if (site >= 2 && site <= 5 && f.captureB.length > 0 && w.app) {
            const std::u16string_view text = platform::FixedView(f.captureC.text);
            const std::u16string_view target = platform::FixedView(f.captureB.text);
            const auto& texts = w.app->webNovelLinkTexts;
            // The texts lie in pairs, next before previous, from site 2 on: site 2 uses entries 0
            // and 1, site 5 entries 6 and 7.
            const std::u16string_view next = platform::FixedView(texts[(site - 2) * 2]);
            const std::u16string_view prev = platform::FixedView(texts[(site - 2) * 2 + 1]);
            // An empty setting has to be skipped, because every text starts with an empty prefix.
            if (!next.empty() && StartsWithText(text, next)) {
                f.importerFlag1 = 1;
                platform::CopyToFixed(f.importerText1, target);
            } else if (!prev.empty() && StartsWithText(text, prev)) {
                f.importerFlag2 = 1;
                platform::CopyToFixed(f.importerText2, target);
            }
        }
        f.captureC.on = false;
    }
    if (anchorKind == kAnchorLink) w.Write(u"［＃a href終わり］");
    if (anchorKind == kAnchorName) w.Write(u"［＃a name終わり］");
}

void WriteImage(WalkContext& w, const platform::html::HtmlNode& img) {
    if (w.document.ClassName(img) == u"gaiji") {
        const std::u16string alt = w.document.ImageAlt(img);
        const size_t n = alt.size();
        if (n >= 205 || n < 3) return;
        w.state.noteBuffer = alt.substr(0, n - 1);
        // The name runs from the third character to the one before the last: in an alt of 6
        // characters, those at 2 to 4. If no letter is known for it, the name goes into a note
        // behind the alt's first character.
        if (char16_t c = text::AccentedLetterByName(std::u16string_view(w.state.noteBuffer).substr(2))) {
            w.Write(std::u16string(1, c));
        } else {
            w.file.markRecordingOff = 1;
            w.Write(alt.substr(0, 1) + u"［＃" + alt.substr(2, n - 3) + u"］");
            w.file.markRecordingOff = 0;
        }
        w.state.lastEmitted = kLastEmittedText;
        return;
    }
    const std::u16string href = w.document.ImageHref(img);
    std::u16string path;
    uint32_t error = 0;
    if (!GetCachedUrlFile(href, path, error)) {
        // Only a book's own pictures are taken from where they lie; a cut address names no file.
        if (w.options.web || !href.starts_with(kFileScheme) || href.size() >= kLocalImageUrlLimit) return;
        path = href.substr(kFileScheme.size());
    }
    if (!w.options.web) path = platform::html::PercentDecode(path);
    // Checked after decoding, since an escape may turn into a note bracket.
    if (path.empty() || !FitsInNote(path)) return;
    w.Write(u"［＃（" + path + u"）入る］");
}

} // namespace import
