#include "results/viewer/MediaMode.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QMimeDatabase>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QVBoxLayout>
#include <QVideoWidget>
#include <algorithm>

#include "metadata/Mp3FileUtils.h"
#include "ui/Named.h"
#include "ui/UiText.h"

namespace mrv {

namespace {

Text firstOf(const Text& a, const Text& b) { return trimmed(a).empty() ? trimmed(b) : trimmed(a); }

}  // namespace

MediaMode::MediaMode(QWidget* parent) : QObject(parent) {
  mediaView = named(new QWidget(parent), "mediaView");
  auto* column = new QVBoxLayout(mediaView);
  column->setContentsMargins(0, 0, 0, 0);
  column_ = column;
  tags_ = named(new QLabel(mediaView), "mediaTags");
  tags_->setTextFormat(Qt::PlainText);
  tags_->setWordWrap(true);
  column->addWidget(tags_);
  note_ = named(new QLabel(mediaView), "mediaNote");
  note_->setWordWrap(true);
  column->addWidget(note_);
  // Sound alone: the tags stand at the top, the controls at the foot.
  column->addStretch(1);
  auto* controls = new QHBoxLayout;
  play_ = named(new QPushButton(mediaView), "mediaPlay");
  play_->setIcon(mediaView->style()->standardIcon(QStyle::SP_MediaPlay));
  position_ = named(new QSlider(Qt::Horizontal, mediaView), "mediaPosition");
  auto* speaker = new QLabel(mediaView);
  speaker->setPixmap(mediaView->style()->standardIcon(QStyle::SP_MediaVolume).pixmap(16, 16));
  volume_ = named(new QSlider(Qt::Horizontal, mediaView), "mediaVolume");
  volume_->setRange(0, 100);
  volume_->setValue(80);
  volume_->setMaximumWidth(80);
  time_ = named(new QLabel(mediaView), "mediaTime");
  controls->addWidget(play_);
  controls->addWidget(position_, 1);
  controls->addWidget(time_);
  controls->addWidget(speaker);
  controls->addWidget(volume_);
  column->addLayout(controls);

  connect(play_, &QPushButton::clicked, this, &MediaMode::playOrPause);
  connect(volume_, &QSlider::valueChanged, this, [this](int value) {
    if (audio_)
      audio_->setVolume(value / 100.0f);
  });
  connect(position_, &QSlider::valueChanged, this, [this](int ms) {
    if (player_)
      player_->setPosition(ms);
  });
  retranslate();
}

MediaMode::~MediaMode() {
  // The player goes before the file it reads (a child would go after it).
  if (player_)
    player_->stop();
  delete player_;
}

void MediaMode::chooseBackend() {
  if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND"))
    qputenv("QT_MEDIA_BACKEND", "ffmpeg");
}

void MediaMode::ensurePlayer() {
  if (player_)
    return;
  // Made at the first sound or video: a window that never plays one never
  // starts the media framework. The program chose the backend at its start;
  // a window made without that start (the tests) chooses it here.
  chooseBackend();
  video_ = new QVideoWidget(mediaView);
  column_->insertWidget(0, video_, 1);
  video_->hide();
  player_ = new QMediaPlayer(this);
  player_->setVideoOutput(video_);
  // Without a sound device the player has no output: it plays silently (a
  // video still shows) instead of waiting for one.
  if (!QMediaDevices::audioOutputs().isEmpty()) {
    audio_ = new QAudioOutput(this);
    audio_->setVolume(volume_->value() / 100.0f);
    player_->setAudioOutput(audio_);
  }
  connect(player_, &QMediaPlayer::durationChanged, this, [this](qint64 ms) {
    position_->setRange(0, static_cast<int>(qMin<qint64>(ms, INT_MAX)));
    time_->setText(timeText());
  });
  connect(player_, &QMediaPlayer::positionChanged, this, [this](qint64 ms) {
    if (!position_->isSliderDown()) {
      const QSignalBlocker quiet(position_);
      position_->setValue(static_cast<int>(qMin<qint64>(ms, INT_MAX)));
    }
    time_->setText(timeText());
  });
  connect(player_, &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState state) {
    play_->setIcon(mediaView->style()->standardIcon(state == QMediaPlayer::PlayingState ? QStyle::SP_MediaPause
                                                                                          : QStyle::SP_MediaPlay));
  });
  // A video takes the room, above its tags.
  connect(player_, &QMediaPlayer::hasVideoChanged, this, [this](bool video) {
    video_->setVisible(video);
    column_->setStretch(column_->count() - 2, video ? 0 : 1);
  });
  connect(player_, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error, const QString& why) {
    if (!path_.isEmpty())
      note_->setText(qText("01000662"_text).arg(why));
  });
}

bool MediaMode::isMedia(const FsPath& path) {
  QByteArray head;
  if (const std::unique_ptr<QFile> f = openForReading(path))
    head = f->read(4096);
  const QMimeType type = QMimeDatabase().mimeTypeForFileNameAndData(shownLastName(path), head);
  const QString name = type.name();
  return name.startsWith(u"audio/") || name.startsWith(u"video/");
}

void MediaMode::retranslate() {
  if (player_ && !audio_)
    note_->setText(qText("01000660"_text));
}

QWidget* MediaMode::widget() { return mediaView; }

bool MediaMode::open(const FsPath& path) {
  close();
  ensurePlayer();
  path_ = path;
  showTags(path);
  retranslate();
  // Read through a file opened by the path's bytes, so any name plays; the
  // address tells the player the file's kind.
  mediaFile_ = openForReading(path);
  if (mediaFile_)
    player_->setSourceDevice(mediaFile_.get(), fileUrl(path));
  else
    player_->setSource(fileUrl(path));
  return true;
}

void MediaMode::close() {
  path_.clear();
  if (player_) {
    player_->stop();
    player_->setSource(QUrl());
  }
  mediaFile_.reset();
  tags_->clear();
  if (audio_)
    note_->clear();
  time_->clear();
  const QSignalBlocker quiet(position_);
  position_->setRange(0, 0);
}

QString MediaMode::timeText() const {
  if (!player_ || path_.isEmpty())
    return {};
  const auto clock = [](qint64 ms) {
    const qint64 tenths = std::max<qint64>(0, ms) / 100;
    return QStringLiteral("%1:%2.%3")
        .arg(tenths / 600)
        .arg(tenths / 10 % 60, 2, 10, QLatin1Char('0'))
        .arg(tenths % 10);
  };
  return clock(player_->position()) + QStringLiteral(" / ") + clock(player_->duration());
}

void MediaMode::playOrPause() {
  if (!player_ || path_.isEmpty())
    return;
  // Sound alone without a sound device cannot play: the button stays
  // "Play" (the note says why) instead of turning to "Pause" over silence.
  if (!audio_ && !player_->hasVideo())
    return;
  if (player_->playbackState() == QMediaPlayer::PlayingState)
    player_->pause();
  else
    player_->play();
}

void MediaMode::showTags(const FsPath& path) {
  const std::string file = path.toStdString();
  TID3v2Tag v2;
  TID3v1Tag v1;
  v2.readFromFile(file);
  v1.readFromFile(file);
  if (!v2.present() && !v1.present())
    return;
  const struct {
    TextId caption;
    Text value;
  } lines[] = {{"08000282"_text, firstOf(v2.Title(), v1.Title())},
               {"08000284"_text, firstOf(v2.Artist(), v1.Artist())},
               {"08000286"_text, firstOf(v2.Album(), v1.Album())},
               {"08000288"_text, firstOf(v2.Year(), v1.Year())},
               {"08000290"_text, firstOf(v2.Genre(), v1.Genre())}};
  QStringList shown;
  for (const auto& line : lines)
    if (!line.value.empty())
      shown.append(qText(line.caption) + QStringLiteral(": ") + qs(line.value));
  tags_->setText(shown.join(u'\n'));
}

QString MediaMode::tagText() const { return tags_->text(); }

QString MediaMode::noteText() const { return note_->text(); }

}  // namespace mrv
