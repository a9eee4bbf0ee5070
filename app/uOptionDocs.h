#pragma once
// What the option table says to people and shells: the --help text, the man page and the bash
// completion of each program (Qt Core only).

#include <QString>

#include "app/uOptions.h"

namespace brevak {

QString HelpText(TProgram program);

// The page for section 1 in man(7) markup; `version` goes into its footer.
QString ManPage(TProgram program, const QString& version);

// A script for /usr/share/bash-completion/completions/<program>: completes the options, and a
// file name after an option whose value is a file.
QString BashCompletion(TProgram program);

}  // namespace brevak
