/*
 * Turns the viewer's command line into the path and option fields of AppSettings. ParseCommandLine
 * first resets those fields, then moves one Scanner from left to right over the program path, the
 * line option and the document; the extra path, numbers and style are read only after a quoted
 * document. DerivePaths runs as soon as the program path is known, so the derived paths are filled
 * even when parsing ends early. Fields the line does not reach keep their reset values.
 */
#include "settings/command_line.h"

#include <algorithm>
#include <limits>

#include "platform/base/command_line.h"
#include "platform/base/strings.h"
#include "platform/fs/files.h"

namespace settings {
namespace {

// Nine digits give at most 999999999, which fits 32 bits before the clamp to 16.
constexpr size_t kNumberFieldMax = 9;
constexpr size_t kStyleNameMax = kStyleNameCapacity - 1;

// A cursor over text it does not own: the views it returns point into the caller's line, which
// must outlive them. i_ never passes the end, which substr relies on, and Peek gives 0 there, so
// comparing it with a blank or a quote needs no end test.
class Scanner {
public:
    explicit Scanner(std::u16string_view text) : t_(text) {}
    bool AtEnd() const { return i_ >= t_.size(); }
    char16_t Peek() const { return AtEnd() ? 0 : t_[i_]; }
    void SkipBlanks() {
        while (!AtEnd() && t_[i_] == u' ')
            ++i_;
    }
    // Text up to (not including) the next c or the end; moves past c when found.
    std::u16string_view Until(char16_t c, bool* found = nullptr) {
        size_t end = t_.find(c, i_);
        if (found) *found = end != std::u16string_view::npos;
        if (end == std::u16string_view::npos) end = t_.size();
        std::u16string_view r = t_.substr(i_, end - i_);
        i_ = std::min(end + 1, t_.size());
        return r;
    }
    // Text up to the next blank or the end (stops at the blank).
    std::u16string_view Token() {
        size_t end = t_.find(u' ', i_);
        if (end == std::u16string_view::npos) end = t_.size();
        std::u16string_view r = t_.substr(i_, end - i_);
        i_ = end;
        return r;
    }
    bool AtLineOption() const {
        return i_ + 2 < t_.size() && t_[i_] == u'%' && (t_[i_ + 1] == u'L' || t_[i_ + 1] == u'l') &&
               t_[i_ + 2] == u'=';
    }
    void Skip(size_t n) { i_ = std::min(i_ + n, t_.size()); }
    // Moves to the first of the given characters; false when there is none.
    bool MoveTo(std::u16string_view chars) {
        size_t p = t_.find_first_of(chars, i_);
        if (p == std::u16string_view::npos) {
            i_ = t_.size();
            return false;
        }
        i_ = p;
        return true;
    }
    std::u16string_view Rest() const { return t_.substr(std::min(i_, t_.size())); }

private:
    std::u16string_view t_;
    size_t i_ = 0;
};

// The digits of a line-option token read as one number; below 1 becomes 1.
int32_t LineNumber(std::u16string_view token) {
    int64_t v = 0;
    for (char16_t c : token) {
        // Other characters are passed over rather than ending the number, so "1a2" gives 12 and
        // "-5" gives 5. The limit is applied at each digit, so a long run of digits cannot
        // overflow v.
        if (c < u'0' || c > u'9') continue;
        v = std::min<int64_t>(v * 10 + (c - u'0'), std::numeric_limits<int32_t>::max());
    }
    return v < 1 ? 1 : static_cast<int32_t>(v);
}

// Reads a line option at the scanner; the scanner stops after its token.
void ReadLineOption(Scanner& s, AppSettings& app) {
    s.Skip(3);
    app.lineOption = LineNumber(s.Token());
}

// A number field of at most nine characters, as a signed decimal clamped to 16 bits.
int16_t NumberField(std::u16string_view field) {
    field = field.substr(0, std::min(field.size(), kNumberFieldMax));
    int32_t v = platform::ParseLeadingInt(field);
    return static_cast<int16_t>(
        std::clamp<int32_t>(v, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

std::u16string_view FileNameOf(std::u16string_view path) {
    size_t slash = path.rfind(u'/');
    return slash == std::u16string_view::npos ? path : path.substr(slash + 1);
}

void EnsureFolder(std::u16string_view path) {
    if (!platform::IsDirectory(path)) platform::CreateDirectory(path);
}

void DerivePaths(std::u16string_view program, AppSettings& app) {
    size_t slash = program.rfind(u'/');
    // The folder keeps its final slash, so names are appended directly: "/app/RektaViewer" gives
    // "/app/". Without a slash it is empty and the derived paths are relative to the current
    // directory.
    std::u16string folder(slash == std::u16string_view::npos ? std::u16string_view()
                                                             : program.substr(0, slash + 1));
    std::u16string scrapFolder = folder + u"Scrapbook/";
    EnsureFolder(scrapFolder);
    SetText(app.scrapbookPath, scrapFolder + u"RektaViewer.srp");
    SetText(app.imageFolder, folder + u"Image/");
    // Created from the stored field, so the folder made is the one the setting names.
    EnsureFolder(Text(app.imageFolder));
    EnsureFolder(folder + u"Style/");
    SetText(app.catalogueProgramPath, folder + u"青空ヴェンダロア");
    SetText(app.searchProgramPath, folder + u"kibGrep");
    SetText(app.favoriteDbPath, folder + u"Favorite.db");
    SetText(app.fontFallbackDbPath, folder + u"FontFallback.db");
    SetText(app.folderDbPath, folder + u"Folder.db");
    SetText(app.iniPath, ReplaceProgramExtension(program, u"ini"));
    SetText(app.findHistoryPath, ReplaceProgramExtension(program, u"log"));
    SetText(app.programPath, program);
    SetText(app.historyDbPath, ReplaceProgramExtension(program, u"db"));
    SetText(app.helpPath, folder + u"Help/RektaViewer.html");
}

} // namespace

std::u16string AbsoluteDocumentPath(std::u16string_view path) {
    if (path.empty() || path.front() == u'*' || path.find(u"://") != std::u16string_view::npos)
        return std::u16string(path);
    const std::u16string absolute = platform::AbsolutePath(path);
    // The strict comparison leaves room for the terminator; an empty or overlong result falls back
    // to the path as given.
    return !absolute.empty() && absolute.size() < static_cast<size_t>(kPathCapacity) ? absolute
                                                                                     : std::u16string(path);
}

std::u16string ReplaceProgramExtension(std::u16string_view programPath, std::u16string_view extension) {
    std::u16string p(programPath);
    // Only ".exe" is taken off, in any case; other dots stay, so "/app/v1.2" with "db" gives
    // "/app/v1.2.db".
    if (platform::EndsWithNoCase(p, u".exe")) p.resize(p.size() - 4);
    return p + u"." + std::u16string(extension);
}

bool ParseCommandLine(std::u16string_view line, AppSettings& app) {
    for (auto* f :
         {app.iniPath, app.findHistoryPath, app.scrapbookPath, app.programPath, app.catalogueProgramPath,
          app.searchProgramPath, app.documentPath, app.historyDbPath, app.helpPath, app.imageFolder,
          app.favoriteDbPath, app.fontFallbackDbPath, app.folderDbPath, app.documentFileName, app.extraPath})
        std::fill(f, f + kPathCapacity, u'\0');
    SetText(app.styleName, u"");
    app.charSelect = -1;
    app.windowNumber = kDefaultWindowNumber;
    // Means no line option was given; LineNumber never returns less than 1, so the two cannot be
    // confused.
    app.lineOption = -1;

    Scanner s(line);
    std::u16string program;
    if (s.Peek() == u'"') {
        s.Skip(1);
        program = platform::CommandLineArgument(s.Until(u'"'));
    } else if (s.Peek() != u' ') {
        program = s.Token();
    }
    DerivePaths(std::u16string_view(program).substr(0, std::min<size_t>(program.size(), kPathCapacity - 1)),
                app);

    // A blank must follow the program path directly, otherwise the rest of the line is not read.
    if (s.Peek() != u' ') return false;
    s.SkipBlanks();
    if (s.AtLineOption()) {
        ReadLineOption(s, app);
        if (s.AtEnd()) return false;
        s.SkipBlanks();
    }
    if (s.AtEnd()) return false;

    bool quoted = s.Peek() == u'"';
    std::u16string document;
    bool closed = true;
    if (quoted) {
        s.Skip(1);
        document = platform::CommandLineArgument(s.Until(u'"', &closed));
    } else {
        document = s.Token();
    }
    SetText(app.documentPath, document);
    SetText(app.documentFileName, FileNameOf(document));

    if (!quoted) {
        s.SkipBlanks();
        if (s.AtLineOption()) ReadLineOption(s, app);
        return true;
    }
    // Without a closing quote the document has taken the rest of the line.
    if (!closed) return true;
    s.SkipBlanks();
    if (s.AtLineOption()) {
        ReadLineOption(s, app);
        if (s.AtEnd()) return false;
    }
    s.SkipBlanks();
    if (!s.MoveTo(u"-\"")) return true;
    // The extra path is consumed up to its closing quote before the numbers are sought, so a
    // hyphen inside it, as in "a-b", is not mistaken for their start.
    if (s.Peek() == u'"') {
        s.Skip(1);
        SetText(app.extraPath, platform::CommandLineArgument(s.Until(u'"')));
    }
    if (!s.MoveTo(u"-")) return true;
    s.Skip(1);
    bool more = false;
    // Each field is stored before the test for a further hyphen, so "-3" alone sets charSelect and
    // leaves the window number at its default. "-3-2-My-Style" gives 3, 2 and "My-Style", because
    // the style is the unsplit rest of the line, hyphens and blanks included.
    app.charSelect = NumberField(s.Until(u'-', &more));
    if (!more) return true;
    app.windowNumber = NumberField(s.Until(u'-', &more));
    if (!more) return true;
    std::u16string_view style = s.Rest();
    SetText(app.styleName, style.substr(0, std::min(style.size(), kStyleNameMax)));
    return true;
}

} // namespace settings
