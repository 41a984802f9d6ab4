#pragma once
// One language's table of the catalogue (texts.h): rows of an id and its form, listed
// in any order, and the forms by id that the catalogue looks texts up in. Each table
// lives in its own file, so that a language is added, or a text of one changed,
// without touching the others.

#include <array>
#include <cstddef>

#include "editor/texts.h"

namespace editor {

struct TextRow {
    TextId id;
    const char* form;
};

using TextForms = std::array<const char*, std::size_t(TextId::Count)>;

// The forms of `rows` by id (null where no row has the id).
template <std::size_t N>
constexpr TextForms formsById(const TextRow (&rows)[N]) {
    TextForms forms{};
    for (const TextRow& row : rows) forms[std::size_t(row.id)] = row.form;
    return forms;
}

// No id has two rows (the later one would silently win).
template <std::size_t N>
constexpr bool eachIdOnce(const TextRow (&rows)[N]) {
    std::array<bool, std::size_t(TextId::Count)> seen{};
    for (const TextRow& row : rows) {
        if (seen[std::size_t(row.id)]) return false;
        seen[std::size_t(row.id)] = true;
    }
    return true;
}

// A table's form for a text that reads the same in every language: the Japanese
// table's form stands for it.
extern const char kSameInEveryLanguage[];

// The tables (texts.cpp, texts_english.cpp).
const TextForms& japaneseForms();
const TextForms& englishForms();

}  // namespace editor
