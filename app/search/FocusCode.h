#pragma once

namespace mrv {

// The control used last on the Search tab, to which the focus returns when
// the tab is shown again. The numbers are the ones the program has always
// kept; codes without a control of their own (the search button, the
// content options, the export, the catalogue grid) give the focus to none.
enum class FocusCode {
  None = 0,  // as the window is created: the search box
  SearchBox = 1,
  SearchButton = 3,
  ContentCheck = 5,
  ContentBox = 6,
  ContentOptions = 8,
  DateCheck = 9,
  Date1 = 10,
  Date2 = 11,
  SizeCheck = 12,
  Number1 = 13,
  Unit1 = 14,
  Number2 = 15,
  Unit2 = 16,
  Chooser = 20,
  ResultGrid = 30,
  Viewer = 50,  // the preview's viewer
  Export = 46,
  Catalogue = 100,  // the Index tab's grid
};

}  // namespace mrv
