// The texts and titles of the error boxes, as the catalogue says the archive core's
// failures. The window shows exactly these, so a changed character is a change the
// user sees; and two causes that share a text would leave the user unable to tell
// them apart.

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <string>

#include "archive/failure.h"
#include "editor/texts.h"

namespace {

using archive::ErrorCode;
using archive::Operation;
using editor::Language;
using editor::Texts;

// Every cause, for the checks that walk them all.
const ErrorCode kAllCodes[] = {
    ErrorCode::OutOfMemory,        ErrorCode::TableOpen,           ErrorCode::TableRead,
    ErrorCode::ContentOpen,        ErrorCode::ContentRead,         ErrorCode::ImageWrite,
    ErrorCode::ImageCreate,        ErrorCode::TableCreate,         ErrorCode::TableWrite,
    ErrorCode::PackReplace,        ErrorCode::TableReplace,        ErrorCode::PackTooLarge,
    ErrorCode::StagedCreate,       ErrorCode::FileTooLarge,        ErrorCode::NameNotShiftJis,
    ErrorCode::EmptyMemberName,    ErrorCode::MemberOutsidePack,   ErrorCode::ExtractCreate,
    ErrorCode::ExtractWrite,       ErrorCode::Cancelled,           ErrorCode::SourceChanged,
    ErrorCode::TableReplacedLater, ErrorCode::SaveUnfinished,      ErrorCode::ExtractOverArchive,
    ErrorCode::TableNotLoaded,     ErrorCode::ListOverOpenArchive, ErrorCode::ListOverArchive,
    ErrorCode::SaveUnproven,       ErrorCode::ReadOnlyTarget,      ErrorCode::TargetNotReplaceable,
    ErrorCode::NotRegularFile,     ErrorCode::PairAcrossLinks,     ErrorCode::LinkLeadsNowhere,
    ErrorCode::SaveFileAsTable,    ErrorCode::ArchiveInUse,        ErrorCode::SourceMissing,
};

TEST(FailureText, BoxesShowTheTextsUsersAndScriptsKnow) {
    const Texts texts;
    const struct {
        ErrorCode code;
        const char* text;
    } cases[] = {
        {ErrorCode::OutOfMemory, "メモリが足りません。"},
        {ErrorCode::TableOpen, "テーブルファイルが開けません。"},
        {ErrorCode::TableRead, "テーブルファイルが読み込めません。"},
        {ErrorCode::ContentOpen, "実体ファイルが開けません。"},
        {ErrorCode::ContentRead, "実体ファイルが読み込めません。"},
        {ErrorCode::ImageWrite, "イメージファイルに書き込めません。"},
        {ErrorCode::ImageCreate, "イメージファイルが作成出来ません。"},
        {ErrorCode::TableCreate, "テーブルファイルが作成出来ません。"},
        {ErrorCode::TableWrite, "テーブルファイルに書き込めません。"},
        {ErrorCode::StagedCreate, "一時ファイルが作成できません。"},
    };
    for (const auto& c : cases) EXPECT_EQ(texts.failureText(c.code), c.text);

    const struct {
        Operation operation;
        const char* title;
    } titles[] = {
        {Operation::CreateFile, "ファイルの作成 - MoraPack"},
        {Operation::OpenFile, "ファイルを開く - MoraPack"},
        {Operation::AddFile, "ファイルの追加 - MoraPack"},
        {Operation::SaveFile, "ファイルの保存 - MoraPack"},
        {Operation::ExtractFile, "ファイルの取り出し - MoraPack"},
    };
    for (const auto& t : titles) EXPECT_EQ(texts.title(t.operation), t.title);
}

TEST(FailureText, EveryCauseHasItsOwnTextInEveryLanguage) {
    for (const Language language : editor::kLanguages) {
        const Texts texts(language);
        std::map<std::string, int> seen;
        for (ErrorCode code : kAllCodes) {
            const std::string text = texts.failureText(code);
            EXPECT_FALSE(text.empty()) << int(code);
            const auto [where, fresh] = seen.emplace(text, int(code));
            EXPECT_TRUE(fresh) << "codes " << where->second << " and " << int(code) << " both say " << text;
        }
    }
}

// A pair another program changed refuses a save and a read of a member alike; the
// box says which of the two was refused, and the save's text stays as it was.
TEST(FailureText, AChangedPairSaysWhatItRefused) {
    const Texts texts;
    const archive::Failure save{ErrorCode::SourceChanged, Operation::SaveFile};
    const archive::Failure read{ErrorCode::SourceChanged, Operation::ExtractFile};
    EXPECT_EQ(texts.failureMessage(save).text,
              "アーカイブが開いた後に他のプログラムによって変更されたため保存できません。開き直してください。");
    EXPECT_EQ(texts.failureMessage(read).text,
              "アーカイブが開いた後に他のプログラムによって変更されたため取り出せません。開き直してください。");
    EXPECT_EQ(texts.failureMessage(read).title, "ファイルの取り出し - MoraPack");
    EXPECT_EQ(texts.failureText(read), texts.failureMessage(read).text);
    EXPECT_EQ(texts.failureText(save), texts.failureText(ErrorCode::SourceChanged));
}

TEST(FailureText, TheCauseTravelsWithTheFailureButNotIntoTheBox) {
    const Texts texts;
    const archive::Failure plain{ErrorCode::TableOpen, Operation::OpenFile};
    const archive::Failure caused = archive::withCause(plain, "/data/a.tbl", EACCES);
    EXPECT_EQ(caused.path, "/data/a.tbl");
    EXPECT_EQ(caused.systemError, EACCES);
    // The box is the same whichever file it was: the window shows the text and title only.
    EXPECT_EQ(texts.failureMessage(caused).text, texts.failureMessage(plain).text);
    EXPECT_EQ(texts.failureMessage(caused).title, "ファイルを開く - MoraPack");
    EXPECT_TRUE(caused == plain);
}

// Where the system's reason is one the user can act on, the box says it after the
// text of what could not be done: a pack another program holds is not unreadable, and
// a full disk is not a file that cannot be written.
TEST(FailureText, TheBoxSaysWhatTheSystemSaidWhereItHelps) {
    for (const Language language : editor::kLanguages) {
        const Texts texts(language);
        const std::string held = texts(editor::TextId::HeldByAnotherProgram);
        const std::string full = texts(editor::TextId::DiskFull);
        const struct {
            ErrorCode code;
            int error;
            std::string added;
        } cases[] = {
            {ErrorCode::ContentRead, EWOULDBLOCK, held},
            {ErrorCode::TableOpen, EWOULDBLOCK, held},
            {ErrorCode::ImageWrite, ENOSPC, full},
            {ErrorCode::TableWrite, ENOSPC, full},
            {ErrorCode::ExtractWrite, ENOSPC, full},
            {ErrorCode::StagedCreate, ENOSPC, full},
#ifdef EDQUOT
            {ErrorCode::ImageWrite, EDQUOT, full},
#endif
            {ErrorCode::ContentRead, EIO, ""},
            // Another program holding the archive is what its own text says.
            {ErrorCode::ArchiveInUse, EWOULDBLOCK, ""},
        };
        for (const auto& c : cases) {
            const archive::Failure failure = archive::withCause({c.code, Operation::SaveFile}, "/x/a.pp", c.error);
            const std::string plain = texts.failureText(c.code);
            EXPECT_EQ(texts.failureMessage(failure).text, c.added.empty() ? plain : plain + "\r\n" + c.added)
                << int(c.code) << " " << c.error;
        }
    }
}

// The archive's files gone from under it: the box names the file that is gone.
TEST(FailureText, AMissingSourceNamesTheFileThatWent) {
    const Texts texts;
    const archive::Failure gone =
        archive::withCause({ErrorCode::SourceMissing, Operation::SaveFile}, "/gone/a.tbl", ENOENT);
    EXPECT_EQ(texts.failureMessage(gone).text,
              "/gone/a.tbl\r\n"
              "開いたアーカイブのファイルが移動されたか削除されたため、メンバーを読み出せず、保存できません。");
    EXPECT_EQ(texts.failureText(gone).find("開き直"), std::string::npos);
}

// Each operation's title names it alone, so a box says what the user was doing; a
// failure keeps its title whichever cause it carries.
TEST(FailureText, EveryOperationHasItsOwnTitle) {
    const Operation all[] = {Operation::CreateFile, Operation::OpenFile, Operation::AddFile, Operation::SaveFile,
                             Operation::ExtractFile};
    for (const Language language : editor::kLanguages) {
        const Texts texts(language);
        std::map<std::string, int> seen;
        for (Operation operation : all) {
            const std::string title = texts.title(operation);
            EXPECT_EQ(title.substr(title.size() - std::string(" - MoraPack").size()), " - MoraPack") << title;
            const auto [where, fresh] = seen.emplace(title, int(operation));
            EXPECT_TRUE(fresh) << "operations " << where->second << " and " << int(operation) << " both say " << title;
            for (ErrorCode code : {ErrorCode::TableOpen, ErrorCode::ExtractWrite, ErrorCode::Cancelled}) {
                const editor::MessageText box = texts.failureMessage(archive::Failure{code, operation});
                EXPECT_EQ(box.title, title);
                EXPECT_EQ(box.text, texts.failureText(code));
            }
        }
    }
}

}  // namespace
