#pragma once

#include "shell/Styles.h"

class Ribbon;

// Gives the application a named look: the palette of every window, the
// menus, the status bar and the ribbon.
namespace Looks {

void apply(const Styles::Look &look, Ribbon *ribbon);

} // namespace Looks
