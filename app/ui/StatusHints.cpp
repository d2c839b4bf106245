/*
 * Puts a hint for the control under the mouse into the Search line, the Index line or both, from
 * tables that map object names to hint texts or to emptying. The constructor looks each name up in
 * the window once and records one Action per widget it finds. An event filter on the application
 * then takes every mouse move made with no button held, and apply() walks from the widget under
 * the mouse out through its parents to the first one with an Action, which decides the text. While
 * the Search line shows the gauge's percentage, each change of the gauge's value rewrites it.
 */
#include "ui/StatusHints.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <algorithm>
#include <QWidget>

#include "search/MediaFields.h"
#include "ui/UiText.h"

namespace mrv {
namespace {

// Over the tab strip the text depends on how far right the mouse is: up to
// here it is over the "Search" tab (125 pixels wide, plus the border).
constexpr int kSearchTabEnd = 127;

// One hint text, the lines it goes to, and up to four object names; the unfilled slots are null
// and are skipped.
struct Entry {
  TextId text;
  bool search, index;
  const char* names[4];
};

// Hint texts and the controls that show them (Search line, Index line).
const Entry kEntries[] = {
    {"06000020"_text, true, false, {"nxCbbSearch"}},
    {"06000025"_text, true, false, {"BitBttnOptionSearch"}},
    {"06000030"_text, true, false, {"chkContent"}},
    {"06000035"_text, true, false, {"BitBttnContent1"}},
    {"06000040"_text, true, false, {"nxCbbContent"}},
    {"06000050"_text, true, false, {"chkDateSelect"}},
    {"06000060"_text, true, false, {"nxdtpckrSearchDate1"}},
    {"06000070"_text, true, false, {"nxdtpckrSearchDate2"}},
    {"06000080"_text, true, false, {"chkSizeSelect"}},
    {"06000090"_text, true, false, {"NumEdit1"}},
    {"06000100"_text, true, false, {"NumEdit2"}},
    {"06000110"_text, true, false, {"nxCbbSize1", "nxCbbSize2"}},
    {"06000115"_text, true, false, {"BitBttnSearch"}},
    {"06000120"_text, true, false, {"nxtgrdSelectDBSearch", "tntpnl24"}},
    {"06000130"_text, true, false, {"nxtgrdResult"}},
    {"06000140"_text, true, false, {"tntpnlFoundSearch"}},
    {"06000150"_text, true, false, {"tntpnlTimeSearch"}},
    {"06000160"_text, true, false, {"tntpnlSizeSearch"}},
    {"06000170"_text, true, false, {"tntpnlSelectedSearch"}},
    {"06000190"_text, true, false, {"tntpnlBusySearch", "tntpnl10"}},
    {"06000190"_text, false, true, {"tntpnlBusySearch2", "TntPanel40", "tntpnl13"}},
    {"06000200"_text, true, false, {"tntpnlBusyIndex", "tntpnl11"}},
    {"06000200"_text, false, true, {"tntpnlBusyIndex2", "TntPanel44", "tntpnl12"}},
    {"06000208"_text, true, false, {"tntpnlPanelInfo"}},
    {"06000208"_text, false, true, {"tntpnlInfoIndex"}},
    {"06000210"_text, true, false, {"btnSelectAll"}},
    {"06000220"_text, true, false, {"btnSelectNone"}},
    {"06000230"_text, true, false, {"btnOpenFolder"}},
    {"06000235"_text, true, false, {"btnClipboard"}},
    {"06000240"_text, true, false, {"btnCopyFiles"}},
    {"06000250"_text, true, false, {"btnMoveFiles"}},
    {"06000260"_text, true, false, {"btnDeleteFiles"}},
    {"06000270"_text, true, false, {"btnExportFiles"}},
    {"06000280"_text, true, false, {"atvwrViewer", "tntpnl3", "EasyThum"}},
    {"06000285"_text, true, false, {"BitBttn1"}},
    {"06000400"_text, false, true, {"btnIndex"}},
    {"06000410"_text, false, true, {"btnAdd"}},
    {"06000420"_text, false, true, {"btnEdit"}},
    {"06000430"_text, false, true, {"btnDelete"}},
    {"06000440"_text, false, true, {"btnImport"}},
    {"06000450"_text, false, true, {"btnExport"}},
    {"06000490"_text, false, true, {"NextGrid3"}},
    {"06000500"_text, false, true, {"tntpnlFoundIndex"}},
    {"06000510"_text, false, true, {"tntpnlSizeIndex"}},
    {"06000520"_text, false, true, {"tntpnlTimeIndex"}},
    {"06000530"_text, false, true, {"tntpnlDatabaseIndex"}},
    {"06000600"_text, true, true, {"TntLabel1", "imgSetup"}},
    {"06000605"_text, true, true, {"TntLabel2", "imghelp"}},
    {"06000610"_text, true, true, {"TntLabel3", "imgabout"}},
    {"08000000"_text, true, false, {"BitBttnEXIF"}},
};

// Background panels and the line they empty (Search, Index).
struct Clearing {
  bool search, index;
  // Up to five panel names; the unfilled slots are null.
  const char* names[5];
};

// These panels also empty their line over a child that has no entry, because apply() stops at the
// first ancestor that has one.
const Clearing kClearing[] = {
    {true, false, {"tntpnlSearch", "tntpnlEXIF", "PanelMp3"}},
    {false, true, {"tntpnlButtonIndex"}},
};

// Margins and frames, which hold every other control: they empty their
// line when the mouse is over themselves, not over a control they hold.
const Clearing kMargins[] = {
    {true, false, {"tntpnlxtra2", "tntpnlPanelXtra"}},
    {false, true, {"tntpnlPanelIndex", "tntpnlXtra", "tntpnlXtra1"}},
    {true, true, {"TntPanel1", "tntpnl21"}},
};

}  // namespace

// As the window's child, the hints are destroyed with the window.
StatusHints::StatusHints(QWidget* window, QLabel* searchLine, QLabel* indexLine)
    : QObject(window), window_(window), searchLine_(searchLine), indexLine_(indexLine) {
  for (QLabel* line : {searchLine, indexLine})
    line->setAlignment(Qt::AlignCenter);
  addControls();
  qApp->installEventFilter(this);
}

void StatusHints::add(QWidget* widget, Action action) {
  // A name not found gives null and is skipped; the first action recorded for a widget wins, so a
  // later row naming the same widget changes nothing.
  if (!widget || actions_.contains(widget))
    return;
  // Without it a widget hears of no move unless a button is held.
  widget->setMouseTracking(true);
  actions_.insert(widget, action);
  // Dropping the entry when its widget goes keeps a later widget at the same address from
  // inheriting its action.
  connect(widget, &QObject::destroyed, this, [this, widget] { actions_.remove(widget); });
}

void StatusHints::add(const char* objectName, Action action) {
  // Only descendants of window_ are found; names with no such widget are left out.
  add(window_->findChild<QWidget*>(QLatin1String(objectName)), action);
}

// Order matters because add() keeps a widget's first action: the hint texts come before the
// emptying panels and the margins.
void StatusHints::addControls() {
  for (const Entry& e : kEntries)
    for (const char* name : e.names)
      if (name)
        add(name, {Kind::Text, e.text, e.search, e.index});
  // The photo and music fields: label and boxes, from the fields' table.
  for (const PhotoField& f : kPhotoFields) {
    // Photo, flash and music fields feed the Search line only.
    add(f.label, {Kind::Text, f.hint, true, false});
    for (const char* name : f.edits)
      if (name)
        add(name, {Kind::Text, f.hint, true, false});
  }
  add(kFlashField.label, {Kind::Text, kFlashField.hint, true, false});
  add(kFlashField.list, {Kind::Text, kFlashField.hint, true, false});
  for (const MusicField& f : kMusicFields) {
    add(f.label, {Kind::Text, f.hint, true, false});
    add(f.edit, {Kind::Text, f.hint, true, false});
  }
  for (const Clearing& c : kClearing)
    for (const char* name : c.names)
      if (name)
        add(name, {Kind::Clear, {}, c.search, c.index});
  for (const Clearing& c : kMargins)
    for (const char* name : c.names)
      if (name)
        add(name, {Kind::ClearOwn, {}, c.search, c.index});
  // The splitters show their hint over their handles, not over the panels
  // they hold.
  const struct {
    const char* name;
    TextId text;
  } splitters[] = {{"jvntscpspltrSpliterNextGrid", "06000202"_text},
                   {"jvntscpspltrSpliterPreview", "06000206"_text}};
  // QSplitter never shows handle 0, so hints go on handles 1 and up, one for each gap between
  // panels.
  for (const auto& s : splitters)
    if (auto* splitter = window_->findChild<QSplitter*>(QLatin1String(s.name)))
      for (int i = 1; i < splitter->count(); ++i)
        add(splitter->handle(i), {Kind::Text, s.text, true, false});
  // The gauge panel's text is computed at each move from the progress bar, not stored.
  add("tntpnlPanelGauge", {Kind::Gauge, "06000180"_text, true, false});
  gauge_ = window_->findChild<QProgressBar*>(QStringLiteral("GaugeContent"));
  if (gauge_) {
    // Once a move has put the gauge text into the Search line, each value change rewrites it there
    // until apply() sets another action's text and clears gaugeShown_.
    const auto follow = [this] {
      if (gaugeShown_ && searchLine_)
        searchLine_->setText(gaugeText());
    };
    connect(gauge_, &QProgressBar::valueChanged, this, follow);
  }
  // The tab strip; a move over a tab's page is not one over the strip.
  add("TntPageControl1", {Kind::TabStrip, {}, true, true});
  // Stop leaves both lines as they are, so a move inside a page that reaches no nearer entry keeps
  // the last hint.
  add("tntTabSearch", {Kind::Stop, {}, false, false});
  add("tntTabIndex", {Kind::Stop, {}, false, false});
}

bool StatusHints::eventFilter(QObject* watched, QEvent* event) {
  // The filter only watches: it never consumes an event, so every widget still receives its moves.
  if (event->type() != QEvent::MouseMove || !watched->isWidgetType())
    return false;
  auto* move = static_cast<QMouseEvent*>(event);
  // Moves with a button held, as in a drag, leave the lines as they are.
  if (move->buttons() != Qt::NoButton)
    return false;
  const QPoint global = move->globalPosition().toPoint();
  if (move->timestamp() == lastTimestamp_ && global == lastPosition_)
    return false;  // the same move, handed on to a parent
  // The first delivery goes to the innermost widget under the mouse, which apply() needs as its
  // starting point.
  lastTimestamp_ = move->timestamp();
  lastPosition_ = global;
  // The cast holds because isWidgetType() was checked above.
  apply(static_cast<QWidget*>(watched), global);
  return false;
}

// The first widget with an Action, counted outward from the one under the mouse, decides; once the
// walk reaches window_ without a match, it stops there.
void StatusHints::apply(QWidget* under, const QPoint& globalPosition) {
  for (QWidget* w = under; w; w = w->parentWidget()) {
    auto it = actions_.constFind(w);
    if (it == actions_.constEnd()) {
      if (w == window_)
        return;
      continue;
    }
    const Action& a = *it;
    QString text;
    switch (a.kind) {
      case Kind::Stop:
        return;
      // Over a child that has no entry, the margin's walk ends here and leaves the lines as they
      // were.
      case Kind::ClearOwn:
        if (w != under)
          return;
        break;
      // Clear and ClearOwn leave text empty, so the lines below are emptied.
      case Kind::Clear:
        break;
      case Kind::Text:
        text = qText(a.text);
        break;
      case Kind::Gauge:
        text = gaugeText();
        break;
      case Kind::TabStrip: {
        // Left of the end of the "Search" tab (wider in a large font).
        int searchTabEnd = kSearchTabEnd;
        // The first tab's right edge in the tab widget's coordinates, plus two for the border,
        // replaces the fixed end only when it is further right: a tab ending at x=140 gives 142.
        if (auto* tabs = qobject_cast<QTabWidget*>(w); tabs && tabs->count() > 0)
          searchTabEnd = std::max(searchTabEnd, tabs->tabBar()->mapTo(tabs, tabs->tabBar()->tabRect(0).topRight()).x() + 2);
        // At or left of that end the Search tab's text is shown, right of it the other tab's.
        text = qText(w->mapFromGlobal(globalPosition).x() <= searchTabEnd ? "06000000"_text : "06000010"_text);
        break;
      }
    }
    // Only actions for the Search line set or clear gaugeShown_, so an Index-only hint leaves the
    // gauge text following.
    if (a.search && searchLine_) {
      searchLine_->setText(text);
      gaugeShown_ = a.kind == Kind::Gauge;
    }
    if (a.index && indexLine_)
      indexLine_->setText(text);
    // Only the nearest entry counts; the widgets further out are not looked at.
    return;
  }
}

// Empty when there is no gauge, its text is hidden, or its range is empty, which also keeps the
// division from dividing by zero.
QString StatusHints::gaugeText() const {
  // The gauge shows its text only while the file pass runs.
  if (!gauge_ || !gauge_->isTextVisible() || gauge_->maximum() <= gauge_->minimum())
    return {};
  // Truncated percentage of the range: value 30 in 0 to 200 gives 30*100/200 = 15; the 64-bit
  // product keeps value times 100 from overflowing int.
  const qint64 done = qint64(gauge_->value() - gauge_->minimum()) * 100 / (gauge_->maximum() - gauge_->minimum());
  return QString::number(done) + qText("06000180"_text);
}

}  // namespace mrv
