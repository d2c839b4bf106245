#include "ui/UiText.h"

#include <QDateTime>
#include <QLocale>

namespace mrv {

QString dateTimeDisplay(DateTime value) {
  const CivilTime c = civilFromDateTime(value);
  const QDateTime dt(QDate(c.year, c.month, c.day), QTime(c.hour, c.minute, c.second));
  return QLocale().toString(dt, QLocale::ShortFormat);
}

}  // namespace mrv
