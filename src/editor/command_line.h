#pragma once
// The window program's command line, worked through once, when the window first
// shows, on the document alone: an archive argument (.tbl or .pp, any letter case)
// opens that archive when none is open, names the output when it does not exist yet,
// or saves and closes the open archive under that name; a plain argument adds that
// file ("/a", the start) or, after "/d", deletes the member of that name.
//
// An argument that names no file (or, after /d, no member) is skipped. A window does
// so without a word; a run nobody watches (no display) says which argument it
// skipped, as an error, so that the run ends with status 1.

#include <string>
#include <vector>

namespace editor {

class AddOperation;
class Document;
class Questions;
class Texts;

class CommandLine {
public:
    struct Outcome {
        // The member names this run added and did not delete again: selected when the
        // list shows the archive the run leaves open.
        std::vector<std::string> touchedNames;
        // An archive was saved and closed: the window closes once the run is done.
        bool closeWindow = false;
    };

    // Files are added through `adding`, one operation for the whole run: an answer
    // to the replace question for all files holds for the rest of the command line.
    CommandLine(Document& document, AddOperation& adding, Questions& questions, const Texts& texts);
    Outcome run(const std::vector<std::string>& arguments);

private:
    void saveAndClose(const std::string& named, const std::string& argumentTable);
    void skipped(const std::string& argument, const std::string& text, const std::string& title);

    Document& document_;
    AddOperation& adding_;
    Questions& questions_;
    const Texts& texts_;
    // Tables that failed to load in this run: the user's archives, which a later
    // save-and-close of the run must never replace with another archive.
    std::vector<std::string> failedTables_;
    bool closeWindow_ = false;
};

// Whether a run of the window program ends with exit status 1, so that scripts tell
// failure from success: an error box in a command-line run, or changes of a
// command-line run left unsaved (thrown away at the save prompt, or without a
// display), whatever was saved before.
bool commandLineFailed(bool hadArguments, int errorBoxes, bool changesDiscarded, bool unsavedAtEnd);

}  // namespace editor
