/*
 * Keeps track of which interface texts a language file has set, so callers can fall back to a
 * design-time caption for the others, and formats sort keys and dates for display.
 */
#include "ui/UiText.h"

#include <QDateTime>
#include <QLocale>
#include <algorithm>

#include "search/MatchList.h"

namespace mrv {

namespace {
std::vector<TextId>& languageFileTexts() {
  // One list for the run, built on first use, of every id noted so far with no repeats; each
  // lookup scans it from the start.
  static std::vector<TextId> ids;
  return ids;
}
}  // namespace

void noteLanguageFileTexts(const std::vector<TextId>& ids) {
  std::vector<TextId>& all = languageFileTexts();
  for (TextId id : ids)
    if (std::find(all.begin(), all.end(), id) == all.end())
      all.push_back(id);
}

bool setByLanguageFile(TextId id) {
  const std::vector<TextId>& all = languageFileTexts();
  return std::find(all.begin(), all.end(), id) != all.end();
}

QString qTextOr(TextId id, const QString& design) { return setByLanguageFile(id) ? qText(id) : design; }

QByteArray sortKey(TextView text) {
  // One collator, built on the first call, serves every key; the bytes are copied so that keys can
  // be compared as QByteArrays.
  static const LineCollator collator;
  std::vector<uint8_t> key;
  collator.appendSortKey(text, key);
  return QByteArray(reinterpret_cast<const char*>(key.data()), static_cast<qsizetype>(key.size()));
}

QString dateTimeDisplay(DateTime value) {
  const CivilTime c = civilFromDateTime(value);
  // The locale's short format decides which parts of the date and time are shown.
  const QDateTime dt(QDate(c.year, c.month, c.day), QTime(c.hour, c.minute, c.second));
  return QLocale().toString(dt, QLocale::ShortFormat);
}

QString sampleDateText() {
  CivilTime c;
  // A fixed date whose month, day, hour and minute all have two digits; the second keeps
  // CivilTime's default.
  c.year = 2028;
  c.month = 12;
  c.day = 28;
  c.hour = 23;
  c.minute = 58;
  return dateTimeDisplay(dateTimeFromCivil(c));
}

}  // namespace mrv
