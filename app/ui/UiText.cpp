#include "ui/UiText.h"

#include <QDateTime>
#include <QLocale>

#include "search/MatchList.h"

namespace mrv {

QByteArray sortKey(TextView text) {
  static const LineCollator collator;
  std::vector<uint8_t> key;
  collator.appendSortKey(text, key);
  return QByteArray(reinterpret_cast<const char*>(key.data()), static_cast<qsizetype>(key.size()));
}

QString dateTimeDisplay(DateTime value) {
  const CivilTime c = civilFromDateTime(value);
  const QDateTime dt(QDate(c.year, c.month, c.day), QTime(c.hour, c.minute, c.second));
  return QLocale().toString(dt, QLocale::ShortFormat);
}

QString sampleDateText() {
  CivilTime c;
  c.year = 2028;
  c.month = 12;
  c.day = 28;
  c.hour = 23;
  c.minute = 58;
  return dateTimeDisplay(dateTimeFromCivil(c));
}

}  // namespace mrv
