#pragma once
// What the window does before one of its dialogs writes Databases.ini: a
// file the writers refuse (an entry out of place, a RealName shared or not
// 13 letters) is refused with their message, and a file they can mend
// without losing an entry (a wrong count, an entry cut off) is mended here,
// the file as it was kept as Databases.ini.bak, and the user told once what
// was mended. Every writer checks again; after this they find a sound file.
class QWidget;

namespace mrv {

class Catalogue;
struct AppPaths;

// False when the catalogue must not be written (the message was shown).
bool catalogueReadyForWriting(QWidget* parent, const AppPaths& paths, Catalogue& catalogue);

}  // namespace mrv
