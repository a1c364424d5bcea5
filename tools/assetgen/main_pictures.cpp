// Writes every picture of the catalogue into the folder given.
#include "tools/assetgen/assetgen.h"

#include <cstdio>

// Makes, checks, encodes and writes each picture in turn, stopping with status 1 at the first
// failure; earlier files stay.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: assetgen-pictures OUTDIR\n");
        return 2;
    }
    for (int i = 0; i < PictureCatalogueCount; i++) {
        const PictureEntry& e = PictureCatalogue[i];
        Image im = e.Make();
        if (im.W != e.W || im.H != e.H) {
            std::fprintf(stderr, "%s: made %d x %d, wanted %d x %d\n", e.Name, im.W, im.H, e.W, e.H);
            return 1;
        }
        // Empty also when a Palette4 picture has more than 16 colours, so that ends the run under
        // the message below.
        std::vector<uint8_t> png = EncodePng(im, e.Kind);
        if (png.empty() || !WriteFile(std::string(argv[1]) + "/" + e.Name + ".png", png)) {
            std::fprintf(stderr, "%s: cannot encode or write\n", e.Name);
            return 1;
        }
    }
    return 0;
}
