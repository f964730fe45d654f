/*
 * Collects one score per alignment column and turns a score into a Jmol colour. ColourScoresOf
 * picks the values for the score asked for and sets the scale to suit it. JmolColour relies on
 * that scale, while Of hands out a column's value or none.
 */
#include "outputs/uColourScores.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "alignment/uColumnScores.h"
#include "outputs/uScoredParts.h"

std::optional<double> TColourScores::Of(std::int32_t k) const
{
    if (k < 1 || static_cast<std::size_t>(k) > Value.size()) return std::nullopt;
    return Value[static_cast<std::size_t>(k - 1)];
}

std::string TColourScores::JmolColour(double value) const
{
    // A scale without width gives 1.0 instead of a division by zero. With Low 0, High 100 and
    // value 75, t is 0.75 when high is good, so r and g become 128, b 255, and the text
    // "[x8080ff]".
    double t = High > Low ? (value - Low) / (High - Low) : 1.0;
    t = std::clamp(t, 0.0, 1.0);
    if (!HighIsGood) t = 1.0 - t;
    // 0 red, 0.5 white, 1 blue, as PyMOL's red_white_blue.
    const auto channel = [](double c) { return static_cast<int>(std::lround(255.0 * c)); };
    const int r = t <= 0.5 ? 255 : channel(2.0 * (1.0 - t));
    const int b = t >= 0.5 ? 255 : channel(2.0 * t);
    const int g = t <= 0.5 ? b : r;
    char text[16];
    std::snprintf(text, sizeof text, "[x%02x%02x%02x]", r, g, b);
    return text;
}

TColourScores ColourScoresOf(const TRunInfo& run, const std::vector<TRecordedPart>& parts)
{
    TColourScores colours;
    if (run.ColorBy.empty() || !run.EveryRow) return colours;
    colours.Score = run.ColorBy;
    if (run.ColorBy == "conservation") {
        // The rows' own figure: the structures need not be scored for it.
        for (const TColumnConservation& column : run.EveryRow->Conservation())
            colours.Value.push_back(column.Jsd);
    } else {
        for (const TColumnScore& column : RunColumnScores(*run.EveryRow, parts, false).Columns)
            colours.Value.push_back(run.ColorBy == "apdb" ? column.Apdb : column.Irmsd);
    }
    if (run.ColorBy == "apdb") {
        colours.High = 100.0;
    } else if (run.ColorBy == "irmsd") {
        // From none to the largest of the run, at least 1 A: small differences stay pale.
        colours.HighIsGood = false;
        // Starting at 1.0 also leaves the scale a width when no column has a value.
        colours.High = 1.0;
        for (const std::optional<double>& v : colours.Value)
            if (v) colours.High = std::max(colours.High, *v);
    }
    return colours;
}
