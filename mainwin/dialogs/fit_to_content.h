#pragma once
// The shared dialogs are reused for every text they show; each opening sizes
// the window to the text it shows this time.
#include <QSize>

class QDialog;

namespace quillo {

// Fixes `dialog` at the size its content needs now, never below `smallest`:
// as wide as its layout asks, and as high as its word-wrapped texts need at
// that width. An earlier, shorter text or a font changed since the last
// opening leaves nothing behind.
void FitToContent(QDialog* dialog, QSize smallest);

}  // namespace quillo
