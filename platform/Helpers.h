#pragma once
// Small path and folder helpers every subsystem uses. Paths use "/".
#include <QString>

namespace songdeck {

// Path followed by "/" unless it already ends with one; "" gives "/".
QString AddBackslash(const QString& Path);
// The text after the last "/"; the whole text without "/"; "" when it ends with "/".
QString GetFileNamePart(const QString& Path);
// The text before the last "/" ("/music/a.mp3" gives "/music", "/music/" gives "/music");
// "" for a text without "/".
QString GetFolderPart(const QString& Path);
// True for an existing file or folder; False for anything else, "" included. Never throws.
bool FileExists(const QString& Path);
// Something stands at Path, a file, a folder or a symbolic link, even one that leads nowhere.
bool ExistsOrLink(const QString& Path);

// Special-folder numbers the program asks for.
inline constexpr int FolderDesktop = 0;
inline constexpr int FolderMusic = 13;
inline constexpr int FolderDesktopDirectory = 16;
inline constexpr int FolderLocalAppData = 28;
inline constexpr int FolderPictures = 39;
// A user folder by its number, never with a trailing "/"; "" for an unknown number or when the
// platform knows no such folder.
QString GetSpecialFolderPath(int FolderNumber);

// The last two characters of the decimal text of n + 100: 7 gives "07", 12 gives "12".
QString TwoDigits(int n);

}  // namespace songdeck
