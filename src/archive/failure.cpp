#include "archive/failure.h"

#include <utility>

namespace archive {

std::string textFor(ErrorCode code) {
    switch (code) {
    case ErrorCode::OutOfMemory: return "メモリが足りません。";
    case ErrorCode::TableOpen: return "テーブルファイルが開けません。";
    case ErrorCode::TableRead: return "テーブルファイルが読み込めません。";
    case ErrorCode::ContentOpen: return "実体ファイルが開けません。";
    case ErrorCode::ContentRead: return "実体ファイルが読み込めません。";
    case ErrorCode::ImageWrite: return "イメージファイルに書き込めません。";
    case ErrorCode::ImageCreate: return "イメージファイルが作成出来ません。";
    case ErrorCode::TableCreate: return "テーブルファイルが作成出来ません。";
    case ErrorCode::TableWrite: return "テーブルファイルに書き込めません。";
    case ErrorCode::PackReplace: return "イメージファイルを置き換えられません。";
    case ErrorCode::TableReplace: return "テーブルファイルを置き換えられません。";
    case ErrorCode::PackTooLarge: return "イメージファイルが4GBを超えるため保存できません。";
    case ErrorCode::StagedCreate: return "一時ファイルが作成できません。";
    case ErrorCode::FileTooLarge: return "4GB以上のファイルは追加できません。";
    case ErrorCode::NameNotShiftJis: return "ファイル名をShift-JISで表せないため追加できません。";
    case ErrorCode::EmptyMemberName: return "ファイル名から名前を作れないため追加できません。";
    case ErrorCode::MemberOutsidePack: return "メンバーがイメージファイルの範囲外にあります。";
    case ErrorCode::ExtractCreate: return "取り出すファイルが作成出来ません。";
    case ErrorCode::ExtractWrite: return "取り出すファイルに書き込めません。";
    case ErrorCode::Cancelled: return "中止しました。";
    case ErrorCode::SourceChanged:
        return "アーカイブが開いた後に他のプログラムによって変更されたため保存できません。開き直してください。";
    case ErrorCode::TableReplacedLater:
        return "イメージファイルは保存されましたが、テーブルファイルを置き換えられません。"
               "新しいテーブルは一時ファイルに残っており、次にこのアーカイブを開くときに保存が完了します。";
    case ErrorCode::SaveUnfinished:
        return "このアーカイブの保存が途中で止まっています。新しいテーブルを置き換えられないため開けません。";
    case ErrorCode::ExtractOverArchive: return "開いているアーカイブのファイルには取り出せません。";
    case ErrorCode::TableNotLoaded: return "このテーブルファイルは読み込めなかったため、上書きしません。";
    case ErrorCode::ListOverOpenArchive: return "開いているアーカイブのファイルにはリストを保存できません。";
    case ErrorCode::ListOverArchive:
        return "このファイルはアーカイブのテーブルファイルかイメージファイルのため、リストを保存できません。";
    case ErrorCode::SaveUnproven:
        return "このアーカイブの保存が途中で止まっていますが、残っている新しいテーブルがこのイメージファイルのものか"
               "確かめられないため、何も変更しませんでした。ファイルはそのままにしてあります。";
    case ErrorCode::ReadOnlyTarget: return "読み取り専用のファイルは置き換えられないため、保存しませんでした。";
    case ErrorCode::TargetNotReplaceable: return "このファイルは置き換えられないため、保存しませんでした。";
    case ErrorCode::NotRegularFile: return "通常のファイルではないため追加できません。";
    case ErrorCode::PairAcrossLinks:
        return "リンクの先で、テーブルファイルとイメージファイルが同じフォルダーの同じ名前の一組になりません。"
               "別のアーカイブのファイルを上書きしないよう、保存しませんでした。";
    case ErrorCode::LinkLeadsNowhere: return "リンクの先にファイルがないため、保存しませんでした。";
    case ErrorCode::SaveFileAsTable:
        return "この名前（.$p$、.$t$、.$j$）は保存の途中で使う一時ファイルの名前のため、保存しませんでした。"
               "別の名前で保存してください。";
    }
    return {};
}

std::string textFor(StoppedSaveProblem problem) {
    switch (problem) {
    case StoppedSaveProblem::None: return {};
    case StoppedSaveProblem::TableWithoutJournal:
        return "保存の記録（.$j$）がないまま新しいテーブル（.$t$）が残っています。どのイメージファイルのテーブルか確かめられず、"
               "ほかに写しのないテーブルかもしれません。";
    case StoppedSaveProblem::PackWithoutJournal:
        return "保存の記録（.$j$）がないまま新しいイメージファイル（.$p$）が残っています。"
               "ほかに写しのないイメージファイルかもしれません。";
    case StoppedSaveProblem::JournalUnreadable: return "保存の記録（.$j$）が読み込めません。";
    case StoppedSaveProblem::JournalDamaged: return "保存の記録（.$j$）が壊れています。";
    case StoppedSaveProblem::JournalOfAnotherTable:
        return "保存の記録（.$j$）は、名前の大文字と小文字だけが異なる別のテーブルのものです。";
    case StoppedSaveProblem::StrayNewPack:
        return "イメージファイルを書かない保存の記録の横に、新しいイメージファイル（.$p$）があります。";
    case StoppedSaveProblem::NewTableNotCommitted:
        return "残っている新しいテーブル（.$t$）が、保存の記録にあるテーブルと違います。";
    case StoppedSaveProblem::PackNotAsCommitted:
        return "イメージファイルが、保存の記録にあるものとも、保存が始まったときのものとも違います。";
    case StoppedSaveProblem::NewTableMissing:
        return "新しいイメージファイルは置き換えられましたが、その新しいテーブル（.$t$）がありません。"
               "今のテーブルはこのイメージファイルに合いません。";
    case StoppedSaveProblem::PairChangedSinceSaveBegan:
        return "保存が始まったあとで、テーブルファイルかイメージファイルが変わっています。";
    }
    return {};
}

std::string titleFor(Operation operation) {
    switch (operation) {
    case Operation::CreateFile: return "ファイルの作成 - MoraPack";
    case Operation::OpenFile: return "ファイルを開く - MoraPack";
    case Operation::AddFile: return "ファイルの追加 - MoraPack";
    case Operation::SaveFile: return "ファイルの保存 - MoraPack";
    case Operation::ExtractFile: return "ファイルの取り出し - MoraPack";
    }
    return {};
}

Failure withCause(Failure failure, std::string path, int systemError) {
    failure.path = std::move(path);
    failure.systemError = systemError;
    return failure;
}

std::string textFor(const Failure& failure) {
    // The same cause refuses a read of a member: nothing was to be saved there.
    if (failure.code == ErrorCode::SourceChanged && failure.operation == Operation::ExtractFile)
        return "アーカイブが開いた後に他のプログラムによって変更されたため取り出せません。開き直してください。";
    std::string text = textFor(failure.code);
    if (failure.code == ErrorCode::SaveUnproven && failure.problem != StoppedSaveProblem::None)
        text += "\r\n" + textFor(failure.problem);
    // In a shared folder only its owner (or an administrator) may move another user's
    // file: the user is told whom to ask, not to move it themselves.
    if (failure.code == ErrorCode::SaveUnproven && !failure.problemOwner.empty())
        text += "\r\n" + failure.problemFile + " はユーザー「" + failure.problemOwner + "」のファイルです。動かせるのは" +
                failure.problemOwner + "さんか管理者だけなので、確かめてもらうよう頼んでください。";
    return text;
}

MessageText messageFor(const Failure& failure) { return {textFor(failure), titleFor(failure.operation)}; }

}  // namespace archive
