/*
 * Turns INI text into the window's settings. LoadSettingsFromIni opens the file, wraps it in a
 * lookup function and hands that to LoadBlocks for the two table-driven blocks, then to
 * LoadContextFields for values kept directly in AppSettings. LoadBlocks goes through the key
 * table, where LoadKey converts each value by its kind and writes it at the row's offset, and
 * afterwards corrects and derives the dependent fields. Since the lookup is a parameter, the same
 * path also works without a file.
 */
#include "settings/ini_settings.h"

#include <cstring>

#include "platform/base/strings.h"
#include "platform/profile/ini_file.h"
#include "settings/ini_keys.h"
#include "settings/numbers.h"
#include "settings/setting_ranges.h"

namespace settings {
namespace {

// Copies exactly sizeof(T) bytes, so T must have the width of the target field; callers cast first
// for that reason. The memcpy avoids any alignment or aliasing demand on the address.
template <typename T> void Put(void* base, size_t offset, T value) {
    std::memcpy(static_cast<uint8_t*>(base) + offset, &value, sizeof value);
}

int32_t GetInt(const IniLookup& lookup, std::u16string_view section, std::u16string_view key, int32_t def) {
    auto v = lookup(section, key);
    return v ? platform::ParseLeadingInt(*v) : def;
}

// The default replaces only a missing key; a key found with an empty value gives an empty string.
std::u16string GetString(const IniLookup& lookup, std::u16string_view section, std::u16string_view key,
                         std::u16string_view def) {
    auto v = lookup(section, key);
    return v ? *v : std::u16string(def);
}

// Block must be the one named by k.block, since the offset is applied to it unchecked.
void LoadKey(const IniKey& k, const IniLookup& lookup, bool scrapbook, void* block) {
    std::u16string_view section = scrapbook && k.scrapSection ? k.scrapSection : k.section;
    switch (k.kind) {
    case IniKind::Int16:
        // Keeps the low 16 bits: 70000 in the file becomes 4464.
        Put(block, k.offset, static_cast<int16_t>(GetInt(lookup, section, k.key, k.intDefault)));
        break;
    case IniKind::Int32:
        Put(block, k.offset, GetInt(lookup, section, k.key, k.intDefault));
        break;
    case IniKind::Byte:
        Put(block, k.offset, static_cast<uint8_t>(GetInt(lookup, section, k.key, k.intDefault)));
        break;
    case IniKind::Switch:
        // Only 1 switches on; 2 or -1 is stored as 0.
        Put(block, k.offset, static_cast<uint8_t>(GetInt(lookup, section, k.key, k.intDefault) == 1));
        break;
    case IniKind::Double:
        Put(block, k.offset, ParseDecimal(GetString(lookup, section, k.key, k.textDefault)));
        break;
    case IniKind::Float:
        Put(block, k.offset,
            static_cast<float>(ParseDecimal(GetString(lookup, section, k.key, k.textDefault))));
        break;
    case IniKind::IntText:
        // The default is text too and goes through the same parse as a stored value.
        Put(block, k.offset,
            static_cast<int16_t>(
                platform::ParseLeadingInt(GetString(lookup, section, k.key, k.textDefault))));
        break;
    case IniKind::Text: {
        auto* field = reinterpret_cast<char16_t*>(static_cast<uint8_t*>(block) + k.offset);
        platform::CopyToFixed(std::span<char16_t>(field, k.capacity),
                              GetString(lookup, section, k.key, k.textDefault));
        break;
    }
    case IniKind::Color: {
        // For example 33023 = 255 + 256 * 128 gives red 255, green 128, blue 0.
        ColorRgb c = ColorFromIni(GetInt(lookup, section, k.key, k.intDefault));
        std::memcpy(static_cast<uint8_t*>(block) + k.offset, &c, sizeof c);
        break;
    }
    }
}

} // namespace

// Makes page direction and size agree with the chosen paper. Spread and screen force the direction
// and leave both sizes at zero; other choices except custom replace the sizes read from the file.
void DerivePaperSize(WindowSettings& ws) {
    switch (ws.PageSizeSel) {
    case kPaperSpread:
        ws.PageWay = 0;
        ws.PageSizeX = ws.PageSizeY = 0;
        break;
    case kPaperScreen:
        ws.PageWay = 1;
        ws.PageSizeX = ws.PageSizeY = 0;
        break;
    case kPaperCustom:
        // PageWay 1 wants X as the longer side, other values want Y. With PageWay 1, 21 x 29.7
        // becomes 29.7 x 21; equal sides stay as they are.
        if ((ws.PageWay == 1 && ws.PageSizeY > ws.PageSizeX) ||
            (ws.PageWay != 1 && ws.PageSizeX > ws.PageSizeY))
            std::swap(ws.PageSizeX, ws.PageSizeY);
        break;
    default:
        // Clears the loaded sizes first, so they cannot survive if the call below leaves them
        // unwritten.
        ws.PageSizeX = ws.PageSizeY = 0;
        GetPaperSizeCm(ws.PageUnit, ws.PageSizeSel, ws.PageWay, 2.54, ws.PageSizeX, ws.PageSizeY);
        break;
    }
}

void LoadBlocks(const IniLookup& lookup, bool scrapbook, WindowSettings& ws, SharedSettings& ss) {
    // Zeroing comes first, so fields without a table row and padding bytes have a known value; the
    // stamp must follow it.
    std::memset(&ws, 0, sizeof ws);
    std::memset(&ss, 0, sizeof ss);
    ws.versionStamp = kVersionStamp;
    for (const IniKey& k : AllIniKeys()) {
        // The block is tested along with the offset, because a shared key may have the same offset
        // in its own block. The scrapbook's value is fixed at 0 further down.
        if (scrapbook && k.block == IniBlock::Window && k.offset == offsetof(WindowSettings, VScrollBar))
            continue;
        LoadKey(k, lookup, scrapbook,
                k.block == IniBlock::Window ? static_cast<void*>(&ws) : static_cast<void*>(&ss));
    }
    // The file keeps what it holds; the layout gets only lengths a page can hold.
    SanitizeWindowSettings(ws);
    // Has to follow the loop and the range check, as it works from the loaded PageSizeSel, PageWay
    // and sizes.
    DerivePaperSize(ws);
    // On Windows a face name beginning with @ selects the font's vertical variant. An empty name
    // gives 0.
    ws.writingDirection = ws.FaceNameMain[0] == u'@' ? 1 : 0;
    if (scrapbook) ws.VScrollBar = 0;
    std::memset(ws.reserved, 0, sizeof ws.reserved);
}

namespace {

// Keys of the dialog geometry, in their stored order.
std::vector<std::u16string> DialogGeometryKeys() {
    // A key's position in this list is its index in app.dialogGeometry, so inserting one shifts
    // all behind it. The Bookmark dialog takes 0 to 3, the Accesslog dialog 4 to 7 and its columns
    // 8 to 15.
    std::vector<std::u16string> keys;
    auto dlg = [&](std::u16string_view name) {
        for (auto s : {u"PosX", u"PosY", u"X", u"Y"})
            keys.push_back(u"Adjust" + std::u16string(name) + u"Dlg" + s);
    };
    auto cols = [&](std::u16string_view name, int from, int to) {
        // Both ends are included: 10 to 16 adds seven keys.
        for (int i = from; i <= to; ++i)
            keys.push_back(u"Adjust" + std::u16string(name) + u"Column" + platform::ToU16(i));
    };
    dlg(u"Bookmark");
    dlg(u"Accesslog");
    cols(u"Accesslog", 0, 7);
    dlg(u"Favorite");
    cols(u"Favorite", 10, 16);
    cols(u"Favorite", 20, 23);
    dlg(u"Folder");
    cols(u"Folder", 10, 13);
    cols(u"Folder", 20, 24);
    return keys;
}

} // namespace

const std::vector<std::u16string>& DialogGeometryKeyNames() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<std::u16string> keys = DialogGeometryKeys();
    return keys;
}

void LoadContextFields(const IniLookup& lookup, bool scrapbook, AppSettings& app) {
    SetText(app.linkPattern, GetString(lookup, u"Setting", u"RegularExpressionScript", kDefaultLinkPattern));
    SetText(app.emojiFace, GetString(lookup, u"OtherSetting", u"EmojiFont", u"Segoe UI Emoji"));
    const auto& keys = DialogGeometryKeyNames();
    for (size_t i = 0; i < keys.size() && i < kDialogGeometryCount; ++i) {
        // The full suffix is needed because the size keys also end in X and Y. A missing position
        // becomes -9999, which stays distinct from a stored 0; missing sizes and columns become 0.
        bool position = keys[i].ends_with(u"PosX") || keys[i].ends_with(u"PosY");
        app.dialogGeometry[i] = GetInt(lookup, u"Setting", keys[i], position ? -9999 : 0);
    }
    app.selectMode = GetInt(lookup, scrapbook ? u"ScrapSetting" : u"Setting", u"SelectMode", 0) == 1;
    const char16_t* fav[] = {u"GroupId", u"GroupId2", u"DisplaySeq"};
    const char16_t* fold[] = {u"Group2Id", u"Group2Id2", u"Display2Seq"};
    for (int i = 0; i < 3; ++i) {
        // Without stored values each triple starts as 1, 0, 0.
        app.favoriteGroups[i] = GetInt(lookup, u"Favorite", fav[i], i == 0 ? 1 : 0);
        app.folderGroups[i] = GetInt(lookup, u"Folder", fold[i], i == 0 ? 1 : 0);
    }
    const char16_t* linkKeys[kLinkTextCount] = {u"NarouNext",      u"NarouPrev",     u"KakuyomuNext",
                                                u"KakuyomuPrev",   u"HamelnNext",    u"HamelnPrev",
                                                u"AlphapolisNext", u"AlphapolisPrev"};
    const char16_t* linkDefaults[kLinkTextCount] = {u"次へ",           u"前へ",      u"次のエピソード",
                                                    u"前のエピソード", u"次の話 >>", u"<< 前の話",
                                                    u"次の話",         u"前の話"};
    // Key, default and destination are matched by index alone, so the three must keep the same
    // order.
    for (int i = 0; i < kLinkTextCount; ++i)
        SetText(app.webNovelLinkTexts[i], GetString(lookup, u"OtherSetting", linkKeys[i], linkDefaults[i]));
    const char16_t* hostKeys[kSiteHostCount] = {u"SiteHost1", u"SiteHost2", u"SiteHost3", u"SiteHost4",
                                                u"SiteHost5"};
    for (int i = 0; i < kSiteHostCount; ++i)
        SetText(app.siteHosts[i], GetString(lookup, u"OtherSetting", hostKeys[i], kDefaultSiteHosts[i]));
}

void LoadSettingsFromIni(AppSettings& app) {
    platform::IniFile ini = platform::IniFile::Load(Text(app.iniPath));
    // Refers to the local ini, so the lookup must not be kept beyond this function.
    IniLookup lookup = [&ini](std::u16string_view section, std::u16string_view key) {
        return ini.Find(section, key);
    };
    // Both loaders get the same answer, so the scrapbook window reads its own sections throughout.
    bool scrapbook = IsScrapbookWindow(app);
    LoadBlocks(lookup, scrapbook, app.windowSettings, app.sharedSettings);
    LoadContextFields(lookup, scrapbook, app);
}

} // namespace settings
