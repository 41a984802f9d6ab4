#include "editor/texts.h"

#include "archive/pair_files.h"
#include "archive/save_recovery.h"

namespace editor {
namespace {

struct Row {
    TextId id;
    // One form per language, in the order of kLanguages.
    const char* forms[kLanguageCount];
};

// The catalogue. The Japanese column holds the texts as the original program shows
// them, blanks included: its messages are Japanese, its captions English.
constexpr Row kCatalogue[] = {
    {TextId::ProgramTitle, {"MoraPack v.1.04"}},
    {TextId::ApplicationTitle, {"MoraPack v.0.99"}},
    {TextId::NoArchiveCaption, {"MoraPack v.1.04 (eng) "}},
    {TextId::UntitledCaption, {"無題 - MoraPack v.1.04"}},
    {TextId::TitledCaption, {"%1 - MoraPack v.1.04"}},
    {TextId::UntitledName, {"無題"}},

    {TextId::NewButton, {"(&N)ew"}},
    {TextId::OpenButton, {"(&O)pen "}},
    {TextId::AddButton, {"(&A)dd"}},
    {TextId::RenameButton, {"(&R)ename"}},
    {TextId::DeleteButton, {"(&D)elete"}},
    {TextId::SaveButton, {"(&S)ave"}},
    {TextId::SaveAsButton, {"Save as "}},
    {TextId::CloseButton, {"(&C)lose  "}},
    {TextId::ExitButton, {"E(&x)it "}},
    {TextId::ListButton, {"Save Wendo List (&J)"}},
    {TextId::FileMenu, {"(&F)ile "}},
    {TextId::NewMenuItem, {"(&N)ew      "}},
    {TextId::OpenMenuItem, {"(&O)pen "}},
    {TextId::SaveMenuItem, {"(&S)ave      "}},
    {TextId::SaveAsMenuItem, {"S(&a)ve as          "}},
    {TextId::CloseMenuItem, {"(&C)lose"}},
    {TextId::ListMenuItem, {"Save as Wendo List (&J)"}},
    {TextId::ExitMenuItem, {"E(&x)it "}},
    {TextId::EditMenu, {"(&E)dit"}},
    {TextId::AddMenuItem, {"(&A)dd     "}},
    {TextId::AddPopupItem, {"(&A)dd"}},
    {TextId::RenameMenuItem, {"(&R)ename  "}},
    {TextId::DeleteMenuItem, {"(&D)elete"}},
    {TextId::ExtractMenuItem, {"Ex(&t)ract..."}},
    {TextId::SelectAllMenuItem, {"Select (&A)ll "}},
    {TextId::InvertMenuItem, {"(&I)nvert Selection"}},
    {TextId::InvertPopupItem, {"(&I)nvert Sel.    "}},
    {TextId::SelectMatchingMenuItem, {"Select (&M)atching..."}},
    {TextId::PreviewMenuItem, {"Pre(&v)iew"}},

    {TextId::EndMarker, {"---EOF---"}},
    {TextId::SelectedCount, {"%1 files selected        "}},
    {TextId::MemberCount, {"%1 total files     "}},

    {TextId::OkButton, {"OK"}},
    {TextId::CancelButton, {"Cancel"}},

    {TextId::SavePrompt, {"\"%1\" have been modified\r\nSave changes ?"}},
    {TextId::SavePromptTitle, {"Select action - MoraPack       "}},
    // The untitled archive's prompt spells the program's name with a lower-case p,
    // unlike every other title; kept as it always was.
    {TextId::UntitledSavePromptTitle, {"Select action - Morapack       "}},
    {TextId::NotSaved, {"%1 は保存されていません。"}},

    {TextId::OpenDialogTitle, {"Orvik Select file"}},
    {TextId::TableFilter, {"tbl file"}},
    {TextId::AllFilesFilterOfOpen, {"All Files (*.*) "}},
    {TextId::SaveAsDialogTitle, {"Orvik Save file  "}},
    {TextId::AddDialogTitle, {"tbl select files to add"}},
    {TextId::TexturesFilter, {"textures (*.bmp,*.tga)"}},
    {TextId::MeshesFilter, {"meshes (*.x,*.xan)"}},
    {TextId::WaveFilter, {"wave (*.wav)"}},
    {TextId::VideosFilter, {"videos (*.fam,*.avi)"}},
    {TextId::AllFilesFilter, {"All files (*.*)"}},
    {TextId::ListDialogTitle, {"WendoEdit用List Save file  "}},
    {TextId::ListFilter, {"tbl list"}},
    {TextId::ExtractFolderTitle, {"Extract to folder"}},
    {TextId::ReadOnlyFile, {"%1 is read-only.\nChoose another file name."}},
    {TextId::WriteProtectedFolder, {"%1\nThe folder is write-protected.\nChoose another folder."}},
    {TextId::ReplaceExistingFile, {"%1 already exists.\nDo you want to replace it?"}},
    {TextId::CreateMissingFile, {"%1 does not exist.\nDo you want to create it?"}},

    {TextId::FileAndMessage, {"%1\r\n%2"}},
    {TextId::NoSuchMember, {"このメンバーはありません。"}},
    {TextId::DeleteMemberTitle, {"メンバーの削除 - MoraPack"}},
    {TextId::FileNotFound, {"ファイルが見つかりません。"}},
    {TextId::ListWriteFailed, {"リストファイルに書き込めません。"}},
    {TextId::SettingsWriteFailed, {"設定ファイル %1 に書き込めません。"}},

    {TextId::ExtractReplaceQuestion, {"%1 は既に存在します。\n置き換えますか？"}},
    {TextId::NotExtractedHeader, {"次のメンバーは取り出せませんでした。"}},
    {TextId::NotExtractedLine, {"%1: %2"}},
    {TextId::MoreNotExtracted, {"ほか %1 件"}},
    {TextId::DragOutTooLarge,
     {"ドラッグで取り出せるのは合わせて %1 MB までです。大きなメンバーは Extract (Ctrl+E) で取り出してください。"}},

    {TextId::ReplaceTitle, {"入れ替えの確認"}},
    {TextId::ReplaceQuestionText, {"%1 は既に存在します。入れ替えますか？"}},
    {TextId::ReplaceButton, {"入れ替え"}},
    {TextId::SkipButton, {"スキップ"}},
    {TextId::ReplaceAllButton, {"以降入替"}},
    {TextId::SkipAllButton, {"以降ｽｷｯﾌﾟ"}},
    {TextId::DoNotAskAgain, {"以降、確認しない（「以降入替」「以降ｽｷｯﾌﾟ」押下時のみ有効）"}},

    {TextId::RenameTitle, {"Rename       "}},
    {TextId::RenameOkButton, {"Ok"}},
    {TextId::RenameSkipButton, {"Skip file"}},
    {TextId::RenameStopButton, {"Stop"}},
    {TextId::RenameProgress, {"%1個目のファイルのリネーム\u3000残り%2個"}},
    {TextId::RenameErrorTitle, {"ファイル名の変更のエラー"}},
    {TextId::RenameSkipErrorTitle, {"ファイル名の変更スキップのエラー - MoraPack"}},
    {TextId::RenameStopErrorTitle, {"ファイル名の変更中止のエラー - MoraPack"}},
    {TextId::RenameEmptyName, {"無名に変更する事はできません。名前を指定してください。"}},
    {TextId::RenameNameTaken,
     {"%1 の名前を変更できません。指定されたファイル名は既に存在します。別の名前を指定してください。"}},
    {TextId::RenameMustRename,
     {"%1 の名前を変更する必要があります。このファイル名は既に使われています。別の名前を指定してください。"}},
    {TextId::RenameNotShiftJis, {"%1 の名前はShift-JISで表せません。別の名前を指定してください。"}},
    // Neither of the next two can come from the rename dialog's edit box, which holds
    // at most 63 bytes and no control character; said all the same, should a name get
    // there another way.
    {TextId::RenameTooLong, {"%1 の名前は63バイトを超えています。別の名前を指定してください。"}},
    {TextId::RenameHoldsNul, {"%1 の名前には使えない文字が含まれています。別の名前を指定してください。"}},

    {TextId::SelectMatchingTitle, {"Select Matching"}},
    {TextId::SelectMatchingLabel, {"Names matching (* any, ? one character; several separated by \";\"):"}},

    {TextId::PreviewTitle, {"Preview"}},
    {TextId::PreviewTitleOf, {"Preview - %1"}},
    {TextId::PreviewLoadingInfo, {"Loading..."}},
    {TextId::PreviewLoading, {"読み込み中..."}},
    {TextId::ByteCount, {"%1 bytes"}},
    {TextId::FirstBytesShown, {" (first %1 bytes shown)"}},
    {TextId::BitmapInfo, {"BMP, %1 x %2, %3 bit, %4"}},
    {TextId::ImageInfo, {"%1, %2 x %3, %4"}},
    {TextId::ImageTooLarge, {"画像が大きすぎるため表示しません。"}},
    {TextId::ImageDamaged, {"画像が壊れているか、読めない形式のため表示できません。"}},
    {TextId::ImageReaderReason, {"\n(%1)"}},
    {TextId::WaveInfo, {"WAVE, %1"}},
    {TextId::WaveDamaged, {"WAVE ファイルのヘッダーが壊れています。"}},
    {TextId::TextInfo, {"Text, %1"}},

    {TextId::WindowUsage,
     {"Usage: morapack [/a] [/d] [ARCHIVE.tbl | ARCHIVE.pp | FILE | MEMBER]...\n"
      "\n"
      "Edits the asset archives of the game Orvik (ARCHIVE.tbl with its pack ARCHIVE.pp) in a\n"
      "window. The arguments are worked through once, in order, when the window first shows:\n"
      "\n"
      "  ARCHIVE.tbl, ARCHIVE.pp  opens the archive when none is open; names the archive to\n"
      "                           save when it does not exist yet; saves and closes the open\n"
      "                           archive under that name when one is open\n"
      "  FILE                     adds the file (the start, or after /a)\n"
      "  MEMBER                   after /d: deletes the member of that name\n"
      "  /a, /d                   what plain arguments do from here on: add, delete\n"
      "\n"
      "With an archive saved under a name the program ends. Without a display (no DISPLAY\n"
      "or WAYLAND_DISPLAY) it always ends once the arguments are done, writes its messages to\n"
      "standard error, and exits with status 1 when anything failed, an argument named no\n"
      "file (or no member), or changes were left unsaved; otherwise 0.\n"
      "\n"
      "  --help     this text\n"
      "  --version  the program's version\n"
      "\n"
      "morapack-tool works on the same archives from scripts. See morapack(1).\n"}},
    {TextId::WindowVersion, {"morapack %1\n"}},
    {TextId::NoDisplayNotice,
     {"morapack: no display (DISPLAY and WAYLAND_DISPLAY are unset) and no arguments, so nothing was done: "
      "start it in a desktop session for the window, or give it a command line (morapack --help)\n"}},
    {TextId::StandardOutputFailed, {"morapack: cannot write to standard output: %1\n"}},
};

static_assert(sizeof(kCatalogue) / sizeof(kCatalogue[0]) == std::size_t(TextId::Count),
              "every text has one row of the catalogue");

constexpr bool rowsInOrder() {
    for (std::size_t i = 0; i < std::size_t(TextId::Count); ++i)
        if (kCatalogue[i].id != TextId(i)) return false;
    return true;
}
static_assert(rowsInOrder(), "the catalogue's rows are in the order of TextId");

}  // namespace

const char* Texts::form(TextId id, Language language) {
    const std::size_t row = std::size_t(id);
    const std::size_t column = std::size_t(language);
    if (row >= std::size_t(TextId::Count) || column >= kLanguageCount) return nullptr;
    return kCatalogue[row].forms[column];
}

std::string Texts::operator()(TextId id) const {
    const char* text = form(id, language_);
    return text ? text : std::string();
}

std::string formatText(std::string_view pattern, const std::vector<std::string>& arguments) {
    std::string text;
    text.reserve(pattern.size() + 32);
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '%' && i + 1 < pattern.size()) {
            const char next = pattern[i + 1];
            if (next == '%') {
                text += '%';
                ++i;
                continue;
            }
            if (next >= '1' && next <= '9') {
                const std::size_t index = std::size_t(next - '1');
                if (index < arguments.size()) text += arguments[index];
                ++i;
                continue;
            }
        }
        text += c;
    }
    return text;
}

std::string Texts::format(TextId id, const std::vector<std::string>& arguments) const {
    return formatText((*this)(id), arguments);
}

std::string Texts::grouped(std::uint64_t number) {
    const std::string digits = std::to_string(number);
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
        text += digits[i];
    }
    return text;
}

std::string Texts::title(archive::Operation operation) const { return archive::titleFor(operation); }

std::string Texts::failureText(const archive::Failure& failure) const { return archive::textFor(failure); }

archive::MessageText Texts::failureMessage(const archive::Failure& failure) const {
    archive::MessageText message = archive::messageFor(failure);
    // The refusals this program adds name their file: in a drop of thousands of files
    // the user must learn which one stopped it, and a save refused before it wrote
    // anything must say which file stood in its way.
    using archive::ErrorCode;
    const bool namesFile = failure.code == ErrorCode::FileTooLarge || failure.code == ErrorCode::NameNotShiftJis ||
                           failure.code == ErrorCode::EmptyMemberName || failure.code == ErrorCode::NotRegularFile ||
                           failure.code == ErrorCode::ReadOnlyTarget ||
                           failure.code == ErrorCode::TargetNotReplaceable ||
                           failure.code == ErrorCode::PairAcrossLinks || failure.code == ErrorCode::LinkLeadsNowhere ||
                           failure.code == ErrorCode::SaveFileAsTable;
    if (namesFile && !failure.path.empty()) message.text = format(TextId::FileAndMessage, {failure.path, message.text});
    // A stopped save that nothing settles: the table, its pack and the file that stands
    // in the way are what the user has to look at.
    if (failure.code == ErrorCode::SaveUnproven && !failure.path.empty()) {
        const std::string pack = archive::packPathFor(failure.path);
        const std::string problemFile = archive::fileOfProblem(failure.problem, failure.path);
        std::string files = format(TextId::FileAndMessage, {failure.path, pack});
        if (problemFile != pack) files = format(TextId::FileAndMessage, {files, problemFile});
        message.text = format(TextId::FileAndMessage, {files, message.text});
    }
    return message;
}

}  // namespace editor
