#include "ui/NumberSeparators.h"

#include <QLocale>

#include "core/Format.h"

namespace mrv {

void useLocaleNumberSeparators() {
  const QLocale locale;
  // A locale without a group separator still separates thousands: with ",".
  setNumberSeparators({.decimal = locale.decimalPoint().at(0).unicode(),
                       .thousands = locale.groupSeparator().isEmpty() ? u','
                                                                       : locale.groupSeparator().at(0).unicode()});
}

}  // namespace mrv
