// The inner loops of the software mixer, one block of output frames at a time. They compute
// exactly what a plain per-sample loop would (the same float operations in the same order for
// every output sample), with the samples converted and summed four at a time where the
// processor has SSE2 (every x86-64 does) and a plain loop elsewhere and for the last frames.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/dsound/DirectSound8.h"

namespace dsound {

// Adds `count` frames of one voice into the stereo accumulator (count x 2 floats, left then
// right). `position` is the play cursor in frames, 32.32 fixed point, and stays below `frames`
// for every frame mixed (the caller splits the mix where the buffer ends); it advances by `step`
// per output frame. Each output sample is a linear interpolation between the source frame at the
// cursor and the next one, where the frame after the buffer's last is `wrapFrame`; a cursor on a
// whole frame that advances by exactly one frame copies the samples. Samples are scaled by gl
// (left) and gr (right); a mono source feeds both sides.
using SegmentMixer = void (*)(const std::uint8_t* data, DWORD frames, std::uint64_t position, std::uint64_t step,
                              DWORD count, DWORD wrapFrame, float gl, float gr, float* accum);

// The segment mixer of a PCM format: 1 or 2 channels, 8 (unsigned) or 16 (signed) bits.
SegmentMixer SegmentMixerFor(WORD channels, WORD bitsPerSample);

// Converts the accumulator (frames x 2 floats, nominally -1 to 1) to 16-bit samples: stereo as
// it is, mono as the mean of the two sides. Values beyond full scale clip; NaN gives 0.
void ClipToPcm16(const float* accum, DWORD frames, WORD channels, std::int16_t* out);

}  // namespace dsound
