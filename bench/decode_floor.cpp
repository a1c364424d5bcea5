// The floor of start-up: decoding Music.ogg with libvorbisfile and nothing
// else (no storing, no conversion). make bench compares the program's
// start-up time with it.
#include <benchmark/benchmark.h>
#include <vorbis/vorbisfile.h>

#include <cstdio>

#include "shell/assets.h"

static void DecodeMusicOgg(benchmark::State& state)
{
    const EmbeddedFile& music = FindEmbeddedFile("Music.ogg");
    for (auto _ : state) {
        // A read-only stream over the embedded bytes.
        FILE* in = fmemopen(const_cast<uint8_t*>(music.Data), music.Size, "rb");
        OggVorbis_File file;
        if (!in || ov_open_callbacks(in, &file, nullptr, 0, OV_CALLBACKS_NOCLOSE) != 0) {
            state.SkipWithError("Music.ogg does not open");
            break;
        }
        long frames = 0, n;
        float** pcm;
        int link;
        while ((n = ov_read_float(&file, &pcm, 4096, &link)) > 0)
            frames += n;
        benchmark::DoNotOptimize(frames);
        ov_clear(&file);
        std::fclose(in);
    }
}
BENCHMARK(DecodeMusicOgg)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
