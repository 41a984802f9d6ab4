/*
 * Runs one extraction by handing the session three callbacks that share local state: one counts
 * the units of the members already passed, one adds the bytes copied within the current member,
 * and one settles what happens when a destination is taken. The callbacks hold references to
 * locals of extractRecords, so they are valid only until it returns. Two helpers supply the
 * progress total and the error text; the total and the running count must use the same units.
 */
#include "editor/extracting.h"

#include "editor/document.h"
#include "editor/progress.h"
#include "editor/questions.h"
#include "editor/texts.h"
#include "platform/cp932.h"

namespace editor {
namespace {

// Members listed one by one in the error box; the rest are counted.
constexpr std::size_t kListedFailures = 20;

}  // namespace

std::uint64_t extractionTotal(const archive::TableImage& table, const std::vector<int>& records) {
    std::uint64_t total = 0;
    // The 1 lets an empty member count too: stored lengths 0 and 10 give 1 + 11 = 12.
    for (const int record : records) total += std::uint64_t(table.storedLength(record)) + 1;
    return total;
}

std::string notExtractedText(const Texts& texts, const std::vector<archive::ExtractReport::Failed>& failed) {
    std::string text = texts(TextId::NotExtractedHeader);
    for (std::size_t i = 0; i < failed.size() && i < kListedFailures; ++i)
        text += "\n" + texts(TextId::NotExtractedLine, platform::cp932ToUtf8(failed[i].name),
                             texts.failureText(failed[i].failure));
    // 25 failures give 20 lines and a last one counting 5.
    if (failed.size() > kListedFailures) text += "\n" + texts(TextId::MoreNotExtracted, failed.size() - kListedFailures);
    return text;
}

archive::ExtractReport extractRecords(Document& document, Questions& questions, const Texts& texts,
                                      Progress& progress, const std::vector<int>& records, const std::string& folder,
                                      NameClash clash) {
    const std::string title = texts.title(archive::Operation::ExtractFile);
    // Lives for one call, so a Yes to all never carries over to the next extraction.
    enum class ForAll { Ask, Replace, Skip } forAll = ForAll::Ask;
    const archive::TableImage& table = *document.table();
    // The units of the members before the current one.
    std::uint64_t before = 0;
    std::size_t current = 0;
    archive::ExtractEvents events;
    events.beforeEach = [&](std::size_t index, const std::string& name) {
        // Adds every member passed since the last call, so the sum stays right even if indexes are
        // skipped: with lengths 10 and 5, index 2 gives 11 + 6 = 17.
        for (; current < index; ++current) before += std::uint64_t(table.storedLength(records[current])) + 1;
        return progress.step(before, platform::cp932ToUtf8(name));
    };
    events.whileCopying = [&progress, &before](std::uint64_t copied) { return progress.step(before + copied); };
    // A file that was there is replaced only after a Yes, or a Yes to all. (One that
    // another member of this run went to is never replaced: the member goes beside it.)
    events.whenTaken = [&](const std::string&, const std::string& destination) {
        if (clash == NameClash::AnotherName) return archive::ExtractChoice::AnotherName;
        if (forAll != ForAll::Ask)
            return forAll == ForAll::Replace ? archive::ExtractChoice::Replace : archive::ExtractChoice::Skip;
        const ProgressPause waiting(&progress);
        const Answer answer = questions.show(
            Message{texts(TextId::ExtractReplaceQuestion, destination), title, Icon::Warning, Buttons::YesNoAll});
        if (answer == Answer::Cancel) return archive::ExtractChoice::Stop;
        if (answer == Answer::YesToAll) forAll = ForAll::Replace;
        if (answer == Answer::NoToAll) forAll = ForAll::Skip;
        // Any answer but the two Yes ones keeps the existing file.
        return answer == Answer::Yes || answer == Answer::YesToAll ? archive::ExtractChoice::Replace
                                                                   : archive::ExtractChoice::Skip;
    };
    return document.session().extractMembers(records, folder, events);
}

}  // namespace editor
