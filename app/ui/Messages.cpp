/*
 * Reports an error through errorMessageHook when one is set, otherwise in a modal critical box.
 */
#include "ui/Messages.h"

#include <QMessageBox>

namespace mrv {

std::function<void(const QString&)> errorMessageHook;

void showErrorMessage(QWidget* parent, const QString& message) {
  if (errorMessageHook) {
    errorMessageHook(message);
    return;
  }
  QMessageBox::critical(parent, QStringLiteral("Morvane"), message);
}

}  // namespace mrv
