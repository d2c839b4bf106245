#pragma once
// Interface texts and engine strings in Qt form.
#include <QByteArray>
#include <QString>
#include <vector>

#include "core/DateTime.h"
#include "core/Text.h"
#include "settings/InterfaceTexts.h"

namespace mrv {

// The units as they stand: QString::fromUtf16 would take a leading U+FEFF
// for a byte-order mark and drop it (and a U+FFFE for a swapped one).
inline QString qs(TextView text) {
  return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}
inline Text fromQs(const QString& text) { return text.toStdU16String(); }
inline QString qText(TextId id) { return qs(uiText(id)); }

// Texts a language file has set. A few controls show a design text of their
// own until then (the create dialog's title "New" beside the button "Add").
void noteLanguageFileTexts(const std::vector<TextId>& ids);
bool setByLanguageFile(TextId id);
// The text, or `design` while no language file has set it.
QString qTextOr(TextId id, const QString& design);

// A key that sorts texts in the user's language, case ignored (main thread).
QByteArray sortKey(TextView text);

// A date-time value as the grids show it: the user's short date and time.
QString dateTimeDisplay(DateTime value);
// The widest such text a grid must have room for (a late day and hour).
QString sampleDateText();

}  // namespace mrv
