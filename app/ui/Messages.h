#pragma once
// Message boxes of the program. Tests answer them through the hook instead of
// a modal box.
#include <QString>
#include <functional>

class QWidget;

namespace mrv {

// When set, errors go here instead of a modal message box.
extern std::function<void(const QString&)> errorMessageHook;

void showErrorMessage(QWidget* parent, const QString& message);

}  // namespace mrv
