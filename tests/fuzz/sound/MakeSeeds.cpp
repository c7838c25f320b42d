// Writes the seed inputs of the sound fuzz targets: small WAVE images and a short Ogg track.
// Usage: make_sound_seeds <seeds directory>
#include <sys/stat.h>
#include <cstdio>
#include <string>

#include "tests/unit/sound/SoundTestSupport.h"

using namespace soundtest;

int main(int argc, char** argv) {
    if (argc < 2) return 1;
    std::string root = argv[1];
    ::mkdir((root + "/wave_fuzz").c_str(), 0755);
    ::mkdir((root + "/music_fuzz").c_str(), 0755);
    Bytes extra = PcmFormat(1, 8000, 8);
    extra[0] = 2;
    PutU16(extra, 2);
    extra.push_back(1);
    extra.push_back(2);
    bool ok =
        WriteFile(root + "/wave_fuzz/pcm16_stereo.wav", PcmWave(2, 22050, 16, Samples16({1, -1, 300, -300, 5, 6})));
    ok &= WriteFile(root + "/wave_fuzz/pcm8_list.wav",
                    RiffWave({{"fmt ", PcmFormat(1, 11025, 8)}, {"LIST", Bytes(5, 'x')}, {"data", Bytes(9, 0x90)}}));
    ok &= WriteFile(root + "/wave_fuzz/extra_format.wav", RiffWave({{"fmt ", extra}, {"data", Bytes(4, 0x10)}}));
    ok &= WriteFile(root + "/music_fuzz/short.ogg", EncodeOgg(2048, 3));
    return ok ? 0 : 1;
}
