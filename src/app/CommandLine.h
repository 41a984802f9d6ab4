#pragma once
// The command line, worked through once at the window's first activation, on the
// document alone: archive arguments open, name or save an archive, plain arguments
// add files or (after "/d") delete members.

#include <QString>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

#include "archive/archive_session.h"
#include "archive/failure.h"

class Document;

class CommandLine {
public:
    // What the run needs of the window it runs in.
    struct Services {
        // Stages one file as the window's add does (its replace question and boxes);
        // false when it failed.
        std::function<bool(const std::string& path, archive::AddReport& report)> addFile;
        // An argument the run skips: it names no file, or no member after /d.
        std::function<void(const QString& argument, const QString& text, const QString& title)> skipped;
        std::function<void(const archive::Failure& failure)> showFailure;
    };
    struct Outcome {
        // The member names this run added and did not delete again: selected when the
        // list shows the archive the run leaves open.
        std::vector<std::string> touchedNames;
        // An archive was saved and closed: the window closes once the run is done.
        bool closeWindow = false;
    };

    CommandLine(Document& document, Services services);
    Outcome run(const QStringList& arguments);

private:
    void saveAndClose(const std::string& named, const std::string& argumentTable);

    Document& document_;
    Services services_;
    // Tables that failed to load in this run: the user's archives, which a later
    // save-and-close of the run must never replace with another archive.
    std::vector<std::string> failedTables_;
    bool closeWindow_ = false;
};
