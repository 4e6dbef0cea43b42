#pragma once
// Small helpers around the FFmpeg libraries that the encoders and the converter share.
#include "ripping/AudioEncoder.h"

extern "C" {
#include <libavutil/samplefmt.h>
}

#include <QString>

namespace songdeck::ripping::ffmpeg {

// FFmpeg's text for an error code ("Invalid data found when processing input").
QString ErrorText(int code);

// A local file as FFmpeg opens it: always through its file protocol, so that no name can
// select another protocol (a name with a ":" in it, or one that looks like an address).
QByteArray FileUrl(const QString& path);

AVSampleFormat ToAv(SampleFormat format);
// False for a layout the encoders do not take.
bool FromAv(AVSampleFormat av, SampleFormat& format);

}  // namespace songdeck::ripping::ffmpeg
