// The software mixer: every playing voice is resampled to the output rate (linear interpolation
// on a 32.32 fixed-point cursor; a voice at the output rate is copied sample for sample), scaled by
// its volume, pan and 3D gains, summed in float and clipped to 16 bits. The per-sample loops are in
// MixKernels.cpp; this file walks each voice through its buffer (wrapping or stopping at the end)
// and fires its notifications.
#include <algorithm>
#include <cmath>

#include "platform/dsound/DsoundInternal.h"
#include "platform/dsound/MixKernels.h"

namespace dsound {

namespace {

// A source fully to one side attenuates the far channel by this many hundredths of a decibel.
constexpr float kSpatialPanHundredths = 1000.0f;

D3DVECTOR Sub(const D3DVECTOR& a, const D3DVECTOR& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float Dot(const D3DVECTOR& a, const D3DVECTOR& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
D3DVECTOR Cross(const D3DVECTOR& a, const D3DVECTOR& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
D3DVECTOR Normalized(const D3DVECTOR& v, const D3DVECTOR& fallback) {
    float len = std::sqrt(Dot(v, v));
    if (len < 1e-12f) return fallback;
    return {v.x / len, v.y / len, v.z / len};
}

}  // namespace

float GainFromHundredthsDb(LONG hundredths) {
    if (hundredths <= DSBVOLUME_MIN) return 0.0f;
    if (hundredths >= 0) return 1.0f;
    return static_cast<float>(std::pow(10.0, hundredths / 2000.0));
}

void VoiceGains(const Voice& voice, const Listener3D& listener, float* left, float* right) {
    float l = 1.0f;
    float r = 1.0f;
    if (voice.flags & DSBCAPS_CTRLVOLUME) {
        float g = GainFromHundredthsDb(voice.volume);
        l *= g;
        r *= g;
    }
    if (voice.flags & DSBCAPS_CTRLPAN) {
        if (voice.pan > 0) l *= GainFromHundredthsDb(-voice.pan);
        if (voice.pan < 0) r *= GainFromHundredthsDb(voice.pan);
    }
    const DS3DBUFFER& p = voice.spatial.current;
    if ((voice.flags & DSBCAPS_CTRL3D) && p.dwMode != DS3DMODE_DISABLE) {
        const DS3DLISTENER& li = listener.current;
        D3DVECTOR rel;
        float side;
        if (p.dwMode == DS3DMODE_HEADRELATIVE) {
            rel = p.vPosition;
            side = rel.x;
        } else {
            rel = Sub(p.vPosition, li.vPosition);
            D3DVECTOR front = Normalized(li.vOrientFront, {0, 0, 1});
            D3DVECTOR top = li.vOrientTop;
            float along = Dot(top, front);
            top = Normalized({top.x - along * front.x, top.y - along * front.y, top.z - along * front.z}, {0, 1, 0});
            // Left-handed axes: x right, y up, z front, so right = top x front.
            side = Dot(rel, Cross(top, front));
        }
        float distance = std::sqrt(Dot(rel, rel));
        float minDistance = std::max(p.flMinDistance, 1e-6f);
        float maxDistance = std::max(p.flMaxDistance, minDistance);
        float attenuation;
        if (distance > maxDistance && (voice.flags & DSBCAPS_MUTE3DATMAXDISTANCE)) {
            attenuation = 0.0f;
        } else {
            float d = std::clamp(distance, minDistance, maxDistance);
            float rolloff = std::max(li.flRolloffFactor, 0.0f);
            attenuation = minDistance / (minDistance + rolloff * (d - minDistance));
        }
        float s = distance > 1e-6f ? std::clamp(side / distance, -1.0f, 1.0f) : 0.0f;
        LONG farSide = static_cast<LONG>(-std::fabs(s) * kSpatialPanHundredths);
        l *= attenuation * (s > 0 ? GainFromHundredthsDb(farSide) : 1.0f);
        r *= attenuation * (s < 0 ? GainFromHundredthsDb(farSide) : 1.0f);
    }
    *left = l;
    *right = r;
}

void Voice::StopPlaying() {
    playing = false;
    for (const DSBPOSITIONNOTIFY& n : notifications) {
        if (n.dwOffset == DSBPN_OFFSETSTOP) SignalNotification(n.hEventNotify);
    }
}

void MixVoice(Voice& voice, const Listener3D& listener, float* accum, DWORD frames, DWORD outRate) {
    if (!voice.playing || voice.lost || voice.frames == 0 || outRate == 0) return;
    float gl, gr;
    VoiceGains(voice, listener, &gl, &gr);
    const std::uint64_t step = (static_cast<std::uint64_t>(voice.Rate()) << 32) / outRate;
    const std::uint64_t total = static_cast<std::uint64_t>(voice.frames) << 32;
    if (step == 0) return;
    const std::uint8_t* data = voice.samples->data();
    const SegmentMixer segment = SegmentMixerFor(voice.format.nChannels, voice.format.wBitsPerSample);
    const bool silent = gl == 0.0f && gr == 0.0f;

    const DWORD startFrame = static_cast<DWORD>(voice.position >> 32);
    std::uint64_t passed = 0;  // frames the cursor moved over, unwrapped
    bool ended = false;
    DWORD done = 0;
    while (done < frames) {
        std::uint64_t remain = total - voice.position;
        std::uint64_t untilEnd = (remain + step - 1) / step;
        DWORD count = static_cast<DWORD>(std::min<std::uint64_t>(frames - done, untilEnd));
        DWORD wrapFrame = voice.looping ? 0 : voice.frames - 1;
        if (!silent) segment(data, voice.frames, voice.position, step, count, wrapFrame, gl, gr, accum + 2 * done);
        std::uint64_t before = voice.position >> 32;
        voice.position += static_cast<std::uint64_t>(count) * step;
        passed += (voice.position >> 32) - before;
        done += count;
        if (voice.position >= total) {
            if (voice.looping) {
                voice.position -= total;
            } else {
                ended = true;
                break;
            }
        }
    }
    if (ended) passed = voice.frames - startFrame;

    for (const DSBPOSITIONNOTIFY& n : voice.notifications) {
        if (n.dwOffset == DSBPN_OFFSETSTOP || voice.format.nBlockAlign == 0) continue;
        DWORD target = n.dwOffset / voice.format.nBlockAlign;
        std::uint64_t distance = (static_cast<std::uint64_t>(target) + voice.frames - startFrame) % voice.frames;
        if (distance < passed) SignalNotification(n.hEventNotify);
    }
    if (ended) {
        // A buffer that plays to its end without looping stops there with its cursor back at 0.
        voice.position = 0;
        voice.StopPlaying();
    }
}

DeviceState::DeviceState() {
    primaryFormat.wFormatTag = WAVE_FORMAT_PCM;
    primaryFormat.nChannels = 2;
    primaryFormat.nSamplesPerSec = 44100;
    primaryFormat.wBitsPerSample = 16;
    primaryFormat.nBlockAlign = 4;
    primaryFormat.nAvgBytesPerSec = 44100 * 4;
    listener.current.dwSize = sizeof(DS3DLISTENER);
    listener.current.vOrientFront = {0, 0, 1};
    listener.current.vOrientTop = {0, 1, 0};
    listener.current.flDistanceFactor = DS3D_DEFAULTDISTANCEFACTOR;
    listener.current.flRolloffFactor = DS3D_DEFAULTROLLOFFFACTOR;
    listener.current.flDopplerFactor = DS3D_DEFAULTDOPPLERFACTOR;
}

void DeviceState::MixLocked(std::int16_t* out, DWORD frames, DWORD rate, WORD channels) {
    scratch.assign(static_cast<std::size_t>(frames) * 2, 0.0f);
    for (Voice* voice : voices) MixVoice(*voice, listener, scratch.data(), frames, rate);
    ClipToPcm16(scratch.data(), frames, channels, out);
}

void DeviceState::LoseAllLocked() {
    outputLost = true;
    for (Voice* voice : voices) {
        if (voice->playing) voice->StopPlaying();
        voice->lost = true;
        // The sound memory goes with the device: it must be refilled after Restore.
        if (voice->samples) {
            std::fill(voice->samples->begin(), voice->samples->end(),
                      static_cast<std::uint8_t>(voice->format.wBitsPerSample == 8 ? 0x80 : 0));
        }
    }
}

void DeviceState::CheckOutputLocked() {
    if (backend && outputOpen && !outputLost && !backend->Alive()) LoseAllLocked();
}

}  // namespace dsound
