#include "dialogs/InterfaceLayout.h"

#include <wx/window.h>

#include <algorithm>
#include <map>

namespace
{
constexpr int kColumnGap = 6;
constexpr int kRowGap = 4;
constexpr int kMargin = 12;

wxSize NeededSize(const DrawnWindow& drawn)
{
    const wxSize best = drawn.window->GetBestSize();
    return wxSize(std::max(drawn.size.x, best.x), std::max(drawn.size.y, best.y));
}
} // namespace

wxSize FitDrawnRows(const std::vector<DrawnRow>& rows, const wxSize& drawnClient)
{
    std::vector<std::vector<wxSize>> sizes;
    std::vector<std::vector<int>> xs;
    for (const DrawnRow& row : rows)
    {
        sizes.emplace_back();
        xs.emplace_back();
        for (const DrawnWindow& drawn : row)
        {
            sizes.back().push_back(NeededSize(drawn));
            xs.back().push_back(drawn.pos.x);
        }
    }

    // Columns from left to right: each starts right of whatever lies left of it in any row.
    int lastColumn = 0;
    for (const DrawnRow& row : rows)
        for (const DrawnWindow& drawn : row)
            lastColumn = std::max(lastColumn, drawn.column);
    for (int column = 1; column <= lastColumn; ++column)
    {
        int x = -1;
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (std::size_t i = 0; i < rows[r].size(); ++i)
                if (rows[r][i].column == column)
                {
                    x = std::max(x, rows[r][i].pos.x);
                    if (i > 0)
                        x = std::max(x, xs[r][i - 1] + sizes[r][i - 1].x + kColumnGap);
                }
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (std::size_t i = 0; i < rows[r].size(); ++i)
                if (rows[r][i].column == column)
                    xs[r][i] = x;
    }

    // Rows from top to bottom: a row that needs more height than drawn, or would overlap the one
    // above, moves down, and every row below it with it.
    int shift = 0;
    int previousBottom = 0;
    wxSize needed = drawnClient;
    for (std::size_t r = 0; r < rows.size(); ++r)
    {
        const DrawnRow& row = rows[r];
        if (row.empty())
            continue;
        int drawnTop = row.front().pos.y;
        int height = 0;
        bool grown = false;
        for (std::size_t i = 0; i < row.size(); ++i)
        {
            drawnTop = std::min(drawnTop, row[i].pos.y);
            height = std::max(height, sizes[r][i].y);
            grown = grown || (row[i].size.y > 0 && sizes[r][i].y > row[i].size.y);
        }
        const int top = std::max(drawnTop + shift, previousBottom + (r > 0 ? kRowGap : 0));
        shift = top - drawnTop;
        for (std::size_t i = 0; i < row.size(); ++i)
        {
            // Kept at its drawn place while the row keeps its drawn height; centred in the row
            // once it grows.
            const int y = grown ? top + (height - sizes[r][i].y) / 2 : row[i].pos.y + shift;
            row[i].window->SetSize(xs[r][i], y, sizes[r][i].x, sizes[r][i].y);
            previousBottom = std::max(previousBottom, y + sizes[r][i].y);
            needed.x = std::max(needed.x, xs[r][i] + sizes[r][i].x + kMargin);
        }
    }
    needed.y = std::max(needed.y, previousBottom + kMargin);
    return needed;
}
