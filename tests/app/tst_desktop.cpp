// What the desktop does for the program: the file manager shows a found
// file, and the shared thumbnail cache gives pictures of files the program
// cannot read itself.
#include <QImage>
#include <QListWidget>
#include <QtTest>

#include <sys/stat.h>
#include <utime.h>

#include "results/FileManager.h"
#include "results/FilePaths.h"
#include "results/ThumbnailCache.h"
#include "results/ThumbnailView.h"
#include "support/TempDir.h"

using namespace mrv;

class TestDesktop : public QObject {
  Q_OBJECT
private slots:
  void initTestCase() {
    // No session bus answers here, whatever the machine has.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/morvane-test-bus");
  }
  void thumbnailCacheNamesAndTimes();
  void noFileManagerOpensTheFolder();
  void pipesAndDevicesAreNeverWaitedOn();
};

void TestDesktop::thumbnailCacheNamesAndTimes() {
  // The cache's own example, and a name of odd bytes.
  QCOMPARE(thumbnailCachePaths("/home/jens/photos/me.png", QSize(100, 100), QStringLiteral("/c")).first(),
           QStringLiteral("/c/normal/c6ee772d9e49320e97ec29a7eb5b1697.png"));
  QCOMPARE(thumbnailUri(QByteArray("/t/a b#\xC3\xBC\n\xFF&(1).mkv")), QByteArray("file:///t/a%20b%23%C3%BC%0A%FF&(1).mkv"));
  QVERIFY(thumbnailCachePaths("/x", QSize(200, 150), QStringLiteral("/c")).first().startsWith(u"/c/large/"));

  test::TempDir dir;
  const std::string movie = dir / "clip \xF0\x9F\x8E\xAC.mkv";
  test::writeFile(movie, "not a picture Qt reads");
  const FsPath path = FsPath::fromStdString(movie);
  struct stat st {};
  QCOMPARE(::stat(movie.c_str(), &st), 0);
  const QString cache = QString::fromStdString(dir / "cache/thumbnails");
  const QString png = thumbnailCachePaths(path, QSize(200, 150), cache).first();
  QVERIFY(QDir().mkpath(QFileInfo(png).path()));
  QImage picture(256, 144, QImage::Format_RGB32);
  picture.fill(Qt::magenta);
  picture.setText(QStringLiteral("Thumb::URI"), QString::fromLatin1(thumbnailUri(path)));
  picture.setText(QStringLiteral("Thumb::MTime"), QString::number(st.st_mtime));
  QVERIFY(picture.save(png, "PNG"));
  QCOMPARE(cachedThumbnail(path, QSize(200, 150), cache).size(), QSize(256, 144));

  // The thumbnail view takes it for a file it cannot read.
  qputenv("XDG_CACHE_HOME", QFile::encodeName(QString::fromStdString(dir / "cache")));
  ThumbnailView view;
  view.resize(400, 300);
  view.setSizeStep(3);
  view.setItems({PreviewItem{path, false}});
  view.show();
  QTRY_VERIFY(!view.item(0)->icon().isNull());
  const QImage shown = view.item(0)->icon().pixmap(200, 150).toImage();
  QCOMPARE(shown.pixelColor(100, 75), QColor(Qt::magenta));

  // A picture of an older state of the file does not count.
  utimbuf later{st.st_atime, st.st_mtime + 60};
  QCOMPARE(::utime(movie.c_str(), &later), 0);
  QVERIFY(cachedThumbnail(path, QSize(200, 150), cache).isNull());
}

void TestDesktop::noFileManagerOpensTheFolder() {
  test::TempDir dir;
  test::writeFile(dir / "a.txt", "a");
  QObject context;
  int opened = 0;
  showInFileManager({FsPath::fromStdString(dir / "a.txt")}, &context, [&opened] { ++opened; });
  QTRY_COMPARE(opened, 1);
}

void TestDesktop::pipesAndDevicesAreNeverWaitedOn() {
  // A found entry may be a named pipe: opening it to read would wait for a
  // writer, and the window with it (original icons, preview, a page's
  // pictures all read through this).
  test::TempDir dir;
  const std::string fifo = dir / "pipe\xff\n";
  QCOMPARE(::mkfifo(fifo.c_str(), 0600), 0);
  QVERIFY(!openForReading(FsPath::fromStdString(fifo)));
  QVERIFY(!fileIcon(FsPath::fromStdString(fifo), true).isNull());
  QVERIFY(!openForReading(FsPath("/dev/zero")));
  const std::string plain = dir / "plain\xff.txt";
  test::writeFile(plain, "text");
  const std::unique_ptr<QFile> file = openForReading(FsPath::fromStdString(plain));
  QVERIFY(file);
  QCOMPARE(file->readAll(), QByteArray("text"));
}

QTEST_MAIN(TestDesktop)
#include "tst_desktop.moc"
