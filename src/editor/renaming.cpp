#include "editor/renaming.h"

#include <utility>

#include "archive/staging.h"
#include "editor/questions.h"
#include "editor/texts.h"
#include "platform/cp932.h"
#include "platform/text_encoding.h"

namespace editor {
namespace {

TextId refusalFor(archive::NewNameProblem problem) {
    switch (problem) {
    case archive::NewNameProblem::NotShiftJis: return TextId::RenameNotShiftJis;
    case archive::NewNameProblem::TooLong: return TextId::RenameTooLong;
    case archive::NewNameProblem::HoldsNul: return TextId::RenameHoldsNul;
    case archive::NewNameProblem::Taken: return TextId::RenameNameTaken;
    case archive::NewNameProblem::Empty: break;
    }
    return TextId::RenameEmptyName;
}

}  // namespace

RenameWalk::RenameWalk(std::vector<std::string> oldNames, std::vector<std::string> takenNames, Questions& questions,
                       const Texts& texts)
    : oldNames_(std::move(oldNames)),
      newNames_(oldNames_.size()),
      takenNames_(std::move(takenNames)),
      questions_(questions),
      texts_(texts) {
    over_ = oldNames_.empty();
}

std::string RenameWalk::label() const {
    if (current_ >= memberCount()) return std::string();
    return texts_(TextId::RenameProgress, current_ + 1, memberCount() - current_ - 1);
}

std::string RenameWalk::shownName() const {
    if (current_ >= memberCount()) return std::string();
    return platform::cp932ToUtf8(oldNames_[std::size_t(current_)]);
}

std::optional<std::string> RenameWalk::bytesOf(const std::string& typed) const {
    if (current_ < memberCount()) {
        const std::string& old = oldNames_[std::size_t(current_)];
        if (typed == platform::cp932ToUtf8(old)) return old;
    }
    return platform::utf8ToCp932(typed);
}

std::string RenameWalk::textBeforeExtension(const std::string& typed) const {
    if (const std::optional<std::string> bytes = bytesOf(typed))
        return platform::cp932ToUtf8(bytes->substr(0, archive::memberExtensionStart(*bytes)));
    // A text CP932 cannot hold: the same rule on its characters (its "." "\" and ":"
    // are single bytes in UTF-8 too).
    std::size_t position = typed.size();
    for (std::size_t i = typed.size(); i > 0; --i) {
        const char c = typed[i - 1];
        if (c == '\\' || c == ':') break;
        if (c == '.') {
            position = i - 1;
            break;
        }
    }
    return typed.substr(0, position);
}

std::size_t RenameWalk::cp932Length(const std::string& text) {
    if (const auto bytes = platform::utf8ToCp932(text)) return bytes->size();
    std::size_t length = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t width = platform::utf8StepAt(text, at);
        const auto bytes = platform::utf8ToCp932(text.substr(at, width));
        length += bytes ? bytes->size() : 2;
        at += width;
    }
    return length;
}

archive::MemberNameSet& RenameWalk::taken() {
    if (!taken_) {
        taken_.emplace();
        for (const std::string& name : takenNames_) taken_->add(name);
    }
    return *taken_;
}

void RenameWalk::refuse(const std::string& text, const std::string& title) {
    questions_.show(Message{text, title, Icon::Error, Buttons::Ok});
}

RenameWalk::Next RenameWalk::advance() {
    ++current_;
    if (current_ < memberCount()) return Next::ShowMember;
    over_ = true;
    return Next::Close;
}

RenameWalk::Next RenameWalk::confirm(const std::string& typed) {
    if (over_ || current_ >= memberCount()) return Next::Close;
    const std::optional<std::string> bytes = bytesOf(typed);
    const std::size_t i = std::size_t(current_);
    if (const std::optional<archive::NewNameProblem> problem = archive::newNameProblem(bytes, oldNames_[i], taken())) {
        refuse(*problem == archive::NewNameProblem::Empty ? texts_(TextId::RenameEmptyName)
                                                          : texts_(refusalFor(*problem), typed),
               texts_(TextId::RenameErrorTitle));
        return Next::StayOnMember;
    }
    if (*bytes != oldNames_[i]) {
        newNames_[i] = *bytes;
        accepted_ = true;
    } else {
        newNames_[i].clear();
    }
    taken().add(*bytes);
    return advance();
}

bool RenameWalk::keepCurrentName(TextId refusalTitle) {
    const std::size_t i = std::size_t(current_);
    const std::string old = oldNames_[i];
    if (taken().contains(old)) {
        refuse(texts_(TextId::RenameMustRename, platform::cp932ToUtf8(old)), texts_(refusalTitle));
        return false;
    }
    newNames_[i].clear();
    taken().add(old);
    return true;
}

RenameWalk::Next RenameWalk::skip() {
    if (over_ || current_ >= memberCount()) return Next::Close;
    if (!keepCurrentName(TextId::RenameSkipErrorTitle)) return Next::StayOnMember;
    return advance();
}

RenameWalk::Next RenameWalk::stop() {
    if (over_) return Next::Close;
    while (current_ < memberCount()) {
        if (!keepCurrentName(TextId::RenameStopErrorTitle)) return Next::ShowMember;
        ++current_;
    }
    over_ = true;
    return Next::Close;
}

void RenameWalk::cancel() {
    over_ = true;
    accepted_ = false;
}

}  // namespace editor
