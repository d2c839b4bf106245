#pragma once
// The viewer's sound and video view: a player with play and pause, a
// position slider and the volume; for an MP3 also the title, artist, album,
// year and genre of its tags, as the program's own tag reader reads them.
// Where there is no sound output (a machine without sound, a session
// without a sound server) the view still opens, shows the tags and says
// that nothing can be heard; playing never waits on a device.
#include <QObject>
#include <memory>

#include "results/viewer/ViewerMode.h"

class QAudioOutput;
class QFile;
class QLabel;
class QMediaPlayer;
class QPushButton;
class QSlider;
class QVBoxLayout;
class QVideoWidget;

namespace mrv {

class MediaMode : public QObject, public ViewerMode {
  Q_OBJECT
public:
  explicit MediaMode(QWidget* parent);
  ~MediaMode() override;

  // Qt 6.4's GStreamer backend crashes where GStreamer's base plugins are
  // missing; the FFmpeg backend needs nothing besides itself. A backend the
  // user named still wins. Called before any thread starts (the environment
  // is not to be changed while others read it).
  static void chooseBackend();

  // Sound or video, by the file's name and first bytes.
  static bool isMedia(const FsPath& path);

  QWidget* widget() override;
  bool open(const FsPath& path) override;
  void close() override;
  void retranslate() override;

  // What the view says (for tests): the tag lines and the note.
  QString tagText() const;
  QString noteText() const;
  // Where the sound or video is, and how long it is ("0:12.3 / 1:05.0").
  QString timeText() const;
  bool hasSoundOutput() const { return audio_ != nullptr; }
  QMediaPlayer* player() const { return player_; }

private:
  void ensurePlayer();
  void showTags(const FsPath& path);
  void playOrPause();

  QWidget* mediaView = nullptr;
  QVBoxLayout* column_ = nullptr;
  QVideoWidget* video_ = nullptr;
  QLabel* tags_ = nullptr;
  QLabel* note_ = nullptr;
  QPushButton* play_ = nullptr;
  QSlider* position_ = nullptr;
  QLabel* time_ = nullptr;
  QSlider* volume_ = nullptr;
  QMediaPlayer* player_ = nullptr;
  QAudioOutput* audio_ = nullptr;
  FsPath path_;
  std::unique_ptr<QFile> mediaFile_;  // read by the player while it is shown
};

}  // namespace mrv
