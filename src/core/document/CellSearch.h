#pragma once

#include <QString>
#include <functional>
#include <optional>

// Finding a text in the cells of a grid: the matching rules of the find
// dialog and the quick-search bar.
namespace CellSearch {

struct Options
{
    bool caseSensitive = false;
    bool wholeWord = false;
    bool fromFirstChar = false;  // the match starts at the cell's first character
    bool ignoreHtml = false;     // tags <...> are not part of the text
    bool fixedCells = false;     // the header row is searched too
    bool mask = false;           // the whole cell matches a mask with * and ?
};

enum class Direction { Down, Right, Up, Left }; // down the columns, along the rows, and back
enum class Scope { All, CurrentRow, CurrentColumn, Selected };

struct Cell
{
    int row = 0; // -1 is the header row
    int column = 0;
    bool operator==(const Cell &) const = default;
};

bool matches(const QString &cellText, const QString &pattern, const Options &options);

struct Grid
{
    int rows = 0;
    int columns = 0;
    std::function<QString(int row, int column)> text; // row -1: the header
    std::function<bool(int row, int column)> selected;
};

// The next matching cell after `from` (or from the start when `from` is
// empty), in the given direction and scope; nothing at the end: no wrap.
std::optional<Cell> next(const Grid &grid, const QString &pattern, const Options &options, Direction direction,
                         Scope scope, std::optional<Cell> from, Cell current);

} // namespace CellSearch
