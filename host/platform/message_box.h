// Modal error box with no owner window. On Windows: MessageBoxW with MB_ICONERROR. On the Linux
// desktop: zenity, else kdialog, else xmessage, else nothing; never a console line.
#pragma once

#include <string>

namespace quorvel::platform {

// Shows the box and returns when the user has closed it (or at once when no box can be shown).
void showErrorBox(const std::string& caption, const std::string& text);

} // namespace quorvel::platform
