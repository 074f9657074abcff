#pragma once

#include <QRect>
#include <QString>
#include <functional>

class QWidget;
class SettingsStore;

// Where a window opens and how large: where the user last left it, else its
// first place, always inside the free area of a screen. The place is kept
// in the settings store under the window's object name when it is hidden.
namespace WindowPlace {

// A tool window beside the area the user works in: right of `main`, else
// below it, else cascaded over it from its top left, each further window of
// the same name one step on; at its designed size where the room allows.
void follow(QWidget *window, SettingsStore &store, const QWidget *main);
// The main window: `designed` places it when the user has left no place yet.
void followMain(QWidget *window, SettingsStore &store, std::function<void()> designed);

// Places `window`, its frame's top left at `at` and its client area `size`
// large, moved and shrunk where it would leave the screen's free area.
void placeInside(QWidget *window, const QPoint &at, const QSize &size);

// The first place of a window of `size` (frame included) beside `main`,
// within `area`; `step` counts the windows of its kind already open.
QRect firstPlace(const QSize &size, const QRect &main, const QRect &area, int step);

} // namespace WindowPlace
