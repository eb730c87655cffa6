#pragma once

namespace keldora::app {

/// How many times their usual size the pages are drawn for the desktop's Large Text factor `text_scale`.
/// `most` is the largest that the window's screen holds at that factor, and `most_at_usual` the same for
/// the usual text. The factor is taken as it is, up to 2, while it fits with room to spare; nearer the
/// limit and beyond it the text grows less, but never stops growing up to 2, so a larger factor shows larger.
[[nodiscard]] double shown_scale(double text_scale, double most, double most_at_usual);

/// The same for a page whose layout needs as much of its own room at every text size.
[[nodiscard]] inline double shown_scale(double text_scale, double most)
{
    return shown_scale(text_scale, most, most);
}

} // namespace keldora::app
