# The parts of morapack-tool(1) that say where the settings file and the staging
# folder lie: each build's own rule (src/platform/program_folder.h), put into the page
# where it names @MORAPACK_MAN_FOLDERS@ and @MORAPACK_MAN_FOLDER_VARIABLES@. The
# Linux build's page is its manual page; the Windows build's becomes the text manual
# of its zip.

if(WIN32)
  set(MORAPACK_MAN_FOLDERS [=[The settings file and the staging folder lie in *%MORAPACK\_HOME%* when that is
set; beside the program in a portable copy (a folder that holds a *morapack.ini*
beside *morapack-tool.exe*); otherwise in *%LOCALAPPDATA%\\MoraPack\\*. A folder is
made only when something is written into it: a command that adds no file makes
none.]=])
  set(MORAPACK_MAN_FOLDER_VARIABLES [=[*LOCALAPPDATA*
	Where an installed program keeps its settings file and its staging folder
	(*%USERPROFILE%\\AppData\\Local* when it is not set).]=])
else()
  set(MORAPACK_MAN_FOLDERS [=[The settings file and the staging folder are those of *morapack*(1): in
*$MORAPACK\_HOME* when that is set; beside the program in a portable copy (a folder
that holds a *morapack.ini* beside the program file, such as the build folder);
otherwise the settings file in *$XDG\_CONFIG\_HOME/morapack/* (by default
*~/.config/morapack/*) and the staging folder in *$XDG\_DATA\_HOME/morapack/* (by
default *~/.local/share/morapack/*). An installed program never writes under its
installation prefix, and a folder is made only when something is written into it: a
command that adds no file makes none.]=])
  set(MORAPACK_MAN_FOLDER_VARIABLES [=[*XDG\_CONFIG\_HOME*, *XDG\_DATA\_HOME*
	Where an installed program keeps its settings file and its staging folder.
	A value that is not an absolute path is ignored, as the XDG rules say.

*HOME*
	The home folder the two folders above lie in by default; when it is not set
	(or not an absolute path), the home folder of the user's account.]=])
endif()
