#pragma once
// The rip settings' format for one output kind, written into the format properties of the ripping
// or the converting component (both name them alike: OutputKind, Mp3Bitrate, ..., WmaFormatIndex).
// Only the properties of that kind are set; the others keep their values.
#include "common/RipSettings.h"
#include "ripping/AudioEncoder.h"

namespace songdeck::ripping {

template <typename Component>
void SetFormatProperties(Component& c, OutputKind kind, const RipSettings& rip)
{
    c.OutputKind = int(kind);
    switch (kind) {
    case OutputKind::Mp3:
        c.Mp3Bitrate = rip.Mp3BitrateKbps();
        c.Mp3MaxVbrBitrate = rip.Mp3MaxVbrBitrateKbps();
        c.Mp3Vbr = rip.RipMp3Vbr;
        c.Mp3VbrQuality = rip.RipMp3VbrQuality;
        break;
    case OutputKind::Wav:
        c.WavSampleRate = rip.WavSampleRate();
        c.WavBits = decltype(c.WavBits)(rip.WavBits());
        c.WavChannels = decltype(c.WavChannels)(rip.WavChannels());
        break;
    case OutputKind::Wma:
        c.WmaCodecIndex = rip.RipWmaCodecIndex;
        c.WmaFormatIndex = rip.RipWmaFormatIndex;
        break;
    }
}

}  // namespace songdeck::ripping
