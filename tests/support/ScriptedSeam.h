#pragma once
// A dialog seam for window tests: records every box and file dialog shown and answers
// from queues the test fills. An unexpected question fails loudly instead of hanging.

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <stdexcept>
#include <vector>

#include "app/DialogSeam.h"

class ScriptedSeam : public DialogSeam {
public:
    struct Box {
        QString text;
        QString title;
        Icon icon;
        Buttons buttons;
    };

    std::vector<Box> boxes;                 // every message box, in order
    std::vector<FileDialog> fileDialogs;    // every file dialog, in order
    std::deque<Answer> answers;             // for YesNoCancel boxes
    std::deque<QStringList> openAnswers;    // for openFiles ({} = cancel)
    std::deque<QString> saveAnswers;        // for saveFile ("" = cancel)
    std::vector<QString> folderDialogs;     // titles of the folder dialogs, in order
    std::deque<QString> folderAnswers;      // for chooseFolder ("" = cancel)
    bool isInteractive = true;
    // Runs while a question is "on screen", before its answer is taken (a test can
    // let time pass there, as a user does).
    std::function<void(const Box&)> beforeAnswer;

    // The save dialog's own questions and refusals (replace, create, read-only), which
    // a real dialog asks while it is open: recorded here, not among `boxes`, and
    // answered from `saveDialogAnswers`, Yes when that is empty.
    std::vector<Box> saveDialogBoxes;
    std::deque<Answer> saveDialogAnswers;

    Answer messageBox(QWidget*, const QString& text, const QString& title, Icon icon, Buttons buttons) override {
        if (saveDialogOpen_ && title == fileDialogs.back().title) {
            saveDialogBoxes.push_back({text, title, icon, buttons});
            if (buttons == Buttons::Ok) return Answer::Ok;
            if (saveDialogAnswers.empty()) return Answer::Yes;
            const Answer a = saveDialogAnswers.front();
            saveDialogAnswers.pop_front();
            return a;
        }
        saveDialogOpen_ = false;
        boxes.push_back({text, title, icon, buttons});
        countError(icon);
        if (buttons == Buttons::Ok) return Answer::Ok;
        if (beforeAnswer) beforeAnswer(boxes.back());
        if (answers.empty()) throw std::logic_error("unexpected question: " + title.toStdString());
        Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    QStringList openFiles(QWidget*, const FileDialog& dialog) override {
        saveDialogOpen_ = false;
        fileDialogs.push_back(dialog);
        if (openAnswers.empty()) throw std::logic_error("unexpected open dialog: " + dialog.title.toStdString());
        QStringList a = openAnswers.front();
        openAnswers.pop_front();
        return a;
    }
    QString showSaveDialog(QWidget*, const FileDialog& dialog) override {
        fileDialogs.push_back(dialog);
        saveDialogOpen_ = true;
        if (saveAnswers.empty()) throw std::logic_error("unexpected save dialog: " + dialog.title.toStdString());
        QString a = saveAnswers.front();
        saveAnswers.pop_front();
        return a;
    }
    QString chooseFolder(QWidget*, const QString& title, const QString&) override {
        folderDialogs.push_back(title);
        if (folderAnswers.empty()) throw std::logic_error("unexpected folder dialog: " + title.toStdString());
        QString a = folderAnswers.front();
        folderAnswers.pop_front();
        return a;
    }
    bool interactive() const override { return isInteractive; }

    // Texts of the boxes shown so far.
    QStringList texts() const {
        QStringList result;
        for (const auto& b : boxes) result << b.text;
        return result;
    }

private:
    bool saveDialogOpen_ = false;
};
