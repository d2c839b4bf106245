#include "ui/GridParts.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableView>

#include "ui/Named.h"

namespace mrv {

QLabel* statusPanel(QWidget* parent, const char* name) {
  auto* label = named(new QLabel(parent), name);
  label->setFrameShape(QFrame::StyledPanel);
  label->setFrameShadow(QFrame::Sunken);
  label->setContentsMargins(4, 0, 4, 0);
  return label;
}

QTableView* gridView(QWidget* parent, const char* name) {
  auto* grid = named(new QTableView(parent), name);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setShowGrid(false);
  grid->setWordWrap(false);
  grid->verticalHeader()->hide();
  grid->verticalHeader()->setDefaultSectionSize(18);
  grid->horizontalHeader()->setFixedHeight(21);
  grid->horizontalHeader()->setHighlightSections(false);
  grid->horizontalHeader()->setSectionsMovable(true);
  grid->horizontalHeader()->setStretchLastSection(true);
  return grid;
}

}  // namespace mrv
