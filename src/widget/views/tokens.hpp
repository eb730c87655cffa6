/*
 * Pairs each colour of the widget's dark look with the one for the light look; Canvas picks one of
 * the two as it draws.
 */
#pragma once

/// The widget's palette.

namespace keldora::widget {

/// In sRGB, each from 0 to 1.
struct Colour {
    double red;
    double green;
    double blue;
    // Left out for opaque colours. The hairlines and the hatching give it, so what lies under them
    // shows through.
    double alpha = 1;
};

// Filled by position, the dark colour first, so swapping the fields would swap the looks without
// an error.
struct Token {
    Colour dark;
    Colour light;
};

namespace tokens {

inline constexpr Token surface{{0.1059, 0.1176, 0.2157}, {1, 1, 1}};
// The same as the surface in the light look, where only the border sets a card off from it.
inline constexpr Token raised{{0.1765, 0.1882, 0.3216}, {1, 1, 1}};
inline constexpr Token hairline{{1, 1, 1, 0.14}, {0.1176, 0.1373, 0.2745, 0.13}};
inline constexpr Token hairline_soft{{1, 1, 1, 0.08}, {0.1176, 0.1373, 0.2745, 0.07}};
inline constexpr Token text{{0.9608, 0.9647, 1}, {0.0784, 0.0863, 0.1216}};
inline constexpr Token text_secondary{{0.7294, 0.7529, 0.8471}, {0.3373, 0.3569, 0.4314}};
inline constexpr Token accent_text{{0.5843, 0.5882, 0.9843}, {0.3098, 0.3098, 0.8784}};
inline constexpr Token accent_line{{0.4431, 0.4471, 0.9608}, {0.3569, 0.3569, 0.9412}};
inline constexpr Token urgent{{0.949, 0.3333, 0.3529}, {0.898, 0.2824, 0.302}};
inline constexpr Token soon{{0.9608, 0.6471, 0.1412}, {0.9608, 0.6471, 0.1412}};
inline constexpr Token later{{0.5569, 0.5608, 0.949}, {0.5569, 0.5608, 0.949}};
inline constexpr Token chip_saved_text{{0.3725, 0.8588, 0.6275}, {0.0941, 0.4745, 0.3059}};
inline constexpr Token chip_urgent_text{{1, 0.5647, 0.5804}, {0.7882, 0.2078, 0.2275}};
inline constexpr Token hatch{{1, 1, 1, 0.05}, {0.1176, 0.1373, 0.2745, 0.06}};

} // namespace tokens
} // namespace keldora::widget
