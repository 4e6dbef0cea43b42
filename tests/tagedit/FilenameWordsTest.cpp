/*
 * Checks that a file name's stem becomes words separated by single blanks, and that every run of
 * consecutive words is listed. The first test passes FileNameStem's result to
 * NormaliseFileNameWords for each row of a table; the second calls FileNameWordRuns on whole
 * names.
 */
#include "tagedit/FilenameWords.h"

#include <gtest/gtest.h>

using namespace songdeck::tagedit;

TEST(FilenameWords, NamesBecomeWordsSeparatedByOneBlank)
{
    const struct {
        QString fileName;
        QString words;
    } cases[] = {
        {"Artist - Album - 01 - Title.mp3", "Artist Album 01 Title"},
        {"My%20Song_Name.mp3", "My Song Name"},
        {"a%41b.mp3", "a 41b"},  // only "%20" swallows the two characters after it
        {"a%2.mp3", "a 2"},
        {"a%.mp3", "a"},
        {"a__b.mp3", "a b"},
        {"a   b.mp3", "a b"},
        {"a         b.mp3", "a b"},
        {"  _lead and trail_ .mp3", "lead and trail"},
        {"__.mp3", ""},
        {"x.mp3", "x"},
        {".mp3", ""},
        {"ab", ""},  // shorter than an extension
        {"Μίκης Θεοδωράκης - Ζορμπάς.mp3", "Μίκης Θεοδωράκης Ζορμπάς"},
        {"坂本龍一_戦場のメリークリスマス.MP3", "坂本龍一 戦場のメリークリスマス"},
        {"\U0001D11E Suite-\U0001F3B5.mp3", "\U0001D11E Suite \U0001F3B5"},  // beyond 16 bits
    };
    for (const auto& c : cases) {
        // The trace names the failing case's file name, since every row reports through the one
        // expectation below.
        SCOPED_TRACE(c.fileName.toStdString());
        EXPECT_EQ(NormaliseFileNameWords(FileNameStem(c.fileName)), c.words);
    }
}

TEST(FilenameWords, EveryRunOfConsecutiveWordsInOrder)
{
    EXPECT_EQ(FileNameWordRuns("Artist - Album - 01 - Title.mp3"),
              (QStringList{"Artist", "Artist Album", "Artist Album 01", "Artist Album 01 Title", "Album", "Album 01",
                           "Album 01 Title", "01", "01 Title", "Title"}));
    EXPECT_EQ(FileNameWordRuns("My%20Song_Name.mp3"),
              (QStringList{"My", "My Song", "My Song Name", "Song", "Song Name", "Name"}));
    EXPECT_EQ(FileNameWordRuns("Ελληνικά_Τραγούδια.mp3"), (QStringList{"Ελληνικά", "Ελληνικά Τραγούδια", "Τραγούδια"}));
    // A name with no words still gives one run, the empty string.
    EXPECT_EQ(FileNameWordRuns("__.mp3"), QStringList{""});

    // n words give n(n + 1) / 2 runs, without a limit and with duplicates kept.
    QStringList twenty;
    for (int i = 0; i < 20; ++i)
        twenty.append(QStringLiteral("w"));
    const QStringList runs = FileNameWordRuns(twenty.join('_') + ".mp3");
    EXPECT_EQ(runs.size(), 210);
    EXPECT_EQ(runs.front(), "w");
    // Runs that start at the first word come first, each one word longer, so index 19 holds all
    // twenty words.
    EXPECT_EQ(runs[19], twenty.join(' '));
}
