#pragma once
// A main window on a program folder of its own, with databases whose index
// files the test writes itself (no index run needed).
#include <QDialog>
#include <QtTest>
#include <string>
#include <vector>

#include "catalogue/IndexFilePaths.h"
#include "core/TextFile.h"
#include "indexing/FolderTable.h"
#include "indexing/IndexEntry.h"
#include "search/SearchTab.h"
#include "support/TempDir.h"
#include "ui/Dialogs.h"
#include "tst_widgets.h"
#include "ui/MainForm.h"

namespace mrv::test {

struct IndexedFile {
  int64_t folder = 0;
  const char* name = "";
  bool isFolder = false;
  int64_t size = 0;
  int64_t date = 1700000000;  // local wall-clock seconds
};

struct SearchWindow {
  TempDir home;
  TMainForm form{AppPaths::forFolder(home.path())};
  SearchTabParts tab{&form};

  SearchWindow() = default;
  ~SearchWindow() { form.searchTab->waitForSearch(); }

  // A database with these folders (number k on line k) and entries, in the
  // catalogue and, checked, in the chooser.
  void addDatabase(const char* title, const char* realName, const std::vector<std::string>& folders,
                   const std::vector<IndexedFile>& files) {
    Lines table;
    for (size_t k = 0; k < folders.size(); ++k) {
      Text line;
      appendFolderLine(line, static_cast<int64_t>(k), fromUtf8(folders[k]));
      table.push_back(line);
    }
    Lines list{Text(kEntryListHeader)};
    for (const IndexedFile& f : files) {
      Text line;
      appendIndexLine(line, folderNumberText(f.folder), fromUtf8(f.name), f.isFolder, f.size, f.date);
      list.push_back(line);
    }
    QVERIFY(writeTextLines(folderTablePath(form.paths, fromUtf8(realName)), table).ok());
    QVERIFY(writeTextLines(entryListPath(form.paths, fromUtf8(realName)), list).ok());
    DatabaseEntry e;
    e.NameDatabase = fromUtf8(title);
    e.RealName = fromUtf8(realName);
    e.TotalItems = static_cast<int32_t>(files.size());
    form.catalogue.append(e);
    ChooserRow r;
    r.NameDatabase = e.NameDatabase;
    r.RealName = e.RealName;
    r.TotalItems = e.TotalItems;
    form.chooser.append(r);
  }
};

inline void answerModalDialogsNo() { Dialogs::setStandingAnswer([](QDialog*) { return 0; }); }

}  // namespace mrv::test
