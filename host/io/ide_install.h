// Where the host finds what comes with it: relative to its own folder, so that
// the build tree and an install moved anywhere work alike; and where it keeps
// what it writes, which is never in its install.
#pragma once

#include <string>

namespace ide {

// The version of the host, its libraries and the SDK.
std::string Version();
// The name the program was run as, which its messages and --version say:
// "ombrex-ide" as installed, "ide" in the build tree, or a link's own name.
// The product's name until SetProgramName is called.
std::string ProgramName();
// From the program's first argument: its last path component.
void SetProgramName(const char *Argv0);
// The bundled add-in.
std::string DefaultPackagePath();
// The example project the host opens when none is named. An install's is
// read-only to the host: it is copied into the user's data folder
// (QStandardPaths::AppDataLocation) on first use and opened there. The build
// tree's is the sources' examples/ (a link to them), opened where it is.
std::string DefaultProjectPath();
// The user's own copy of the project folder Installed, in DataFolder: made
// (whole, or not at all) when it is not there yet, kept as the user left it
// when it is. Installed itself when no copy can be made.
std::string UsersCopyOf(const std::string &Installed, const std::string &DataFolder);

// Where the copies of unsaved changes of files of no project are kept: a
// folder in the user's data folder (QStandardPaths::AppDataLocation); empty
// when there is none.
std::string LooseRecoveryFolder();

// The host's configuration folder: $OMBREX_IDE_CONFIG, else
// $XDG_CONFIG_HOME/ombrex-ide, else ~/.config/ombrex-ide; empty when there is
// no home to find it in.
std::string ConfigFolder();
// Makes Qt's own settings of the user (a file dialog's state and history)
// go into ConfigFolder() instead of ~/.config/QtProject.conf.
void KeepQtSettingsInConfigFolder();

} // namespace ide
