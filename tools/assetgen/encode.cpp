// Encoders for the generated files, memory to memory, plus one file writer.
#include "tools/assetgen/assetgen.h"

#include <png.h>
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdio>
#include <cstring>

// Turns pictures and sound held in memory into PNG, WAV and Ogg Vorbis bytes. EncodePng packs
// pixels into rows and WritePngRows passes them to libpng, whose write callback appends to a
// vector; EncodeOgg runs samples through Vorbis blocks, packets and Ogg pages. The PNG and Ogg
// encoders report failure as an empty vector, so callers test for that before WriteFile.
Image MakeImage(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    Image im;
    im.W = w;
    im.H = h;
    im.Rgba.resize(size_t(w) * h * 4);
    for (size_t i = 0; i < size_t(w) * h; i++) {
        im.Rgba[i * 4] = r;
        im.Rgba[i * 4 + 1] = g;
        im.Rgba[i * 4 + 2] = b;
        im.Rgba[i * 4 + 3] = a;
    }
    return im;
}

// Overwrites all four bytes with no blending. Points outside the picture are dropped, so shapes
// may run over an edge.
void SetPixel(Image& im, int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    if (x < 0 || y < 0 || x >= im.W || y >= im.H)
        return;
    uint8_t* p = PixelAt(im, x, y);
    p[0] = r;
    p[1] = g;
    p[2] = b;
    p[3] = a;
}

static void PngAppend(png_structp png, png_bytep data, png_size_t len)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + len);
}

// Nothing to flush in memory, yet it has to exist: given a null flush function, libpng may fall
// back to its stdio one, which takes the io pointer for a FILE.
static void PngFlush(png_structp) { }

// Rows already packed in the file's own layout.
static std::vector<uint8_t> WritePngRows(int w, int h, int colorType, int depth, const std::vector<png_color>& palette,
    const std::vector<std::vector<uint8_t>>& rows)
{
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here, so a failure in any later call ends in this
    // branch.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, PngAppend, PngFlush);
    png_set_IHDR(
        png, info, w, h, depth, colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The palette has to be set before png_write_info, which writes the chunks that precede the
    // pixels.
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE(png, info, palette.data(), int(palette.size()));
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    for (auto& row : rows)
        png_write_row(png, const_cast<png_bytep>(row.data()));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::vector<uint8_t> EncodePng(const Image& im, PngKind kind)
{
    std::vector<std::vector<uint8_t>> rows(im.H);
    std::vector<png_color> palette;
    if (kind == PngKind::Palette4) {
        std::vector<uint32_t> colors;
        for (int y = 0; y < im.H; y++) {
            auto& row = rows[y];
            // Two pixels share a byte and an odd width rounds up: 5 pixels take 3 bytes, the last
            // low half staying 0.
            row.assign((im.W + 1) / 2, 0);
            for (int x = 0; x < im.W; x++) {
                const uint8_t* p = PixelAt(im, x, y);
                // Alpha is left out of the key, so pixels differing only in alpha share one
                // palette entry.
                uint32_t c = p[0] | p[1] << 8 | p[2] << 16;
                size_t idx = 0;
                while (idx < colors.size() && colors[idx] != c)
                    idx++;
                if (idx == colors.size()) {
                    // A 4-bit index reaches 16 colours; a seventeenth fails the whole encode
                    // instead of being approximated.
                    if (colors.size() == 16)
                        return {};
                    colors.push_back(c);
                    palette.push_back({ p[0], p[1], p[2] });
                }
                // The left pixel goes in the high half: indexes 3 and 10 give 0x3A.
                row[x / 2] |= uint8_t(idx << (x % 2 ? 0 : 4));
            }
        }
        return WritePngRows(im.W, im.H, PNG_COLOR_TYPE_PALETTE, 4, palette, rows);
    }
    int channels = kind == PngKind::Rgba ? 4 : 3;
    for (int y = 0; y < im.H; y++) {
        rows[y].resize(size_t(im.W) * channels);
        for (int x = 0; x < im.W; x++)
            std::memcpy(&rows[y][size_t(x) * channels], PixelAt(im, x, y), channels);
    }
    return WritePngRows(im.W, im.H, kind == PngKind::Rgba ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, 8, palette, rows);
}

bool DecodePng(const std::vector<uint8_t>& bytes, Image& out)
{
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, bytes.data(), bytes.size()))
        return false;
    // Set between the two read calls, this makes libpng convert whatever the file holds to 8-bit
    // RGBA, the layout of Image.
    img.format = PNG_FORMAT_RGBA;
    out = MakeImage(int(img.width), int(img.height));
    // If this stage fails, out has already been replaced by a picture of the file's size, so use
    // it only on true.
    if (!png_image_finish_read(&img, nullptr, out.Rgba.data(), 0, nullptr)) {
        png_image_free(&img);
        return false;
    }
    return true;
}

// Lowest byte first whatever the host's byte order: 0x12345678 becomes 78 56 34 12.
static void Put32(std::vector<uint8_t>& v, uint32_t x)
{
    for (int i = 0; i < 4; i++)
        v.push_back(uint8_t(x >> (8 * i)));
}

static void Put16(std::vector<uint8_t>& v, uint16_t x)
{
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
}

std::vector<uint8_t> EncodeWav(const Pcm& pcm)
{
    uint32_t dataBytes = uint32_t(pcm.Samples.size() * 2);
    std::vector<uint8_t> v;
    v.insert(v.end(), { 'R', 'I', 'F', 'F' });
    // The RIFF size counts what follows it: WAVE, the fmt header and body, the data header and the
    // samples. One second of 44100 Hz stereo has 176400 data bytes, giving 176438.
    Put32(v, 4 + 8 + 18 + 8 + dataBytes);
    v.insert(v.end(), { 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ' });
    Put32(v, 18);
    Put16(v, 1); // PCM
    Put16(v, uint16_t(pcm.Channels));
    Put32(v, uint32_t(pcm.Rate));
    Put32(v, uint32_t(pcm.Rate * pcm.Channels * 2));
    Put16(v, uint16_t(pcm.Channels * 2));
    Put16(v, 16);
    Put16(v, 0); // cbSize: what makes the chunk 18 bytes
    v.insert(v.end(), { 'd', 'a', 't', 'a' });
    Put32(v, dataBytes);
    for (int16_t s : pcm.Samples)
        Put16(v, uint16_t(s));
    return v;
}

static void AppendPage(std::vector<uint8_t>& out, const ogg_page& pg)
{
    out.insert(out.end(), pg.header, pg.header + pg.header_len);
    out.insert(out.end(), pg.body, pg.body + pg.body_len);
}

std::vector<uint8_t> EncodeOgg(const Pcm& pcm, float quality, uint32_t serial)
{
    std::vector<uint8_t> out;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, pcm.Channels, pcm.Rate, quality) != 0) {
        vorbis_info_clear(&vi);
        return out;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, int(serial));
    ogg_packet hdr, comm, code;
    vorbis_analysis_headerout(&vd, &vc, &hdr, &comm, &code);
    ogg_stream_packetin(&os, &hdr);
    ogg_stream_packetin(&os, &comm);
    ogg_stream_packetin(&os, &code);
    ogg_page pg;
    // Flushing forces the three header packets out now, so audio starts on a fresh page as Vorbis
    // in Ogg requires.
    while (ogg_stream_flush(&os, &pg))
        AppendPage(out, pg);

    size_t frames = pcm.Samples.size() / pcm.Channels;
    const size_t chunk = 4096;
    // Runs one round past the samples: 10000 frames go in as 4096, 4096, 1808 and then 0.
    for (size_t at = 0;; at += chunk) {
        size_t n = at < frames ? std::min(chunk, frames - at) : 0;
        if (n > 0) {
            float** buf = vorbis_analysis_buffer(&vd, int(n));
            for (size_t i = 0; i < n; i++)
                for (int c = 0; c < pcm.Channels; c++)
                    buf[c][i] = pcm.Samples[(at + i) * pcm.Channels + c] / 32768.0f;
        }
        // Writing 0 frames marks the end of the stream, which lets the encoder release its last
        // blocks; hence the break comes only after they are drained.
        vorbis_analysis_wrote(&vd, int(n));
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            // No packet is taken here because the bitrate engine hands them out below.
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &pg))
                    AppendPage(out, pg);
            }
        }
        if (n == 0)
            break;
    }
    while (ogg_stream_flush(&os, &pg))
        AppendPage(out, pg);
    // The info is cleared last, since the encoder state set up from it refers to it.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first so the file is closed even after a short write; its result counts because
    // buffered bytes may fail only then.
    return std::fclose(f) == 0 && ok;
}
