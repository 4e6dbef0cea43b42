// Tags of versions 2.4 and 2.2, as other taggers write them, read into the same record as an
// ID3v2.3 tag and turned into the ID3v2.3 tag the writers make; tags the engine cannot read are
// never replaced. The written files are read back by mutagen and TagLib.
#include "TagLibOracle.h"
#include "WriterFixtures.h"

#include <QtEndian>

namespace songdeck::test {
namespace {

using platform::MessageScript::Shown;

using TagVersions = WriterTest;

QString Text(const QJsonArray& tag, const QByteArray& id)
{
    const auto frames = MutagenFrames(tag, id);
    return frames.isEmpty() ? QString() : frames[0].value("text").toString();
}

QByteArray Data(const QJsonObject& frame)
{
    return QByteArray::fromBase64(frame.value("data").toString().toLatin1());
}

QByteArray Utf8Body(const QString& text)
{
    return "\x03" + text.toUtf8();
}

// What the list and the panels show of a record: artist, album, title, track, year, genre,
// various artists, comment.
QStringList Shown(const tagengine::Tag2Record& t)
{
    return {t.Artist, t.Album, t.Title, t.Track, t.Year, t.Genre, t.VA, t.Comment};
}

// A tag written by mutagen as version 2.4, with texts in UTF-8, is shown with the user's values
// and every writer turns it into a version 2.3 tag that keeps them.
TEST_F(TagVersions, MutagenVersion4TagIsReadAndEveryWriteKeepsItsValues)
{
    SONGDECK_REQUIRE_TOOLS("mutagen");
    const QByteArray front = SamplePicture(900);
    const QByteArray back = front.left(300) + "back";
    const QString pictureFile = MakePicture("front.jpg", front);
    const QString artist = QString::fromUtf8("Real Ärtist 東京");
    const QString comment = QString::fromUtf8("Ein Kommentar ü 東");
    MakeTrack({});
    QString error;
    ASSERT_TRUE(WriteTagWithMutagen(track, QString::fromUtf8(R"PY(
tags.add(TPE1(encoding=3, text='Real Ärtist 東京'))
tags.add(TALB(encoding=3, text='Real Album'))
tags.add(TIT2(encoding=3, text='Real Title'))
tags.add(TRCK(encoding=3, text='3/12'))
tags.add(TDRC(encoding=3, text='2004-05-17T21:30'))
tags.add(TCON(encoding=3, text='Rock'))
tags.add(TPE2(encoding=3, text='Various Artists'))
tags.add(COMM(encoding=3, lang='deu', desc='Notiz', text='Ein Kommentar ü 東'))
tags.add(APIC(encoding=3, mime='image/jpeg', type=3, desc='Vorne ü', data=picture))
tags.add(APIC(encoding=3, mime='image/jpeg', type=4, desc='Hinten', data=picture[:300] + b'back'))
tags.add(SYLT(encoding=3, lang='eng', format=2, type=1, desc='', text=[('\nHëllo', 1000), (' wörld', 1500), ('\nBye 東', 65280)]))
tags.add(USLT(encoding=3, lang='eng', desc='', text='Ungetaktet ü'))
tags.add(TXXX(encoding=3, desc='MOOD', text=['ruhig']))
tags.add(TSOP(encoding=3, text='Ärtist, Real'))
tags.add(RVA2(desc='track', channel=1, gain=-3.0, peak=1.0))
)PY"),
                                    4, pictureFile, &error))
        << error.toStdString();
    const QByteArray original = ReadAll(track);
    ASSERT_EQ(original.mid(3, 1), QByteArray("\x04"));

    // What the list, the panels and every other reader see.
    const QString extracted = dir.file("read.jpg");
    module.Tag2Info.CoverExtractFile = extracted;
    module.ReadTagV2(track);
    const tagengine::Tag2Record& t = module.Tag2Info;
    EXPECT_EQ(Shown(t), (QStringList{artist, "Real Album", "Real Title", "3/12", "2004", "Rock", "Yes", comment}));
    EXPECT_EQ(t.GenreIndex, 17);
    EXPECT_EQ(module.CommLanguage, "deu");
    EXPECT_EQ(module.CommDescription, "Notiz");
    EXPECT_TRUE(t.CoverFlag);
    EXPECT_EQ(ReadAll(extracted), front);
    EXPECT_TRUE(module.IsTagV2(track));
    EXPECT_FALSE(module.HasUnreadableTagV2(track));
    ASSERT_TRUE(module.LoadSyncedLyrics(track));
    EXPECT_EQ(module.LyricLines, (QStringList{QString::fromUtf8("Hëllo wörld"), QString::fromUtf8("Bye 東")}));
    EXPECT_EQ(module.LyricLineTimes, (QVector<qint32>{1000, 65280}));
    // The audio starts after the tag's stated size.
    const qint64 tagLength =
        10 + ((uchar(original[6]) << 21) | (uchar(original[7]) << 14) | (uchar(original[8]) << 7) | uchar(original[9]));
    EXPECT_EQ(module.AudioStart(track), tagLength + 1);
    EXPECT_EQ(original.mid(tagLength), audio);
    EXPECT_EQ(module.CountFrames(track), 12);

    const QString measured = QString::number(module.MeasureAudio(track).Milliseconds);
    for (Variant v : {Variant::NewTag, Variant::Keep, Variant::Ft}) {
        SCOPED_TRACE(VariantName(v));
        WriteAll(track, original);
        ASSERT_TRUE(ReadAndWriteInPlace(v));
        EXPECT_TRUE(Shown().isEmpty());
        const ParsedFile written = ParseFile(track);
        EXPECT_EQ(written.version, 3);
        EXPECT_EQ(written.audio, audio);

        const auto m = ReadTagWithMutagen(track, &error);
        ASSERT_TRUE(m) << error.toStdString();
        EXPECT_EQ(Text(*m, "#version"), "2.3.0");
        const std::pair<const char*, QString> texts[] = {
            {"TPE1", artist},   {"TALB", "Real Album"}, {"TIT2", "Real Title"},
            {"TRCK", "3/12"},   {"TYER", "2004"},       {"TDAT", "1705"},
            {"TIME", "2130"},   {"TCON", "Rock"},       {"TSOP", QString::fromUtf8("Ärtist, Real")},
            {"TLEN", measured}, {"TFRM", "12"},
        };
        for (const auto& [id, text] : texts)
            EXPECT_EQ(Text(*m, id), text) << id;
        // The mark left as it was read stays as the other tagger wrote it.
        EXPECT_EQ(Text(*m, "TPE2"), "Various Artists");
        const auto comm = MutagenFrames(*m, "COMM");
        ASSERT_EQ(comm.size(), 1);
        EXPECT_EQ(comm[0].value("text").toString(), comment);
        EXPECT_EQ(comm[0].value("lang").toString(), "deu");
        // The pictures in the order of the old tag (mutagen put the back cover first).
        const auto apic = MutagenFrames(*m, "APIC");
        ASSERT_EQ(apic.size(), 2);
        EXPECT_EQ(apic[0].value("type").toInt(), 4);
        EXPECT_EQ(apic[0].value("desc").toString(), "Hinten");
        EXPECT_EQ(Data(apic[0]), back);
        EXPECT_EQ(apic[1].value("type").toInt(), 3);
        EXPECT_EQ(apic[1].value("desc").toString(), QString::fromUtf8("Vorne ü"));
        EXPECT_EQ(Data(apic[1]), front);
        const auto sylt = MutagenFrames(*m, "SYLT");
        ASSERT_EQ(sylt.size(), 1);
        EXPECT_EQ(sylt[0].value("entries").toArray(), QJsonArray({QJsonArray{QString::fromUtf8("\nHëllo"), 1000},
                                                                  QJsonArray{QString::fromUtf8(" wörld"), 1500},
                                                                  QJsonArray{QString::fromUtf8("\nBye 東"), 65280}}));
        EXPECT_EQ(Text(*m, "USLT"), QString::fromUtf8("Ungetaktet ü"));
        const auto txxx = MutagenFrames(*m, "TXXX");
        ASSERT_EQ(txxx.size(), 1);
        EXPECT_EQ(txxx[0].value("desc").toString(), "MOOD");
        EXPECT_EQ(txxx[0].value("text").toString(), "ruhig");
        // Version 2.3 has no place for a recording time or a relative volume frame.
        EXPECT_TRUE(MutagenFrames(*m, "TDRC").isEmpty());
        EXPECT_TRUE(MutagenFrames(*m, "RVA2").isEmpty());

        const auto tl = ReadTagWithTagLib(track);
        ASSERT_TRUE(tl);
        EXPECT_EQ(tl->majorVersion, 3);
        EXPECT_EQ(tl->all("TPE1").value(0).text, artist);
        EXPECT_EQ(tl->all("TIT2").value(0).text, "Real Title");
        EXPECT_TRUE(tl->all("TDRC").value(0).text.startsWith("2004")) << tl->all("TDRC").value(0).text.toStdString();
        EXPECT_EQ(tl->all("COMM").value(0).text, comment);
        const auto tApic = tl->all("APIC");
        ASSERT_EQ(tApic.size(), 2);
        EXPECT_EQ(tApic[0].data, back);
        EXPECT_EQ(tApic[1].data, front);
        EXPECT_EQ(tl->all("SYLT").value(0).lyrics,
                  (QList<std::pair<QString, quint32>>{{QString::fromUtf8("\nHëllo"), 1000},
                                                      {QString::fromUtf8(" wörld"), 1500},
                                                      {QString::fromUtf8("\nBye 東"), 65280}}));

        // And the engine reads its own tag as it read the old one.
        module.Tag2Info = {};
        module.ReadTagV2(track);
        EXPECT_EQ(module.Tag2Info.Artist, artist);
        EXPECT_EQ(module.Tag2Info.Year, "2004");
        EXPECT_EQ(module.Tag2Info.Comment, comment);
        EXPECT_EQ(ExtractedCover(), front);
    }
}

// The stored forms of version 2.4 frames that mutagen does not write: per-frame flags (grouping,
// compression, unsynchronisation, data length, encryption), the tag's unsynchronisation flag, an
// extended header, a footer, UTF-16 without a byte-order mark and several values in one frame.
TEST_F(TagVersions, Version4FrameLayoutsBecomeVersion3Frames)
{
    const QByteArray picture = SamplePicture(500);  // holds FF 00, FF E0 and FF FF pairs
    const QByteArray pictureBody =
        QByteArray("\x03image/jpeg\0\x03", 13) + QString::fromUtf8("Vorne ü").toUtf8() + '\0' + picture;
    const QString greek = QString::fromUtf8("Ελλάδα");
    QByteArray greekBe;
    for (QChar c : greek)
        greekBe += char(c.unicode() >> 8) + QByteArray(1, char(c.unicode() & 0xFF));
    const QByteArray titleBody = "\x01" + EncodeText(QString::fromUtf8("Tÿtle"), TextEnc::Utf16Le);
    const QByteArray albumText = Utf8Body(QString::fromUtf8("Kompressed Älbum"));
    const QByteArray compressed = qCompress(albumText).mid(4);  // zlib data without Qt's length
    auto withLength = [](const QByteArray& plainLength, const QByteArray& stored) {
        QByteArray out(4, '\0');
        for (int i = 0; i < 4; ++i)
            out[i] = char((plainLength.size() >> (21 - 7 * i)) & 0x7F);
        return out + stored;
    };
    auto frame = [](const QByteArray& id, const QByteArray& body, quint8 status = 0, quint8 format = 0) {
        Id3Frame f = RawFrame(id, body);
        f.flags1 = status;
        f.flags2 = format;
        return f;
    };
    const QByteArray sylt = QByteArray(
                                "\x03"
                                "eng\x02\x01\0",
                                7)
                            + QByteArray("\nHello\0", 7) + QByteArray("\0\0\x03\xE8", 4) + QByteArray("\nBye\0", 5)
                            + QByteArray("\0\0\xFF\0", 4);
    const QByteArray priv("owner\0\xFF\x00\x41", 9);

    Id3v24Shape shape;
    shape.extendedHeader = QByteArray("\0\0\0\x06\x01\0", 6);
    shape.flags = 0x10;  // footer
    shape.padding = 20;
    shape.frames = {
        frame("TPE1", "\x07" + withLength("\x02" + greekBe, "\x02" + greekBe), 0, 0x41),  // group byte, length
        frame("TALB", withLength(albumText, compressed), 0, 0x09),                        // compressed
        frame("TIT2", withLength(titleBody, Unsynchronise(titleBody)), 0, 0x03),          // unsynchronised
        frame("TCON", QByteArray("\0Rock\0Pop\0", 10)),
        frame("TDRC", Utf8Body("2004-05-17T21:30:15")),
        frame("APIC", Unsynchronise(pictureBody), 0, 0x02),
        frame("COMM", QByteArray("\x03"
                                 "deu",
                                 4)
                          + "Notiz" + '\0' + QString::fromUtf8("Kommentar ü").toUtf8()),
        frame("SYLT", sylt),
        frame("TIT3", QByteArray("\x80secret", 7), 0, 0x04),  // encrypted: cannot be read
        // Compressed, but inflating to more than its data length indicator says.
        frame("TIT1", withLength(albumText.left(albumText.size() - 1), compressed), 0, 0x09),
        frame("RVA2", QByteArray("track\0\x01\xFA\0\0", 10)),
        frame("TSOP", Utf8Body("Sort, The"), 0x40),  // tag alter preservation
        frame("PRIV", priv),
    };
    MakeTrack(Id3v24Tag(shape));
    const QByteArray original = ReadAll(track);

    module.Tag2Info.CoverExtractFile = dir.file("read.jpg");
    module.ReadTagV2(track);
    const tagengine::Tag2Record& t = module.Tag2Info;
    EXPECT_EQ(Shown(t), (QStringList{greek, QString::fromUtf8("Kompressed Älbum"), QString::fromUtf8("Tÿtle"), "0",
                                     "2004", "Rock/Pop", "No", QString::fromUtf8("Kommentar ü")}));
    EXPECT_TRUE(t.CoverFlag);
    EXPECT_EQ(ReadAll(module.Tag2Info.CoverExtractFile), picture);
    ASSERT_TRUE(module.LoadSyncedLyrics(track));
    EXPECT_EQ(module.LyricLineTimes, (QVector<qint32>{1000, 65280}));
    EXPECT_EQ(module.AudioStart(track), original.size() - audio.size() + 1) << "the footer is part of the tag";

    module.Tag2Info.CoverExtractFile.clear();
    ASSERT_TRUE(module.WriteTagV2(track, newFile));
    const ParsedFile p = ParseFile(newFile);
    EXPECT_EQ(p.audio, audio);
    // The writer's own frames, then what the old tag carries over, in its order, the comment
    // where it stood.
    QList<Id3Frame> carried;
    for (const Id3Frame& f : p.frames)
        if (f.id == "TDAT" || f.id == "TIME" || f.id == "APIC" || f.id == "COMM" || f.id == "SYLT" || f.id == "TIT1"
            || f.id == "TSOP" || f.id == "PRIV")
            carried << f;
    EXPECT_EQ(p.ids().mid(p.ids().size() - carried.size()),
              (QList<QByteArray>{"TDAT", "TIME", "APIC", "COMM", "SYLT", "TIT1", "TSOP", "PRIV"}));
    EXPECT_FALSE(p.body("TIT3") || p.body("RVA2") || p.body("TDRC"));
    const std::pair<QByteArray, QByteArray> bodies[] = {
        {"TDAT", Latin1Body("1705")},
        {"TIME", Latin1Body("2130")},
        {"APIC", QByteArray("\0image/jpeg\0\x03Vorne \xFC\0", 21) + picture},
        {"SYLT", QByteArray("\0eng\x02\x01\0", 7) + QByteArray("\nHello\0", 7) + QByteArray("\0\0\x03\xE8", 4)
                     + QByteArray("\nBye\0", 5) + QByteArray("\0\0\xFF\0", 4)},
        {"TSOP", Latin1Body("Sort, The")},
        {"PRIV", priv},
        // Compressed data that does not inflate to what it states is carried as version 3 stores
        // a compressed frame: the stated length, then the zlib data as it stood.
        {"TIT1", QByteArray::fromHex(QByteArray::number(quint32(albumText.size() - 1), 16).rightJustified(8, '0'))
                     + compressed},
    };
    for (const auto& [id, body] : bodies)
        EXPECT_EQ(p.body(id), body) << id.toStdString();
    for (const Id3Frame& f : carried)
        EXPECT_EQ(std::make_pair(f.flags1, f.flags2),
                  std::make_pair(quint8(f.id == "TSOP" ? 0x80 : 0), quint8(f.id == "TIT1" ? 0x80 : 0)))
            << f.id.toStdString();

    // Frame sizes written as plain numbers, as some taggers did: a frame of 128 bytes or more is
    // where they differ from syncsafe ones.
    QByteArray plainSized;
    for (const auto& [id, body] : {std::pair<QByteArray, QByteArray>{"TPE1", Utf8Body("Plain")},
                                   {"APIC", QByteArray("\0image/jpeg\0\x03\0", 14) + picture},
                                   {"TALB", Utf8Body("After")}}) {
        QByteArray size(4, '\0');
        qToBigEndian(quint32(body.size()), size.data());
        plainSized += id + size + QByteArray(2, '\0') + body;
    }
    QByteArray tagSize(4, '\0');
    for (int i = 0; i < 4; ++i)
        tagSize[i] = char((plainSized.size() >> (21 - 7 * i)) & 0x7F);
    MakeTrack(QByteArray("ID3\x04\x00\x00", 6) + tagSize + plainSized);
    module.ReadTagV2(track);
    EXPECT_EQ(module.Tag2Info.Artist, "Plain");
    EXPECT_EQ(module.Tag2Info.Album, "After");
    EXPECT_EQ(ExtractedCover(), picture);

    // The tag's own unsynchronisation flag stands for every frame.
    Id3v24Shape flagged;
    flagged.flags = 0x80;
    flagged.frames = {frame("TPE1", Utf8Body("Flagged")), frame("APIC", Unsynchronise(pictureBody))};
    MakeTrack(Id3v24Tag(flagged));
    EXPECT_EQ(ExtractedCover(), picture);
    module.ReadTagV2(track);
    EXPECT_EQ(module.Tag2Info.Artist, "Flagged");
}

// Version 2.2 (three-letter frames) as older taggers wrote it; mutagen reads the fixture the same.
TEST_F(TagVersions, Version2TagIsReadAndWrittenAsVersion3)
{
    SONGDECK_REQUIRE_TOOLS("mutagen");
    const QByteArray picture = SamplePicture(400);
    const QString artist = QString::fromUtf8("Ελληνικά");
    auto frame = [](const char* id, const QByteArray& body) { return RawFrame(id, body); };
    const QList<Id3Frame> frames = {
        frame("TP1", "\x01" + EncodeText(artist, TextEnc::Utf16Le)),
        frame("TAL", Latin1Body("Album 2.2")),
        frame("TT2", Latin1Body("Title 2.2")),
        frame("TRK", Latin1Body("05")),
        frame("TYE", Latin1Body("1998")),
        frame("TCO", Latin1Body("Pop")),
        frame("TLE", Latin1Body("215000")),
        frame("COM", QByteArray("\0eng", 4) + "d" + '\0' + "Comment 2.2"),
        frame("XYZ", "not a version 2.3 frame"),
        frame("PIC", QByteArray("\0JPG\x03", 5) + "cover" + '\0' + picture),
        frame("SLT", QByteArray("\0eng\x02\x01\0", 7) + QByteArray("\nLine\0", 6) + QByteArray("\0\0\x07\xD0", 4)),
        frame("ULT", QByteArray("\0eng\0", 5) + "Words"),
    };
    for (const quint8 flags : {quint8(0), quint8(0x80)}) {
        SCOPED_TRACE(flags ? "unsynchronised" : "plain");
        MakeTrack(Id3v22Tag(frames, flags, 16));
        const QByteArray original = ReadAll(track);
        QString error;
        const auto fixture = ReadTagWithMutagen(track, &error);
        ASSERT_TRUE(fixture) << error.toStdString();
        ASSERT_EQ(Text(*fixture, "#version"), "2.2.0");
        ASSERT_EQ(Text(*fixture, "TPE1"), artist);
        ASSERT_EQ(Data(MutagenFrames(*fixture, "APIC").value(0)), picture);

        module.Tag2Info = {};
        module.Tag2Info.CoverExtractFile = dir.file("read.jpg");
        QFile::remove(module.Tag2Info.CoverExtractFile);
        module.ReadTagV2(track);
        const tagengine::Tag2Record& t = module.Tag2Info;
        EXPECT_EQ(Shown(t), (QStringList{artist, "Album 2.2", "Title 2.2", "05", "1998", "Pop", "No", "Comment 2.2"}));
        EXPECT_EQ(t.Milliseconds, "215000");
        EXPECT_EQ(t.Time, "03:35");
        EXPECT_TRUE(t.CoverFlag);
        EXPECT_EQ(ReadAll(t.CoverExtractFile), picture);
        ASSERT_TRUE(module.LoadSyncedLyrics(track));
        EXPECT_EQ(module.LyricLines, QStringList{"Line"});
        EXPECT_EQ(module.AudioStart(track), original.size() - audio.size() + 1);

        ASSERT_TRUE(ReadAndWriteInPlace(Variant::NewTag));
        EXPECT_EQ(ParseFile(track).audio, audio);
        const auto m = ReadTagWithMutagen(track, &error);
        ASSERT_TRUE(m) << error.toStdString();
        EXPECT_EQ(Text(*m, "#version"), "2.3.0");
        const std::pair<const char*, QString> texts[] = {
            {"TPE1", artist}, {"TALB", "Album 2.2"}, {"TIT2", "Title 2.2"}, {"TRCK", "05"},
            {"TYER", "1998"}, {"TCON", "Pop"},       {"TLEN", "215000"},    {"USLT", "Words"},
        };
        for (const auto& [id, text] : texts)
            EXPECT_EQ(Text(*m, id), text) << id;
        const auto apic = MutagenFrames(*m, "APIC");
        ASSERT_EQ(apic.size(), 1);
        EXPECT_EQ(apic[0].value("mime").toString(), "image/jpeg");
        EXPECT_EQ(apic[0].value("desc").toString(), "cover");
        EXPECT_EQ(Data(apic[0]), picture);
        // The list of one entry is built by append: braces around a single array are, to some
        // compilers, a copy of that array.
        QJsonArray oneLine;
        oneLine.append(QJsonArray{"\nLine", 2000});
        EXPECT_EQ(MutagenFrames(*m, "SYLT").value(0).value("entries").toArray(), oneLine);
        const auto comm = MutagenFrames(*m, "COMM");
        ASSERT_EQ(comm.size(), 1);
        EXPECT_EQ(comm[0].value("desc").toString(), "d");
        EXPECT_EQ(comm[0].value("text").toString(), "Comment 2.2");
        const auto tl = ReadTagWithTagLib(track);
        ASSERT_TRUE(tl);
        EXPECT_EQ(tl->majorVersion, 3);
        EXPECT_EQ(tl->all("TPE1").value(0).text, artist);
        EXPECT_EQ(tl->all("APIC").value(0).data, picture);
    }
}

// A tag of another major version or with a broken header is never replaced: every writer leaves
// the file as it is, the full writer says so, and the readers read it as no tag.
TEST_F(TagVersions, TagsTheEngineCannotReadAreNeverReplaced)
{
    const QByteArray body = FrameBytes(TextFrame("TPE1", "Kept")) + QByteArray(20, '\0');
    auto header = [&](const char* head, int size) {
        QByteArray out(head, 6);
        for (int shift : {21, 14, 7, 0})
            out += char((size >> shift) & 0x7F);
        return out;
    };
    const struct {
        const char* name;
        QByteArray tag;
        qint64 audioStart;  // 1-based, where the audio search begins
    } cases[] = {
        {"version 5", header("ID3\x05\x00\x00", int(body.size())) + body, 10 + body.size() + 1},
        {"version 255", header("ID3\xFF\x00\x00", int(body.size())) + body, 1},
        {"revision 255", header("ID3\x03\xFF\x00", int(body.size())) + body, 1},
        {"size not syncsafe", QByteArray("ID3\x03\x00\x00\x00\x00\x80\x00", 10) + body, 1},
        {"compressed version 2", header("ID3\x02\x00\x40", int(body.size())) + body, 10 + body.size() + 1},
        {"version 4 extended header past the tag",
         header("ID3\x04\x00\x40", int(body.size()) + 6) + QByteArray("\0\0\x7F\x7F\x01\0", 6) + body,
         10 + body.size() + 6 + 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MakeTrack(c.tag);
        const QByteArray original = ReadAll(track);
        EXPECT_TRUE(module.HasUnreadableTagV2(track));
        EXPECT_FALSE(module.IsTagV2(track));
        module.Tag2Info.Artist = "previous";
        module.ReadTagV2(track);
        EXPECT_EQ(module.Tag2Info.Artist, "Unknown Artist");
        EXPECT_EQ(module.AudioStart(track), c.audioStart);
        EXPECT_EQ(module.CountFrames(track), 12);

        for (Variant v : {Variant::NewTag, Variant::Keep, Variant::Ft}) {
            SCOPED_TRACE(VariantName(v));
            platform::MessageScript::Start();
            FillTag2Info();
            module.FtTagInfo.Artist = "Artist";
            const bool written = v == Variant::NewTag ? module.WriteTagV2InPlace(track)
                                 : v == Variant::Keep ? module.RewriteTagV2KeepPicturesInPlace(track)
                                                      : module.WriteTagV2FtInPlace(track);
            EXPECT_FALSE(written);
            EXPECT_EQ(ReadAll(track), original);
            const auto shown = Shown();
            if (v == Variant::NewTag) {
                ASSERT_EQ(shown.size(), 1);
                EXPECT_EQ(shown[0].title, "Error 15: Read Headers from FileName");
            } else {
                EXPECT_TRUE(shown.isEmpty());
            }
        }
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"track.mp3"});

    // Tags of the three versions read, and files without a tag, are no such case.
    Id3v24Shape v4;
    v4.frames = {RawFrame("TPE1", Latin1Body("Four"))};
    for (const QByteArray& readable : {Id3v2Tag({TextFrame("TPE1", "Three")}), Id3v24Tag(v4),
                                       Id3v22Tag({RawFrame("TP1", Latin1Body("Two"))}), QByteArray()}) {
        MakeTrack(readable);
        EXPECT_FALSE(module.HasUnreadableTagV2(track));
    }
}

}  // namespace
}  // namespace songdeck::test
