#pragma once
// Trace lines for a debugger or a log viewer (QT_LOGGING_RULES="brevak.trace.debug=true").
#include <QLoggingCategory>
Q_DECLARE_LOGGING_CATEGORY(lcTrace)
