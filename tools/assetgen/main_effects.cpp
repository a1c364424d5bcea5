// Writes the five sound effects into the folder given.
#include "tools/assetgen/assetgen.h"

#include <cstdio>

// Makes, encodes and writes one catalogue entry at a time, stopping with status 1 at the first
// failure and leaving earlier files in place.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: assetgen-effects OUTDIR\n");
        return 2;
    }
    for (int i = 0; i < EffectCatalogueCount; i++) {
        const SoundEntry& e = EffectCatalogue[i];
        Pcm pcm = e.Make();
        // The serial follows the catalogue index, so reordering entries changes the Ogg bytes.
        std::vector<uint8_t> bytes = e.Ogg ? EncodeOgg(pcm, 0.4f, 1000u + uint32_t(i)) : EncodeWav(pcm);
        if (bytes.empty() || !WriteFile(std::string(argv[1]) + "/" + e.Name, bytes)) {
            std::fprintf(stderr, "%s: cannot encode or write\n", e.Name);
            return 1;
        }
    }
    return 0;
}
