// The texts and titles of the error boxes. The window shows exactly these, so a
// changed character is a change the user sees; and two causes that share a text
// would leave the user unable to tell them apart.

#include "archive/failure.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <string>

namespace {

using archive::ErrorCode;
using archive::Operation;

TEST(FailureText, BoxesShowTheTextsUsersAndScriptsKnow) {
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
    for (const auto& c : cases) EXPECT_EQ(archive::textFor(c.code), c.text);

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
    for (const auto& t : titles) EXPECT_EQ(archive::titleFor(t.operation), t.title);
}

TEST(FailureText, EveryCauseHasItsOwnText) {
    const ErrorCode all[] = {
        ErrorCode::OutOfMemory,     ErrorCode::TableOpen,          ErrorCode::TableRead,
        ErrorCode::ContentOpen,     ErrorCode::ContentRead,        ErrorCode::ImageWrite,
        ErrorCode::ImageCreate,     ErrorCode::TableCreate,        ErrorCode::TableWrite,
        ErrorCode::PackReplace,     ErrorCode::TableReplace,       ErrorCode::PackTooLarge,
        ErrorCode::StagedCreate,    ErrorCode::FileTooLarge,       ErrorCode::NameNotShiftJis,
        ErrorCode::EmptyMemberName, ErrorCode::MemberOutsidePack,  ErrorCode::ExtractCreate,
        ErrorCode::ExtractWrite,    ErrorCode::Cancelled,          ErrorCode::SourceChanged,
        ErrorCode::TableReplacedLater, ErrorCode::SaveUnfinished,  ErrorCode::ExtractOverArchive,
        ErrorCode::TableNotLoaded,  ErrorCode::ListOverOpenArchive, ErrorCode::ListOverArchive,
        ErrorCode::SaveUnproven,    ErrorCode::ReadOnlyTarget,     ErrorCode::TargetNotReplaceable,
        ErrorCode::NotRegularFile,  ErrorCode::PairAcrossLinks,    ErrorCode::LinkLeadsNowhere,
        ErrorCode::SaveFileAsTable,
    };
    std::map<std::string, int> seen;
    for (ErrorCode code : all) {
        const std::string text = archive::textFor(code);
        EXPECT_FALSE(text.empty()) << int(code);
        const auto [where, fresh] = seen.emplace(text, int(code));
        EXPECT_TRUE(fresh) << "codes " << where->second << " and " << int(code) << " both say " << text;
    }
}

// A pair another program changed refuses a save and a read of a member alike; the
// box says which of the two was refused, and the save's text stays as it was.
TEST(FailureText, AChangedPairSaysWhatItRefused) {
    const archive::Failure save{ErrorCode::SourceChanged, Operation::SaveFile};
    const archive::Failure read{ErrorCode::SourceChanged, Operation::ExtractFile};
    EXPECT_EQ(archive::messageFor(save).text,
              "アーカイブが開いた後に他のプログラムによって変更されたため保存できません。開き直してください。");
    EXPECT_EQ(archive::messageFor(read).text,
              "アーカイブが開いた後に他のプログラムによって変更されたため取り出せません。開き直してください。");
    EXPECT_EQ(archive::messageFor(read).title, "ファイルの取り出し - MoraPack");
    EXPECT_EQ(archive::textFor(read), archive::messageFor(read).text);
    EXPECT_EQ(archive::textFor(save), archive::textFor(ErrorCode::SourceChanged));
}

TEST(FailureText, TheCauseTravelsWithTheFailureButNotIntoTheBox) {
    const archive::Failure plain{ErrorCode::TableOpen, Operation::OpenFile};
    const archive::Failure caused = archive::withCause(plain, "/data/a.tbl", EACCES);
    EXPECT_EQ(caused.path, "/data/a.tbl");
    EXPECT_EQ(caused.systemError, EACCES);
    // The box is the same whichever file it was: the window shows the text and title only.
    EXPECT_EQ(archive::messageFor(caused).text, archive::messageFor(plain).text);
    EXPECT_EQ(archive::messageFor(caused).title, "ファイルを開く - MoraPack");
    EXPECT_TRUE(caused == plain);
}

// Each operation's title names it alone, so a box says what the user was doing; a
// failure keeps its title whichever cause it carries.
TEST(FailureText, EveryOperationHasItsOwnTitle) {
    const Operation all[] = {Operation::CreateFile, Operation::OpenFile, Operation::AddFile, Operation::SaveFile,
                             Operation::ExtractFile};
    std::map<std::string, int> seen;
    for (Operation operation : all) {
        const std::string title = archive::titleFor(operation);
        EXPECT_EQ(title.substr(title.size() - std::string(" - MoraPack").size()), " - MoraPack") << title;
        const auto [where, fresh] = seen.emplace(title, int(operation));
        EXPECT_TRUE(fresh) << "operations " << where->second << " and " << int(operation) << " both say " << title;
        for (ErrorCode code : {ErrorCode::TableOpen, ErrorCode::ExtractWrite, ErrorCode::Cancelled}) {
            const archive::MessageText box = archive::messageFor(archive::Failure{code, operation});
            EXPECT_EQ(box.title, title);
            EXPECT_EQ(box.text, archive::textFor(code));
        }
    }
}

}  // namespace
