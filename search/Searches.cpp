#include "search/Searches.h"

#include "common/Global.h"
#include "platform/Helpers.h"
#include "platform/RegularFile.h"
#include "platform/SafeFile.h"

#include <QFile>

namespace songdeck::search {
namespace {

const QByteArray Magic = QByteArrayLiteral("SONGDECK-SCF 1 ");

QString escaped(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (QChar c : value) {
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else
            out += c;
    }
    return out;
}

QString unescaped(const QString& line)
{
    QString out;
    out.reserve(line.size());
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c != QLatin1Char('\\') || i + 1 == line.size()) {
            out += c;
            continue;
        }
        const QChar next = line[++i];
        out += next == QLatin1Char('r')   ? QChar(QLatin1Char('\r'))
               : next == QLatin1Char('n') ? QChar(QLatin1Char('\n'))
                                          : next;
    }
    return out;
}

// Calls line(bytes) for each line of a file: a line ends at a CR, and the byte after the CR (its
// LF) is dropped; text after the last CR is no line.
template <class Line>
void forEachLine(QByteArrayView data, Line&& line)
{
    qsizetype start = 0;
    for (qsizetype i = 0; i < data.size(); ++i) {
        if (data[i] != '\r')
            continue;
        line(data.sliced(start, i - start));
        ++i;  // the LF
        start = i + 1;
    }
}

}  // namespace

const QString Searches::CacheFileNames[3] = {QStringLiteral("sf1.scf"), QStringLiteral("sf2.scf"),
                                             QStringLiteral("sf3.scf")};

QByteArray EncodeSearchCache(const QString& stamp, const QStringList& values)
{
    QByteArray out = Magic + stamp.toUtf8() + "\r\n";
    for (const QString& v : values)
        out += escaped(v).toUtf8() + "\r\n";
    return out;
}

namespace {

// Where the values of a cache file written at stamp begin, and how many there are; -1 for a
// stale file or one not in this form.
qsizetype valuesStart(const QByteArray& data, const QString& stamp, qsizetype* count)
{
    *count = 0;
    const qsizetype firstEnd = data.indexOf('\r');
    if (stamp.isEmpty() || firstEnd < 0 || QByteArrayView(data).first(firstEnd) != Magic + stamp.toUtf8())
        return -1;
    const qsizetype start = firstEnd + 2;
    if (start < data.size())
        forEachLine(QByteArrayView(data).sliced(start), [count](QByteArrayView) { ++*count; });
    return start;
}

void decodeValues(QByteArrayView lines, QStringList& values)
{
    forEachLine(lines, [&values](QByteArrayView line) {
        const QString value = QString::fromUtf8(line);
        values.append(value.contains(QLatin1Char('\\')) ? unescaped(value) : value);
    });
}

}  // namespace

QStringList DecodeSearchCache(const QByteArray& data, const QString& stamp)
{
    QStringList values;
    qsizetype count = 0;
    const qsizetype start = valuesStart(data, stamp, &count);
    if (count > 0)
        decodeValues(QByteArrayView(data).sliced(start), values);
    return values;
}

Searches::Searches(SearchState& state, const Global& global) : state_(state), global_(global)
{
    for (auto& r : results_)
        r = std::make_unique<SearchResultModel>();
}

Searches::~Searches() = default;

QString Searches::cachePath(int i) const
{
    return AddBackslash(global_.LibraryFolder) + CacheFileNames[i];
}

void Searches::LoadSearchCache(const QString& stamp)
{
    ResetSearch();
    SearchState& s = state_;
    s.ArtistCacheOk = s.AlbumCacheOk = s.TitleCacheOk = false;
    s.BuildSearchArrays = true;
    if (global_.LibraryFolder.isEmpty())
        return;
    SearchValueList* const lists[3] = {&s.SearchArtists, &s.SearchAlbums, &s.SearchTitles};
    bool* const ok[3] = {&s.ArtistCacheOk, &s.AlbumCacheOk, &s.TitleCacheOk};
    for (int i = 0; i < 3; ++i) {
        QFile file(cachePath(i));
        if (!platform::OpenRegularFile(file, QIODevice::ReadOnly))
            return;  // a missing file ends the reading; what was read stays
        // The values are made from the file's text when the search first needs them.
        const QByteArray data = file.readAll();
        qsizetype count = 0;
        const qsizetype start = valuesStart(data, stamp, &count);
        lists[i]->SetLater(
            count, [data, start](QStringList& values) { decodeValues(QByteArrayView(data).sliced(start), values); });
        *ok[i] = lists[i]->Count() > 0;
        if (!*ok[i]) {  // a file without values: the lists read before go too
            for (int k = 0; k < i; ++k) {
                lists[k]->Clear();
                *ok[k] = false;
            }
            return;
        }
    }
    s.BuildSearchArrays = false;
    s.SearchArraysDirty = false;
}

void Searches::SaveSearchCache(const QString& stamp)
{
    if (global_.LibraryFolder.isEmpty())
        return;
    const SearchValueList* const lists[3] = {&state_.SearchArtists, &state_.SearchAlbums, &state_.SearchTitles};
    for (int i = 0; i < 3; ++i) {
        // A failed write leaves the older file, which the next load finds stale. A link (a
        // library copied as links into another) gets a file of its own: the cache it led to is
        // the other library's.
        platform::WriteFileSafely(cachePath(i), EncodeSearchCache(stamp, lists[i]->Values()), nullptr,
                                  platform::AtLink::OwnFile);
    }
    state_.BuildSearchArrays = false;
    state_.SearchArraysDirty = false;
}

}  // namespace songdeck::search
