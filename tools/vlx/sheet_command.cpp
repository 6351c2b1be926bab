// vlx sheet: a contact sheet of a document, one labelled frame from the middle of every slide.
#include <algorithm>
#include <cstdio>

#include "command.h"
#include "document_file.h"
#include "platform/text_image.h"
#include "player.h"
#include "png_file.h"
#include "progress.h"
#include "slide_times.h"

namespace vlx {
namespace {

constexpr std::string_view help = R"(usage: vlx sheet [DOC] -o OUT.png [--size WxH] [--columns N] [--picture-position 0|1|2]

Plays DOC (the embedded document when left out) headless, as the saver would, and writes one
PNG with a frame from the middle of every slide, each labelled with the slide's name, in rows
of N (4 unless given). Each frame is WxH (384x216 unless given). The picture position is 0
stretch, 1 fit or 2 fill (the saver's default). On a terminal, a long sheet shows its progress.

OUT is replaced only once it is wholly written; a document that cannot be loaded ends with a
message and exit code 1.
)";

constexpr std::uint32_t gap = 8;            // pixels around and between the frames
constexpr std::uint32_t label_height = 26;  // pixels of the band under each frame
// Colours are 0xRRGGBB, the order in which put() takes them apart.
constexpr std::uint32_t background = 0x1C1C1C, band = 0x2A2A2A, label = 0xF0F0F0;

// The picture being built, as rows of RGBA bytes from the top down. The drawing methods all end in
// put(), which drops pixels outside the sheet, so a frame or label that reaches over the edge is
// cut off.
class Sheet {
public:
    // Widening to size_t before multiplying keeps a large sheet's byte count from wrapping at 32
    // bits.
    Sheet(std::uint32_t width, std::uint32_t height) : width_(width), height_(height), rgba_(std::size_t{width} * height * 4)
    {
        fill(0, 0, width, height, background);
    }
    void fill(std::uint32_t x0, std::uint32_t y0, std::uint32_t w, std::uint32_t h, std::uint32_t rgb)
    {
        for (std::uint32_t y = y0; y < std::min(y0 + h, height_); ++y)
            for (std::uint32_t x = x0; x < std::min(x0 + w, width_); ++x) put(x, y, rgb, 255);
    }
    void paste(std::uint32_t x0, std::uint32_t y0, const gfx::PixelImage& frame)
    {
        // The mask drops the top byte of the frame's pixel, and the pixel is laid down opaque
        // whatever that byte held.
        for (std::uint32_t y = 0; y < frame.height; ++y)
            for (std::uint32_t x = 0; x < frame.width; ++x) put(x0 + x, y0 + y, frame.at(x, y) & 0xFFFFFFu, 255);
    }
    // White text over what is there, by its coverage.
    void write(std::uint32_t x0, std::uint32_t y0, const platform::TextImage& text, std::uint32_t rgb)
    {
        for (std::uint32_t y = 0; y < text.height; ++y)
            for (std::uint32_t x = 0; x < text.width; ++x) put(x0 + x, y0 + y, rgb, text.coverage[y * text.width + x]);
    }
    [[nodiscard]] const std::vector<std::uint8_t>& rgba() const { return rgba_; }

private:
    void put(std::uint32_t x, std::uint32_t y, std::uint32_t rgb, std::uint32_t alpha)
    {
        if (x >= width_ || y >= height_ || alpha == 0) return;
        std::uint8_t* p = &rgba_[(std::size_t{y} * width_ + x) * 4];
        // Red, green and blue come from shifts of 16, 8 and 0. Each is a weighted mean of new and
        // old, and the 127 rounds it to nearest: 240 over 42 at alpha 128 is (30720 + 5334 + 127)
        // / 255 = 141.
        for (int c = 0; c < 3; ++c) {
            const std::uint32_t value = rgb >> (16 - 8 * c) & 0xFFu;
            p[c] = static_cast<std::uint8_t>((value * alpha + p[c] * (255 - alpha) + 127) / 255);
        }
        p[3] = 255;
    }

    std::uint32_t width_, height_;
    std::vector<std::uint8_t> rgba_;
};

int run(std::span<char* const> raw)
{
    const Arguments args(raw, {"-o", "--size", "--columns", "--picture-position"});
    if (args.positional().size() > 1) throw UsageError("expected at most one document");
    const auto out = args.value("-o");
    if (!out) throw UsageError("-o is required");
    const Size size = parse_size(args.value("--size").value_or("384x216"));
    const auto columns = static_cast<std::uint32_t>(parse_integer(args.value("--columns").value_or("4"), "--columns", 1, 64));
    const auto position =
        static_cast<std::int32_t>(parse_integer(args.value("--picture-position").value_or("2"), "--picture-position", 0, 2));

    const std::string doc = args.positional().empty() ? std::string() : args.positional()[0];
    const resources::SceneFile file = scene_file(doc);
    Player player(file.document(), document_name(doc), size.width, size.height, position, file.sources());
    const std::vector<SlideTimes> slides = slide_times(*player.record().show());
    if (slides.empty()) warn_no_slides(document_name(doc));

    // At least one cell is counted, so a document without slides still gives a sheet, of bare
    // background, and `across` is never zero in the division below.
    const auto count = static_cast<std::uint32_t>(std::max<std::size_t>(slides.size(), 1));
    // Rows are rounded up: 10 slides in 4 columns need (10 + 3) / 4 = 3. With 3 slides, only 3
    // columns are made.
    const std::uint32_t across = std::min(columns, count), down = (count + across - 1) / across;
    // A cell carries the gap to its right and below it; the extra gap in the sheet's size is the
    // left and top margin. Four frames of 384 make 4 * 392 + 8 = 1576 pixels.
    const std::uint32_t cell_w = size.width + gap, cell_h = size.height + label_height + gap;
    Sheet sheet(across * cell_w + gap, down * cell_h + gap);
    const platform::TextRenderer text(label_height * 6 / 10);

    Progress progress("vlx sheet", static_cast<double>(slides.size()), "slides");
    for (std::uint32_t i = 0; i < slides.size(); ++i) {
        player.play_to(std::max(slides[i].middle(), 0.0), 30, {});
        // With 4 across and the default size, slide index 5 lands in column 1, row 1, at x = 8 +
        // 392 = 400 and y = 8 + 250 = 258.
        const std::uint32_t x = gap + i % across * cell_w, y = gap + i / across * cell_h;
        sheet.paste(x, y, player.read_frame());
        sheet.fill(x, y + size.height, size.width, label_height, band);
        const platform::TextImage name = text.render(slides[i].name, size.width - 2 * gap);
        // Centres the name in the band: a text 18 high starts (26 - 18) / 2 = 4 down. The min
        // keeps the unsigned subtraction from wrapping when the text is taller than the band.
        sheet.write(x + gap, y + size.height + (label_height - std::min(name.height, label_height)) / 2, name, label);
        progress(i + 1);
    }
    // The size must match the one given to Sheet above, since rgba() holds exactly that many
    // pixels.
    write_png(*out, across * cell_w + gap, down * cell_h + gap, sheet.rgba());
    std::printf("%s\n", out->c_str());
    return 0;
}

}  // namespace

const Command sheet_command{"sheet", "a contact sheet: one labelled frame of every slide, as PNG", help, run};

}  // namespace vlx
