#include "archive/name_pattern.h"

#include <string_view>
#include <vector>

#include "platform/name_fold.h"
#include "platform/text_encoding.h"

namespace archive {
namespace {

std::vector<std::string_view> charactersOf(std::string_view text) {
    std::vector<std::string_view> characters;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = platform::utf8StepAt(text, at);
        characters.push_back(text.substr(at, length));
        at += length;
    }
    return characters;
}

}  // namespace

bool hasWildcards(const std::string& text) { return text.find_first_of("*?") != std::string::npos; }

bool matchesWildcards(const std::string& pattern, const std::string& text, LetterCase letterCase) {
    return WildcardPattern(pattern, letterCase).matches(text);
}

WildcardPattern::WildcardPattern(const std::string& pattern, LetterCase letterCase)
    : runs_(1), letterCase_(letterCase) {
    const std::string taken = letterCase == LetterCase::Ignored ? platform::foldCase(pattern) : pattern;
    for (const std::string_view character : charactersOf(taken)) {
        if (character == "*") {
            if (firstStar_ == std::string::npos) firstStar_ = tokens_.size();
            lastStar_ = tokens_.size();
        }
        if (character == "*" || character == "?") {
            tokens_.push_back({character == "*" ? Kind::AnyRun : Kind::AnyOne, {}});
            runs_.emplace_back();
        } else {
            tokens_.push_back({Kind::Literal, std::string(character)});
            runs_.back() += character;
        }
    }
}

bool WildcardPattern::mayMatch(std::string_view text) const {
    // A match takes the text's characters one by one, so the literal characters it
    // compares stand in the text's bytes as they stand in the pattern's.
    const std::string& first = runs_.front();
    const std::string& last = runs_.back();
    if (runs_.size() == 1) return text == first;
    if (text.size() < first.size() + last.size()) return false;
    if (text.compare(0, first.size(), first) != 0) return false;
    if (text.compare(text.size() - last.size(), last.size(), last) != 0) return false;
    std::size_t from = first.size();
    const std::size_t end = text.size() - last.size();
    for (std::size_t i = 1; i + 1 < runs_.size(); ++i) {
        const std::string& run = runs_[i];
        if (run.empty()) continue;
        const std::size_t at = text.substr(0, end).find(run, from);
        if (at == std::string_view::npos) return false;
        from = at + run.size();
    }
    return true;
}

bool WildcardPattern::walk(std::size_t from, std::size_t to, std::string_view text) const {
    // Left to right; at a mismatch the last "*" takes one more character and the walk
    // goes on from there. Only the last "*" ever needs to: the text an earlier one
    // took is matched already. At most |pattern| x |text| steps, whatever the pattern.
    // The text is walked by its characters' byte lengths, with no list of them made.
    std::size_t pi = from, ti = 0;
    std::size_t star = std::string::npos, starText = 0;
    while (ti < text.size()) {
        const std::size_t length = platform::utf8StepAt(text, ti);
        if (pi < to && tokens_[pi].kind == Kind::AnyRun) {
            star = pi++;
            starText = ti;
        } else if (pi < to && (tokens_[pi].kind == Kind::AnyOne || tokens_[pi].character == text.substr(ti, length))) {
            ++pi;
            ti += length;
        } else if (star != std::string::npos) {
            pi = star + 1;
            starText += platform::utf8StepAt(text, starText);
            ti = starText;
        } else {
            return false;
        }
    }
    while (pi < to && tokens_[pi].kind == Kind::AnyRun) ++pi;
    return pi == to;
}

bool WildcardPattern::matches(std::string_view text) const {
    if (letterCase_ == LetterCase::Ignored) return matchesExactly(platform::foldCase(std::string(text)));
    return matchesExactly(text);
}

bool WildcardPattern::matchesExactly(std::string_view text) const {
    if (!mayMatch(text)) return false;
    if (firstStar_ == std::string::npos || !platform::isValidUtf8(text)) return walk(0, tokens_.size(), text);
    // What stands before the first "*" matches the text's first characters, what stands
    // after the last "*" its last characters, one each; only the text between them is
    // walked. In valid UTF-8 the last characters are found from the end (a character
    // begins at every byte that is no continuation byte). Most patterns ("*.bmp",
    // "tex*") are settled here without a walk.
    std::size_t head = 0;
    for (std::size_t pi = 0; pi < firstStar_; ++pi) {
        if (head >= text.size()) return false;
        const std::size_t length = platform::utf8StepAt(text, head);
        if (tokens_[pi].kind == Kind::Literal && tokens_[pi].character != text.substr(head, length)) return false;
        head += length;
    }
    std::size_t tail = text.size();
    for (std::size_t pi = tokens_.size(); pi > lastStar_ + 1; --pi) {
        if (tail <= head) return false;
        std::size_t begin = tail - 1;
        while (begin > head && (static_cast<unsigned char>(text[begin]) & 0xC0) == 0x80) --begin;
        const Token& token = tokens_[pi - 1];
        if (token.kind == Kind::Literal && token.character != text.substr(begin, tail - begin)) return false;
        tail = begin;
    }
    if (firstStar_ == lastStar_) return true;
    return walk(firstStar_, lastStar_ + 1, text.substr(head, tail - head));
}

}  // namespace archive
