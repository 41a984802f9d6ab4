#pragma once
// What the window works by that outlives one archive: the settings file's values, read
// when the window is made and written back as it closes, and the folders the program
// finds at start (its own folder, the settings file, the game's data folder).

#include <QRect>

#include <string>

struct WindowSettings {
    // Read from the settings file; written back at exit.
    bool recompress = true;
    bool confirmOnAdd = true;
    bool replaceOnAdd = true;
    std::string listFolder;      // with trailing "/"
    std::string materialFolder;  // with trailing "/"
    int renameTop = 0;
    int renameLeft = 0;
    int askTop = 0;
    int askLeft = 0;
    // The preview's place and size as the settings file gave them (null rectangle when
    // it holds none); the preview, once made, keeps its own and the close takes it back.
    QRect previewPlace;

    // Found at start, never written.
    std::string gameDataFolder;  // with trailing "/"
    std::string programFolder;       // program folder (or MORAPACK_HOME), trailing "/"
    std::string iniFileName;
};
