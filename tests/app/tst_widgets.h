#pragma once
// The window's parts found by object name, as the settings and the status
// hints find them; a missing one ends the test at once.
#include <QObject>
#include <QtGlobal>

namespace mrv::test {

template <class W>
W* child(const QObject* root, const char* name) {
  auto* found = root->findChild<W*>(QLatin1String(name));
  if (!found)
    qFatal("no %s named %s", W::staticMetaObject.className(), name);
  return found;
}

}  // namespace mrv::test
