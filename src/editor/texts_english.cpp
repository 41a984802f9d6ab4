// The English table of the catalogue (texts.h): every text in English, for users who
// do not read Japanese. Captions follow the English habits (the access key marked in
// the word, "..." where a dialog follows); morapack-tool's texts are the lines that
// scripts read, kept as they have always been.

#include "editor/text_table.h"

namespace editor {

// A text that reads the same in every language (the window program's terminal texts,
// which were always English): the Japanese table's form is taken.
extern const char kSameInEveryLanguage[] = "";

namespace {

// Rows are grouped in the order of TextId only for reading; formsById() places them by id. The
// numbers, not their order in the sentence, tie a form to its arguments, so a translation may move
// or repeat them: ToolTableWithoutJournal names %3 first and again after %1 and %2. Renumbering
// one would put the wrong file in the message. A literal percent sign in a formatted text is
// doubled: ToolBytesProgress with 5, 10 and 50 gives ", 5 of 10 (50%)". Tool reasons start in
// lower case without a full stop because ToolSaidOf and ToolMoreReasons join them into one line,
// as in "cannot open a.bmp: not a regular file; it is read-only".
constexpr TextRow kEnglish[] = {
    {TextId::ProgramTitle, "MoraPack v.1.04"},
    {TextId::ApplicationTitle, "MoraPack v.0.99"},
    {TextId::NoArchiveCaption, "MoraPack v.1.04 (eng) "},
    {TextId::UntitledCaption, "Untitled - MoraPack v.1.04"},
    {TextId::TitledCaption, "%1 - MoraPack v.1.04"},
    {TextId::UntitledName, "Untitled"},

    {TextId::NewButton, "&New"},
    {TextId::OpenButton, "&Open"},
    {TextId::AddButton, "&Add"},
    {TextId::RenameButton, "&Rename"},
    {TextId::DeleteButton, "&Delete"},
    {TextId::SaveButton, "&Save"},
    {TextId::SaveAsButton, "Save as"},
    {TextId::CloseButton, "&Close"},
    {TextId::ExitButton, "E&xit"},
    {TextId::ListButton, "Save Wendo &List"},
    {TextId::FileMenu, "&File"},
    {TextId::NewMenuItem, "&New"},
    {TextId::OpenMenuItem, "&Open..."},
    {TextId::SaveMenuItem, "&Save"},
    {TextId::SaveAsMenuItem, "Save &As..."},
    {TextId::CloseMenuItem, "&Close"},
    {TextId::ListMenuItem, "Save as &Wendo List..."},
    {TextId::ExitMenuItem, "E&xit"},
    {TextId::EditMenu, "&Edit"},
    {TextId::AddMenuItem, "&Add..."},
    {TextId::AddPopupItem, "&Add..."},
    {TextId::RenameMenuItem, "&Rename..."},
    {TextId::DeleteMenuItem, "&Delete"},
    {TextId::ExtractMenuItem, "Ex&tract..."},
    {TextId::SelectAllMenuItem, "Select &All"},
    {TextId::InvertMenuItem, "&Invert Selection"},
    {TextId::InvertPopupItem, "&Invert Selection"},
    {TextId::SelectMatchingMenuItem, "Select &Matching..."},
    {TextId::PreviewMenuItem, "Pre&view"},

    {TextId::EndMarker, "---EOF---"},
    {TextId::SelectedCount, "%1 files selected"},
    {TextId::MemberCount, "%1 total files"},

    {TextId::OkButton, "OK"},
    {TextId::CancelButton, "Cancel"},

    {TextId::SavePrompt, "\"%1\" has been modified.\r\nSave the changes?"},
    {TextId::SavePromptTitle, "Save changes - MoraPack"},
    {TextId::UntitledSavePromptTitle, "Save changes - MoraPack"},
    {TextId::NotSaved, "%1 has not been saved."},

    {TextId::OpenDialogTitle, "Open an Orvik archive"},
    {TextId::TableFilter, "Archive tables"},
    {TextId::AllFilesFilterOfOpen, "All files"},
    {TextId::SaveAsDialogTitle, "Save the Orvik archive as"},
    {TextId::AddDialogTitle, "Select files to add"},
    {TextId::TexturesFilter, "Textures"},
    {TextId::MeshesFilter, "Meshes"},
    {TextId::WaveFilter, "Sounds"},
    {TextId::VideosFilter, "Videos"},
    {TextId::AllFilesFilter, "All files"},
    {TextId::ListDialogTitle, "Save the WendoEdit list"},
    {TextId::ListFilter, "WendoEdit lists"},
    {TextId::ExtractFolderTitle, "Extract to folder"},
    {TextId::ReadOnlyFile, "%1 is read-only.\nChoose another file name."},
    {TextId::WriteProtectedFolder, "%1\nThe folder is write-protected.\nChoose another folder."},
    {TextId::ReplaceExistingFile, "%1 already exists.\nDo you want to replace it?"},
    {TextId::CreateMissingFile, "%1 does not exist.\nDo you want to create it?"},

    {TextId::FileAndMessage, "%1\r\n%2"},
    {TextId::NoSuchMember, "There is no such member."},
    {TextId::DeleteMemberTitle, "Delete members - MoraPack"},
    {TextId::FileNotFound, "The file cannot be found."},
    {TextId::ListWriteFailed, "The list file cannot be written."},
    {TextId::SettingsWriteFailed, "The settings file %1 cannot be written."},
    {TextId::StoppedSaveFinished, "A save of %1 that had stopped was finished as the archive was opened."},
    {TextId::StoppedSaveUndone, "A save of %1 that had stopped was undone: the archive is as it was before that save."},

    {TextId::ExtractReplaceQuestion, "%1 already exists.\nDo you want to replace it?"},
    {TextId::NotExtractedHeader, "The following members could not be extracted."},
    {TextId::NotExtractedLine, "%1: %2"},
    {TextId::MoreNotExtracted, "and %1 more"},
    {TextId::DragOutTooLarge, "Members can be dragged out up to %1 MB in all. Take larger members out with Extract (Ctrl+E)."},

    {TextId::ReplaceTitle, "Confirm replace"},
    {TextId::ReplaceQuestionText, "%1 already exists. Replace it?"},
    {TextId::ReplaceButton, "Replace"},
    {TextId::SkipButton, "Skip"},
    {TextId::ReplaceAllButton, "Replace all"},
    {TextId::SkipAllButton, "Skip all"},
    {TextId::DoNotAskAgain, "Do not ask again (with Replace all or Skip all only)"},

    {TextId::RenameTitle, "Rename"},
    {TextId::RenameOkButton, "OK"},
    {TextId::RenameSkipButton, "Skip file"},
    {TextId::RenameStopButton, "Stop"},
    {TextId::RenameProgress, "Renaming file %1, %2 left"},
    {TextId::RenameErrorTitle, "Cannot rename"},
    {TextId::RenameSkipErrorTitle, "Cannot skip the file - MoraPack"},
    {TextId::RenameStopErrorTitle, "Cannot stop renaming - MoraPack"},
    {TextId::RenameEmptyName, "A member cannot be renamed to an empty name. Type a name."},
    {TextId::RenameNameTaken, "Cannot rename to %1: a member of that name exists already. Type another name."},
    {TextId::RenameMustRename, "%1 must be renamed: another member bears its name now. Type another name."},
    {TextId::RenameNotShiftJis, "The name %1 cannot be written in Shift-JIS. Type another name."},
    {TextId::RenameTooLong, "The name %1 is longer than 63 bytes. Type another name."},
    {TextId::RenameHoldsNul, "The name %1 holds a character that cannot be used. Type another name."},

    {TextId::SelectMatchingTitle, "Select Matching"},
    {TextId::SelectMatchingLabel, "Names matching (* any, ? one character; several separated by \";\"):"},

    {TextId::PreviewTitle, "Preview"},
    {TextId::PreviewTitleOf, "Preview - %1"},
    {TextId::PreviewLoadingInfo, "Loading..."},
    {TextId::PreviewLoading, "Loading..."},
    {TextId::ByteCount, "%1 bytes"},
    {TextId::FirstBytesShown, " (first %1 bytes shown)"},
    {TextId::BitmapInfo, "BMP, %1 x %2, %3 bit, %4"},
    {TextId::ImageInfo, "%1, %2 x %3, %4"},
    {TextId::ImageTooLarge, "The picture is too large to be shown."},
    {TextId::ImageDamaged, "The picture is damaged or in a format that cannot be read."},
    {TextId::ImageReaderReason, "\n(%1)"},
    {TextId::WaveInfo, "WAVE, %1"},
    {TextId::WaveDamaged, "The header of the WAVE file is damaged."},
    {TextId::TextInfo, "Text, %1"},

    {TextId::WindowUsage, kSameInEveryLanguage},
    {TextId::WindowVersion, kSameInEveryLanguage},
    {TextId::NoDisplayNotice, kSameInEveryLanguage},
    {TextId::StandardOutputFailed, kSameInEveryLanguage},

    {TextId::LanguageMenu, "&Language"},
    {TextId::SystemLanguageItem, "&System Language"},
    {TextId::JapaneseItem, "日本語 (&Japanese)"},
    {TextId::EnglishItem, "&English"},

    {TextId::CreateFileTitle, "Create file - MoraPack"},
    {TextId::OpenFileTitle, "Open file - MoraPack"},
    {TextId::AddFileTitle, "Add files - MoraPack"},
    {TextId::SaveFileTitle, "Save file - MoraPack"},
    {TextId::ExtractFileTitle, "Extract files - MoraPack"},

    {TextId::OutOfMemoryFailure, "Out of memory."},
    {TextId::TableOpenFailure, "The table file cannot be opened."},
    {TextId::TableReadFailure, "The table file cannot be read."},
    {TextId::ContentOpenFailure, "The data file cannot be opened."},
    {TextId::ContentReadFailure, "The data file cannot be read."},
    {TextId::ImageWriteFailure, "The pack file cannot be written."},
    {TextId::ImageCreateFailure, "The pack file cannot be created."},
    {TextId::TableCreateFailure, "The table file cannot be created."},
    {TextId::TableWriteFailure, "The table file cannot be written."},
    {TextId::PackReplaceFailure, "The pack file cannot be replaced."},
    {TextId::TableReplaceFailure, "The table file cannot be replaced."},
    {TextId::PackTooLargeFailure, "The pack file would exceed 4 GB, so the archive cannot be saved."},
    {TextId::StagedCreateFailure, "A temporary file cannot be created."},
    {TextId::FileTooLargeFailure, "Files of 4 GB or more cannot be added."},
    {TextId::NameNotShiftJisFailure, "The file cannot be added: its name cannot be written in Shift-JIS."},
    {TextId::EmptyMemberNameFailure, "The file cannot be added: its name gives no member name."},
    {TextId::MemberOutsidePackFailure, "The member lies outside the pack file."},
    {TextId::ExtractCreateFailure, "The file to extract to cannot be created."},
    {TextId::ExtractWriteFailure, "The file to extract to cannot be written."},
    {TextId::CancelledFailure, "Cancelled."},
    {TextId::SourceChangedFailure,
     "Another program changed the archive after it was opened, so it cannot be saved. Open it again."},
    {TextId::SourceChangedReadFailure,
     "Another program changed the archive after it was opened, so nothing can be extracted from it. Open it again."},
    {TextId::TableReplacedLaterFailure,
     "The pack file was saved, but the table file cannot be replaced. The new table is kept in a temporary file, "
     "and the save is completed the next time this archive is opened."},
    {TextId::SaveUnfinishedFailure,
     "A save of this archive stopped half-way. The archive cannot be opened, because the new table cannot be put in "
     "place."},
    {TextId::ExtractOverArchiveFailure, "Members cannot be extracted over the files of the open archive."},
    {TextId::TableNotLoadedFailure, "This table file could not be read, so it is not written over."},
    {TextId::ListOverOpenArchiveFailure, "The list cannot be saved over the files of the open archive."},
    {TextId::ListOverArchiveFailure,
     "The list cannot be saved there: the file is the table file or the pack file of an archive."},
    {TextId::SaveUnprovenFailure,
     "A save of this archive stopped half-way, and nothing proves that the new table it left belongs to this pack "
     "file, so nothing was changed. The files are left as they are."},
    {TextId::ReadOnlyTargetFailure, "The file is read-only and cannot be replaced, so nothing was saved."},
    {TextId::TargetNotReplaceableFailure, "The file cannot be replaced, so nothing was saved."},
    {TextId::NotRegularFileFailure, "The file cannot be added: it is not a regular file."},
    {TextId::PairAcrossLinksFailure,
     "Through the links, the table file and the pack file would not be one pair of one name in one folder. "
     "Nothing was saved, so that no file of another archive is written over."},
    {TextId::LinkLeadsNowhereFailure, "The link leads to no file, so nothing was saved."},
    {TextId::SaveFileAsTableFailure,
     "This name (.$p$, .$t$, .$j$) is the name of a temporary file of a save, so nothing was saved. Save under "
     "another name."},
    {TextId::ArchiveInUseFailure, "Another program is using this archive, so it was not saved. Nothing was written."},
    {TextId::SourceMissingFailure,
     "The archive's file was moved or deleted after it was opened, so its members cannot be read and the archive "
     "cannot be saved."},

    {TextId::TableWithoutJournalProblem,
     "A new table (.$t$) is left without the save's journal (.$j$). Nothing proves which pack file it belongs to, and "
     "it may be the only copy of a table."},
    {TextId::PackWithoutJournalProblem,
     "A new pack file (.$p$) is left without the save's journal (.$j$). It may be the only copy of a pack file."},
    {TextId::JournalUnreadableProblem, "The save's journal (.$j$) cannot be read."},
    {TextId::JournalDamagedProblem, "The save's journal (.$j$) is damaged."},
    {TextId::JournalOfAnotherTableProblem,
     "The save's journal (.$j$) belongs to another table, whose name differs only in letter case."},
    {TextId::StrayNewPackProblem, "A new pack file (.$p$) lies beside the journal of a save that writes no pack file."},
    {TextId::NewTableNotCommittedProblem, "The new table left (.$t$) is not the table the save's journal names."},
    {TextId::PackNotAsCommittedProblem,
     "The pack file is neither the one the save's journal names nor the one the save found."},
    {TextId::NewTableMissingProblem,
     "The new pack file was put in place, but its new table (.$t$) is missing. The present table does not fit this "
     "pack file."},
    {TextId::PairChangedSinceSaveBeganProblem, "The table file or the pack file changed after the save began."},
    {TextId::ProblemFileOwner,
     "%1 belongs to the user %2. Only %2 or an administrator may move it: ask them to look at it."},

    {TextId::HeldByAnotherProgram, "Another program is using this file. Close that program and try again."},
    {TextId::DiskFull, "The disk is full. Make room on it and try again."},
    {TextId::NotRegularFileReason, "not a regular file"},
    {TextId::StickyOtherOwnerReason, "owned by another user in a folder where only the owner may replace it"},
    {TextId::ReplacedMeanwhileReason, "another program put another file in its place meanwhile"},
    {TextId::NoSuchFileReason, "No such file or directory"},
    {TextId::PermissionDeniedReason, "Permission denied"},
    {TextId::NotPermittedReason, "Operation not permitted"},
    {TextId::FileExistsReason, "File exists"},
    {TextId::IsFolderReason, "Is a directory"},
    {TextId::NotFolderReason, "Not a directory"},
    {TextId::NoSpaceReason, "No space left on device"},
    {TextId::QuotaExceededReason, "Disk quota exceeded"},
    {TextId::ReadOnlyFileSystemReason, "Read-only file system"},
    {TextId::InputOutputReason, "Input/output error"},
    {TextId::CrossDeviceReason, "Invalid cross-device link"},
    {TextId::NoMemoryReason, "Cannot allocate memory"},
    {TextId::TooManyOpenFilesReason, "Too many open files"},
    {TextId::InvalidArgumentReason, "Invalid argument"},
    {TextId::BusyReason, "Device or resource busy"},
    {TextId::FileTooLargeReason, "File too large"},
    {TextId::NameTooLongReason, "File name too long"},
    {TextId::LinkLoopReason, "Too many levels of symbolic links"},
    {TextId::FolderNotEmptyReason, "Directory not empty"},

    {TextId::ToolUsage,
     "Usage: morapack-tool [OPTIONS] COMMAND TABLE.tbl [ARGUMENTS...]\n"
     "       morapack-tool --help | /? | --version\n"
     "\n"
     "Works on MoraPack archives (TABLE.tbl with its pack TABLE.pp) without a window.\n"
     "A TABLE.pp argument names the archive of TABLE.tbl.\n"
     "\n"
     "Commands:\n"
     "  list T.tbl [--format=FMT]      one member a line: name, offset, length (tab-separated);\n"
     "                                 --format=csv (or --csv) writes the WendoEdit list\n"
     "                                 format instead (name,offset,length,tablefile with\n"
     "                                 CR LF, names in CP932), --format=json a JSON array\n"
     "  extract T.tbl [MEMBER...] [-C DIR] [--overwrite] [-O]\n"
     "                                 writes the members (all when none is named) to files\n"
     "                                 of their names in DIR (default: the current folder);\n"
     "                                 existing files are kept unless --overwrite is given;\n"
     "                                 with -O their bytes go to standard output instead\n"
     "  add T.tbl FILE... [--no-replace]\n"
     "                                 adds files as members; a member of the same name is\n"
     "                                 replaced unless --no-replace is given\n"
     "  delete T.tbl MEMBER...         removes members\n"
     "  rename T.tbl OLD NEW           renames a member\n"
     "  verify T.tbl                   checks the table and that every member lies inside\n"
     "                                 the pack; lists each problem\n"
     "  create T.tbl [FILE...]         makes a new archive from the files\n"
     "\n"
     "A file's member name is its file name, only the text after the first \"!\" when it\n"
     "has one (01!tex.bmp gives tex.bmp), at most 63 bytes of Shift-JIS (CP932).\n"
     "MEMBER names are written as `list` shows them (a backslash doubled) or as\n"
     "themselves. For extract and delete, * in a MEMBER stands for any run of\n"
     "characters and ? for one (letter case counts), so \"*.bmp\" names every BMP\n"
     "member; a member of exactly that name is taken alone.\n"
     "On Windows, * and ? in the file name of a FILE of add and create match files\n"
     "(letter case ignored), in the order of their names, as cmd's dir matches them.\n"
     "\n"
     "Options:\n"
     "  --codes L B     the mask codes (decimal, or hexadecimal with 0x) instead of\n"
     "                  those of the settings file\n"
     "  -C DIR, --directory DIR\n"
     "                  extract into DIR (created when missing)\n"
     "  --format=FMT    list as tsv (the default), csv or json\n"
     "  --csv           list in the WendoEdit list format (--format=csv)\n"
     "  --no-replace    add: keep existing members of the same name\n"
     "  --overwrite     extract: replace existing files\n"
     "  -O, --to-stdout extract: the members' bytes on standard output, one after the\n"
     "                  other, in the order named; no file is written\n"
     "  -T FILE, --files-from FILE\n"
     "                  add, create: more files to add, one a line; extract, delete:\n"
     "                  more MEMBER names (an empty FILE extracts nothing).\n"
     "                  \"-\" is standard input; lines end at LF, CR LF or CR, empty\n"
     "                  lines are skipped; UTF-8, UTF-16 (with a byte-order mark)\n"
     "                  or Shift-JIS; taken after the command line's\n"
     "  -v, --verbose   a line per member added, extracted, deleted or renamed, on\n"
     "                  standard output (with -O on standard error)\n"
     "  -q, --quiet     no progress line (drawn on standard error only when it is a\n"
     "                  terminal)\n"
     "  --lang=LANG     the messages in ja (Japanese) or en (English); without it,\n"
     "                  in the language of the settings file, else the system's\n"
     "                  (English for a C, POSIX or unset locale)\n"
     "  -h, --help, /?  this text\n"
     "  --version       the program's name and version\n"
     "  --              ends the options\n"
     "\n"
    // Where the settings file and the staging folder lie: each system's own rule (see
    // platform/program_folder.h).
#ifdef _WIN32
     "The mask codes and ring positions come from the settings file morapack.ini, and\n"
     "added files are staged in the folder Temp\\ beside it: in %MORAPACK_HOME% when\n"
     "that is set; else beside the program when a morapack.ini lies there (a portable\n"
     "copy); else in %LOCALAPPDATA%\\MoraPack\\.\n"
#else
     "The mask codes and ring positions come from the settings file morapack.ini, and\n"
     "added files are staged in the folder Temp/ beside it: in $MORAPACK_HOME when that\n"
     "is set; else beside the program when a morapack.ini lies there (a portable copy,\n"
     "such as the build folder); else the settings file in $XDG_CONFIG_HOME/morapack/\n"
     "(default ~/.config/morapack/) and Temp/ in $XDG_DATA_HOME/morapack/ (default\n"
     "~/.local/share/morapack/).\n"
#endif
     "Saves go through temporary files and replace the pair only when both are complete.\n"
     "\n"
     "Exit status:\n"
     "  0  done (verify: no problem found)\n"
     "  1  failed: a line on standard error says which file and why (verify: the\n"
     "     problems are listed on standard output); an archive is changed either\n"
     "     completely or not at all\n"
     "  2  bad usage: an unknown command or option, or missing or extra arguments\n"
     "  141 the program reading standard output stopped early (| head, | more): the\n"
     "      run ends there without a message, as SIGPIPE ends it on Linux\n"},
    {TextId::ToolVersion, "morapack-tool %1\n"},
    {TextId::ToolTryHelp, "Try 'morapack-tool --help'.\n"},
    {TextId::ToolOutOfMemory, "out of memory"},
    {TextId::ToolStandardOutputFailed, "cannot write to standard output: %1"},
    {TextId::ToolUnknownOption, "unknown option %1"},
    {TextId::ToolNeedsFolder, "%1 needs a folder"},
    {TextId::ToolNeedsFile, "%1 needs a file"},
    {TextId::ToolStandardInputTwice, "-T -: standard input can be read only once"},
    {TextId::ToolFormatNeedsName, "--format needs tsv, csv or json"},
    {TextId::ToolUnknownFormat, "--format: unknown format %1 (tsv, csv or json)"},
    {TextId::ToolCodesNeedTwo, "--codes needs two codes, L and B"},
    {TextId::ToolNotACode, "--codes: not a 32-bit code: %1"},
    {TextId::ToolLanguageNeedsName, "--lang needs ja or en"},
    {TextId::ToolUnknownLanguage, "--lang: unknown language %1 (ja or en)"},
    {TextId::ToolNoCommand, "no command given"},
    {TextId::ToolUnknownCommand, "unknown command %1"},
    {TextId::ToolNoTable, "%1: no table file given"},
    {TextId::ToolTooFewArguments, "%1: too few arguments"},
    {TextId::ToolTooManyArguments, "%1: too many arguments"},
    {TextId::ToolFormatsDisagree, "--csv and --format=%1 disagree"},
    {TextId::ToolOptionOfOneCommand, "%1 applies to %2 only"},
    {TextId::ToolOptionOfNameLists, "-T applies to add, create, extract and delete only"},
    {TextId::ToolOptionOfVerbose, "-v applies to add, create, extract, delete and rename only"},
    {TextId::ToolNoFileWithStandardOutput, "-O writes no file: -C and --overwrite do not go with it"},
    {TextId::ToolEmptyTableName, "%1: the table file name is empty"},

    {TextId::ToolSaidOf, "%1: %2"},
    {TextId::ToolMoreReasons, "%1; %2"},
    {TextId::ToolOutOfMemoryWhile, "out of memory while working on %1"},
    {TextId::ToolCannotOpenTable, "cannot open the table %1"},
    {TextId::ToolCannotReadTable, "cannot read the table %1"},
    {TextId::ToolCannotOpen, "cannot open %1"},
    {TextId::ToolCannotRead, "cannot read %1"},
    {TextId::ToolCannotWrite, "cannot write %1"},
    {TextId::ToolCannotCreatePack, "cannot create the new pack %1"},
    {TextId::ToolCannotCreateTable, "cannot create the new table %1"},
    {TextId::ToolCannotWriteTable, "cannot write the new table %1"},
    {TextId::ToolCannotPlacePack, "cannot put the new pack in place as %1"},
    {TextId::ToolCannotPlaceTable, "cannot put the new table in place as %1"},
    {TextId::ToolCannotSave, "cannot save %1"},
    {TextId::ToolCannotStage, "cannot create a staged file for %1"},
    {TextId::ToolCannotAdd, "cannot add %1"},
    {TextId::ToolOutsidePack, "the member's bytes lie outside the pack %1"},
    {TextId::ToolCannotCreate, "cannot create %1"},
    {TextId::ToolStoppedWhile, "stopped while working on %1"},
    {TextId::ToolNotSavedOver, "not saved over %1"},
    {TextId::ToolNotExtractedOver, "not extracted over %1"},
    {TextId::ToolNoListOver, "no list written over %1"},
    {TextId::ToolNotSavedThroughLink, "not saved through the link %1"},
    {TextId::ToolNotSavedAs, "not saved as %1"},
    {TextId::ToolNotExtractedFrom, "not extracted from %1"},
    {TextId::ToolCannotWriteJournal, "cannot write the save's journal %1"},
    {TextId::ToolCannotReadMembersFrom, "not saved: the members cannot be read from %1"},
    {TextId::ToolFailedOn, "failed on %1"},
    {TextId::ToolNotATable, "not a table, damaged, or masked with other codes (see --codes)"},
    {TextId::ToolFileShort, "the file is shorter than expected"},
    {TextId::ToolPackTooLarge, "the pack would reach 4 GiB"},
    {TextId::ToolStagingFull, "the staging folder Temp/ is full or not writable"},
    {TextId::ToolFileTooLarge, "a member must be smaller than 4 GiB"},
    {TextId::ToolNameNotShiftJis, "the file name cannot be written in Shift-JIS (CP932)"},
    {TextId::ToolEmptyMemberName, "the file name gives an empty member name (nothing after its \"!\")"},
    {TextId::ToolChangedSinceOpened, "another program changed it since it was opened; open it again"},
    {TextId::ToolFileOfOpenArchive, "it is a file of the open archive"},
    {TextId::ToolNotLoadedKept, "it could not be read, so it is kept"},
    {TextId::ToolFileOfAnArchive, "it is the table or pack of an archive"},
    {TextId::ToolReadOnly, "it is read-only"},
    {TextId::ToolNotRegularFile, "not a regular file"},
    {TextId::ToolPairAcrossLinks,
     "the table and its pack would not lie side by side as one pair (a link leads one of them into another "
     "folder, or to another archive's file); save under the files' own names"},
    {TextId::ToolLinkLeadsNowhere, "it leads to no file"},
    {TextId::ToolNamedLikeSaveFile, "it is named like a save's temporary file (.$p$, .$t$, .$j$); choose another name"},
    {TextId::ToolArchiveInUse, "the archive is in use by another program (locked); nothing was written"},
    {TextId::ToolSourceGone, "it was moved or deleted after the archive was opened"},
    {TextId::ToolInUse, "in use by another program (locked)"},
    {TextId::ToolChangedAfterRead, "another program changed it after the table was read"},
    {TextId::ToolTableWaits,
     "the new pack is in place and the new table waits in %1; the save completes when the archive is next opened"},
    {TextId::ToolEarlierSaveStopped, "an earlier save stopped with its new table in %1, which cannot be put in place"},
    {TextId::ToolFilesLeft, "%1, %2 and the files of the save are left as they are"},
    {TextId::ToolProblemFileOwner,
     "%1 belongs to the user %2, and only they or an administrator may move it: ask them to look at it"},
    {TextId::ToolTableWithoutJournal,
     "a table waits in %3 from a save that left no journal, and nothing proves which pack it belongs to; it may be "
     "the only copy of a table; if %1 and %2 are the archive as you want it, move %3 out of the folder (keep it)"},
    {TextId::ToolPackWithoutJournal,
     "a pack waits in %4 from a save that left no journal (some tools delete the pack before they rename the new one "
     "into place); it may be the only copy of a pack; if %1 and %2 are the archive as you want it, move %4 out of the "
     "folder (keep it)"},
    {TextId::ToolJournalUnreadable,
     "the journal of a stopped save, %5, cannot be read; open the archive as a user who may read it"},
    {TextId::ToolJournalDamaged,
     "the journal of a stopped save, %5, is damaged, so nothing proves which table describes %2"},
    {TextId::ToolJournalOfAnotherTable,
     "%5 is the journal of a stopped save of another table, whose name differs from %1 only in letter case; open "
     "that table first"},
    {TextId::ToolStrayNewPack, "%4 lies beside the journal of a save that wrote no pack, so it is no file of that save"},
    {TextId::ToolNewTableNotCommitted, "the table waiting in %3 is not the one the journal %5 names"},
    {TextId::ToolPackNotAsCommitted,
     "%2 is neither the pack the stopped save's new table describes nor the one it found (it was restored or "
     "changed since)"},
    {TextId::ToolNewTableMissing,
     "a stopped save put its new pack in place as %2, but its new table %3 is gone, and %1 does not describe that "
     "pack"},
    {TextId::ToolPairChanged, "%1 or %2 changed after a save of them began, which then stopped"},
    {TextId::ToolStoppedSaveUnknown, "a save of it stopped, and nothing proves what it left"},
    {TextId::ToolSaveCompleted,
     "%1: an earlier save of it had stopped before its last step; its new table %2 was put in place now, so that "
     "save is finished"},
    {TextId::ToolSaveDiscarded,
     "%1: an earlier save of it had stopped before it replaced anything; its files were removed, and the archive is "
     "as it was before that save"},

    {TextId::ToolArchiveFileSkipped, "%1: skipped (table and pack files are never added as members)"},
    {TextId::ToolMemberKept, "%1: the member %2 exists and is kept (--no-replace)"},
    {TextId::ToolCannotCreateFolder, "cannot create the folder %1: %2"},
    {TextId::ToolNoSuchMember, "%1: no such member"},
    {TextId::ToolNoSuchMemberNothingDeleted, "%1: no such member; nothing deleted"},
    {TextId::ToolNotWrittenExists, "%1: not written, %2 exists (--overwrite replaces it)"},
    {TextId::ToolWrittenBeside, "%1: written to %2; %3 is the file of another member of this run"},
    {TextId::ToolExistsAlready, "%1: exists already (create makes a new archive; add changes one)"},
    {TextId::ToolNewNameEmpty, "the new name is empty"},
    {TextId::ToolNewNameNotShiftJis, "%1: the new name cannot be written in Shift-JIS (CP932)"},
    {TextId::ToolNewNameTooLong, "%1: the new name is longer than 63 bytes in Shift-JIS (CP932)"},
    {TextId::ToolNewNameHoldsNul, "the new name holds a NUL character"},
    {TextId::ToolNameInUse, "%1: the name is in use (by %2)"},
    {TextId::ToolRenamedLine, "%1 -> %2"},
    {TextId::ToolStandardOutput, "standard output"},
    {TextId::ToolSavingProgress, "saving %1/%2 members"},
    {TextId::ToolAddingProgress, "adding %1/%2 files"},
    {TextId::ToolExtractingProgress, "extracting %1/%2 members"},
    {TextId::ToolBytesProgress, ", %1 of %2 (%3%%)"},
    {TextId::ToolListUnreadable, "cannot read the list %1: %2"},
    {TextId::ToolStandardInputListUnreadable, "cannot read the list on standard input: %1"},
    {TextId::ToolListProblem, "the list %1: %2"},
    {TextId::ToolStandardInputListProblem, "the list on standard input: %1"},
    {TextId::ToolLineNotText, "line %1 is not valid text (neither UTF-8 nor Shift-JIS (CP932))"},
    {TextId::ToolLineNotUtf16, "line %1 is not valid UTF-16"},
    {TextId::ToolLineNotUtf8, "line %1 is not valid UTF-8 (the list begins with a UTF-8 byte-order mark)"},
    {TextId::ToolWildcardInFolder, "%1: * and ? may stand only in the file name, not in a folder name"},
    {TextId::ToolFolderUnreadable, "%1: cannot read the folder %2: %3"},
    {TextId::ToolNoFileMatches, "%1: no file matches"},

    {TextId::ToolMoreOfKind, "... and %1 more of the kind above"},
    {TextId::ToolEmptyName, "record %1: empty name"},
    {TextId::ToolNameWithoutEnd, "record %1 (%2): name field without its end byte"},
    {TextId::ToolBucketCount, "bucket %1: counts %2 records, %3 names begin with its byte"},
    {TextId::ToolBucketOffset, "bucket %1: offset %2, expected %3"},
    {TextId::ToolOutOfOrder, "record %1 (%2): out of name order after %3"},
    {TextId::ToolNameRepeated, "name %1 appears %2 times (records %3)"},
    {TextId::ToolPackMissing, "the pack %1 is missing"},
    {TextId::ToolMemberOutsidePack, "member %1: bytes %2 to %3 lie outside the pack (%4 bytes)"},
    {TextId::ToolVerifyOk, "%1: ok, %2 members"},
};

// Rearranges the rows by id while compiling, so a lookup needs no search through the table and no
// code has to run at startup before the texts can be used. The forms point at string constants
// that live as long as the program, so nothing here is allocated or freed. An id added to TextId
// before Count needs a row above as well: without one its form stays null, which this line accepts
// and the catalogue's test refuses.
constexpr TextForms kEnglishForms = formsById(kEnglish);
// Checked on the rows themselves, because once they are arranged by id a repeated row no longer
// shows: two rows for one id compete for a single place, and one wording would be lost without
// notice. The check runs in the compiler, so a row pasted twice, easy to do in a table this long,
// stops the build rather than showing a user the wrong text.
static_assert(eachIdOnce(kEnglish), "a text has one row in the English table");

}  // namespace

// Stands outside the unnamed namespace because kEnglishForms has internal linkage and other source
// files can reach the table only through a function like this one. It hands out a reference to a
// constant with static lifetime: callers may keep it, or the pointers in it, until the program
// ends, and several threads may read it at once without a lock, as nothing changes it after
// compilation.
const TextForms& englishForms() { return kEnglishForms; }

}  // namespace editor
