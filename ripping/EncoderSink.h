#pragma once
// The sink that turns a rip into an audio file: the ripping component's PCM goes to the shared
// encoder of the rip's output kind (MP3, WAV or WMA), with the format settings of its RipTarget.
// The file appears under its name only once it is complete (AudioEncoder's rule), so a cancelled
// or failed rip leaves nothing under that name, and a file it replaces stays until then.
#include "ripping/AudioEncoder.h"
#include "ripping/PcmSink.h"

namespace songdeck::ripping {

// The encoder settings a rip target asks for.
EncoderSettings EncoderSettingsFor(const RipTarget& target);

// The sink for one track; null (with the reason) for an output kind that cannot be written here.
std::unique_ptr<PcmSink> MakeEncoderSink(const RipTarget& target, QString* error);

}  // namespace songdeck::ripping
