#pragma once
// One way of showing a file in the preview's viewer: text, picture, rich
// text, web page or office document, sound or video. The preview chooses a
// mode for each file and lays the mode's widget out; the mode reads the
// file, finds text in it, follows the track bar and brings its own menu.
#include <QString>
#include <QTextDocument>

#include "results/FilePaths.h"

class QMenu;
class QWidget;

namespace mrv {

class ViewerMode {
public:
  virtual ~ViewerMode() = default;

  virtual QWidget* widget() = 0;
  // Shows the file; false when this mode cannot show it, and it shows
  // nothing then.
  virtual bool open(const FsPath& path) = 0;
  // Lets go of the file and shows nothing.
  virtual void close() = 0;

  // Text to find in: finds from the cursor on (or back); the text view
  // scrolls to a hit from the start of its line.
  virtual bool find(const QString& /*text*/, QTextDocument::FindFlags /*flags*/) { return false; }
  // The cursor to the start of the text, with no selection.
  virtual void toStart() {}
  // The track bar: the point size of the text, or one zoom step of a
  // picture (false when the mode has no picture to zoom).
  virtual void setTextPoints(int /*points*/) {}
  virtual bool zoomStep(bool /*in*/) { return false; }
  // A submenu of the preview menu for this mode's options, or none.
  virtual QMenu* menu() { return nullptr; }
  virtual void retranslate() {}
};

}  // namespace mrv
