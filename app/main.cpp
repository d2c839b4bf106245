#include <QApplication>

#include "ui/MainForm.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  mrv::TMainForm window;
  window.show();
  return app.exec();
}
