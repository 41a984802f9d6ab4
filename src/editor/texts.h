#pragma once
// Every text a user sees in a window of this program, once: an id per text and, per
// language, its form (UTF-8). The window's controls, its boxes, its dialogs, the
// captions and status texts, the preview's lines and the window program's own --help
// are taken from here by the editor and by each window, so that a text changed here
// changes in every window, and a second language is one more column.
//
// The catalogue is a table: one row per text, one column per language (texts.cpp).
// Adding a language is adding a value to Language and a column to every row; a row
// that lacks a column holds a null form, which the catalogue's test refuses. Texts
// with arguments (a file name, a count) hold "%1" .. "%9" where the arguments go, and
// are filled in by one function, format(), so every language can put them where its
// grammar wants them.
//
// The archive core's failures are said by the core's own texts (archive/failure.h:
// one Japanese text per error code and a title per operation); the catalogue passes
// them on (failureMessage), so a window takes every text it shows from here.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "archive/failure.h"

namespace editor {

// The languages of the catalogue, one column each. Japanese holds the texts of the
// original program: Japanese messages, English captions, with their blanks.
enum class Language { Japanese };
inline constexpr Language kLanguages[] = {Language::Japanese};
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

    Count
};

class Texts {
public:
    explicit Texts(Language language = Language::Japanese) : language_(language) {}

    Language language() const { return language_; }
    // The text in this catalogue's language.
    std::string operator()(TextId id) const;
    // The text with its "%1" .. "%9" replaced by `arguments` (the first by the first):
    // in one pass, so an argument that holds "%2" stays as it is. "%%" is one "%".
    std::string format(TextId id, const std::vector<std::string>& arguments) const;
    template <typename... Arguments>
    std::string operator()(TextId id, const Arguments&... arguments) const {
        return format(id, {argument(arguments)...});
    }

    // A failure of the archive core as its box says it: text and title (the text with
    // the file in front where the failure is one that names its file).
    archive::MessageText failureMessage(const archive::Failure& failure) const;
    // The words of an operation's box titles ("ファイルの追加 - MoraPack").
    std::string title(archive::Operation operation) const;
    // The text the core says for a failure, alone (lists of failed members).
    std::string failureText(const archive::Failure& failure) const;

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
