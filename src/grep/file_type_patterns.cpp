/*
 * Turns a file-type field into regular-expression texts, one per word, and compiles these into
 * token lists that are matched against whole file names. BuildFileTypePatterns splits the field
 * and sends each word through Translate; the FileNameMatcher constructor reads back just the forms
 * Translate writes, so the two must change together. Words fill the array from slot 0 without
 * gaps, which is why the first empty slot can end the list.
 */
#include "grep/file_type_patterns.h"

#include <unicode/uchar.h>

namespace grep {

namespace {

bool IsRefused(char16_t c) {
    return c == u'/' || c == u':' || c == u'<' || c == u'>' || c == u'\\' || c == u'|';
}

std::u16string Translate(std::u16string_view word) {
    std::u16string out;
    for (char16_t c : word) {
        switch (c) {
        case u'*':
            out += u".*";
            break;
        case u'?':
            out += u'.';
            break;
        case u'$':
        case u'+':
        case u'.':
            out += u'[';
            out += c;
            out += u']';
            break;
        // Inside brackets "^" would negate the class: escaped it stays the character itself.
        case u'^':
        case u'(':
        case u')':
        case u'[':
        case u']':
        case u'{':
        case u'}':
            out += u'\\';
            out += c;
            break;
        default:
            out += c;
        }
    }
    return out;
}

char16_t Fold(char16_t c) {
    return static_cast<char16_t>(u_foldCase(c, U_FOLD_CASE_DEFAULT));
}

} // namespace

bool BuildFileTypePatterns(std::u16string_view field, FileTypePatterns& patterns) {
    for (std::u16string& p : patterns)
        p.clear();
    size_t slot = 0;
    std::u16string word;
    bool quoted = false;
    auto finish = [&] {
        // An empty word, as from two blanks in a row or a pair of quotes with nothing between
        // them, takes no slot, so no gap arises.
        if (!word.empty() && slot < patterns.size()) patterns[slot++] = Translate(word);
        word.clear();
    };
    for (char16_t c : field) {
        if (IsRefused(c)) return false;
        if (c == u'"') {
            // Only the closing quote ends a word. The opening one does not, so a"b c" gives the
            // single word ab c.
            if (quoted) finish();
            quoted = !quoted;
        } else if (c == u' ' && !quoted) {
            finish();
        } else {
            word += c;
        }
    }
    finish();
    return !quoted;
}

FileNameMatcher::FileNameMatcher(const FileTypePatterns& patterns) {
    for (const std::u16string& p : patterns) {
        if (p.empty()) break;
        std::vector<Token> tokens;
        for (size_t i = 0; i < p.size(); ++i) {
            char16_t c = p[i];
            // A literal dot arrives as [.], so a bare one is a wildcard: *.c is stored as .*[.]c
            // and becomes a run, a literal dot and a literal c.
            if (c == u'.' && i + 1 < p.size() && p[i + 1] == u'*') {
                tokens.push_back({Token::AnyRun, 0});
                ++i;
            } else if (c == u'.') {
                tokens.push_back({Token::AnyOne, 0});
            } else if (c == u'[' && i + 2 < p.size() && p[i + 2] == u']') {
                tokens.push_back({Token::Literal, Fold(p[i + 1])});
                i += 2;
            } else if (c == u'\\' && i + 1 < p.size()) {
                tokens.push_back({Token::Literal, Fold(p[++i])});
            } else {
                tokens.push_back({Token::Literal, Fold(c)});
            }
        }
        patterns_.push_back(std::move(tokens));
    }
}

bool FileNameMatcher::Matches(std::u16string_view name) const {
    std::u16string folded(name);
    for (char16_t& c : folded)
        c = Fold(c);
    for (const std::vector<Token>& t : patterns_) {
        // Whole-name glob match with backtracking to the last run.
        size_t n = 0, k = 0, starK = SIZE_MAX, starN = 0;
        // On a mismatch the last run takes one more unit and the tokens after it start again:
        // *.txt on a.b.txt first tries the dot after a, fails at b, and succeeds from the second
        // dot.
        while (n < folded.size()) {
            if (k < t.size() && t[k].kind == Token::AnyRun) {
                starK = k++;
                starN = n;
            } else if (k < t.size() && (t[k].kind == Token::AnyOne || t[k].unit == folded[n])) {
                ++k;
                ++n;
            } else if (starK != SIZE_MAX) {
                k = starK + 1;
                n = ++starN;
            } else {
                break;
            }
        }
        if (n < folded.size()) continue;
        // Trailing runs may stand for nothing, so a* accepts a.
        while (k < t.size() && t[k].kind == Token::AnyRun)
            ++k;
        if (k == t.size()) return true;
    }
    return false;
}

} // namespace grep
