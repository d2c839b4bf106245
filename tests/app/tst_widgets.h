/*
 * Looks up widgets by class and object name under a root object and bundles those lookups for the
 * Index and Search tabs, so a test builds one struct from a window and reaches each control
 * through a field. child<W> wraps QObject::findChild and calls qFatal when nothing matches, which
 * ends the test process. IndexTabParts resolves its fields in its constructor's initializer list.
 * SearchTabParts stores the window first, then resolves each field through its default member
 * initializer. Every lookup runs at construction, so building either struct checks every name at
 * once. A test must therefore build one only after the window has created all of these widgets.
 */
#pragma once
// The window's parts found by object name, as the settings and the status
// hints find them; a missing one ends the test at once.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QObject>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QtGlobal>

#include "catalogue/DeleteForm.h"
#include "catalogue/EditForm.h"
#include "catalogue/NewForm.h"
#include "ui/CollapsibleSplitter.h"

namespace mrv::test {

// W must be a QObject subclass, because its staticMetaObject names the class in the message.
// findChild searches the whole subtree and matches both the name and the type, so a widget with
// the right name but another class also counts as missing.
template <class W>
W* child(const QObject* root, const char* name) {
  auto* found = root->findChild<W*>(QLatin1String(name));
  if (!found)
    qFatal("no %s named %s", W::staticMetaObject.className(), name);
  // Never null here, because qFatal does not return; callers use the pointer without checking it.
  return found;
}

// The Index tab's parts in a window.
struct IndexTabParts {
  // Members are initialised in the order they are declared below, which matches this list. The
  // lookups therefore run top to bottom, and the first missing name in that order is the one
  // reported. Only the structure above each widget matters, so `window` can be any ancestor
  // QObject.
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
  // The struct owns none of these pointers; they point into the window's object tree and stay
  // usable only while the window lives.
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

// The Search tab's parts in a window: the criteria panel's controls, the
// chooser, the result grid, its status line and buttons, and the bars.
struct SearchTabParts {
  explicit SearchTabParts(const QObject* window) : w(window) {}
  // This must stay declared before every field below. Default member initializers run in
  // declaration order, and each one calls get(), which reads w.
  const QObject* w;
  template <class W>
  W* get(const char* name) const {
    // This only forwards to child<W>, so a missing name here also aborts with the class and name
    // in the message.
    return child<W>(w, name);
  }

  QComboBox* nxCbbSearch = get<QComboBox>("nxCbbSearch");
  QCheckBox* chkContent = get<QCheckBox>("chkContent");
  QComboBox* nxCbbContent = get<QComboBox>("nxCbbContent");
  QPushButton* BitBttnEXIF = get<QPushButton>("BitBttnEXIF");
  QToolButton* BitBttnContent1 = get<QToolButton>("BitBttnContent1");
  QCheckBox* chkDateSelect = get<QCheckBox>("chkDateSelect");
  QDateEdit* nxdtpckrSearchDate1 = get<QDateEdit>("nxdtpckrSearchDate1");
  QDateEdit* nxdtpckrSearchDate2 = get<QDateEdit>("nxdtpckrSearchDate2");
  QCheckBox* chkSizeSelect = get<QCheckBox>("chkSizeSelect");
  QLineEdit* NumEdit1 = get<QLineEdit>("NumEdit1");
  QComboBox* nxCbbSize1 = get<QComboBox>("nxCbbSize1");
  QLineEdit* NumEdit2 = get<QLineEdit>("NumEdit2");
  QComboBox* nxCbbSize2 = get<QComboBox>("nxCbbSize2");
  QPushButton* BitBttnSearch = get<QPushButton>("BitBttnSearch");
  QWidget* tntpnlEXIF = get<QWidget>("tntpnlEXIF");
  QLineEdit* edt1 = get<QLineEdit>("edt1");
  QLineEdit* edt3 = get<QLineEdit>("edt3");
  QLineEdit* edt12 = get<QLineEdit>("edt12");
  QComboBox* nxCbbFlash = get<QComboBox>("nxCbbFlash");
  QWidget* PanelMp3 = get<QWidget>("PanelMp3");
  QLineEdit* edtTitle = get<QLineEdit>("edtTitle");
  QLineEdit* edtArtist = get<QLineEdit>("edtArtist");
  QLineEdit* edtComment = get<QLineEdit>("edtComment");
  QMenu* tntpmnPopupMenuContent = get<QMenu>("tntpmnPopupMenuContent");
  QAction* CaseSensitive1 = get<QAction>("CaseSensitive1");
  QAction* SearchTextPop = get<QAction>("SearchTextPop");
  QAction* TntMenuItem1 = get<QAction>("TntMenuItem1");
  QAction* TntMenuItem2 = get<QAction>("TntMenuItem2");
  QAction* checkMp3Pop = get<QAction>("checkMp3Pop");
  QAction* EXIF1 = get<QAction>("EXIF1");

  // The database chooser, the result grid and the status and button panels follow. Unlike the
  // criteria controls above, which are all tested, these fields exist mainly so that constructing
  // the struct checks they are present.
  QTableView* nxtgrdSelectDBSearch = get<QTableView>("nxtgrdSelectDBSearch");
  QMenu* popSelectDB = get<QMenu>("popSelectDB");
  QTableView* nxtgrdResult = get<QTableView>("nxtgrdResult");
  QMenu* MenuHeaderResults = get<QMenu>("MenuHeaderResults");
  QMenu* popResults = get<QMenu>("popResults");
  QWidget* tntpnlPanelStatus = get<QWidget>("tntpnlPanelStatus");
  QLabel* tntpnlFoundSearch = get<QLabel>("tntpnlFoundSearch");
  QLabel* tntpnlTimeSearch = get<QLabel>("tntpnlTimeSearch");
  QLabel* tntpnlSizeSearch = get<QLabel>("tntpnlSizeSearch");
  QLabel* tntpnlSelectedSearch = get<QLabel>("tntpnlSelectedSearch");
  QProgressBar* GaugeContent = get<QProgressBar>("GaugeContent");
  QWidget* tntpnlButtons = get<QWidget>("tntpnlButtons");
  QPushButton* btnOpenFolder = get<QPushButton>("btnOpenFolder");
  QPushButton* btnClipboard = get<QPushButton>("btnClipboard");
  QPushButton* btnCopyFiles = get<QPushButton>("btnCopyFiles");
  QPushButton* btnMoveFiles = get<QPushButton>("btnMoveFiles");
  QPushButton* btnDeleteFiles = get<QPushButton>("btnDeleteFiles");
  QPushButton* btnExportFiles = get<QPushButton>("btnExportFiles");

  // The two splitters are looked up as CollapsibleSplitter, so a plain QSplitter with the same
  // name would abort the test.
  CollapsibleSplitter* jvntscpspltrSpliterNextGrid = get<CollapsibleSplitter>("jvntscpspltrSpliterNextGrid");
  CollapsibleSplitter* jvntscpspltrSpliterPreview = get<CollapsibleSplitter>("jvntscpspltrSpliterPreview");
  QWidget* tntpnlPanelSearch = get<QWidget>("tntpnlPanelSearch");
  QWidget* tntpnlPanelRigth = get<QWidget>("tntpnlPanelRigth");
  QWidget* tntpnlResults = get<QWidget>("tntpnlResults");
  QWidget* tntpnlPanelPreview = get<QWidget>("tntpnlPanelPreview");
};

}  // namespace mrv::test
