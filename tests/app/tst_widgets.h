#pragma once
// The window's parts found by object name, as the settings and the status
// hints find them; a missing one ends the test at once.
#include <QLabel>
#include <QMenu>
#include <QObject>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QtGlobal>

#include "catalogue/DeleteForm.h"
#include "catalogue/EditForm.h"
#include "catalogue/NewForm.h"

namespace mrv::test {

template <class W>
W* child(const QObject* root, const char* name) {
  auto* found = root->findChild<W*>(QLatin1String(name));
  if (!found)
    qFatal("no %s named %s", W::staticMetaObject.className(), name);
  return found;
}

// The Index tab's parts in a window.
struct IndexTabParts {
  explicit IndexTabParts(const QObject* window)
      : btnAdd(child<QToolButton>(window, "btnAdd")),
        btnEdit(child<QToolButton>(window, "btnEdit")),
        btnDelete(child<QToolButton>(window, "btnDelete")),
        btnImport(child<QToolButton>(window, "btnImport")),
        btnExport(child<QToolButton>(window, "btnExport")),
        btnIndex(child<QToolButton>(window, "btnIndex")),
        NextGrid3(child<QTableView>(window, "NextGrid3")),
        MenuHeaderIndex(child<QMenu>(window, "MenuHeaderIndex")),
        tntpnlDatabaseIndex(child<QLabel>(window, "tntpnlDatabaseIndex")),
        tntpnlFoundIndex(child<QLabel>(window, "tntpnlFoundIndex")),
        tntpnlSizeIndex(child<QLabel>(window, "tntpnlSizeIndex")),
        tmrScheduled(child<QTimer>(window, "tmrScheduled")),
        NewForm(child<TNewForm>(window, "NewForm")),
        EditForm(child<TEditForm>(window, "EditForm")),
        DeleteForm(child<TDeleteForm>(window, "DeleteForm")) {}
  QToolButton* btnAdd;
  QToolButton* btnEdit;
  QToolButton* btnDelete;
  QToolButton* btnImport;
  QToolButton* btnExport;
  QToolButton* btnIndex;
  QTableView* NextGrid3;
  QMenu* MenuHeaderIndex;
  QLabel* tntpnlDatabaseIndex;
  QLabel* tntpnlFoundIndex;
  QLabel* tntpnlSizeIndex;
  QTimer* tmrScheduled;
  TNewForm* NewForm;
  TEditForm* EditForm;
  TDeleteForm* DeleteForm;
};

}  // namespace mrv::test
