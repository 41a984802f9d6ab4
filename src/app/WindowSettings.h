#pragma once
// What the window works by that outlives one archive: the settings file's values, read
// when the window is made and written back as it closes, and the folders the program
// finds at start (its own folder, the settings file, the game's data folder).

#include <QRect>

#include <string>

struct WindowSettings {
    // Read from the settings file; written back at exit.
    bool FRecompress = true;
    bool FConfirmOnAdd = true;
    bool FReplaceOnAdd = true;
    std::string FListFolder;      // with trailing "/"
    std::string FMaterialFolder;  // with trailing "/"
    int FRenameTop = 0;
    int FRenameLeft = 0;
    int FAskTop = 0;
    int FAskLeft = 0;
    // The preview's place and size as the settings file gave them (null rectangle when
    // it holds none); the preview, once made, keeps its own and the close takes it back.
    QRect FPreviewPlace;

    // Found at start, never written.
    std::string FGameDataFolder;  // with trailing "/"
    std::string FExeFolder;       // program folder (or MORAPACK_HOME), trailing "/"
    std::string FIniFileName;
};
