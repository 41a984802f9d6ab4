#pragma once
// Every text a user sees, once: an id per text and, per language, its form (UTF-8).
// The windows' controls, their boxes and dialogs, the captions and status texts, the
// preview's lines, the failures of the archive core, and morapack-tool's messages and
// --help are all taken from here, by the editor, by each window and by the tool, so
// that a text changed here changes in every front-end.
//
// The catalogue is one table per language: texts.cpp holds the Japanese one, the
// texts of the original program (Japanese messages, English captions, blanks
// included), texts_english.cpp the English one. A text a table lacks has a null form
// there, which the catalogue's test refuses; the tables may list their rows in any
// order. Texts with arguments (a file name, a count) hold "%1" .. "%9" where the
// arguments go, and are filled in by one function, format(), so every language can
// put them where its grammar wants them.
//
// Which language a front-end shows is decided once, by language.h.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "archive/failure.h"

namespace editor {

// The languages of the catalogue, one table each. Japanese holds the texts of the
// original program: Japanese messages, English captions, with their blanks; English
// says everything in English.
enum class Language { Japanese, English };
inline constexpr Language kLanguages[] = {Language::Japanese, Language::English};
inline constexpr std::size_t kLanguageCount = sizeof(kLanguages) / sizeof(kLanguages[0]);

enum class TextId {
    // ---- The program and its captions -------------------------------------------
    ProgramTitle,            // the window's title before it has a caption
    ApplicationTitle,        // the title of a box that shows an exception nobody caught
    NoArchiveCaption,
    UntitledCaption,
    TitledCaption,           // %1: the table file's name
    UntitledName,            // an archive without a file name, in questions about it

    // ---- The main window's buttons, menus and popup menu ------------------------
    NewButton,
    OpenButton,
    AddButton,
    RenameButton,
    DeleteButton,
    SaveButton,
    SaveAsButton,
    CloseButton,
    ExitButton,
    ListButton,
    FileMenu,
    NewMenuItem,
    OpenMenuItem,
    SaveMenuItem,
    SaveAsMenuItem,
    CloseMenuItem,
    ListMenuItem,
    ExitMenuItem,
    EditMenu,
    AddMenuItem,
    AddPopupItem,
    RenameMenuItem,          // the menu's and the popup's
    DeleteMenuItem,          // the menu's and the popup's
    ExtractMenuItem,         // the menu's and the popup's
    SelectAllMenuItem,       // the menu's and the popup's
    InvertMenuItem,
    InvertPopupItem,
    SelectMatchingMenuItem,  // the menu's and the popup's
    PreviewMenuItem,         // the menu's and the popup's

    // ---- The member list and the status bar --------------------------------------
    EndMarker,               // the list's last line
    SelectedCount,           // %1: selected members
    MemberCount,             // %1: members

    // ---- Common words of buttons -------------------------------------------------
    OkButton,
    CancelButton,

    // ---- The save prompt and the end of an unattended run -----------------------
    SavePrompt,              // %1: the archive's name
    SavePromptTitle,
    UntitledSavePromptTitle,
    NotSaved,                // %1: the archive's name

    // ---- File dialogs -------------------------------------------------------------
    OpenDialogTitle,
    TableFilter,             // filter descriptions
    AllFilesFilterOfOpen,
    SaveAsDialogTitle,
    AddDialogTitle,
    TexturesFilter,
    MeshesFilter,
    WaveFilter,
    VideosFilter,
    AllFilesFilter,
    ListDialogTitle,
    ListFilter,
    ExtractFolderTitle,
    ReadOnlyFile,            // %1: the file
    WriteProtectedFolder,    // %1: the file
    ReplaceExistingFile,     // %1: the file
    CreateMissingFile,       // %1: the file

    // ---- Failures and refusals ------------------------------------------------------
    FileAndMessage,          // %1: a file (or argument), %2: what is said of it
    NoSuchMember,
    DeleteMemberTitle,
    FileNotFound,
    ListWriteFailed,
    SettingsWriteFailed,     // %1: the settings file
    StoppedSaveFinished,     // %1: the table file's name (a passing notice)
    StoppedSaveUndone,       // %1: the table file's name (a passing notice)

    // ---- Extract and drag-out -------------------------------------------------------
    ExtractReplaceQuestion,  // %1: the file that is there
    NotExtractedHeader,
    NotExtractedLine,        // %1: the member, %2: why
    MoreNotExtracted,        // %1: how many more
    DragOutTooLarge,         // %1: the most a drag carries (MiB)

    // ---- The replace question -------------------------------------------------------
    ReplaceTitle,
    ReplaceQuestionText,     // %1: the member
    ReplaceButton,
    SkipButton,
    ReplaceAllButton,
    SkipAllButton,
    DoNotAskAgain,

    // ---- The rename dialog --------------------------------------------------------
    RenameTitle,
    RenameOkButton,
    RenameSkipButton,
    RenameStopButton,
    RenameProgress,          // %1: the member's number, %2: members left after it
    RenameErrorTitle,
    RenameSkipErrorTitle,
    RenameStopErrorTitle,
    RenameEmptyName,
    RenameNameTaken,         // %1: the typed name
    RenameMustRename,        // %1: the member's name
    RenameNotShiftJis,       // %1: the typed name
    RenameTooLong,           // %1: the typed name
    RenameHoldsNul,          // %1: the typed name

    // ---- Select matching ------------------------------------------------------------
    SelectMatchingTitle,
    SelectMatchingLabel,

    // ---- The preview --------------------------------------------------------------
    PreviewTitle,
    PreviewTitleOf,          // %1: the member
    PreviewLoadingInfo,
    PreviewLoading,
    ByteCount,               // %1: bytes (grouped)
    FirstBytesShown,         // %1: bytes (grouped)
    BitmapInfo,              // %1 x %2: size, %3: bits, %4: byte count
    ImageInfo,               // %1: format, %2 x %3: size, %4: byte count
    ImageTooLarge,
    ImageDamaged,
    ImageReaderReason,       // %1: the reader's own words
    WaveInfo,                // %1: byte count
    WaveDamaged,
    TextInfo,                // %1: byte count

    // ---- The window program on a terminal ---------------------------------------------
    WindowUsage,
    WindowVersion,           // %1: the version
    NoDisplayNotice,
    StandardOutputFailed,    // %1: the system's reason

    // ---- The language of the window (its menu) -----------------------------------------
    LanguageMenu,
    SystemLanguageItem,      // the system's language, as nothing was chosen
    JapaneseItem,
    EnglishItem,

    // ---- The archive core's failures: the box titles of the operations -------------------
    CreateFileTitle,
    OpenFileTitle,
    AddFileTitle,
    SaveFileTitle,
    ExtractFileTitle,

    // ---- ... and the box texts, one per cause (archive::ErrorCode) -------------------------
    OutOfMemoryFailure,
    TableOpenFailure,
    TableReadFailure,
    ContentOpenFailure,
    ContentReadFailure,
    ImageWriteFailure,
    ImageCreateFailure,
    TableCreateFailure,
    TableWriteFailure,
    PackReplaceFailure,
    TableReplaceFailure,
    PackTooLargeFailure,
    StagedCreateFailure,
    FileTooLargeFailure,
    NameNotShiftJisFailure,
    EmptyMemberNameFailure,
    MemberOutsidePackFailure,
    ExtractCreateFailure,
    ExtractWriteFailure,
    CancelledFailure,
    SourceChangedFailure,
    SourceChangedReadFailure,  // the same cause refusing a read of members
    TableReplacedLaterFailure,
    SaveUnfinishedFailure,
    ExtractOverArchiveFailure,
    TableNotLoadedFailure,
    ListOverOpenArchiveFailure,
    ListOverArchiveFailure,
    SaveUnprovenFailure,
    ReadOnlyTargetFailure,
    TargetNotReplaceableFailure,
    NotRegularFileFailure,
    PairAcrossLinksFailure,
    LinkLeadsNowhereFailure,
    SaveFileAsTableFailure,
    ArchiveInUseFailure,
    SourceMissingFailure,

    // ---- What stands in the way of a stopped save (archive::StoppedSaveProblem) --------
    TableWithoutJournalProblem,
    PackWithoutJournalProblem,
    JournalUnreadableProblem,
    JournalDamagedProblem,
    JournalOfAnotherTableProblem,
    StrayNewPackProblem,
    NewTableNotCommittedProblem,
    PackNotAsCommittedProblem,
    NewTableMissingProblem,
    PairChangedSinceSaveBeganProblem,
    ProblemFileOwner,        // %1: the file, %2: the user who owns it

    // ---- What the system said, after a failure's text ----------------------------------
    HeldByAnotherProgram,    // the file is locked by another program
    DiskFull,                // no space left (or the user's quota)
    // The reasons of the program's own error numbers (platform/file_status.h) ...
    NotRegularFileReason,
    StickyOtherOwnerReason,
    ReplacedMeanwhileReason,
    // ... and of the system's that a script's log shows most (Japanese; the English
    // table leaves them to the system's own words)
    NoSuchFileReason,
    PermissionDeniedReason,
    NotPermittedReason,
    FileExistsReason,
    IsFolderReason,
    NotFolderReason,
    NoSpaceReason,
    QuotaExceededReason,
    ReadOnlyFileSystemReason,
    InputOutputReason,
    CrossDeviceReason,
    NoMemoryReason,
    TooManyOpenFilesReason,
    InvalidArgumentReason,
    BusyReason,
    FileTooLargeReason,
    NameTooLongReason,
    LinkLoopReason,
    FolderNotEmptyReason,

    // ---- morapack-tool: --help, --version and what goes wrong on its command line -----
    ToolUsage,               // --help (where the settings file lies: per system)
    ToolVersion,             // %1: the version
    ToolTryHelp,
    ToolOutOfMemory,
    ToolStandardOutputFailed,  // %1: the system's reason
    ToolUnknownOption,       // %1: the option
    ToolNeedsFolder,         // %1: the option
    ToolNeedsFile,           // %1: the option
    ToolStandardInputTwice,
    ToolFormatNeedsName,
    ToolUnknownFormat,       // %1: the name given
    ToolCodesNeedTwo,
    ToolNotACode,            // %1: the text given
    ToolLanguageNeedsName,
    ToolUnknownLanguage,     // %1: the name given
    ToolNoCommand,
    ToolUnknownCommand,      // %1: the command
    ToolNoTable,             // %1: the command
    ToolTooFewArguments,     // %1: the command
    ToolTooManyArguments,    // %1: the command
    ToolFormatsDisagree,     // %1: the format --format names
    ToolOptionOfOneCommand,  // %1: the option, %2: the command it belongs to
    ToolOptionOfNameLists,
    ToolOptionOfVerbose,
    ToolNoFileWithStandardOutput,
    ToolEmptyTableName,      // %1: the command

    // ---- morapack-tool: a failure, as "what could not be done FILE: why; why" ----------
    ToolSaidOf,              // %1: a subject (a file, a member, a list), %2: what is said of it
    ToolMoreReasons,         // %1: what is said so far, %2: one more reason
    ToolOutOfMemoryWhile,    // each "%1": the file
    ToolCannotOpenTable,
    ToolCannotReadTable,
    ToolCannotOpen,
    ToolCannotRead,
    ToolCannotWrite,
    ToolCannotCreatePack,
    ToolCannotCreateTable,
    ToolCannotWriteTable,
    ToolCannotPlacePack,
    ToolCannotPlaceTable,
    ToolCannotSave,
    ToolCannotStage,
    ToolCannotAdd,
    ToolOutsidePack,
    ToolCannotCreate,
    ToolStoppedWhile,
    ToolNotSavedOver,
    ToolNotExtractedOver,
    ToolNoListOver,
    ToolNotSavedThroughLink,
    ToolNotSavedAs,
    ToolNotExtractedFrom,
    ToolCannotWriteJournal,
    ToolCannotReadMembersFrom,
    ToolFailedOn,
    // why, where the system gives no reason
    ToolNotATable,
    ToolFileShort,
    ToolPackTooLarge,
    ToolStagingFull,
    ToolFileTooLarge,
    ToolNameNotShiftJis,
    ToolEmptyMemberName,
    ToolChangedSinceOpened,
    ToolFileOfOpenArchive,
    ToolNotLoadedKept,
    ToolFileOfAnArchive,
    ToolReadOnly,
    ToolNotRegularFile,
    ToolPairAcrossLinks,
    ToolLinkLeadsNowhere,
    ToolNamedLikeSaveFile,
    ToolArchiveInUse,
    ToolSourceGone,
    ToolInUse,
    ToolChangedAfterRead,
    ToolTableWaits,          // %1: the new table's file
    ToolEarlierSaveStopped,  // %1: the new table's file
    ToolFilesLeft,           // %1: the table, %2: its pack
    ToolProblemFileOwner,    // %1: the file, %2: its owner
    // what a stopped save left: %1 the table, %2 its pack, %3 the new table, %4 the
    // new pack, %5 the journal (each text takes those it names)
    ToolTableWithoutJournal,
    ToolPackWithoutJournal,
    ToolJournalUnreadable,
    ToolJournalDamaged,
    ToolJournalOfAnotherTable,
    ToolStrayNewPack,
    ToolNewTableNotCommitted,
    ToolPackNotAsCommitted,
    ToolNewTableMissing,
    ToolPairChanged,
    ToolStoppedSaveUnknown,
    ToolSaveCompleted,       // %1: the table, %2: its new table's file
    ToolSaveDiscarded,       // %1: the table

    // ---- morapack-tool: its commands ---------------------------------------------------
    ToolArchiveFileSkipped,  // %1: the file
    ToolMemberKept,          // %1: the file, %2: the member
    ToolCannotCreateFolder,  // %1: the folder, %2: the system's reason
    ToolNoSuchMember,        // %1: the name given
    ToolNoSuchMemberNothingDeleted,  // %1: the name given
    ToolNotWrittenExists,    // %1: the member, %2: the file that is there
    ToolWrittenBeside,       // %1: the member, %2: where it went, %3: the file it met
    ToolExistsAlready,       // %1: the file
    ToolNewNameEmpty,
    ToolNewNameNotShiftJis,  // %1: the name given
    ToolNewNameTooLong,      // %1: the name given
    ToolNewNameHoldsNul,
    ToolNameInUse,           // %1: the name given, %2: the member bearing it
    ToolRenamedLine,         // %1: the old name, %2: the new one (-v)
    ToolStandardOutput,      // standard output, as the file of a failure
    ToolSavingProgress,      // %1 of %2 members
    ToolAddingProgress,      // %1 of %2 files
    ToolExtractingProgress,  // %1 of %2 members
    ToolBytesProgress,       // %1 of %2 bytes, %3 percent
    ToolListUnreadable,      // %1: the list, %2: the system's reason
    ToolStandardInputListUnreadable,  // %1: the system's reason
    ToolListProblem,         // %1: the list, %2: its problem
    ToolStandardInputListProblem,     // %1: its problem
    ToolLineNotText,         // %1: the line's number
    ToolLineNotUtf16,        // %1: the line's number
    ToolLineNotUtf8,         // %1: the line's number
    ToolWildcardInFolder,    // %1: the argument
    ToolFolderUnreadable,    // %1: the argument, %2: the folder, %3: the system's reason
    ToolNoFileMatches,       // %1: the argument

    // ---- morapack-tool verify: the problems it lists -------------------------------------
    ToolMoreOfKind,          // %1: how many more
    ToolEmptyName,           // %1: the record
    ToolNameWithoutEnd,      // %1: the record, %2: its name
    ToolBucketCount,         // %1: the bucket, %2: its count, %3: the names that begin with it
    ToolBucketOffset,        // %1: the bucket, %2: its offset, %3: the offset expected
    ToolOutOfOrder,          // %1: the record, %2: its name, %3: the name before it
    ToolNameRepeated,        // %1: the name, %2: how often, %3: the records
    ToolPackMissing,         // %1: the pack
    ToolMemberOutsidePack,   // %1: the member, %2 to %3: its bytes, %4: the pack's size
    ToolVerifyOk,            // %1: the table, %2: its members

    Count
};

// A box's text and title, UTF-8.
struct MessageText {
    std::string text;
    std::string title;
};

class Texts {
public:
    explicit Texts(Language language = Language::Japanese) : language_(language) {}

    Language language() const { return language_; }
    // Every text from here on in `language` (the window's language menu).
    void setLanguage(Language language) { language_ = language; }
    // The text in this catalogue's language.
    std::string operator()(TextId id) const;
    std::string text(TextId id) const { return (*this)(id); }
    // The text with its "%1" .. "%9" replaced by `arguments` (the first by the first):
    // in one pass, so an argument that holds "%2" stays as it is. "%%" is one "%".
    std::string format(TextId id, const std::vector<std::string>& arguments) const;
    template <typename... Arguments>
    std::string operator()(TextId id, const Arguments&... arguments) const {
        return format(id, {argument(arguments)...});
    }
    template <typename First, typename... Arguments>
    std::string format(TextId id, const First& first, const Arguments&... arguments) const {
        return format(id, {argument(first), argument(arguments)...});
    }

    // A failure of the archive core as its box says it: text and title (the text with
    // the file in front where the failure is one that names its file, and with what
    // the system said where that tells the user what happened: another program holds
    // the file, the disk is full).
    MessageText failureMessage(const archive::Failure& failure) const;
    // The words of an operation's box titles ("ファイルの追加 - MoraPack").
    std::string title(archive::Operation operation) const;
    // The text the core says for a failure, alone (lists of failed members).
    std::string failureText(const archive::Failure& failure) const;
    // The text of a cause, whatever the operation.
    std::string failureText(archive::ErrorCode code) const;
    // The sentence that says what a stopped save left in the way.
    std::string problemText(archive::StoppedSaveProblem problem) const;
    // `text` with what the error number `systemError` tells a user of a window, where
    // it tells anything: another program holds the file, the disk is full.
    std::string withSystemCause(std::string text, int systemError) const;
    // The reason an error number stands for ("Permission denied", "not a regular
    // file"), as a terminal's line says it: the program's own numbers and the system's
    // most common ones from the catalogue, the rest in the system's own words.
    std::string systemReason(int systemError) const;

    // A count of bytes with its thousands grouped ("4,096").
    static std::string grouped(std::uint64_t number);

    // The form of a text in a language; null when the catalogue lacks it (a test
    // checks that none is).
    static const char* form(TextId id, Language language);

private:
    static std::string argument(const std::string& text) { return text; }
    static std::string argument(std::string_view text) { return std::string(text); }
    static std::string argument(const char* text) { return text; }
    static std::string argument(char* text) { return text; }
    template <typename Number>
    static std::string argument(Number number) {
        static_assert(std::is_integral_v<Number>, "a text's argument is text or a whole number");
        return std::to_string(number);
    }

    Language language_;
};

// Fills "%1" .. "%9" of `pattern` (see Texts::format).
std::string formatText(std::string_view pattern, const std::vector<std::string>& arguments);

}  // namespace editor
