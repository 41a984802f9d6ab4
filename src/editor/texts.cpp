/*
 * Turns ids, error codes and failures into the words the user reads. The Japanese rows become an
 * array by id at compile time, and lookups go through Texts::form, which picks the language's
 * table and takes the Japanese form where a text is shared. formatText fills the placeholders. The
 * failure functions build on this in layers: a code or problem becomes an id, the id a text, and
 * failureMessage then adds the system's cause and the files concerned. The tables are constant, so
 * a lookup depends on nothing but the id and the object's language.
 */
#include "editor/texts.h"

#include <cerrno>
#include <optional>

#include "archive/pair_files.h"
#include "archive/save_recovery.h"
#include "editor/text_table.h"
#include "platform/file_status.h"

namespace editor {
namespace {

using Row = TextRow;

// The Japanese table: the texts as the original program shows them, blanks included
// (its messages are Japanese, its captions English), and the texts this program adds
// in the same manner.
constexpr Row kJapanese[] = {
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
    {TextId::StoppedSaveFinished, {"途中で止まっていた %1 の保存を、開くときに完了しました。"}},
    {TextId::StoppedSaveUndone, {"途中で止まっていた %1 の保存を取り消しました。アーカイブはその保存の前のままです。"}},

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

    {TextId::LanguageMenu, "(&L)anguage"},
    {TextId::SystemLanguageItem, "システムの言語(&S)"},
    {TextId::JapaneseItem, "日本語(&J)"},
    {TextId::EnglishItem, "English(&E)"},

    {TextId::CreateFileTitle, "ファイルの作成 - MoraPack"},
    {TextId::OpenFileTitle, "ファイルを開く - MoraPack"},
    {TextId::AddFileTitle, "ファイルの追加 - MoraPack"},
    {TextId::SaveFileTitle, "ファイルの保存 - MoraPack"},
    {TextId::ExtractFileTitle, "ファイルの取り出し - MoraPack"},

    {TextId::OutOfMemoryFailure, "メモリが足りません。"},
    {TextId::TableOpenFailure, "テーブルファイルが開けません。"},
    {TextId::TableReadFailure, "テーブルファイルが読み込めません。"},
    {TextId::ContentOpenFailure, "実体ファイルが開けません。"},
    {TextId::ContentReadFailure, "実体ファイルが読み込めません。"},
    {TextId::ImageWriteFailure, "イメージファイルに書き込めません。"},
    {TextId::ImageCreateFailure, "イメージファイルが作成出来ません。"},
    {TextId::TableCreateFailure, "テーブルファイルが作成出来ません。"},
    {TextId::TableWriteFailure, "テーブルファイルに書き込めません。"},
    {TextId::PackReplaceFailure, "イメージファイルを置き換えられません。"},
    {TextId::TableReplaceFailure, "テーブルファイルを置き換えられません。"},
    {TextId::PackTooLargeFailure, "イメージファイルが4GBを超えるため保存できません。"},
    {TextId::StagedCreateFailure, "一時ファイルが作成できません。"},
    {TextId::FileTooLargeFailure, "4GB以上のファイルは追加できません。"},
    {TextId::NameNotShiftJisFailure, "ファイル名をShift-JISで表せないため追加できません。"},
    {TextId::EmptyMemberNameFailure, "ファイル名から名前を作れないため追加できません。"},
    {TextId::MemberOutsidePackFailure, "メンバーがイメージファイルの範囲外にあります。"},
    {TextId::ExtractCreateFailure, "取り出すファイルが作成出来ません。"},
    {TextId::ExtractWriteFailure, "取り出すファイルに書き込めません。"},
    {TextId::CancelledFailure, "中止しました。"},
    {TextId::SourceChangedFailure,
     "アーカイブが開いた後に他のプログラムによって変更されたため保存できません。開き直してください。"},
    {TextId::SourceChangedReadFailure,
     "アーカイブが開いた後に他のプログラムによって変更されたため取り出せません。開き直してください。"},
    {TextId::TableReplacedLaterFailure,
     "イメージファイルは保存されましたが、テーブルファイルを置き換えられません。"
     "新しいテーブルは一時ファイルに残っており、次にこのアーカイブを開くときに保存が完了します。"},
    {TextId::SaveUnfinishedFailure,
     "このアーカイブの保存が途中で止まっています。新しいテーブルを置き換えられないため開けません。"},
    {TextId::ExtractOverArchiveFailure, "開いているアーカイブのファイルには取り出せません。"},
    {TextId::TableNotLoadedFailure, "このテーブルファイルは読み込めなかったため、上書きしません。"},
    {TextId::ListOverOpenArchiveFailure, "開いているアーカイブのファイルにはリストを保存できません。"},
    {TextId::ListOverArchiveFailure,
     "このファイルはアーカイブのテーブルファイルかイメージファイルのため、リストを保存できません。"},
    {TextId::SaveUnprovenFailure,
     "このアーカイブの保存が途中で止まっていますが、残っている新しいテーブルがこのイメージファイルのものか"
     "確かめられないため、何も変更しませんでした。ファイルはそのままにしてあります。"},
    {TextId::ReadOnlyTargetFailure, "読み取り専用のファイルは置き換えられないため、保存しませんでした。"},
    {TextId::TargetNotReplaceableFailure, "このファイルは置き換えられないため、保存しませんでした。"},
    {TextId::NotRegularFileFailure, "通常のファイルではないため追加できません。"},
    {TextId::PairAcrossLinksFailure,
     "リンクの先で、テーブルファイルとイメージファイルが同じフォルダーの同じ名前の一組になりません。"
     "別のアーカイブのファイルを上書きしないよう、保存しませんでした。"},
    {TextId::LinkLeadsNowhereFailure, "リンクの先にファイルがないため、保存しませんでした。"},
    {TextId::SaveFileAsTableFailure,
     "この名前（.$p$、.$t$、.$j$）は保存の途中で使う一時ファイルの名前のため、保存しませんでした。"
     "別の名前で保存してください。"},
    {TextId::ArchiveInUseFailure,
     "他のプログラムがこのアーカイブを使っているため、保存しませんでした。何も書き込んでいません。"},
    {TextId::SourceMissingFailure,
     "開いたアーカイブのファイルが移動されたか削除されたため、メンバーを読み出せず、保存できません。"},

    {TextId::TableWithoutJournalProblem,
     "保存の記録（.$j$）がないまま新しいテーブル（.$t$）が残っています。どのイメージファイルのテーブルか確かめられず、"
     "ほかに写しのないテーブルかもしれません。"},
    {TextId::PackWithoutJournalProblem,
     "保存の記録（.$j$）がないまま新しいイメージファイル（.$p$）が残っています。"
     "ほかに写しのないイメージファイルかもしれません。"},
    {TextId::JournalUnreadableProblem, "保存の記録（.$j$）が読み込めません。"},
    {TextId::JournalDamagedProblem, "保存の記録（.$j$）が壊れています。"},
    {TextId::JournalOfAnotherTableProblem,
     "保存の記録（.$j$）は、名前の大文字と小文字だけが異なる別のテーブルのものです。"},
    {TextId::StrayNewPackProblem, "イメージファイルを書かない保存の記録の横に、新しいイメージファイル（.$p$）があります。"},
    {TextId::NewTableNotCommittedProblem, "残っている新しいテーブル（.$t$）が、保存の記録にあるテーブルと違います。"},
    {TextId::PackNotAsCommittedProblem,
     "イメージファイルが、保存の記録にあるものとも、保存が始まったときのものとも違います。"},
    {TextId::NewTableMissingProblem,
     "新しいイメージファイルは置き換えられましたが、その新しいテーブル（.$t$）がありません。"
     "今のテーブルはこのイメージファイルに合いません。"},
    {TextId::PairChangedSinceSaveBeganProblem, "保存が始まったあとで、テーブルファイルかイメージファイルが変わっています。"},
    {TextId::ProblemFileOwner,
     "%1 はユーザー「%2」のファイルです。動かせるのは%2さんか管理者だけなので、確かめてもらうよう頼んでください。"},

    {TextId::HeldByAnotherProgram, "他のプログラムがこのファイルを使っています。そのプログラムを終了してから、やり直してください。"},
    {TextId::DiskFull, "ディスクの空きが足りません。空きを作ってから、やり直してください。"},
    {TextId::NotRegularFileReason, "通常のファイルではありません"},
    {TextId::StickyOtherOwnerReason, "持ち主だけが置き換えられるフォルダーにある、別のユーザーのファイルです"},
    {TextId::ReplacedMeanwhileReason, "その間に他のプログラムが別のファイルを置きました"},
    {TextId::NoSuchFileReason, "そのようなファイルやフォルダーはありません"},
    {TextId::PermissionDeniedReason, "アクセスが拒否されました"},
    {TextId::NotPermittedReason, "許可されていない操作です"},
    {TextId::FileExistsReason, "ファイルが既にあります"},
    {TextId::IsFolderReason, "フォルダーです"},
    {TextId::NotFolderReason, "フォルダーではありません"},
    {TextId::NoSpaceReason, "ディスクの空きが足りません"},
    {TextId::QuotaExceededReason, "ディスクの割り当てを超えました"},
    {TextId::ReadOnlyFileSystemReason, "読み取り専用のファイルシステムです"},
    {TextId::InputOutputReason, "入出力エラーです"},
    {TextId::CrossDeviceReason, "別のファイルシステムをまたいでリンクできません"},
    {TextId::NoMemoryReason, "メモリが足りません"},
    {TextId::TooManyOpenFilesReason, "開いているファイルが多すぎます"},
    {TextId::InvalidArgumentReason, "引数が正しくありません"},
    {TextId::BusyReason, "デバイスかリソースが使用中です"},
    {TextId::FileTooLargeReason, "ファイルが大きすぎます"},
    {TextId::NameTooLongReason, "ファイル名が長すぎます"},
    {TextId::LinkLoopReason, "シンボリックリンクが多すぎます"},
    {TextId::FolderNotEmptyReason, "フォルダーが空ではありません"},

    {TextId::ToolUsage,
     "使い方: morapack-tool [オプション] コマンド TABLE.tbl [引数...]\n"
     "        morapack-tool --help | /? | --version\n"
     "\n"
     "MoraPack のアーカイブ（TABLE.tbl とそのパック TABLE.pp）をウィンドウなしで扱います。\n"
     "TABLE.pp を指定すると、TABLE.tbl のアーカイブを指します。\n"
     "\n"
     "コマンド:\n"
     "  list T.tbl [--format=FMT]      メンバーを 1 行に 1 つずつ: 名前、オフセット、長さ\n"
     "                                 （タブ区切り）。--format=csv（または --csv）では\n"
     "                                 WendoEdit のリスト形式（name,offset,length,tablefile、\n"
     "                                 行末 CR LF、名前は CP932）、--format=json では JSON の配列\n"
     "  extract T.tbl [MEMBER...] [-C DIR] [--overwrite] [-O]\n"
     "                                 メンバー（指定がなければすべて）を、DIR（既定: 現在の\n"
     "                                 フォルダー）にその名前のファイルとして書き出します。\n"
     "                                 既にあるファイルは --overwrite がなければそのまま。\n"
     "                                 -O ではファイルの代わりに標準出力にバイトを書きます\n"
     "  add T.tbl FILE... [--no-replace]\n"
     "                                 ファイルをメンバーとして追加します。同じ名前のメンバーは\n"
     "                                 --no-replace がなければ入れ替えます\n"
     "  delete T.tbl MEMBER...         メンバーを削除します\n"
     "  rename T.tbl OLD NEW           メンバーの名前を変えます\n"
     "  verify T.tbl                   テーブルと、どのメンバーもパックの中にあることを確かめ、\n"
     "                                 問題を一つずつ挙げます\n"
     "  create T.tbl [FILE...]         ファイルから新しいアーカイブを作ります\n"
     "\n"
     "ファイルのメンバー名はそのファイル名です。「!」があれば最初の「!」より後だけ\n"
     "（01!tex.bmp なら tex.bmp）で、Shift-JIS (CP932) で 63 バイトまでです。\n"
     "MEMBER は `list` が示すとおり（バックスラッシュは二つ）か、名前そのままで書きます。\n"
     "extract と delete では、MEMBER の * は任意の文字の並び、? は 1 文字を表し\n"
     "（大文字と小文字は区別します）、\"*.bmp\" はすべての BMP のメンバーを指します。\n"
     "ちょうどその名前のメンバーがあれば、それだけを指します。\n"
     "Windows では、add と create の FILE のファイル名にある * と ? がファイルに合い\n"
     "（大文字と小文字は区別しません）、cmd の dir と同じく名前の順に並びます。\n"
     "\n"
     "オプション:\n"
     "  --codes L B     設定ファイルの代わりに使うマスクコード（10 進、または 0x で始まる\n"
     "                  16 進）\n"
     "  -C DIR, --directory DIR\n"
     "                  extract: DIR に取り出します（なければ作ります）\n"
     "  --format=FMT    list の形式: tsv（既定）、csv、json\n"
     "  --csv           list を WendoEdit のリスト形式で（--format=csv）\n"
     "  --no-replace    add: 同じ名前のメンバーはそのままにします\n"
     "  --overwrite     extract: 既にあるファイルを置き換えます\n"
     "  -O, --to-stdout extract: メンバーのバイトを、指定の順に続けて標準出力に書きます。\n"
     "                  ファイルは書きません\n"
     "  -T FILE, --files-from FILE\n"
     "                  add、create: 追加するファイルを 1 行に 1 つ。extract、delete: MEMBER の\n"
     "                  名前を 1 行に 1 つ（空の FILE なら何も取り出しません）。\n"
     "                  \"-\" は標準入力。行は LF、CR LF、CR で終わり、空行は飛ばします。\n"
     "                  UTF-8、UTF-16（バイト順マーク付き）、Shift-JIS のどれか。\n"
     "                  コマンドラインの引数のあとに続けて使います\n"
     "  -v, --verbose   追加、取り出し、削除、名前の変更をしたメンバーごとに 1 行を\n"
     "                  標準出力に（-O では標準エラー出力に）書きます\n"
     "  -q, --quiet     進み具合の行を出しません（標準エラー出力が端末のときだけ出ます）\n"
     "  --lang=LANG     メッセージの言語: ja（日本語）か en（英語）。ないときは設定ファイル\n"
     "                  の言語、それもなければシステムの言語（ロケールが C、POSIX、\n"
     "                  未設定なら英語）\n"
     "  -h, --help, /?  この説明\n"
     "  --version       プログラムの名前と版\n"
     "  --              オプションの終わり\n"
     "\n"
#ifdef _WIN32
     "マスクコードとリングの位置は設定ファイル morapack.ini から読み、追加するファイルは\n"
     "その横のフォルダー Temp\\ に置きます。その場所は、%MORAPACK_HOME% が設定されて\n"
     "いればそこ、プログラムの横に morapack.ini があればそこ（ポータブル版）、\n"
     "それ以外は %LOCALAPPDATA%\\MoraPack\\ です。\n"
#else
     "マスクコードとリングの位置は設定ファイル morapack.ini から読み、追加するファイルは\n"
     "その横のフォルダー Temp/ に置きます。その場所は、$MORAPACK_HOME が設定されて\n"
     "いればそこ、プログラムの横に morapack.ini があればそこ（ビルドフォルダーのような\n"
     "ポータブル版）、それ以外は設定ファイルが $XDG_CONFIG_HOME/morapack/（既定\n"
     "~/.config/morapack/）、Temp/ が $XDG_DATA_HOME/morapack/（既定\n"
     "~/.local/share/morapack/）です。\n"
#endif
     "保存は一時ファイルを通して行い、二つとも揃ってから組を置き換えます。\n"
     "\n"
     "終了ステータス:\n"
     "  0  完了（verify: 問題なし）\n"
     "  1  失敗: 標準エラー出力の行が、どのファイルでなぜかを示します（verify: 問題は\n"
     "     標準出力に挙げます）。アーカイブはすべて変わるか、まったく変わらないかの\n"
     "     どちらかです\n"
     "  2  使い方の誤り: 知らないコマンドやオプション、引数が足りないか多すぎる\n"
     "  141 標準出力を読むプログラムが途中でやめました（| head、| more）。そこで\n"
     "      メッセージなしに終わります（Linux で SIGPIPE が終わらせるのと同じ）\n"},
    {TextId::ToolVersion, "morapack-tool %1\n"},
    {TextId::ToolTryHelp, "'morapack-tool --help' で使い方を表示します。\n"},
    {TextId::ToolOutOfMemory, "メモリが足りません"},
    {TextId::ToolStandardOutputFailed, "標準出力に書き込めません: %1"},
    {TextId::ToolUnknownOption, "知らないオプションです: %1"},
    {TextId::ToolNeedsFolder, "%1 にはフォルダーが必要です"},
    {TextId::ToolNeedsFile, "%1 にはファイルが必要です"},
    {TextId::ToolStandardInputTwice, "-T -: 標準入力は一度しか読めません"},
    {TextId::ToolFormatNeedsName, "--format には tsv、csv、json のどれかが必要です"},
    {TextId::ToolUnknownFormat, "--format: 知らない形式です: %1（tsv、csv、json）"},
    {TextId::ToolCodesNeedTwo, "--codes には二つのコード L と B が必要です"},
    {TextId::ToolNotACode, "--codes: 32 ビットのコードではありません: %1"},
    {TextId::ToolLanguageNeedsName, "--lang には ja か en が必要です"},
    {TextId::ToolUnknownLanguage, "--lang: 知らない言語です: %1（ja か en）"},
    {TextId::ToolNoCommand, "コマンドがありません"},
    {TextId::ToolUnknownCommand, "知らないコマンドです: %1"},
    {TextId::ToolNoTable, "%1: テーブルファイルがありません"},
    {TextId::ToolTooFewArguments, "%1: 引数が足りません"},
    {TextId::ToolTooManyArguments, "%1: 引数が多すぎます"},
    {TextId::ToolFormatsDisagree, "--csv と --format=%1 が食い違っています"},
    {TextId::ToolOptionOfOneCommand, "%1 は %2 だけに使えます"},
    {TextId::ToolOptionOfNameLists, "-T は add、create、extract、delete だけに使えます"},
    {TextId::ToolOptionOfVerbose, "-v は add、create、extract、delete、rename だけに使えます"},
    {TextId::ToolNoFileWithStandardOutput, "-O はファイルを書きません: -C と --overwrite は一緒に使えません"},
    {TextId::ToolEmptyTableName, "%1: テーブルファイルの名前が空です"},

    {TextId::ToolSaidOf, "%1: %2"},
    {TextId::ToolMoreReasons, "%1; %2"},
    {TextId::ToolOutOfMemoryWhile, "%1 の処理中にメモリが足りなくなりました"},
    {TextId::ToolCannotOpenTable, "テーブル %1 を開けません"},
    {TextId::ToolCannotReadTable, "テーブル %1 を読み込めません"},
    {TextId::ToolCannotOpen, "%1 を開けません"},
    {TextId::ToolCannotRead, "%1 を読み込めません"},
    {TextId::ToolCannotWrite, "%1 に書き込めません"},
    {TextId::ToolCannotCreatePack, "新しいパック %1 を作成できません"},
    {TextId::ToolCannotCreateTable, "新しいテーブル %1 を作成できません"},
    {TextId::ToolCannotWriteTable, "新しいテーブル %1 に書き込めません"},
    {TextId::ToolCannotPlacePack, "新しいパックを %1 として置けません"},
    {TextId::ToolCannotPlaceTable, "新しいテーブルを %1 として置けません"},
    {TextId::ToolCannotSave, "%1 を保存できません"},
    {TextId::ToolCannotStage, "%1 の一時ファイルを作成できません"},
    {TextId::ToolCannotAdd, "%1 を追加できません"},
    {TextId::ToolOutsidePack, "メンバーのバイトがパック %1 の範囲外にあります"},
    {TextId::ToolCannotCreate, "%1 を作成できません"},
    {TextId::ToolStoppedWhile, "%1 の処理中に中止しました"},
    {TextId::ToolNotSavedOver, "%1 には保存しませんでした"},
    {TextId::ToolNotExtractedOver, "%1 には取り出しませんでした"},
    {TextId::ToolNoListOver, "%1 にリストを書きませんでした"},
    {TextId::ToolNotSavedThroughLink, "リンク %1 を通して保存しませんでした"},
    {TextId::ToolNotSavedAs, "%1 として保存しませんでした"},
    {TextId::ToolNotExtractedFrom, "%1 から取り出しませんでした"},
    {TextId::ToolCannotWriteJournal, "保存の記録 %1 に書き込めません"},
    {TextId::ToolCannotReadMembersFrom, "%1 からメンバーを読み出せないため、保存しませんでした"},
    {TextId::ToolFailedOn, "%1 で失敗しました"},
    {TextId::ToolNotATable, "テーブルではないか、壊れているか、別のコードでマスクされています（--codes を参照）"},
    {TextId::ToolFileShort, "ファイルが思ったより短いです"},
    {TextId::ToolPackTooLarge, "パックが 4 GiB に達してしまいます"},
    {TextId::ToolStagingFull, "一時フォルダー Temp/ がいっぱいか、書き込めません"},
    {TextId::ToolFileTooLarge, "メンバーは 4 GiB より小さくなければなりません"},
    {TextId::ToolNameNotShiftJis, "ファイル名を Shift-JIS (CP932) で表せません"},
    {TextId::ToolEmptyMemberName, "ファイル名からメンバー名が空になります（「!」の後に何もありません）"},
    {TextId::ToolChangedSinceOpened, "開いた後に他のプログラムが変更しました。開き直してください"},
    {TextId::ToolFileOfOpenArchive, "開いているアーカイブのファイルです"},
    {TextId::ToolNotLoadedKept, "読み込めなかったので、そのままにしてあります"},
    {TextId::ToolFileOfAnArchive, "アーカイブのテーブルかパックです"},
    {TextId::ToolReadOnly, "読み取り専用です"},
    {TextId::ToolNotRegularFile, "通常のファイルではありません"},
    {TextId::ToolPairAcrossLinks,
     "テーブルとそのパックが一組として並びません（リンクの一方が別のフォルダーか、別のアーカイブの"
     "ファイルを指しています）。ファイルそのものの名前で保存してください"},
    {TextId::ToolLinkLeadsNowhere, "リンクの先にファイルがありません"},
    {TextId::ToolNamedLikeSaveFile, "保存の一時ファイル（.$p$、.$t$、.$j$）と同じ名前です。別の名前を選んでください"},
    {TextId::ToolArchiveInUse, "アーカイブは他のプログラムが使用中です（ロック中）。何も書き込んでいません"},
    {TextId::ToolSourceGone, "アーカイブを開いた後に、移動されたか削除されました"},
    {TextId::ToolInUse, "他のプログラムが使用中です（ロック中）"},
    {TextId::ToolChangedAfterRead, "テーブルを読んだ後に他のプログラムが変更しました"},
    {TextId::ToolTableWaits,
     "新しいパックは置き換えましたが、新しいテーブルは %1 に残っています。次にアーカイブを開いたときに保存が完了します"},
    {TextId::ToolEarlierSaveStopped, "以前の保存が新しいテーブルを %1 に残したまま止まっていて、それを置き換えられません"},
    {TextId::ToolFilesLeft, "%1、%2 と保存のファイルはそのままにしてあります"},
    {TextId::ToolProblemFileOwner,
     "%1 はユーザー %2 のファイルで、動かせるのはその人か管理者だけです。確かめてもらうよう頼んでください"},
    {TextId::ToolTableWithoutJournal,
     "保存の記録のない保存が残した新しいテーブルが %3 にあり、どのパックのものか確かめられません。"
     "ほかに写しのないテーブルかもしれません。%1 と %2 が望みどおりのアーカイブなら、%3 をフォルダーの外へ"
     "移してください（消さずに取っておいてください）"},
    {TextId::ToolPackWithoutJournal,
     "保存の記録のない保存が残した新しいパックが %4 にあります（新しいパックを置く前に古いパックを消すツールも"
     "あります）。ほかに写しのないパックかもしれません。%1 と %2 が望みどおりのアーカイブなら、%4 をフォルダーの外へ"
     "移してください（消さずに取っておいてください）"},
    {TextId::ToolJournalUnreadable, "止まった保存の記録 %5 を読み込めません。読めるユーザーとしてアーカイブを開いてください"},
    {TextId::ToolJournalDamaged, "止まった保存の記録 %5 が壊れているため、どのテーブルが %2 に合うか確かめられません"},
    {TextId::ToolJournalOfAnotherTable,
     "%5 は、名前が %1 と大文字と小文字だけ異なる別のテーブルの、止まった保存の記録です。先にそのテーブルを開いてください"},
    {TextId::ToolStrayNewPack, "%4 は、パックを書かない保存の記録の横にあるので、その保存のファイルではありません"},
    {TextId::ToolNewTableNotCommitted, "%3 に残っているテーブルは、保存の記録 %5 にあるテーブルではありません"},
    {TextId::ToolPackNotAsCommitted,
     "%2 は、止まった保存の新しいテーブルに合うパックでも、その保存が見つけたパックでもありません（その後で"
     "戻されたか変えられました）"},
    {TextId::ToolNewTableMissing,
     "止まった保存が新しいパックを %2 として置きましたが、その新しいテーブル %3 がなく、%1 はそのパックに合いません"},
    {TextId::ToolPairChanged, "%1 か %2 が、その保存が始まった後に変わり、保存は止まりました"},
    {TextId::ToolStoppedSaveUnknown, "このアーカイブの保存が止まっていて、何が残ったかを確かめられません"},
    {TextId::ToolSaveCompleted,
     "%1: 以前の保存が最後の段階の前に止まっていました。その新しいテーブル %2 をいま置いたので、その保存は完了しました"},
    {TextId::ToolSaveDiscarded,
     "%1: 以前の保存が何も置き換える前に止まっていました。そのファイルを取り除いたので、アーカイブはその保存の前のとおりです"},

    {TextId::ToolArchiveFileSkipped, "%1: 飛ばしました（テーブルとパックのファイルはメンバーとして追加しません）"},
    {TextId::ToolMemberKept, "%1: メンバー %2 が既にあるので、そのままにしました（--no-replace）"},
    {TextId::ToolCannotCreateFolder, "フォルダー %1 を作成できません: %2"},
    {TextId::ToolNoSuchMember, "%1: そのようなメンバーはありません"},
    {TextId::ToolNoSuchMemberNothingDeleted, "%1: そのようなメンバーはありません。何も削除しませんでした"},
    {TextId::ToolNotWrittenExists, "%1: 書き出しませんでした。%2 が既にあります（--overwrite で置き換えます）"},
    {TextId::ToolWrittenBeside, "%1: %2 に書き出しました。%3 はこの実行で取り出す別のメンバーのファイルです"},
    {TextId::ToolExistsAlready, "%1: 既にあります（create は新しいアーカイブを作ります。変えるには add を使います）"},
    {TextId::ToolNewNameEmpty, "新しい名前が空です"},
    {TextId::ToolNewNameNotShiftJis, "%1: 新しい名前を Shift-JIS (CP932) で表せません"},
    {TextId::ToolNewNameTooLong, "%1: 新しい名前が Shift-JIS (CP932) で 63 バイトを超えています"},
    {TextId::ToolNewNameHoldsNul, "新しい名前に NUL 文字が含まれています"},
    {TextId::ToolNameInUse, "%1: その名前は使われています（%2）"},
    {TextId::ToolRenamedLine, "%1 -> %2"},
    {TextId::ToolStandardOutput, "標準出力"},
    {TextId::ToolSavingProgress, "保存中 %1/%2 メンバー"},
    {TextId::ToolAddingProgress, "追加中 %1/%2 ファイル"},
    {TextId::ToolExtractingProgress, "取り出し中 %1/%2 メンバー"},
    {TextId::ToolBytesProgress, "、%2 のうち %1 (%3%%)"},
    {TextId::ToolListUnreadable, "リスト %1 を読み込めません: %2"},
    {TextId::ToolStandardInputListUnreadable, "標準入力のリストを読み込めません: %1"},
    {TextId::ToolListProblem, "リスト %1: %2"},
    {TextId::ToolStandardInputListProblem, "標準入力のリスト: %1"},
    {TextId::ToolLineNotText, "%1 行目が正しいテキストではありません（UTF-8 でも Shift-JIS (CP932) でもありません）"},
    {TextId::ToolLineNotUtf16, "%1 行目が正しい UTF-16 ではありません"},
    {TextId::ToolLineNotUtf8, "%1 行目が正しい UTF-8 ではありません（リストが UTF-8 のバイト順マークで始まっています）"},
    {TextId::ToolWildcardInFolder, "%1: * と ? が使えるのはファイル名の中だけで、フォルダー名には使えません"},
    {TextId::ToolFolderUnreadable, "%1: フォルダー %2 を読み込めません: %3"},
    {TextId::ToolNoFileMatches, "%1: 合うファイルがありません"},

    {TextId::ToolMoreOfKind, "... ほかに同じ種類の問題が %1 件"},
    {TextId::ToolEmptyName, "レコード %1: 名前が空です"},
    {TextId::ToolNameWithoutEnd, "レコード %1 (%2): 名前の欄に終わりのバイトがありません"},
    {TextId::ToolBucketCount, "バケット %1: レコード数は %2 ですが、そのバイトで始まる名前は %3 個です"},
    {TextId::ToolBucketOffset, "バケット %1: オフセットは %2 ですが、%3 のはずです"},
    {TextId::ToolOutOfOrder, "レコード %1 (%2): %3 の後にあり、名前の順になっていません"},
    {TextId::ToolNameRepeated, "名前 %1 が %2 回あります（レコード %3）"},
    {TextId::ToolPackMissing, "パック %1 がありません"},
    {TextId::ToolMemberOutsidePack, "メンバー %1: バイト %2 から %3 がパックの範囲外にあります（%4 バイト）"},
    {TextId::ToolVerifyOk, "%1: 問題なし、メンバー %2 個"},
};

// Worked out at compile time, so a lookup is one array access whatever order the rows stand in. A
// row whose id is TextId::Count or beyond would index past the array, which a constant expression
// may not do, so it stops the build. Rows written with and without braces round the form
// initialise the same pointer.
constexpr TextForms kJapaneseForms = formsById(kJapanese);
// This catches a repeated id, not a missing one: a new id without a row here still builds, its
// entry stays null, and Texts gives an empty string for it. formsById does not look for repeats
// itself, so the assertion has to stay with the table.
static_assert(eachIdOnce(kJapanese), "a text has one row in the Japanese table");

}  // namespace

// The array is a constant with static storage, so the reference, and the pointers in the array,
// hold for the whole run. It needs no set-up at start either: the constructor of another static
// object can already look texts up in it.
const TextForms& japaneseForms() { return kJapaneseForms; }

// Finds a form without copying it. The result is null for an id out of range, for a language
// without a case and for an id without a row, so a caller must test it before making a string of
// it. The pointer leads into constant data and must not be freed or written to.
const char* Texts::form(TextId id, Language language) {
    const std::size_t row = std::size_t(id);
    // TextId::Count is the number of entries and no text, so it is refused together with anything
    // above it. A negative id would turn into a huge unsigned number and be refused by the same
    // test. Without this the array would be read past its end.
    if (row >= std::size_t(TextId::Count)) return nullptr;
    const char* text = nullptr;
    // There is no default label, so a compiler that checks switches over enums can point out a
    // language that was added without a table here. For a value without a case, text simply stays
    // null.
    switch (language) {
    case Language::Japanese: text = japaneseForms()[row]; break;
    case Language::English: text = englishForms()[row]; break;
    }
    // The marker is known by its address, not by its characters: a table has to name
    // kSameInEveryLanguage itself, and a literal that merely reads the same would be shown as it
    // is. The Japanese entry is returned without a second test, so the Japanese table must hold
    // real forms and never the marker.
    return text == kSameInEveryLanguage ? japaneseForms()[row] : text;
}

// Gives the form as it stands in the table. Placeholders such as %1 and doubled percent signs are
// left alone, so a text that holds them has to go through format, even when it needs no argument
// and only has a %% in it.
std::string Texts::operator()(TextId id) const {
    const char* text = form(id, language_);
    // Making a std::string from a null pointer is undefined behaviour, so a missing text becomes
    // an empty string here. A caller cannot tell it from a form that is itself empty.
    return text ? text : std::string();
}

// Fills a pattern in one pass: %1 to %9 stand for the arguments, %% for a percent sign. Arguments
// may be used in any order, more than once or not at all, so each language can place them where
// its grammar wants them. The pattern "%2 / %1 (%3%%)" with the arguments 5, 10 and 50 gives "10 /
// 5 (50%)".
std::string formatText(std::string_view pattern, const std::vector<std::string>& arguments) {
    std::string text;
    // The 32 bytes are a first allowance for what the arguments add. Longer arguments only make
    // the string grow; they are not cut.
    text.reserve(pattern.size() + 32);
    // The walk goes byte by byte. In UTF-8 the byte of a percent sign is never part of a longer
    // character, so Japanese text passes through whole.
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        // The length is tested before the next byte is read. A percent sign that ends the pattern
        // has nothing after it and is copied as an ordinary byte.
        if (c == '%' && i + 1 < pattern.size()) {
            const char next = pattern[i + 1];
            // Both signs are used up together, so the second cannot start a placeholder of its
            // own: "%%1" gives "%1", not a percent sign followed by the first argument.
            if (next == '%') {
                text += '%';
                ++i;
                continue;
            }
            // One digit is read and no more, so nine arguments are the limit: "%10" is the first
            // argument followed by a 0. %0 is no placeholder and is copied as it stands.
            if (next >= '1' && next <= '9') {
                const std::size_t index = std::size_t(next - '1');
                // The argument goes straight into the result and is not scanned again, so a file
                // name that holds "%2" comes out unchanged. This matters where a finished message
                // is itself passed as an argument, as failureMessage does. A placeholder without
                // an argument gives nothing: "%1: %2" with the single argument a becomes "a: ".
                if (index < arguments.size()) text += arguments[index];
                ++i;
                continue;
            }
        }
        // Ordinary bytes get here, and so does a percent sign that starts no placeholder, such as
        // the one in "5 % of". Only that one byte is taken; the byte after it has its own turn in
        // the loop.
        text += c;
    }
    return text;
}

// The form is looked up before it is filled, so callers pass the same arguments in the same order
// whatever the language. A missing form is an empty pattern and gives an empty result, whatever
// the arguments hold.
std::string Texts::format(TextId id, const std::vector<std::string>& arguments) const {
    return formatText((*this)(id), arguments);
}

// Writes a number with a comma between groups of three digits. The comma is fixed: it follows
// neither the object's language nor the system's locale. to_string gives at least one digit, so 0
// becomes "0".
std::string Texts::grouped(std::uint64_t number) {
    const std::string digits = std::to_string(number);
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // The digits still to come are counted, so the groups form from the right. In 1234567 a
        // comma goes in at index 1, with 6 digits left, and at index 4, with 3 left: 1,234,567.
        // The test for i > 0 keeps 123456 from starting with a comma, since 6 digits are left at
        // its index 0.
        if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
        text += digits[i];
    }
    return text;
}

namespace {

// The title comes from what was being done, not from what went wrong, so one error code can stand
// under different titles: a table that cannot be opened may be met while opening or while saving.
TextId titleOf(archive::Operation operation) {
    using archive::Operation;
    switch (operation) {
    case Operation::CreateFile: return TextId::CreateFileTitle;
    case Operation::OpenFile: return TextId::OpenFileTitle;
    case Operation::AddFile: return TextId::AddFileTitle;
    case Operation::SaveFile: return TextId::SaveFileTitle;
    case Operation::ExtractFile: return TextId::ExtractFileTitle;
    }
    // Reached only by a value without a case. It is titled as a save, so a new operation needs its
    // own case above, and its own title row in the tables, to be titled rightly.
    return TextId::SaveFileTitle;
}

// Picks the general text of a failure from its code alone. It returns a plain id, unlike the
// overload for problems below, because a failure must always have something to say. What depends
// on the operation, the system's error or the files is left to failureText and failureMessage.
TextId textOf(archive::ErrorCode code) {
    using archive::ErrorCode;
    switch (code) {
    case ErrorCode::OutOfMemory: return TextId::OutOfMemoryFailure;
    case ErrorCode::TableOpen: return TextId::TableOpenFailure;
    case ErrorCode::TableRead: return TextId::TableReadFailure;
    case ErrorCode::ContentOpen: return TextId::ContentOpenFailure;
    case ErrorCode::ContentRead: return TextId::ContentReadFailure;
    case ErrorCode::ImageWrite: return TextId::ImageWriteFailure;
    case ErrorCode::ImageCreate: return TextId::ImageCreateFailure;
    case ErrorCode::TableCreate: return TextId::TableCreateFailure;
    case ErrorCode::TableWrite: return TextId::TableWriteFailure;
    case ErrorCode::PackReplace: return TextId::PackReplaceFailure;
    case ErrorCode::TableReplace: return TextId::TableReplaceFailure;
    case ErrorCode::PackTooLarge: return TextId::PackTooLargeFailure;
    case ErrorCode::StagedCreate: return TextId::StagedCreateFailure;
    case ErrorCode::FileTooLarge: return TextId::FileTooLargeFailure;
    case ErrorCode::NameNotShiftJis: return TextId::NameNotShiftJisFailure;
    case ErrorCode::EmptyMemberName: return TextId::EmptyMemberNameFailure;
    case ErrorCode::MemberOutsidePack: return TextId::MemberOutsidePackFailure;
    case ErrorCode::ExtractCreate: return TextId::ExtractCreateFailure;
    case ErrorCode::ExtractWrite: return TextId::ExtractWriteFailure;
    case ErrorCode::Cancelled: return TextId::CancelledFailure;
    // This is the wording for a refused save. The failureText that takes a whole Failure uses
    // SourceChangedReadFailure instead when a member was being extracted, which the code alone
    // cannot show.
    case ErrorCode::SourceChanged: return TextId::SourceChangedFailure;
    // Not the same as TableReplace above: here the pack has already been replaced and the new
    // table waits in its temporary file, to be put in place when the archive is next opened. The
    // user has to learn that the save is half done and will be finished, not that it failed
    // outright.
    case ErrorCode::TableReplacedLater: return TextId::TableReplacedLaterFailure;
    case ErrorCode::SaveUnfinished: return TextId::SaveUnfinishedFailure;
    case ErrorCode::ExtractOverArchive: return TextId::ExtractOverArchiveFailure;
    case ErrorCode::TableNotLoaded: return TextId::TableNotLoadedFailure;
    case ErrorCode::ListOverOpenArchive: return TextId::ListOverOpenArchiveFailure;
    // The case above speaks of the files of the archive that is open now; this one speaks of a
    // file that is found to be the table or pack of an archive. Either way a list is not written
    // over it.
    case ErrorCode::ListOverArchive: return TextId::ListOverArchiveFailure;
    // Like SaveUnfinished, this comes from an earlier save that stopped. There the new table could
    // not be put in place; here it could not be shown that the table left behind belongs to this
    // pack, so nothing was changed. Only this code gets the extra lines about the problem, the
    // file's owner and the files to look at.
    case ErrorCode::SaveUnproven: return TextId::SaveUnprovenFailure;
    case ErrorCode::ReadOnlyTarget: return TextId::ReadOnlyTargetFailure;
    case ErrorCode::TargetNotReplaceable: return TextId::TargetNotReplaceableFailure;
    case ErrorCode::NotRegularFile: return TextId::NotRegularFileFailure;
    case ErrorCode::PairAcrossLinks: return TextId::PairAcrossLinksFailure;
    case ErrorCode::LinkLeadsNowhere: return TextId::LinkLeadsNowhereFailure;
    case ErrorCode::SaveFileAsTable: return TextId::SaveFileAsTableFailure;
    case ErrorCode::ArchiveInUse: return TextId::ArchiveInUseFailure;
    case ErrorCode::SourceMissing: return TextId::SourceMissingFailure;
    }
    // A code without a case is shown as a lack of memory, which would send the user looking in the
    // wrong place. Give each new code a case above and a row in the tables.
    return TextId::OutOfMemoryFailure;
}

// The detail behind ErrorCode::SaveUnproven: what kept the stopped save from being settled. The
// result is optional because there may be no detail to give, so callers have to test it before
// they use the id.
std::optional<TextId> textOf(archive::StoppedSaveProblem problem) {
    using archive::StoppedSaveProblem;
    switch (problem) {
    // None is an ordinary value and no error. problemText gives an empty string for it, and
    // failureText leaves the line out altogether.
    case StoppedSaveProblem::None: return std::nullopt;
    // Here a new table (.$t$) was left without a journal, in the next case a new pack (.$p$). Both
    // texts say that the file may be the only copy there is, and neither tells the user to delete
    // it; keep that when rewording them.
    case StoppedSaveProblem::TableWithoutJournal: return TextId::TableWithoutJournalProblem;
    case StoppedSaveProblem::PackWithoutJournal: return TextId::PackWithoutJournalProblem;
    case StoppedSaveProblem::JournalUnreadable: return TextId::JournalUnreadableProblem;
    case StoppedSaveProblem::JournalDamaged: return TextId::JournalDamagedProblem;
    case StoppedSaveProblem::JournalOfAnotherTable: return TextId::JournalOfAnotherTableProblem;
    case StoppedSaveProblem::StrayNewPack: return TextId::StrayNewPackProblem;
    case StoppedSaveProblem::NewTableNotCommitted: return TextId::NewTableNotCommittedProblem;
    // The case above is about the new table left over, which differs from the one the journal
    // names. This one is about the pack in place, which is neither the one the journal records nor
    // the one that was there when the save began.
    case StoppedSaveProblem::PackNotAsCommitted: return TextId::PackNotAsCommittedProblem;
    case StoppedSaveProblem::NewTableMissing: return TextId::NewTableMissingProblem;
    case StoppedSaveProblem::PairChangedSinceSaveBegan: return TextId::PairChangedSinceSaveBeganProblem;
    }
    // A value without a case is treated like None: the general text is shown without a detail, not
    // with a wrong one.
    return std::nullopt;
}

// The reasons of error numbers that the catalogue says itself: the program's own
// numbers, and the system's that a terminal's line shows most (in English as the C
// library says them, so that a line reads alike from both builds).
std::optional<TextId> reasonOf(int error) {
    // The program's own numbers share one switch with the system's, so all of them must differ:
    // two labels of the same value do not compile. A new number of the program's own therefore has
    // to keep clear of every errno value listed here.
    switch (error) {
    case platform::kNotRegularFile: return TextId::NotRegularFileReason;
    case platform::kStickyOtherOwner: return TextId::StickyOtherOwnerReason;
    case platform::kReplacedMeanwhile: return TextId::ReplacedMeanwhileReason;
    case ENOENT: return TextId::NoSuchFileReason;
    case EACCES: return TextId::PermissionDeniedReason;
    // Kept apart from EACCES just above, as the system keeps them apart: there access to the file
    // was denied, here the operation itself is not permitted to this user.
    case EPERM: return TextId::NotPermittedReason;
    case EEXIST: return TextId::FileExistsReason;
    case EISDIR: return TextId::IsFolderReason;
    case ENOTDIR: return TextId::NotFolderReason;
    // The reasons here are short phrases without a full stop, which fit after a colon in a line
    // such as "%1: %2". The full sentence that advises making room is TextId::DiskFull, which
    // withSystemCause adds to a box.
    case ENOSPC: return TextId::NoSpaceReason;
#ifdef EDQUOT
    // Compiled only where the system defines the number. It has words of its own because the disk
    // may still have room while the user's share of it is used up, so freeing space elsewhere
    // would not help.
    case EDQUOT: return TextId::QuotaExceededReason;
#endif
    case EROFS: return TextId::ReadOnlyFileSystemReason;
    case EIO: return TextId::InputOutputReason;
    case EXDEV: return TextId::CrossDeviceReason;
    case ENOMEM: return TextId::NoMemoryReason;
    case EMFILE: return TextId::TooManyOpenFilesReason;
    case EINVAL: return TextId::InvalidArgumentReason;
    case EBUSY: return TextId::BusyReason;
    case EFBIG: return TextId::FileTooLargeReason;
    case ENAMETOOLONG: return TextId::NameTooLongReason;
#ifdef ELOOP
    // Too many symbolic links were followed on the way to the file, for example two links that
    // point at each other. Like EDQUOT, the number is used only where the system's header defines
    // it.
    case ELOOP: return TextId::LinkLoopReason;
#endif
    case ENOTEMPTY: return TextId::FolderNotEmptyReason;
    // Unlike the switches over enums above, this one needs a default, since an error number can be
    // any int. The empty result tells systemReason to ask the platform for its own words.
    default: return std::nullopt;
    }
}

}  // namespace

// titleOf chooses the id and the call operator the form in this object's language; an operation
// whose title has no row would give an empty title.
std::string Texts::title(archive::Operation operation) const { return (*this)(titleOf(operation)); }

// Says what went wrong in general words, without a file, a cause or a problem. Where a whole
// Failure is at hand, the overload that takes it is the better choice: it knows the wording for a
// refused read and adds what is known of a stopped save.
std::string Texts::failureText(archive::ErrorCode code) const { return (*this)(textOf(code)); }

std::string Texts::problemText(archive::StoppedSaveProblem problem) const {
    // The argument's type selects the overload of textOf that may return nothing. The result is
    // tested before it is dereferenced, since reading an empty optional is undefined.
    const std::optional<TextId> id = textOf(problem);
    return id ? (*this)(*id) : std::string();
}

// Builds the text from up to three parts, joined by CR LF: the text of the code, the problem that
// stopped the save, and whom to ask about the file. The last two belong to SaveUnproven only and
// do not depend on each other; each is added when it is known. The system's cause and the list of
// files are not part of it: failureMessage adds them around this text.
std::string Texts::failureText(const archive::Failure& failure) const {
    using archive::ErrorCode;
    // The same cause refuses a read of a member: nothing was to be saved there.
    if (failure.code == ErrorCode::SourceChanged && failure.operation == archive::Operation::ExtractFile)
        return (*this)(TextId::SourceChangedReadFailure);
    // This calls the overload for a bare code and not itself, since failure.code is an ErrorCode.
    // A refused extraction has already returned, so SourceChanged gets its save wording here.
    std::string text = failureText(failure.code);
    if (failure.code == ErrorCode::SaveUnproven && failure.problem != archive::StoppedSaveProblem::None)
        text += "\r\n" + problemText(failure.problem);
    // In a shared folder only its owner (or an administrator) may move another user's
    // file: the user is told whom to ask, not to move it themselves.
    if (failure.code == ErrorCode::SaveUnproven && !failure.problemOwner.empty())
        text += "\r\n" + (*this)(TextId::ProblemFileOwner, failure.problemFile, failure.problemOwner);
    // For a code other than SaveUnproven this is the text of the code, unchanged.
    return text;
}

// Adds one line at most, and returns the text unchanged for an error number of neither kind. The
// text is taken by value, so the caller's own string changes only when the result is assigned back
// to it, as failureMessage does.
std::string Texts::withSystemCause(std::string text, int systemError) const {
    // A box says only what could not be done; where the system's reason is one the user
    // can act on, it says that too: a file another program holds (a locked pack is not
    // unreadable, it is in use), a disk without room.
    if (platform::isHeldElsewhereError(systemError)) text += "\r\n" + (*this)(TextId::HeldByAnotherProgram);
    else if (platform::isOutOfSpaceError(systemError)) text += "\r\n" + (*this)(TextId::DiskFull);
    return text;
}

// Gives the short reason for an error number, to go with words that already say what failed. The
// catalogue comes first, so the numbers reasonOf lists are worded in the language of this object.
std::string Texts::systemReason(int systemError) const {
    if (const std::optional<TextId> id = reasonOf(systemError)) return (*this)(*id);
    // The platform is given the number but not the language, so a reason from here may be in
    // another language than the words around it. A number that users meet often is better given a
    // case in reasonOf and a row in each table.
    return platform::systemErrorText(systemError);
}

// Puts the whole message together, and the order of the steps shows in the result: the text of the
// failure comes first, the system's cause is added below it, and the file names are then set above
// both. Each step tests its own conditions and leaves the message alone when they do not hold, so
// a plain failure keeps just its text and title.
MessageText Texts::failureMessage(const archive::Failure& failure) const {
    // The body is given first and the title second. The title is final from here on; the steps
    // below change message.text only.
    MessageText message{failureText(failure), title(failure.operation)};
    using archive::ErrorCode;
    // What the system said, where it is what happened: a file another program holds
    // (but another program holding the archive is the whole message of ArchiveInUse),
    // and a full disk where something was being written (a read or an open that fails
    // so is no full disk the user could make room on).
    const bool writes = failure.code == ErrorCode::ImageWrite || failure.code == ErrorCode::ImageCreate ||
                        failure.code == ErrorCode::TableCreate || failure.code == ErrorCode::TableWrite ||
                        failure.code == ErrorCode::StagedCreate || failure.code == ErrorCode::ExtractCreate ||
                        failure.code == ErrorCode::ExtractWrite || failure.code == ErrorCode::PackReplace ||
                        failure.code == ErrorCode::TableReplace || failure.code == ErrorCode::TableReplacedLater;
    // Unlike the full disk, this counts for reads and opens too, since a lock can stop either.
    // Without the exception for ArchiveInUse, withSystemCause would add a second line that says
    // what the text of that code has said already.
    const bool held = failure.code != ErrorCode::ArchiveInUse && platform::isHeldElsewhereError(failure.systemError);
    // This decides only whether a cause may be added; withSystemCause tests the number again and
    // picks the line. An ImageWrite that failed for lack of room gets the DiskFull line, while a
    // ContentRead with the same error number gets nothing.
    if (held || (writes && platform::isOutOfSpaceError(failure.systemError)))
        message.text = withSystemCause(message.text, failure.systemError);
    // The refusals this program adds name their file: in a drop of thousands of files
    // the user must learn which one stopped it, and a save refused before it wrote
    // anything must say which file stood in its way (or which file of the archive went).
    const bool namesFile = failure.code == ErrorCode::FileTooLarge || failure.code == ErrorCode::NameNotShiftJis ||
                           failure.code == ErrorCode::EmptyMemberName || failure.code == ErrorCode::NotRegularFile ||
                           failure.code == ErrorCode::ReadOnlyTarget ||
                           failure.code == ErrorCode::TargetNotReplaceable ||
                           failure.code == ErrorCode::PairAcrossLinks || failure.code == ErrorCode::LinkLeadsNowhere ||
                           failure.code == ErrorCode::SaveFileAsTable || failure.code == ErrorCode::SourceMissing;
    // For big.bmp refused as FileTooLarge the message shows big.bmp and, below it, the sentence
    // about 4 GB. An empty path is left out, or the message would start with a blank line.
    // SaveUnproven must stay out of namesFile: its path is listed with the pack below and would
    // otherwise appear twice.
    if (namesFile && !failure.path.empty()) message.text = format(TextId::FileAndMessage, {failure.path, message.text});
    // A stopped save that nothing settles: the table, its pack and the file that stands
    // in the way are what the user has to look at.
    if (failure.code == ErrorCode::SaveUnproven && !failure.path.empty()) {
        // The path of this failure is taken as the table's, and the pack's is derived from it, so
        // the user sees both halves of the archive although the failure carries only one.
        const std::string pack = archive::packPathFor(failure.path);
        // Found from the kind of problem and the table's path. The line about the owner in
        // failureText uses failure.problemFile instead, so a change to one does not reach the
        // other.
        const std::string problemFile = archive::fileOfProblem(failure.problem, failure.path);
        // FileAndMessage serves here as a plain way to join two lines: its second argument is a
        // path this time and not a message.
        std::string files = format(TextId::FileAndMessage, {failure.path, pack});
        // When the problem lies in the pack itself, the pack is already listed and is not named
        // again. Otherwise the two lines gathered so far become the first argument, which gives
        // table, pack and problem file on three lines.
        if (problemFile != pack) files = format(TextId::FileAndMessage, {files, problemFile});
        // The files go on top. Below them stands everything gathered before: the text of the code,
        // the problem and the owner where known, and the line about another program if the error
        // was of that kind.
        message.text = format(TextId::FileAndMessage, {files, message.text});
    }
    return message;
}

}  // namespace editor
