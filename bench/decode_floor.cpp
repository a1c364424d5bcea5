// One pass of libvorbisfile over Music.ogg with nothing else (no storing, no
// conversion): what decoding the music costs in all, which the show now
// spends while it plays rather than at start-up.
#include <benchmark/benchmark.h>

#include "shell/assets.h"
#include "tests/vorbis_reference.h"

static void DecodeMusicOgg(benchmark::State& state)
{
    const EmbeddedFile& music = FindEmbeddedFile("Music.ogg");
    for (auto _ : state) {
        ReferenceVorbis ref = DecodeReferenceVorbis(music.Data, music.Size, false);
        if (!ref.Read) {
            state.SkipWithError("Music.ogg does not decode");
            break;
        }
        benchmark::DoNotOptimize(ref.Frames);
    }
}
BENCHMARK(DecodeMusicOgg)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
