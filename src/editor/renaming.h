#pragma once
// The rename dialog's walk through the selected members, as a model its view drives.
// The view shows the current member (label() and shownName()) in an edit box and turns
// its buttons into the walk's steps:
//
//   OK      confirm(the edit box's text): the member gets the typed name, unless the
//           name rules refuse it (an error box says why, and the member stays on show)
//   Skip    skip(): the member keeps its name, unless another member has taken it
//   Stop    stop(): every member from the current one on keeps its name; refused at
//           the first whose name another has taken, which is then shown again
//   Cancel  cancel(), also for the close box: the walk ends and nothing is renamed
//   Esc     in the edit box: the member's own name back (shownName())
//
// Each step says what the view does next. The walk ends accepted (the names are
// written) when it ran to its end and at least one member got a name that differs
// from its old one. Refusals are shown by the walk itself, through Questions.
//
// Names are the members' raw CP932 bytes; what the view shows and the user types is
// UTF-8.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "archive/member_name_set.h"

namespace editor {

class Questions;
class Texts;
enum class TextId;

class RenameWalk {
public:
    // What the view does after a step.
    enum class Next {
        StayOnMember,  // the member stays on show; the caret goes back before its extension
        ShowMember,    // show the (now) current member: its label and name afresh
        Close,         // the walk is over: close the dialog
    };

    // `oldNames`: the selected members in the list's order; `takenNames`: every other
    // member's name.
    RenameWalk(std::vector<std::string> oldNames, std::vector<std::string> takenNames, Questions& questions,
               const Texts& texts);

    int memberCount() const { return int(oldNames_.size()); }
    // Index of the member on show (memberCount() once past the last).
    int current() const { return current_; }
    bool isOver() const { return over_; }
    // The walk ended with names to write.
    bool accepted() const { return over_ && accepted_; }

    // The dialog's line above the edit box for the current member.
    std::string label() const;
    // The current member's old name as shown (what Esc puts back).
    std::string shownName() const;
    // The bytes the typed text stands for: the member's own bytes while the text is
    // the one its old name shows (a name with undecodable bytes keeps them); nullopt
    // when a character has no CP932 form.
    std::optional<std::string> bytesOf(const std::string& typed) const;
    // The part of the typed text before its extension: the caret goes after it, so
    // that typing replaces the name and keeps its type.
    std::string textBeforeExtension(const std::string& typed) const;

    Next confirm(const std::string& typed);
    Next skip();
    Next stop();
    void cancel();

    // The new name of each old name, in the same order; "" where the name stays.
    const std::vector<std::string>& newNames() const { return newNames_; }
    const std::vector<std::string>& oldNames() const { return oldNames_; }

    // The most bytes a member name holds in CP932, and the bytes a text takes there
    // (a character CP932 cannot hold counting two, the width of those beside it): the
    // edit box takes no more.
    static constexpr std::size_t kMaxNameBytes = 63;
    static std::size_t cp932Length(const std::string& text);

private:
    archive::MemberNameSet& taken();
    // The current member keeps its old name; refused (with a box titled
    // `refusalTitle`) when another member has already taken it.
    bool keepCurrentName(TextId refusalTitle);
    Next advance();
    void refuse(const std::string& text, const std::string& title);

    std::vector<std::string> oldNames_;
    std::vector<std::string> newNames_;
    // The names a new name may not take: the unselected members' and those given so
    // far. Gathered into taken_ when first needed (a large archive's names are folded
    // only once someone confirms a name).
    std::vector<std::string> takenNames_;
    std::optional<archive::MemberNameSet> taken_;
    Questions& questions_;
    const Texts& texts_;
    int current_ = 0;
    bool accepted_ = false;
    bool over_ = false;
};

}  // namespace editor
