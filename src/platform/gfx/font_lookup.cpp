/*
 * Turns a face name, or a character the current face lacks, into a font file and face index
 * through fontconfig, and builds the list of faces and scripts for the font dialog. It all rests
 * on one Lookup, made on first use from the system configuration and the alias file. ResolveFace
 * and ResolveFallbackFace hold its mutex, try a cache, then match a pattern and store the outcome.
 * EnumerateFaces locks just for the fontconfig listing, then opens faces to read their charsets.
 */
#include "platform/gfx/font_lookup.h"

#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>
#include <tuple>

#include "platform/base/strings.h"
#include "platform/gfx/font_face.h"
#include "platform/gfx/log_font.h"

namespace platform::gfx {
namespace {

std::string ExeDir() {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n <= 0) return {};
    std::string path(buf, static_cast<size_t>(n));
    return path.substr(0, path.rfind('/'));
}

bool Exists(const std::string& path) {
    return !path.empty() && access(path.c_str(), R_OK) == 0;
}

} // namespace

std::string FindFontsConf(const std::string& programFolder) {
    std::string beside = programFolder + "/fonts.conf";
    if (Exists(beside)) return beside;
    // Tests run from build/<preset>/tests/bin; the build copies the file to build/<preset>/bin.
    std::string bin = programFolder + "/../../bin/fonts.conf";
    if (Exists(bin)) return bin;
#ifdef REKTA_SOURCE_DIR
    // A build's binary copied elsewhere: the source tree's file. Not through __FILE__, which the
    // compiler cache makes relative to the build folder, so that it named another file, or none, once
    // the working folder was another.
    std::string source = REKTA_SOURCE_DIR "/src/data/fonts.conf";
    if (Exists(source)) return source;
#endif
    return {};
}

namespace {

// State shared by the lookups. The configuration, path and alias containers are filled before
// GetLookup hands the object out and stay unchanged, so they may be read without the mutex; the
// two caches are touched with it held.
struct Lookup {
    FcConfig* config = nullptr;
    std::string confPath;
    // Alias name (folded) → target family, as fonts.conf lists them.
    std::map<std::u16string, std::u16string> aliases;
    std::vector<std::pair<std::u16string, std::u16string>> aliasList;
    std::mutex mutex;
    // Keyed by folded name without '@', so a vertical face and its plain one share an entry.
    std::map<std::tuple<std::u16string, int, bool>, ResolvedFace> faceCache;
    std::map<std::tuple<char32_t, int, bool>, ResolvedFace> fallbackCache;
};

// Lowers ASCII letters only: "MS Gothic" becomes "ms gothic", while kana and full-width letters
// stay. Map keys must be folded both when stored and when sought.
std::u16string Fold(std::u16string_view s) {
    std::u16string out(s);
    for (auto& c : out)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    return out;
}

// Our alias file has one <alias> per line: <family>NAME</family><prefer><family>TARGET</family>.
void ReadAliases(const std::string& path, Lookup* lookup) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        auto a = line.find("<alias");
        if (a == std::string::npos) continue;
        // Each search starts from the previous match, so the tags must stand in this order on one
        // line. A failed find passes npos on, which does no harm because all four positions are
        // tested before any substr.
        auto f1 = line.find("<family>", a);
        auto e1 = line.find("</family>", f1);
        auto f2 = line.find("<prefer><family>", e1);
        auto e2 = line.find("</family>", f2 + 16);
        if (f1 == std::string::npos || e1 == std::string::npos || f2 == std::string::npos ||
            e2 == std::string::npos)
            continue;
        std::u16string name = Utf8ToUtf16(line.substr(f1 + 8, e1 - f1 - 8));
        std::u16string target = Utf8ToUtf16(line.substr(f2 + 16, e2 - f2 - 16));
        lookup->aliases[Fold(name)] = target;
        lookup->aliasList.emplace_back(name, target);
    }
}

Lookup& GetLookup() {
    // Other threads wait here until the lambda is done, so none sees a half-read configuration.
    // The object is never deleted: the detached thread of LoadFontLookupAhead may still use it at
    // exit.
    static Lookup* lookup = [] {
        auto* l = new Lookup;
        // Loads the configuration without scanning fonts, so the alias file can be added before
        // FcConfigBuildFonts scans.
        l->config = FcInitLoadConfig();
        l->confPath = FindFontsConf(ExeDir());
        if (!l->confPath.empty()) {
            FcConfigParseAndLoad(l->config, reinterpret_cast<const FcChar8*>(l->confPath.c_str()), FcFalse);
            ReadAliases(l->confPath, l);
        }
        FcConfigBuildFonts(l->config);
        // The toolkit's text shares it: the system's files are read once per process, not again for a
        // default configuration. Our file only adds aliases of Windows face names, which the toolkit is
        // never asked for.
        FcConfigSetCurrent(l->config);
        return l;
    }();
    return *lookup;
}

} // namespace

// Later calls do nothing. ResolveFace locks once per name, so other lookups can get in between.
void LoadFontLookupAhead() {
    static std::once_flag once;
    std::call_once(once, [] {
        std::thread([] {
            // Our file names the Windows faces the settings and their defaults name: the window, made
            // meanwhile, finds them resolved (some 0.3 ms each), and the face of an empty name too.
            for (const auto& alias : GetLookup().aliasList)
                ResolveFace(alias.first, 400, false);
            ResolveFace(u"", 400, false);
        }).detach();
    });
}

namespace {

std::u16string_view StripAt(std::u16string_view name) {
    return !name.empty() && name[0] == u'@' ? name.substr(1) : name;
}

// Converts to fontconfig's own weight scale. Zero or less counts as 400; the rest is held to
// 1..1000, so 1200 acts as 1000.
int FcWeightOf(int weight) {
    return FcWeightFromOpenType(std::clamp(weight <= 0 ? 400 : weight, 1, 1000));
}

// Copies the strings, which belong to the pattern, so callers may destroy it right after. Absent
// properties leave the defaults: empty file, index 0, weight 400, upright.
ResolvedFace FromPattern(FcPattern* font) {
    ResolvedFace r;
    FcChar8* s = nullptr;
    if (FcPatternGetString(font, FC_FILE, 0, &s) == FcResultMatch) r.file = reinterpret_cast<const char*>(s);
    FcPatternGetInteger(font, FC_INDEX, 0, &r.index);
    if (FcPatternGetString(font, FC_FAMILY, 0, &s) == FcResultMatch)
        r.family = Utf8ToUtf16(reinterpret_cast<const char*>(s));
    int w = FC_WEIGHT_REGULAR;
    if (FcPatternGetInteger(font, FC_WEIGHT, 0, &w) == FcResultMatch) r.weight = FcWeightToOpenType(w);
    int slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(font, FC_SLANT, 0, &slant);
    r.italic = slant != FC_SLANT_ROMAN;
    return r;
}

// A font can carry several family names, for instance one per language, so all are compared.
bool FontHasFamily(FcPattern* font, std::u16string_view family) {
    FcChar8* s = nullptr;
    for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &s) == FcResultMatch; ++i)
        if (EqualsNoCase(Utf8ToUtf16(reinterpret_cast<const char*>(s)), family)) return true;
    return false;
}

// Both substitutions must precede FcFontMatch: the first applies the configuration's rules,
// aliases among them, the second fills in unset properties. The caller owns the result, which may
// be null.
FcPattern* MatchPattern(Lookup& l, FcPattern* pattern) {
    FcConfigSubstitute(l.config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    return FcFontMatch(l.config, pattern, &result);
}

// Must not lock: ResolveFace calls it with the mutex held, and std::mutex is not recursive. A
// failed match gives an empty file.
ResolvedFace MatchJapanese(Lookup& l, int weight, bool italic) {
    FcPattern* p = FcPatternCreate();
    FcPatternAddString(p, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    FcPatternAddInteger(p, FC_WEIGHT, FcWeightOf(weight));
    FcPatternAddInteger(p, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPattern* m = MatchPattern(l, p);
    FcPatternDestroy(p);
    ResolvedFace r;
    if (m) {
        r = FromPattern(m);
        FcPatternDestroy(m);
    }
    return r;
}

} // namespace

std::string FontsConfPath() {
    return GetLookup().confPath;
}

ResolvedFace ResolveFace(std::u16string_view faceName, int weight, bool italic) {
    Lookup& l = GetLookup();
    std::u16string name(StripAt(faceName));
    auto key = std::make_tuple(Fold(name), weight, italic);
    // Held over the whole match, so threads asking for the same face do the work once.
    // FaceData::Open runs under it and must not call back into these lookups.
    std::lock_guard lock(l.mutex);
    if (auto it = l.faceCache.find(key); it != l.faceCache.end()) return it->second;
    ResolvedFace r;
    if (!name.empty()) {
        FcPattern* p = FcPatternCreate();
        FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(Utf16ToUtf8(name).c_str()));
        // An unknown family then falls to a face with Japanese coverage rather than the generic default.
        FcPatternAddString(p, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
        FcPatternAddInteger(p, FC_WEIGHT, FcWeightOf(weight));
        FcPatternAddInteger(p, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        if (FcPattern* m = MatchPattern(l, p)) {
            r = FromPattern(m);
            // A face found through an alias carries the target's name, not the one asked for, so
            // either counts as exact.
            auto alias = l.aliases.find(Fold(name));
            r.exactFamily =
                FontHasFamily(m, name) || (alias != l.aliases.end() && FontHasFamily(m, alias->second));
            FcPatternDestroy(m);
        }
        FcPatternDestroy(p);
    }
    // fontconfig offers some font even for an unknown name. Such a substitute is kept only if it
    // opens and has あ; otherwise the Japanese match replaces it. An exact family skips this test,
    // so a Latin font asked for by name stays.
    if (!r.exactFamily) {
        FacePtr face = r.file.empty() ? nullptr : FaceData::Open(r.file, r.index);
        if (!face || !face->HasChar(U'あ')) r = MatchJapanese(l, weight, italic);
    }
    // An empty result is stored too, so a failed name is not matched again.
    l.faceCache[key] = r;
    return r;
}

ResolvedFace ResolveFallbackFace(char32_t cp, int weight, bool italic) {
    Lookup& l = GetLookup();
    auto key = std::make_tuple(cp, weight, italic);
    std::lock_guard lock(l.mutex);
    if (auto it = l.fallbackCache.find(key); it != l.fallbackCache.end()) return it->second;
    ResolvedFace r;
    FcPattern* p = FcPatternCreate();
    FcCharSet* cs = FcCharSetCreate();
    FcCharSetAddChar(cs, cp);
    FcPatternAddCharSet(p, FC_CHARSET, cs);
    FcPatternAddString(p, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    FcPatternAddInteger(p, FC_WEIGHT, FcWeightOf(weight));
    FcPatternAddInteger(p, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(l.config, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    FcResult result;
    // FcFalse leaves the sorted list untrimmed. The order weighs other properties as well, so a
    // font near the front may lack cp; the loop takes the first that has it.
    if (FcFontSet* set = FcFontSort(l.config, p, FcFalse, nullptr, &result)) {
        for (int i = 0; i < set->nfont; ++i) {
            FcCharSet* fontSet = nullptr;
            if (FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &fontSet) == FcResultMatch &&
                FcCharSetHasChar(fontSet, cp)) {
                r = FromPattern(set->fonts[i]);
                // No family was named here: the flag marks a face that covers cp. Without one,
                // file stays empty.
                r.exactFamily = true;
                break;
            }
        }
        FcFontSetDestroy(set);
    }
    FcCharSetDestroy(cs);
    FcPatternDestroy(p);
    l.fallbackCache[key] = r;
    return r;
}

std::u16string_view ScriptNameOfCharset(uint8_t charset) {
    switch (charset) {
    case kAnsiCharset:
        return u"欧文";
    case kSymbolCharset:
        return u"シンボル";
    case kShiftJisCharset:
        return u"日本語";
    case kHangulCharset:
        return u"ハングル";
    case kJohabCharset:
        return u"ハングル (Johab)";
    case kGb2312Charset:
        return u"簡体中国語";
    case kChineseBig5Charset:
        return u"繁体中国語";
    case kGreekCharset:
        return u"ギリシャ語";
    case kTurkishCharset:
        return u"トルコ語";
    case kVietnameseCharset:
        return u"ベトナム語";
    case kHebrewCharset:
        return u"ヘブライ語";
    case kArabicCharset:
        return u"アラビア語";
    case kBalticCharset:
        return u"バルト言語";
    case kRussianCharset:
        return u"キリル言語";
    case kThaiCharset:
        return u"タイ語";
    case kEastEuropeCharset:
        return u"中央ヨーロッパ言語";
    default:
        return u"";
    }
}

namespace {

// OS/2 ulCodePageRange1 bits and the charsets they stand for.
constexpr std::pair<int, uint8_t> kCodePageBits[] = {
    {0, kAnsiCharset},       {1, kEastEuropeCharset},   {2, kRussianCharset},   {3, kGreekCharset},
    {4, kTurkishCharset},    {5, kHebrewCharset},       {6, kArabicCharset},    {7, kBalticCharset},
    {8, kVietnameseCharset}, {16, kThaiCharset},        {17, kShiftJisCharset}, {18, kGb2312Charset},
    {19, kHangulCharset},    {20, kChineseBig5Charset}, {21, kJohabCharset},    {31, kSymbolCharset},
};

bool IsCjkCharset(uint8_t c) {
    return c == kShiftJisCharset || c == kGb2312Charset || c == kHangulCharset || c == kChineseBig5Charset ||
           c == kJohabCharset;
}

// Returns at least one charset, in table order: a codePageRange1 of 0x20001 has bits 0 and 17,
// giving kAnsiCharset and kShiftJisCharset. EnumerateFaces takes an empty list to mean no face
// opened yet.
std::vector<uint8_t> CharsetsOf(const FaceData& face) {
    std::vector<uint8_t> out;
    for (auto [bit, cs] : kCodePageBits)
        if (face.metrics().codePageRange1 & (1u << bit)) out.push_back(cs);
    if (out.empty()) // fonts without code-page bits: judge by coverage
        out.push_back(face.HasChar(U'あ') ? kShiftJisCharset : kAnsiCharset);
    return out;
}

} // namespace

const std::vector<FaceEntry>& EnumerateFaces() {
    static const std::vector<FaceEntry>* entries = [] {
        Lookup& l = GetLookup();
        auto* out = new std::vector<FaceEntry>;
        std::map<std::u16string, std::pair<std::vector<uint8_t>, int>> families; // family → charsets, weight
        std::map<std::u16string, std::u16string> foldedToName;
        FcPattern* all = FcPatternCreate();
        FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_INDEX, FC_WEIGHT, FC_SLANT, nullptr);
        FcFontSet* set = nullptr;
        {
            // Released before faces are opened, so other threads' lookups need not wait for that.
            std::lock_guard lock(l.mutex);
            set = FcFontList(l.config, all, os);
        }
        FcObjectSetDestroy(os);
        FcPatternDestroy(all);
        for (int i = 0; set && i < set->nfont; ++i) {
            ResolvedFace r = FromPattern(set->fonts[i]);
            if (r.family.empty() || r.family[0] == u'$' || r.file.empty()) continue;
            auto& fam = families[r.family];
            bool regular = r.weight == 400 && !r.italic;
            // One face describes a family: the first that opens, until a regular upright one
            // replaces it. With Bold first and Regular second, charsets and weight are Regular's.
            if (!fam.first.empty() && !regular) continue;
            FacePtr face = FaceData::Open(r.file, r.index);
            if (!face) continue;
            fam = {CharsetsOf(*face), r.weight};
            foldedToName[Fold(r.family)] = r.family;
        }
        if (set) FcFontSetDestroy(set);
        // An alias copies its target's charsets and weight, unless a family of that name is
        // already there. Targets are sought among installed families, so an alias of an alias is
        // not listed.
        for (auto& [alias, target] : l.aliasList) {
            auto t = foldedToName.find(Fold(target));
            if (t != foldedToName.end() && !families.count(alias)) families[alias] = families[t->second];
        }
        for (auto& [name, info] : families) {
            bool cjk = std::any_of(info.first.begin(), info.first.end(), IsCjkCharset);
            // The second pass adds the '@' names: a family with kAnsiCharset and kShiftJisCharset
            // gives four entries, one with kAnsiCharset alone gives one.
            for (int v = 0; v < (cjk ? 2 : 1); ++v)
                for (uint8_t cs : info.first) {
                    FaceEntry e;
                    e.vertical = v == 1;
                    e.faceName = (e.vertical ? u"@" : u"") + name;
                    e.charSet = cs;
                    e.script = std::u16string(ScriptNameOfCharset(cs));
                    e.weight = info.second;
                    out->push_back(std::move(e));
                }
        }
        // Compares UTF-16 code units, so '@' names stand together, ahead of names that start with
        // an ASCII letter.
        std::sort(out->begin(), out->end(), [](const FaceEntry& a, const FaceEntry& b) {
            return a.faceName != b.faceName ? a.faceName < b.faceName : a.charSet < b.charSet;
        });
        return out;
    }();
    return *entries;
}

} // namespace platform::gfx
