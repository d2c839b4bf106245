#pragma once
// Check boxes and radio buttons whose box grows with their font: the style's
// indicator is made for its own font size, and at a large font chosen in the
// setup it stood small beside the text.

namespace mrv {

// Puts the application's style behind a proxy that sizes the indicators by
// the widget's font (once; later calls do nothing).
void useFontSizedIndicators();

}  // namespace mrv
