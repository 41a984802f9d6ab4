#pragma once
// What the editor and its window work by that outlives one archive: the settings
// file's values, read when the editor starts and written back as the window closes,
// and the folders the program finds at start (its own folder, the settings file, the
// game's data folder). The settings file is a Windows-style INI file (CP932) that the
// game's users keep; keys the program does not know, and lines it does not
// understand, stay as they are when it is written.

#include <optional>
#include <string>

#include "editor/main_window_layout.h"
#include "editor/screen_edge.h"
#include "editor/texts.h"

namespace archive {
class Workspace;
}

namespace editor {

struct Settings {
    // Read from the settings file; written back at exit.
    bool recompress = true;      // a save writes the table LZSS-encoded
    bool confirmOnAdd = true;    // the replace question is asked
    bool replaceOnAdd = true;    // a file replaces the member of its name (when not asked)
    std::string listFolder;      // where the list export starts, with trailing "/" ("" : none)
    std::string materialFolder;  // where Add starts, with trailing "/" ("" : none)
    // Where the user left the rename dialog and the replace question.
    int renameTop = 0;
    int renameLeft = 0;
    int askTop = 0;
    int askLeft = 0;
    // The preview's place and size (nothing when it was never shown: a run without it
    // leaves the file as it was).
    std::optional<ScreenRect> previewPlace;
    // The main window's size (nothing when the file keeps none; a window sets it
    // before it closes, and it is written back then).
    std::optional<MainWindowSize> mainWindowSize;
    // The language the user chose for the window (its Language menu); nothing: the
    // system's (language.h). Written back only when chosen in this run, so a file that
    // never had the key keeps it away.
    std::optional<Language> language;

    // Found at start, never written.
    std::string gameDataFolder;  // with trailing "/"
    std::string programFolder;   // the settings file's folder (or MORAPACK_HOME), trailing "/"
    std::string iniFileName;     // "" when there is no settings folder
};

// Reading the settings file at start and writing it back at exit. A folder is
// written back only when it changed in this run, so what the user stored stays byte
// for byte.
class SettingsFile {
public:
    // Reads the settings of `workspace`'s settings file into `settings`, and the main
    // window's place into `windowPlace` (which comes in holding where the window is).
    void read(const archive::Workspace& workspace, Settings& settings, StoredPlace& windowPlace);
    // Writes `settings` and the main window's place back. False when the file cannot
    // be written (the message is SettingsWriteFailed). Nothing is written, and true
    // returned, when there is no settings file.
    bool write(archive::Workspace& workspace, const Settings& settings, int windowLeft, int windowTop) const;

private:
    std::string listFolderAsRead_;
    std::string materialFolderAsRead_;
    std::optional<Language> languageAsRead_;
};

// The language the settings file `path` names for every front-end ("表示" / "言語":
// "ja" or "en"); nothing when it names none (no file, no key, an empty or unknown
// value). morapack-tool reads it there too.
std::optional<Language> languageSetting(const std::string& path);

// The game's data folder: the folder DATA in the game's install folder (INSTALLDIR of
// its registry key, in the Wine prefix on Linux), with trailing "/"; `fallback` when
// the game is not installed.
std::string gameDataFolder(const std::string& fallback);

}  // namespace editor
