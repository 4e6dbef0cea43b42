#include "library/TrackOrder.h"

#include "library/LibraryListModel.h"
#include "library/LibraryText.h"

#include <algorithm>

namespace songdeck::library {
namespace {

// Room for the digits of a whole track number (at most 32767).
constexpr qsizetype NumberRoom = 8;

// The text the Track column shows for a track, without allocating: a whole number's digits
// written into digits, any other text as it stands.
QStringView shownTrack(QStringView track, char16_t (&digits)[NumberRoom])
{
    int n = WholeTrackNumber(track);
    if (n < 0)
        return track;
    qsizetype first = NumberRoom;
    do {
        digits[--first] = char16_t(u'0' + n % 10);
        n /= 10;
    } while (n != 0);
    return QStringView(digits + first, NumberRoom - first);
}

// A key is NaturalCompare's view of the shown text as a string of bits, most significant first:
// each character its case-folded code unit (16 bits), each run of digits the code of "0" and
// then the run's value (24 bits). Comparing those strings compares as NaturalCompare does, and
// so does comparing their first 63 bits: keys that differ order their tracks. A run too large
// for its field stands as the field's largest value and ends the key, since runs of different
// values share it and only the texts can tell what follows them apart. Bit 0 says that the whole
// text is in the key, so that two such equal keys stand for equal texts.
class KeyWriter {
public:
    // Appends a field; false once the key is full (the field's leading bits that fit are kept).
    bool put(quint64 value, int width)
    {
        const int room = StreamBits - used_;
        if (width > room) {
            bits_ |= (value >> (width - room)) << 1;
            used_ = StreamBits;
            exact_ = false;
            return false;
        }
        used_ += width;
        bits_ |= value << (StreamBits - used_ + 1);
        return true;
    }
    // Appends a run of digits; false once the key is full or the run did not fit its field.
    bool putRun(quint64 value)
    {
        const bool fits = value < RunCap;
        if (!fits) {  // kept as large as it may be: the texts decide among such
            value = RunCap;
            exact_ = false;
        }
        return put(u'0', CharBits) && put(value, RunBits) && fits;
    }
    // A zero unit would stand as the end of a text does.
    void inexact() { exact_ = false; }
    TrackKey key() const { return bits_ | TrackKey(exact_); }

    static constexpr int CharBits = 16;
    static constexpr int RunBits = 24;

private:
    static constexpr int StreamBits = 63;
    static constexpr quint64 RunCap = (quint64(1) << RunBits) - 1;
    TrackKey bits_ = 0;
    int used_ = 0;
    bool exact_ = true;
};

bool isAsciiDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

}  // namespace

int CompareTracks(QStringView a, QStringView b)
{
    char16_t da[NumberRoom], db[NumberRoom];
    return NaturalCompare(shownTrack(a, da), shownTrack(b, db));
}

TrackKey TrackKeyOf(QStringView track)
{
    KeyWriter key;
    if (const int n = WholeTrackNumber(track); n >= 0) {
        key.putRun(quint64(n));
        return key.key();
    }
    for (qsizetype i = 0; i < track.size();) {
        if (!isAsciiDigit(track[i])) {
            const char16_t c = track[i].toCaseFolded().unicode();
            if (c == 0)
                key.inexact();
            if (!key.put(c, KeyWriter::CharBits))
                break;
            ++i;
            continue;
        }
        quint64 value = 0;
        for (; i < track.size() && isAsciiDigit(track[i]); ++i)
            value = std::min<quint64>(value * 10 + (track[i].unicode() - u'0'), quint64(1) << 32);
        if (!key.putRun(value))
            break;
    }
    return key.key();
}

int CompareTrackKeys(TrackKey ka, QStringView a, TrackKey kb, QStringView b)
{
    if ((ka >> 1) != (kb >> 1))
        return ka < kb ? -1 : 1;
    if (ka & kb & 1)
        return 0;
    return CompareTracks(a, b);
}

}  // namespace songdeck::library
