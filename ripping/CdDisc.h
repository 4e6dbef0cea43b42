#pragma once
// A disc's table of contents as libcdio reads it from a CD drive or from a cue/bin image. A
// "drive" is a path: a device such as "/dev/sr0", or a ".cue" file that stands in for a drive.
#include <QString>
#include <vector>

typedef struct _CdIo CdIo_t;

namespace songdeck::ripping {

inline constexpr int CdSectorsPerSecond = 75;
inline constexpr int CdSectorBytes = 2352;  // one raw audio sector: 588 stereo 16-bit frames
inline constexpr int CdFramesPerSector = 588;
inline constexpr int CdPregapSectors = 150;  // a logical sector number plus this is the address

// One track of the table of contents.
struct CdTrack {
    int Number = 0;      // the track number as the disc's table of contents gives it
    bool Audio = false;  // audio (CD-DA) track; anything else is a data track
    int StartLsn = 0;    // first sector, as a logical sector number (0 at the end of the pregap)
    int Sectors = 0;     // the track's length in sectors (for audio: the sectors to read)
};

struct DiscToc {
    int FirstTrack = 0;
    int LastTrack = 0;
    int LeadoutLsn = 0;           // first sector after the last track
    std::vector<CdTrack> Tracks;  // in table-of-contents order, FirstTrack .. LastTrack

    bool IsEmpty() const { return Tracks.empty(); }
    // The track with this table-of-contents number, or null.
    const CdTrack* Track(int number) const;
};

// A track length as the ripper's list shows it: "mm:ss", minutes counted past 59 ("74:12").
QString FormatTrackLength(int sectors);

// True when the drive path names a cue sheet (a disc image) rather than a device.
bool IsCueImage(const QString& drive);

// An open drive or image; closes it when it goes.
class CdSource {
public:
    CdSource() = default;
    explicit CdSource(const QString& drive);
    ~CdSource();
    CdSource(const CdSource&) = delete;
    CdSource& operator=(const CdSource&) = delete;
    CdSource(CdSource&& other) noexcept;
    CdSource& operator=(CdSource&& other) noexcept;

    bool IsOpen() const { return cdio_ != nullptr; }
    bool IsImage() const { return image_; }
    // True when a disc with a readable table of contents is present.
    bool HasDisc() const;
    // Reads the table of contents; an empty table when there is no readable one.
    DiscToc ReadToc() const;
    CdIo_t* Handle() const { return cdio_; }

private:
    CdIo_t* cdio_ = nullptr;
    bool image_ = false;
};

// Opens the drive and reads its table of contents; empty when either fails.
DiscToc ReadDiscToc(const QString& drive);

}  // namespace songdeck::ripping
