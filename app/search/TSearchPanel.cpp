/*
 * Builds and drives a search criteria panel: a search history box, a content box that switches
 * among text, music and photo criteria, date and size ranges, and a search button. The constructor
 * builds the widgets, then the menus, then the captions, and retranslate needs every widget and
 * action to exist. User input reaches the focusUsed, typedSearch and searchClicked signals through
 * an event filter and signal connections, and takeRequest later reads every control into a
 * SearchRequest. The content mode is held in checkedMode_ and the panel state in criteriaOpen_;
 * showMode turns those two into which widgets are visible. History lists are read from and written
 * to text files in the folder given to loadHistories.
 */
#include "search/TSearchPanel.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstdio>

#include "core/TextFile.h"
#include "search/SearchRequest.h"
#include "ui/GridParts.h"
#include "ui/Named.h"
#include "ui/UiText.h"

namespace mrv {

namespace {

// Starting items of the search history box, used when no search.ini is loaded and after
// clearSearchHistory.
const char16_t* const kBuiltInSearchItems[] = {u"*.jpg",         u"*.mp3",           u"*.avi",
                                               u"*.txt",         u"c v pdf",         u"a b c",
                                               u"*.so <lib>",     u" *.so / *.deb ",  u"*.jpg / *.tif / *.ico"};
// Starting items of the content history box, used the same way for content.ini and
// clearContentHistory.
const char16_t* const kBuiltInContentItems[] = {u"John",           u"Blue",           u"Database",
                                                u"Tarvik Imagine", u"Spain / Malaga", u"London Travel / Cars"};

// How many items a history box's drop-down shows before it scrolls.
constexpr int kVisibleItems = 16;
// The photo and music edit boxes are sized from this, one pixel less: 20.
constexpr int kRowHeight = 21;

// Copies a combo box's item texts in order, for writing a history file.
QStringList itemsOf(const QComboBox* box) {
  QStringList items;
  for (int i = 0; i < box->count(); ++i)
    items.append(box->itemText(i));
  return items;
}

// Replaces the items and keeps the text typed in the box.
void setItems(QComboBox* box, const QStringList& items) {
  const QString text = box->currentText();
  box->clear();
  box->addItems(items);
  // The index is cleared before the text is restored, so no listed item is selected over the text
  // the user typed.
  box->setCurrentIndex(-1);
  box->setEditText(text);
}

// Turns one of the built-in literal tables into a QStringList; N is deduced from the array, so
// adding a literal needs no count.
template <size_t N>
QStringList builtIn(const char16_t* const (&items)[N]) {
  QStringList list;
  for (const char16_t* item : items)
    list.append(QString::fromUtf16(item));
  return list;
}

// A size unit list: the unit word at index SizeBytes, which retranslate rewrites, then KB, MB and
// GB. It starts at SizeKB, and takeRequest passes the chosen index to sizeInBytes.
QComboBox* unitList(QWidget* parent, const char* name) {
  auto* box = named(new QComboBox(parent), name);
  box->addItems({qText(texts::SizeUnitWord), QStringLiteral("KB"), QStringLiteral("MB"), QStringLiteral("GB")});
  box->setCurrentIndex(SizeKB);
  return box;
}

// An editable history box. It completes nothing as the user types: an inline
// completion would turn a typed "rep" into a listed "report" and Enter would
// search for that instead.
QComboBox* historyBox(QWidget* parent, const char* name, const QStringList& items) {
  auto* box = named(new QComboBox(parent), name);
  box->setEditable(true);
  box->setCompleter(nullptr);
  // With NoInsert, Enter adds nothing by itself; addToHistory decides what joins the list.
  box->setInsertPolicy(QComboBox::NoInsert);
  box->setMaxVisibleItems(kVisibleItems);
  box->addItems(items);
  box->setCurrentIndex(-1);
  // Starts empty so the placeholder hint set by retranslate shows.
  box->setEditText(QString());
  return box;
}

// A right-aligned whole-number edit that starts at "0". The 18-digit limit keeps every accepted
// text, up to 999999999999999999, inside an int64_t.
QLineEdit* numberBox(QWidget* parent, const char* name) {
  auto* edit = named(new QLineEdit(QStringLiteral("0"), parent), name);
  // Whole numbers only; the box may be emptied, which counts as 0.
  edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,18}")), edit));
  edit->setAlignment(Qt::AlignRight);
  return edit;
}

// An emptied box is written back as "0", so the control shows the value the search uses. A text
// that parseInt64 rejects also gives 0.
int64_t numberOf(QLineEdit* edit) {
  if (edit->text().isEmpty())
    edit->setText(QStringLiteral("0"));
  int64_t value = 0;
  if (!parseInt64(fromQs(edit->text()), value))
    value = 0;
  return value;
}

// Only year, month and day are copied into CivilTime, so the time of day is whatever CivilTime's
// other members hold by default.
DateTime dateValue(const QDateEdit* edit) {
  const QDate d = edit->date();
  CivilTime c;
  c.year = d.year();
  c.month = d.month();
  c.day = d.day();
  return dateTimeFromCivil(c);
}

}  // namespace

// Order matters: buildMenus and retranslate use the widgets that buildControls made, and
// retranslate also needs the menu actions.
TSearchPanel::TSearchPanel(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("TSearchPanel"));
  buildControls();
  buildMenus();
  retranslate();
}

// Lays the panel out top to bottom: search row, Content check, content row, the stacked criteria
// area that takes the spare height, and the search button. It then installs the event filters and
// connections.
void TSearchPanel::buildControls() {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(2, 2, 2, 2);
  column->setSpacing(3);

  auto* searchRow = new QHBoxLayout;
  searchRow->setSpacing(1);
  nxCbbSearch = historyBox(this, "nxCbbSearch", builtIn(kBuiltInSearchItems));
  BitBttnOptionSearch = named(new QToolButton(this), "BitBttnOptionSearch");
  BitBttnOptionSearch->setArrowType(Qt::DownArrow);
  BitBttnOptionSearch->setFixedWidth(18);
  searchRow->addWidget(nxCbbSearch, 1);
  searchRow->addWidget(BitBttnOptionSearch);
  column->addLayout(searchRow);

  chkContent = named(new QCheckBox(this), "chkContent");
  column->addWidget(chkContent);

  auto* contentRow = new QHBoxLayout;
  contentRow->setSpacing(1);
  nxCbbContent = historyBox(this, "nxCbbContent", builtIn(kBuiltInContentItems));
  BitBttnEXIF = named(new QPushButton(this), "BitBttnEXIF");
  BitBttnEXIF->setText(QStringLiteral("Photo JPG - TIFF"));
  fitExifButton();
  // Hidden in the starting text mode; showMode swaps it with the content box.
  BitBttnEXIF->hide();
  BitBttnContent1 = named(new QToolButton(this), "BitBttnContent1");
  BitBttnContent1->setArrowType(Qt::DownArrow);
  BitBttnContent1->setFixedWidth(18);
  contentRow->addWidget(nxCbbContent, 1);
  contentRow->addWidget(BitBttnEXIF, 1);
  contentRow->addWidget(BitBttnContent1);
  column->addLayout(contentRow);

  // The date and size controls, with the photo and music panels stacked
  // over them: a shown panel covers them.
  auto* area = new QWidget(this);
  area->setObjectName(QStringLiteral("tntpnlCriteriaArea"));
  auto* stack = new QStackedLayout(area);
  // StackAll keeps the stack from hiding pages by itself, so showMode sets each page's visibility
  // and raises the panel on show.
  stack->setStackingMode(QStackedLayout::StackAll);
  auto* ranges = named(new QWidget(area), "tntpnlRanges");
  tntpnlRanges = ranges;
  auto* grid = new QGridLayout(ranges);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(3);
  chkDateSelect = named(new QCheckBox(ranges), "chkDateSelect");
  // Both dates start at today.
  nxdtpckrSearchDate1 = named(new QDateEdit(QDate::currentDate(), ranges), "nxdtpckrSearchDate1");
  nxdtpckrSearchDate2 = named(new QDateEdit(QDate::currentDate(), ranges), "nxdtpckrSearchDate2");
  for (QDateEdit* d : {nxdtpckrSearchDate1, nxdtpckrSearchDate2})
    d->setCalendarPopup(true);
  chkSizeSelect = named(new QCheckBox(ranges), "chkSizeSelect");
  NumEdit1 = numberBox(ranges, "NumEdit1");
  NumEdit2 = numberBox(ranges, "NumEdit2");
  nxCbbSize1 = unitList(ranges, "nxCbbSize1");
  nxCbbSize2 = unitList(ranges, "nxCbbSize2");
  grid->addWidget(chkDateSelect, 0, 0, 1, 2);
  grid->addWidget(nxdtpckrSearchDate1, 1, 0);
  grid->addWidget(nxdtpckrSearchDate2, 1, 1);
  grid->addWidget(chkSizeSelect, 2, 0, 1, 2);
  grid->addWidget(NumEdit1, 3, 0);
  grid->addWidget(nxCbbSize1, 3, 1);
  grid->addWidget(NumEdit2, 4, 0);
  grid->addWidget(nxCbbSize2, 4, 1);
  // An empty stretching row keeps the controls at the top when the area is taller than they need.
  grid->setRowStretch(5, 1);
  stack->addWidget(ranges);
  // The panels must exist before the next lines add them to the stack.
  buildPhotoPanel(area);
  buildMusicPanel(area);
  stack->addWidget(tntpnlEXIF);
  stack->addWidget(PanelMp3);
  column->addWidget(area, 1);

  BitBttnSearch = named(new QPushButton(this), "BitBttnSearch");
  BitBttnSearch->setMinimumHeight(26);
  column->addWidget(BitBttnSearch);

  // Enter in these boxes starts a search, and entering them reports a focus code.
  for (QWidget* w : std::initializer_list<QWidget*>{nxCbbSearch, nxCbbContent, nxdtpckrSearchDate1,
                                                    nxdtpckrSearchDate2, NumEdit1, NumEdit2})
    watchEnter(w);
  // The unit lists are filtered only for focus reports; eventFilter lets Enter through to them.
  for (QWidget* w : std::initializer_list<QWidget*>{nxCbbSize1, nxCbbSize2})
    w->installEventFilter(this);

  connect(BitBttnSearch, &QPushButton::clicked, this, &TSearchPanel::BitBttnSearchClick);
  // Search while typing: the pause waits out a word being typed. Keystrokes
  // of a fast typist come some 100 to 150 ms apart; at 150 ms a search runs
  // once the fingers rest, and its rows still come well before the quarter
  // of a second at which people notice a wait.
  typingPause_ = new QTimer(this);
  typingPause_->setObjectName(QStringLiteral("typingPause"));
  typingPause_->setSingleShot(true);
  typingPause_->setInterval(150);
  // textEdited fires for typing only, not for setEditText, so setSearchText and the "*" set by
  // takeRequest never start the pause. Each keystroke restarts the single-shot timer, so the
  // timeout comes 150 ms after the last key.
  connect(nxCbbSearch->lineEdit(), &QLineEdit::textEdited, this, [this] {
    if (searchWhileTyping_)
      typingPause_->start();
  });
  connect(typingPause_, &QTimer::timeout, this, [this] {
    // Content, music and photo criteria read the files: only a search the
    // user confirms may do that.
    if (searchWhileTyping_ && !chkContent->isChecked())
      emit typedSearch();
  });
  connect(BitBttnEXIF, &QPushButton::clicked, this, &TSearchPanel::BitBttnEXIFClick);
  // clicked reports only a user's click. toggled also follows the setChecked calls made by the
  // mode handlers.
  connect(chkContent, &QCheckBox::clicked, this, [this] { emit focusUsed(FocusCode::ContentCheck); });
  connect(chkContent, &QCheckBox::toggled, this, &TSearchPanel::contentToggled);
  connect(chkDateSelect, &QCheckBox::clicked, this, [this] { emit focusUsed(FocusCode::DateCheck); });
  connect(chkSizeSelect, &QCheckBox::clicked, this, [this] { emit focusUsed(FocusCode::SizeCheck); });
  connect(BitBttnOptionSearch, &QToolButton::clicked, this, [this] { popUnder(tntpmnPopupMenuSearch, BitBttnOptionSearch); });
  connect(BitBttnContent1, &QToolButton::clicked, this, [this] {
    emit focusUsed(FocusCode::ContentOptions);
    popUnder(tntpmnPopupMenuContent, BitBttnContent1);
  });
}

// One row per kPhotoFields entry: a label and either one box spanning two columns or two boxes for
// a range, then a last row for the flash list. photoEdits_ and photoLabels_ are filled by row
// index, which lets takeRequest and retranslate match them to the table.
void TSearchPanel::buildPhotoPanel(QWidget* area) {
  tntpnlEXIF = named(new QWidget(area), "tntpnlEXIF");
  // Paints its own background so nothing stacked beneath shows through.
  tntpnlEXIF->setAutoFillBackground(true);
  auto* grid = new QGridLayout(tntpnlEXIF);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(2);
  grid->setVerticalSpacing(1);
  const auto edit = [this](const char* name) {
    auto* e = named(new QLineEdit(tntpnlEXIF), name);
    heightFollowsFont(e, kRowHeight - 1);
    watchEnter(e);
    return e;
  };
  int row = 0;
  for (const PhotoField& f : kPhotoFields) {
    photoLabels_[row] = named(new QLabel(tntpnlEXIF), f.label);
    grid->addWidget(photoLabels_[row], row, 0);
    QLineEdit** boxes = photoEdits_[row].data();
    boxes[0] = edit(f.edits[0]);
    if (f.range) {
      boxes[1] = edit(f.edits[1]);
      grid->addWidget(boxes[0], row, 1);
      grid->addWidget(boxes[1], row, 2);
    } else {
      grid->addWidget(boxes[0], row, 1, 1, 2);
    }
    ++row;
  }
  photoLabels_[row] = named(new QLabel(tntpnlEXIF), kFlashField.label);
  grid->addWidget(photoLabels_[row], row, 0);
  nxCbbFlash = named(new QComboBox(tntpnlEXIF), kFlashField.list);
  nxCbbFlash->addItems({qText(texts::FlashFiredOff), qText(texts::FlashFiredOn), qText(texts::FlashIndifferent)});
  // Starts at the third item, the indifferent choice.
  nxCbbFlash->setCurrentIndex(2);
  // As wide as its longest item, which the panel then makes room for.
  nxCbbFlash->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  grid->addWidget(nxCbbFlash, row, 1, 1, 2);
  // An empty stretching row below the last field keeps the rows at the top.
  grid->setRowStretch(row + 1, 1);
  // Starts hidden; showMode shows it.
  tntpnlEXIF->hide();
}

// One row per kMusicFields entry, each a label and a single box. musicEdits_ keeps the table's
// order for the member pointers used in takeRequest.
void TSearchPanel::buildMusicPanel(QWidget* area) {
  PanelMp3 = named(new QWidget(area), "PanelMp3");
  PanelMp3->setAutoFillBackground(true);
  auto* grid = new QGridLayout(PanelMp3);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(2);
  grid->setVerticalSpacing(1);
  int row = 0;
  for (const MusicField& f : kMusicFields) {
    musicLabels_[row] = named(new QLabel(PanelMp3), f.label);
    QLineEdit* box = musicEdits_[row] = named(new QLineEdit(PanelMp3), f.edit);
    heightFollowsFont(box, kRowHeight - 1);
    watchEnter(box);
    grid->addWidget(musicLabels_[row], row, 0);
    grid->addWidget(box, row, 1);
    ++row;
  }
  grid->setRowStretch(row, 1);
  PanelMp3->hide();
}

// WholeWord1 is built but hidden. The content menu holds the three exclusive modes in modeGroup_,
// plus two plain checkable find options, TntMenuItem1 and TntMenuItem2, that sit outside the
// group.
void TSearchPanel::buildMenus() {
  tntpmnPopupMenuSearch = named(new QMenu(this), "tntpmnPopupMenuSearch");
  CaseSensitive1 = tntpmnPopupMenuSearch->addAction(QString());
  CaseSensitive1->setObjectName(QStringLiteral("CaseSensitive1"));
  CaseSensitive1->setCheckable(true);
  WholeWord1 = tntpmnPopupMenuSearch->addAction(QString());
  WholeWord1->setObjectName(QStringLiteral("WholeWord1"));
  WholeWord1->setCheckable(true);
  WholeWord1->setVisible(false);

  tntpmnPopupMenuContent = named(new QMenu(this), "tntpmnPopupMenuContent");
  modeGroup_ = new QActionGroup(this);
  modeGroup_->setExclusive(true);
  const auto item = [this](const char* name, bool checked) {
    QAction* a = tntpmnPopupMenuContent->addAction(QString());
    a->setObjectName(QLatin1String(name));
    a->setCheckable(true);
    a->setChecked(checked);
    return a;
  };
  SearchTextPop = item("SearchTextPop", true);
  TntMenuItem1 = item("TntMenuItem1", false);
  TntMenuItem2 = item("TntMenuItem2", false);
  tntpmnPopupMenuContent->addSeparator();
  checkMp3Pop = item("checkMp3Pop", false);
  tntpmnPopupMenuContent->addSeparator();
  EXIF1 = item("EXIF1", false);
  tntpmnPopupMenuContent->addSeparator();
  for (QAction* a : {SearchTextPop, checkMp3Pop, EXIF1})
    modeGroup_->addAction(a);
  // checkedMode_ mirrors the group's choice, so the click handlers can tell a click on the mode
  // already in effect and ignore it.
  checkedMode_ = SearchTextPop;
  // The preview's search bar finds as the content search does.
  for (QAction* option : {TntMenuItem1, TntMenuItem2})
    connect(option, &QAction::toggled, this,
            [this] { emit findOptionsChanged(TntMenuItem1->isChecked(), TntMenuItem2->isChecked()); });
  // triggered fires on activation by the user; each handler sets its own check before acting.
  connect(SearchTextPop, &QAction::triggered, this, &TSearchPanel::SearchTextPopClick);
  connect(checkMp3Pop, &QAction::triggered, this, &TSearchPanel::checkMp3PopClick);
  connect(EXIF1, &QAction::triggered, this, &TSearchPanel::EXIF1Click);
}

// Sets every caption again. The search button's caption follows busy_, so a language change during
// a search keeps the stop caption.
void TSearchPanel::retranslate() {
  chkContent->setText(qText("01000035"_text));
  chkDateSelect->setText(qText("01000040"_text));
  chkSizeSelect->setText(qText("01000050"_text));
  BitBttnSearch->setText(qText(busy_ ? texts::StopSearchCaption : texts::SearchCaption));
  // What goes in the two boxes, said in them while they are empty and over
  // them: their hints, in the language in use.
  const struct {
    QComboBox* box;
    TextId hint;
  } boxes[] = {{nxCbbSearch, "06000020"_text}, {nxCbbContent, "06000040"_text}};
  for (const auto& b : boxes) {
    // Only an editable box has a line edit to carry the placeholder; both boxes are built
    // editable.
    if (b.box->lineEdit())
      b.box->lineEdit()->setPlaceholderText(qText(b.hint));
    b.box->setToolTip(qText(b.hint));
  }
  CaseSensitive1->setText(qText(texts::CaseSensitive));
  WholeWord1->setText(qText(texts::WholeWord));
  SearchTextPop->setText(qText("08000260"_text));
  TntMenuItem1->setText(QStringLiteral("  ") + qText(texts::CaseSensitive));
  TntMenuItem2->setText(QStringLiteral("  ") + qText(texts::WholeWord));
  checkMp3Pop->setText(qText("08000270"_text));
  EXIF1->setText(qText("08000280"_text));
  // In text mode the button is hidden and keeps its old caption until a mode handler sets one.
  if (checkedMode_ == checkMp3Pop)
    BitBttnEXIF->setText(qText(texts::MusicCaption));
  else if (checkedMode_ == EXIF1)
    BitBttnEXIF->setText(qText(texts::PhotoCaption));
  for (size_t i = 0; i < std::size(kPhotoFields); ++i)
    photoLabels_[i]->setText(qText(kPhotoFields[i].caption));
  // The slot after the photo fields holds the flash list's label.
  photoLabels_[std::size(kPhotoFields)]->setText(qText(kFlashField.caption));
  for (size_t i = 0; i < std::size(kMusicFields); ++i)
    musicLabels_[i]->setText(qText(kMusicFields[i].caption));
  // Only the bytes item is a translated word; KB, MB and GB stay as built.
  nxCbbSize1->setItemText(SizeBytes, qText(texts::SizeUnitWord));
  nxCbbSize2->setItemText(SizeBytes, qText(texts::SizeUnitWord));
  nxCbbFlash->setItemText(0, qText(texts::FlashFiredOff));
  nxCbbFlash->setItemText(1, qText(texts::FlashFiredOn));
  nxCbbFlash->setItemText(2, qText(texts::FlashIndifferent));
}

// Filters the widget and, for an editable combo box, its line edit too, because key and focus
// events go to the line edit rather than to the box.
void TSearchPanel::watchEnter(QWidget* w) {
  w->installEventFilter(this);
  if (auto* box = qobject_cast<QComboBox*>(w); box && box->lineEdit())
    box->lineEdit()->installEventFilter(this);
}

void TSearchPanel::popUnder(QMenu* menu, QToolButton* button) {
  // The menu's right edge at the button's right edge, its top at the
  // button's bottom.
  const QSize size = menu->sizeHint();
  // Example: a button 18 wide and 22 high at global (100, 50) gives the corner (118, 72); a menu
  // 80 wide then pops up at (38, 72).
  const QPoint corner = button->mapToGlobal(QPoint(button->width(), button->height()));
  menu->popup(QPoint(corner.x() - size.width(), corner.y()));
}

// Only Enter is consumed. Every other event goes on to QWidget::eventFilter after any focusUsed
// report.
bool TSearchPanel::eventFilter(QObject* watched, QEvent* event) {
  // True when the event is for w or for w's line edit, since watchEnter filters both.
  const auto is = [watched](QWidget* w) {
    if (watched == w)
      return true;
    auto* box = qobject_cast<QComboBox*>(w);
    return box && box->lineEdit() && watched == box->lineEdit();
  };
  switch (event->type()) {
    case QEvent::KeyPress: {
      auto* key = static_cast<QKeyEvent*>(event);
      // The unit lists are left out, so Enter keeps its own effect there.
      if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !is(nxCbbSize1) && !is(nxCbbSize2)) {
        // Enter is a click on the search button; the key goes no further.
        BitBttnSearchClick();
        return true;
      }
      break;
    }
    case QEvent::FocusIn: {
      // The focus coming back after a menu or to a window made active again
      // is no entering of the box.
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)
        break;
      if (is(nxCbbSearch))
        emit focusUsed(FocusCode::SearchBox);
      else if (is(nxCbbContent))
        emit focusUsed(FocusCode::ContentBox);
      else if (is(nxdtpckrSearchDate1))
        emit focusUsed(FocusCode::Date1);
      else if (is(nxdtpckrSearchDate2))
        emit focusUsed(FocusCode::Date2);
      else if (is(nxCbbSize1))
        emit focusUsed(FocusCode::Unit1);
      else if (is(nxCbbSize2))
        emit focusUsed(FocusCode::Unit2);
      break;
    }
    // The number boxes report on a mouse press; a FocusIn on them matches none of the branches
    // above.
    case QEvent::MouseButtonPress:
      if (is(NumEdit1))
        emit focusUsed(FocusCode::Number1);
      else if (is(NumEdit2))
        emit focusUsed(FocusCode::Number2);
      break;
    default: break;
  }
  return QWidget::eventFilter(watched, event);
}

// None counts as the search box. A hidden target, such as the content box in music or photo mode,
// gives false and the focus stays where it is.
bool TSearchPanel::focusControl(FocusCode code) {
  QWidget* target = nullptr;
  switch (code) {
    case FocusCode::None:
    case FocusCode::SearchBox: target = nxCbbSearch; break;
    case FocusCode::ContentCheck: target = chkContent; break;
    case FocusCode::ContentBox: target = nxCbbContent; break;
    case FocusCode::DateCheck: target = chkDateSelect; break;
    case FocusCode::Date1: target = nxdtpckrSearchDate1; break;
    case FocusCode::Date2: target = nxdtpckrSearchDate2; break;
    case FocusCode::SizeCheck: target = chkSizeSelect; break;
    case FocusCode::Number1: target = NumEdit1; break;
    case FocusCode::Unit1: target = nxCbbSize1; break;
    case FocusCode::Number2: target = NumEdit2; break;
    case FocusCode::Unit2: target = nxCbbSize2; break;
    default: return false;
  }
  if (!target->isVisible())
    return false;
  // OtherFocusReason is not one of the reasons eventFilter skips, so a focused combo box, date
  // edit or unit list reports its code through focusUsed.
  target->setFocus(Qt::OtherFocusReason);
  return true;
}

// Keeps the folder for later writes and clears the written copies, so the next writeHistory
// compares with an empty list. A missing or unreadable file leaves that box's items unchanged.
void TSearchPanel::loadHistories(const std::string& iniFolder) {
  iniFolder_ = iniFolder;
  writtenHistory_.clear();
  const auto load = [&](QComboBox* box, const char* fileName) {
    // The folder and file name are simply concatenated, which is why the folder must end with "/".
    const std::string path = iniFolder_ + fileName;
    Lines lines;
    if (!fileExists(path) || !readTextLines(path, lines).ok())
      return;
    QStringList items;
    for (const Text& line : lines)
      items.append(qs(line));
    setItems(box, items);
  };
  load(nxCbbSearch, "search.ini");
  load(nxCbbContent, "content.ini");
}

// Resets the list and forgets the written copy, so a later write is not skipped. Then deletes the
// file, ignoring a failed delete.
void TSearchPanel::clearSearchHistory() {
  QStringList items = builtIn(kBuiltInSearchItems);
  // The reset list carries this item without the blanks around it.
  items.replace(items.indexOf(QStringLiteral(" *.so / *.deb ")), QStringLiteral("*.so / *.deb"));
  setItems(nxCbbSearch, items);
  writtenHistory_.erase("search.ini");
  // Without a folder no file was ever read or written.
  if (!iniFolder_.empty())
    std::remove((iniFolder_ + "search.ini").c_str());
}

void TSearchPanel::clearContentHistory() {
  setItems(nxCbbContent, builtIn(kBuiltInContentItems));
  writtenHistory_.erase("content.ini");
  if (!iniFolder_.empty())
    std::remove((iniFolder_ + "content.ini").c_str());
}

// Example: with items "b", "a", typing "c" gives "c", "b", "a" with "c" current, while typing "a"
// changes nothing. The list has no length cap.
void TSearchPanel::addToHistory(QComboBox* box) {
  const QString text = box->currentText();
  // Exact comparison: "Doc" and "doc" are two items; a known text keeps its place.
  if (!text.isEmpty() && box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) {
    box->insertItem(0, text);
    box->setCurrentIndex(0);
  }
}

// Compares the box's lines with the copy last written under fileName, and equal lists skip the
// disk. A failed write leaves that copy unchanged, so the next click tries again, and no error is
// raised.
void TSearchPanel::writeHistory(QComboBox* box, const char* fileName) {
  if (iniFolder_.empty())
    return;
  Lines lines;
  lines.reserve(static_cast<size_t>(box->count()));
  for (const QString& item : itemsOf(box))
    lines.push_back(fromQs(item));
  // A history that cannot be written (a read-only ini folder) must not keep
  // the search from starting or stopping.
  // Written when it changed only: a search repeated is not worth a write.
  Lines& written = writtenHistory_[fileName];
  if (lines == written)
    return;
  if (writeTextLines(iniFolder_ + fileName, lines).ok())
    written = std::move(lines);
}

// Stopping the timer when the option goes off drops a pause already running.
void TSearchPanel::setSearchWhileTyping(bool on) {
  searchWhileTyping_ = on;
  if (!on)
    typingPause_->stop();
}

QString TSearchPanel::searchText() const { return nxCbbSearch->currentText(); }

void TSearchPanel::setSearchText(const QString& text) {
  // Stops a pending pause so a search for the earlier text does not fire after the new text is
  // set.
  typingPause_->stop();
  nxCbbSearch->setEditText(text);
}

// Order: stop the pause, report the button, add both texts to their lists, emit searchClicked,
// then write the files.
void TSearchPanel::BitBttnSearchClick() {
  // A confirmed search takes the place of the one the pause would start.
  typingPause_->stop();
  emit focusUsed(FocusCode::SearchButton);
  // The texts join the history lists first; they are written once the
  // search runs, so the disk's write does not hold its start.
  addToHistory(nxCbbSearch);
  addToHistory(nxCbbContent);
  emit searchClicked();
  writeHistory(nxCbbSearch, "search.ini");
  writeHistory(nxCbbContent, "content.ini");
}

// Also stored, so retranslate picks the matching caption.
void TSearchPanel::setBusy(bool busy) {
  busy_ = busy;
  BitBttnSearch->setText(qText(busy ? texts::StopSearchCaption : texts::SearchCaption));
}

// Any action other than the music and photo modes counts as text.
ContentKind TSearchPanel::contentMode() const {
  if (checkedMode_ == checkMp3Pop)
    return ContentKind::Music;
  if (checkedMode_ == EXIF1)
    return ContentKind::Photo;
  return ContentKind::Text;
}

// Switching to text mode enables the find options again and drops the Content check when the
// content box is empty.
void TSearchPanel::SearchTextPopClick() {
  SearchTextPop->setChecked(true);
  if (checkedMode_ == SearchTextPop)
    return;
  checkedMode_ = SearchTextPop;
  TntMenuItem1->setEnabled(true);
  TntMenuItem2->setEnabled(true);
  // Unchecking fires contentToggled, which in text mode only reruns showMode.
  if (nxCbbContent->currentText().isEmpty())
    chkContent->setChecked(false);
  showMode();
}

void TSearchPanel::checkMp3PopClick() {
  checkMp3Pop->setChecked(true);
  if (checkedMode_ == checkMp3Pop)
    return;
  chooseCriteriaMode(checkMp3Pop, qText(texts::MusicCaption));
}

void TSearchPanel::EXIF1Click() {
  EXIF1->setChecked(true);
  if (checkedMode_ == EXIF1)
    return;
  chooseCriteriaMode(EXIF1, qText(texts::PhotoCaption));
}

// Shared by the music and photo items. The find options apply only to text, so they are disabled
// here.
void TSearchPanel::chooseCriteriaMode(QAction* mode, const QString& caption) {
  checkedMode_ = mode;
  BitBttnEXIF->setText(caption);
  TntMenuItem1->setEnabled(false);
  TntMenuItem2->setEnabled(false);
  // As a click on the button: the mode's panel opens, with the focus in it.
  criteriaOpen_ = false;
  BitBttnEXIFClick();
}

// Opens or shuts the criteria panel; in text mode the button is hidden and the call does nothing.
// Opening checks Content, and its toggled signal runs contentToggled with criteriaOpen_ already
// true, so showMode runs twice. Focus goes to the open panel's first box, or to the Content check
// on shutting; shutting leaves Content checked.
void TSearchPanel::BitBttnEXIFClick() {
  if (checkedMode_ == SearchTextPop)
    return;
  criteriaOpen_ = !criteriaOpen_;
  // Criteria on show are criteria to search by.
  if (criteriaOpen_ && !chkContent->isChecked())
    chkContent->setChecked(true);
  showMode();
  if (criteriaOpen_)
    (checkedMode_ == EXIF1 ? photoEdits_[0][0] : musicEdits_[0])->setFocus();
  else
    chkContent->setFocus();
}

void TSearchPanel::contentToggled(bool on) {
  // Without "Content" the music or photo criteria would be ignored: they
  // leave the screen to the date and size ranges, and come back with it.
  if (checkedMode_ != SearchTextPop)
    criteriaOpen_ = on;
  showMode();
}

// Example: photo mode with criteriaOpen_ true shows BitBttnEXIF and tntpnlEXIF and hides the
// content box, the music panel and the ranges. With criteriaOpen_ false the ranges come back and
// both panels stay hidden. In text mode criteriaOpen_ plays no part.
void TSearchPanel::showMode() {
  const bool text = checkedMode_ == SearchTextPop;
  const bool photo = checkedMode_ == EXIF1 && criteriaOpen_;
  const bool music = checkedMode_ == checkMp3Pop && criteriaOpen_;
  nxCbbContent->setVisible(text);
  BitBttnEXIF->setVisible(!text);
  tntpnlEXIF->setVisible(photo);
  PanelMp3->setVisible(music);
  // A criteria panel stands where the date and size ranges are.
  tntpnlRanges->setVisible(!photo && !music);
  if (photo)
    tntpnlEXIF->raise();
  if (music)
    PanelMp3->raise();
  // The button's height depends on the open state just applied.
  fitExifButton();
}

// Example: a font 15 pixels high gives max(22, 23) = 23 when closed. A font 12 high keeps 22 when
// closed and 23 when open.
void TSearchPanel::fitExifButton() {
  // Returns while the button is not built yet.
  if (!BitBttnEXIF)
    return;
  // 23 pixels while its panel is shown, 22 while not; more for a large font.
  const bool open = criteriaOpen_ && checkedMode_ != SearchTextPop;
  BitBttnEXIF->setFixedHeight(std::max(open ? 23 : 22, fontMetrics().height() + 8));
}

// Base handling runs first, then the button's height follows the new font.
void TSearchPanel::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange)
    fitExifButton();
}

// Reads every control whatever the check boxes say; the filter flags tell which values apply.
SearchRequest TSearchPanel::takeRequest() {
  SearchRequest r;
  // The "*" is left in the box, so it shows what was searched.
  if (nxCbbSearch->currentText().isEmpty())
    nxCbbSearch->setEditText(QStringLiteral("*"));
  r.QueryText = fromQs(nxCbbSearch->currentText());
  r.CaseSensitive = CaseSensitive1->isChecked();
  r.DateFilter = chkDateSelect->isChecked();
  r.DateFrom = dateValue(nxdtpckrSearchDate1);
  r.DateTo = dateValue(nxdtpckrSearchDate2);
  r.SizeFilter = chkSizeSelect->isChecked();
  // numberOf may rewrite an empty box to "0"; sizeInBytes receives the unit list's index.
  r.SizeMin = sizeInBytes(numberOf(NumEdit1), nxCbbSize1->currentIndex());
  r.SizeMax = sizeInBytes(numberOf(NumEdit2), nxCbbSize2->currentIndex());
  r.putRangesInOrder();

  ContentCriteria& c = r.content;
  c.ContentFilter = chkContent->isChecked();
  c.ContentMode = contentMode();
  c.ContentText = fromQs(nxCbbContent->currentText());
  c.ContentCaseSensitive = TntMenuItem1->isChecked();
  c.ContentWholeWord = TntMenuItem2->isChecked();
  // kMusicFields holds member pointers into the music criteria, in the same order as musicEdits_.
  for (size_t i = 0; i < std::size(kMusicFields); ++i)
    c.Mp3.*kMusicFields[i].member = fromQs(musicEdits_[i]->text());
  PhotoCriteria& p = c.Photo;
  for (size_t i = 0; i < std::size(kPhotoFields); ++i) {
    const PhotoField& f = kPhotoFields[i];
    // Each field fills either a text member or a range member from its one or two boxes, matching
    // the rows buildPhotoPanel made.
    if (f.text)
      p.*f.text = fromQs(photoEdits_[i][0]->text());
    else
      p.*f.range = {fromQs(photoEdits_[i][0]->text()), fromQs(photoEdits_[i][1]->text())};
  }
  // The flash list's index is turned into text by flashChoiceText.
  p.Flash = flashChoiceText(nxCbbFlash->currentIndex());
  return r;
}

}  // namespace mrv
