#pragma once
// The fonts the report canvas measures with and the painters draw with: the
// same QFont for both, sized in thousandths of an inch so that widths do not
// depend on the screen's or printer's resolution.
#include <QFont>

#include "reports/report_canvas.h"

namespace quillo {

inline constexpr double kFontUnitsPerInch = 1000.0;

QFont ReportFont(const PageFont& face);

}  // namespace quillo
