// The launcher's own pictures, drawn from simple shapes in the 16 colours of the classic
// palette: a compact disc with a green arrow for the icon, the disc alone at the top right,
// and the maker's name beside a small disc at the bottom right.
#include "launcher/setup_resources.h"

#include <array>
#include <cmath>
#include <string_view>

namespace zendrik::launcher {
namespace {

enum Colour : std::uint32_t {
    kTransparent = 0x00000000,
    kBlack = 0xFF000000,
    kGreen = 0xFF008000,
    kNavy = 0xFF000080,
    kTeal = 0xFF008080,
    kSilver = 0xFFC0C0C0,
    kGrey = 0xFF808080,
    kLime = 0xFF00FF00,
    kYellow = 0xFFFFFF00,
    kFuchsia = 0xFFFF00FF,
    kAqua = 0xFF00FFFF,
    kWhite = 0xFFFFFFFF,
};

struct Canvas {
    PixelArt art;

    Canvas(int width, int height, std::uint32_t background)
    {
        art.width = width;
        art.height = height;
        art.argb.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), background);
    }
    void set(int x, int y, std::uint32_t colour)
    {
        if (x >= 0 && y >= 0 && x < art.width && y < art.height)
            art.argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(art.width) + static_cast<std::size_t>(x)] = colour;
    }
    void fill(int left, int top, int right, int bottom, std::uint32_t colour)
    {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                set(x, y, colour);
    }
};

// The sheen of a disc's data side: two opposite wedges of bands, plain elsewhere.
std::uint32_t sheen(double degrees)
{
    const double folded = std::fmod(degrees + 360.0, 180.0);
    constexpr std::array<std::uint32_t, 4> bands{kAqua, kWhite, kYellow, kFuchsia};
    if (folded >= 20.0 && folded < 60.0)
        return bands[static_cast<std::size_t>((folded - 20.0) / 10.0)];
    return folded >= 100.0 && folded < 170.0 ? kSilver : kWhite;
}

// A disc around (cx, cy) in pixel-centre coordinates; the hole keeps the background.
void drawDisc(Canvas& canvas, double cx, double cy, double radius, double hub, double hole)
{
    constexpr double kPi = 3.14159265358979323846;
    for (int y = 0; y < canvas.art.height; ++y) {
        for (int x = 0; x < canvas.art.width; ++x) {
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            const double d = std::sqrt(dx * dx + dy * dy);
            if (d > radius || d <= hole)
                continue;
            if (d > radius - 1.0 || d <= hole + 1.0)
                canvas.set(x, y, kGrey);
            else if (d <= hub)
                canvas.set(x, y, d > hub - 1.0 ? kGrey : kSilver);
            else
                canvas.set(x, y, sheen(std::atan2(-dy, dx) * 180.0 / kPi));
        }
    }
}

// A downward arrow, outlined in black, its shaft `shaft` pixels wide.
void drawArrow(Canvas& canvas, int centreX, int top, int shaftHeight, int shaft, int head)
{
    const int headTop = top + shaftHeight;
    for (int y = top; y < headTop; ++y)
        for (int x = centreX - shaft / 2 - 1; x <= centreX + (shaft - 1) / 2 + 1; ++x)
            canvas.set(x, y, x == centreX - shaft / 2 - 1 || x == centreX + (shaft - 1) / 2 + 1 || y == top ? kBlack : kLime);
    for (int row = 0; row <= head; ++row) {
        const int half = head - row;
        for (int x = centreX - half; x <= centreX + half; ++x)
            canvas.set(x, headTop + row, x == centreX - half || x == centreX + half || row == head || row == 0 ? kBlack : kGreen);
    }
}

// Capital letters, 5 x 7, one string per row.
using Glyph = std::array<std::string_view, 7>;

const Glyph* glyphOf(char letter)
{
    static const Glyph kA{".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"};
    static const Glyph kE{"#####", "#....", "#....", "####.", "#....", "#....", "#####"};
    static const Glyph kL{"#....", "#....", "#....", "#....", "#....", "#....", "#####"};
    static const Glyph kO{".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."};
    static const Glyph kR{"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"};
    static const Glyph kV{"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."};
    switch (letter) {
    case 'A': return &kA;
    case 'E': return &kE;
    case 'L': return &kL;
    case 'O': return &kO;
    case 'R': return &kR;
    case 'V': return &kV;
    default: return nullptr;
    }
}

void drawText(Canvas& canvas, int left, int top, std::string_view text, std::uint32_t colour)
{
    for (char letter : text) {
        if (const Glyph* glyph = glyphOf(letter))
            for (int row = 0; row < 7; ++row)
                for (int column = 0; column < 5; ++column)
                    if ((*glyph)[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] == '#')
                        canvas.set(left + column, top + row, colour);
        left += 6;
    }
}

}  // namespace

PixelArt DrawApplicationIcon(int size)
{
    Canvas canvas(size, size, kTransparent);
    const double unit = size / 32.0;
    drawDisc(canvas, 14.0 * unit, 14.0 * unit, 13.5 * unit, 5.0 * unit, 2.0 * unit);
    if (size >= 32)
        drawArrow(canvas, 25, 16, 7, 4, 6);
    else
        drawArrow(canvas, 12, 8, 3, 2, 3);
    return canvas.art;
}

PixelArt DrawDiscPicture()
{
    Canvas canvas(70, 70, kSilver);
    drawDisc(canvas, 36.0, 36.0, 31.0, 11.0, 4.0);  // the shadow, showing past the disc's lower right
    for (auto& pixel : canvas.art.argb)
        if (pixel != kSilver)
            pixel = kGrey;
    drawDisc(canvas, 34.0, 34.0, 31.0, 11.0, 4.0);
    return canvas.art;
}

PixelArt DrawMakerPicture()
{
    Canvas canvas(71, 19, kSilver);
    drawDisc(canvas, 9.5, 9.5, 8.5, 3.5, 1.5);
    drawText(canvas, 22, 5, "ORVELLA", kNavy);
    canvas.fill(22, 14, 63, 15, kTeal);
    return canvas.art;
}

}  // namespace zendrik::launcher
