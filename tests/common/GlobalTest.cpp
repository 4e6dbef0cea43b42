/*
 * Checks Global's settings against a real settings store in a scratch folder. A library's option
 * section is the one whose MP3LibFolder equals LibraryFolder among the first OptionSectionCount
 * sections. When none matches, binding creates the next numbered section and records the count
 * under RegSection. A second Global built on the same store sees what an earlier one saved.
 */
#include "common/Global.h"
#include "platform/Helpers.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

using namespace songdeck;
using songdeck::platform::SettingsStore;
using songdeck::test::ScratchDir;

TEST(Global, LibrarySectionNames)
{
    // Numbers below 10 get a leading zero and larger ones are written in full: 7 gives
    // MP3Options07 and 100 gives MP3Options100.
    const std::pair<int, const char*> cases[] = {
        {1, "MP3Options01"},    {7, "MP3Options07"},    {12, "MP3Options12"},    {99, "MP3Options99"},
        {100, "MP3Options100"}, {101, "MP3Options101"}, {1234, "MP3Options1234"}};
    for (auto [n, name] : cases)
        EXPECT_EQ(OptionSectionName(n), name) << n;
    EXPECT_EQ(TagOptionKey(3), "TAG_03");
    EXPECT_EQ(TagOptionKey(14), "TAG_14");
}

TEST(Global, ALibraryFindsOrCreatesItsOwnSection)
{
    ScratchDir dir;
    SettingsStore store(dir.file("Songdeck.ini"));
    Global g(store);
    g.LoadOptionSectionCount();
    EXPECT_EQ(g.OptionSectionCount, 0);

    g.LibraryFolder = "/music/Main";
    // No section matches yet, so finding gives 0, and binding creates section 1 and stores both
    // the count and the library folder.
    EXPECT_EQ(g.FindLibraryOptionSection(), 0);
    g.BindLibraryOptionSection();
    EXPECT_EQ(g.CurrentOptionIndex, 1);
    EXPECT_EQ(g.CurrentOptionSection, "MP3Options01");
    EXPECT_EQ(store.Get("RegSection", "Count", ""), "1");
    EXPECT_EQ(store.Get("MP3Options01", "MP3LibFolder", ""), "/music/Main");

    // Folders are compared exactly, so a folder that differs only in case gets a new section,
    // number 2.
    g.LibraryFolder = "/music/main";  // another folder text, letter case included
    g.BindLibraryOptionSection();
    EXPECT_EQ(g.CurrentOptionSection, "MP3Options02");

    g.LibraryFolder = "/music/Main";  // reopening finds section 1 and creates nothing
    g.BindLibraryOptionSection();
    EXPECT_EQ(g.CurrentOptionIndex, 1);
    EXPECT_EQ(store.Get("RegSection", "Count", ""), "2");

    // A count read from the store bounds the search; a stored section beyond it is not the
    // library's.
    store.Set("MP3Options05", "MP3LibFolder", "/music/Late");
    // A fresh Global loads the count 2 from RegSection, so section 5 is never searched. Its folder
    // gives 0, while the folder that differs in case is found in section 2.
    Global reread(store);
    reread.LoadOptionSectionCount();
    reread.LibraryFolder = "/music/Late";
    EXPECT_EQ(reread.FindLibraryOptionSection(), 0);
    reread.LibraryFolder = "/music/main";
    EXPECT_EQ(reread.FindLibraryOptionSection(), 2);
}

TEST(Global, LibrariesBeyondTheNinetyNinthKeepSectionsOfTheirOwn)
{
    ScratchDir dir;
    SettingsStore store(dir.file("Songdeck.ini"));
    Global g(store);
    // Each new folder binds the next section, so the index follows the loop counter. Past 99 the
    // three-digit names stay distinct from the two-digit ones, and section 1 still matches its
    // folder afterwards.
    for (int i = 1; i <= 101; ++i) {
        g.LibraryFolder = QStringLiteral("/music/lib%1").arg(i);
        g.BindLibraryOptionSection();
        ASSERT_EQ(g.CurrentOptionIndex, i);
    }
    EXPECT_EQ(g.CurrentOptionSection, "MP3Options101");
    EXPECT_EQ(store.Get("MP3Options01", "MP3LibFolder", ""), "/music/lib1");
    EXPECT_EQ(store.Get("MP3Options100", "MP3LibFolder", ""), "/music/lib100");
    g.LibraryFolder = "/music/lib1";
    EXPECT_EQ(g.FindLibraryOptionSection(), 1);
}

TEST(Global, GeneralSettingsDefaultsAndRoundTrip)
{
    songdeck::test::TestHome home;
    ScratchDir dir;
    SettingsStore store(dir.file("Songdeck.ini"));
    Global g(store);
    g.LoadGeneralSettings();
    // Before any save, the covers folder defaults to the pictures folder, startup mode is 0, the
    // three view switches are on and the window is not maximized.
    EXPECT_EQ(g.General.CoversFolder, GetSpecialFolderPath(FolderPictures));
    EXPECT_EQ(g.General.StartupMode, 0);
    EXPECT_EQ(g.General.StartupLibraryFolder, "");
    EXPECT_TRUE(g.General.ShowTagV1 && g.General.ShowTagV2 && g.General.MpegViewOn);
    EXPECT_FALSE(g.General.StartMaximized);

    // The aggregate order, as the reads below confirm, is covers folder, startup mode, startup
    // library folder, then ShowTagV1, ShowTagV2, MpegViewOn and StartMaximized.
    g.General = {"/pics/", 2, "/music/Chosen/", false, false, false, true};
    g.SaveGeneralSettings();
    EXPECT_EQ(store.Get("View", "TAG2", "?"), "False");  // written under this spelling
    Global next(store);
    next.LoadGeneralSettings();
    EXPECT_EQ(next.General.CoversFolder, "/pics/");
    EXPECT_EQ(next.General.StartupMode, 2);
    EXPECT_EQ(next.General.StartupLibraryFolder, "/music/Chosen/");
    EXPECT_FALSE(next.General.ShowTagV1);
    EXPECT_FALSE(next.General.ShowTagV2);
    EXPECT_FALSE(next.General.MpegViewOn);
    EXPECT_TRUE(next.General.StartMaximized);
}

TEST(Global, TagOptions)
{
    ScratchDir dir;
    const QString path = dir.file("Songdeck.ini");
    SettingsStore store(path);
    Global g(store);

    // Without a library nothing is read and nothing is written.
    g.TagOption.fill(false);
    // With no option section bound, loading reports false and saving leaves the store without any
    // section.
    EXPECT_FALSE(g.LoadTagOptions());
    g.SaveTagOptions();
    EXPECT_TRUE(store.Sections().isEmpty());

    g.LibraryFolder = "/music/Main";
    g.BindLibraryOptionSection();
    ASSERT_TRUE(g.LoadTagOptions());  // no keys: the factory values
    EXPECT_EQ(g.TagOption, FactoryTagOptions);

    // The four fixed switches are on whatever the section says, and are never written.
    for (int i : {0, 1, 2, 5})
        store.Set(g.CurrentOptionSection, TagOptionKey(i), "False");
    store.Set(g.CurrentOptionSection, "TAG_10", "False");
    store.Set(g.CurrentOptionSection, "TAG_14", "True");
    // Options 10 and 14 take their stored text, False and True.
    ASSERT_TRUE(g.LoadTagOptions());
    for (int i : {0, 1, 2, 5})
        EXPECT_TRUE(g.TagOption[i]) << i;
    EXPECT_FALSE(g.TagOption[10]);
    EXPECT_TRUE(g.TagOption[14]);

    // A second, empty store shows only what saving writes. With option 7 turned off, each of the
    // 15 options is either absent (the default "none" comes back) when TagOptionAlwaysOn, or
    // stored as BoolText of its value.
    ScratchDir other;
    SettingsStore clean(other.file("Songdeck.ini"));
    Global h(clean);
    h.LibraryFolder = "/music/Main";
    h.BindLibraryOptionSection();
    h.TagOption = FactoryTagOptions;
    h.TagOption[7] = false;
    h.SaveTagOptions();
    for (int i = 0; i < 15; ++i) {
        const QString stored = clean.Get(h.CurrentOptionSection, TagOptionKey(i), "none");
        if (TagOptionAlwaysOn(i))
            EXPECT_EQ(stored, "none") << i;
        else
            EXPECT_EQ(stored, SettingsStore::BoolText(h.TagOption[i])) << i;
    }
}
