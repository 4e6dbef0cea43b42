/*
 * Moves settings between the store and Global's fields. General settings live in the "Folders" and
 * "View" sections. Each library's tag options and track count live in a numbered "MP3Options"
 * section, found by matching its stored "MP3LibFolder" against LibraryFolder. Rip settings are
 * handed to RipSettings. BindLibraryOptionSection sets CurrentOptionSection, which the tag-option
 * and track-count loads and saves read, so it has to run before them. Options for which
 * TagOptionAlwaysOn holds are always loaded as true and never written.
 */
#include "common/Global.h"

#include "platform/Helpers.h"

#include <QRegularExpression>

namespace songdeck {
namespace {
const QString Folders = QStringLiteral("Folders");
const QString View = QStringLiteral("View");
const QString RegSection = QStringLiteral("RegSection");
const QString LibFolderKey = QStringLiteral("MP3LibFolder");
// Upper bound on the section count; the store's count is read with this bound and a new section
// never takes a number above it.
constexpr int MaxSectionCount = 32767;
}  // namespace

QString TagOptionKey(int i)
{
    return QStringLiteral("TAG_") + TwoDigits(i);
}

QString OptionSectionName(int n)
{
    return QStringLiteral("MP3Options") + (n < 100 ? TwoDigits(n) : QString::number(n));
}

void Global::LoadOptionSectionCount()
{
    OptionSectionCount = Store.GetInt(RegSection, QStringLiteral("Count"), 0, 0, MaxSectionCount);
}

int Global::FindLibraryOptionSection() const
{
    if (OptionSectionCount <= 0)
        return 0;
    // Only sections that exist can match: walk those instead of every number up to the count.
    static const QRegularExpression sectionName(QStringLiteral("^MP3Options(\\d+)$"),
                                                QRegularExpression::CaseInsensitiveOption);
    // Holds the lowest matching number. If sections 3 and 12 both name the library, 3 wins,
    // because a candidate that is not below best is skipped.
    int best = 0;
    for (const QString& section : Store.Sections()) {
        const QRegularExpressionMatch m = sectionName.match(section);
        if (!m.hasMatch())
            continue;
        bool ok = false;
        const int n = m.captured(1).toInt(&ok);
        // Numbers above the stored count are ignored. With a count of 5, "MP3Options09" never
        // matches.
        if (!ok || n < 1 || n > OptionSectionCount || (best != 0 && n >= best))
            continue;
        // The name must round-trip exactly. "MP3Options7" parses to 7, but OptionSectionName(7) is
        // "MP3Options07", so it is skipped.
        if (OptionSectionName(n).compare(section, Qt::CaseInsensitive) != 0)
            continue;  // e.g. "MP3Options007": not a name this program makes
        // Exact string equality, so a folder with a trailing "/" or a different case does not
        // match.
        if (Store.Get(section, LibFolderKey, QString()) == LibraryFolder)
            best = n;
    }
    return best;
}

void Global::BindLibraryOptionSection()
{
    BindLibraryOptionSection(FindLibraryOptionSection());
}

void Global::BindLibraryOptionSection(int n)
{
    if (n == 0) {
        // Example: with a count of 4 and no match, the count becomes 5 and the library gets
        // "MP3Options05". At 32767 the count stays put, so the library takes over section 32767.
        OptionSectionCount = qMin(OptionSectionCount + 1, MaxSectionCount);
        Store.SetInt(RegSection, QStringLiteral("Count"), OptionSectionCount);
        n = OptionSectionCount;
    }
    CurrentOptionIndex = n;
    CurrentOptionSection = OptionSectionName(n);
    // Written for a found section too, so the section names its library even when it was just
    // created.
    Store.Set(CurrentOptionSection, LibFolderKey, LibraryFolder);
}

void Global::LoadGeneralSettings()
{
    General.CoversFolder = Store.Get(Folders, QStringLiteral("Covers"), GetSpecialFolderPath(FolderPictures));
    General.StartupMode = Store.GetInt(Folders, QStringLiteral("Startup"), 0, -32768, 32767);
    General.StartupLibraryFolder = Store.Get(Folders, QStringLiteral("Specific"), QString());
    General.ShowTagV1 = Store.GetBool(View, QStringLiteral("Tag1"), true);
    General.ShowTagV2 = Store.GetBool(View, QStringLiteral("Tag2"), true);
    General.MpegViewOn = Store.GetBool(View, QStringLiteral("Mpeg"), true);
    General.StartMaximized = StoredStartMaximized();
}

bool Global::StoredStartMaximized() const
{
    return Store.GetBool(View, QStringLiteral("Format"), false);
}

void Global::SaveGeneralSettings()
{
    Store.Set(Folders, QStringLiteral("Covers"), General.CoversFolder);
    Store.SetInt(Folders, QStringLiteral("Startup"), General.StartupMode);
    Store.Set(Folders, QStringLiteral("Specific"), General.StartupLibraryFolder);
    Store.SetBool(View, QStringLiteral("Tag1"), General.ShowTagV1);
    Store.SetBool(View, QStringLiteral("TAG2"), General.ShowTagV2);
    Store.SetBool(View, QStringLiteral("Mpeg"), General.MpegViewOn);
    Store.SetBool(View, QStringLiteral("Format"), General.StartMaximized);
}

bool Global::LoadTagOptions()
{
    if (LibraryFolder.isEmpty())
        return false;
    for (int i = 0; i < int(TagOption.size()); ++i) {
        // Always-on options ignore the store, so a hand-edited false there has no effect.
        TagOption[i] =
            TagOptionAlwaysOn(i) ? true : Store.GetBool(CurrentOptionSection, TagOptionKey(i), FactoryTagOptions[i]);
    }
    return true;
}

void Global::SaveTagOptions()
{
    if (LibraryFolder.isEmpty())
        return;
    for (int i = 0; i < int(TagOption.size()); ++i) {
        if (!TagOptionAlwaysOn(i))
            Store.SetBool(CurrentOptionSection, TagOptionKey(i), TagOption[i]);
    }
}

void Global::LoadRipSettings()
{
    Rip.Load(Store, DefaultRipFolder(), !LibraryFolder.isEmpty());
}

void Global::LoadLibraryTrackCount()
{
    // A negative stored count is read with a lower bound of 0.
    LibraryTrackCount = Store.GetInt(CurrentOptionSection, QStringLiteral("MP3inLib"), 0, 0);
}

void Global::SaveLibraryTrackCount()
{
    Store.SetInt(CurrentOptionSection, QStringLiteral("MP3inLib"), LibraryTrackCount);
}

void Global::LoadRipToLibrary()
{
    Rip.LoadRipToLibrary(Store, !LibraryFolder.isEmpty());
}

void Global::SaveRipSettings()
{
    // The rip-to-library choice is written only while a library is open.
    Rip.Save(Store, !LibraryFolder.isEmpty());
}

}  // namespace songdeck
